// A large record source opens with its first keys and its number of rows, and reads the rest
// once asked (after a grid's paint) or at once when anything needs a later key or changes the
// file or the keys. What it shows must be what reading every key at the start would have
// shown, and when another program wrote in between, what a requery shows.
#include "runtime/data/recordset.h"
#include "support/testsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

using namespace garvelo;

namespace {

// Far more rows than any screen shows, so that only the first of them are read at first.
constexpr int kRows = 3000;

void makeFixture(Database &db)
{
    db.execute(QStringLiteral(
        "CREATE TABLE auto3 (Mileage LONG, date DATETIME, description TEXT(80));"
        "CREATE TABLE Gas (date DATETIME NOT NULL, Mileage LONG, Gallons LONG, CONSTRAINT date PRIMARY KEY (date));"));
}

QString dayText(int n)
{
    return QDate(2000, 1, 1).addDays(n).toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
}

// `rows` entries in each table, added in an order other than the one the sources list them
// in: Gas by date is not Gas by rowid. Mileage is 1000 + the day number.
void fill(Database &db, int rows)
{
    Database::Transaction tx(db);
    Statement gas = db.prepare(QStringLiteral("INSERT INTO Gas (date, Mileage, Gallons) VALUES (?1, ?2, 10)"));
    Statement service = db.prepare(QStringLiteral("INSERT INTO auto3 (Mileage, date, description) VALUES (?1, ?2, 'x')"));
    for (int i = 0; i < rows; ++i) {
        const int n = static_cast<int>((static_cast<std::int64_t>(i) * 7919) % rows); // a permutation when rows is prime to 7919
        for (Statement *st : {&gas, &service}) {
            st->reset();
            st->bind(1, st == &gas ? Value(dayText(n)) : Value(1000 + n));
            st->bind(2, st == &gas ? Value(1000 + n) : Value(dayText(n)));
            st->run();
        }
    }
    tx.commit();
}

// The first column of `sql` as whole numbers: what the record set should list.
QList<int> numbers(Database &db, const QString &sql)
{
    QList<int> out;
    Statement st = db.prepare(sql);
    while (st.step())
        out << static_cast<int>(st.int64(0));
    return out;
}

QList<int> mileages(const Recordset &rs)
{
    QList<int> out;
    const auto field = static_cast<size_t>(rs.requireField(QStringLiteral("Mileage")));
    for (int i = 0; i < rs.recordCount(); ++i)
        out << rs.rowAt(i)[field].get<std::int32_t>();
    return out;
}

int currentMileage(const Recordset &rs)
{
    return rs.value(QStringLiteral("Mileage")).get<std::int32_t>();
}

// Has the rest of every partial keyset read, as a grid does once it has painted.
bool completeAfterPaint(const Recordset &rs)
{
    Recordset::completeKeysSoon();
    return QTest::qWaitFor([&rs] { return rs.isKeysetComplete(); }, 5000);
}

using Operation = std::function<void(Recordset &)>;

} // namespace

Q_DECLARE_METATYPE(Operation)

class TestKeysetReading : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstKeysThenTheRest_data();
    void firstKeysThenTheRest();
    void aLaterKeyOrAWriteReadsTheRestAtOnce_data();
    void aLaterKeyOrAWriteReadsTheRestAtOnce();
    void anotherProgramWroteBeforeTheRest_data();
    void anotherProgramWroteBeforeTheRest();
    void sharedKeysAreReadOnceForBoth_data();
    void sharedKeysAreReadOnceForBoth();
    void aBusyFileLeavesTheRestForLater();
    void aWriteOnARowAnotherProgramDeletedTouchesNoOtherRow_data();
    void aWriteOnARowAnotherProgramDeletedTouchesNoOtherRow();
    void fieldsFollowATableChangedBeforeTheRestWasRead_data();
    void fieldsFollowATableChangedBeforeTheRestWasRead();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<Database> m_db;
    QString file() const { return m_dir->filePath(QStringLiteral("log.gvl")); }
};

void TestKeysetReading::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    GV_TRY(Database::createAtomically(file(), makeFixture));
    GV_TRY(m_db = Database::open(file()));
}

void TestKeysetReading::firstKeysThenTheRest_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("expected");
    const QString gasByDate = QStringLiteral("SELECT Mileage FROM Gas ORDER BY date");
    QTest::newRow("a few rows") << "Gas" << 40 << gasByDate;
    QTest::newRow("a table by its primary key") << "Gas" << kRows << gasByDate;
    QTest::newRow("a table by rowid") << "auto3" << kRows << "SELECT Mileage FROM auto3 ORDER BY rowid";
    QTest::newRow("a query, some rows left out")
        << "SELECT date, Mileage FROM Gas WHERE Mileage % 3 <> 0 ORDER BY Mileage DESC" << kRows
        << "SELECT Mileage FROM Gas WHERE Mileage % 3 <> 0 ORDER BY Mileage DESC";
    // Counted without their order: what is quoted, within parentheses or after LIMIT stays.
    QTest::newRow("a query with a limit") << "SELECT Gas.* FROM Gas ORDER BY [Date] DESC LIMIT 2500 OFFSET 10" << kRows
                                          << "SELECT Mileage FROM Gas ORDER BY date DESC LIMIT 2500 OFFSET 10";
    QTest::newRow("a query with order by in a text and a subquery")
        << "SELECT \"Mileage\", [date] FROM Gas WHERE date <> ') ORDER BY' /* ORDER BY ( */ AND Mileage IN "
           "(SELECT Mileage FROM Gas ORDER BY Mileage LIMIT 2000) -- ORDER BY\n ORDER BY Mileage DESC"
        << kRows << "SELECT Mileage FROM Gas WHERE Mileage < 3000 ORDER BY Mileage DESC";
}

void TestKeysetReading::firstKeysThenTheRest()
{
    QFETCH(QString, source);
    QFETCH(int, rows);
    QFETCH(QString, expected);
    GV_TRY(fill(*m_db, rows));
    const QList<int> all = numbers(*m_db, expected);

    Recordset rs(m_db, source, RecordsetType::Dynaset);
    // Before the rest is read: the number of rows (a grid's scroll range), the first row
    // current and the first rows shown.
    QCOMPARE(rs.isKeysetComplete(), rows < 100);
    QCOMPARE(rs.recordCount(), all.size());
    QCOMPARE(rs.position(), 0);
    QVERIFY(!rs.isEOF() && !rs.isBOF());
    QCOMPARE(currentMileage(rs), all.first());
    const auto field = static_cast<size_t>(rs.requireField(QStringLiteral("Mileage")));
    for (int i = 0; i < 30; ++i)
        QCOMPARE(rs.rowAt(i)[field].get<std::int32_t>(), all.at(i));
    GV_TRY(rs.moveNext());
    QCOMPARE(currentMileage(rs), all.at(1));

    QSignalSpy requeried(&rs, &Recordset::requeried);
    QVERIFY(completeAfterPaint(rs));
    QCOMPARE(requeried.count(), 0); // nothing changed in between: nothing to announce
    QCOMPARE(mileages(rs), all);
    QCOMPARE(rs.position(), 1);
}

void TestKeysetReading::aLaterKeyOrAWriteReadsTheRestAtOnce_data()
{
    // Each one runs on a record set over Gas in date order that has read only its first keys;
    // the rows are then checked against the file.
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("currentMileage"); // afterwards, or 0 for none
    const int last = 1000 + kRows - 1;
    QTest::newRow("moveLast") << Operation([](Recordset &rs) { rs.moveLast(); }) << last;
    QTest::newRow("moveTo a late row") << Operation([](Recordset &rs) { rs.moveTo(kRows - 2); }) << last - 1;
    QTest::newRow("a walk to the end") << Operation([](Recordset &rs) {
        int moves = 0;
        for (rs.moveFirst(); !rs.isEOF(); rs.moveNext())
            ++moves;
        QCOMPARE(moves, kRows);
        rs.movePrevious();
    }) << last;
    QTest::newRow("rowAt a late row") << Operation([](Recordset &rs) {
        QCOMPARE(rs.rowAt(kRows - 1)[1].get<std::int32_t>(), 1000 + kRows - 1);
    }) << 1000;
    QTest::newRow("isDeletedAt a late row") << Operation([](Recordset &rs) { QVERIFY(!rs.isDeletedAt(kRows - 1)); })
                                             << 1000;
    QTest::newRow("addNew and update") << Operation([](Recordset &rs) {
        rs.addNew();
        rs.setValue(QStringLiteral("date"), Value(DateTime{QDate(2100, 1, 1), QTime(0, 0)}));
        rs.setValue(QStringLiteral("Mileage"), Value(7));
        rs.update();
        QCOMPARE(rs.position(), kRows);
    }) << 7;
    QTest::newRow("edit and update") << Operation([](Recordset &rs) {
        rs.edit();
        rs.setValue(QStringLiteral("Gallons"), Value(12));
        rs.update();
    }) << 1000;
    QTest::newRow("deleteCurrent") << Operation([](Recordset &rs) { rs.deleteCurrent(); }) << 1001;
    QTest::newRow("deleteRows, a late one among them")
        << Operation([](Recordset &rs) { rs.deleteRows({kRows - 1, 0}); }) << 1001;
    QTest::newRow("dropCurrentIfDeleted") << Operation([](Recordset &rs) { rs.dropCurrentIfDeleted(); }) << 1000;
}

void TestKeysetReading::aLaterKeyOrAWriteReadsTheRestAtOnce()
{
    QFETCH(Operation, operation);
    QFETCH(int, currentMileage);
    GV_TRY(fill(*m_db, kRows));
    Recordset rs(m_db, QStringLiteral("Gas"), RecordsetType::Dynaset);
    QVERIFY(!rs.isKeysetComplete());

    GV_TRY(operation(rs));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(rs.isKeysetComplete());
    QCOMPARE(::currentMileage(rs), currentMileage);
    // Every row the file holds, in the source's order; a row added goes at the end.
    QList<int> expected = numbers(*m_db, QStringLiteral("SELECT Mileage FROM Gas WHERE Mileage <> 7 ORDER BY date"));
    if (rs.recordCount() > kRows)
        expected << 7;
    QCOMPARE(mileages(rs), expected);
}

void TestKeysetReading::anotherProgramWroteBeforeTheRest_data()
{
    // Written by another connection after the first keys were read; the current row is row 5
    // (Mileage 1005) when the rest is read.
    QTest::addColumn<QString>("write");
    // After a paint, a row read (during a paint), moveLast, or deleteRows of row 5 as read first.
    QTest::addColumn<QString>("readBy");
    QTest::addColumn<bool>("announced");
    QTest::addColumn<int>("currentMileage");
    const QString before = QStringLiteral("INSERT INTO Gas (date, Mileage) VALUES ('1999-01-01 00:00:00', 1)");
    const QString deleteEarly = QStringLiteral("DELETE FROM Gas WHERE Mileage = 1002");
    const QString deleteCurrent = QStringLiteral("DELETE FROM Gas WHERE Mileage = 1005");
    const QString addLate = QStringLiteral("INSERT INTO Gas (date, Mileage) VALUES ('2100-01-01 00:00:00', 2)");
    const QString valuesOnly = QStringLiteral("UPDATE Gas SET Gallons = 20");
    QTest::newRow("a row before the first, after a paint") << before << "paint" << true << 1005;
    QTest::newRow("a row before the first, a late row read") << before << "rowAt" << true << 1005;
    QTest::newRow("an early row deleted, after a paint") << deleteEarly << "paint" << true << 1005;
    QTest::newRow("the current row deleted") << deleteCurrent << "paint" << true << 1006;
    QTest::newRow("a row added past the first keys") << addLate << "paint" << true << 1005;
    QTest::newRow("a row added past the first keys, moveLast") << addLate << "moveLast" << true << 2;
    QTest::newRow("values changed only") << valuesOnly << "paint" << false << 1005;
    QTest::newRow("a row before the first, the current row deleted") << before << "deleteRows" << true << 1006;
}

void TestKeysetReading::anotherProgramWroteBeforeTheRest()
{
    QFETCH(QString, write);
    QFETCH(QString, readBy);
    QFETCH(bool, announced);
    QFETCH(int, currentMileage);
    GV_TRY(fill(*m_db, kRows));
    Recordset rs(m_db, QStringLiteral("Gas"), RecordsetType::Dynaset);
    GV_TRY(rs.moveTo(5));
    QCOMPARE(::currentMileage(rs), 1005);

    std::shared_ptr<Database> other;
    GV_TRY(other = Database::open(file()));
    GV_TRY(other->execute(write));

    QStringList news;
    connect(&rs, &Recordset::aboutToRequery, this, [&] { news << QStringLiteral("about"); });
    connect(&rs, &Recordset::requeried, this, [&] { news << QStringLiteral("requeried"); });
    if (readBy == QLatin1String("paint")) {
        QVERIFY(completeAfterPaint(rs));
    } else if (readBy == QLatin1String("rowAt")) {
        // Read during a paint: the keys are complete at once, the news follows the paint.
        GV_TRY(rs.rowAt(kRows - 1));
        QVERIFY(rs.isKeysetComplete());
        QVERIFY(news.isEmpty());
        QTRY_COMPARE(news.size(), 2);
    } else if (readBy == QLatin1String("moveLast")) {
        GV_TRY(rs.moveLast());
        QVERIFY(rs.isKeysetComplete());
    } else {
        GV_TRY(rs.deleteRows({5})); // the row the user saw there, wherever it is now
        QVERIFY(!rs.isDeletedAt(rs.position()));
    }
    const QList<int> expected = numbers(*other, QStringLiteral("SELECT Mileage FROM Gas ORDER BY date"));
    QCOMPARE(expected.contains(1005), readBy != QLatin1String("deleteRows") && !write.contains(QLatin1String("1005")));
    QCOMPARE(news, announced ? (QStringList{QStringLiteral("about"), QStringLiteral("requeried")}) : QStringList());
    QCOMPARE(rs.recordCount(), expected.size());
    QCOMPARE(mileages(rs), expected);
    QCOMPARE(::currentMileage(rs), currentMileage);
}

void TestKeysetReading::sharedKeysAreReadOnceForBoth_data()
{
    QTest::addColumn<bool>("otherProgramWrites");
    QTest::newRow("nothing written between") << false;
    QTest::newRow("another program added a row between") << true;
}

void TestKeysetReading::sharedKeysAreReadOnceForBoth()
{
    QFETCH(bool, otherProgramWrites);
    GV_TRY(fill(*m_db, kRows));
    Recordset data2(m_db, QStringLiteral("Gas"), RecordsetType::Dynaset);
    Recordset data4(m_db, QStringLiteral("Gas"), RecordsetType::Dynaset, {&data2});
    QVERIFY(data4.holdsKeysetOf(data2));
    QVERIFY(!data4.isKeysetComplete());
    QCOMPARE(data4.recordCount(), kRows);
    if (otherProgramWrites) {
        auto other = Database::open(file());
        GV_TRY(other->execute(QStringLiteral("INSERT INTO Gas (date, Mileage) VALUES ('1999-01-01 00:00:00', 1)")));
    }
    QSignalSpy requeried2(&data2, &Recordset::requeried);
    QSignalSpy requeried4(&data4, &Recordset::requeried);

    // The rest read for one is the rest for both.
    GV_TRY(data2.moveLast());
    QCOMPARE(data4.isKeysetComplete(), !otherProgramWrites);
    QVERIFY(completeAfterPaint(data4));
    const QList<int> expected = numbers(*m_db, QStringLiteral("SELECT Mileage FROM Gas ORDER BY date"));
    QCOMPARE(mileages(data2), expected);
    QCOMPARE(mileages(data4), expected);
    QCOMPARE(requeried2.count(), otherProgramWrites ? 1 : 0);
    QCOMPARE(requeried4.count(), otherProgramWrites ? 1 : 0);
    QCOMPARE(data4.holdsKeysetOf(data2), !otherProgramWrites);

    // And as before, a write through one leaves the other's keys as they were.
    GV_TRY(data4.deleteCurrent());
    QCOMPARE(data4.recordCount(), expected.size() - 1);
    QCOMPARE(data2.recordCount(), expected.size());
}

void TestKeysetReading::aBusyFileLeavesTheRestForLater()
{
    GV_TRY(fill(*m_db, kRows));
    Recordset rs(m_db, QStringLiteral("Gas"), RecordsetType::Dynaset);
    auto other = Database::open(file());
    GV_TRY(other->execute(QStringLiteral("BEGIN EXCLUSIVE")));
    GV_TRY(other->execute(QStringLiteral("UPDATE Gas SET Gallons = 11 WHERE Mileage = 1000")));

    // Asked for after a paint while the file is held: nothing raised, the rest left for later,
    // and a move that needs a late key refused with the engine's error, nothing moved.
    Recordset::completeKeysSoon();
    QTest::qWait(50);
    QCOMPARE(rs.isKeysetComplete(), false);
    QCOMPARE(rs.recordCount(), kRows);
    int refused = 0;
    try {
        rs.moveLast();
    } catch (const RuntimeError &e) {
        refused = e.number();
    }
    QVERIFY(refused != 0);
    QCOMPARE(rs.position(), 0);

    GV_TRY(other->execute(QStringLiteral("COMMIT")));
    QVERIFY(completeAfterPaint(rs));
    QCOMPARE(mileages(rs), numbers(*m_db, QStringLiteral("SELECT Mileage FROM Gas ORDER BY date")));
}

void TestKeysetReading::aWriteOnARowAnotherProgramDeletedTouchesNoOtherRow_data()
{
    // Row 5 (Mileage 1005) is current when another program deletes it; then the user deletes
    // or changes "that row". However many keys were read at first, the row next to it must
    // stay as it is, and a change is refused as for any row deleted meanwhile.
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("deleting");
    QTest::newRow("a few rows, deleteCurrent") << 40 << true;
    QTest::newRow("a few rows, edit") << 40 << false;
    QTest::newRow("first keys only, deleteCurrent") << kRows << true;
    QTest::newRow("first keys only, edit") << kRows << false;
}

void TestKeysetReading::aWriteOnARowAnotherProgramDeletedTouchesNoOtherRow()
{
    QFETCH(int, rows);
    QFETCH(bool, deleting);
    GV_TRY(fill(*m_db, rows));
    Recordset rs(m_db, QStringLiteral("Gas"), RecordsetType::Dynaset);
    QCOMPARE(rs.isKeysetComplete(), rows < 256);
    GV_TRY(rs.moveTo(5));
    QCOMPARE(::currentMileage(rs), 1005);

    std::shared_ptr<Database> other;
    GV_TRY(other = Database::open(file()));
    GV_TRY(other->execute(QStringLiteral("DELETE FROM Gas WHERE Mileage = 1005")));

    int refused = 0;
    try {
        if (deleting) {
            rs.deleteCurrent();
        } else {
            rs.edit();
            rs.setValue(QStringLiteral("Gallons"), Value(99));
            rs.update();
        }
    } catch (const RuntimeError &e) {
        refused = e.number();
    }
    QCOMPARE(numbers(*other, QStringLiteral("SELECT count(*) FROM Gas WHERE Mileage = 1006")), QList<int>{1});
    QCOMPARE(numbers(*other, QStringLiteral("SELECT count(*) FROM Gas WHERE Gallons = 99")), QList<int>{0});
    QCOMPARE(numbers(*other, QStringLiteral("SELECT count(*) FROM Gas")), QList<int>{rows - 1});
    if (!deleting)
        QCOMPARE(refused, Err::RecordDeleted);
}

void TestKeysetReading::fieldsFollowATableChangedBeforeTheRestWasRead_data()
{
    // Another program changes the table's columns after the first keys were read; the rest
    // is read after a paint; then the same source is opened again (File > Open, a refresh).
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("present");
    QTest::newRow("a column added") << "ALTER TABLE Gas ADD COLUMN Note TEXT" << "Note" << true;
    QTest::newRow("a column dropped") << "ALTER TABLE Gas DROP COLUMN Gallons" << "Gallons" << false;
}

void TestKeysetReading::fieldsFollowATableChangedBeforeTheRestWasRead()
{
    QFETCH(QString, change);
    QFETCH(QString, field);
    QFETCH(bool, present);
    GV_TRY(fill(*m_db, kRows));
    Recordset first(m_db, QStringLiteral("Gas"), RecordsetType::Dynaset);
    QVERIFY(!first.isKeysetComplete());
    {
        std::shared_ptr<Database> other;
        GV_TRY(other = Database::open(file()));
        GV_TRY(other->execute(change));
    }
    QVERIFY(completeAfterPaint(first));

    std::unique_ptr<Recordset> again;
    GV_TRY(again = std::make_unique<Recordset>(m_db, QStringLiteral("Gas"), RecordsetType::Dynaset,
                                                std::initializer_list<const Recordset *>{&first}));
    QVERIFY(again);
    QCOMPARE(again->fieldIndex(field) >= 0, present);
    // A source opened with nothing to take from reads the same fields.
    Recordset fresh(m_db, QStringLiteral("Gas"), RecordsetType::Dynaset);
    QCOMPARE(fresh.fieldIndex(field) >= 0, present);
}

QTEST_GUILESS_MAIN(TestKeysetReading)
#include "tst_keysetreading.moc"
