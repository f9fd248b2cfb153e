// The fuel page through its real widgets: Add and Save with their two states, the
// recomputation of LastMileage and MPG on every Save (over the table and over the date-ordered
// query the gas mileage report leaves in place), a refused entry reported and kept for
// correction, select-to-end on focus, and a Save killed half-way that leaves the logbook whole.
#include "support/currentrowwatch.h"
#include "logbook/fuelpage.h"
#include "logbook/logbooksources.h"
#include "logbook/schema.h"
#include "runtime/controls/dbgrid.h"
#include "runtime/controls/dbgridmodel.h"
#include "runtime/controls/dbgridview.h"
#include "runtime/controls/picturebox.h"
#include "runtime/controls/textbox.h"
#include "support/scriptedmessagebox.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

using namespace garvelo;
using namespace garvelo::logbook;

namespace {

// The query form of Data2's record source: every data-driven test runs once over the plain "Gas"
// table and once over this, and useRecordSource refreshes Data2 for it because it is not "Gas".
const QString DateOrderedQuery = QStringLiteral("SELECT Gas.* FROM gas ORDER BY [Date] ASC");

QString sqlValue(const QString &field)
{
    // An empty part becomes the SQL literal NULL; any other part is spliced into the statement
    // unquoted, so non-empty parts must be numeric literals. For example, "2026-01-01|45000|10||7"
    // stores LastMileage NULL and MPG 7.
    return field.isEmpty() ? QStringLiteral("NULL") : field;
}

// Stores fuel entries written "date|Mileage|Gallons|LastMileage|MPG", an empty part for an
// empty field; the cost per gallon is 2.99 throughout.
void insertRows(const QString &file, const QStringList &rows)
{
    auto db = Database::open(file);
    for (const QString &row : rows) {
        // Each row must have all five parts (four bars), because f[0] to f[4] are read without a
        // check; only the date part is quoted and gets " 00:00:00" appended.
        const QStringList f = row.split(u'|');
        db->execute(QStringLiteral("INSERT INTO Gas (date, Mileage, Gallons, CostPerGallon, LastMileage, MPG) "
                                   "VALUES ('%1 00:00:00', %2, %3, 29900, %4, %5)")
                        .arg(f[0], sqlValue(f[1]), sqlValue(f[2]), sqlValue(f[3]), sqlValue(f[4])));
    }
}

// Every fuel entry as "date|Mileage|Gallons|LastMileage|MPG", in date order.
QStringList storedRows(const QString &file)
{
    auto db = Database::open(file);
    // substr keeps only the first ten characters of date, so the time that insertRows appends is
    // dropped and rows read back in the same form they were written. Ordering by the date text is
    // date order for this format.
    Statement st = db->prepare(QStringLiteral(
        "SELECT substr(date, 1, 10), Mileage, Gallons, LastMileage, MPG FROM Gas ORDER BY date"));
    QStringList rows;
    while (st.step()) {
        QStringList f;
        for (int i = 0; i < 5; ++i)
            f << (st.isNull(i) ? QString() : st.text(i));
        rows << f.join(u'|');
    }
    return rows;
}

// Another program reading the logbook and going on reading: a save cannot be committed until
// it stops.
class ReaderHolding
{
public:
    // Opens its own connection, separate from the page's. After BEGIN, the first step of the
    // SELECT leaves a read in progress that lasts until release().
    explicit ReaderHolding(const QString &file) : m_db(Database::open(file))
    {
        m_db->execute(QStringLiteral("BEGIN"));
        m_reading = m_db->prepare(QStringLiteral("SELECT * FROM Gas"));
        // step() returns false on an empty Gas table, so isReading() is true only if at least one
        // entry was stored first. The tests insert one and check isReading() before relying on the
        // hold.
        m_holding = m_reading.step();
    }
    bool isReading() const { return m_holding; }
    void release()
    {
        // The statement is finished before the COMMIT that ends the read transaction; m_holding is
        // then cleared so isReading() reports the hold as gone.
        m_reading.reset();
        m_db->execute(QStringLiteral("COMMIT"));
        m_holding = false;
    }

private:
    std::shared_ptr<Database> m_db;
    Statement m_reading;
    bool m_holding = false;
};

// LastMileage and MPG of every entry, in date order.
QStringList derived(const QStringList &rows)
{
    QStringList out;
    for (const QString &row : rows)
        out << row.section(u'|', 3, 4);
    return out;
}

} // namespace

// Drives a FuelPage built on LogbookSources bound to a fresh van.gvl; init and cleanup run around
// every test, so no test sees another's entries.
class TestFuelPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void addAndSaveSwapTheButtons();
    void saveRecomputesEveryEntry_data();
    void saveRecomputesEveryEntry();
    void saveRecomputesEveryEntryOfALargeLogbook_data();
    void saveRecomputesEveryEntryOfALargeLogbook();
    void refusedEntryIsKept_data();
    void refusedEntryIsKept();
    void savesAfterTheLogbookIsBoundAgain_data();
    void savesAfterTheLogbookIsBoundAgain();
    void saveWithoutPendingEntryRecomputesTheLogbookBound_data();
    void saveWithoutPendingEntryRecomputesTheLogbookBound();
    void valuesTypedInTheGridAreOverwrittenBySave_data();
    void valuesTypedInTheGridAreOverwrittenBySave();
    void selectToEndOnFocus_data();
    void selectToEndOnFocus();
    void saveKilledHalfWayLeavesTheLogbookAsBefore();
    void saveThatCannotCommitKeepsTheEntry();
    void saveThatCannotCommitKeepsACorrection();
    void refusedGridValueStopsAddAndSave();

private:
    // Every path is inside the temporary directory made anew by init.
    QString file(const QString &name) const { return m_dir->filePath(name); }
    void useRecordSource(const QString &source);
    void type(QLineEdit *box, const QString &text);
    void typeEntry(const QString &entry);
    QStringList gridDerived() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedMessageBox> m_messages;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<LogbookSources> m_sources;
    // Not owned here and not reset in cleanup; it is used only while m_window exists.
    FuelPage *m_page = nullptr;
};

void TestFuelPage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The logbook file must exist before bindLogbook, and the sources must be bound before the
    // FuelPage is built on them.
    GV_TRY(createLogbookFile(file("van.gvl")));
    m_messages = std::make_unique<ScriptedMessageBox>();
    m_sources = std::make_unique<LogbookSources>();
    GV_TRY(m_sources->bindLogbook(file("van.gvl")));
    m_window = std::make_unique<QWidget>();
    m_window->resize(520, 240);
    auto *picture = new PictureBox(m_window.get());
    picture->setGeometry(0, 0, 505, 220);
    m_page = new FuelPage(picture, *m_sources);
    // The window is shown, activated and awaited because several tests check which widget has
    // focus, and focus only moves inside the active window.
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestFuelPage::cleanup()
{
    // The window and the page's widgets go first, then the sources the page was built on, so no
    // widget outlives the LogbookSources it refers to.
    m_window.reset();
    m_sources.reset();
    m_messages.reset();
}

// Rebinds the logbook (to show rows stored meanwhile) with `source` as Data2's record source,
// the way the gas mileage report leaves it.
void TestFuelPage::useRecordSource(const QString &source)
{
    // The record source is set before the rebinding so the binding uses it. Only a source other
    // than "Gas" gets the extra refresh that runs the query.
    m_sources->Data2.setRecordSource(source);
    GV_TRY(m_sources->bindLogbook(file("van.gvl")));
    if (source != QLatin1String("Gas"))
        GV_TRY(m_sources->Data2.refresh());
}

void TestFuelPage::type(QLineEdit *box, const QString &text)
{
    box->setFocus();
    // Selecting all makes the typed text replace what the box held. For an empty part, Delete
    // clears the selection, since keyClicks with an empty string would leave the old text in
    // place.
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}

// Types "date|Mileage|Gallons|CostPerGallon" into the four boxes.
void TestFuelPage::typeEntry(const QString &entry)
{
    const QStringList f = entry.split(u'|');
    const QList<QLineEdit *> boxes = {m_page->Text5, m_page->Text6, m_page->Text7, m_page->Text8};
    // f.value(i) yields an empty string for a missing part, so a short entry clears the remaining
    // boxes. Text5 to Text8 are date, mileage, gallons and cost per gallon in that order.
    for (int i = 0; i < boxes.size(); ++i)
        type(boxes[i], f.value(i));
}

// LastMileage and MPG as the grid shows them, row by row.
QStringList TestFuelPage::gridDerived() const
{
    QAbstractItemModel *model = m_page->DBGrid2->model();
    QStringList out;
    // Columns 4 and 5 hold LastMileage and MPG. toString gives an empty part for an empty field,
    // so the result compares directly with derived(storedRows(...)).
    for (int r = 0; r < model->rowCount() - 1; ++r) // the last line is the new-row line
        out << model->index(r, 4).data().toString() + u'|' + model->index(r, 5).data().toString();
    return out;
}

void TestFuelPage::addAndSaveSwapTheButtons()
{
    // Before Add, only Add (Command3) is enabled; Add disables itself and enables Save (Command4).
    QVERIFY(m_page->Command3->isEnabled());
    QVERIFY(!m_page->Command4->isEnabled());
    QWidget *before = m_page->DBGrid2->view();
    before->setFocus();
    m_page->Command3->click();
    QVERIFY(!m_page->Command3->isEnabled());
    QVERIFY(m_page->Command4->isEnabled());
    QCOMPARE(QApplication::focusWidget(), before); // Add moves the focus nowhere
    // The mileage box starts empty for the new entry.
    QVERIFY(m_page->Text6->text().isEmpty());

    typeEntry(QStringLiteral("2026-01-05|45000|10|2.99"));
    bool busyDuringWalk = false;
    // The callback runs on each current-row change of Data4 during the Save. busyDuringWalk keeps
    // only the last call's result, so the wait cursor must still be up at the final row change.
    watchCurrentRow(m_sources->Data4, this, [&busyDuringWalk] {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        busyDuringWalk = cursor && cursor->shape() == Qt::WaitCursor;
    });
    // A real mouse click, rather than click(), so the Save goes through the button's input
    // handling.
    QTest::mouseClick(m_page->Command4, Qt::LeftButton);
    QVERIFY(busyDuringWalk);
    QCOMPARE(m_messages->messages().size(), 0);
    QVERIFY(m_page->Command3->isEnabled());
    QVERIFY(!m_page->Command4->isEnabled());
    // The only entry gets LastMileage 0 and an empty MPG, as the first entry of a logbook does.
    QCOMPARE(storedRows(file("van.gvl")), QStringList{"2026-01-05|45000|10|0|"});
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr); // the busy cursor is gone again
}

void TestFuelPage::saveRecomputesEveryEntry_data()
{
    QTest::addColumn<QString>("recordSource");
    QTest::addColumn<QStringList>("stored"); // date|Mileage|Gallons|LastMileage|MPG
    QTest::addColumn<QString>("entry");      // date|Mileage|Gallons|CostPerGallon, typed
    QTest::addColumn<QStringList>("after");  // LastMileage|MPG by date

    struct Case
    {
        const char *name;
        QStringList stored;
        QString entry;
        QStringList after;
    };
    // Worked examples. In the first case, 45300-45000=300 over 12 gallons is 25, and 310 over 11
    // is 28.18, which rounds to 28. In the halves case, 25/10=2.5 rounds to 3, -25/10=-2.5 to -3,
    // and 35/10=3.5 to 4. In the 32-bit cases, -1-2147483647 over -1 gallons is 2147483648, and
    // 2147483647-(-2147483648) is 4294967295: each keeps its stored MPG of 8.
    const Case cases[] = {
        {"three fill-ups: 300/12 and 310/11, the first MPG kept",
         {"2026-01-01|45000|10||7", "2026-01-15|45300|12||"}, "2026-02-01|45610|11|2.99",
         {"0|7", "45000|25", "45300|28"}},
        {"first entry of a logbook", {}, "2026-01-01|45000|10|2.99", {"0|"}},
        {"five, six and seven digits",
         {"2026-01-01|99000|10||", "2026-01-02|150000|10||"}, "2026-01-03|1200000|10|2.99",
         {"0|", "99000|5100", "150000|105000"}},
        {"stored LastMileage and MPG overwritten, the first MPG kept",
         {"2026-01-01|1000|10|999|999", "2026-01-02|1300|10|999|999"}, "2026-01-03|1600|10|3",
         {"0|999", "1000|30", "1300|30"}},
        {"entries saved out of date order",
         {"2026-03-01|46000|10||", "2026-04-01|46500|10||"}, "2026-01-01|45000|10|3",
         {"0|", "45000|100", "46000|50"}},
        {"zero gallons keep their MPG and get their LastMileage",
         {"2026-01-01|1000|10||", "2026-01-02|1300|0|123|5"}, "2026-01-03|1600|10|3",
         {"0|", "1000|5", "1300|30"}},
        {"empty gallons give an empty MPG",
         {"2026-01-01|1000|10||", "2026-01-02|1300||123|5"}, "2026-01-03|1600|10|3",
         {"0|", "1000|", "1300|30"}},
        {"a row without mileage: empty MPG, the reading before it carried on",
         {"2026-01-01|1000|10||", "2026-01-02||10||5"}, "2026-01-03|1600|10|3",
         {"0|", "1000|", "1000|60"}},
        {"a first row without mileage hands on 0",
         {"2026-01-01||10||4"}, "2026-01-02|1300|10|3", {"0|4", "0|130"}},
        {"a negative distance gives a negative MPG",
         {"2026-01-01|2000|10||"}, "2026-01-02|1500|10|3", {"0|", "2000|-50"}},
        {"halves round away from zero",
         {"2026-01-01|1000|10||", "2026-01-02|1025|10||", "2026-01-03|1000|10||"}, "2026-01-04|1035|10|3",
         {"0|", "1000|3", "1025|-3", "1000|4"}},
        {"a quotient outside 32 bits keeps the MPG",
         {"2026-01-01|2147483647|10||", "2026-01-02|-1|-1||8"}, "2026-01-03|9|10|3",
         {"0|", "2147483647|8", "-1|1"}},
        {"a distance outside 32 bits keeps the MPG",
         {"2026-01-01|-2147483648|10||", "2026-01-02|2147483647|10||8"}, "2026-01-03|2147483647|1|3",
         {"0|", "-2147483648|8", "2147483647|0"}},
    };
    // Each case is added twice, once over the table and once over DateOrderedQuery, with the row
    // name prefixed by "table" or "query".
    for (const QString &source : {QStringLiteral("Gas"), DateOrderedQuery}) {
        const char *over = source == QLatin1String("Gas") ? "table" : "query";
        for (const Case &c : cases)
            QTest::addRow("%s: %s", over, c.name) << source << c.stored << c.entry << c.after;
    }
}

void TestFuelPage::saveRecomputesEveryEntry()
{
    QFETCH(QString, recordSource);
    QFETCH(QStringList, stored);
    QFETCH(QString, entry);
    QFETCH(QStringList, after);
    // Rows are stored behind the page's back, so useRecordSource has to rebind before Add to make
    // them visible.
    insertRows(file("van.gvl"), stored);
    useRecordSource(recordSource);

    m_page->Command3->click();
    typeEntry(entry);
    m_page->Command4->click();

    QCOMPARE(m_messages->messages().size(), 0);
    // Stored values and grid values are compared with the same expectation, so a Save that wrote
    // the file without refreshing the grid fails here.
    QCOMPARE(derived(storedRows(file("van.gvl"))), after);
    QCOMPARE(gridDerived(), after); // the grid shows them at once
    QVERIFY(m_page->Command3->isEnabled());
    QVERIFY(!m_page->Command4->isEnabled());
    // The Save must leave Data2's record source as it found it.
    QCOMPARE(m_sources->Data2.recordSource(), recordSource);
}

void TestFuelPage::saveRecomputesEveryEntryOfALargeLogbook_data()
{
    QTest::addColumn<QString>("recordSource");
    QTest::newRow("table") << QStringLiteral("Gas");
    QTest::newRow("query") << DateOrderedQuery;
}

void TestFuelPage::saveRecomputesEveryEntryOfALargeLogbook()
{
    // Far more entries than the grid shows, bound just before: the walk reaches every one.
    QFETCH(QString, recordSource);
    const int rows = 1200;
    // The recursive CTE counts i from 0 to rows-1, giving exactly 1200 daily entries from
    // 2000-01-01 with mileage 1000+100i. The typed entry, dated 2010-01-01, therefore sorts after
    // all of them.
    GV_TRY(Database::open(file("van.gvl"))
               ->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                        "INSERT INTO Gas (date, Mileage, Gallons, CostPerGallon) "
                                        "SELECT date('2000-01-01', '+' || i || ' days') || ' 00:00:00', "
                                        "1000 + 100 * i, 10, 29900 FROM n")
                             .arg(rows - 1)));
    useRecordSource(recordSource);

    m_page->Command3->click();
    typeEntry(QStringLiteral("2010-01-01|500000|10|2.99"));
    m_page->Command4->click();

    QCOMPARE(m_messages->messages().size(), 0);
    QStringList after = {QStringLiteral("0|")};
    for (int i = 1; i < rows; ++i)
        after << QStringLiteral("%1|10").arg(1000 + 100 * (i - 1));
    const int lastMileage = 1000 + 100 * (rows - 1);
    // lastMileage is 1000+100*1199=120900, so the new entry's MPG is (500000-120900)/10=37910.
    after << QStringLiteral("%1|%2").arg(lastMileage).arg((500000 - lastMileage) / 10);
    QCOMPARE(derived(storedRows(file("van.gvl"))), after);
    // 1201 rows: the saved entry is in the recordset as well as in the file.
    QCOMPARE(m_sources->Data2.requireRecordset().recordCount(), rows + 1);
}

void TestFuelPage::refusedEntryIsKept_data()
{
    QTest::addColumn<QString>("recordSource");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("correction");
    struct Case
    {
        const char *name;
        QString entry, field, reason, correction;
    };
    // "date already in the logbook" repeats the first stored date. An empty reason checks only
    // that the field is named, since every text contains the empty string.
    const Case cases[] = {
        {"date already in the logbook", "2026-01-01|46000|10|3", "date", "another entry", "2026-01-09"},
        {"no date", "|46000|10|3", "date", "cannot be empty", "2026-01-09"},
        {"no such date", "2026-02-30|46000|10|3", "date", "date", "2026-01-09"},
        {"mileage outside its column", "2026-01-09|99999999999|10|3", "Mileage", "", "46000"},
        {"no number in gallons", "2026-01-09|46000|lots|3", "Gallons", "", "10"},
        {"no money in cost per gallon", "2026-01-09|46000|10|cheap", "CostPerGallon", "", "3"},
    };
    for (const QString &source : {QStringLiteral("Gas"), DateOrderedQuery}) {
        const char *over = source == QLatin1String("Gas") ? "table" : "query";
        for (const Case &c : cases)
            QTest::addRow("%s: %s", over, c.name) << source << c.entry << c.field << c.reason << c.correction;
    }
}

void TestFuelPage::refusedEntryIsKept()
{
    QFETCH(QString, recordSource);
    QFETCH(QString, entry);
    QFETCH(QString, field);
    QFETCH(QString, reason);
    QFETCH(QString, correction);
    // The stored 999s are values a Save would overwrite, so any recomputation before the
    // correction would show up in storedRows.
    insertRows(file("van.gvl"), {"2026-01-01|45000|10|999|999", "2026-01-05|45300|10|999|999"});
    useRecordSource(recordSource);
    const QStringList before = storedRows(file("van.gvl"));

    m_page->Command3->click();
    typeEntry(entry);
    m_page->Command4->click();

    // Reported with the field and the reason; nothing written and nothing recomputed.
    QCOMPARE(m_messages->messages().size(), 1);
    const MessageBoxRequest m = m_messages->lastMessage();
    QCOMPARE(m.icon, QMessageBox::Critical);
    QCOMPARE(m.title, QStringLiteral("Garvelo"));
    // The field must appear in single quotes, in any letter case.
    QVERIFY2(m.text.contains(QLatin1Char('\'') + field + QLatin1Char('\''), Qt::CaseInsensitive), qPrintable(m.text));
    QVERIFY2(m.text.contains(reason, Qt::CaseInsensitive), qPrintable(m.text));
    QCOMPARE(storedRows(file("van.gvl")), before);
    QVERIFY(!m_page->Command3->isEnabled());
    QVERIFY(m_page->Command4->isEnabled());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    // What was typed stays, with the cursor in the box at fault.
    const QList<QLineEdit *> boxes = {m_page->Text5, m_page->Text6, m_page->Text7, m_page->Text8};
    const QStringList typed = entry.split(u'|');
    for (int i = 0; i < boxes.size(); ++i)
        QCOMPARE(boxes[i]->text(), typed[i]);
    auto *atFault = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(atFault);
    const int at = static_cast<int>(boxes.indexOf(atFault));
    // The correction below is typed into whichever of the four boxes has the focus, so it only
    // fixes the entry if that is the box at fault.
    QVERIFY(at >= 0);

    // Corrected, the same entry is saved and every entry recomputed.
    type(atFault, correction);
    m_page->Command4->click();
    // Still one message: the corrected Save reports nothing new.
    QCOMPARE(m_messages->messages().size(), 1);
    QVERIFY(m_page->Command3->isEnabled());
    // Dated 01-01, 01-05 and 01-09: 300/10=30 and 700/10=70, with the first MPG of 999 kept. Every
    // correction leads to the same third entry of 46000 miles on 10 gallons.
    QCOMPARE(derived(storedRows(file("van.gvl"))), (QStringList{"0|999", "45000|30", "45300|70"}));
}

void TestFuelPage::savesAfterTheLogbookIsBoundAgain_data()
{
    // The same file bound again keeps its connection, and Data2 and Data4 share their keys until
    // one of them writes: each Save must still take in the entry it writes and every entry
    // stored by another program since the first binding.
    QTest::addColumn<QString>("recordSource");
    QTest::addColumn<QStringList>("storedMeanwhile"); // by another program between the bindings
    QTest::addColumn<QStringList>("after");           // LastMileage|MPG by date after two Saves
    for (const QString &source : {QStringLiteral("Gas"), DateOrderedQuery}) {
        const char *over = source == QLatin1String("Gas") ? "table" : "query";
        QTest::addRow("%s: file unchanged", over) << source << QStringList{}
                                                  << QStringList{"0|", "45000|25", "45300|28"};
        QTest::addRow("%s: an entry stored meanwhile", over)
            << source << QStringList{"2026-01-10|45100|4||"} << QStringList{"0|", "45000|25", "45100|17", "45300|28"};
    }
}

void TestFuelPage::savesAfterTheLogbookIsBoundAgain()
{
    QFETCH(QString, recordSource);
    QFETCH(QStringList, storedMeanwhile);
    QFETCH(QStringList, after);
    insertRows(file("van.gvl"), {QStringLiteral("2026-01-01|45000|10||")});
    useRecordSource(recordSource);
    // Stored after the first binding by a separate connection, then picked up only by the second
    // bindLogbook.
    insertRows(file("van.gvl"), storedMeanwhile);
    GV_TRY(m_sources->bindLogbook(file("van.gvl")));

    // Two Saves in a row; the second must take in the entry the first one wrote.
    for (const QString &entry : {QStringLiteral("2026-01-15|45300|12|2.99"), QStringLiteral("2026-02-01|45610|11|2.99")}) {
        m_page->Command3->click();
        typeEntry(entry);
        m_page->Command4->click();
        QCOMPARE(m_messages->messages().size(), 0);
        QVERIFY(m_page->Command3->isEnabled());
    }
    QCOMPARE(derived(storedRows(file("van.gvl"))), after);
    QCOMPARE(gridDerived(), after);
}

void TestFuelPage::saveWithoutPendingEntryRecomputesTheLogbookBound_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("empty fuel table") << QStringList{} << QStringList{};
    QTest::newRow("entries") << QStringList{"2026-01-01|45000|10|5|5", "2026-01-02|45300|12||"}
                             << QStringList{"0|5", "45000|25"};
}

void TestFuelPage::saveWithoutPendingEntryRecomputesTheLogbookBound()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, after);
    GV_TRY(createLogbookFile(file("other.gvl")));
    insertRows(file("other.gvl"), stored);
    m_page->Command3->click();
    typeEntry(QStringLiteral("2026-05-05|1|1|1"));
    // Add stays disabled, so the pending Save now applies to other.gvl with nothing of the typed
    // entry to write there.
    GV_TRY(m_sources->bindLogbook(file("other.gvl"))); // the begun entry goes with van.gvl
    QVERIFY(!m_page->Command3->isEnabled());
    m_page->Command4->click();
    QCOMPARE(m_messages->messages().size(), 0);
    QVERIFY(m_page->Command3->isEnabled());
    QVERIFY(!m_page->Command4->isEnabled());
    // The first MPG of 5 is kept but its LastMileage is reset to 0; the second entry is 300/12=25.
    // An empty table yields no rows.
    QCOMPARE(derived(storedRows(file("other.gvl"))), after);
    // The entry typed before the rebinding is never stored in van.gvl.
    QCOMPARE(storedRows(file("van.gvl")), QStringList{});
}

void TestFuelPage::valuesTypedInTheGridAreOverwrittenBySave_data()
{
    QTest::addColumn<QString>("recordSource");
    QTest::newRow("table") << QStringLiteral("Gas");
    QTest::newRow("query") << DateOrderedQuery;
}

void TestFuelPage::valuesTypedInTheGridAreOverwrittenBySave()
{
    QFETCH(QString, recordSource);
    insertRows(file("van.gvl"), {"2026-01-01|45000|10||", "2026-01-15|45300|12||"});
    useRecordSource(recordSource);
    QAbstractItemModel *model = m_page->DBGrid2->model();
    for (int row : {0, 1}) {
        // Grid columns 4 and 5 are LastMileage and MPG; the values are written only once the row
        // is left.
        QVERIFY(model->setData(model->index(row, 4), QStringLiteral("77"), Qt::EditRole));
        QVERIFY(model->setData(model->index(row, 5), QStringLiteral("66"), Qt::EditRole));
        GV_TRY(m_sources->Data2.reposition(row == 0 ? 1 : 0)); // leaving the row writes it
    }
    // A new row typed into the grid's new-row line.
    const int newLine = model->rowCount() - 1;
    // Columns 0 to 2 of the new-row line take date, mileage and gallons; moving to row 0 stores
    // the row.
    QVERIFY(model->setData(model->index(newLine, 0), QStringLiteral("2026-01-20"), Qt::EditRole));
    QVERIFY(model->setData(model->index(newLine, 1), QStringLiteral("45450"), Qt::EditRole));
    QVERIFY(model->setData(model->index(newLine, 2), QStringLiteral("10"), Qt::EditRole));
    GV_TRY(m_sources->Data2.reposition(0));
    QCOMPARE(m_messages->messages().size(), 0);
    QCOMPARE(derived(storedRows(file("van.gvl"))), (QStringList{"77|66", "77|66", "|"})); // no recomputation yet

    m_page->Command3->click();
    typeEntry(QStringLiteral("2026-02-01|45610|11|3"));
    m_page->Command4->click();
    QCOMPARE(m_messages->messages().size(), 0);
    // All overwritten but the first entry's MPG, which keeps what was typed.
    QCOMPARE(derived(storedRows(file("van.gvl"))), (QStringList{"0|66", "45000|25", "45300|15", "45450|15"}));
}

void TestFuelPage::selectToEndOnFocus_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("selects");
    QTest::newRow("date: no select-to-end") << "Text5" << false;
    QTest::newRow("mileage") << "Text6" << true;
    QTest::newRow("gallons") << "Text7" << true;
    QTest::newRow("cost per gallon") << "Text8" << true;
}

void TestFuelPage::selectToEndOnFocus()
{
    QFETCH(QString, box);
    QFETCH(bool, selects);
    insertRows(file("van.gvl"), {"2026-01-01|45000|10||"});
    useRecordSource(QStringLiteral("Gas"));
    auto *edit = m_window->findChild<QLineEdit *>(box);
    QVERIFY(edit);
    QVERIFY(!edit->text().isEmpty());
    // Focus is moved away first so the box gains it afresh.
    m_page->Command3->setFocus();
    edit->setCursorPosition(0);
    edit->setFocus(Qt::OtherFocusReason);
    // Any selection made at once on focus is cleared here, so the whole text can only be selected
    // by something processEvents runs after focus-in. Selecting from position 0 to the end selects
    // the whole text.
    edit->deselect();
    edit->setCursorPosition(0);
    QCoreApplication::processEvents();
    QCOMPARE(edit->selectedText(), selects ? edit->text() : QString());
}

void TestFuelPage::saveKilledHalfWayLeavesTheLogbookAsBefore()
{
    // 100,000 entries, every one with a LastMileage and MPG that the Save would change.
    const QString path = file("big.gvl");
    GV_TRY(createLogbookFile(path));
    {
        auto db = Database::open(path);
        // Four entries a day at 0, 6, 12 and 18 hours keep all 100,000 dates distinct. Every entry
        // has LastMileage 1 and MPG 1, values the Save would change.
        db->execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
            "INSERT INTO Gas (date, Mileage, Gallons, CostPerGallon, LastMileage, MPG) "
            "SELECT strftime('%Y-%m-%d %H:%M:%S', '1990-01-01', (i / 4) || ' days', ((i % 4) * 6) || ' hours'), "
            "10000 + i * 300, 10 + i % 7, 29900, 1, 1 FROM n"));
    }
    const QStringList before = storedRows(path);
    QCOMPARE(before.size(), 100000);

    QProcess child;
    // The child's stderr goes straight to the test's own; only its stdout is read for the progress
    // word.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(FUELSAVE_CHILD), {path, QStringLiteral("2000")});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    // Each read waits up to 20 s. The loop also ends if the child exits or stays silent, and the
    // next check then fails with whatever it printed.
    while (!said.contains("walking") && child.state() == QProcess::Running && child.waitForReadyRead(20000))
        said += child.readAllStandardOutput();
    QVERIFY2(said.contains("walking"), said.constData());
    child.kill(); // SIGKILL half-way through the walk
    QVERIFY(child.waitForFinished());

    auto db = Database::open(path);
    Statement check = db->prepare(QStringLiteral("PRAGMA integrity_check"));
    QVERIFY(check.step());
    QCOMPARE(check.text(0), QStringLiteral("ok"));
    // The entry the child was saving is not stored, and no stored entry shows a recomputed value.
    QCOMPARE(storedRows(path), before); // not one entry added or recomputed
}

void TestFuelPage::saveThatCannotCommitKeepsTheEntry()
{
    insertRows(file("van.gvl"), {"2026-01-01|45000|10|999|999"});
    useRecordSource(QStringLiteral("Gas"));
    const QStringList before = storedRows(file("van.gvl"));
    // Another program reads the logbook and keeps reading, so the save cannot be committed.
    ReaderHolding reader(file("van.gvl"));
    QVERIFY(reader.isReading());

    m_page->Command3->click();
    typeEntry(QStringLiteral("2026-01-15|45300|12|3.09"));
    m_page->Command4->click();
    QCOMPARE(m_messages->messages().size(), 1);
    QVERIFY2(m_messages->lastMessage().text.contains(QLatin1String("locked")), qPrintable(m_messages->lastMessage().text));
    QVERIFY(!m_page->Command3->isEnabled()); // still adding, with the entry in the boxes
    // Only that the date box is not empty is checked, not the form of the date.
    QCOMPARE(m_page->Text5->text().isEmpty(), false);
    QCOMPARE(m_page->Text6->text(), QStringLiteral("45300"));
    QCOMPARE(m_page->Text7->text(), QStringLiteral("12"));
    QCOMPARE(m_page->Text8->text(), QStringLiteral("3.09"));
    reader.release();
    QCOMPARE(storedRows(file("van.gvl")), before);

    // Once the file is free, Save stores the same entry.
    m_page->Command4->click();
    // Still one message: the Save after release reports nothing.
    QCOMPARE(m_messages->messages().size(), 1);
    QVERIFY(m_page->Command3->isEnabled());
    // The new entry gets 300/12=25; the first entry's LastMileage goes to 0 and its MPG of 999 is
    // kept.
    QCOMPARE(storedRows(file("van.gvl")), (QStringList{"2026-01-01|45000|10|0|999", "2026-01-15|45300|12|45000|25"}));
}

void TestFuelPage::saveThatCannotCommitKeepsACorrection()
{
    // After Add the user picks a stored entry instead and corrects it in the boxes: a Save
    // that cannot be committed keeps the correction on that entry, not as a new one.
    insertRows(file("van.gvl"), {"2026-01-01|45000|10|999|999", "2026-01-10|45300|12|999|999"});
    useRecordSource(QStringLiteral("Gas"));
    const QStringList before = storedRows(file("van.gvl"));
    m_page->Command3->click();
    // Moving to row 0 after Add turns the pending work into an edit of the first stored entry;
    // Text7 then changes its gallons.
    GV_TRY(m_sources->Data2.reposition(0));
    type(m_page->Text7, QStringLiteral("11"));
    ReaderHolding reader(file("van.gvl"));
    QVERIFY(reader.isReading());

    m_page->Command4->click();
    QCOMPARE(m_messages->messages().size(), 1);
    QVERIFY(!m_page->Command3->isEnabled());
    const Recordset &rs = m_sources->Data2.requireRecordset();
    QCOMPARE(rs.editMode(), Recordset::EditMode::Edit);
    QCOMPARE(rs.position(), 0);
    QCOMPARE(m_page->Text6->text(), QStringLiteral("45000"));
    QCOMPARE(m_page->Text7->text(), QStringLiteral("11"));
    reader.release();
    QCOMPARE(storedRows(file("van.gvl")), before);

    // Once the file is free, Save stores the correction on its entry.
    m_page->Command4->click();
    QCOMPARE(m_messages->messages().size(), 1);
    QVERIFY(m_page->Command3->isEnabled());
    // Gallons 11 is stored on the first entry, and the second entry is recomputed as 300/12=25.
    QCOMPARE(storedRows(file("van.gvl")), (QStringList{"2026-01-01|45000|11|0|999", "2026-01-10|45300|12|45000|25"}));
}

void TestFuelPage::refusedGridValueStopsAddAndSave()
{
    insertRows(file("van.gvl"), {"2026-01-01|45000|10|999|999"});
    useRecordSource(QStringLiteral("Gas"));
    QAbstractItemModel *model = m_page->DBGrid2->model();
    // The grid refuses text in the mileage column; clearing the message box afterwards makes the
    // counts below start from zero.
    QVERIFY(!model->setData(model->index(0, 1), QStringLiteral("lots"), Qt::EditRole));
    m_messages->clear();
    m_page->Command3->click();
    QCOMPARE(m_messages->messages().size(), 1);
    QVERIFY(m_page->Command3->isEnabled()); // no new entry begun
    // Save is enabled by hand so the refusal of Save itself is reached, since Add began no entry.
    m_page->Command4->setEnabled(true);
    m_page->Command4->click();
    QCOMPARE(m_messages->messages().size(), 2);
    QCOMPARE(storedRows(file("van.gvl")), QStringList{"2026-01-01|45000|10|999|999"}); // no recomputation
    // The focus goes back to the grid, where the refused value was typed.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_page->DBGrid2->view()));
}

QTEST_MAIN(TestFuelPage)
#include "tst_fuelpage.moc"
