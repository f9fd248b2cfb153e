// The maintenance detail and gas mileage reports as the printer lays them out, read as text on
// a character grid under a fixed locale: the frame, the rows in date order, the arithmetic of
// totals and costs, and the data sources the reports leave behind.
#include "logbook/logbooksources.h"
#include "logbook/schema.h"
#include "reports/gasmileage.h"
#include "reports/maintenancedetail.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace garvelo;
using namespace garvelo::reports;

namespace {

// Measures text with GridMetrics and keeps each submitted document in jobs. The explicit overrides
// send every measurement to GridMetrics, so the layout lands on the character grid that
// documentText reads back and the tests compare column by column.
class KeepingDevice : public GridMetrics
    , public CollectingDevice
{
public:
    QSizeF printableSize(PageOrientation o) const override { return GridMetrics::printableSize(o); }
    double textWidth(const PrinterFont &f, const QString &t) const override { return GridMetrics::textWidth(f, t); }
    double averageCharWidth(const PrinterFont &f) const override { return GridMetrics::averageCharWidth(f); }
    double lineHeight(const PrinterFont &f) const override { return GridMetrics::lineHeight(f); }
    // Appends the finished document. The print helpers count jobs before and after a report to
    // check that exactly one document arrived.
    void submit(const PrintedDocument &document) override { jobs.push_back(document); }

    // Documents in the order they were submitted. init empties m_device's list because the fixture
    // object outlives each test.
    std::vector<PrintedDocument> jobs;
};

// A printer that runs out of paper at the end of the first page.
class RefusingDevice : public KeepingDevice
{
public:
    // Each addPage call throws a RuntimeError carrying PrinterErrorNumber. The test that uses this
    // device inserts more than a page of rows, so the report ends in that error part way.
    void addPage(const PrintedPage &) override
    {
        throw RuntimeError(PrinterErrorNumber, QStringLiteral("The printer is out of paper."));
    }
};

// One maintenance entry; "NULL" or a number for the amount in ten-thousandths.
struct Entry
{
    // An ISO yyyy-mm-dd day; logbook appends " 00:00:00" before storing it.
    QString date;
    // Pasted unquoted into the INSERT, so "NULL" stores an SQL NULL and "125000" stores 12.5.
    QString amount = QStringLiteral("NULL");
    QString description = QStringLiteral("oil");
    // The default 1000 shows in the Mileage column of rows built without a mileage.
    int mileage = 1000;
};

// One fuel entry as the fuel Save leaves it; "NULL" where a column holds no value.
struct Fill
{
    // Every field is pasted as a bare SQL literal. mileage and lastMileage have no default, so
    // each Fill must give them.
    QString date;
    QString mileage;
    QString lastMileage;
    // Whole gallons; with the default price of 1.00 a fill costs $10.
    QString gallons = QStringLiteral("10");
    QString costPerGallon = QStringLiteral("10000"); // 1.00
    QString mpg = QStringLiteral("NULL");
};

// Text of a line between two character columns, without blanks around it.
QString cell(const QString &line, int from, int to = -1)
{
    // A negative to takes the rest of the line, because mid with -1 returns everything after from.
    // For example, cell(line, 59) reads the cost column to the end, and cell(line, 119, 129) reads
    // the ten-character amount column.
    return line.mid(from, to < 0 ? -1 : to - from).trimmed();
}

} // namespace

// Registering the lists lets QTest data columns such as the fills of gasRows_data carry them
// through QFETCH.
Q_DECLARE_METATYPE(QList<Entry>)
Q_DECLARE_METATYPE(QList<Fill>)

class TestReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void maintenancePage();
    void maintenanceTotals_data();
    void maintenanceTotals();
    void wideDescriptionPushesTheAmountToTheNextLine();
    void longReportContinuesWithoutHeadings();
    void printingTwicePrintsTheSame();

    void gasPage();
    void gasRows_data();
    void gasRows();

    void queriesStayAndTakeNewEntries();
    void logbookIsFreeOnceTheReportEnds_data();
    void logbookIsFreeOnceTheReportEnds();
    void largeLogbookPrintsEveryEntry();

private:
    // Builds a logbook under the temporary directory and binds it to m_sources.
    void logbook(const QString &name, const QList<Entry> &entries, const QList<Fill> &fills = {});
    // Returns the text of the one new document, or a marker that no expected text contains.
    QString printMaintenance(const QString &title = QStringLiteral("van.gvl"));
    QString printGas(const QString &title = QStringLiteral("van.gvl"));

    // A fresh directory per test, so every test starts from new logbook files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Rebuilt in init, so no record set or query carries over from one test to the next.
    std::unique_ptr<logbook::LogbookSources> m_sources;
    KeepingDevice m_device;
};

void TestReports::initTestCase()
{
    // The expected text assumes US English formatting, for example 2024-01-15 printed as
    // 1/15/2024.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestReports::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_sources = std::make_unique<logbook::LogbookSources>();
    // m_device is a member that survives between tests, so documents from the previous test must
    // be dropped.
    m_device.jobs.clear();
}

void TestReports::cleanup()
{
    // The sources are released before the directory, so the bound logbook is let go before its
    // file is deleted.
    m_sources.reset();
    m_dir.reset();
}

void TestReports::logbook(const QString &name, const QList<Entry> &entries, const QList<Fill> &fills)
{
    // Creates the file with the logbook tables first, because the INSERTs below need auto3 and Gas
    // to exist.
    const QString path = m_dir->filePath(name);
    logbook::createLogbookFile(path);
    auto db = Database::open(path);
    for (const Entry &e : entries)
        db->execute(QStringLiteral("INSERT INTO auto3 (date, Mileage, \"service type\", description, amount, performed) "
                                   "VALUES ('%1 00:00:00', %2, 'Oil', '%3', %4, 'Oil change')")
                        .arg(e.date)
                        .arg(e.mileage)
                        .arg(e.description, e.amount));
    for (const Fill &f : fills)
        db->execute(QStringLiteral("INSERT INTO Gas (date, Mileage, LastMileage, Gallons, CostPerGallon, MPG) "
                                   "VALUES ('%1 00:00:00', %2, %3, %4, %5, %6)")
                        .arg(f.date, f.mileage, f.lastMileage, f.gallons, f.costPerGallon, f.mpg));
    // Binds only after every row is written, so the sources see the finished logbook.
    GV_TRY(m_sources->bindLogbook(path));
}

QString TestReports::printMaintenance(const QString &title)
{
    // Wraps the shared m_device; the report hands its document to submit, which records it in
    // jobs.
    Printer printer(m_device);
    const size_t before = m_device.jobs.size();
    // Data1 is the source the maintenance report reads. queriesStayAndTakeNewEntries checks that
    // it holds MaintenanceDetailQuery.
    printMaintenanceDetail(m_sources->Data1, title, printer);
    // More than one or no new job makes the comparison in the caller fail against the marker text.
    if (m_device.jobs.size() != before + 1)
        return QStringLiteral("<no document>");
    return documentText(m_device.jobs.back());
}

QString TestReports::printGas(const QString &title)
{
    Printer printer(m_device);
    const size_t before = m_device.jobs.size();
    // Data2 is the fuel source, which holds GasMileageQuery after a report.
    printGasMileage(m_sources->Data2, title, printer);
    if (m_device.jobs.size() != before + 1)
        return QStringLiteral("<no document>");
    return documentText(m_device.jobs.back());
}

void TestReports::maintenancePage()
{
    // The entries go in out of date order; the report must still print January before March.
    logbook(QStringLiteral("van.gvl"), {{"2024-03-05", "300000", "tyres", 12000}, {"2024-01-15", "125000", "oil", 9500}});
    QString text;
    GV_TRY(text = printMaintenance());
    // The Amount column starts at character 119: Date takes 19 characters, Mileage 10, Svc. Type
    // 20 and Description 70. The total is aligned under that column.
    const QString pad119(119, QLatin1Char(' '));
    const QStringList expected = {
        QString(),
        QStringLiteral("Garvelo"),
        QStringLiteral("Maintenance detail report for: van.gvl"),
        QString(),
        QStringLiteral("Date               Mileage   Svc. Type           Description") + QString(59, QLatin1Char(' '))
            + QStringLiteral("Amount    Svc. Performed"),
        QString(130, QLatin1Char('_')),
        QString(),
        QStringLiteral("1/15/2024          9500      Oil                 oil") + QString(67, QLatin1Char(' '))
            + QStringLiteral("12.5      Oil change"),
        QStringLiteral("3/5/2024           12000     Oil                 tyres") + QString(65, QLatin1Char(' '))
            + QStringLiteral("30        Oil change"),
        QString(),
        pad119 + QStringLiteral("Total: $42.50"),
    };
    QCOMPARE(text, expected.join(QLatin1Char('\n')));

    const PrintedDocument &doc = m_device.jobs.back();
    QCOMPARE(doc.orientation, PageOrientation::Landscape);
    QCOMPARE(doc.colorMode, ColorMode::Monochrome);
    QCOMPARE(doc.scaleLeft, -200.0);
    const auto &lines = doc.pages.at(0).lines;
    // The company line and the report title carry heading fonts. From the column headings down,
    // every line uses Arial 10 with both flags off.
    QCOMPARE(lines.at(1).font, (PrinterFont{QStringLiteral("Arial"), 16, true, true}));
    QCOMPARE(lines.at(2).font, (PrinterFont{QStringLiteral("Arial"), 12, true, false}));
    QCOMPARE(lines.at(3).font.size, 12.0);
    for (size_t i = 4; i < lines.size(); ++i)
        QCOMPARE(lines.at(i).font, (PrinterFont{QStringLiteral("Arial"), 10, false, false}));
    // The total stays readable after the report returns, in ten-thousandths: 425000 is 42.5.
    QCOMPARE(reportVariables().ReportTotal, Currency::fromRaw(425000));
}

void TestReports::maintenanceTotals_data()
{
    QTest::addColumn<QStringList>("amounts"); // ten-thousandths, or NULL
    QTest::addColumn<QStringList>("printed"); // the amount column of each row
    QTest::addColumn<QString>("total");
    // Each row gives the stored amounts, the text of the Amount column for each printed row in
    // order, and the total after "Total: $".
    QTest::newRow("12.5 and 30") << QStringList{"125000", "300000"} << QStringList{"12.5", "30"} << "42.50";
    // 12.3456 plus 1 is 13.3456, which the total shows as 13.35. Each amount itself prints with
    // every decimal.
    QTest::newRow("four decimals print in full") << QStringList{"123456", "10000"} << QStringList{"12.3456", "1"}
                                                 << "13.35";
    QTest::newRow("a thousand has no separator") << QStringList{"12340000"} << QStringList{"1234"} << "1234.00";
    QTest::newRow("negative total") << QStringList{"-500000", "202500"} << QStringList{"-50", "20.25"} << "-29.75";
    // A NULL amount prints an empty cell and adds nothing to the total.
    QTest::newRow("no amount adds 0") << QStringList{"NULL", "50000"} << QStringList{"", "5"} << "5.00";
    QTest::newRow("half a cent rounds away from zero") << QStringList{"50", "-50"} << QStringList{"0.005", "-0.005"}
                                                       << "0.00";
    // With no rows the frame and a zero total are still printed.
    QTest::newRow("no entries") << QStringList{} << QStringList{} << "0.00";
}

void TestReports::maintenanceTotals()
{
    QFETCH(QStringList, amounts);
    QFETCH(QStringList, printed);
    QFETCH(QString, total);
    QList<Entry> entries;
    for (int i = 0; i < amounts.size(); ++i)
        entries.append({QStringLiteral("2024-01-%1").arg(i + 10), amounts.at(i)});
    logbook(QStringLiteral("van.gvl"), entries);
    QString text;
    GV_TRY(text = printMaintenance());
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVERIFY(lines.at(4).startsWith(QLatin1String("Date"))); // headings also without entries
    // Seven lines come before the first row (blank, company, title, blank, headings, rule, blank),
    // and a blank plus the total come after it.
    QCOMPARE(lines.size(), 7 + printed.size() + 2);
    for (int i = 0; i < printed.size(); ++i)
        QCOMPARE(cell(lines.at(7 + i), 119, 129), printed.at(i));
    QCOMPARE(lines.last(), QString(119, QLatin1Char(' ')) + QStringLiteral("Total: $") + total);
}

void TestReports::wideDescriptionPushesTheAmountToTheNextLine()
{
    // 75 characters from column 49 run to column 124, past the Amount column at 119.
    logbook(QStringLiteral("van.gvl"), {{"2024-01-10", "99900", QString(75, QLatin1Char('d'))}});
    QString text;
    GV_TRY(text = printMaintenance());
    const QStringList lines = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.at(7), QStringLiteral("1/10/2024          1000      Oil                 ") + QString(75, QLatin1Char('d')));
    // The amount and Svc. Performed move together to a continuation line starting at column 119,
    // and the description line keeps nothing after it.
    QCOMPARE(lines.at(8), QString(119, QLatin1Char(' ')) + QStringLiteral("9.99      Oil change"));
    QCOMPARE(lines.last(), QString(119, QLatin1Char(' ')) + QStringLiteral("Total: $9.99"));
}

void TestReports::longReportContinuesWithoutHeadings()
{
    QList<Entry> entries;
    const QDate first(2020, 1, 1);
    // 120 daily entries of 1.00, enough for at least three pages.
    for (int i = 0; i < 120; ++i)
        entries.append({first.addDays(i).toString(Qt::ISODate), QStringLiteral("10000")});
    logbook(QStringLiteral("van.gvl"), entries);
    QString text;
    GV_TRY(text = printMaintenance());
    // documentText separates pages with a form feed.
    const QStringList pages = text.split(QLatin1Char('\f'));
    QVERIFY(pages.size() >= 3);
    QVERIFY(pages.at(0).contains(QLatin1String("Maintenance detail report for: van.gvl")));
    for (int p = 1; p < pages.size(); ++p) {
        // Only the first page has the company line, the headings and the rule; the later pages
        // carry rows alone.
        QVERIFY(!pages.at(p).contains(QLatin1String("Garvelo")));
        QVERIFY(!pages.at(p).contains(QLatin1String("Svc. Type")));
        QVERIFY(!pages.at(p).contains(QLatin1String("___")));
    }
    // Every row printed once, in date order, across the pages.
    QStringList dates;
    // Only row lines begin with a digit. The total line starts with blanks and the title lines
    // start with letters, so they are left out.
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("[\n\f]+"))))
        if (!line.isEmpty() && line.at(0).isDigit())
            dates << cell(line, 0, 19);
    QCOMPARE(dates.size(), 120);
    QCOMPARE(dates.first(), QStringLiteral("1/1/2020"));
    // Day 119 after 1 January 2020, a leap year, is 4/29/2020.
    QCOMPARE(dates.last(), first.addDays(119).toString(QStringLiteral("M/d/yyyy")));
    QVERIFY(text.endsWith(QLatin1String("Total: $120.00")));
}

void TestReports::printingTwicePrintsTheSame()
{
    // The first fill's 12000 is $1.20 a gallon, so $12 over 1000 miles is $0.012 a mile, printed
    // $0.01. The second is $10 over 100 miles, $0.10.
    logbook(QStringLiteral("van.gvl"), {{"2024-03-05", "300000"}, {"2024-01-15", "125000"}},
            {{"2024-01-01", "1000", "0", "10", "12000"}, {"2024-02-01", "1100", "1000", "10", "10000", "10"}});
    QString maintenance;
    QString gas;
    GV_TRY(maintenance = printMaintenance());
    GV_TRY(gas = printGas());
    QString maintenanceAgain;
    QString gasAgain;
    GV_TRY(maintenanceAgain = printMaintenance());
    GV_TRY(gasAgain = printGas());
    // A report leaves its record set past the last row, so matching output shows that the next
    // report starts from the first row again.
    QCOMPARE(maintenanceAgain, maintenance);
    QCOMPARE(gasAgain, gas);
    QVERIFY(maintenance.endsWith(QLatin1String("Total: $42.50")));
    QVERIFY(gas.endsWith(QLatin1String("Average Cost per Mile: $0.06"))); // (0.01 + 0.10) / 2 = 0.055
}

void TestReports::gasPage()
{
    logbook(QStringLiteral("car.gvl"), {},
            {{"2024-02-01", "45300", "45000", "10", "12000", "30"}, {"2024-01-01", "45000", "0", "10", "12000"}});
    QString text;
    // An empty title leaves nothing after "for: ".
    GV_TRY(text = printGas(QString()));
    const QStringList expected = {
        QString(),
        QStringLiteral("Garvelo"),
        QStringLiteral("Gas mileage report for: "),
        QString(),
        QStringLiteral("Date               Mileage   Mi. Trav. Gallons   MPG       Cost per mile"),
        QString(80, QLatin1Char('_')),
        QString(),
        QStringLiteral("1/1/2024           45000     45000     10                  $0"),
        QStringLiteral("2/1/2024           45300     300       10        30        $0.04"),
        QString(),
        QString(49, QLatin1Char(' ')) + QStringLiteral("Average Cost per Mile: $0.02"),
    };
    QCOMPARE(text, expected.join(QLatin1Char('\n')));
    const PrintedDocument &doc = m_device.jobs.back();
    QCOMPARE(doc.orientation, PageOrientation::Portrait);
    QCOMPARE(doc.colorMode, ColorMode::Monochrome);
}

void TestReports::gasRows_data()
{
    // Each row gives the fills, and for each printed row the Mi. Trav. and Cost per mile cells. It
    // also gives how many costs enter the average and the average both as printed and raw in
    // ten-thousandths.
    QTest::addColumn<QList<Fill>>("fills"); // in date order
    QTest::addColumn<QStringList>("miles");
    QTest::addColumn<QStringList>("costs");
    QTest::addColumn<int>("counted");
    QTest::addColumn<QString>("average");
    QTest::addColumn<qint64>("averageRaw");

    QTest::newRow("first fill at 45,000 counts as $0")
        << QList<Fill>{{"2024-01-01", "45000", "0", "10", "12000"}} << QStringList{"45000"} << QStringList{"$0"} << 1
        << "0.00" << qint64(0);
    QTest::newRow("plain mean of 0.10, 0.05 and 0.04")
        << QList<Fill>{{"2024-01-01", "100", "0"}, {"2024-01-02", "300", "100"}, {"2024-01-03", "550", "300"}}
        << QStringList{"100", "200", "250"} << QStringList{"$0.1", "$0.05", "$0.04"} << 3 << "0.06" << qint64(633);
    QTest::newRow("ten cents") << QList<Fill>{{"2024-01-01", "1100", "1000"}} << QStringList{"100"}
                               << QStringList{"$0.1"} << 1 << "0.10" << qint64(1000);
    // 10 × 1.2345 = 12.345 over 300 miles is 0.04115. The raw average of 400 shows that the cost
    // was cut to 0.04 before averaging.
    QTest::newRow("a cost rounds to whole cents first")
        << QList<Fill>{{"2024-01-01", "1300", "1000", "10", "12345"}} << QStringList{"300"} << QStringList{"$0.04"}
        << 1 << "0.04" << qint64(400);
    // One gallon at 1.25 over 10 miles is 0.125, which becomes 0.13.
    QTest::newRow("halfway between two cents goes up")
        << QList<Fill>{{"2024-01-01", "1010", "1000", "1", "12500"}} << QStringList{"10"} << QStringList{"$0.13"} << 1
        << "0.13" << qint64(1300);
    // 3.75 over -10 miles is -0.375, which becomes -0.38.
    QTest::newRow("halfway below zero goes down")
        << QList<Fill>{{"2024-01-01", "990", "1000", "1", "37500"}} << QStringList{"-10"} << QStringList{"$-0.38"}
        << 1 << "-0.38" << qint64(-3800);
    QTest::newRow("negative distance") << QList<Fill>{{"2024-01-01", "900", "1000"}, {"2024-01-02", "1100", "1000"}}
                                       << QStringList{"-100", "100"} << QStringList{"$-0.1", "$0.1"} << 2 << "0.00"
                                       << qint64(0);
    QTest::newRow("negative average") << QList<Fill>{{"2024-01-01", "900", "1000"}} << QStringList{"-100"}
                                      << QStringList{"$-0.1"} << 1 << "-0.10" << qint64(-1000);
    QTest::newRow("no distance: empty cost, out of the average")
        << QList<Fill>{{"2024-01-01", "1000", "1000"}, {"2024-01-02", "1100", "1000"}} << QStringList{"0", "100"}
        << QStringList{"", "$0.1"} << 1 << "0.10" << qint64(1000);
    QTest::newRow("no LastMileage yet: empty distance and cost")
        << QList<Fill>{{"2024-01-01", "1000", "NULL"}, {"2024-01-02", "1100", "1000"}} << QStringList{"", "100"}
        << QStringList{"", "$0.1"} << 1 << "0.10" << qint64(1000);
    QTest::newRow("no gallons or price: empty cost")
        << QList<Fill>{{"2024-01-01", "1000", "900", "NULL"}, {"2024-01-02", "1100", "1000", "10", "NULL"}}
        << QStringList{"100", "100"} << QStringList{"", ""} << 0 << "0.00" << qint64(0);
    QTest::newRow("no fuel entries") << QList<Fill>{} << QStringList{} << QStringList{} << 0 << "0.00" << qint64(0);
}

void TestReports::gasRows()
{
    QFETCH(QList<Fill>, fills);
    QFETCH(QStringList, miles);
    QFETCH(QStringList, costs);
    QFETCH(int, counted);
    QFETCH(QString, average);
    QFETCH(qint64, averageRaw);
    logbook(QStringLiteral("car.gvl"), {}, fills);
    QString text;
    GV_TRY(text = printGas());
    const QStringList lines = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.at(4), QStringLiteral("Date               Mileage   Mi. Trav. Gallons   MPG       Cost per mile"));
    QCOMPARE(lines.size(), 7 + miles.size() + 2);
    for (int i = 0; i < miles.size(); ++i) {
        // Mi. Trav. sits between columns 29 and 39; the cost runs from 59 to the end of the line.
        QCOMPARE(cell(lines.at(7 + i), 29, 39), miles.at(i));
        QCOMPARE(cell(lines.at(7 + i), 59), costs.at(i));
    }
    QCOMPARE(lines.last(), QString(49, QLatin1Char(' ')) + QStringLiteral("Average Cost per Mile: $") + average);
    QCOMPARE(reportVariables().EntryCount, counted);
    // After a fuel report, ReportTotal holds the average cost per mile rather than a sum.
    QCOMPARE(reportVariables().ReportTotal.raw(), averageRaw);
}

void TestReports::queriesStayAndTakeNewEntries()
{
    // The fills are given out of date order, so the listing below shows that the query sorts them.
    const QList<Fill> fills = {{"2024-03-01", "1300", "1000"}, {"2024-01-01", "1000", "0"}, {"2024-02-01", "1100", "1000"}};
    const QList<Entry> entries = {{"2024-03-01", "10000"}, {"2024-01-01", "20000"}};
    logbook(QStringLiteral("van.gvl"), entries, fills);
    GV_TRY(printGas());
    GV_TRY(printMaintenance());
    QCOMPARE(m_sources->Data2.recordSource(), GasMileageQuery);
    QCOMPARE(m_sources->Data1.recordSource(), MaintenanceDetailQuery);

    // Reads rows by index rather than moving the cursor, so the EOF check that follows still sees
    // where the report left it.
    auto dates = [](DataSource &source) {
        QStringList out;
        Recordset &rs = source.requireRecordset();
        const int date = rs.requireField(QStringLiteral("date"));
        for (int i = 0; i < rs.recordCount(); ++i)
            out << rs.rowAt(i).at(date).get<DateTime>().date.toString(Qt::ISODate);
        return out;
    };
    QCOMPARE(dates(m_sources->Data2), (QStringList{"2024-01-01", "2024-02-01", "2024-03-01"}));
    // The report leaves the record set positioned after the last row.
    QVERIFY(m_sources->Data2.requireRecordset().isEOF()); // the report leaves it past the last row

    // The query's record sets take new entries and edits as the tables do.
    GV_TRY({
        Recordset &gas = m_sources->Data2.requireRecordset();
        gas.addNew();
        gas.setValue(QStringLiteral("date"), Value(DateTime{QDate(2023, 12, 1)}));
        gas.setValue(QStringLiteral("Mileage"), Value(std::int32_t(900)));
        gas.update();
        gas.moveFirst();
        gas.edit();
        gas.setValue(QStringLiteral("Gallons"), Value(std::int32_t(12)));
        gas.update();
        Recordset &maintenance = m_sources->Data1.requireRecordset();
        maintenance.addNew();
        maintenance.setValue(QStringLiteral("date"), Value(DateTime{QDate(2024, 2, 1)}));
        maintenance.update();
    });
    // A separate connection reads the file, so the counts prove that the record-set edits were
    // written to disk. Four rows are the three fills plus the added one, and the Gallons sum shows
    // that the edit to 12 arrived.
    auto db = Database::open(m_dir->filePath(QStringLiteral("van.gvl")));
    Statement st = db->prepare(QStringLiteral("SELECT count(*), sum(Gallons) FROM Gas"));
    st.step();
    QCOMPARE(st.int64(0), qint64(4));
    QCOMPARE(st.int64(1), qint64(32));
    Statement st1 = db->prepare(QStringLiteral("SELECT count(*) FROM auto3"));
    st1.step();
    QCOMPARE(st1.int64(0), qint64(3));

    // Another logbook bound later lists its entries by date too.
    const QString other = m_dir->filePath(QStringLiteral("other.gvl"));
    logbook::createLogbookFile(other);
    {
        auto odb = Database::open(other);
        odb->execute(QStringLiteral("INSERT INTO Gas (date, Mileage) VALUES ('2025-05-01 00:00:00', 5), "
                                    "('2025-01-01 00:00:00', 1), ('2025-03-01 00:00:00', 3)"));
    }
    // Rebinding keeps GasMileageQuery on Data2, and the out-of-order rows come back sorted by
    // date.
    GV_TRY(m_sources->bindLogbook(other));
    QCOMPARE(m_sources->Data2.recordSource(), GasMileageQuery);
    QCOMPARE(dates(m_sources->Data2), (QStringList{"2025-01-01", "2025-03-01", "2025-05-01"}));
}

void TestReports::logbookIsFreeOnceTheReportEnds_data()
{
    QTest::addColumn<bool>("gas");
    QTest::addColumn<bool>("refused");
    // Both reports run once to the end and once with the refusing printer.
    QTest::newRow("maintenance printed") << false << false;
    QTest::newRow("maintenance refused half-way") << false << true;
    QTest::newRow("gas mileage printed") << true << false;
    QTest::newRow("gas mileage refused half-way") << true << true;
}

void TestReports::logbookIsFreeOnceTheReportEnds()
{
    // The rows are read in one go, so nobody changes them under the report; once it ends,
    // printed or not, another program may write to the logbook again.
    QFETCH(bool, gas);
    QFETCH(bool, refused);
    logbook(QStringLiteral("van.gvl"), {});
    const QString path = m_dir->filePath(QStringLiteral("van.gvl"));
    QStringList entries, fills;
    for (int i = 0; i < 100; ++i) { // more than a page
        const QString date = QDate(2020, 1, 1).addDays(i).toString(Qt::ISODate);
        // Each maintenance entry is 1.00. Each fill covers 100 miles on 10 gallons at 1.00, which
        // is $0.10 a mile.
        entries << QStringLiteral("('%1 00:00:00', %2, 10000)").arg(date).arg(1000 + i);
        fills << QStringLiteral("('%1 00:00:00', %2, %3, 10, 10000)").arg(date).arg(1100 + i).arg(1000 + i);
    }
    {
        auto db = Database::open(path);
        db->execute(QStringLiteral("INSERT INTO auto3 (date, Mileage, amount) VALUES ") + entries.join(u','));
        db->execute(QStringLiteral("INSERT INTO Gas (date, Mileage, LastMileage, Gallons, CostPerGallon) VALUES ")
                    + fills.join(u','));
    }
    RefusingDevice refusing;
    KeepingDevice keeping;
    // The cast gives both branches of the conditional the common PrintDevice type. keeping
    // collects a document only when it is the one passed in.
    Printer printer(refused ? static_cast<PrintDevice &>(refusing) : keeping);
    DataSource &source = gas ? m_sources->Data2 : m_sources->Data1;
    auto report = [&] {
        if (gas)
            printGasMileage(source, QStringLiteral("van.gvl"), printer);
        else
            printMaintenanceDetail(source, QStringLiteral("van.gvl"), printer);
    };
    if (refused)
        GV_EXPECT_ERROR(PrinterErrorNumber, report());
    else
        GV_TRY(report());
    // A refused report leaves keeping empty, while a printed one submits exactly one document.
    QCOMPARE(keeping.jobs.size(), refused ? size_t(0) : size_t(1));
    // No transaction stays open on the report's connection, whether it ended normally or by the
    // error.
    QVERIFY(!source.requireRecordset().database()->inTransaction());

    // A second connection opened with a 200 millisecond limit must be able to write. The insert
    // goes to the same table the report just read.
    auto other = Database::open(path, std::chrono::milliseconds(200));
    GV_TRY(other->execute(gas ? QStringLiteral("INSERT INTO Gas (date) VALUES ('2024-01-01 00:00:00')")
                              : QStringLiteral("INSERT INTO auto3 (date) VALUES ('2024-01-01 00:00:00')")));
}

void TestReports::largeLogbookPrintsEveryEntry()
{
    // Far more entries than a screen shows: a report opened right after binding walks them all
    // and counts them all, not only the first ones a grid needs to paint.
    const int rows = 1500;
    const QString path = m_dir->filePath(QStringLiteral("van.gvl"));
    GV_TRY({
        logbook::createLogbookFile(path);
        auto db = Database::open(path);
        db->execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO auto3 (date, Mileage, \"service type\", description, amount, performed) "
            "SELECT date('2000-01-01', '+' || ((i * 7) % %2) || ' days') || ' 00:00:00', i, 'Oil', 'oil', 10000, 'x' "
            "FROM n").arg(rows - 1).arg(rows));
        db->execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO Gas (date, Mileage, LastMileage, Gallons, CostPerGallon) "
            "SELECT date('2000-01-01', '+' || i || ' days') || ' 00:00:00', 1000 + 100 * i, 900 + 100 * i, 10, 10000 "
            "FROM n").arg(rows - 1));
    });
    GV_TRY(m_sources->bindLogbook(path));

    auto rowDates = [](const QString &text) {
        QStringList dates;
        for (const QString &line : text.split(QRegularExpression(QStringLiteral("[\n\f]+"))))
            if (!line.isEmpty() && line.at(0).isDigit())
                dates << cell(line, 0, 19);
        return dates;
    };
    // 1499 days after 1 January 2000 is 2/8/2004.
    const QString lastDay = QDate(2000, 1, 1).addDays(rows - 1).toString(QStringLiteral("M/d/yyyy"));
    QString text;
    GV_TRY(text = printMaintenance());
    QStringList dates = rowDates(text);
    QCOMPARE(dates.size(), rows);
    QCOMPARE(dates.first(), QStringLiteral("1/1/2000"));
    QCOMPARE(dates.last(), lastDay);
    // 1500 entries of 1.00 make $1500.00, so every row was summed, not only those already fetched.
    QVERIFY(text.endsWith(QLatin1String("Total: $1500.00")));

    GV_TRY(text = printGas());
    dates = rowDates(text);
    QCOMPARE(dates.size(), rows);
    QCOMPARE(dates.last(), lastDay);
    // Every one of the 1500 fills enters the count, and all are $0.10, so the average stays at
    // 0.10.
    QCOMPARE(reportVariables().EntryCount, rows);
    QVERIFY(text.endsWith(QLatin1String("Average Cost per Mile: $0.10")));
}

// Creates the application object and runs each private slot as a test, with init and cleanup
// around each one.
QTEST_MAIN(TestReports)
#include "tst_reports.moc"
