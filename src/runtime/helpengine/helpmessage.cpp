/*
 * Shows the help engine's own problems in one shared non-modal warning box, and turns a help file
 * and context number into a topic or such a message. findHelpTopic gives each failing load status
 * its own text and returns nothing after showing it.
 */
#include "helpmessage.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace garvelo {

namespace {
// Kept when closed, and shown again by the next problem; deleted with its owner.
QPointer<QMessageBox> g_message;
} // namespace

void showHelpMessage(QWidget *owner, const QString &text)
{
    QWidget *const ownerWindow = owner ? owner->window() : nullptr;
    // The QPointer reads null before the first message and after the owner window deleted the box,
    // so a new one is made then.
    if (!g_message) {
        g_message = new QMessageBox(QMessageBox::Warning, QStringLiteral("Help"), text, QMessageBox::Ok, ownerWindow);
        g_message->setObjectName(QStringLiteral("helpMessage"));
        g_message->setWindowModality(Qt::NonModal);
    } else if (g_message->parentWidget() != ownerWindow) {
        // Passing the current flags keeps it a separate window over the new owner; setParent hides
        // a widget, so the show() below is needed.
        g_message->setParent(ownerWindow, g_message->windowFlags());
    }
    g_message->setText(text);
    g_message->show();
    g_message->raise();
}

QMessageBox *helpMessageWindow()
{
    return g_message && g_message->isVisible() ? g_message.data() : nullptr;
}

std::optional<HelpTopic> findHelpTopic(QWidget *owner, const QString &helpFile, int contextId)
{
    if (helpFile.isEmpty()) {
        showHelpMessage(owner, QStringLiteral("No help file has been named."));
        return std::nullopt;
    }
    // The file is loaded anew on each lookup, so changes to it show at the next request.
    const HelpDocument document = HelpDocument::load(helpFile);
    switch (document.status()) {
    case HelpDocument::Status::NotFound:
        showHelpMessage(owner, QStringLiteral("The help file \"%1\" cannot be found.").arg(helpFile));
        return std::nullopt;
    case HelpDocument::Status::Unreadable:
        showHelpMessage(owner, QStringLiteral("The help file \"%1\" cannot be opened: %2")
                                   .arg(helpFile, document.errorString()));
        return std::nullopt;
    case HelpDocument::Status::Malformed:
        showHelpMessage(owner, QStringLiteral("The help file \"%1\" cannot be read: %2.")
                                   .arg(helpFile, document.errorString()));
        return std::nullopt;
    case HelpDocument::Status::Loaded:
        break;
    }
    const HelpTopic *topic = document.topic(contextId);
    if (!topic) {
        showHelpMessage(owner, QStringLiteral("Topic %1 is not in the help file \"%2\".").arg(contextId).arg(helpFile));
        return std::nullopt;
    }
    return *topic;
}

} // namespace garvelo
