/*
 * Runs File > Open and File > New through one flow in runCommand: it keeps the dialog's current
 * names, shows the dialog, settles entries being typed on both pages, makes the file for New,
 * binds the logbook and sets the caption. Any RuntimeError other than a cancel gives the names
 * back and shows a critical message box. A cancel instead binds the held name again.
 */
#include "filecommands.h"

#include "handlers.h"
#include "logbooksources.h"
#include "schema.h"

#include "runtime/dialogs/commondialog.h"
#include "runtime/dialogs/messagebox.h"

#include <QWidget>

namespace garvelo::logbook {

namespace {

const QString kProduct = QStringLiteral("Garvelo");

// Keeps the open logbook name as it was before a dialog, to give it back when the command
// fails after the dialog returned a file.
class HeldName
{
public:
    explicit HeldName(CommonDialog &dialog)
        : m_dialog(dialog), m_fileName(dialog.fileName()), m_fileTitle(dialog.fileTitle())
    {
    }
    void giveBack() { m_dialog.setNames(m_fileName, m_fileTitle); }

private:
    CommonDialog &m_dialog;
    QString m_fileName;
    QString m_fileTitle;
};

} // namespace

FileCommands::FileCommands(LogbookSources &sources, CommonDialog &CommonDialog1, QWidget *window)
    : m_sources(sources), m_dialog(CommonDialog1), m_window(window)
{
}

QString FileCommands::captionFor(const QString &title)
{
    return title + QStringLiteral(" - ") + kProduct;
}

void FileCommands::setCaption(const QString &title)
{
    m_window->setWindowTitle(captionFor(title));
}

void FileCommands::showError(const QString &text)
{
    msgBox(m_window, text, MsgBoxStyle::Critical, kProduct);
}

bool FileCommands::keepPendingEntries()
{
    // Data1 is asked before Data2; once the user keeps an entry that could not be written, the
    // loop stops and Data2 is not asked.
    for (DataSource *source : {&m_sources.Data1, &m_sources.Data2}) {
        if (!saveOrDiscardEntry(m_window, *source, QStringLiteral("go on")))
            return false;
    }
    return true;
}

bool FileCommands::bindHeldNameAgain()
{
    if (!keepPendingEntries())
        return false;
    m_sources.bindLogbook(m_dialog.fileName());
    return true;
}

void FileCommands::openfileClick()
{
    runCommand({[this] { m_dialog.showOpen(); }, nullptr, CancelCaption::TitleOrName});
}

void FileCommands::newfileClick()
{
    runCommand({[this] { m_dialog.showSave(); }, [](const QString &fileName) { createLogbookFile(fileName); },
                CancelCaption::TitleAsItIs});
}

void FileCommands::runCommand(const Command &command)
{
    // Taken before the dialog runs, so that the names from before it can be restored on any
    // failure that follows, including a failed make or bind.
    HeldName held(m_dialog);
    try {
        command.showDialog();
        if (!keepPendingEntries()) {
            held.giveBack();
            return;
        }
        if (command.makeFile)
            command.makeFile(m_dialog.fileName());
        m_sources.bindLogbook(m_dialog.fileName());
        setCaption(m_dialog.fileTitle());
        return;
    } catch (const RuntimeError &e) {
        if (e.number() != Err::DialogCancelled) {
            held.giveBack();
            // Only New, which has makeFile set, gets the "already exists" wording; Open shows the
            // general message even for the same error number.
            showError(command.makeFile && e.number() == Err::DatabaseExists
                          ? QStringLiteral("Error %1. Filename already exists!").arg(e.number())
                          : QStringLiteral("Error %1 has occurred.").arg(e.number()));
            return;
        }
    }
    // Cancelled. An error while binding again is not handled here.
    if (!bindHeldNameAgain())
        return;
    const QString title = m_dialog.fileTitle();
    setCaption(command.cancelCaption == CancelCaption::TitleOrName && title.isEmpty() ? m_dialog.fileName() : title);
}

} // namespace garvelo::logbook
