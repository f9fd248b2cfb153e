/*
 * Draws a pixmap unscaled from the top-left corner, adds a focus frame while focused, and reports
 * mouse releases. A picture file is only named until picture() first asks for it.
 */
#include "picturebox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace garvelo {

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    // A picture box takes its turn in the keyboard order, like the other controls.
    setFocusPolicy(Qt::TabFocus);
}

void PictureBox::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    m_pictureFile.clear();
    update();
}

void PictureBox::setPictureFile(const QString &fileName)
{
    m_picture = QPixmap();
    m_pictureFile = fileName;
    update();
}

const QPixmap &PictureBox::picture() const
{
    // The file is loaded once and its name cleared, so later calls return the kept pixmap. A load
    // that fails leaves a null pixmap, which paintEvent skips.
    if (!m_pictureFile.isEmpty()) {
        m_picture.load(m_pictureFile);
        m_pictureFile.clear();
    }
    return m_picture;
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (const QPixmap &shown = picture(); !shown.isNull())
        painter.drawPixmap(0, 0, shown);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    emit mouseUp(event->button(), event->modifiers(), event->position().toPoint());
    QWidget::mouseReleaseEvent(event);
}

} // namespace garvelo
