/*
 * Builds a FileDialogRequest from the control's settings, hands it to whichever provider
 * fileDialogProvider() returns, and keeps the answer. Open and Save share show() and differ only
 * in the request's mode. A confirmed name is stored absolute and cleaned in m_fileName, with its
 * last component in m_fileTitle. Cancel or an empty answer leaves both unchanged, then throws or
 * returns false as m_cancelError says.
 */
#include "commondialog.h"

#include "filedialogprovider.h"
#include "filefilter.h"
#include "runtime/engine/runtimeerror.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace garvelo {

namespace {

// Walks up the parent chain to the first widget and returns its top-level window. Non-widget
// parents are skipped, and with no widget ancestor the dialog has no owner.
QWidget *ownerWindow(const QObject *dialog)
{
    for (QObject *o = dialog->parent(); o; o = o->parent()) {
        if (o->isWidgetType())
            return static_cast<QWidget *>(o)->window();
    }
    return nullptr;
}

QString withDefaultExt(const QString &name, const QString &ext)
{
    // Only the file-name part is checked for a dot. With ext "txt", "notes" becomes "notes.txt",
    // while "notes.bak", ".profile" and "v1.2/notes" are kept as they are.
    if (ext.isEmpty() || QFileInfo(name).fileName().contains(QLatin1Char('.')))
        return name;
    return name + QLatin1Char('.') + ext;
}

} // namespace

CommonDialog::CommonDialog(QObject *parent)
    : QObject(parent)
{
}

bool CommonDialog::showOpen()
{
    return show(false);
}

bool CommonDialog::showSave()
{
    return show(true);
}

bool CommonDialog::show(bool save)
{
    FileDialogRequest request;
    request.mode = save ? FileDialogRequest::Mode::Save : FileDialogRequest::Mode::Open;
    request.parent = ownerWindow(this);
    request.title = m_dialogTitle;
    request.nameFilters = nameFiltersFromFilter(m_filter);
    // Gives an empty string when the filter produced no entries.
    request.selectedNameFilter = request.nameFilters.value(0);
    // Only one leading dot is stripped, so ".txt" and "txt" both give "txt".
    request.defaultSuffix = m_defaultExt.startsWith(QLatin1Char('.')) ? m_defaultExt.mid(1) : m_defaultExt;
    request.directory = m_initDir.isEmpty() ? QDir::currentPath() : QDir(m_initDir).absolutePath();
    request.initialName = m_fileName;

    const std::optional<QString> chosen = fileDialogProvider().chooseFile(request);
    if (!chosen || chosen->isEmpty()) {
        if (m_cancelError)
            throw RuntimeError(Err::DialogCancelled, QStringLiteral("The dialog was cancelled."));
        return false;
    }

    // A relative answer is resolved against the dialog's starting folder, not the process's
    // current directory. The suffix is applied here too, so it holds whatever provider answered.
    const QString full = QDir::cleanPath(
        QDir(request.directory).absoluteFilePath(withDefaultExt(*chosen, request.defaultSuffix)));
    m_fileName = full;
    m_fileTitle = QFileInfo(full).fileName();
    return true;
}

} // namespace garvelo
