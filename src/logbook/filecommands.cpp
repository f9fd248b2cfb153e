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
    for (DataSource *source : {&m_sources.Data1, &m_sources.Data2}) {
        if (!source->recordset())
            continue;
        try {
            source->saveIfChanged();
        } catch (const RuntimeError &e) {
            reportRefusal(m_window, *source, e);
            return false;
        }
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
    HeldName held(m_dialog);
    try {
        m_dialog.showOpen();
        if (!keepPendingEntries()) {
            held.giveBack();
            return;
        }
        m_sources.bindLogbook(m_dialog.fileName());
        setCaption(m_dialog.fileTitle());
        return;
    } catch (const RuntimeError &e) {
        if (e.number() != Err::DialogCancelled) {
            held.giveBack();
            showError(QStringLiteral("Error %1 has occurred.").arg(e.number()));
            return;
        }
    }
    // Cancelled. An error while binding again is not handled here.
    if (!bindHeldNameAgain())
        return;
    setCaption(m_dialog.fileTitle().isEmpty() ? m_dialog.fileName() : m_dialog.fileTitle());
}

void FileCommands::newfileClick()
{
    HeldName held(m_dialog);
    try {
        m_dialog.showSave();
        if (!keepPendingEntries()) {
            held.giveBack();
            return;
        }
        createLogbookFile(m_dialog.fileName());
        m_sources.bindLogbook(m_dialog.fileName());
        setCaption(m_dialog.fileTitle());
        return;
    } catch (const RuntimeError &e) {
        if (e.number() == Err::DatabaseExists) {
            held.giveBack();
            showError(QStringLiteral("Error %1. Filename already exists!").arg(e.number()));
            return;
        }
        if (e.number() != Err::DialogCancelled) {
            held.giveBack();
            showError(QStringLiteral("Error %1 has occurred.").arg(e.number()));
            return;
        }
    }
    // Cancelled: the caption takes the file title as it is, even when empty.
    if (!bindHeldNameAgain())
        return;
    setCaption(m_dialog.fileTitle());
}

} // namespace garvelo::logbook
