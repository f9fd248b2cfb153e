#pragma once

#include "runtime/engine/value.h"

#include <QString>

namespace garvelo {

class DataSource;

// What a bound control shows for `field`: the value in the data source's pending row or
// current row, Null when there is no record set, no such field, no current row, or the row
// has gone from the table.
Value currentFieldValue(const DataSource *source, const QString &field);

} // namespace garvelo
