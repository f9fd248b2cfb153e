/*
 * Error handling shared by the page commands. runHandler turns a RuntimeError that escapes a
 * handler into a numbered message. requireOpenLogbook raises when the source has no record set.
 * reportRefusal and saveOrDiscardEntry show why an entry was refused and move the focus to the
 * field at fault.
 */
#include "handlers.h"

#include "runtime/data/datasource.h"
#include "runtime/dialogs/messagebox.h"

namespace garvelo::logbook {

void runHandler(QWidget *window, const std::function<void()> &handler)
{
    try {
        // Only RuntimeError is caught; any other exception leaves runHandler.
        handler();
    } catch (const RuntimeError &e) {
        msgBox(window, QStringLiteral("Error %1 has occurred.").arg(e.number()), MsgBoxStyle::Critical,
               QStringLiteral("Garvelo"));
    }
}

void requireOpenLogbook(const DataSource &source)
{
    if (!source.recordset())
        throw RuntimeError(Err::ObjectNotSet, QStringLiteral("No logbook is open, so there is nowhere to add an entry. "
                                                             "Open or create a logbook with the File menu."));
}

void reportRefusal(QWidget *window, DataSource &source, const RuntimeError &error)
{
    msgBox(window, error.description(), MsgBoxStyle::Critical, QStringLiteral("Garvelo"));
    if (FieldBinding *at = source.bindingAtFault())
        at->focusForCorrection();
}

bool saveOrDiscardEntry(QWidget *window, DataSource &source, const QString &goOn)
{
    // With no logbook bound there is no entry to lose, so the command may go on.
    if (!source.recordset())
        return true;
    try {
        source.saveIfChanged();
        return true;
    } catch (const RuntimeError &e) {
        const QString question = QStringLiteral("%1\n\nDiscard the entry being typed and %2, or Cancel to keep it?")
                                     .arg(e.description(), goOn);
        if (askUser(window, question, MsgBoxStyle::Critical, QMessageBox::Discard | QMessageBox::Cancel,
                    QMessageBox::Cancel, QStringLiteral("Garvelo"))
            == QMessageBox::Discard)
            return true;
        // Any answer other than Discard keeps the entry; the focus moves only when the source
        // names a binding at fault.
        if (FieldBinding *at = source.bindingAtFault())
            at->focusForCorrection();
        return false;
    }
}

} // namespace garvelo::logbook
