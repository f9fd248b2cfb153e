#pragma once

#include "helpdocument.h"

#include <QWidget>

class QTextBrowser;
class QUrl;

namespace garvelo {

// The position of a window whose frame is `frame`, moved as little as it takes to lie inside
// `available`; a frame larger than `available` keeps its top left corner on the screen.
QPoint keepOnScreen(const QRect &frame, const QRect &available);

// The help engine's window: one topic at a time, not modal, a separate window owned by the
// window that asked for help. Links of the form "topic:N" show topic N of the same file.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget *owner);

    void showTopic(const QString &helpFile, const HelpTopic &topic);
    // Places the window, not yet shown, over the middle of its owner's window and wholly on
    // the screen that shows the owner (the screen's area less the task bars and panels).
    void placeOverOwner();

    QString helpFile() const { return m_helpFile; }
    int contextId() const { return m_contextId; }
    QTextBrowser *browser() const { return m_browser; }

private:
    void followLink(const QUrl &url);

    QTextBrowser *m_browser;
    QString m_helpFile;
    int m_contextId = 0;
};

} // namespace garvelo
