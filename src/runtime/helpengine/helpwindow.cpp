/*
 * Shows one help topic at a time in a QTextBrowser inside a separate window owned by the asking
 * window, and follows topic:N links within the same file. showTopic records the file and number
 * that followLink later reuses. placeOverOwner centres the window over its owner within the
 * screen's available area, guessing the frame from the owner's.
 */
#include "helpwindow.h"

#include "helpmessage.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace garvelo {

QPoint keepOnScreen(const QRect &frame, const QRect &available)
{
    int x = frame.x();
    int y = frame.y();
    if (frame.right() > available.right())
        x = available.right() - frame.width() + 1;
    if (frame.bottom() > available.bottom())
        y = available.bottom() - frame.height() + 1;
    // Clamping last lets the left and top edges win when the frame is larger than the area.
    return {qMax(x, available.left()), qMax(y, available.top())};
}

HelpWindow::HelpWindow(QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("helpWindow"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    // The browser follows no link itself; followLink handles topic: links and ignores all others.
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    resize(480, 400);
}

void HelpWindow::showTopic(const QString &helpFile, const HelpTopic &topic)
{
    m_helpFile = helpFile;
    m_contextId = topic.contextId;
    setWindowTitle(topic.title.isEmpty() ? QStringLiteral("Help") : topic.title);
    m_browser->setHtml(topic.html);
}

void HelpWindow::placeOverOwner()
{
    QWidget *const owner = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The window system adds its frame once the window is shown; the owner's frame is the
    // best guess at it until then.
    QMargins frameMargins;
    if (owner && owner->isVisible()) {
        const QRect outer = owner->frameGeometry();
        const QRect inner = owner->geometry();
        // Each margin is the distance between the owner's frame and its client area on that side.
        frameMargins = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    QRect frame(QPoint(0, 0), size().grownBy(frameMargins));
    frame.moveCenter(owner && owner->isVisible() ? owner->frameGeometry().center() : screen->availableGeometry().center());
    // move() places a window by the top left corner of its frame.
    move(keepOnScreen(frame, screen->availableGeometry()));
}

void HelpWindow::followLink(const QUrl &url)
{
    if (url.scheme() != QLatin1String("topic"))
        return;
    bool ok = false;
    // "topic:2" gives the path "2"; an empty or non-numeric path fails toInt and is reported.
    const int contextId = url.path().toInt(&ok);
    if (!ok) {
        showHelpMessage(this, QStringLiteral("The link \"%1\" names no topic.").arg(url.toString()));
        return;
    }
    if (const auto topic = findHelpTopic(this, m_helpFile, contextId))
        showTopic(m_helpFile, *topic);
}

} // namespace garvelo
