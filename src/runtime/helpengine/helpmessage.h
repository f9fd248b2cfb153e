#pragma once

#include "helpdocument.h"

#include <QString>

#include <optional>

class QMessageBox;
class QWidget;

namespace garvelo {

// The help engine reports its own problems (a help file it cannot find or read, a topic the
// file does not hold) in a small window titled "Help" over the owner window. The window is
// not modal: the program goes on at once. A later problem reuses the window while it is open.
void showHelpMessage(QWidget *owner, const QString &text);

// The message window while it is open, else nullptr.
QMessageBox *helpMessageWindow();

// Reads the help file and finds the topic; when either fails, shows the message and returns
// nothing.
std::optional<HelpTopic> findHelpTopic(QWidget *owner, const QString &helpFile, int contextId);

} // namespace garvelo
