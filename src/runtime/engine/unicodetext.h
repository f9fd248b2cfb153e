#pragma once

// Small helpers for reading what a user typed in any locale: digits of every script and the
// invisible direction marks that right-to-left locales put around signs and separators.

#include <QChar>
#include <QStringView>

namespace garvelo::text {

// Left-to-right, right-to-left and Arabic letter marks: they only steer the display.
constexpr bool isDirectionMark(char16_t c)
{
    return c == u'\u200E' || c == u'\u200F' || c == u'\u061C';
}

// The decimal digit at `at` in any script (ASCII, Arabic-Indic, Devanagari, Adlam...), or -1.
// On a digit, `at` moves past it (two code units for a digit outside the BMP).
inline int takeDigit(QStringView s, qsizetype &at)
{
    const char16_t c = s[at].unicode();
    if (c >= u'0' && c <= u'9') {
        ++at;
        return c - u'0';
    }
    if (c < 0x80)
        return -1;
    char32_t cp = c;
    qsizetype width = 1;
    if (QChar::isHighSurrogate(c) && at + 1 < s.size() && QChar::isLowSurrogate(s[at + 1].unicode())) {
        cp = QChar::surrogateToUcs4(c, s[at + 1].unicode());
        width = 2;
    }
    if (QChar::category(cp) != QChar::Number_DecimalDigit)
        return -1;
    const int value = QChar::digitValue(cp);
    if (value < 0 || value > 9)
        return -1;
    at += width;
    return value;
}

// Characters as the logbook file counts them: code points, a surrogate pair being one.
inline qsizetype codePointCount(QStringView s)
{
    qsizetype pairs = 0;
    for (qsizetype i = 0; i + 1 < s.size(); ++i) {
        if (QChar::isHighSurrogate(s[i].unicode()) && QChar::isLowSurrogate(s[i + 1].unicode())) {
            ++pairs;
            ++i;
        }
    }
    return s.size() - pairs;
}

} // namespace garvelo::text
