#pragma once

#include "reportframe.h"

namespace garvelo::reports {

inline const QString GasMileageQuery = QStringLiteral("SELECT Gas.* FROM gas ORDER BY [Date] ASC");

// The gas mileage report: every fuel entry of `Data2` in ascending date order, portrait, with
// the distance since the previous fill, the stored miles per gallon and the cost per mile,
// closing with the plain mean of the rows' costs per mile. `Data2` keeps the date-ordered
// query afterwards. A row with no distance, or without a value the cost needs, prints an
// empty cost and stays out of the average; with no such rows at all the average is 0.00.
void printGasMileage(DataSource &Data2, const QString &fileTitle, Printer &printer,
                     const ReportProgress &progress = {});

} // namespace garvelo::reports
