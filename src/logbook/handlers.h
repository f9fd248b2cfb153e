#pragma once

#include "runtime/engine/runtimeerror.h"

#include <functional>

class QWidget;

namespace garvelo {
class DataSource;
}

namespace garvelo::logbook {

// Runs an event handler that has no error branch of its own. A run-time error that leaves it
// is shown as "Error N has occurred." over `window`, and the program goes on.
void runHandler(QWidget *window, const std::function<void()> &handler);

// Raises Err::ObjectNotSet, telling the user to open or create a logbook, when `source` has
// no logbook bound (start-up found none and nothing was opened since).
void requireOpenLogbook(const DataSource &source);

// Shows a refused entry: the critical icon, the title "Garvelo", what was refused and why.
// The keyboard focus goes to the bound control of the field at fault, so the typed values,
// which are kept, can be corrected there.
void reportRefusal(QWidget *window, DataSource &source, const RuntimeError &error);

// Before a command drops the entry being typed in `source` (another logbook bound, a report
// that reads its rows anew), writes it. When it cannot be written, whatever the cause (a
// refused value, or a logbook deleted, moved, replaced, locked or full), the user is told why
// and chooses, under the title "Garvelo": Cancel keeps the entry as typed, with the focus on
// the field at fault, and gives false, so the command goes no further; Discard gives true, and
// the entry is dropped by what the command does next. `goOn` ends the question: "go on",
// "print the report without it".
bool saveOrDiscardEntry(QWidget *window, DataSource &source, const QString &goOn);

} // namespace garvelo::logbook
