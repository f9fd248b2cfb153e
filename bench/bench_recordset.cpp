// Record sets over a 100,000-row fuel table: opening (the keyset), reading rows on demand,
// and a walk that edits and updates every row, as the fuel save does.
// Usage: bench_recordset [ROWS]
#include "logbook/schema.h"
#include "runtime/data/recordset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace garvelo;

namespace {

// Converts the timer's elapsed nanoseconds to milliseconds, so 2,500,000 ns prints as 2.5 ms.
double ms(const QElapsedTimer &t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // With no argument the table gets 100,000 rows; the argument is read with atoi, so text that
    // is not a number gives 0.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.gvl"));
    try {
        logbook::createLogbookFile(file);
        auto db = Database::open(file);
        QElapsedTimer t;
        t.start();
        {
            // All the inserts share one transaction and are committed together, so the fill time
            // measures the statement work rather than a commit per row.
            Database::Transaction tx(*db);
            Statement insert = db->prepare(QStringLiteral(
                "INSERT INTO Gas (date, Mileage, Gallons, CostPerGallon) VALUES (?1, ?2, ?3, ?4)"));
            const QDate first(1990, 1, 1);
            for (int i = 0; i < rows; ++i) {
                // The prepared statement is reset before its four parameters are bound again, so
                // one compiled insert serves every row.
                insert.reset();
                // Four rows fall on each day, at 00:00, 06:00, 12:00 and 18:00; for example, i = 5
                // gives 2 January 1990 at 06:00.
                insert.bind(1, Value(DateTime{first.addDays(i / 4), QTime((i % 4) * 6, 0)}));
                // Mileage rises by 300 a row, and Gallons cycles through 10 to 16 on the next
                // line, so every row has a nonzero divisor for the MPG step.
                insert.bind(2, Value(10000 + i * 300));
                insert.bind(3, Value(10 + i % 7));
                insert.bind(4, Value(Currency::fromRaw(29900)));
                insert.run();
            }
            tx.commit();
        }
        std::printf("rows                         %d\n", rows);
        std::printf("fill (one transaction)       %8.1f ms\n", ms(t));

        t.restart();
        // Opening by table name times only building the record set, before any row is read.
        Recordset gas(db, QStringLiteral("Gas"), RecordsetType::Dynaset);
        const double open = ms(t);
        std::printf("open table (keyset)          %8.1f ms\n", open);

        t.restart();
        // The same table opened through an ordered query, so its cost can be set against the plain
        // open above.
        Recordset query(db, QStringLiteral("SELECT Gas.* FROM Gas ORDER BY [Date] ASC"), RecordsetType::Dynaset);
        std::printf("open date-ordered query      %8.1f ms\n", ms(t));

        t.restart();
        // Rows are read on demand by index, from both ends of the table.
        for (int i = 0; i < 40; ++i)
            gas.rowAt(i);
        for (int i = rows - 40; i < rows; ++i)
            gas.rowAt(i);
        std::printf("read first and last 40 rows  %8.3f ms\n", ms(t));

        t.restart();
        std::int64_t sum = 0;
        // Field 1 of each row is added to sum, so every step fetches a value rather than only
        // moving the current row.
        for (gas.moveFirst(); !gas.isEOF(); gas.moveNext())
            sum += gas.value(1).get<std::int32_t>();
        const double scan = ms(t);
        std::printf("read every row in turn       %8.1f ms  (%.2f us a row)\n", scan, scan * 1000 / rows);

        t.restart();
        {
            Database::Transaction tx(*db);
            // prev carries the previous row's Mileage, so the first row gets LastMileage 0.
            std::int32_t prev = 0;
            for (gas.moveFirst(); !gas.isEOF(); gas.moveNext()) {
                gas.edit();
                gas.setValue(QStringLiteral("LastMileage"), Value(prev));
                // For example, a row with Mileage 10300, prev 10000 and Gallons 11 stores an MPG
                // of 300 / 11, about 27.27; the first row stores 10000 / 10.
                const double miles = gas.value(QStringLiteral("Mileage")).get<std::int32_t>() - prev;
                gas.setValue(QStringLiteral("MPG"), Value(miles / gas.value(QStringLiteral("Gallons")).get<std::int32_t>()));
                gas.update();
                // prev is read after update so the next row's LastMileage and MPG use this row's
                // Mileage.
                prev = gas.value(QStringLiteral("Mileage")).get<std::int32_t>();
            }
            tx.commit();
        }
        const double walk = ms(t);
        std::printf("edit+update walk, one tx     %8.1f ms  (%.2f us a row)\n", walk, walk * 1000 / rows);
        // A ratio near 1 means that editing and updating each row costs little more than reading
        // it.
        std::printf("walk / plain read ratio      %8.2f\n", walk / scan);
        (void)sum;
    } catch (const RuntimeError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
