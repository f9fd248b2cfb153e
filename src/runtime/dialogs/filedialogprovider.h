#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace garvelo {

// What a file dialog is asked to show: everything the user sees when it comes up.
struct FileDialogRequest
{
    enum class Mode { Open, Save };

    Mode mode = Mode::Open;
    QWidget *parent = nullptr;   // the window the dialog is modal to
    QString title;
    QStringList nameFilters;     // "Text Files (*.txt)", ...
    QString selectedNameFilter;  // the entry selected when the dialog comes up
    QString defaultSuffix;       // without the dot ("nts"); added to a name typed without one
    QString directory;           // the folder the dialog starts in, absolute
    QString initialName;         // what the file-name box starts with
};

// The one place a file dialog is shown. The program uses the Qt dialog; tests install a
// scripted provider (ScriptedFileDialog) that answers without showing a window.
class FileDialogProvider
{
public:
    virtual ~FileDialogProvider() = default;

    // Shows the dialog modally. Returns the name the user confirmed (absolute, or relative to
    // the request's directory), or nothing when the user cancelled.
    virtual std::optional<QString> chooseFile(const FileDialogRequest &request) = 0;
};

// Qt's own file dialog, not the desktop's native one, so it behaves the same on every
// desktop. It never asks before overwriting and accepts the name of a file that does not
// exist: the commands that use it check the file themselves.
class QtFileDialogProvider : public FileDialogProvider
{
public:
    std::optional<QString> chooseFile(const FileDialogRequest &request) override;
};

// The provider every CommonDialog uses. setFileDialogProvider(nullptr) puts the Qt dialog
// back. The caller keeps ownership of the provider it installs.
FileDialogProvider &fileDialogProvider();
void setFileDialogProvider(FileDialogProvider *provider);

} // namespace garvelo
