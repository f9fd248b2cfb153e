#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace garvelo {
class CommonDialog;
}

namespace garvelo::logbook {

class LogbookSources;

// File > Open and File > New, and the caption that names the open logbook.
//
// The open logbook name is the pair of names CommonDialog1 holds (FileName, FileTitle). When
// a command fails, the names go back to the logbook that stays bound, so that the caption,
// the report headings and a later cancelled dialog all name the logbook in use.
class FileCommands
{
public:
    FileCommands(LogbookSources &sources, CommonDialog &CommonDialog1, QWidget *window);

    // File > Open: the Open dialog, then the chosen logbook is bound and named in the caption.
    // Cancel binds the name already held again. An entry being typed on a page is written
    // first; one that cannot be is kept or discarded as the user chooses (keepPendingEntries).
    // Any other error is shown as "Error N has occurred."; an error while binding again after
    // Cancel is raised to the caller (start-up ignores it; the menu shows it).
    void openfileClick();

    // File > New: the Save As dialog, a new empty logbook made under the chosen name (all of
    // it or no file), then bound and named in the caption. Cancel binds the name already held
    // again. A name that exists gives "Error 3204. Filename already exists!" and changes
    // nothing; any other error shows "Error N has occurred.".
    void newfileClick();

    // The caption for a logbook's file title: "van.gvl - Garvelo".
    static QString captionFor(const QString &title);

private:
    // Open and New are one flow: the dialog, the entries being typed written, the file made
    // (New only), the logbook bound and named in the caption; Cancel binds the name held.
    enum class CancelCaption {
        TitleOrName, // Open: the file title, or the full name when no title is held
        TitleAsItIs, // New: the file title, even when empty
    };
    struct Command
    {
        std::function<void()> showDialog;
        std::function<void(const QString &fileName)> makeFile; // null: the file exists already
        CancelCaption cancelCaption;
    };
    void runCommand(const Command &command);
    // Writes an entry being added or changed on the pages before the logbook is bound anew,
    // so that nothing typed is dropped unasked. When it cannot be written the user is told
    // why and either keeps it (false, and the command goes no further) or discards it and
    // goes on (true; the binding that follows drops it).
    bool keepPendingEntries();
    // After a cancelled dialog: binds the name already held again, once any entry being
    // typed is written or discarded; false when the user keeps an entry that could not be
    // written. A binding error is raised.
    bool bindHeldNameAgain();
    void setCaption(const QString &title);
    void showError(const QString &text);

    LogbookSources &m_sources;
    CommonDialog &m_dialog;
    QWidget *m_window;
};

} // namespace garvelo::logbook
