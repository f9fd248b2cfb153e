// Display and read-back of typed values, per value: what a bound box does each time it shows
// a field and the user leaves it. Qt's own locale formatting and parsing of the same kinds of
// values is timed alongside as the yardstick, so the ratios compare across machines.
// Usage: bench_values [VALUES]
#include "runtime/engine/value.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace garvelo;

namespace {

// Every timed lambda adds its result here; because the variable is volatile, the compiler cannot
// drop the formatting and parsing as unused work.
volatile std::size_t g_sink = 0;

template<typename F>
double nsPerValue(int count, F &&f)
{
    // The best of three rounds is kept; for example, rounds of 100,000 values taking 5, 4 and 6 ms
    // give 40 ns a value.
    double best = 1e300;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < count; ++i)
            f(i);
        best = std::min(best, static_cast<double>(t.nsecsElapsed()) / count);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    // The default is 100,000 values a round; the argument goes through atoi, so text that is not a
    // number gives 0.
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    // These column descriptions tell parseUserText which kind of value to read back from each
    // shown text.
    const ColumnInfo longColumn{QStringLiteral("Mileage"), ColumnType::Long, 0};
    const ColumnInfo moneyColumn{QStringLiteral("amount"), ColumnType::Currency, 0};
    const ColumnInfo dateColumn{QStringLiteral("date"), ColumnType::DateTime, 0};

    std::printf("%-8s %-10s %12s %12s %8s\n", "locale", "kind", "ours ns", "Qt ns", "ratio");
    for (const char *name : {"en_US", "de_DE", "ar_EG"}) {
        const QLocale locale{QString::fromLatin1(name)};
        const QDate first(1990, 1, 1);
        // Prints our time, Qt's time and their ratio; 200 ns against 80 ns prints 2.50.
        auto row = [&](const char *kind, double ours, double qt) {
            std::printf("%-8s %-10s %12.0f %12.0f %8.2f\n", name, kind, ours, qt, ours / qt);
        };

        const double longOurs = nsPerValue(count, [&](int i) {
            // The value is shown as text in the locale and then read back as a Long, as a bound
            // box does when it shows a field and the user leaves it.
            const QString shown = displayText(Value(std::int32_t(10000 + i * 37)), locale);
            g_sink = g_sink + static_cast<std::size_t>(parseUserText(longColumn, shown, locale).get<std::int32_t>());
        });
        const double longQt = nsPerValue(count, [&](int i) {
            // The yardstick does the same round trip with Qt's own integer formatting and parsing.
            const QString shown = locale.toString(10000 + i * 37);
            g_sink = g_sink + static_cast<std::size_t>(locale.toInt(shown));
        });
        row("Long", longOurs, longQt);

        const double moneyOurs = nsPerValue(count, [&](int i) {
            // Our side works on a Currency built from a raw value, while Qt's side formats a
            // double to four decimals as the nearest plain-number equivalent.
            const QString shown = displayText(Value(Currency::fromRaw(std::int64_t(i) * 1234567)), locale);
            g_sink = g_sink + static_cast<std::size_t>(parseUserText(moneyColumn, shown, locale).get<Currency>().raw());
        });
        const double moneyQt = nsPerValue(count, [&](int i) {
            const QString shown = locale.toString(static_cast<double>(i) * 123.4567, 'f', 4);
            g_sink = g_sink + static_cast<std::size_t>(locale.toDouble(shown));
        });
        row("Currency", moneyOurs, moneyQt);

        // The short date format is fetched once, outside the timing, so Qt's side formats and
        // parses with the same pattern on every value.
        const QString dateFormat = shortDateFormat(locale);
        const double dateOurs = nsPerValue(count, [&](int i) {
            // Dates cycle through 20,000 days from 1 January 1990, at 00:30, 06:30, 12:30 or
            // 18:30.
            const Value v(DateTime{first.addDays(i % 20000), QTime((i % 4) * 6, 30, 0)});
            const QString shown = displayText(v, locale);
            // A refused read-back adds 1 to the sink instead of ending the run, so any exception
            // cost is counted in our time.
            try {
                g_sink = g_sink + static_cast<std::size_t>(parseUserText(dateColumn, shown, locale).get<DateTime>().date.day());
            } catch (...) {
                g_sink = g_sink + 1;
            }
        });
        const double dateQt = nsPerValue(count, [&](int i) {
            const QString shown = locale.toString(first.addDays(i % 20000), dateFormat);
            g_sink = g_sink + static_cast<std::size_t>(locale.toDate(shown, dateFormat).day());
        });
        row("DateTime", dateOurs, dateQt);

        // This times the stored text form of a date against Qt's ISO string round trip.
        const double storeOurs = nsPerValue(count, [&](int i) {
            const DateTime v{first.addDays(i % 20000), QTime((i % 4) * 6, 30, 0)};
            g_sink = g_sink + static_cast<std::size_t>(DateTime::fromStorage(v.toStorage())->date.day());
        });
        const double storeQt = nsPerValue(count, [&](int i) {
            const QDateTime v(first.addDays(i % 20000), QTime((i % 4) * 6, 30, 0));
            g_sink = g_sink + static_cast<std::size_t>(
                QDateTime::fromString(v.toString(Qt::ISODate), Qt::ISODate).date().day());
        });
        row("stored", storeOurs, storeQt);
    }
    return 0;
}
