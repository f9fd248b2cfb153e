#pragma once

#include "runtime/controls/dbgrid.h"

namespace garvelo::logbook {

// The settings the three grids share: a fixed single border, a record selector column, one
// line of column headings, white cells with black text, and the same small font for cells
// and headings.
void applyCommonGridSettings(DBGrid *grid);

} // namespace garvelo::logbook
