#pragma once

#include <QPixmap>
#include <QWidget>

namespace garvelo {

// A picture box: a container whose picture is drawn at its own size from the top-left
// corner and cut off at the edges; the box does not change size to fit it.
class PictureBox : public QWidget
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent = nullptr);

    void setPicture(const QPixmap &picture);
    const QPixmap &picture() const { return m_picture; }

signals:
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap m_picture;
};

} // namespace garvelo
