#pragma once

#include "runtime/engine/currency.h"
#include "runtime/printer/printer.h"

#include <QLocale>

#include <cstdint>
#include <functional>
#include <optional>

namespace garvelo {
class DataSource;
class Value;
} // namespace garvelo

namespace garvelo::reports {

// The reports' working values. They live for the whole run; each report sets the ones it
// reads before reading them, so nothing passes from one report, or one run, to the next.
struct ReportVariables
{
    // The maintenance total, or the average cost per mile of the gas mileage report.
    Currency ReportTotal;
    // Rows of the gas mileage report that enter its average.
    std::int32_t EntryCount = 0;
    // Distance of the fuel row being printed.
    std::int64_t MilesTraveled = 0;
    // Cost per mile of the fuel row being printed, in whole cents.
    Currency CostPerMile;
    Currency CostPerMileSum;
};

// The program's one set of report variables.
ReportVariables &reportVariables();

// Told the number of rows printed so far and the number of rows in all.
using ReportProgress = std::function<void(int done, int total)>;

// ---- the report frame both reports print through ----

// Gives `source` the report's query as record source and opens it anew.
void requery(DataSource &source, const QString &query);

// Margin, monochrome, the orientation (1 portrait, 2 landscape) and 16-point bold italic
// Arial. `beforeFontName` runs between the italic setting and the font name.
void printerSettings(Printer &printer, int orientation, const std::function<void()> &beforeFontName = {});

// The title block: an empty line, "Garvelo", the title line in 12-point bold, an empty line;
// everything after it prints in 10-point regular.
void titleBlock(Printer &printer, const QString &titleLine);

// The heading row, the ruled line of `ruleLength` underscores and an empty line.
void headingBlock(Printer &printer, const std::vector<PrintItem> &headings, int ruleLength);

// An empty line, then `text` behind tab stop `column`, then the end of the document.
void closingLines(Printer &printer, int column, const QString &text);

// ---- values as the reports print them ----

// A field's default text: text as stored, numbers in plain digits with only the decimals they
// need, dates in the locale's short form; nothing for a field with no value.
QString fieldText(const Value &value, const QLocale &locale = QLocale());

// Money with exactly two decimals and no thousands separator ("#0.00", "###0.00").
QString twoDecimals(Currency amount, const QLocale &locale = QLocale());

// A number rounded to two decimals under "#0.00" (halves away from zero) and read back as
// money; nothing when it is not a number or out of money's range.
std::optional<Currency> roundedToCents(double value);

// A field's value as a whole number or as money; nothing when it holds no such value.
std::optional<std::int64_t> wholeNumber(const Value &value);
std::optional<Currency> money(const Value &value);

// Exact money sum; raises an overflow error when it leaves money's range.
Currency addMoney(Currency a, Currency b);

} // namespace garvelo::reports
