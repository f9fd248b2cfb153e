#include "winhelp.h"

#include "helpmessage.h"
#include "helpwindow.h"

#include <QPointer>

namespace garvelo {

namespace {
// Kept when closed, and shown again by the next Context; deleted with its owner.
QPointer<HelpWindow> g_window;
} // namespace

namespace {
// The help window belongs to the program's main window, not to a small window of it: help
// asked for in a box stays open when the box closes.
QWidget *mainWindowOf(QWidget *owner)
{
    QWidget *window = owner ? owner->window() : nullptr;
    while (window && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}
} // namespace

bool winHelp(QWidget *owner, const QString &helpFile, int command, int data)
{
    QWidget *const ownerWindow = mainWindowOf(owner);
    switch (command) {
    case HelpCommand::Context: {
        const auto topic = findHelpTopic(ownerWindow, helpFile, data);
        if (!topic)
            return false;
        if (!g_window) {
            g_window = new HelpWindow(ownerWindow);
        } else if (g_window->parentWidget() != ownerWindow) {
            g_window->setParent(ownerWindow, g_window->windowFlags());
        }
        g_window->showTopic(helpFile, *topic);
        if (!g_window->isVisible())
            g_window->placeOverOwner();
        g_window->show();
        g_window->raise();
        g_window->activateWindow();
        return true;
    }
    case HelpCommand::Quit:
        if (g_window)
            g_window->close();
        return true;
    default:
        return false;
    }
}

HelpWindow *helpWindow()
{
    return g_window && g_window->isVisible() ? g_window.data() : nullptr;
}

} // namespace garvelo
