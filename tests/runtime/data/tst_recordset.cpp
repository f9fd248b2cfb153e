// Record sets and data sources: keyset order, AddNew/Edit/Update through a table or a
// one-table SELECT, EOF, refusals that keep the entry, rows told apart by rowid only, and a
// data source that re-points all at once or not at all.
#include "runtime/data/datasource.h"
#include "support/testsupport.h"

#include <QDir>
#include <QProcess>

#include <limits>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <unistd.h>

using namespace garvelo;

namespace {

// Tables declared the way a logbook declares them, with checks named after their columns.
void makeFixture(Database &db)
{
    // Gas's primary key on date makes a second row with the same date a duplicate and orders Gas
    // by date; auto3 has no key, so only rowid tells its rows apart; the CHECK keeps a non-integer
    // out of auto3.Mileage in the file itself; `other` is a bare keyless table for insertion
    // order.
    db.execute(QStringLiteral(
        "CREATE TABLE auto3 (Mileage LONG CONSTRAINT Mileage CHECK (Mileage IS NULL OR typeof(Mileage) = 'integer'),"
        " date DATETIME, \"service type\" TEXT(15), description TEXT(80), amount CURRENCY, performed TEXT(30));"
        "CREATE TABLE Gas (date DATETIME NOT NULL, Mileage LONG, Gallons LONG, CostPerGallon CURRENCY,"
        " LastMileage LONG, MPG LONG, CONSTRAINT date PRIMARY KEY (date));"
        "CREATE TABLE other (x LONG);"));
}

// A date at midnight, the form every Gas key takes here; two calls with the same day give equal
// keys.
DateTime day(int y, int m, int d)
{
    return DateTime{QDate(y, m, d), QTime(0, 0)};
}

// A bound control reduced to what a data source asks of it, following the record set as a
// box does: a move or a replaced record set shows the row anew and forgets what was typed.
class Probe : public FieldBinding
{
public:
    // The field name is kept exactly as given; the tests pass it in another case than the column's
    // ("mileage", "AMOUNT") to show that binding ignores case.
    explicit Probe(QString field) : m_field(std::move(field)) {}
    // On each replacement the probe redraws and also hooks the new record set's currentChanged, so
    // later moves within it redraw too; both connections use m_context, so Qt drops them when the
    // probe is destroyed.
    void follow(DataSource &source)
    {
        QObject::connect(&source, &DataSource::recordsetReplaced, &m_context, [this, &source] {
            show();
            QObject::connect(source.recordset(), &Recordset::currentChanged, &m_context, [this] { show(); });
        });
    }
    QString boundField() const override { return m_field; }
    bool isModified() const override { return m_modified; }
    // Counts every call, so a test can tell how often the data source asks for a typed value; the
    // C locale makes "19.99" read as nineteen and ninety-nine hundredths whatever the system
    // locale is.
    Value editedValue(const ColumnInfo &column) const override
    {
        ++reads;
        return parseUserText(column, m_typed, QLocale::c());
    }
    // Typing marks the probe modified until the next show(), which is what the data source looks
    // at to decide whether to ask for the value.
    void type(const QString &text)
    {
        m_typed = text;
        m_modified = true;
    }
    // Raised by every redraw; tests compare it before and after a step to see whether the row was
    // shown again.
    int shows = 0;
    // Mutable because editedValue() is const yet still has to count its calls.
    mutable int reads = 0;

private:
    // Forgets the typed text, as a box does when it shows a row: after a move or a new record set,
    // isModified() is false until type() is called again.
    void show()
    {
        ++shows;
        m_modified = false;
        m_typed.clear();
    }

    // Only a connection context: destroying it with the probe ends the connections whose lambdas
    // capture `this`.
    QObject m_context;
    QString m_field;
    QString m_typed;
    bool m_modified = false;
};

} // namespace

// QtTest runs each private slot as a test; init() runs before every one, so each test starts on a
// fresh file with empty tables.
class TestRecordset : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void tableOrder();
    void eofAndEmptyTables();
    void dateOrderedQueryTakesAddNewAndEdit();
    void fieldsByNameAnyCase();
    void fractionIntoLongIsRounded();
    void refusedUpdateKeepsTheEntry();
    void identicalRowsAreToldApart();
    void anyRowidWorks_data();
    void anyRowidWorks();
    void pendingFieldsAreAnnounced();
    void rowDeletedElsewhere();
    void editingStateErrors_data();
    void editingStateErrors();
    void unsupportedSources_data();
    void unsupportedSources();
    void readOnlyRefusesAddNew();
    void dataSourceKeepsRecordsetOnFailedRefresh();
    void stagingTouchesNothingUntilAdopted();
    void boundValuesReachUpdate();
    void boundRefusalNamesTheControl();
    void repositionSavesChangedRow();
    void refreshDropsPendingRow();
    void requeryTakesInRowsWrittenSince();
    void walkReadsBackWhatItWrote();
    void keysAreTakenOnlyWhileCurrent_data();
    void keysAreTakenOnlyWhileCurrent();
    void sharedKeysChangeApart();
    void refreshKeepsTheConnectionToTheSameFile_data();
    void refreshKeepsTheConnectionToTheSameFile();
    void refreshOfAFileEmptiedSinceFails();

private:
    // A new temporary folder per test, removed when the pointer is replaced or the object is
    // destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<Database> m_db;
    // Any name inside the test's folder; the default is the file init() creates.
    QString file(const QString &name = QStringLiteral("log.gvl")) const { return m_dir->filePath(name); }
    // Writes straight through the connection, with no record set involved, so only record sets
    // opened afterwards list the row; a repeated date fails on Gas's primary key.
    void addFuel(const DateTime &date, int mileage, int gallons)
    {
        Statement st = m_db->prepare(QStringLiteral("INSERT INTO Gas (date, Mileage, Gallons) VALUES (?1, ?2, ?3)"));
        st.bind(1, Value(date));
        st.bind(2, Value(mileage));
        st.bind(3, Value(gallons));
        st.run();
    }
};

// The file is built by makeFixture first and then opened as the connection most tests share.
void TestRecordset::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    GV_TRY(Database::createAtomically(file(), makeFixture));
    GV_TRY(m_db = Database::open(file()));
}

void TestRecordset::tableOrder()
{
    // The fuel table comes in the order of its primary key, not in the order rows were added.
    addFuel(day(2026, 3, 1), 45610, 11);
    // Added March, January, February, so an order by insertion would read 45610, 45300, 45000
    // rather than the expected 45000, 45300, 45610.
    addFuel(day(2026, 1, 1), 45000, 10);
    addFuel(day(2026, 2, 1), 45300, 12);
    Recordset gas(m_db, QStringLiteral("Gas"), RecordsetType::Dynaset);
    QCOMPARE(gas.recordCount(), 3);
    QList<int> miles;
    GV_TRY(gas.moveFirst());
    for (; !gas.isEOF(); gas.moveNext())
        miles << gas.value(QStringLiteral("Mileage")).get<std::int32_t>();
    QCOMPARE(miles, (QList<int>{45000, 45300, 45610}));

    // A table without a primary key comes in the order rows were added.
    m_db->execute(QStringLiteral("INSERT INTO other VALUES (3); INSERT INTO other VALUES (1); INSERT INTO other VALUES (2)"));
    // The bracketed name is taken as the table `other`; rowAt reads by index without moving, and
    // the expected 3, 1, 2 is the order of the INSERTs.
    Recordset other(m_db, QStringLiteral("[other]"), RecordsetType::Table);
    QList<int> xs;
    for (int i = 0; i < other.recordCount(); ++i)
        xs << other.rowAt(i).at(0).get<std::int32_t>();
    QCOMPARE(xs, (QList<int>{3, 1, 2}));
}

void TestRecordset::eofAndEmptyTables()
{
    // An empty set is at EOF and BOF at once, and moves and reads there raise NoCurrentRecord
    // instead of doing nothing.
    Recordset empty(m_db, QStringLiteral("auto3"), RecordsetType::Dynaset);
    QVERIFY(empty.isEOF());
    QVERIFY(empty.isBOF());
    GV_EXPECT_ERROR(Err::NoCurrentRecord, empty.moveFirst());
    GV_EXPECT_ERROR(Err::NoCurrentRecord, empty.moveNext());
    GV_EXPECT_ERROR(Err::NoCurrentRecord, empty.value(QStringLiteral("Mileage")));

    addFuel(day(2026, 1, 1), 1, 1);
    addFuel(day(2026, 1, 2), 2, 1);
    Recordset gas(m_db, QStringLiteral("Gas"), RecordsetType::Dynaset);
    QVERIFY(!gas.isEOF());
    // With two rows: the first moveNext lands on row 1, still not EOF; the second steps past the
    // end.
    gas.moveNext();
    QVERIFY(!gas.isEOF());
    gas.moveNext();
    QVERIFY(gas.isEOF()); // after MoveNext from the last row
    GV_EXPECT_ERROR(Err::NoCurrentRecord, gas.moveNext());
    GV_EXPECT_ERROR(Err::NoCurrentRecord, gas.value(0));
}

void TestRecordset::dateOrderedQueryTakesAddNewAndEdit()
{
    // The query spells the table Auto3 and the column [Date]; tableName() still gives the declared
    // "auto3", and Auto3.* expands to its six columns.
    const QString query = QStringLiteral("SELECT Auto3.* FROM Auto3 ORDER BY [Date] ASC");
    m_db->execute(QStringLiteral("INSERT INTO auto3 (Mileage, date) VALUES (2, '2026-02-01 00:00:00');"
                                 "INSERT INTO auto3 (Mileage, date) VALUES (1, '2026-01-01 00:00:00')"));
    Recordset rs(m_db, query, RecordsetType::Dynaset);
    QCOMPARE(rs.tableName(), QStringLiteral("auto3"));
    QCOMPARE(rs.fields().size(), size_t(6));
    // Mileage 1 comes first because its January date sorts ahead though it was inserted second;
    // the lower-case field name finds Mileage.
    QCOMPARE(rs.value(QStringLiteral("mileage")), Value(1));

    QSignalSpy inserted(&rs, &Recordset::rowInserted);
    GV_TRY(rs.addNew());
    QVERIFY(rs.value(QStringLiteral("Mileage")).isNull());
    GV_TRY(rs.setValue(QStringLiteral("Mileage"), Value(3)));
    GV_TRY(rs.setValue(QStringLiteral("date"), Value(day(2025, 12, 1))));
    // fields()[4] is amount (Mileage, date, "service type", description, amount); the stored raw
    // value is the amount times 10000, so 12.5 becomes 125000.
    GV_TRY(rs.setValue(QStringLiteral("amount"), parseUserText(rs.fields()[4], QStringLiteral("12.5"), QLocale::c())));
    GV_TRY(rs.update());
    // The new row joins the end of the keyset and is current.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(rs.recordCount(), 3);
    // The new row is dated December 2025, ahead of both others, yet it sits at position 2 until
    // the query is opened again and lists it first (3, 1, 2 below).
    QCOMPARE(rs.position(), 2);
    QCOMPARE(rs.value(QStringLiteral("amount")), Value(Currency::fromRaw(125000)));

    rs.moveFirst();
    GV_TRY(rs.edit());
    GV_TRY(rs.setValue(QStringLiteral("description"), Value(QStringLiteral("Oil"))));
    GV_TRY(rs.update());
    // After moveFirst the current row is the one with Mileage 1, so its description is read back
    // from the file to check Update wrote to that row.
    Statement check = m_db->prepare(QStringLiteral("SELECT description FROM auto3 WHERE Mileage = 1"));
    QVERIFY(check.step());
    QCOMPARE(check.text(0), QStringLiteral("Oil"));

    // Opened again, the query lists all three in date order.
    Recordset again(m_db, query, RecordsetType::Dynaset);
    QList<int> order;
    for (int i = 0; i < again.recordCount(); ++i)
        order << again.rowAt(i).at(0).get<std::int32_t>();
    QCOMPARE(order, (QList<int>{3, 1, 2}));
}

void TestRecordset::fieldsByNameAnyCase()
{
    addFuel(day(2026, 1, 1), 45000, 10);
    // The source "gas" is accepted in another case than the table's name.
    Recordset gas(m_db, QStringLiteral("gas"), RecordsetType::Dynaset);
    QCOMPARE(gas.value(QStringLiteral("MILEAGE")), Value(45000));
    // LastMileage exists but addFuel never sets it, so it reads as a null Value; a name that is no
    // column raises ItemNotFound instead.
    QCOMPARE(gas.value(QStringLiteral("Lastmileage")), Value());
    GV_EXPECT_ERROR(Err::ItemNotFound, gas.value(QStringLiteral("Miles")));
}

void TestRecordset::fractionIntoLongIsRounded()
{
    addFuel(day(2026, 1, 1), 45000, 11);
    Recordset gas(m_db, QStringLiteral("Gas"), RecordsetType::Dynaset);
    GV_TRY(gas.edit());
    // 310 / 11 is about 28.18; stored in the LONG column MPG it reads back as 28.
    GV_TRY(gas.setValue(QStringLiteral("MPG"), Value(310.0 / 11.0)));
    GV_TRY(gas.update());
    QCOMPARE(gas.value(QStringLiteral("MPG")), Value(28));

    // The current row reads its new values, also after a grid has read that row again.
    GV_TRY(gas.edit());
    GV_TRY(gas.setValue(QStringLiteral("MPG"), Value(30)));
    GV_TRY(gas.update());
    // Index 5 is MPG (date, Mileage, Gallons, CostPerGallon, LastMileage, MPG); rowAt and value()
    // must both give the new 30.
    QCOMPARE(gas.rowAt(0).at(5), Value(30));
    QCOMPARE(gas.value(QStringLiteral("MPG")), Value(30));
}

void TestRecordset::refusedUpdateKeepsTheEntry()
{
    addFuel(day(2026, 1, 5), 45000, 10);
    Recordset gas(m_db, QStringLiteral("Gas"), RecordsetType::Dynaset);
    GV_TRY(gas.addNew());
    GV_TRY(gas.setValue(QStringLiteral("date"), Value(day(2026, 1, 5))));
    GV_TRY(gas.setValue(QStringLiteral("Mileage"), Value(45300)));
    // The same date as the row already stored breaks Gas's primary key; the add stays pending with
    // its values, faultField() points at date and nothing was written.
    GV_EXPECT_ERROR(Err::DuplicateValue, gas.update());
    QCOMPARE(gas.editMode(), Recordset::EditMode::AddNew);
    QCOMPARE(gas.value(QStringLiteral("Mileage")), Value(45300));
    QCOMPARE(gas.fields()[static_cast<size_t>(gas.faultField())].name, QStringLiteral("date"));
    QCOMPARE(gas.recordCount(), 1);

    // No date at all: refused the same way, still pending.
    GV_TRY(gas.setValue(QStringLiteral("date"), Value()));
    // date is NOT NULL and the key, so an empty date is refused with EmptyKey and the add still
    // stays pending.
    GV_EXPECT_ERROR(Err::EmptyKey, gas.update());
    QCOMPARE(gas.editMode(), Recordset::EditMode::AddNew);

    // Corrected, it saves.
    GV_TRY(gas.setValue(QStringLiteral("date"), Value(day(2026, 1, 20))));
    GV_TRY(gas.update());
    QCOMPARE(gas.recordCount(), 2);

    // A value that does not fit is refused as it is set, and names its field.
    GV_TRY(gas.edit());
    // 1e12 does not fit a LONG column: setValue itself refuses it, so it never reaches update().
    GV_EXPECT_ERROR(Err::NumericOverflow, gas.setValue(QStringLiteral("Gallons"), Value(1e12)));
    QCOMPARE(gas.fields()[static_cast<size_t>(gas.faultField())].name, QStringLiteral("Gallons"));
}

void TestRecordset::identicalRowsAreToldApart()
{
    // Three identical rows in auto3, which has no key: only their rowids tell them apart.
    const QString row = QStringLiteral("INSERT INTO auto3 (Mileage, date, amount) VALUES (45000, '2026-01-05 00:00:00', 10000)");
    m_db->execute(row);
    m_db->execute(row);
    m_db->execute(row);
    Recordset rs(m_db, QStringLiteral("auto3"), RecordsetType::Dynaset);
    // Editing the middle row must change that one row only: the count of 45000 goes from 3 to 2,
    // and deleting row 0 then leaves 1.
    rs.moveTo(1);
    GV_TRY(rs.edit());
    GV_TRY(rs.setValue(QStringLiteral("Mileage"), Value(45001)));
    GV_TRY(rs.update());
    Statement count = m_db->prepare(QStringLiteral("SELECT count(*) FROM auto3 WHERE Mileage = 45000"));
    QVERIFY(count.step());
    QCOMPARE(count.int64(0), 2);

    rs.moveTo(0);
    GV_TRY(rs.deleteCurrent());
    QCOMPARE(rs.recordCount(), 2);
    // Reset so the same prepared count runs again on the file as it now is.
    count.reset();
    QVERIFY(count.step());
    QCOMPARE(count.int64(0), 1);
}

void TestRecordset::anyRowidWorks_data()
{
    // Rowids at and around zero and both ends of the 64-bit range, stored directly by a plain
    // INSERT.
    QTest::addColumn<qint64>("rowid");
    QTest::newRow("-1") << qint64(-1);
    QTest::newRow("0") << qint64(0);
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min();
    QTest::newRow("largest") << std::numeric_limits<qint64>::max();
}

void TestRecordset::anyRowidWorks()
{
    // Another program may store a row under any rowid SQLite allows; it reads, changes and
    // sorts like any other (auto3 comes by rowid, Gas by date).
    QFETCH(qint64, rowid);
    // auto3 holds only this row, so it is current at once whatever its rowid.
    Statement put = m_db->prepare(QStringLiteral("INSERT INTO auto3 (rowid, Mileage) VALUES (?1, 5)"));
    put.bindInt64(1, rowid);
    GV_TRY(put.run());
    Statement gas = m_db->prepare(QStringLiteral("INSERT INTO Gas (rowid, date, Mileage) VALUES (?1, ?2, 7)"));
    gas.bindInt64(1, rowid);
    gas.bind(2, Value(day(2026, 1, 1)));
    GV_TRY(gas.run());
    // A second Gas row dated a month later, so the walk by date has a neighbour to move to and
    // back from.
    addFuel(day(2026, 2, 1), 8, 1);

    Recordset auto3(m_db, QStringLiteral("auto3"), RecordsetType::Dynaset);
    QCOMPARE(auto3.value(QStringLiteral("Mileage")), Value(5));
    QCOMPARE(auto3.rowAt(0).at(0), Value(5));
    GV_TRY(auto3.edit());
    GV_TRY(auto3.setValue(QStringLiteral("Mileage"), Value(6)));
    GV_TRY(auto3.update());
    QCOMPARE(auto3.value(QStringLiteral("Mileage")), Value(6));
    // Read back by that same rowid, so the update is shown to have reached the row stored under
    // it.
    Statement st = m_db->prepare(QStringLiteral("SELECT Mileage FROM auto3 WHERE rowid = ?1"));
    st.bindInt64(1, rowid);
    QVERIFY(st.step());
    QCOMPARE(st.int64(0), 6);

    Recordset byDate(m_db, QStringLiteral("SELECT Gas.* FROM Gas ORDER BY [date]"), RecordsetType::Dynaset);
    QCOMPARE(byDate.value(QStringLiteral("Mileage")), Value(7));
    GV_TRY(byDate.moveNext());
    QCOMPARE(byDate.value(QStringLiteral("Mileage")), Value(8));
    GV_TRY(byDate.moveFirst());
    QCOMPARE(byDate.value(QStringLiteral("Mileage")), Value(7));
}

void TestRecordset::pendingFieldsAreAnnounced()
{
    m_db->execute(QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (1)"));
    Recordset rs(m_db, QStringLiteral("auto3"), RecordsetType::Dynaset);
    // Each argument list's first entry is the index of the field whose pending value changed.
    QSignalSpy pending(&rs, &Recordset::pendingValueChanged);
    GV_TRY(rs.edit());
    GV_TRY(rs.setValue(QStringLiteral("description"), Value(QStringLiteral("Oil"))));
    QCOMPARE(pending.size(), 1);
    QCOMPARE(pending.at(0).at(0).toInt(), rs.fieldIndex(QStringLiteral("description")));
    // A refused value changes nothing pending, and says nothing.
    GV_EXPECT_ERROR(Err::TypeMismatch, rs.setValue(QStringLiteral("Mileage"), Value(QStringLiteral("many"))));
    QCOMPARE(pending.size(), 1);
    // A dropped Edit shows the stored row again: any field may have changed.
    GV_TRY(rs.cancelUpdate());
    QCOMPARE(pending.size(), 2);
    // -1 stands for every field, as cancelling the edit may change any of them.
    QCOMPARE(pending.at(1).at(0).toInt(), -1);
}

void TestRecordset::rowDeletedElsewhere()
{
    addFuel(day(2026, 1, 1), 1, 1);
    addFuel(day(2026, 1, 2), 2, 1);
    Recordset here(m_db, QStringLiteral("Gas"), RecordsetType::Dynaset);
    // A second connection to the same file, so the delete below happens outside this record set's
    // connection.
    auto otherConnection = Database::open(file());
    Recordset there(otherConnection, QStringLiteral("Gas"), RecordsetType::Dynaset);

    GV_TRY(here.edit()); // first row opened for change here...
    GV_TRY(there.deleteCurrent()); // ...and deleted by another record set
    GV_TRY(here.setValue(QStringLiteral("Mileage"), Value(10)));
    GV_EXPECT_ERROR(Err::RecordDeleted, here.update());

    here.moveFirst();
    // Row 0 keeps its key in this record set after the failed update; editing or reading it again
    // raises RecordDeleted while row 1 stays readable.
    GV_EXPECT_ERROR(Err::RecordDeleted, here.edit());
    GV_EXPECT_ERROR(Err::RecordDeleted, here.value(QStringLiteral("Mileage")));
    QVERIFY(here.isDeletedAt(0));
    QVERIFY(!here.isDeletedAt(1));
}

void TestRecordset::editingStateErrors_data()
{
    // step picks the call in the switch below; auto3 is empty there, so edit and delete have no
    // current row, while set, update and cancel fail first for having no AddNew or Edit.
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("error");
    QTest::newRow("set without AddNew or Edit") << 0 << Err::UpdateWithoutAddNew;
    QTest::newRow("update without AddNew or Edit") << 1 << Err::UpdateWithoutAddNew;
    QTest::newRow("cancel without AddNew or Edit") << 2 << Err::UpdateWithoutAddNew;
    QTest::newRow("edit with no current row") << 3 << Err::NoCurrentRecord;
    QTest::newRow("delete with no current row") << 4 << Err::NoCurrentRecord;
}

void TestRecordset::editingStateErrors()
{
    QFETCH(int, step);
    QFETCH(int, error);
    Recordset rs(m_db, QStringLiteral("auto3"), RecordsetType::Dynaset);
    switch (step) {
    case 0: GV_EXPECT_ERROR(error, rs.setValue(0, Value(1))); break;
    case 1: GV_EXPECT_ERROR(error, rs.update()); break;
    case 2: GV_EXPECT_ERROR(error, rs.cancelUpdate()); break;
    case 3: GV_EXPECT_ERROR(error, rs.edit()); break;
    case 4: GV_EXPECT_ERROR(error, rs.deleteCurrent()); break;
    }
}

void TestRecordset::unsupportedSources_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("error");
    // A missing table is refused the same way named alone or in a query; two tables, a computed
    // column and DISTINCT give columns that are not plain columns of one table and are refused as
    // not updatable.
    QTest::newRow("missing table") << "auto4" << Err::TableNotFound;
    QTest::newRow("query of a missing table") << "SELECT * FROM auto4" << Err::TableNotFound;
    QTest::newRow("two tables") << "SELECT auto3.Mileage, Gas.Gallons FROM auto3, Gas" << Err::NotUpdatable;
    QTest::newRow("computed column") << "SELECT Mileage * 2 FROM auto3" << Err::NotUpdatable;
    QTest::newRow("distinct") << "SELECT DISTINCT Mileage FROM auto3" << Err::NotUpdatable;
}

void TestRecordset::unsupportedSources()
{
    QFETCH(QString, source);
    QFETCH(int, error);
    // The error comes from the constructor itself: no record set is made from such a source.
    GV_EXPECT_ERROR(error, Recordset(m_db, source, RecordsetType::Dynaset));
}

void TestRecordset::readOnlyRefusesAddNew()
{
    // The shared connection is dropped before the file is made readable by its owner only and
    // opened again through a new connection.
    m_db.reset();
    QVERIFY(QFile::setPermissions(file(), QFile::ReadOwner));
    auto ro = Database::open(file());
    Recordset rs(ro, QStringLiteral("auto3"), RecordsetType::Dynaset);
    GV_EXPECT_ERROR(Err::ReadOnly, rs.addNew());
    // The refused addNew leaves no pending row behind.
    QCOMPARE(rs.editMode(), Recordset::EditMode::None);
}

void TestRecordset::dataSourceKeepsRecordsetOnFailedRefresh()
{
    addFuel(day(2026, 1, 1), 45000, 10);
    DataSource data(QStringLiteral("Data2"));
    data.setDatabaseName(file());
    data.setRecordSource(QStringLiteral("Gas"));
    // Before the first refresh there is no record set at all, and requireRecordset() raises
    // ObjectNotSet.
    GV_EXPECT_ERROR(Err::ObjectNotSet, data.requireRecordset());
    GV_TRY(data.refresh());
    Recordset *before = data.recordset();
    QVERIFY(before);

    data.setDatabaseName(file(QStringLiteral("missing.gvl")));
    // A failed refresh keeps the previous record set object, still readable, and does not create
    // the missing file.
    GV_EXPECT_ERROR(Err::FileNotFound, data.refresh());
    QCOMPARE(data.recordset(), before);
    QCOMPARE(data.recordset()->value(QStringLiteral("Mileage")), Value(45000));
    QVERIFY(!QFileInfo::exists(file(QStringLiteral("missing.gvl"))));
}

void TestRecordset::stagingTouchesNothingUntilAdopted()
{
    // What lets several sources move together (the logbook's binding, tested with it): a
    // staged record set leaves its source as it was, whether staging fails or succeeds, and
    // only adopt() puts it in use, announcing it before and after.
    GV_TRY(Database::createAtomically(file(QStringLiteral("noGas.gvl")), [](Database &db) {
        db.execute(QStringLiteral("CREATE TABLE auto3 (Mileage LONG)"));
    }));
    GV_TRY(Database::createAtomically(file(QStringLiteral("other.gvl")), makeFixture));
    DataSource data(QStringLiteral("Data2"));
    data.setRecordSource(QStringLiteral("Gas"));
    data.setDatabaseName(file());
    GV_TRY(data.refresh());
    Recordset *before = data.recordset();
    // A pending add on the old record set, to show that staging leaves it pending.
    GV_TRY(before->addNew());
    QSignalSpy aboutToReplace(&data, &DataSource::recordsetAboutToBeReplaced);
    QSignalSpy replaced(&data, &DataSource::recordsetReplaced);

    GV_EXPECT_ERROR(Err::TableNotFound, data.stage(file(QStringLiteral("noGas.gvl"))));
    DataSource::Staged staged;
    GV_TRY(staged = data.stage(file(QStringLiteral("other.gvl"))));
    QCOMPARE(data.recordset(), before);
    QCOMPARE(data.databaseName(), file());
    QCOMPARE(before->editMode(), Recordset::EditMode::AddNew);
    QCOMPARE(aboutToReplace.size() + replaced.size(), 0);

    // When the old record set is announced as leaving it is still the one in use.
    connect(&data, &DataSource::recordsetAboutToBeReplaced, this,
            [&] { QCOMPARE(data.recordset(), before); });
    GV_TRY(data.adopt(std::move(staged)));
    QCOMPARE(aboutToReplace.size(), 1);
    QCOMPARE(replaced.size(), 1);
    QCOMPARE(data.databaseName(), file(QStringLiteral("other.gvl")));
    QCOMPARE(data.recordset()->database()->path(), file(QStringLiteral("other.gvl")));
    // The adopted record set starts with no edit pending; the AddNew on the old one did not carry
    // over.
    QCOMPARE(data.recordset()->editMode(), Recordset::EditMode::None);
}

void TestRecordset::boundValuesReachUpdate()
{
    DataSource data(QStringLiteral("Data1"));
    data.setDatabaseName(file());
    data.setRecordSource(QStringLiteral("auto3"));
    // Binding names in another case than the columns; follow() makes each probe redraw the way a
    // box would.
    Probe mileage(QStringLiteral("mileage")), amount(QStringLiteral("AMOUNT"));
    for (Probe *p : {&mileage, &amount}) {
        data.addBinding(p);
        p->follow(data);
    }
    GV_TRY(data.refresh());

    Recordset &rs = data.requireRecordset();
    // Taken before addNew to see that adding a row redraws the boxes.
    const int shows = mileage.shows;
    GV_TRY(data.addNew());
    QVERIFY(mileage.shows > shows); // the boxes show the new, empty row
    mileage.type(QStringLiteral("45000"));
    amount.type(QStringLiteral("19.99"));
    GV_TRY(data.update());
    QCOMPARE(mileage.reads, 1); // each typed value is handed over once per write
    QCOMPARE(rs.value(QStringLiteral("Mileage")), Value(45000));
    // "19.99" parsed into the CURRENCY column gives the raw 199900, the amount times 10000.
    QCOMPARE(rs.value(QStringLiteral("amount")), Value(Currency::fromRaw(199900)));

    // A change typed while an existing row is current is written by the next Update.
    mileage.type(QStringLiteral("45001"));
    // No edit() is called first: saveIfChanged() writes because a bound probe reports a change.
    GV_TRY(data.saveIfChanged());
    QCOMPARE(rs.value(QStringLiteral("Mileage")), Value(45001));
    QCOMPARE(mileage.reads, 2);
    QCOMPARE(amount.reads, 1); // untouched since the last write: not read again

    // The record set alone writes its pending row as it stands; typing reaches it only
    // through the data source.
    mileage.type(QStringLiteral("45002"));
    GV_TRY(rs.edit());
    GV_TRY(rs.update());
    // Still 45001: the 45002 typed in the probe was never asked for, since edit() and update()
    // went through the record set alone.
    QCOMPARE(rs.value(QStringLiteral("Mileage")), Value(45001));
    // Removed while the probes still live; they were declared after the data source and are
    // destroyed before it.
    data.removeBinding(&mileage);
    data.removeBinding(&amount);
}

void TestRecordset::boundRefusalNamesTheControl()
{
    DataSource data(QStringLiteral("Data1"));
    data.setDatabaseName(file());
    data.setRecordSource(QStringLiteral("auto3"));
    Probe mileage(QStringLiteral("Mileage")), description(QStringLiteral("description"));
    data.addBinding(&mileage);
    data.addBinding(&description);
    GV_TRY(data.refresh());
    Recordset &rs = data.requireRecordset();
    GV_TRY(data.addNew());
    mileage.type(QStringLiteral("forty"));
    description.type(QStringLiteral("fine"));
    // "forty" cannot be read into Mileage; the data source names the probe that supplied it, and
    // the add stays pending with no row written.
    GV_EXPECT_ERROR(Err::TypeMismatch, data.update());
    QCOMPARE(data.bindingAtFault(), &mileage);
    QCOMPARE(rs.editMode(), Recordset::EditMode::AddNew);
    QVERIFY(mileage.isModified()); // the typed text is still there to correct
    QCOMPARE(rs.recordCount(), 0);
    // Corrected text in the same pending add is accepted, and the row count goes from 0 to 1.
    mileage.type(QStringLiteral("40"));
    GV_TRY(data.update());
    QCOMPARE(rs.recordCount(), 1);
    data.removeBinding(&mileage);
    data.removeBinding(&description);
}

void TestRecordset::repositionSavesChangedRow()
{
    m_db->execute(QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (1); INSERT INTO auto3 (Mileage) VALUES (2)"));
    DataSource data(QStringLiteral("Data1"));
    data.setDatabaseName(file());
    data.setRecordSource(QStringLiteral("auto3"));
    Probe mileage(QStringLiteral("Mileage"));
    data.addBinding(&mileage);
    GV_TRY(data.refresh());
    mileage.type(QStringLiteral("11"));
    // The typed 11 is written to row 0 before moving, so the file lists 11 then 2 by rowid.
    GV_TRY(data.reposition(1));
    Statement st = m_db->prepare(QStringLiteral("SELECT Mileage FROM auto3 ORDER BY rowid"));
    QList<qint64> values;
    while (st.step())
        values << st.int64(0);
    QCOMPARE(values, (QList<qint64>{11, 2}));

    // A refused change stops the move.
    mileage.type(QStringLiteral("x"));
    // Text that is no number fails the write, and the move is not made: position stays 1.
    GV_EXPECT_ERROR(Err::TypeMismatch, data.reposition(0));
    QCOMPARE(data.recordset()->position(), 1);
    data.removeBinding(&mileage);
}

void TestRecordset::refreshDropsPendingRow()
{
    DataSource data(QStringLiteral("Data1"));
    data.setDatabaseName(file());
    data.setRecordSource(QStringLiteral("auto3"));
    GV_TRY(data.refresh());
    GV_TRY(data.requireRecordset().addNew());
    GV_TRY(data.requireRecordset().setValue(QStringLiteral("Mileage"), Value(5)));
    // The pending add with Mileage 5 is dropped: afterwards there is nothing to update and no row
    // was written.
    GV_TRY(data.refresh());
    QCOMPARE(data.requireRecordset().editMode(), Recordset::EditMode::None);
    GV_EXPECT_ERROR(Err::UpdateWithoutAddNew, data.requireRecordset().update());
    QCOMPARE(data.requireRecordset().recordCount(), 0);
}

void TestRecordset::requeryTakesInRowsWrittenSince()
{
    addFuel(day(2026, 3, 1), 45610, 11);
    DataSource data4(QStringLiteral("Data4"));
    data4.setRecordSource(QStringLiteral("Gas"));
    // Staged on the test's own connection, so the writer below shares it.
    GV_TRY(data4.adopt(data4.stage(file(), m_db)));
    Recordset &walk = data4.requireRecordset();
    // Another record set on the same connection writes a row that sorts first.
    Recordset writer(m_db, QStringLiteral("Gas"), RecordsetType::Dynaset);
    GV_TRY(writer.addNew());
    GV_TRY(writer.setValue(QStringLiteral("date"), Value(day(2026, 1, 1))));
    GV_TRY(writer.setValue(QStringLiteral("Mileage"), Value(45000)));
    GV_TRY(writer.update());
    // The walk's keys were read before the write, so it still counts one row until a requery.
    QCOMPARE(walk.recordCount(), 1);

    GV_TRY(walk.edit()); // a pending change is dropped by the requery
    QSignalSpy replaced(&data4, &DataSource::recordsetReplaced);
    GV_TRY(walk.requery());
    // The data source announces a replaced record set though the same object, still held as
    // `walk`, is used afterwards.
    QCOMPARE(replaced.size(), 1); // whatever shows the source reads it anew
    QCOMPARE(walk.editMode(), Recordset::EditMode::None);
    QCOMPARE(walk.recordCount(), 2);
    // After the requery the new January row sorts first and is current; moveNext reaches the March
    // row.
    QCOMPARE(walk.position(), 0);
    QCOMPARE(walk.value(QStringLiteral("Mileage")), Value(45000));
    GV_TRY(walk.moveNext());
    QCOMPARE(walk.value(QStringLiteral("Mileage")), Value(45610));
}

void TestRecordset::walkReadsBackWhatItWrote()
{
    // An edited row is shown as stored after its Update, without being read again: the values
    // set are the ones a fresh read gives, a fraction in a Long column rounded.
    addFuel(day(2026, 1, 1), 45000, 10);
    Recordset gas(m_db, QStringLiteral("Gas"), RecordsetType::Dynaset);
    GV_TRY(gas.edit());
    // 27.5 in the LONG MPG column is kept as 28, the value a fresh read gives; every field is then
    // compared with a record set opened anew.
    GV_TRY(gas.setValue(QStringLiteral("MPG"), Value(27.5)));
    GV_TRY(gas.setValue(QStringLiteral("LastMileage"), Value(44725)));
    GV_TRY(gas.update());
    QCOMPARE(gas.value(QStringLiteral("MPG")), Value(28));
    QCOMPARE(gas.value(QStringLiteral("LastMileage")), Value(44725));
    Recordset fresh(m_db, QStringLiteral("Gas"), RecordsetType::Dynaset);
    for (int f = 0; f < static_cast<int>(gas.fields().size()); ++f)
        QCOMPARE(gas.value(f), fresh.value(f));
}

namespace {

// The Mileage of every row, in the record set's order.
QList<int> mileages(const Recordset &rs)
{
    // Reads each row by index with rowAt, which leaves the current position alone, as
    // keysAreTakenOnlyWhileCurrent checks after calling it.
    QList<int> out;
    const auto field = static_cast<size_t>(rs.fieldIndex(QStringLiteral("Mileage")));
    for (int i = 0; i < rs.recordCount(); ++i)
        out << rs.rowAt(i)[field].get<std::int32_t>();
    return out;
}

} // namespace

void TestRecordset::keysAreTakenOnlyWhileCurrent_data()
{
    // What happens between the reading of one record set's keys and the opening of another
    // one, offered those keys.
    QTest::addColumn<QString>("between");
    // Each row: what happens in between, the source opened next, and whether it ends up holding
    // one of the offered keysets.
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("taken");
    const QString gas = QStringLiteral("Gas");
    const QString byMileage = QStringLiteral("SELECT * FROM Gas ORDER BY Mileage DESC");
    QTest::newRow("nothing") << "" << gas << true;
    QTest::newRow("nothing, a query") << "" << byMileage << true;
    QTest::newRow("a row added through the connection") << "add" << gas << false;
    QTest::newRow("a row deleted through the connection") << "delete" << gas << false;
    QTest::newRow("a table made through the connection") << "create" << gas << false;
    QTest::newRow("a row moved by another connection") << "move elsewhere" << gas << false;
    QTest::newRow("a row added by another program") << "other program" << gas << false;
    QTest::newRow("a column added by another connection") << "add column" << gas << false;
    QTest::newRow("a column added by another connection, a query") << "add column" << byMileage << false;
    // The query with its last five characters, " DESC", removed: the same rows in the other order,
    // so different source text.
    QTest::newRow("another query") << "" << byMileage.left(byMileage.size() - 5) << false;
    // The same file, but a new connection object is passed in place of the shared one.
    QTest::newRow("another connection to the file") << "other connection" << gas << false;
}

void TestRecordset::keysAreTakenOnlyWhileCurrent()
{
    QFETCH(QString, between);
    QFETCH(QString, source);
    QFETCH(bool, taken);
    addFuel(day(2026, 1, 1), 45000, 10);
    addFuel(day(2026, 1, 15), 45300, 12);
    addFuel(day(2026, 2, 1), 45610, 11);
    Recordset first(m_db, QStringLiteral("SELECT * FROM Gas ORDER BY Mileage DESC"), RecordsetType::Dynaset);
    Recordset firstOverTable(m_db, QStringLiteral("Gas"), RecordsetType::Dynaset);
    // Replaced only in the "other connection" case; every other case opens the taker on the shared
    // connection.
    std::shared_ptr<Database> db = m_db;

    if (between == QLatin1String("add")) {
        addFuel(day(2025, 12, 1), 44000, 10);
    } else if (between == QLatin1String("delete")) {
        GV_TRY(m_db->execute(QStringLiteral("DELETE FROM Gas WHERE Mileage = 45300")));
    } else if (between == QLatin1String("create")) {
        GV_TRY(m_db->execute(QStringLiteral("CREATE TABLE more (x LONG)")));
    } else if (between == QLatin1String("move elsewhere")) {
        auto other = Database::open(file());
        GV_TRY(other->execute(QStringLiteral("UPDATE Gas SET date = '2027-01-01 00:00:00' WHERE Mileage = 45000")));
    } else if (between == QLatin1String("other program")) {
        // Runs the sqlite3 command-line program, which must be found on the path, as a separate
        // process writing to the file.
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {file(), QStringLiteral("INSERT INTO Gas (date, Mileage) "
                                                                         "VALUES ('2025-12-01 00:00:00', 44000)")});
        QVERIFY(shell.waitForFinished(10000));
        QCOMPARE(shell.exitCode(), 0);
    } else if (between == QLatin1String("other connection")) {
        GV_TRY(db = Database::open(file()));
    } else if (between == QLatin1String("add column")) {
        auto other = Database::open(file());
        GV_TRY(other->execute(QStringLiteral("ALTER TABLE Gas ADD COLUMN Note TEXT")));
    }

    std::optional<Recordset> taker;
    // The offered list begins with a null entry, which must be passed over; it offers both the
    // query and the plain table.
    GV_TRY(taker.emplace(db, source, RecordsetType::Dynaset, std::initializer_list<const Recordset *>{nullptr, &first, &firstOverTable}));
    // Either offered keyset counts, since the source may match the query or the table.
    QCOMPARE(taker->holdsKeysetOf(first) || taker->holdsKeysetOf(firstOverTable), taken);
    Recordset fresh(m_db, source, RecordsetType::Dynaset);
    // Whatever was taken, the rows must match a fresh opening, and the first row is current.
    QCOMPARE(mileages(*taker), mileages(fresh));
    QCOMPARE(taker->position(), 0);
    // It knows the source's fields as they are now, and writes a new row with them.
    auto names = [](const Recordset &rs) {
        QStringList out;
        for (const ColumnInfo &f : rs.fields())
            out << f.name + u' ' + QString::number(static_cast<int>(f.type));
        return out;
    };
    QCOMPARE(names(*taker), names(fresh));
    GV_TRY(taker->addNew());
    GV_TRY(taker->setValue(QStringLiteral("date"), Value(day(2026, 3, 1))));
    GV_TRY(taker->setValue(QStringLiteral("Mileage"), Value(46000)));
    GV_TRY(taker->update());
    // A Gas record set opened after the write counts one row more than the fresh one did.
    QCOMPARE(mileages(Recordset(m_db, QStringLiteral("Gas"), RecordsetType::Dynaset)).size(), mileages(fresh).size() + 1);
}

void TestRecordset::sharedKeysChangeApart()
{
    // Two record sets holding one list of keys: whatever one of them adds or deletes leaves
    // the other's rows as they were, until it reads its keys again.
    addFuel(day(2026, 1, 1), 45000, 10);
    addFuel(day(2026, 1, 15), 45300, 12);
    Recordset data2(m_db, QStringLiteral("Gas"), RecordsetType::Dynaset);
    Recordset data4(m_db, QStringLiteral("Gas"), RecordsetType::Dynaset, {&data2});
    QVERIFY(data4.holdsKeysetOf(data2));

    GV_TRY(data2.addNew());
    GV_TRY(data2.setValue(QStringLiteral("date"), Value(day(2026, 2, 1))));
    GV_TRY(data2.setValue(QStringLiteral("Mileage"), Value(45610)));
    GV_TRY(data2.update());
    // The add through data2 ends the sharing: data4 keeps its two keys while data2 lists three.
    QVERIFY(!data4.holdsKeysetOf(data2));
    QCOMPARE(mileages(data2), (QList<int>{45000, 45300, 45610}));
    QCOMPARE(mileages(data4), (QList<int>{45000, 45300}));

    // This deletes 45000, data4's current first row, from the file; data2 keeps all three keys.
    GV_TRY(data4.deleteCurrent());
    QCOMPARE(mileages(data4), QList<int>{45300});
    QCOMPARE(data2.recordCount(), 3);
    data2.forgetRow(0);
    QVERIFY(data2.isDeletedAt(0)); // gone from the file, still in its keys until read again

    // Written through the connection since: a third one reads its own keys.
    Recordset again(m_db, QStringLiteral("Gas"), RecordsetType::Dynaset, {&data2, &data4});
    QVERIFY(!again.holdsKeysetOf(data2) && !again.holdsKeysetOf(data4));
    QCOMPARE(mileages(again), (QList<int>{45300, 45610}));
    // The requery reads data4's keys anew, taking in data2's 45610 and leaving out the deleted
    // 45000.
    GV_TRY(data4.requery());
    QCOMPARE(mileages(data4), (QList<int>{45300, 45610}));
}

void TestRecordset::refreshKeepsTheConnectionToTheSameFile_data()
{
    // "read-only" is no file name: that case keeps the name and makes the file read-only instead.
    QTest::addColumn<QString>("name"); // the database name at the second refresh
    QTest::addColumn<bool>("sameConnection");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("the same name") << "log.gvl" << true << false;
    QTest::newRow("a bare name from the current folder") << "./log.gvl" << true << false;
    QTest::newRow("a symbolic link") << "symlink.gvl" << true << false;
    QTest::newRow("a hard link") << "hardlink.gvl" << true << false;
    QTest::newRow("another file") << "copy.gvl" << false << false;
    QTest::newRow("the same name, the file made read-only since") << "read-only" << false << true;
}

void TestRecordset::refreshKeepsTheConnectionToTheSameFile()
{
    QFETCH(QString, name);
    QFETCH(bool, sameConnection);
    QFETCH(bool, readOnly);
    addFuel(day(2026, 1, 1), 45000, 10);
    // The copy is taken after the first row only, so it lists 45000 alone; the links point at the
    // original.
    QVERIFY(QFile::copy(file(), file(QStringLiteral("copy.gvl"))));
    QVERIFY(QFile::link(file(), file(QStringLiteral("symlink.gvl"))));
    // POSIX link() makes the hard link; it returns 0 on success.
    QVERIFY(::link(QFile::encodeName(file()).constData(), QFile::encodeName(file(QStringLiteral("hardlink.gvl"))).constData()) == 0);
    addFuel(day(2026, 1, 15), 45300, 12); // not in the copy
    const QString previousDir = QDir::currentPath();
    // "./log.gvl" must resolve inside the test's folder; the scope guard puts the old folder back
    // on every way out.
    QDir::setCurrent(m_dir->path());
    auto restoreDir = qScopeGuard([&] { QDir::setCurrent(previousDir); });

    DataSource data(QStringLiteral("Data2"));
    data.setRecordSource(QStringLiteral("Gas"));
    data.setDatabaseName(file());
    GV_TRY(data.refresh());
    const std::shared_ptr<Database> before = data.recordset()->database();
    // Moved to the last row so the check below shows the refresh starts again at row 0.
    GV_TRY(data.recordset()->moveLast());
    if (name == QLatin1String("read-only"))
        QVERIFY(QFile::setPermissions(file(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    else
        data.setDatabaseName(name);
    GV_TRY(data.refresh());

    // The same file under a link or a relative name keeps the connection object; a copy, or the
    // file turned read-only, gets a new one.
    QCOMPARE(data.recordset()->database() == before, sameConnection);
    QCOMPARE(data.recordset()->database()->isReadOnly(), readOnly);
    QCOMPARE(data.recordset()->position(), 0);
    QCOMPARE(mileages(*data.recordset()), name == QLatin1String("copy.gvl") ? QList<int>{45000} : (QList<int>{45000, 45300}));
}

void TestRecordset::refreshOfAFileEmptiedSinceFails()
{
    // Emptied in place by another program, the file is still the one the connection is on, but
    // it is no database any more: it fails as it would for a fresh opening, and the source
    // keeps what it had.
    addFuel(day(2026, 1, 1), 45000, 10);
    DataSource data(QStringLiteral("Data2"));
    data.setRecordSource(QStringLiteral("Gas"));
    data.setDatabaseName(file());
    GV_TRY(data.refresh());
    Recordset *before = data.recordset();
    // Cut to zero bytes while the connection is still open on it.
    QVERIFY(QFile::resize(file(), 0));
    GV_EXPECT_ERROR(Err::UnrecognizedFormat, data.refresh());
    QCOMPARE(data.recordset(), before);
}

// Runs the tests with a QCoreApplication, no GUI needed, then the moc output for the Q_OBJECT
// class is included.
QTEST_GUILESS_MAIN(TestRecordset)
#include "tst_recordset.moc"
