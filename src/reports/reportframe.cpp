/*
 * Shared pieces the reports print through: one program-wide set of working values, the re-query of
 * a data source, the printer set-up, the title, heading and closing blocks, and the reading of
 * field values as whole numbers or money, with sums that fail on overflow. The reports here call
 * requery, printerSettings, titleBlock and headingBlock in that order, then print their rows, and
 * finish with closingLines, which ends the document. Money is rounded to cents by roundedToCents.
 */
#include "reportframe.h"

#include "runtime/data/datasource.h"
#include "runtime/engine/runtimeerror.h"
#include "runtime/engine/value.h"

#include <cmath>

namespace garvelo::reports {

namespace {

constexpr int OverflowError = 6;

// Some locales give a decimal point of more than one character; those fall back to '.'.
QChar decimalPoint(const QLocale &locale)
{
    const QString dp = locale.decimalPoint();
    return dp.size() == 1 ? dp.front() : QLatin1Char('.');
}

} // namespace

ReportVariables &reportVariables()
{
    // A function-local static is built on the first call and lasts until the program ends, so
    // every caller shares it.
    static ReportVariables variables;
    return variables;
}

void requery(DataSource &source, const QString &query)
{
    // The new query must be set before the refresh, which opens whatever record source is set.
    source.setRecordSource(query);
    source.refresh();
}

void printerSettings(Printer &printer, int orientation, const std::function<void()> &beforeFontName)
{
    printer.setScaleLeft(-200);
    printer.setColorMode(1);
    printer.setOrientation(orientation);
    printer.setFontSize(16);
    printer.setFontBold(true);
    printer.setFontItalic(true);
    // The hook runs after the size, bold and italic are set, and before the font name. The gas
    // mileage report uses it to reset its count and sum.
    if (beforeFontName)
        beforeFontName();
    printer.setFontName(QStringLiteral("Arial"));
}

void titleBlock(Printer &printer, const QString &titleLine)
{
    // Each font change applies to the lines printed after it, so "Garvelo" prints in the 16-point
    // bold italic set by printerSettings.
    printer.print();
    printer.print({QStringLiteral("Garvelo")});
    printer.setFontSize(12);
    printer.setFontItalic(false);
    printer.print({titleLine});
    printer.print();
    printer.setFontBold(false);
    printer.setFontSize(10);
}

void headingBlock(Printer &printer, const std::vector<PrintItem> &headings, int ruleLength)
{
    printer.print(headings);
    printer.print({QString(ruleLength, QLatin1Char('_'))});
    printer.print();
}

void closingLines(Printer &printer, int column, const QString &text)
{
    printer.print();
    printer.print({Tab{column}, text});
    // The document is handed on here, so nothing may print after the closing lines.
    printer.endDoc();
}

QString fieldText(const Value &value, const QLocale &locale)
{
    return displayText(value, locale);
}

QString twoDecimals(Currency amount, const QLocale &locale)
{
    return amount.toFixed2(decimalPoint(locale));
}

std::optional<Currency> roundedToCents(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Two decimals of the binary value as it stands. A value exactly halfway between two
    // cents is an odd multiple of 1/8 (the only such halves a double holds), and goes away
    // from zero, as the closing lines round money.
    const double eighths = value * 8;
    // Example: 0.125 times 8 is exactly 1, a whole odd number, so it is halfway; 12.5 rounds away
    // from zero to 13, giving 0.13. The value 0.135 is not held exactly, so it goes through the
    // 'f' formatting of the stored binary value.
    const bool halfway = eighths == std::trunc(eighths) && std::fmod(eighths, 2.0) != 0;
    const double cents = halfway ? std::round(value * 100) / 100 : QString::number(value, 'f', 2).toDouble();
    return Currency::fromDouble(cents);
}

std::optional<std::int64_t> wholeNumber(const Value &value)
{
    if (value.is<std::int32_t>())
        return value.get<std::int32_t>();
    return std::nullopt;
}

std::optional<Currency> money(const Value &value)
{
    if (value.is<Currency>())
        return value.get<Currency>();
    // A whole-number field counts as that many whole money units.
    if (value.is<std::int32_t>())
        return Currency::fromWhole(value.get<std::int32_t>());
    return std::nullopt;
}

Currency addMoney(Currency a, Currency b)
{
    if (const auto sum = a.plus(b))
        return *sum;
    // The caller's RuntimeError handler reports this, as runReport in the report buttons does.
    throw RuntimeError(OverflowError, QStringLiteral("The sum of the amounts is too large to print."));
}

} // namespace garvelo::reports
