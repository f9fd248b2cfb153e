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

} // namespace garvelo::logbook
