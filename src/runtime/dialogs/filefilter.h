#pragma once

#include <QStringList>

namespace garvelo {

// Turns a file-type filter written as "Description|pattern|Description|pattern" (several
// patterns of one entry separated by ';') into the name filters a Qt file dialog takes:
// "Text Files|*.txt|All Files|*.*" gives "Text Files (*.txt)" and "All Files (*)".
// "*.*" stands for every file, also for names without a dot, so it becomes "*". A last
// description without a pattern is dropped.
QStringList nameFiltersFromFilter(const QString &filter);

} // namespace garvelo
