// One fuel Save over a logbook of many fuel entries, against the same walk written straight
// on the SQLite C API: one SELECT in date order, one prepared UPDATE per row, one transaction.
// The Save is timed whole (the entry written, Data4 opened and walked, the commit, Data2 shown
// again); the plain walk only reads and writes the rows. Each figure is the median of the runs.
// Usage: bench_fuelsave [ROWS [RUNS]]
#include "logbook/fuelpage.h"
#include "logbook/logbooksources.h"
#include "logbook/schema.h"
#include "runtime/controls/picturebox.h"
#include "runtime/controls/textbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace garvelo;
using namespace garvelo::logbook;

namespace {

double ms(const QElapsedTimer &t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Takes the vector by value, so sorting leaves the caller's copy as it was. It picks index size /
// 2, which for 7 runs is the fourth smallest and for an even count is the upper of the two middle
// values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// ROW and DONE pass as well as OK, so this can wrap sqlite3_step as well as open, prepare and
// exec; any other code prints SQLite's message and ends the process.
void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The recomputation on the C API alone.
double plainWalk(const QString &file)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db);
    // The clock starts after the open, so only the transaction, the statements and the commit are
    // timed.
    QElapsedTimer t;
    t.start();
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt *select = nullptr;
    sqlite3_stmt *first = nullptr;
    sqlite3_stmt *update = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT rowid, Mileage, Gallons FROM Gas ORDER BY date", -1, &select, nullptr), db);
    // The first row in date order has no earlier entry: its LastMileage becomes 0 and its MPG is
    // not written.
    check(sqlite3_prepare_v2(db, "UPDATE Gas SET LastMileage = ?1 WHERE rowid = ?2", -1, &first, nullptr), db);
    check(sqlite3_prepare_v2(db, "UPDATE Gas SET LastMileage = ?1, MPG = ?2 WHERE rowid = ?3", -1, &update, nullptr),
          db);
    bool isFirst = true;
    std::int64_t prev = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        const std::int64_t rowid = sqlite3_column_int64(select, 0);
        const std::int64_t mileage = sqlite3_column_int64(select, 1);
        const int gallons = sqlite3_column_int(select, 2);
        if (isFirst) {
            sqlite3_bind_int64(first, 1, 0);
            sqlite3_bind_int64(first, 2, rowid);
            check(sqlite3_step(first), db);
            // Reset so the same prepared statement can be stepped again with the next row's
            // bindings.
            sqlite3_reset(first);
            isFirst = false;
        } else {
            sqlite3_bind_int64(update, 1, prev);
            // Distance since the previous row over this row's gallons, rounded: with the seeded
            // rows, 10300 after 10000 on 11 gallons gives 300 / 11 = 27.27, stored as 27.
            sqlite3_bind_int64(update, 2, std::llround(static_cast<double>(mileage - prev) / gallons));
            sqlite3_bind_int64(update, 3, rowid);
            check(sqlite3_step(update), db);
            sqlite3_reset(update);
        }
        prev = mileage;
    }
    sqlite3_finalize(select);
    sqlite3_finalize(first);
    sqlite3_finalize(update);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    // Read before the close, so closing the file is not timed.
    const double elapsed = ms(t);
    sqlite3_close(db);
    return elapsed;
}

void type(TextBox *box, const QString &text)
{
    box->setText(text);
    // Emits textEdited itself, as typing would, so whatever the page connects to that signal runs
    // as it would for a user.
    emit box->textEdited(text);
}

// One fuel Save through the fuel page.
double programSave(const QString &file)
{
    LogbookSources sources;
    sources.bindLogbook(file);
    QWidget window;
    auto *picture = new PictureBox(&window);
    FuelPage page(picture, sources);
    page.Command3Click();
    // A date and a mileage later than any seeded row (the seeded mileage reaches 30009700 at
    // 100000 rows), so the new entry sorts last in date order.
    type(page.Text5, QStringLiteral("2100-01-01"));
    type(page.Text6, QStringLiteral("99999999"));
    type(page.Text7, QStringLiteral("10"));
    type(page.Text8, QStringLiteral("2.99"));
    QElapsedTimer t;
    t.start();
    // Only this call is timed; building the page and filling the fields are not.
    page.Command4Click();
    return ms(t);
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen only when no platform is set, so one chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Defaults are 100000 rows and 7 runs; atoi gives 0 for text that is not a number.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("base.gvl"));
    try {
        createLogbookFile(base);
        auto db = Database::open(base);
        // The recursive query counts i from 0 to rows - 1 and inserts one row each: four a day,
        // six hours apart (i = 5 gives 1990-01-02 06:00:00), mileage 10000 + 300 i, gallons
        // cycling 10 to 16.
        db->execute(QStringLiteral(
                        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                        "INSERT INTO Gas (date, Mileage, Gallons, CostPerGallon) "
                        "SELECT strftime('%Y-%m-%d %H:%M:%S', '1990-01-01', (i / 4) || ' days', "
                        "((i % 4) * 6) || ' hours'), 10000 + i * 300, 10 + i % 7, 29900 FROM n")
                        .arg(rows - 1));
    } catch (const RuntimeError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    std::vector<double> plain;
    std::vector<double> save;
    try {
        for (int run = 0; run < runs; ++run) {
            // Each run copies the base afresh, once per method, so every measurement starts from
            // the same rows and no run sees another's writes.
            const QString a = dir.filePath(QStringLiteral("plain%1.gvl").arg(run));
            const QString b = dir.filePath(QStringLiteral("save%1.gvl").arg(run));
            QFile::copy(base, a);
            QFile::copy(base, b);
            plain.push_back(plainWalk(a));
            save.push_back(programSave(b));
        }
    } catch (const RuntimeError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const double p = median(plain);
    const double s = median(save);
    std::printf("fuel entries                  %d\n", rows);
    std::printf("runs                          %d\n", runs);
    std::printf("plain C API walk              %8.1f ms\n", p);
    std::printf("fuel Save (whole)             %8.1f ms\n", s);
    // The Save is allowed up to twice the plain walk's time.
    std::printf("Save / plain walk ratio       %8.2f  (at most 2.00 wanted)\n", s / p);
    return 0;
}
