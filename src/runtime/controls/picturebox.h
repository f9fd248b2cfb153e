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
    // Shows the picture in `fileName` (a file or a resource), read when the box is first
    // painted or asked for its picture: a box on a page behind costs nothing until then.
    void setPictureFile(const QString &fileName);
    const QPixmap &picture() const;

signals:
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    mutable QPixmap m_picture;
    mutable QString m_pictureFile; // still to be read into m_picture

};

} // namespace garvelo
