/*
 * Maps each FileDialogRequest field onto a Qt, non-native QFileDialog and runs it modally. A
 * process-wide pointer lets another provider replace it. fileDialogProvider() falls back to the Qt
 * one whenever that pointer is null.
 */
#include "filedialogprovider.h"

#include <QFileDialog>

namespace garvelo {

namespace {
// Not owned here; null selects the Qt dialog.
FileDialogProvider *g_installed = nullptr;
} // namespace

std::optional<QString> QtFileDialogProvider::chooseFile(const FileDialogRequest &request)
{
    QFileDialog dialog(request.parent, request.title, request.directory);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The filter list shows the descriptions as the program wrote them.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // AnyFile accepts names of files that do not exist, in Open mode as well.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(request.mode == FileDialogRequest::Mode::Save ? QFileDialog::AcceptSave
                                                                       : QFileDialog::AcceptOpen);
    // With no filters the dialog keeps its own default filter.
    if (!request.nameFilters.isEmpty()) {
        dialog.setNameFilters(request.nameFilters);
        dialog.selectNameFilter(request.selectedNameFilter);
    }
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.initialName.isEmpty())
        dialog.selectFile(request.initialName);

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The first selected entry is taken; an accepted dialog with none counts as cancelled.
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    return files.first();
}

FileDialogProvider &fileDialogProvider()
{
    // Created on first use and kept for the life of the process.
    static QtFileDialogProvider qtDialog;
    return g_installed ? *g_installed : qtDialog;
}

void setFileDialogProvider(FileDialogProvider *provider)
{
    g_installed = provider;
}

} // namespace garvelo
