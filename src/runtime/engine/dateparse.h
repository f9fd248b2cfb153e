#pragma once

// Reading a date, with an optional time of day, as a user types it. A date here is a
// calendar date and a clock time: no time zone is consulted, so no daylight-saving change
// can move or refuse it.

#include "value.h"

#include <QLocale>
#include <QStringView>

#include <optional>

namespace garvelo::dates {

// Reads "YYYY-MM-DD" or the locale's short date form (a four- or two-digit year; two-digit
// years 30 to 99 are the 1900s, 00 to 29 the 2000s), each optionally followed by a time of
// day as "H:mm", "H:mm:ss" or in the locale's own time forms. Digits may be in any script;
// direction marks and extra blanks are ignored, and a separator that ends the locale's form
// may be left off. Years run from 1 to 9999. Nothing when the text is no such date.
std::optional<DateTime> readDateTime(QStringView text, const QLocale &locale);

} // namespace garvelo::dates
