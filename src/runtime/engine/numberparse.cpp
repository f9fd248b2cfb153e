#include "numberparse.h"

#include "unicodetext.h"

#include <QtNumeric>

#include <limits>

namespace garvelo::numbers {

namespace {

constexpr std::uint64_t kMaxMagnitude = std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1;

constexpr bool isSpaceLike(char16_t c)
{
    return c == u' ' || c == u'\u00A0' || c == u'\u202F';
}

// One way of writing a number: which character is the decimal separator and which, if any,
// groups thousands. A space-like group separator also takes an ordinary blank, the one a
// keyboard has.
struct Form
{
    char16_t point = u'.';
    char16_t group = 0; // 0: no grouping
};

bool isGroup(char16_t c, const Form &form)
{
    if (form.group == 0)
        return false;
    return c == form.group || (isSpaceLike(form.group) && isSpaceLike(c));
}

// Accumulates the magnitude; once it overflows only the syntax is checked further, so that
// "99999999999999999999x" is no number while "99999999999999999999" is one out of range.
struct Magnitude
{
    std::uint64_t value = 0;
    bool overflow = false;

    void push(int digit)
    {
        if (overflow)
            return;
        overflow = qMulOverflow<10>(value, &value) || qAddOverflow(value, std::uint64_t(digit), &value);
    }
};

ScaledNumber read(QStringView s, const Form &form, int decimals)
{
    ScaledNumber result;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto skipMarks = [&] {
        while (i < n && text::isDirectionMark(s[i].unicode()))
            ++i;
    };

    skipMarks();
    if (i < n && (s[i] == u'-' || s[i] == u'\u2212' || s[i] == u'+')) {
        result.negative = s[i] != u'+';
        ++i;
    }

    Magnitude mag;
    int wholeDigits = 0;
    int sinceGroup = 0;
    bool grouped = false;
    for (skipMarks(); i < n; skipMarks()) {
        const char16_t c = s[i].unicode();
        if (const int d = text::takeDigit(s, i); d >= 0) {
            mag.push(d);
            ++wholeDigits;
            ++sinceGroup;
        } else if (c == form.point) {
            ++i;
            break;
        } else if (isGroup(c, form)) {
            // Grouped as Qt writes the locale's numbers: the last group has three digits,
            // the ones between two or three (Indian "12,34,567"), the first any number
            // ("1234 567" where the locale leaves four digits ungrouped). "1,23" is no number.
            if (grouped ? (sinceGroup != 2 && sinceGroup != 3) : sinceGroup < 1)
                return result;
            grouped = true;
            sinceGroup = 0;
            ++i;
        } else {
            return result;
        }
    }
    if (grouped && sinceGroup != 3)
        return result;

    int fractionDigits = 0;
    bool roundUp = false;
    for (skipMarks(); i < n; skipMarks()) {
        const int d = text::takeDigit(s, i);
        if (d < 0)
            return result;
        if (fractionDigits < decimals)
            mag.push(d);
        else if (fractionDigits == decimals)
            roundUp = d >= 5;
        ++fractionDigits;
    }
    if (wholeDigits == 0 && fractionDigits == 0)
        return result;
    for (int k = fractionDigits; k < decimals; ++k)
        mag.push(0);
    if (roundUp && !mag.overflow)
        mag.overflow = qAddOverflow(mag.value, std::uint64_t(1), &mag.value);

    const std::uint64_t limit = result.negative ? kMaxMagnitude : kMaxMagnitude - 1;
    if (mag.overflow || mag.value > limit) {
        result.status = ReadStatus::OutOfRange;
        return result;
    }
    result.status = ReadStatus::Ok;
    result.value = result.negative ? std::int64_t(0 - mag.value) : std::int64_t(mag.value);
    return result;
}

} // namespace

ScaledNumber readScaled(QStringView text, const QLocale &locale, int decimals)
{
    text = text.trimmed();
    const QString dp = locale.decimalPoint();
    const QString gs = locale.groupSeparator();
    Form localeForm;
    localeForm.point = dp.size() == 1 ? dp.front().unicode() : u'.';
    if (gs.size() == 1 && gs.front() != localeForm.point)
        localeForm.group = gs.front().unicode();
    const ScaledNumber inLocaleForm = read(text, localeForm, decimals);
    if (inLocaleForm.status != ReadStatus::NotANumber || localeForm.point == u'.')
        return inLocaleForm;
    return read(text, Form{}, decimals);
}

} // namespace garvelo::numbers
