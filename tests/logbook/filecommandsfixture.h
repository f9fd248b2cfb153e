/*
 * Sets up, for each test, a temporary folder made the current directory, the scripted file dialog
 * and message boxes, a window captioned "Garvelo", the logbook sources, and a common dialog set up
 * as the Open dialog, then wires a FileCommands to the sources, dialog and window. setUpCommands
 * must run before any helper is used. tearDownCommands destroys the objects with the commands
 * first and restores the earlier current directory. openLogbook queues a dialog answer and then
 * runs Open. boundFiles reports the file that Data1, Data2 and Data4 each read.
 */
#pragma once

#include "logbook/filecommands.h"
#include "logbook/logbooksources.h"
#include "runtime/dialogs/commondialog.h"
#include "support/scriptedfiledialog.h"
#include "support/scriptedmessagebox.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

// File > Open and File > New over the logbook sources of a window of their own, in a fresh
// folder that is the current directory, with the file dialog and the message boxes scripted.
class FileCommandsFixture
{
protected:
    // Call from the test's init() and cleanup().
    bool setUpCommands()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // On failure this returns false before the current directory or any member changes, so the
        // QVERIFY in init stops the test with nothing to undo.
        if (!m_dir->isValid())
            return false;
        // This is saved so teardown can go back to it. While the switch holds, bare names such as
        // "a.gvl" resolve inside the temporary folder.
        m_previousDir = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
        m_dialogs = std::make_unique<garvelo::ScriptedFileDialog>();
        m_messages = std::make_unique<garvelo::ScriptedMessageBox>();
        m_window = std::make_unique<QWidget>();
        m_window->setWindowTitle(QStringLiteral("Garvelo"));
        m_sources = std::make_unique<garvelo::logbook::LogbookSources>();
        m_dialog = std::make_unique<garvelo::CommonDialog>();
        m_dialog->setCancelError(true);
        m_dialog->setDialogTitle(QStringLiteral("Open..."));
        m_dialog->setFilter(QStringLiteral("Garvelo Files|*.gvl|GVL 3.x files|*.mdb|All Files|*.*"));
        // The tests show the effect of these two lines: a name typed as "truck" becomes truck.gvl,
        // and a cancelled Open binds default.gvl from the folder.
        m_dialog->setDefaultExt(QStringLiteral(".gvl"));
        m_dialog->setFileName(QStringLiteral("default.gvl"));
        // The commands are given the sources and the dialog as references, so both must outlive
        // m_commands.
        m_commands = std::make_unique<garvelo::logbook::FileCommands>(*m_sources, *m_dialog, m_window.get());
        return true;
    }
    void tearDownCommands()
    {
        // The commands go first because they refer to the dialog, the sources and the window that
        // are reset after them.
        m_commands.reset();
        m_dialog.reset();
        m_sources.reset();
        m_window.reset();
        m_messages.reset();
        m_dialogs.reset();
        QDir::setCurrent(m_previousDir);
    }

    QString file(const QString &name) const { return m_dir->filePath(name); }
    void openLogbook(const QString &path)
    {
        // The answer is queued before the click, so the dialog that Open shows returns this path.
        m_dialogs->answer(path);
        m_commands->openfileClick();
    }
    // The file each logbook source is bound to, "-" where none.
    QStringList boundFiles() const
    {
        QStringList out;
        // A source with no recordset reports "-". Before any binding the result is therefore {"-",
        // "-", "-"}.
        for (garvelo::DataSource *d : {&m_sources->Data1, &m_sources->Data2, &m_sources->Data4})
            out << (d->recordset() ? QFileInfo(d->recordset()->database()->path()).fileName() : QStringLiteral("-"));
        return out;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
    std::unique_ptr<garvelo::ScriptedFileDialog> m_dialogs;
    std::unique_ptr<garvelo::ScriptedMessageBox> m_messages;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<garvelo::logbook::LogbookSources> m_sources;
    std::unique_ptr<garvelo::CommonDialog> m_dialog;
    std::unique_ptr<garvelo::logbook::FileCommands> m_commands;
};
