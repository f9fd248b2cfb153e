// Values as a logbook holds them: what a user may type for each column type, how a value
// converts when a field is set, and how it shows.
#include "runtime/engine/value.h"
#include "support/testsupport.h"

#include <cmath>
#include <limits>

using namespace garvelo;

Q_DECLARE_METATYPE(garvelo::Value)

namespace {

const ColumnSpec kLong{QStringLiteral("Mileage"), ColumnType::Long, 0};
const ColumnSpec kMoney{QStringLiteral("amount"), ColumnType::Currency, 0};
const ColumnSpec kDate{QStringLiteral("date"), ColumnType::DateTime, 0};
const ColumnSpec kText15{QStringLiteral("service type"), ColumnType::Text, 15};

DateTime dt(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    return DateTime{QDate(y, m, d), QTime(hh, mm, ss)};
}

} // namespace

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
    void refusalNamesTheField();
};

void TestValues::parseTyped_data()
{
    QTest::addColumn<int>("type"); // 0 long, 1 money, 2 date, 3 text(15)
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Value>("expected");
    QTest::addColumn<int>("error");

    const auto money = [](std::int64_t raw) { return Value(Currency::fromRaw(raw)); };
    QTest::newRow("long plain") << 0 << "en_US" << "45000" << Value(45000) << 0;
    QTest::newRow("long grouped, blanks") << 0 << "en_US" << " 45,000 " << Value(45000) << 0;
    QTest::newRow("long fraction rounds") << 0 << "en_US" << "12.6" << Value(13) << 0;
    QTest::newRow("long half away from zero") << 0 << "en_US" << "-12.5" << Value(-13) << 0;
    QTest::newRow("long max") << 0 << "C" << "2147483647" << Value(2147483647) << 0;
    QTest::newRow("long min") << 0 << "C" << "-2147483648" << Value(std::numeric_limits<std::int32_t>::min()) << 0;
    QTest::newRow("long over") << 0 << "C" << "2147483648" << Value() << Err::NumericOverflow;
    QTest::newRow("long under") << 0 << "C" << "-2147483649" << Value() << Err::NumericOverflow;
    QTest::newRow("long huge") << 0 << "C" << "99999999999999999999999" << Value() << Err::NumericOverflow;
    QTest::newRow("long words") << 0 << "en_US" << "abc" << Value() << Err::TypeMismatch;
    QTest::newRow("long trailing junk") << 0 << "en_US" << "12abc" << Value() << Err::TypeMismatch;
    QTest::newRow("long bad grouping") << 0 << "en_US" << "1,23" << Value() << Err::TypeMismatch;
    QTest::newRow("long empty is null") << 0 << "en_US" << "  " << Value() << 0;

    QTest::newRow("money plain") << 1 << "en_US" << "12.5" << money(125000) << 0;
    QTest::newRow("money four decimals exact") << 1 << "en_US" << "1234.5678" << money(12345678) << 0;
    QTest::newRow("money fifth decimal rounds up") << 1 << "en_US" << "1.23456" << money(12346) << 0;
    QTest::newRow("money fifth decimal rounds down") << 1 << "en_US" << "1.23454" << money(12345) << 0;
    QTest::newRow("money tiny rounds to one unit") << 1 << "en_US" << "0.00005" << money(1) << 0;
    QTest::newRow("money sign") << 1 << "en_US" << "$3.10" << money(31000) << 0;
    QTest::newRow("money negative") << 1 << "en_US" << "-0.0001" << money(-1) << 0;
    QTest::newRow("money german form") << 1 << "de_DE" << "1.234,56" << money(12345600) << 0;
    QTest::newRow("money plain form in german locale") << 1 << "de_DE" << "3.5" << money(35000) << 0;
    QTest::newRow("money max") << 1 << "C" << "922337203685477.5807" << money(std::numeric_limits<std::int64_t>::max()) << 0;
    QTest::newRow("money min") << 1 << "C" << "-922337203685477.5808" << money(std::numeric_limits<std::int64_t>::min()) << 0;
    QTest::newRow("money over") << 1 << "C" << "922337203685477.5808" << Value() << Err::NumericOverflow;
    QTest::newRow("money rounding over") << 1 << "C" << "922337203685477.58075" << Value() << Err::NumericOverflow;
    QTest::newRow("money two points") << 1 << "en_US" << "12.3.4" << Value() << Err::TypeMismatch;
    QTest::newRow("money words") << 1 << "en_US" << "ten" << Value() << Err::TypeMismatch;

    QTest::newRow("date iso") << 2 << "en_US" << "2026-02-28" << Value(dt(2026, 2, 28)) << 0;
    QTest::newRow("date iso with time") << 2 << "en_US" << "2026-01-05 13:45:10" << Value(dt(2026, 1, 5, 13, 45, 10)) << 0;
    QTest::newRow("date that does not exist") << 2 << "en_US" << "2026-02-30" << Value() << Err::TypeMismatch;
    QTest::newRow("date us short") << 2 << "en_US" << "1/5/2026" << Value(dt(2026, 1, 5)) << 0;
    QTest::newRow("date us two-digit year") << 2 << "en_US" << "1/5/26" << Value(dt(2026, 1, 5)) << 0;
    QTest::newRow("date us last century") << 2 << "en_US" << "12/31/99" << Value(dt(1999, 12, 31)) << 0;
    QTest::newRow("date uk day first") << 2 << "en_GB" << "05/01/2026" << Value(dt(2026, 1, 5)) << 0;
    QTest::newRow("date us february 30") << 2 << "en_US" << "2/30/2026" << Value() << Err::TypeMismatch;
    QTest::newRow("date bad hour") << 2 << "en_US" << "2026-01-05 25:00" << Value() << Err::TypeMismatch;
    QTest::newRow("date word") << 2 << "en_US" << "now" << Value() << Err::TypeMismatch;
    QTest::newRow("date number") << 2 << "en_US" << "45000" << Value() << Err::TypeMismatch;

    QTest::newRow("text fits") << 3 << "en_US" << "Scheduled" << Value(QStringLiteral("Scheduled")) << 0;
    QTest::newRow("text at width") << 3 << "en_US" << QString(15, u'x') << Value(QString(15, u'x')) << 0;
    QTest::newRow("text too long") << 3 << "en_US" << QString(16, u'x') << Value() << Err::TextTooLong;
}

void TestValues::parseTyped()
{
    QFETCH(int, type);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(Value, expected);
    QFETCH(int, error);
    const ColumnSpec columns[] = {kLong, kMoney, kDate, kText15};
    const ColumnSpec &column = columns[type];
    const QLocale loc(locale);
    if (error) {
        GV_EXPECT_ERROR(error, parseUserText(column, text, loc));
        return;
    }
    Value got;
    GV_TRY(got = parseUserText(column, text, loc));
    QVERIFY2(got == expected, qPrintable(displayText(got, QLocale::c()) + QStringLiteral(" != ")
                                         + displayText(expected, QLocale::c())));
}

void TestValues::convertForField_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Value>("input");
    QTest::addColumn<Value>("expected");
    QTest::addColumn<int>("error");

    QTest::newRow("quotient into long rounds") << 0 << Value(310.0 / 11.0) << Value(28) << 0;
    QTest::newRow("half into long away from zero") << 0 << Value(12.5) << Value(13) << 0;
    QTest::newRow("negative half") << 0 << Value(-0.5) << Value(-1) << 0;
    QTest::newRow("too big for long") << 0 << Value(1e10) << Value() << Err::NumericOverflow;
    QTest::newRow("not a number") << 0 << Value(std::nan("")) << Value() << Err::TypeMismatch;
    QTest::newRow("money into long rounds") << 0 << Value(Currency::fromRaw(25000)) << Value(3) << 0;
    QTest::newRow("date into long") << 0 << Value(dt(2026, 1, 1)) << Value() << Err::TypeMismatch;
    QTest::newRow("text digits into long") << 0 << Value(QStringLiteral("42")) << Value(42) << 0;
    QTest::newRow("long into money") << 1 << Value(7) << Value(Currency::fromRaw(70000)) << 0;
    QTest::newRow("double into money") << 1 << Value(0.1 + 0.2) << Value(Currency::fromRaw(3000)) << 0;
    QTest::newRow("invalid date") << 2 << Value(DateTime{QDate(2026, 2, 30), QTime(0, 0)}) << Value() << Err::TypeMismatch;
    QTest::newRow("number into text") << 3 << Value(123) << Value(QStringLiteral("123")) << 0;
    QTest::newRow("null stays null") << 0 << Value() << Value() << 0;
}

void TestValues::convertForField()
{
    QFETCH(int, type);
    QFETCH(Value, input);
    QFETCH(Value, expected);
    QFETCH(int, error);
    const ColumnSpec columns[] = {kLong, kMoney, kDate, kText15};
    if (error) {
        GV_EXPECT_ERROR(error, convertForColumn(columns[type], input));
        return;
    }
    Value got;
    GV_TRY(got = convertForColumn(columns[type], input));
    QCOMPARE(displayText(got, QLocale::c()), displayText(expected, QLocale::c()));
    QVERIFY(got == expected);
}

void TestValues::defaultText_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");

    QTest::newRow("money needs one decimal") << Value(Currency::fromRaw(125000)) << "en_US" << "12.5";
    QTest::newRow("money whole") << Value(Currency::fromRaw(300000)) << "en_US" << "30";
    QTest::newRow("money four decimals") << Value(Currency::fromRaw(-1)) << "en_US" << "-0.0001";
    QTest::newRow("money german point") << Value(Currency::fromRaw(125000)) << "de_DE" << "12,5";
    QTest::newRow("money no thousands separator") << Value(Currency::fromRaw(12345670000)) << "en_US" << "1234567";
    QTest::newRow("long no separator") << Value(45000) << "en_US" << "45000";
    QTest::newRow("date us") << Value(dt(2026, 1, 5)) << "en_US" << "1/5/2026";
    QTest::newRow("date with time") << Value(dt(2026, 1, 5, 13, 45, 10)) << "en_US" << "1/5/2026 13:45:10";
    QTest::newRow("date german") << Value(dt(2026, 1, 5)) << "de_DE" << "05.01.2026";
    QTest::newRow("date in the C locale") << Value(dt(2026, 1, 5)) << "C" << "5 Jan 2026";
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
        const ColumnSpec &column = value.is<Currency>() ? kMoney : kDate;
        QVERIFY(parseUserText(column, text, QLocale(locale)) == value);
    }
}

void TestValues::datesReadBackAsShown_data()
{
    QTest::addColumn<QString>("locale");
    for (const char *name : {"C", "en_US", "en_GB", "de_DE", "fr_FR", "hu_HU", "ko_KR", "bg_BG", "ja_JP"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestValues::datesReadBackAsShown()
{
    // Whatever a box shows of a date, in any locale, reads back as the same date.
    QFETCH(QString, locale);
    const QLocale loc(locale);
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
    QTest::newRow("42.5") << qint64(425000) << "42.50";
    QTest::newRow("half cent up") << qint64(50) << "0.01";
    QTest::newRow("negative half cent") << qint64(-50) << "-0.01";
    QTest::newRow("tiny negative is zero") << qint64(-1) << "0.00";
    QTest::newRow("thousands") << qint64(12345000) << "1234.50";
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
    QCOMPARE(d.toStorage(), QStringLiteral("2026-12-14 08:05:03"));
    QVERIFY(DateTime::fromStorage(d.toStorage()) == d);
    QVERIFY(!DateTime::fromStorage(QStringLiteral("2026-02-30 00:00:00")));
    QVERIFY(!DateTime::fromStorage(QStringLiteral("2026-02-03")));
    // Money sums are exact where doubles are not.
    auto sum = Currency::fromRaw(1000).plus(Currency::fromRaw(2000));
    QVERIFY(sum && sum->raw() == 3000);
    QVERIFY(!Currency::fromRaw(std::numeric_limits<std::int64_t>::max()).plus(Currency::fromRaw(1)));
}

void TestValues::refusalNamesTheField()
{
    try {
        parseUserText(kLong, QStringLiteral("lots"), QLocale::c());
        QFAIL("no error");
    } catch (const RuntimeError &e) {
        QCOMPARE(e.number(), Err::TypeMismatch);
        QVERIFY2(e.description().contains(QLatin1String("'Mileage'")), qPrintable(e.description()));
        QVERIFY2(e.description().contains(QLatin1String("'lots'")), qPrintable(e.description()));
    }
}

QTEST_APPLESS_MAIN(TestValues)
#include "tst_values.moc"
