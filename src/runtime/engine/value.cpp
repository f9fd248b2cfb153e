#include "value.h"

#include "runtimeerror.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace garvelo {

namespace {

const QString kStorageFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString quoted(const QString &name)
{
    return QLatin1Char('\'') + name + QLatin1Char('\'');
}

[[noreturn]] void refuse(int number, const ColumnSpec &column, const QString &why)
{
    throw RuntimeError(number, QStringLiteral("The field %1 cannot take this value: %2.")
                                   .arg(quoted(column.name), why));
}

// A number as typed: sign, whole digits and decimal digits, nothing lost.
struct Decimal
{
    bool negative = false;
    QString whole; // digits, no leading sign, may be empty when the text was ".5"
    QString fraction;
};

// Digits, optionally grouped by `group` in threes, optionally followed by `point` and
// digits. An empty `group` allows no grouping.
std::optional<Decimal> readDecimal(QString text, QChar point, std::optional<QChar> group)
{
    Decimal d;
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        d.negative = text.front() == QLatin1Char('-');
        text.remove(0, 1);
    }
    const qsizetype pointAt = text.indexOf(point);
    QString whole = pointAt < 0 ? text : text.left(pointAt);
    const QString fraction = pointAt < 0 ? QString() : text.mid(pointAt + 1);
    if (group && whole.contains(*group)) {
        const QStringList parts = whole.split(*group);
        if (parts.front().isEmpty() || parts.front().size() > 3)
            return std::nullopt;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            if (parts.at(i).size() != 3)
                return std::nullopt;
        }
        whole = parts.join(QString());
    }
    auto allDigits = [](const QString &s) {
        for (QChar c : s) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        return true;
    };
    if (!allDigits(whole) || !allDigits(fraction) || (whole.isEmpty() && fraction.isEmpty()))
        return std::nullopt;
    if (pointAt >= 0 && fraction.isEmpty() && whole.isEmpty())
        return std::nullopt;
    d.whole = whole;
    d.fraction = fraction;
    return d;
}

// The locale's form first (its decimal separator, its grouping), then the plain "." form.
std::optional<Decimal> readNumber(const QString &text, const QLocale &locale)
{
    const QString dp = locale.decimalPoint();
    const QString gs = locale.groupSeparator();
    const QChar point = dp.size() == 1 ? dp.front() : QLatin1Char('.');
    std::optional<QChar> group;
    if (gs.size() == 1 && gs.front() != point)
        group = gs.front();
    if (auto d = readDecimal(text, point, group))
        return d;
    if (point != QLatin1Char('.'))
        return readDecimal(text, QLatin1Char('.'), std::nullopt);
    return std::nullopt;
}

// The value scaled by 10^decimals, rounded half away from zero; nothing past the 64-bit range.
std::optional<std::int64_t> scaled(const Decimal &d, int decimals)
{
    std::uint64_t v = 0;
    auto push = [&v](QChar c) {
        return !__builtin_mul_overflow(v, 10u, &v) && !__builtin_add_overflow(v, static_cast<unsigned>(c.unicode() - u'0'), &v);
    };
    for (QChar c : d.whole) {
        if (!push(c))
            return std::nullopt;
    }
    for (int i = 0; i < decimals; ++i) {
        if (!push(i < d.fraction.size() ? d.fraction.at(i) : QLatin1Char('0')))
            return std::nullopt;
    }
    if (d.fraction.size() > decimals && d.fraction.at(decimals) >= QLatin1Char('5')) {
        if (__builtin_add_overflow(v, 1u, &v))
            return std::nullopt;
    }
    constexpr std::uint64_t maxPositive = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (!d.negative)
        return v <= maxPositive ? std::optional<std::int64_t>(static_cast<std::int64_t>(v)) : std::nullopt;
    if (v > maxPositive + 1)
        return std::nullopt;
    return v == maxPositive + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(v);
}

Value longFromWide(const ColumnSpec &column, std::int64_t v)
{
    if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
        refuse(Err::NumericOverflow, column, QStringLiteral("the number is out of range (%1 to %2)")
                                                 .arg(std::numeric_limits<std::int32_t>::min())
                                                 .arg(std::numeric_limits<std::int32_t>::max()));
    return Value(static_cast<std::int32_t>(v));
}

Value longFromDouble(const ColumnSpec &column, double d)
{
    if (!std::isfinite(d))
        refuse(Err::TypeMismatch, column, QStringLiteral("it is not a number"));
    const double r = std::round(d);
    if (r > std::numeric_limits<std::int32_t>::max() || r < std::numeric_limits<std::int32_t>::min())
        return longFromWide(column, r > 0 ? std::numeric_limits<std::int64_t>::max()
                                          : std::numeric_limits<std::int64_t>::min());
    return Value(static_cast<std::int32_t>(r));
}

Value currencyOutOfRange(const ColumnSpec &column)
{
    refuse(Err::NumericOverflow, column,
           QStringLiteral("the amount is out of range (at most 922337203685477.5807 either way)"));
}

int pivotYear(int year)
{
    // Two-digit years: 30 to 99 are the 1900s, 00 to 29 the 2000s.
    return year < 1930 ? year + 100 : year;
}

std::optional<QTime> readTime(const QString &text, const QLocale &locale)
{
    if (text.isEmpty())
        return QTime(0, 0, 0);
    for (const QString &f : {QStringLiteral("H:mm:ss"), QStringLiteral("H:mm"),
                             locale.timeFormat(QLocale::ShortFormat),
                             locale.timeFormat(QLocale::LongFormat)}) {
        QTime t = locale.toTime(text, f);
        if (!t.isValid())
            t = QTime::fromString(text, f);
        if (t.isValid())
            return QTime(t.hour(), t.minute(), t.second());
    }
    return std::nullopt;
}

std::optional<QDate> readDate(const QString &text, const QLocale &locale)
{
    // The locale's short form with a four-digit year, then the same with two digits. Month
    // names are the locale's own, as displayText writes them.
    const QString fourDigit = shortDateFormat(locale);
    QString twoDigit = fourDigit;
    twoDigit.replace(QLatin1String("yyyy"), QLatin1String("yy"));
    for (const QString &format : {fourDigit, twoDigit}) {
        QDate date = locale.toDate(text, format);
        if (!date.isValid())
            date = QDate::fromString(text, format);
        if (date.isValid()) {
            if (format == twoDigit)
                date = QDate(pivotYear(date.year()), date.month(), date.day());
            return date;
        }
    }
    return std::nullopt;
}

std::optional<DateTime> readDateTime(const QString &raw, const QLocale &locale)
{
    const QString text = raw.simplified();
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](.+))?$"));
    if (const auto m = iso.match(text); m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const auto time = readTime(m.captured(4), locale);
        if (date.isValid() && time)
            return DateTime{date, *time};
        return std::nullopt;
    }
    // A time of day may follow the date; the date itself may hold blanks ("5 Jan 2026").
    static const QRegularExpression trailingTime(
        QStringLiteral("^(.*\\S)\\s+(\\d{1,2}:\\d{2}(?::\\d{2})?(?:\\s*[AaPp][Mm])?)$"));
    QString datePart = text;
    QString timePart;
    if (const auto m = trailingTime.match(text); m.hasMatch()) {
        datePart = m.captured(1);
        timePart = m.captured(2);
    }
    const auto time = readTime(timePart, locale);
    const auto date = readDate(datePart, locale);
    if (!time || !date)
        return std::nullopt;
    return DateTime{*date, *time};
}

} // namespace

QString DateTime::toStorage() const
{
    return QDateTime(date, time).toString(kStorageFormat);
}

std::optional<DateTime> DateTime::fromStorage(const QString &text)
{
    // 'YYYY-MM-DD HH:MM:SS', read by hand: this runs for every date shown or read.
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u' ' || text[13] != u':'
        || text[16] != u':')
        return std::nullopt;
    auto number = [&text](int at, int digits) {
        int n = 0;
        for (int i = at; i < at + digits; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return DateTime{date, time};
}

ColumnSpec ColumnSpec::fromDeclaration(const QString &name, const QString &declaredType)
{
    ColumnSpec result;
    result.name = name;
    static const QRegularExpression textN(QStringLiteral("^\\s*TEXT\\s*\\(\\s*(\\d+)\\s*\\)\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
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

Value convertForColumn(const ColumnSpec &column, const Value &value)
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
            const std::int64_t whole = raw / Currency::Scale;
            const std::int64_t rest = raw % Currency::Scale;
            const std::int64_t rounded = whole + (rest >= Currency::Scale / 2 ? 1 : 0)
                                         - (rest <= -Currency::Scale / 2 ? 1 : 0);
            return longFromWide(column, rounded);
        }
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
            if (!value.get<DateTime>().isValid())
                refuse(Err::TypeMismatch, column, QStringLiteral("it is not a valid date"));
            return value;
        }
        if (value.is<QString>())
            return parseUserText(column, value.get<QString>(), QLocale::c());
        break;
    case ColumnType::Text:
    case ColumnType::Other: {
        const QString text = value.is<QString>() ? value.get<QString>() : displayText(value, QLocale::c());
        if (column.maxLength > 0 && text.size() > column.maxLength)
            refuse(Err::TextTooLong, column,
                   QStringLiteral("the text has %1 characters, at most %2 fit")
                       .arg(text.size())
                       .arg(column.maxLength));
        return Value(text);
    }
    }
    refuse(Err::TypeMismatch, column, QStringLiteral("the value is of the wrong kind"));
}

QString shortDateFormat(const QLocale &locale)
{
    QString f = locale.dateFormat(QLocale::ShortFormat);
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
        QString s = QString::number(value.get<double>(), 'g', 15);
        s.replace(QLatin1Char('.'), point);
        return s;
    }
    if (value.is<DateTime>()) {
        const DateTime &dt = value.get<DateTime>();
        QString s = locale.toString(dt.date, shortDateFormat(locale));
        if (dt.time != QTime(0, 0, 0))
            s += QLatin1Char(' ') + locale.toString(dt.time, QStringLiteral("HH:mm:ss"));
        return s;
    }
    return value.get<QString>();
}

Value parseUserText(const ColumnSpec &column, const QString &text, const QLocale &locale)
{
    if (text.trimmed().isEmpty())
        return {};
    switch (column.type) {
    case ColumnType::Long: {
        const auto d = readNumber(text, locale);
        if (!d)
            refuse(Err::TypeMismatch, column, QStringLiteral("%1 is not a whole number").arg(quoted(text)));
        const auto v = scaled(*d, 0);
        if (!v)
            return longFromWide(column, d->negative ? std::numeric_limits<std::int64_t>::min()
                                                    : std::numeric_limits<std::int64_t>::max());
        return longFromWide(column, *v);
    }
    case ColumnType::Currency: {
        QString t = text.trimmed();
        // A leading currency sign is allowed: "$12.50" is money as written.
        const QString symbol = locale.currencySymbol();
        if (!symbol.isEmpty() && t.startsWith(symbol))
            t = t.mid(symbol.size());
        else if (t.startsWith(QLatin1Char('$')))
            t = t.mid(1);
        const auto d = readNumber(t, locale);
        if (!d)
            refuse(Err::TypeMismatch, column, QStringLiteral("%1 is not an amount of money").arg(quoted(text)));
        const auto v = scaled(*d, 4);
        if (!v)
            return currencyOutOfRange(column);
        return Value(Currency::fromRaw(*v));
    }
    case ColumnType::DateTime: {
        const auto dt = readDateTime(text, locale);
        if (!dt)
            refuse(Err::TypeMismatch, column,
                   QStringLiteral("%1 is not a date (write it as %2 or YYYY-MM-DD)")
                       .arg(quoted(text), shortDateFormat(locale).toUpper()));
        return Value(*dt);
    }
    case ColumnType::Text:
    case ColumnType::Other:
        return convertForColumn(column, Value(text));
    }
    return {};
}

} // namespace garvelo
