#pragma once

#include "reportframe.h"

namespace garvelo::reports {

inline const QString MaintenanceDetailQuery = QStringLiteral("SELECT Auto3.* FROM Auto3 ORDER BY [Date] ASC");

// The maintenance detail report: every entry of `Data1` in ascending date order, landscape,
// closing with the total of the amounts. `Data1` keeps the date-ordered query afterwards.
// An entry with no amount prints nothing in that column and adds nothing to the total.
void printMaintenanceDetail(DataSource &Data1, const QString &fileTitle, Printer &printer,
                            const ReportProgress &progress = {});

} // namespace garvelo::reports
