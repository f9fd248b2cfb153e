#include "dbgriddelegate.h"

#include <QPainter>

namespace garvelo {

namespace {

// Draws the divider along one edge of a cell: `far` is the bottom or right edge, `near` the
// opposite one (for the raised and inset styles, which light one side and shade the other).
void drawDivider(QPainter *painter, DividerStyle style, const QColor &foreground, QLine far, QLine near)
{
    auto line = [painter](const QColor &colour, QLine l) {
        painter->setPen(colour);
        painter->drawLine(l);
    };
    switch (style) {
    case DividerStyle::NoDivider:
        return;
    case DividerStyle::BlackLine:
        return line(Qt::black, far);
    case DividerStyle::DarkGrayLine:
        return line(Qt::darkGray, far);
    case DividerStyle::LightGrayLine:
        return line(Qt::lightGray, far);
    case DividerStyle::ForeColor:
        return line(foreground, far);
    case DividerStyle::Raised:
        line(Qt::white, near);
        return line(Qt::darkGray, far);
    case DividerStyle::Inset:
        line(Qt::darkGray, near);
        return line(Qt::white, far);
    }
}

} // namespace

DBGridDelegate::DBGridDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void DBGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QRect r = option.rect;
    const QColor foreground = option.palette.color(QPalette::Text);
    painter->save();
    drawDivider(painter, m_rowDivider, foreground, QLine(r.bottomLeft(), r.bottomRight()),
                QLine(r.topLeft(), r.topRight()));
    if (m_columnDivider)
        drawDivider(painter, m_columnDivider(index.column()), foreground, QLine(r.topRight(), r.bottomRight()),
                    QLine(r.topLeft(), r.bottomLeft()));
    painter->restore();
}

} // namespace garvelo
