#pragma once

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

namespace garvelo {

// Fixed-point money: a signed 64-bit count of ten-thousandths, exact over its whole range.
class Currency
{
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t tenThousandths)
    {
        Currency c;
        c.m_raw = tenThousandths;
        return c;
    }

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return static_cast<double>(m_raw) / Scale; }

    // Rounds to four decimals, halves away from zero; nothing when out of range or not a number.
    static std::optional<Currency> fromDouble(double value);
    static std::optional<Currency> fromWhole(std::int64_t value);

    // Exact sum; nothing when it leaves the range.
    std::optional<Currency> plus(Currency other) const;

    // Plain digits, only the decimals the value needs ("12.5", "30", "-0.0001").
    QString toString(QChar decimalPoint = QLatin1Char('.')) const;
    // Exactly two decimals, no thousands separator, halves rounded away from zero ("42.50").
    QString toFixed2(QChar decimalPoint = QLatin1Char('.')) const;

    friend constexpr auto operator<=>(Currency, Currency) = default;

private:
    std::int64_t m_raw = 0;
};

} // namespace garvelo
