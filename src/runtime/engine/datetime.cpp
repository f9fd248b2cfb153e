// The stored form of a logbook date: 'YYYY-MM-DD HH:MM:SS', which sorts chronologically.
// Written and read by hand: it runs for every date shown or written, and a calendar date
// with a clock time needs no time zone (through QDateTime, a time in a daylight-saving gap
// of the local zone would have no stored form at all).
#include "value.h"

namespace garvelo {

namespace {

void putDigits(char16_t *out, int value, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
}

// The number in `digits` ASCII digits at `at`, or -1 when any of them is something else.
int digitsAt(const QString &text, int at, int digits)
{
    int n = 0;
    for (int i = at; i < at + digits; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

} // namespace

bool DateTime::isStorable() const
{
    return isValid() && date.year() >= 1 && date.year() <= 9999;
}

QString DateTime::toStorage() const
{
    if (!isStorable())
        return {};
    QString text(19, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    putDigits(out, date.year(), 4);
    out[4] = u'-';
    putDigits(out + 5, date.month(), 2);
    out[7] = u'-';
    putDigits(out + 8, date.day(), 2);
    out[10] = u' ';
    putDigits(out + 11, time.hour(), 2);
    out[13] = u':';
    putDigits(out + 14, time.minute(), 2);
    out[16] = u':';
    putDigits(out + 17, time.second(), 2);
    return text;
}

std::optional<DateTime> DateTime::fromStorage(const QString &text)
{
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u' ' || text[13] != u':'
        || text[16] != u':')
        return std::nullopt;
    const int parts[] = {digitsAt(text, 0, 4),  digitsAt(text, 5, 2),  digitsAt(text, 8, 2),
                         digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2)};
    // A part that is not all digits is a damaged value, never a date: QDate would take a
    // -1 as the year 1 BC.
    for (int part : parts) {
        if (part < 0)
            return std::nullopt;
    }
    if (!QDate::isValid(parts[0], parts[1], parts[2]) || !QTime::isValid(parts[3], parts[4], parts[5]))
        return std::nullopt;
    return DateTime{QDate(parts[0], parts[1], parts[2]), QTime(parts[3], parts[4], parts[5])};
}

} // namespace garvelo
