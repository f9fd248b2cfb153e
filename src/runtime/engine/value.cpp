/*
 * Converts values to the type a logbook column declares, reads text a user typed into such values,
 * and renders values back as text. fromDeclaration derives the column type and any TEXT length
 * limit. convertForColumn and parseUserText then check values against it, throwing a RuntimeError
 * through refuse when a value does not fit. Strings already inside program values are read in the
 * C locale, typed text in the user's locale.
 */
#include "value.h"

#include "dateparse.h"
#include "numberparse.h"
#include "runtimeerror.h"
#include "unicodetext.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace garvelo {

namespace {

QString quoted(const QString &name)
{
    return QLatin1Char('\'') + name + QLatin1Char('\'');
}

[[noreturn]] void refuse(int number, const ColumnInfo &column, const QString &why)
{
    throw RuntimeError(number, QStringLiteral("The field %1 cannot take this value: %2.")
                                   .arg(quoted(column.name), why));
}

Value longFromWide(const ColumnInfo &column, std::int64_t v)
{
    if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
        refuse(Err::NumericOverflow, column, QStringLiteral("the number is out of range (%1 to %2)")
                                                 .arg(std::numeric_limits<std::int32_t>::min())
                                                 .arg(std::numeric_limits<std::int32_t>::max()));
    return Value(static_cast<std::int32_t>(v));
}

// std::round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3. A result past 32 bits is
// sent on as an int64 extreme only so that longFromWide throws its out-of-range refusal.
Value longFromDouble(const ColumnInfo &column, double d)
{
    if (!std::isfinite(d))
        refuse(Err::TypeMismatch, column, QStringLiteral("it is not a number"));
    const double r = std::round(d);
    if (r > std::numeric_limits<std::int32_t>::max() || r < std::numeric_limits<std::int32_t>::min())
        return longFromWide(column, r > 0 ? std::numeric_limits<std::int64_t>::max()
                                          : std::numeric_limits<std::int64_t>::min());
    return Value(static_cast<std::int32_t>(r));
}

// Never returns, since refuse throws; the Value return type lets callers write return
// currencyOutOfRange(column).
Value currencyOutOfRange(const ColumnInfo &column)
{
    refuse(Err::NumericOverflow, column,
           QStringLiteral("the amount is out of range (at most 922337203685477.5807 either way)"));
}

} // namespace

ColumnInfo ColumnInfo::fromDeclaration(const QString &name, const QString &declaredType)
{
    ColumnInfo result;
    result.name = name;
    static const QRegularExpression textN(QStringLiteral("^\\s*TEXT\\s*\\(\\s*(\\d+)\\s*\\)\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Names are compared trimmed and uppercased, so ' long ' is LONG. TEXT(n) is matched
    // case-insensitively with blanks allowed: 'text ( 50 )' gives Text with maxLength 50. A
    // declaration that matches none keeps ColumnInfo's initial type.
    const QString t = declaredType.trimmed().toUpper();
    if (t == QLatin1String("LONG"))
        result.type = ColumnType::Long;
    else if (t == QLatin1String("CURRENCY"))
        result.type = ColumnType::Currency;
    else if (t == QLatin1String("DATETIME"))
        result.type = ColumnType::DateTime;
    else if (const auto m = textN.match(declaredType); m.hasMatch()) {
        result.type = ColumnType::Text;
        result.maxLength = m.captured(1).toInt();
    } else if (t == QLatin1String("TEXT"))
        result.type = ColumnType::Text;
    return result;
}

Value convertForColumn(const ColumnInfo &column, const Value &value)
{
    if (value.isNull())
        return value;
    switch (column.type) {
    case ColumnType::Long:
        if (value.is<std::int32_t>())
            return value;
        if (value.is<double>())
            return longFromDouble(column, value.get<double>());
        if (value.is<Currency>()) {
            const std::int64_t raw = value.get<Currency>().raw();
            // Division truncates toward zero and rest keeps raw's sign, so halves round away from
            // zero. For raw = 2.5 × Scale, whole is 2 and rest is Scale/2, giving 3; for -2.5,
            // whole -2 and rest -Scale/2 give -3.
            const std::int64_t whole = raw / Currency::Scale;
            const std::int64_t rest = raw % Currency::Scale;
            const std::int64_t rounded = whole + (rest >= Currency::Scale / 2 ? 1 : 0)
                                         - (rest <= -Currency::Scale / 2 ? 1 : 0);
            return longFromWide(column, rounded);
        }
        // Program strings are read in the C locale, with '.' as the decimal point, whatever the
        // user's locale.
        if (value.is<QString>())
            return parseUserText(column, value.get<QString>(), QLocale::c());
        break;
    case ColumnType::Currency:
        if (value.is<Currency>())
            return value;
        if (value.is<std::int32_t>())
            return Value(*Currency::fromWhole(value.get<std::int32_t>()));
        if (value.is<double>()) {
            const double d = value.get<double>();
            if (!std::isfinite(d))
                refuse(Err::TypeMismatch, column, QStringLiteral("it is not a number"));
            if (auto c = Currency::fromDouble(d))
                return Value(*c);
            return currencyOutOfRange(column);
        }
        if (value.is<QString>())
            return parseUserText(column, value.get<QString>(), QLocale::c());
        break;
    case ColumnType::DateTime:
        if (value.is<DateTime>()) {
            if (!value.get<DateTime>().isStorable())
                refuse(Err::TypeMismatch, column, QStringLiteral("it is not a valid date"));
            return value;
        }
        if (value.is<QString>())
            return parseUserText(column, value.get<QString>(), QLocale::c());
        break;
    case ColumnType::Text:
    case ColumnType::Other: {
        const QString text = value.is<QString>() ? value.get<QString>() : displayText(value, QLocale::c());
        // size() counts UTF-16 units, which are never fewer than code points. So the slower
        // code-point count runs only when the units already exceed the limit. A maxLength of 0
        // means no limit.
        if (column.maxLength > 0 && text.size() > column.maxLength) {
            const qsizetype characters = text::codePointCount(text);
            if (characters > column.maxLength)
                refuse(Err::TextTooLong, column,
                       QStringLiteral("the text has %1 characters, at most %2 fit")
                           .arg(characters)
                           .arg(column.maxLength));
        }
        return Value(text);
    }
    }
    // Reached for kinds with no conversion, such as a date into a Long or Currency column, or a
    // number into a DateTime column.
    refuse(Err::TypeMismatch, column, QStringLiteral("the value is of the wrong kind"));
}

QString shortDateFormat(const QLocale &locale)
{
    QString f = locale.dateFormat(QLocale::ShortFormat);
    // A two-digit year would be read back with a guessed century, so 'M/d/yy' becomes 'M/d/yyyy'.
    // A format that already has 'yyyy' is left as it is.
    if (!f.contains(QLatin1String("yyyy")))
        f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return f;
}

QString displayText(const Value &value, const QLocale &locale)
{
    const QString dp = locale.decimalPoint();
    const QChar point = dp.size() == 1 ? dp.front() : QLatin1Char('.');
    if (value.isNull())
        return {};
    if (value.is<std::int32_t>())
        return QString::number(value.get<std::int32_t>());
    if (value.is<Currency>())
        return value.get<Currency>().toString(point);
    if (value.is<double>()) {
        // Fifteen significant digits are kept, then the '.' that QString::number writes is swapped
        // for the locale's point. A point longer than one character falls back to '.'.
        QString s = QString::number(value.get<double>(), 'g', 15);
        s.replace(QLatin1Char('.'), point);
        return s;
    }
    if (value.is<DateTime>()) {
        const DateTime &dt = value.get<DateTime>();
        QString s = locale.toString(dt.date, shortDateFormat(locale));
        // Midnight counts as no time of day, so a plain date shows without '00:00:00'.
        if (dt.time != QTime(0, 0, 0))
            s += QLatin1Char(' ') + locale.toString(dt.time, QStringLiteral("HH:mm:ss"));
        return s;
    }
    return value.get<QString>();
}

Value parseUserText(const ColumnInfo &column, const QString &text, const QLocale &locale)
{
    if (text.trimmed().isEmpty())
        return {};
    switch (column.type) {
    case ColumnType::Long: {
        // With 0 decimals, the first fraction digit decides the rounding: '12.5' gives 13 and
        // '-12.5' gives -13.
        const numbers::ScaledNumber n = numbers::readScaled(text, locale, 0);
        if (n.status == numbers::ReadStatus::NotANumber)
            refuse(Err::TypeMismatch, column, QStringLiteral("%1 is not a whole number").arg(quoted(text)));
        // A number past 64 bits goes on as an int64 extreme, so it gets the same refusal as any
        // value past 32 bits.
        if (n.status == numbers::ReadStatus::OutOfRange)
            return longFromWide(column, n.negative ? std::numeric_limits<std::int64_t>::min()
                                                   : std::numeric_limits<std::int64_t>::max());
        return longFromWide(column, n.value);
    }
    case ColumnType::Currency: {
        QStringView t = QStringView(text).trimmed();
        // A leading currency sign is allowed: "$12.50" is money as written.
        const QString symbol = locale.currencySymbol();
        // Only a leading sign is stripped, the locale's symbol first and '$' otherwise, so
        // '12.50$' is no amount.
        if (!symbol.isEmpty() && t.startsWith(symbol))
            t = t.mid(symbol.size());
        else if (t.startsWith(u'$'))
            t = t.mid(1);
        // Four decimals is the scale passed to fromRaw: '$12.50' reads as 125000, and a fifth
        // decimal rounds.
        const numbers::ScaledNumber n = numbers::readScaled(t, locale, 4);
        if (n.status == numbers::ReadStatus::NotANumber)
            refuse(Err::TypeMismatch, column, QStringLiteral("%1 is not an amount of money").arg(quoted(text)));
        if (n.status == numbers::ReadStatus::OutOfRange)
            return currencyOutOfRange(column);
        return Value(Currency::fromRaw(n.value));
    }
    case ColumnType::DateTime: {
        const auto dt = dates::readDateTime(text, locale);
        if (!dt)
            refuse(Err::TypeMismatch, column,
                   QStringLiteral("%1 is not a date (write it as %2 or YYYY-MM-DD)")
                       .arg(quoted(text), shortDateFormat(locale).toUpper()));
        return Value(*dt);
    }
    case ColumnType::Text:
    case ColumnType::Other:
        // Typed text goes through convertForColumn, so the same length limit applies to it.
        return convertForColumn(column, Value(text));
    }
    return {};
}

} // namespace garvelo
