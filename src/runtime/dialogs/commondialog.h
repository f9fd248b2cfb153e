#pragma once

#include <QObject>
#include <QString>

namespace garvelo {

// The file dialog control a form keeps: its settings, and the Open and Save As dialogs it
// shows through the installed FileDialogProvider. It is invisible itself; the dialogs are
// modal to the window it belongs to (its parent's window, when its parent is a widget).
//
// The dialogs never change the process's current directory. The program opens some files
// by bare name from the current directory; browsing to another folder in a dialog must not
// move where those names are looked for.
class CommonDialog : public QObject
{
    Q_OBJECT

public:
    explicit CommonDialog(QObject *parent = nullptr);

    // Cancel raises run-time error 32755 when true; when false it just returns false.
    bool cancelError() const { return m_cancelError; }
    void setCancelError(bool on) { m_cancelError = on; }

    QString dialogTitle() const { return m_dialogTitle; }
    void setDialogTitle(const QString &title) { m_dialogTitle = title; }

    // "Description|pattern|Description|pattern"; the first entry is selected.
    QString filter() const { return m_filter; }
    void setFilter(const QString &filter) { m_filter = filter; }

    // Added to a name typed without an extension (".txt" or "txt").
    QString defaultExt() const { return m_defaultExt; }
    void setDefaultExt(const QString &ext) { m_defaultExt = ext; }

    // Empty: the dialogs start in the current directory.
    QString initDir() const { return m_initDir; }
    void setInitDir(const QString &folder) { m_initDir = folder; }

    // The full name of the file a dialog last returned, or whatever the program put here.
    // The file-name box of the next dialog starts with it.
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &name) { m_fileName = name; }

    // That file's name without its folder; "" until a dialog has returned a file.
    QString fileTitle() const { return m_fileTitle; }

    // Puts back both names as they were before a dialog, for a command that failed after
    // its dialog returned a file.
    void setNames(const QString &fileName, const QString &fileTitle)
    {
        m_fileName = fileName;
        m_fileTitle = fileTitle;
    }

    // The Open dialog (Action 1) and the Save As dialog (Action 2). Modal. On confirm they set
    // FileName and FileTitle and return true. On Cancel both stay as they were, and the call
    // raises RuntimeError 32755 when CancelError is set, else returns false. Neither asks
    // about a missing file (Open) or an existing one (Save As).
    bool showOpen();
    bool showSave();

private:
    bool show(bool save);

    bool m_cancelError = false;
    QString m_dialogTitle;
    QString m_filter;
    QString m_defaultExt;
    QString m_initDir;
    QString m_fileName;
    QString m_fileTitle;
};

} // namespace garvelo
