/*
 * Reads a date, with or without a time, from typed text: first as ISO yyyy-MM-dd, then in the
 * locale's short date format, each possibly followed by one of several time forms. Qt format
 * strings are tokenized once per thread into fields and literal runs and cached. A Matcher then
 * walks the normalized input token by token and fills a Parts record, which is checked for a real
 * calendar date and clock time only at the end. Matching is lenient: blanks are optional around
 * literals, letters ignore case, month, day and AM/PM names come from the locale and from English,
 * and a pattern's trailing literals may be absent.
 */
#include "dateparse.h"

#include "unicodetext.h"

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <unordered_map>

namespace garvelo::dates {

namespace {

// A field letter repeated once or twice is a number, three or more times a name; IsoYear appears
// only in the ISO pattern.
enum class Field { Literal, Day, DayName, Month, MonthName, Year, IsoYear, Hour24, Hour12, Minute, Second, AmPm };

struct Token
{
    Field field = Field::Literal;
    QString literal; // for Literal: the characters to match, direction marks left out
};

using Pattern = QList<Token>;

// Adjacent literal text is merged into one token, so the time zone case can trim it as a whole;
// text made only of direction marks adds no token at all.
void appendLiteral(Pattern &pattern, QStringView chars)
{
    QString cleaned;
    for (QChar c : chars) {
        if (!text::isDirectionMark(c.unicode()))
            cleaned += c;
    }
    if (cleaned.isEmpty())
        return;
    if (!pattern.isEmpty() && pattern.back().field == Field::Literal)
        pattern.back().literal += cleaned;
    else
        pattern.append(Token{Field::Literal, cleaned});
}

// Splits a Qt date or time format into fields and literal text. Time zone fields are left
// out (a logbook date has none), and so is the blank before them.
Pattern tokenize(QStringView format)
{
    Pattern pattern;
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = format[i];
        // Inside quotes a doubled quote stands for one quote, so 'o''clock' gives o'clock; two
        // quotes with nothing between give a single quote. An unclosed quote takes the rest of the
        // format.
        if (c == u'\'') {
            qsizetype j = i + 1;
            QString quoted;
            while (j < n) {
                if (format[j] == u'\'') {
                    if (j + 1 < n && format[j + 1] == u'\'') {
                        quoted += u'\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                quoted += format[j++];
            }
            appendLiteral(pattern, j == i + 1 ? QStringView(u"'") : QStringView(quoted));
            i = j + 1;
            continue;
        }
        // run counts the repeated letter: MMM is 3, a month name; yy and yyyy both become Year,
        // with the digit count checked when matching.
        qsizetype run = 1;
        while (i + run < n && format[i + run] == c)
            ++run;
        auto add = [&pattern](Field f) { pattern.append(Token{f, {}}); };
        switch (c.unicode()) {
        case u'd':
            add(run <= 2 ? Field::Day : Field::DayName);
            break;
        case u'M':
            add(run <= 2 ? Field::Month : Field::MonthName);
            break;
        case u'y':
            add(Field::Year);
            break;
        case u'H':
            add(Field::Hour24);
            break;
        case u'h':
            add(Field::Hour12);
            break;
        case u'm':
            add(Field::Minute);
            break;
        case u's':
            add(Field::Second);
            break;
        case u'A':
        case u'a':
            add(Field::AmPm);
            // The AP and ap markers are consumed as one field, so the P is not read as literal
            // text.
            if (run == 1 && i + 1 < n && (format[i + 1] == u'P' || format[i + 1] == u'p'))
                run = 2;
            break;
        case u't':
            // The blank before a zone field is trimmed off the preceding literal, and the literal
            // dropped when nothing is left, so "h:mm AP t" ends with the marker.
            if (!pattern.isEmpty() && pattern.back().field == Field::Literal) {
                pattern.back().literal = pattern.back().literal.trimmed();
                if (pattern.back().literal.isEmpty())
                    pattern.removeLast();
            }
            break;
        // Every other character, letters included, is literal text to match.
        default:
            appendLiteral(pattern, format.mid(i, run));
            break;
        }
        i += run;
    }
    return pattern;
}

struct FormatHash
{
    std::size_t operator()(const QString &s) const noexcept { return qHash(s); }
};

// Formats repeat for every value read: keep each tokenized once. (An unordered_map keeps
// its elements in place when it grows, so the references handed out stay good.)
const Pattern &patternFor(const QString &format)
{
    // thread_local gives each thread its own cache, so no locking is needed; it keeps one entry
    // for each distinct format seen on that thread.
    thread_local std::unordered_map<QString, Pattern, FormatHash> cache;
    auto it = cache.find(format);
    if (it == cache.end())
        it = cache.emplace(format, tokenize(format)).first;
    return it->second;
}

const Pattern &isoPattern()
{
    // IsoYear needs exactly four digits, so "26-01-05" fails here and is left to the locale's
    // format.
    static const Pattern pattern{Token{Field::IsoYear, {}}, Token{Field::Literal, QStringLiteral("-")},
                                 Token{Field::Month, {}}, Token{Field::Literal, QStringLiteral("-")},
                                 Token{Field::Day, {}}};
    return pattern;
}

struct Parts
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int pm = -1; // -1: no AM/PM marker read, 0: AM, 1: PM
};

// Holds a view of the input and a reference to the locale, which must both outlive it; pos is
// public so readDateTime can read and rewind it.
class Matcher
{
public:
    Matcher(QStringView input, const QLocale &locale) : m_s(input), m_locale(locale) {}

    qsizetype pos = 0;

    bool atEnd()
    {
        // Skipping blanks here also moves pos past any trailing blanks.
        skipBlanks();
        return pos >= m_s.size();
    }

    void skipBlanks()
    {
        while (pos < m_s.size() && m_s[pos].isSpace())
            ++pos;
    }

    // Matches the whole pattern from `pos`. A literal that ends the pattern may be missing.
    bool match(const Pattern &pattern, Parts &parts)
    {
        for (qsizetype t = 0; t < pattern.size(); ++t) {
            const Token &token = pattern.at(t);
            const qsizetype before = pos;
            if (matchToken(token, parts))
                continue;
            // Only literals from the failed token on may be missing: a pattern ending in "."
            // accepts "5.1.2026" without the final dot. pos is rewound because a literal may have
            // matched part of itself before failing.
            const bool onlyLiteralsLeft = std::all_of(pattern.begin() + t, pattern.end(), [](const Token &k) {
                return k.field == Field::Literal;
            });
            if (!onlyLiteralsLeft)
                return false;
            pos = before;
            return true;
        }
        return true;
    }

private:
    bool matchToken(const Token &token, Parts &parts)
    {
        switch (token.field) {
        case Field::Literal:
            return matchLiteral(token.literal);
        case Field::Day:
            // Number fields check only digit counts; ranges are left to dateFrom and timeFrom.
            return number(1, 2, parts.day);
        case Field::Month:
            return number(1, 2, parts.month);
        case Field::Hour24:
            return number(1, 2, parts.hour);
        case Field::Hour12:
            return number(1, 2, parts.hour);
        case Field::Minute:
            return number(1, 2, parts.minute);
        case Field::Second:
            return number(1, 2, parts.second);
        case Field::IsoYear:
            return number(4, 4, parts.year);
        case Field::Year: {
            int digits = 0;
            if (!number(1, 4, parts.year, &digits))
                return false;
            // Two-digit years pivot at 30: "29" is 2029 and "30" is 1930. One or three digits
            // fail, so "5" or "202" are no year.
            if (digits == 2)
                parts.year = parts.year < 30 ? 2000 + parts.year : 1900 + parts.year;
            return digits == 2 || digits == 4;
        }
        case Field::MonthName:
            return monthName(parts.month);
        case Field::DayName:
            return dayName();
        case Field::AmPm:
            return amPm(parts.pm);
        }
        return false;
    }

    // Greedy: a Day field on "123" reads "12" and leaves "3" for the next token. out is set even
    // when too few digits were read, 0 when there were none.
    bool number(int minDigits, int maxDigits, int &out, int *count = nullptr)
    {
        skipBlanks();
        int value = 0;
        int digits = 0;
        while (digits < maxDigits && pos < m_s.size()) {
            const int d = text::takeDigit(m_s, pos);
            if (d < 0)
                break;
            value = value * 10 + d;
            ++digits;
        }
        out = value;
        if (count)
            *count = digits;
        return digits >= minDigits;
    }

    // Blanks in the input and in the literal are optional on both sides; letters match
    // without regard to case.
    bool matchLiteral(const QString &literal)
    {
        // Blanks in the literal are skipped and blanks in the input are skipped before each
        // character, so ". " matches "." and " . " alike.
        for (QChar c : literal) {
            if (c.isSpace())
                continue;
            skipBlanks();
            if (pos >= m_s.size() || m_s[pos].toCaseFolded() != c.toCaseFolded())
                return false;
            ++pos;
        }
        return true;
    }

    // The longest of the given words found at `pos`; its index, or -1.
    int longestWord(const QStringList &words)
    {
        skipBlanks();
        int best = -1;
        qsizetype bestLength = 0;
        const QStringView rest = m_s.mid(pos);
        for (int k = 0; k < words.size(); ++k) {
            const QString &w = words.at(k);
            // The longest match wins, so "September" beats "Sep" and no letters are left for the
            // next token; on equal length the earliest name stays, and empty names never match.
            if (w.size() > bestLength && rest.startsWith(w, Qt::CaseInsensitive)) {
                best = k;
                bestLength = w.size();
            }
        }
        if (best >= 0)
            pos += bestLength;
        return best;
    }

    static QString withoutMarks(QString s)
    {
        // Locale names may carry direction marks, and the input has had its own removed by
        // normalized(), so the names must lose them too.
        s.removeIf([](QChar c) { return text::isDirectionMark(c.unicode()); });
        return s;
    }

    // Month names in the locale's language, as written and as standing alone, long and
    // short; English names as well.
    bool monthName(int &month)
    {
        QStringList names;
        for (const QLocale &l : {m_locale, QLocale::c()}) {
            for (auto format : {QLocale::LongFormat, QLocale::ShortFormat}) {
                for (int m = 1; m <= 12; ++m) {
                    names << withoutMarks(l.monthName(m, format)) << withoutMarks(l.standaloneMonthName(m, format));
                }
            }
        }
        const int found = longestWord(names);
        if (found < 0)
            return false;
        // Each month adds two names, and each locale and format a block of 24, so found / 2 counts
        // months across the blocks: index 27 gives 13, and 13 % 12 + 1 is February.
        month = (found / 2) % 12 + 1;
        return true;
    }

    bool dayName()
    {
        QStringList names;
        for (const QLocale &l : {m_locale, QLocale::c()}) {
            for (auto format : {QLocale::LongFormat, QLocale::ShortFormat}) {
                for (int d = 1; d <= 7; ++d)
                    names << withoutMarks(l.dayName(d, format)) << withoutMarks(l.standaloneDayName(d, format));
            }
        }
        // The day name is consumed but not stored, so the date comes from its numbers alone and
        // the weekday is never checked against it.
        return longestWord(names) >= 0;
    }

    bool amPm(int &pm)
    {
        const QStringList names{withoutMarks(m_locale.amText()), withoutMarks(m_locale.pmText()),
                                QStringLiteral("AM"), QStringLiteral("PM")};
        const int found = longestWord(names);
        if (found < 0)
            return false;
        // Even indexes are AM texts and odd ones PM, the locale's first and English after.
        pm = found % 2;
        return true;
    }

    QStringView m_s;
    const QLocale &m_locale;
};

std::optional<QTime> timeFrom(const Parts &p)
{
    int hour = p.hour;
    if (p.pm >= 0) {
        // With a marker the hour must be 1 to 12: 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes
        // 13. Without one the hour is taken as it stands.
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + (p.pm == 1 ? 12 : 0);
    }
    if (!QTime::isValid(hour, p.minute, p.second))
        return std::nullopt;
    return QTime(hour, p.minute, p.second);
}

std::optional<QDate> dateFrom(const Parts &p)
{
    // QDate::isValid rejects dates such as 31 February; years outside 1 to 9999 are refused before
    // it.
    if (p.year < 1 || p.year > 9999 || !QDate::isValid(p.year, p.month, p.day))
        return std::nullopt;
    return QDate(p.year, p.month, p.day);
}

// The time forms tried after a date, in this order.
QList<const Pattern *> timePatterns(const QLocale &locale)
{
    // H:mm:ss is tried before H:mm; as every form must reach the end of the input, "13:45:10"
    // fails H:mm and only H:mm:ss accepts it. The locale's forms come after, for AM/PM markers and
    // other separators.
    return {&patternFor(QStringLiteral("H:mm:ss")), &patternFor(QStringLiteral("H:mm")),
            &patternFor(locale.timeFormat(QLocale::ShortFormat)), &patternFor(locale.timeFormat(QLocale::LongFormat))};
}

// The text as typed, less direction marks and with runs of blanks made single.
QString normalized(QStringView text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (!text::isDirectionMark(c.unicode()))
            s += c;
    }
    // simplified() trims both ends and turns every run of blanks into one space.
    return s.simplified();
}

} // namespace

std::optional<DateTime> readDateTime(QStringView typed, const QLocale &locale)
{
    const QString s = normalized(typed);
    if (s.isEmpty())
        return std::nullopt;
    // ISO comes first; the address of isoPattern()'s static pattern later tells the ISO attempt
    // from the locale's.
    const Pattern *datePatterns[] = {&isoPattern(), &patternFor(shortDateFormat(locale))};
    for (const Pattern *datePattern : datePatterns) {
        Matcher m(s, locale);
        Parts parts;
        // A date form that does not match, or gives no real date, passes the text on to the next
        // form.
        if (!m.match(*datePattern, parts))
            continue;
        const auto date = dateFrom(parts);
        if (!date)
            continue;
        // "2026-01-05T13:45": a T may join a time to the ISO form, but only a time.
        const bool joinedByT = datePattern == &isoPattern() && m.pos < s.size() && s[m.pos] == u'T';
        if (joinedByT)
            ++m.pos;
        if (m.atEnd()) {
            // A T with nothing after it is not a date: "2026-01-05T" fails here and is tried
            // against the locale's form instead.
            if (joinedByT)
                continue;
            return DateTime{*date, QTime(0, 0, 0)};
        }
        const qsizetype timeStart = m.pos;
        for (const Pattern *timePattern : timePatterns(locale)) {
            // Each time form starts again where the date ended; if none fits, the next date form
            // is tried, and when all fail nothing is returned.
            m.pos = timeStart;
            Parts timeParts;
            if (!m.match(*timePattern, timeParts) || !m.atEnd())
                continue;
            if (const auto time = timeFrom(timeParts))
                return DateTime{*date, *time};
        }
    }
    return std::nullopt;
}

} // namespace garvelo::dates
