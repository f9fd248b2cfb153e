#include "gasmileage.h"

#include "runtime/data/datasource.h"
#include "runtime/engine/database.h"

#include <optional>

namespace garvelo::reports {

namespace {

// The row's fuel cost, Gallons x CostPerGallon (exact), over its distance, rounded to whole
// cents; nothing when the distance is 0 or the cost does not fit in money.
std::optional<Currency> costPerMile(std::int64_t gallons, Currency costPerGallon, std::int64_t miles)
{
    if (miles == 0)
        return std::nullopt;
    std::int64_t fuelCost = 0;
    if (__builtin_mul_overflow(gallons, costPerGallon.raw(), &fuelCost))
        return std::nullopt;
    return roundedToCents(Currency::fromRaw(fuelCost).toDouble() / static_cast<double>(miles));
}

} // namespace

void printGasMileage(DataSource &Data2, const QString &fileTitle, Printer &printer, const ReportProgress &progress)
{
    ReportVariables &v = reportVariables();
    requery(Data2, GasMileageQuery);
    printerSettings(printer, 1, [&v] {
        v.EntryCount = 0;
        v.CostPerMileSum = Currency();
    });
    titleBlock(printer, QStringLiteral("Gas mileage report for: ") + fileTitle);

    Recordset &rs = Data2.requireRecordset();
    if (!rs.isEOF())
        rs.moveFirst();
    headingBlock(printer,
                 {QStringLiteral("Date"), Tab{20}, QStringLiteral("Mileage"), Tab{30}, QStringLiteral("Mi. Trav."),
                  Tab{40}, QStringLiteral("Gallons"), Tab{50}, QStringLiteral("MPG"), Tab{60},
                  QStringLiteral("Cost per mile")},
                 80);

    const int total = rs.recordCount();
    // From here the walk reads the logbook in one read of the file: no other program can
    // change the rows under it, and the file's lock is taken once rather than for every row.
    std::optional<Database::ReadSnapshot> snapshot(std::in_place, *rs.database());
    while (!rs.isEOF()) {
        const auto mileage = wholeNumber(rs.value(QStringLiteral("Mileage")));
        const auto lastMileage = wholeNumber(rs.value(QStringLiteral("LastMileage")));
        const auto gallons = wholeNumber(rs.value(QStringLiteral("Gallons")));
        const auto costPerGallon = money(rs.value(QStringLiteral("CostPerGallon")));

        QString milesText;
        std::optional<Currency> cost;
        if (mileage && lastMileage) {
            v.MilesTraveled = *mileage - *lastMileage;
            milesText = QString::number(v.MilesTraveled);
            if (gallons && costPerGallon)
                cost = costPerMile(*gallons, *costPerGallon, v.MilesTraveled);
        }
        if (cost) {
            ++v.EntryCount;
            v.CostPerMile = *cost;
        }

        printer.print({fieldText(rs.value(QStringLiteral("date"))), Tab{20},
                       fieldText(rs.value(QStringLiteral("Mileage"))), Tab{30}, milesText, Tab{40},
                       fieldText(rs.value(QStringLiteral("Gallons"))), Tab{50},
                       fieldText(rs.value(QStringLiteral("MPG"))), Tab{60},
                       cost ? QStringLiteral("$") + fieldText(Value(*cost)) : QString()});
        if (cost)
            v.CostPerMileSum = addMoney(v.CostPerMileSum, v.CostPerMile);
        rs.moveNext();
        if (progress)
            progress(rs.position(), total);
    }
    snapshot.reset();

    // The plain mean of the rows' costs per mile, each already in whole cents.
    v.ReportTotal = Currency();
    if (v.EntryCount > 0)
        v.ReportTotal = Currency::fromDouble(v.CostPerMileSum.toDouble() / v.EntryCount).value_or(Currency());
    closingLines(printer, 50, QStringLiteral("Average Cost per Mile: $") + twoDecimals(v.ReportTotal));
}

} // namespace garvelo::reports
