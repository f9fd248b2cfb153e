#include "maintenancedetail.h"

#include "runtime/data/datasource.h"
#include "runtime/engine/database.h"

#include <optional>

namespace garvelo::reports {

void printMaintenanceDetail(DataSource &Data1, const QString &fileTitle, Printer &printer,
                            const ReportProgress &progress)
{
    ReportVariables &v = reportVariables();
    requery(Data1, MaintenanceDetailQuery);
    v.ReportTotal = Currency();
    printerSettings(printer, 2);
    titleBlock(printer, QStringLiteral("Maintenance detail report for: ") + fileTitle);

    Recordset &rs = Data1.requireRecordset();
    if (!rs.isEOF())
        rs.moveFirst();
    headingBlock(printer,
                 {QStringLiteral("Date"), Tab{20}, QStringLiteral("Mileage"), Tab{30}, QStringLiteral("Svc. Type"),
                  Tab{50}, QStringLiteral("Description"), Tab{120}, QStringLiteral("Amount"), Tab{130},
                  QStringLiteral("Svc. Performed")},
                 130);

    const int total = rs.recordCount();
    // From here the walk reads the logbook in one read of the file: no other program can
    // change the rows under it, and the file's lock is taken once rather than for every row.
    std::optional<Database::ReadSnapshot> snapshot(std::in_place, *rs.database());
    while (!rs.isEOF()) {
        printer.print({fieldText(rs.value(QStringLiteral("date"))), Tab{20},
                       fieldText(rs.value(QStringLiteral("mileage"))), Tab{30},
                       fieldText(rs.value(QStringLiteral("Service Type"))), Tab{50},
                       fieldText(rs.value(QStringLiteral("description"))), Tab{120},
                       fieldText(rs.value(QStringLiteral("amount"))), Tab{130},
                       fieldText(rs.value(QStringLiteral("performed")))});
        // An entry with no amount adds nothing.
        if (const auto amount = money(rs.value(QStringLiteral("amount"))))
            v.ReportTotal = addMoney(v.ReportTotal, *amount);
        rs.moveNext();
        if (progress)
            progress(rs.position(), total);
    }
    snapshot.reset();

    closingLines(printer, 120, QStringLiteral("Total: $") + twoDecimals(v.ReportTotal));
}

} // namespace garvelo::reports
