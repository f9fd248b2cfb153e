#pragma once

#include "currency.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>
#include <variant>

namespace garvelo {

// A date and a time of day to the second, with no time zone: what a logbook stores.
struct DateTime
{
    QDate date;
    QTime time{0, 0, 0};

    bool isValid() const { return date.isValid() && time.isValid(); }
    // Valid, with a year from 1 to 9999: what the stored form can hold.
    bool isStorable() const;
    // The stored form 'YYYY-MM-DD HH:MM:SS', which sorts chronologically; empty when the
    // value is not storable. No time zone is involved either way.
    QString toStorage() const;
    // Nothing unless the text is exactly that form, in ASCII digits, of a real date and time.
    static std::optional<DateTime> fromStorage(const QString &text);

    friend bool operator==(const DateTime &, const DateTime &) = default;
};

// The column types a logbook uses. Other is anything the program does not declare itself.
enum class ColumnType { Long, Currency, DateTime, Text, Other };

struct ColumnInfo
{
    QString name;
    ColumnType type = ColumnType::Other;
    int maxLength = 0; // characters (code points, as the file counts them), for Text; 0 = no limit

    // Reads a declared type such as "LONG", "Currency", "DATETIME" or "TEXT(15)".
    static ColumnInfo fromDeclaration(const QString &name, const QString &declaredType);
};

// A field's value. Double only carries the result of arithmetic until it is stored.
class Value
{
public:
    using Storage = std::variant<std::monostate, std::int32_t, Currency, DateTime, QString, double>;

    Value() = default;
    Value(std::int32_t v) : m_v(v) {}
    Value(Currency v) : m_v(v) {}
    Value(DateTime v) : m_v(std::move(v)) {}
    Value(QString v) : m_v(std::move(v)) {}
    Value(const char *v) : m_v(QString::fromUtf8(v)) {}
    Value(double v) : m_v(v) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_v); }
    template<typename T> bool is() const { return std::holds_alternative<T>(m_v); }
    template<typename T> const T &get() const { return std::get<T>(m_v); }
    const Storage &storage() const { return m_v; }

    friend bool operator==(const Value &, const Value &) = default;

private:
    Storage m_v;
};

// Converts a value to a column's type the way an assignment to a field does: a fraction
// into a Long is rounded to the nearest whole number (halves away from zero), money to
// four decimals. Raises 3421 (does not convert), 3349 (out of range) or 3163 (too long).
Value convertForColumn(const ColumnInfo &column, const Value &value);

// The default text of a value: numbers in plain digits, money with only the decimals it
// needs, dates in the locale's short form with a four-digit year (and the time when it is
// not midnight).
QString displayText(const Value &value, const QLocale &locale = QLocale());

// Reads what a user typed for a column: numbers and money in the locale's form (its digits,
// separators and minus sign) or the plain "." form, dates in the locale's short form or ISO
// form with an optional time of day. Whatever displayText shows reads back as the same
// value, in every locale and time zone. Empty text is Null. Anything else raises a run-time
// error whose description names the field.
Value parseUserText(const ColumnInfo &column, const QString &text, const QLocale &locale = QLocale());

// The locale's short date format with a four-digit year.
QString shortDateFormat(const QLocale &locale);

} // namespace garvelo
