// Values as a logbook holds them: what a user may type for each column type, how a value
// converts when a field is set, and how it shows.
#include "runtime/engine/database.h"
#include "runtime/engine/value.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <cmath>
#include <ctime>
#include <limits>

using namespace garvelo;

// Registers Value with the meta-type system so QTest data columns can carry it and QFETCH can read
// it back.
Q_DECLARE_METATYPE(garvelo::Value)

namespace {

// Shared column descriptors; the third field is the text width and is 0 for the non-text columns.
// refusalNamesTheField expects this column's name, quoted, in the error text.
const ColumnInfo kLong{QStringLiteral("Mileage"), ColumnType::Long, 0};
const ColumnInfo kMoney{QStringLiteral("amount"), ColumnType::Currency, 0};
const ColumnInfo kDate{QStringLiteral("date"), ColumnType::DateTime, 0};
// Width 15 is the limit the text rows probe: 15 characters fit and 16 fail with TextTooLong.
const ColumnInfo kText15{QStringLiteral("service type"), ColumnType::Text, 15};

// Builds a DateTime from a calendar date and a clock time; the time parts default to midnight, so
// date-only rows compare against 00:00:00.
DateTime dt(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    return DateTime{QDate(y, m, d), QTime(hh, mm, ss)};
}

// Every locale Qt knows, in a fixed order.
const QList<QLocale> &allLocales()
{
    // Built once and kept for the whole process, so the data function and the test function see
    // the same list and a row's index names the same locale in both.
    static const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    return locales;
}

// Points the process's local time at `zone` while it lives.
class LocalZone
{
public:
    // Saves TZ and also whether it was set at all, so the destructor can tell an empty TZ from an
    // absent one.
    explicit LocalZone(const QByteArray &zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // tzset makes the C library reread TZ, so the new zone takes effect for local-time
        // conversions now and not at some later point.
        tzset();
    }
    ~LocalZone()
    {
        // Restores the exact prior state: the old value goes back if TZ existed, otherwise the
        // variable is removed rather than left empty.
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    // Not copyable, so only one object restores the environment; a copy would restore it a second
    // time.
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

private:
    QByteArray m_old;
    bool m_had;
};

// Each UTF-16 unit at or above 0x80 becomes <U+xxxx> with four hex digits, so failure messages
// show exactly which characters a locale emitted whatever the console encoding; a character
// outside the BMP shows as two such tokens.
QString visible(const QString &s)
{
    QString out;
    for (QChar c : s)
        out += c.unicode() < 0x80 ? QString(c) : QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    return out;
}

} // namespace

// Each _data slot fills a table, and the slot of the same name runs once per row, reading the
// columns through QFETCH.
class TestValues : public QObject
{
    Q_OBJECT

private slots:
    void parseTyped_data();
    void parseTyped();
    void convertForField_data();
    void convertForField();
    void defaultText_data();
    void defaultText();
    void datesReadBackAsShown_data();
    void datesReadBackAsShown();
    void currencyFixed2_data();
    void currencyFixed2();
    void storedDates();
    void damagedStoredDates_data();
    void damagedStoredDates();
    void damagedDateReadsAsText();
    void everyLocaleReadsBackWhatItShows_data();
    void everyLocaleReadsBackWhatItShows();
    void datesInDaylightSavingGaps_data();
    void datesInDaylightSavingGaps();
    void refusalNamesTheField();
};

void TestValues::parseTyped_data()
{
    QTest::addColumn<int>("type"); // 0 long, 1 money, 2 date, 3 text(15)
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Value>("expected");
    // error is 0 when the row expects a value; otherwise it holds the Err code the call must
    // raise, and expected is left null.
    QTest::addColumn<int>("error");

    // Currency keeps four decimal places in an int64, so a raw value is the amount times 10000:
    // 12.5 is raw 125000.
    const auto money = [](std::int64_t raw) { return Value(Currency::fromRaw(raw)); };
    QTest::newRow("long plain") << 0 << "en_US" << "45000" << Value(45000) << 0;
    QTest::newRow("long grouped, blanks") << 0 << "en_US" << " 45,000 " << Value(45000) << 0;
    // Long parsing rounds to the nearest whole number: 12.6 gives 13, and -12.5 gives -13, half
    // away from zero rather than to even.
    QTest::newRow("long fraction rounds") << 0 << "en_US" << "12.6" << Value(13) << 0;
    QTest::newRow("long half away from zero") << 0 << "en_US" << "-12.5" << Value(-13) << 0;
    // Long is the 32-bit range: one past either end is NumericOverflow, never a wrap-around.
    QTest::newRow("long max") << 0 << "C" << "2147483647" << Value(2147483647) << 0;
    QTest::newRow("long min") << 0 << "C" << "-2147483648" << Value(std::numeric_limits<std::int32_t>::min()) << 0;
    QTest::newRow("long over") << 0 << "C" << "2147483648" << Value() << Err::NumericOverflow;
    QTest::newRow("long under") << 0 << "C" << "-2147483649" << Value() << Err::NumericOverflow;
    // A digit string too long for any integer is still an overflow, while the same kind of digits
    // followed by a letter must give TypeMismatch: malformed text is reported as a mismatch even
    // when its digits would overflow.
    QTest::newRow("long huge") << 0 << "C" << "99999999999999999999999" << Value() << Err::NumericOverflow;
    QTest::newRow("long words") << 0 << "en_US" << "abc" << Value() << Err::TypeMismatch;
    QTest::newRow("long trailing junk") << 0 << "en_US" << "12abc" << Value() << Err::TypeMismatch;
    // In en_US a group separator must be followed by three digits, so 1,23 is refused rather than
    // read as 123.
    QTest::newRow("long bad grouping") << 0 << "en_US" << "1,23" << Value() << Err::TypeMismatch;
    // Text of blanks only reads as a null value, without error.
    QTest::newRow("long empty is null") << 0 << "en_US" << "  " << Value() << 0;
    // Locale signs, separators and digit sets must all be accepted, not only their ASCII forms.
    QTest::newRow("long unicode minus") << 0 << "sv_SE" << "\u221212" << Value(-12) << 0;
    QTest::newRow("long swedish grouping by blank") << 0 << "sv_SE" << "45 000" << Value(45000) << 0;
    QTest::newRow("long arabic digits") << 0 << "ar_EG" << "\u0664\u0665\u0660\u0660\u0660" << Value(45000) << 0;
    QTest::newRow("long hebrew marked minus") << 0 << "he_IL" << "\u200e-5" << Value(-5) << 0;
    QTest::newRow("long devanagari digits") << 0 << "hi_IN" << "\u0967\u0968\u0969" << Value(123) << 0;
    QTest::newRow("long adlam digits") << 0 << "ff_Adlm_GN" << "\U0001E951\U0001E950" << Value(10) << 0;
    // A superscript two looks like a digit but must not count as one.
    QTest::newRow("long superscript is no digit") << 0 << "en_US" << "\u00b2" << Value() << Err::TypeMismatch;
    QTest::newRow("long huge then junk") << 0 << "C" << "99999999999999999999x" << Value() << Err::TypeMismatch;
    QTest::newRow("long sign alone") << 0 << "C" << "-" << Value() << Err::TypeMismatch;
    QTest::newRow("long two signs") << 0 << "C" << "--5" << Value() << Err::TypeMismatch;

    QTest::newRow("money plain") << 1 << "en_US" << "12.5" << money(125000) << 0;
    QTest::newRow("money four decimals exact") << 1 << "en_US" << "1234.5678" << money(12345678) << 0;
    // A fifth decimal is rounded off: 1.23456 is 12345.6 units and rounds to 12346, while 1.23454
    // rounds to 12345.
    QTest::newRow("money fifth decimal rounds up") << 1 << "en_US" << "1.23456" << money(12346) << 0;
    QTest::newRow("money fifth decimal rounds down") << 1 << "en_US" << "1.23454" << money(12345) << 0;
    // 0.00005 is half a unit and rounds up to raw 1, so a nonzero amount does not vanish.
    QTest::newRow("money tiny rounds to one unit") << 1 << "en_US" << "0.00005" << money(1) << 0;
    QTest::newRow("money sign") << 1 << "en_US" << "$3.10" << money(31000) << 0;
    QTest::newRow("money negative") << 1 << "en_US" << "-0.0001" << money(-1) << 0;
    // de_DE groups with points and uses a comma for decimals; the next row expects a point
    // followed by one digit in that locale to read as a decimal point, 3.5.
    QTest::newRow("money german form") << 1 << "de_DE" << "1.234,56" << money(12345600) << 0;
    QTest::newRow("money plain form in german locale") << 1 << "de_DE" << "3.5" << money(35000) << 0;
    // Money spans the whole int64 raw range: 922337203685477.5807 is raw INT64_MAX.
    QTest::newRow("money max") << 1 << "C" << "922337203685477.5807" << money(std::numeric_limits<std::int64_t>::max()) << 0;
    QTest::newRow("money min") << 1 << "C" << "-922337203685477.5808" << money(std::numeric_limits<std::int64_t>::min()) << 0;
    QTest::newRow("money over") << 1 << "C" << "922337203685477.5808" << Value() << Err::NumericOverflow;
    // Rounding alone can overflow: .58075 rounds up to raw ...5808, one past the maximum.
    QTest::newRow("money rounding over") << 1 << "C" << "922337203685477.58075" << Value() << Err::NumericOverflow;
    QTest::newRow("money two points") << 1 << "en_US" << "12.3.4" << Value() << Err::TypeMismatch;
    QTest::newRow("money words") << 1 << "en_US" << "ten" << Value() << Err::TypeMismatch;
    QTest::newRow("money persian digits and separator") << 1 << "fa_IR" << "\u06f1\u06f2\u066b\u06f5" << money(125000) << 0;
    QTest::newRow("money french blank grouping") << 1 << "fr_FR" << "1 234,5" << money(12345000) << 0;
    // Both an ordinary blank and a narrow no-break space are accepted as French grouping.
    QTest::newRow("money french narrow blank grouping") << 1 << "fr_FR" << "1\u202f234,5" << money(12345000) << 0;
    QTest::newRow("money finnish minus") << 1 << "fi_FI" << "\u22123,25" << money(-32500) << 0;
    QTest::newRow("money point alone") << 1 << "C" << "." << Value() << Err::TypeMismatch;

    // Dates typed without a time read as midnight.
    QTest::newRow("date iso") << 2 << "en_US" << "2026-02-28" << Value(dt(2026, 2, 28)) << 0;
    QTest::newRow("date iso with time") << 2 << "en_US" << "2026-01-05 13:45:10" << Value(dt(2026, 1, 5, 13, 45, 10)) << 0;
    // Impossible calendar days are refused, not rolled over into the next month.
    QTest::newRow("date that does not exist") << 2 << "en_US" << "2026-02-30" << Value() << Err::TypeMismatch;
    QTest::newRow("date us short") << 2 << "en_US" << "1/5/2026" << Value(dt(2026, 1, 5)) << 0;
    // A two-digit year picks the century: 26 gives 2026 and 99 gives 1999.
    QTest::newRow("date us two-digit year") << 2 << "en_US" << "1/5/26" << Value(dt(2026, 1, 5)) << 0;
    QTest::newRow("date us last century") << 2 << "en_US" << "12/31/99" << Value(dt(1999, 12, 31)) << 0;
    // en_GB reads day first, so 05/01/2026 is 5 January, while the en_US rows read month first.
    QTest::newRow("date uk day first") << 2 << "en_GB" << "05/01/2026" << Value(dt(2026, 1, 5)) << 0;
    QTest::newRow("date us february 30") << 2 << "en_US" << "2/30/2026" << Value() << Err::TypeMismatch;
    QTest::newRow("date bad hour") << 2 << "en_US" << "2026-01-05 25:00" << Value() << Err::TypeMismatch;
    QTest::newRow("date word") << 2 << "en_US" << "now" << Value() << Err::TypeMismatch;
    // A bare number is not taken as a date.
    QTest::newRow("date number") << 2 << "en_US" << "45000" << Value() << Err::TypeMismatch;
    QTest::newRow("date iso with T") << 2 << "en_US" << "2026-01-05T13:45" << Value(dt(2026, 1, 5, 13, 45)) << 0;
    // A T separator needs a time after it; the date with a T alone is refused.
    QTest::newRow("date iso T without time") << 2 << "en_US" << "2026-01-05T" << Value() << Err::TypeMismatch;
    QTest::newRow("date with am/pm") << 2 << "en_US" << "1/5/2026 1:45 PM" << Value(dt(2026, 1, 5, 13, 45)) << 0;
    // 12 AM is hour 0, so 12:05 am is 00:05; a 24-hour value such as 13 followed by PM is refused.
    QTest::newRow("date with midnight am") << 2 << "en_US" << "1/5/2026 12:05 am" << Value(dt(2026, 1, 5, 0, 5)) << 0;
    QTest::newRow("date am/pm hour 13") << 2 << "en_US" << "1/5/2026 13:45 PM" << Value() << Err::TypeMismatch;
    QTest::newRow("date english month name") << 2 << "C" << "5 January 2026" << Value(dt(2026, 1, 5)) << 0;
    // Korean short dates end in a point; this row expects the date to parse with that final point
    // left off.
    QTest::newRow("date korean trailing point left off") << 2 << "ko_KR" << "2026. 1. 5" << Value(dt(2026, 1, 5)) << 0;
    QTest::newRow("date finnish time with points") << 2 << "fi_FI" << "5.1.2026 13.45" << Value(dt(2026, 1, 5, 13, 45)) << 0;
    // Only two- or four-digit years within 1 to 9999 are accepted: 10000, 026 and 0000 are all
    // refused.
    QTest::newRow("date year beyond 9999") << 2 << "en_US" << "1/5/10000" << Value() << Err::TypeMismatch;
    QTest::newRow("date three-digit year") << 2 << "en_US" << "1/5/026" << Value() << Err::TypeMismatch;
    QTest::newRow("date year zero") << 2 << "en_US" << "0000-01-05" << Value() << Err::TypeMismatch;
    // Anything left over after the time makes the whole text a mismatch.
    QTest::newRow("date trailing junk") << 2 << "en_US" << "1/5/2026 13:45 x" << Value() << Err::TypeMismatch;

    QTest::newRow("text fits") << 3 << "en_US" << "Scheduled" << Value(QStringLiteral("Scheduled")) << 0;
    QTest::newRow("text at width") << 3 << "en_US" << QString(15, u'x') << Value(QString(15, u'x')) << 0;
    QTest::newRow("text too long") << 3 << "en_US" << QString(16, u'x') << Value() << Err::TextTooLong;
    // The file counts characters (code points); an emoji is two UTF-16 units but one character.
    const QString emoji = QStringLiteral("\U0001F697");
    // Fifteen emoji are 30 UTF-16 units but 15 characters, so they fit the width of 15.
    QTest::newRow("text emoji at width") << 3 << "en_US" << emoji.repeated(15) << Value(emoji.repeated(15)) << 0;
    QTest::newRow("text emoji too long") << 3 << "en_US" << emoji.repeated(16) << Value() << Err::TextTooLong;
    // An unpaired high surrogate counts as one character, so 14 x's plus it make 15 and fit.
    QTest::newRow("text lone surrogate counts once") << 3 << "en_US" << QString(14, u'x') + QChar(0xD83D)
                                                  << Value(QString(14, u'x') + QChar(0xD83D)) << 0;
}

void TestValues::parseTyped()
{
    QFETCH(int, type);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(Value, expected);
    QFETCH(int, error);
    // Indexed by the row's type column, in the order 0 long, 1 money, 2 date, 3 text.
    const ColumnInfo columns[] = {kLong, kMoney, kDate, kText15};
    const ColumnInfo &column = columns[type];
    const QLocale loc(locale);
    // Error rows end after checking the raised code; there is no value to compare.
    if (error) {
        GV_EXPECT_ERROR(error, parseUserText(column, text, loc));
        return;
    }
    Value got;
    GV_TRY(got = parseUserText(column, text, loc));
    // Both sides are shown in the C locale, so the failure text does not depend on the row's
    // locale.
    QVERIFY2(got == expected, qPrintable(displayText(got, QLocale::c()) + QStringLiteral(" != ")
                                         + displayText(expected, QLocale::c())));
}

void TestValues::convertForField_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Value>("input");
    QTest::addColumn<Value>("expected");
    QTest::addColumn<int>("error");

    // 310 / 11 is about 28.18, which rounds to 28.
    QTest::newRow("quotient into long rounds") << 0 << Value(310.0 / 11.0) << Value(28) << 0;
    QTest::newRow("half into long away from zero") << 0 << Value(12.5) << Value(13) << 0;
    // -0.5 rounds away from zero to -1.
    QTest::newRow("negative half") << 0 << Value(-0.5) << Value(-1) << 0;
    // 1e10 is beyond the 32-bit Long range.
    QTest::newRow("too big for long") << 0 << Value(1e10) << Value() << Err::NumericOverflow;
    // NaN has no number to round, so it is a type mismatch rather than an overflow.
    QTest::newRow("not a number") << 0 << Value(std::nan("")) << Value() << Err::TypeMismatch;
    // Raw 25000 is 2.5, which rounds to 3.
    QTest::newRow("money into long rounds") << 0 << Value(Currency::fromRaw(25000)) << Value(3) << 0;
    QTest::newRow("date into long") << 0 << Value(dt(2026, 1, 1)) << Value() << Err::TypeMismatch;
    QTest::newRow("text digits into long") << 0 << Value(QStringLiteral("42")) << Value(42) << 0;
    QTest::newRow("long into money") << 1 << Value(7) << Value(Currency::fromRaw(70000)) << 0;
    // 0.1 + 0.2 as a double is slightly above 0.3; rounding to four decimals gives exactly raw
    // 3000.
    QTest::newRow("double into money") << 1 << Value(0.1 + 0.2) << Value(Currency::fromRaw(3000)) << 0;
    // A DateTime holding an impossible day is refused when set into a date field.
    QTest::newRow("invalid date") << 2 << Value(DateTime{QDate(2026, 2, 30), QTime(0, 0)}) << Value() << Err::TypeMismatch;
    QTest::newRow("number into text") << 3 << Value(123) << Value(QStringLiteral("123")) << 0;
    // Null passes through unchanged.
    QTest::newRow("null stays null") << 0 << Value() << Value() << 0;
}

void TestValues::convertForField()
{
    QFETCH(int, type);
    QFETCH(Value, input);
    QFETCH(Value, expected);
    QFETCH(int, error);
    const ColumnInfo columns[] = {kLong, kMoney, kDate, kText15};
    if (error) {
        GV_EXPECT_ERROR(error, convertForColumn(columns[type], input));
        return;
    }
    Value got;
    GV_TRY(got = convertForColumn(columns[type], input));
    // Comparing the display texts first gives a readable failure message before the exact equality
    // check.
    QCOMPARE(displayText(got, QLocale::c()), displayText(expected, QLocale::c()));
    QVERIFY(got == expected);
}

void TestValues::defaultText_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");

    // Money shows only as many decimals as it needs, up to four, and never with grouping
    // separators.
    QTest::newRow("money needs one decimal") << Value(Currency::fromRaw(125000)) << "en_US" << "12.5";
    QTest::newRow("money whole") << Value(Currency::fromRaw(300000)) << "en_US" << "30";
    QTest::newRow("money four decimals") << Value(Currency::fromRaw(-1)) << "en_US" << "-0.0001";
    QTest::newRow("money german point") << Value(Currency::fromRaw(125000)) << "de_DE" << "12,5";
    // Raw 12345670000 is 1234567, shown without a thousands separator.
    QTest::newRow("money no thousands separator") << Value(Currency::fromRaw(12345670000)) << "en_US" << "1234567";
    QTest::newRow("long no separator") << Value(45000) << "en_US" << "45000";
    // A date at midnight shows without a time; any other time shows in 24-hour form with seconds.
    QTest::newRow("date us") << Value(dt(2026, 1, 5)) << "en_US" << "1/5/2026";
    QTest::newRow("date with time") << Value(dt(2026, 1, 5, 13, 45, 10)) << "en_US" << "1/5/2026 13:45:10";
    QTest::newRow("date german") << Value(dt(2026, 1, 5)) << "de_DE" << "05.01.2026";
    // The C locale shows a short month name.
    QTest::newRow("date in the C locale") << Value(dt(2026, 1, 5)) << "C" << "5 Jan 2026";
    // Null shows as empty text.
    QTest::newRow("null") << Value() << "en_US" << "";
}

void TestValues::defaultText()
{
    QFETCH(Value, value);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QCOMPARE(displayText(value, QLocale(locale)), text);
    // What shows in a box reads back as the same value.
    if (!value.isNull() && !value.is<std::int32_t>()) {
        // Only money and date values reach this point, so the column is picked by which of the two
        // the value holds.
        const ColumnInfo &column = value.is<Currency>() ? kMoney : kDate;
        QVERIFY(parseUserText(column, text, QLocale(locale)) == value);
    }
}

void TestValues::datesReadBackAsShown_data()
{
    QTest::addColumn<QString>("locale");
    // Locales that differ in date order, separators and script.
    for (const char *name : {"C", "en_US", "en_GB", "de_DE", "fr_FR", "hu_HU", "ko_KR", "bg_BG", "ja_JP"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestValues::datesReadBackAsShown()
{
    // Whatever a box shows of a date, in any locale, reads back as the same date.
    QFETCH(QString, locale);
    const QLocale loc(locale);
    // A midnight date, an afternoon time with seconds, and one second past midnight, which must
    // not show as a date-only value or it would read back one second off.
    for (const Value &v : {Value(dt(2026, 1, 5)), Value(dt(1999, 12, 31, 13, 45, 10)), Value(dt(2030, 2, 28, 0, 0, 1))}) {
        const QString shown = displayText(v, loc);
        Value back;
        GV_TRY(back = parseUserText(kDate, shown, loc));
        QVERIFY2(back == v, qPrintable(shown + QStringLiteral(" read back as ") + displayText(back, QLocale::c())));
    }
}

void TestValues::currencyFixed2_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("text");
    // toFixed2 rounds the four-decimal raw value to two decimals, half away from zero: raw 50 is
    // 0.005 and gives 0.01, and raw -50 gives -0.01.
    QTest::newRow("42.5") << qint64(425000) << "42.50";
    QTest::newRow("half cent up") << qint64(50) << "0.01";
    QTest::newRow("negative half cent") << qint64(-50) << "-0.01";
    // Raw -1 rounds to zero and must show as 0.00, with no minus sign.
    QTest::newRow("tiny negative is zero") << qint64(-1) << "0.00";
    QTest::newRow("thousands") << qint64(12345000) << "1234.50";
    // The most negative raw value must round without overflowing.
    QTest::newRow("most negative") << qint64(std::numeric_limits<std::int64_t>::min()) << "-922337203685477.58";
}

void TestValues::currencyFixed2()
{
    QFETCH(qint64, raw);
    QFETCH(QString, text);
    QCOMPARE(Currency::fromRaw(raw).toFixed2(), text);
}

void TestValues::storedDates()
{
    const DateTime d = dt(2026, 12, 14, 8, 5, 3);
    // The storage form is fixed as year-month-day hour:minute:second with zero padding, whatever
    // the locale.
    QCOMPARE(d.toStorage(), QStringLiteral("2026-12-14 08:05:03"));
    QVERIFY(DateTime::fromStorage(d.toStorage()) == d);
    // fromStorage gives a false result both for an impossible day and for text without the time
    // part.
    QVERIFY(!DateTime::fromStorage(QStringLiteral("2026-02-30 00:00:00")));
    QVERIFY(!DateTime::fromStorage(QStringLiteral("2026-02-03")));
    // Money sums are exact where doubles are not.
    auto sum = Currency::fromRaw(1000).plus(Currency::fromRaw(2000));
    QVERIFY(sum && sum->raw() == 3000);
    // plus gives a false result when the sum leaves the int64 range, here INT64_MAX plus one unit.
    QVERIFY(!Currency::fromRaw(std::numeric_limits<std::int64_t>::max()).plus(Currency::fromRaw(1)));
}

void TestValues::damagedStoredDates_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("valid");
    // Storage text must have four ASCII digits for the year, the fixed layout and a year from 0001
    // to 9999; signs, blanks, letters, fullwidth digits and a T are all refused.
    QTest::newRow("first day") << "0001-01-01 00:00:00" << true;
    QTest::newRow("last second") << "9999-12-31 23:59:59" << true;
    QTest::newRow("letter in the year") << "20x6-01-05 00:00:00" << false;
    QTest::newRow("minus in the year") << "-001-01-05 00:00:00" << false;
    QTest::newRow("blank in the year") << " 026-01-05 00:00:00" << false;
    QTest::newRow("plus in the month") << "2026-+1-05 00:00:00" << false;
    QTest::newRow("letter in the seconds") << "2026-01-05 00:00:0a" << false;
    QTest::newRow("fullwidth digits") << "\uff12\uff10\uff12\uff16-01-05 00:00:00" << false;
    QTest::newRow("year zero") << "0000-01-05 00:00:00" << false;
    // 2026 is not a leap year, so February 29 does not exist.
    QTest::newRow("no such day") << "2026-02-29 00:00:00" << false;
    QTest::newRow("hour 24") << "2026-01-05 24:00:00" << false;
    QTest::newRow("T separator") << "2026-01-05T00:00:00" << false;
}

void TestValues::damagedStoredDates()
{
    QFETCH(QString, stored);
    QFETCH(bool, valid);
    const auto read = DateTime::fromStorage(stored);
    QCOMPARE(bool(read), valid);
    // A valid read must write back to the identical text, so no text is accepted loosely as a
    // different stored form.
    if (read)
        QCOMPARE(read->toStorage(), stored);
}

void TestValues::damagedDateReadsAsText()
{
    // A file written by another program, without the date column's check: the damaged
    // value reads as its text, never as some other date.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("damaged.gvl"));
    GV_TRY(Database::createAtomically(file, [](Database &db) {
        db.execute(QStringLiteral("CREATE TABLE t (d DATETIME)"));
        db.execute(QStringLiteral("INSERT INTO t VALUES ('20x6-01-05 00:00:00'), ('2026-01-05 00:00:00')"));
    }));
    std::shared_ptr<Database> db;
    GV_TRY(db = Database::open(file));
    // ORDER BY rowid fixes the order of the two rows: the damaged one first, then the good one.
    Statement select = db->prepare(QStringLiteral("SELECT d FROM t ORDER BY rowid"));
    QVERIFY(select.step());
    // Reading with the date column asks for a date; the damaged text comes back as a QString
    // instead.
    const Value damaged = select.value(0, kDate);
    QVERIFY(damaged.is<QString>());
    QCOMPARE(damaged.get<QString>(), QStringLiteral("20x6-01-05 00:00:00"));
    QVERIFY(select.step());
    // The good row in the same column still reads as a date at midnight.
    QVERIFY(select.value(0, kDate) == Value(dt(2026, 1, 5)));
}

void TestValues::everyLocaleReadsBackWhatItShows_data()
{
    QTest::addColumn<int>("index");
    const QList<QLocale> &locales = allLocales();
    // A short list would leave most locales untested while the test still passed.
    QVERIFY(locales.size() > 300);
    for (int i = 0; i < locales.size(); ++i)
        QTest::addRow("%d %s", i, qPrintable(locales.at(i).bcp47Name())) << i;
}

void TestValues::everyLocaleReadsBackWhatItShows()
{
    // What a box shows, the user can type back; and numbers written the locale's own way
    // (its digits, minus sign, separators and grouping) read as the same number.
    QFETCH(int, index);
    const QLocale loc = allLocales().at(index);
    // Edge values: the years 50 and 9999 for dates, the 32-bit minimum for Long, a negative
    // four-decimal amount, and raw INT64_MAX for money. The minimum is written as -2147483647 - 1
    // because 2147483648 alone is too large for an int.
    const Value shownValues[] = {Value(dt(2026, 1, 5)),
                                 Value(dt(1999, 12, 31, 13, 45, 10)),
                                 Value(dt(50, 2, 28, 0, 0, 1)),
                                 Value(dt(9999, 12, 31, 23, 59, 59)),
                                 Value(-2147483647 - 1),
                                 Value(Currency::fromRaw(-12345678)),
                                 Value(Currency::fromRaw(std::numeric_limits<std::int64_t>::max()))};
    for (const Value &v : shownValues) {
        // The column follows the value's type; anything neither date nor money is Long.
        const ColumnInfo &column = v.is<DateTime>() ? kDate : v.is<Currency>() ? kMoney : kLong;
        const QString shown = displayText(v, loc);
        Value back;
        GV_TRY(back = parseUserText(column, shown, loc));
        QVERIFY2(back == v, qPrintable(visible(shown) + QStringLiteral(" read back as ") + displayText(back, QLocale::c())));
    }

    // Each entry pairs text the locale formats itself with the value it must read as; column
    // refers to a file-scope ColumnInfo, which outlives the array. -1234.5 is raw -12345000 and
    // 0.0625 is raw 625.
    const struct {
        QString localeText;
        const ColumnInfo &column;
        Value expected;
    } ownForm[] = {
        {loc.toString(-1234567), kLong, Value(-1234567)},
        {loc.toString(2147483647), kLong, Value(2147483647)},
        {loc.toString(-1234.5, 'f', 2), kMoney, Value(Currency::fromRaw(-12345000))},
        {loc.toString(0.0625, 'f', 4), kMoney, Value(Currency::fromRaw(625))},
    };
    for (const auto &c : ownForm) {
        Value back;
        GV_TRY(back = parseUserText(c.column, c.localeText, loc));
        QVERIFY2(back == c.expected, qPrintable(visible(c.localeText) + QStringLiteral(" read as ") + displayText(back, QLocale::c())));
    }
}

void TestValues::datesInDaylightSavingGaps_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("hour"); // the clock time typed on each gap day
    QTest::addColumn<int>("minute");
    // Clocks go forward at 2:00 here: 2:30 on the spring day does not exist as local time.
    QTest::newRow("New York 2:30") << QByteArray("America/New_York") << 2 << 30;
    // Clocks go forward at midnight here: the day has no local midnight.
    for (const char *zone : {"America/Santiago", "America/Havana", "America/Asuncion", "Asia/Beirut"})
        QTest::newRow(zone) << QByteArray(zone) << 0 << 0;
}

void TestValues::datesInDaylightSavingGaps()
{
    // A logbook date is a calendar date and a clock time, not an instant: a time that the
    // local zone skips stores, shows and reads back as typed.
    QFETCH(QByteArray, zone);
    QFETCH(int, hour);
    QFETCH(int, minute);
    // Held for the whole test, so every QDateTime check and parse below runs in the zone; the
    // destructor restores TZ when the test ends.
    const LocalZone inZone(zone);
    const QTime typedTime(hour, minute);
    QList<QDate> gapDays;
    // Collects every day from 1990 through 2035 on which the typed clock time is not a valid local
    // time, which is how QDateTime marks a skipped time.
    for (QDate d(1990, 1, 1); d.year() < 2036; d = d.addDays(1)) {
        if (!QDateTime(d, typedTime).isValid())
            gapDays.append(d);
    }
    // An empty list means the zone data is missing, not that the code under test passed.
    QVERIFY2(!gapDays.isEmpty(), "the zone has no such gap: is its time zone data installed?");

    const QLocale us(QStringLiteral("en_US"));
    for (const QDate &day : std::as_const(gapDays)) {
        const DateTime typed{day, typedTime};
        // Typed in M/d/yyyy with the minutes zero-padded; the midnight rows type only the date.
        const QString text = us.toString(day, QStringLiteral("M/d/yyyy"))
                             + (hour || minute ? QStringLiteral(" %1:%2").arg(hour).arg(minute, 2, 10, QLatin1Char('0')) : QString());
        Value read;
        GV_TRY(read = parseUserText(kDate, text, us));
        QVERIFY2(read == Value(typed), qPrintable(text));
        Value converted;
        GV_TRY(converted = convertForColumn(kDate, read));
        // Storage keeps the typed clock time, not one shifted past the gap: the text must be the
        // ISO date plus the typed hour and minute with :00 seconds.
        const QString stored = converted.get<DateTime>().toStorage();
        QCOMPARE(stored, day.toString(Qt::ISODate) + QStringLiteral(" %1:%2:00").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0')));
        QVERIFY(DateTime::fromStorage(stored) == typed);
        Value back;
        // The displayed form must also read back unchanged.
        GV_TRY(back = parseUserText(kDate, displayText(Value(typed), us), us));
        QVERIFY(back == Value(typed));
    }
}

void TestValues::refusalNamesTheField()
{
    // The error arrives as a thrown RuntimeError; reaching QFAIL means nothing was thrown.
    try {
        parseUserText(kLong, QStringLiteral("lots"), QLocale::c());
        QFAIL("no error");
    } catch (const RuntimeError &e) {
        QCOMPARE(e.number(), Err::TypeMismatch);
        // The message must quote both the field name and the refused text.
        QVERIFY2(e.description().contains(QLatin1String("'Mileage'")), qPrintable(e.description()));
        QVERIFY2(e.description().contains(QLatin1String("'lots'")), qPrintable(e.description()));
    }
    // The count the message gives is the file's: characters, not UTF-16 units.
    try {
        parseUserText(kText15, QStringLiteral("\U0001F697").repeated(16), QLocale::c());
        QFAIL("no error");
    } catch (const RuntimeError &e) {
        QCOMPARE(e.number(), Err::TextTooLong);
        // Sixteen emoji are 32 UTF-16 units; the message must say 16 characters.
        QVERIFY2(e.description().contains(QLatin1String("16 characters")), qPrintable(e.description()));
    }
}

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestValues)
#include "tst_values.moc"
