#include "currency.h"

#include <QtNumeric>

#include <cmath>
#include <limits>

namespace garvelo {

std::optional<Currency> Currency::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double scaled = std::round(value * Scale); // std::round: halves away from zero
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (scaled >= limit || scaled < -limit)
        return std::nullopt;
    return fromRaw(static_cast<std::int64_t>(scaled));
}

std::optional<Currency> Currency::fromWhole(std::int64_t value)
{
    std::int64_t raw = 0;
    if (qMulOverflow<Scale>(value, &raw))
        return std::nullopt;
    return fromRaw(raw);
}

std::optional<Currency> Currency::plus(Currency other) const
{
    std::int64_t sum = 0;
    if (qAddOverflow(m_raw, other.m_raw, &sum))
        return std::nullopt;
    return fromRaw(sum);
}

namespace {

// Magnitude of a raw value as unsigned, safe for the most negative one.
std::uint64_t magnitude(std::int64_t raw)
{
    return raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
}

} // namespace

QString Currency::toString(QChar decimalPoint) const
{
    const std::uint64_t mag = magnitude(m_raw);
    QString text = QString::number(mag / Scale);
    std::uint64_t frac = mag % Scale;
    if (frac != 0) {
        QString digits = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += decimalPoint + digits;
    }
    if (m_raw < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString Currency::toFixed2(QChar decimalPoint) const
{
    const std::uint64_t mag = magnitude(m_raw);
    // Hundredths, rounding the last two of the four decimals half away from zero.
    const std::uint64_t hundredths = mag / 100 + (mag % 100 >= 50 ? 1 : 0);
    QString text = QString::number(hundredths / 100) + decimalPoint
                   + QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    if (m_raw < 0 && hundredths != 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace garvelo
