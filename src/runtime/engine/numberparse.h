#pragma once

// Reading a number as a user types it, exactly: no detour through floating point.

#include <QLocale>
#include <QStringView>

#include <cstdint>

namespace garvelo::numbers {

enum class ReadStatus { Ok, NotANumber, OutOfRange };

struct ScaledNumber
{
    ReadStatus status = ReadStatus::NotANumber;
    bool negative = false;
    std::int64_t value = 0; // the number times 10^decimals, when status is Ok
};

// Reads text in the locale's form (its digits, decimal separator, grouping and minus
// sign) or in the plain form ("-1234.5" in any digits), and returns it multiplied by
// 10^decimals, rounded half away from zero. Blanks around the number are ignored.
ScaledNumber readScaled(QStringView text, const QLocale &locale, int decimals);

} // namespace garvelo::numbers
