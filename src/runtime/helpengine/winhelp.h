#pragma once

#include <QString>

class QWidget;

namespace garvelo {

class HelpWindow;

// Commands of winHelp.
namespace HelpCommand {
inline constexpr int Context = 1; // show the topic whose context number is data
inline constexpr int Quit = 2;    // close the help window
} // namespace HelpCommand

// The help engine. Context opens the help window at the topic that the help file maps to
// data, owned by owner's main window (the top-level window that a box of it belongs to);
// while the window is open, later calls show their topic in the same window. Quit closes
// it. Other commands do nothing and return false.
//
// A missing help file or topic is reported in the engine's own message window (see
// helpmessage.h); winHelp then returns false. It never throws.
bool winHelp(QWidget *owner, const QString &helpFile, int command, int data);

// The help window while it is open, else nullptr.
HelpWindow *helpWindow();

} // namespace garvelo
