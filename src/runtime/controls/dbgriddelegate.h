#pragma once

#include "dbgridtypes.h"

#include <QStyledItemDelegate>

#include <functional>

namespace garvelo {

// Draws a grid's cells with its row dividers and each column's divider; the view itself draws
// no grid lines.
class DBGridDelegate : public QStyledItemDelegate
{
public:
    explicit DBGridDelegate(QObject *parent = nullptr);

    void setRowDivider(DividerStyle style) { m_rowDivider = style; }
    DividerStyle rowDivider() const { return m_rowDivider; }
    // The divider to the right of a column, as the grid's columns give it.
    void setColumnDivider(std::function<DividerStyle(int column)> dividerOf) { m_columnDivider = std::move(dividerOf); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    DividerStyle m_rowDivider = DividerStyle::DarkGrayLine;
    std::function<DividerStyle(int)> m_columnDivider;
};

} // namespace garvelo
