#pragma once

#include "runtime/engine/value.h"

#include <QString>

namespace garvelo {

class DataSource;

// What a bound control shows for `field`: the value in the data source's pending row or
// current row, Null when there is no record set, no such field, no current row, the row
// has gone from the table, or the row cannot be read just now (another program holds the
// file); it is read anew the next time it is shown.
Value currentFieldValue(const DataSource *source, const QString &field);

// True when the data source's record set is on a file that cannot be written: its bound
// controls then take no typing, since nothing typed could ever be saved.
bool isReadOnlySource(const DataSource *source);
// True when what is typed into a box bound to `source` has a row to go to: a current row or
// one being added, in a file that can be written. Otherwise the box takes no typing, so that
// nothing typed there can be lost unseen.
bool canTakeTyping(const DataSource *source);

// True when `field` (a field number of the source's record set, or -1 for any field) is the
// field named `name`.
bool isSameField(const DataSource *source, const QString &name, int field);

} // namespace garvelo
