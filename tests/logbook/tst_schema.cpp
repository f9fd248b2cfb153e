// The logbook format: exactly its tables, columns, types and indexes, and a file that itself
// refuses every value that does not fit, whichever program writes it.
#include "logbook/schema.h"
#include "support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>

using namespace garvelo;

namespace {

// Runs sql and returns one string per result row, its cells joined with '|'. arg is bound to ?1
// only when one was passed; the default is a null QString, which binds nothing.
QStringList strings(Database &db, const QString &sql, const QString &arg = QString())
{
    Statement st = db.prepare(sql);
    if (!arg.isNull())
        st.bind(1, Value(arg));
    QStringList out;
    while (st.step()) {
        QStringList cells;
        for (int i = 0; i < st.columnCount(); ++i)
            cells << st.text(i);
        out << cells.join(u'|');
    }
    return out;
}

} // namespace

// Each test opens a newly created logbook through m_dir and m_db, and checks what SQLite itself
// reports about the file or refuses.
class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void tablesAndColumns_data();
    void tablesAndColumns();
    void indexes();
    void fileIsMarkedAndEmpty();
    void fileRefusesWhatDoesNotFit_data();
    void fileRefusesWhatDoesNotFit();
    void fuelDateIsUniqueAndRequired();
    void maintenanceRowsMayRepeat();
    void createNeverOverwrites();
    void servicesFile();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<Database> m_db;
};

// A fresh file per test function, so rows inserted by one test never reach another.
void TestSchema::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    GV_TRY(logbook::createLogbookFile(m_dir->filePath(QStringLiteral("van.gvl"))));
    GV_TRY(m_db = Database::open(m_dir->filePath(QStringLiteral("van.gvl"))));
}

void TestSchema::tablesAndColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns"); // name|declared type|not null|pk
    QTest::newRow("GVL Setup") << "GVL Setup"
                               << QStringList{"Auto1 name|TEXT(20)|0|0", "Auto2 name|TEXT(20)|0|0",
                                              "user name|TEXT(40)|0|0", "company name|TEXT(40)|0|0"};
    QTest::newRow("auto3") << "auto3"
                           << QStringList{"Mileage|LONG|0|0",     "date|DATETIME|0|0",    "service type|TEXT(15)|0|0",
                                          "description|TEXT(80)|0|0", "amount|CURRENCY|0|0", "performed|TEXT(30)|0|0"};
    QTest::newRow("Gas") << "Gas"
                         << QStringList{"date|DATETIME|1|1",       "Mileage|LONG|0|0",     "Gallons|LONG|0|0",
                                        "CostPerGallon|CURRENCY|0|0", "LastMileage|LONG|0|0", "MPG|LONG|0|0"};
    QTest::newRow("svc performed") << "svc performed" << QStringList{"performed|TEXT(30)|0|0"};
}

void TestSchema::tablesAndColumns()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QCOMPARE(strings(*m_db, QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1) ORDER BY cid"),
                     table),
             columns);
    // Checked on every row, so an extra or missing table fails all of them. The names sort
    // bytewise, so "GVL Setup" comes before "Gas" ('V' < 'a') and uppercase names come before
    // "auto3".
    QCOMPARE(strings(*m_db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name")),
             (QStringList{"GVL Setup", "Gas", "auto3", "svc performed"}));
}

void TestSchema::indexes()
{
    // name|unique|origin(c = CREATE INDEX, pk = primary key)|columns
    auto describe = [this](const QString &table) {
        QStringList out;
        for (const QString &row : strings(*m_db, QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?1) "
                                                                "ORDER BY name"),
                                          table)) {
            const QString name = row.section(u'|', 0, 0);
            out << row + u'|'
                       + strings(*m_db, QStringLiteral("SELECT name FROM pragma_index_info(?1) ORDER BY seqno"), name)
                             .join(u',');
        }
        return out;
    };
    // Both auto3 indexes allow repeats; Gas's one index comes only from its primary key.
    QCOMPARE(describe(QStringLiteral("auto3")), (QStringList{"autoidx|0|c|date,Mileage", "date|0|c|date"}));
    QCOMPARE(describe(QStringLiteral("Gas")), (QStringList{"sqlite_autoindex_Gas_1|1|pk|date"}));
    QCOMPARE(describe(QStringLiteral("GVL Setup")), QStringList());
    QCOMPARE(describe(QStringLiteral("svc performed")), QStringList());
}

void TestSchema::fileIsMarkedAndEmpty()
{
    // The file is marked with the logbook's application id and format version 1, and every table
    // starts empty.
    QCOMPARE(strings(*m_db, QStringLiteral("PRAGMA application_id")),
             QStringList{QString::number(logbook::LogbookApplicationId)});
    QCOMPARE(strings(*m_db, QStringLiteral("PRAGMA user_version")), QStringList{QStringLiteral("1")});
    for (const char *t : {"auto3", "Gas", "GVL Setup", "svc performed"})
        QCOMPARE(strings(*m_db, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(t))), QStringList{"0"});
}

void TestSchema::fileRefusesWhatDoesNotFit_data()
{
    // error is the expected code, with 0 for an insert that must succeed.
    QTest::addColumn<QString>("insert");
    QTest::addColumn<int>("error");
    const QString a = QStringLiteral("INSERT INTO auto3 (Mileage, date, \"service type\", description, amount, performed) ");
    QTest::newRow("valid row") << a + "VALUES (45000, '2026-01-05 00:00:00', 'Scheduled', 'Oil', 125000, 'Oil')" << 0;
    QTest::newRow("mileage text") << a + "VALUES ('lots', NULL, NULL, NULL, NULL, NULL)" << Err::TypeMismatch;
    QTest::newRow("mileage fraction") << a + "VALUES (1.5, NULL, NULL, NULL, NULL, NULL)" << Err::TypeMismatch;
    // 2147483648 is one past the largest 32-bit signed value, and -2147483649 is one below the
    // smallest, so LONG holds exactly the 32-bit range.
    QTest::newRow("mileage over 32 bits") << a + "VALUES (2147483648, NULL, NULL, NULL, NULL, NULL)" << Err::TypeMismatch;
    QTest::newRow("mileage under 32 bits") << a + "VALUES (-2147483649, NULL, NULL, NULL, NULL, NULL)" << Err::TypeMismatch;
    QTest::newRow("date that does not exist") << a + "VALUES (NULL, '2026-02-30 00:00:00', NULL, NULL, NULL, NULL)"
                                              << Err::TypeMismatch;
    // A date is accepted only as a real calendar date with a time of day written as text; a date
    // without time, a word, a number or hour 24 are all refused.
    QTest::newRow("date without time") << a + "VALUES (NULL, '2024-01-05', NULL, NULL, NULL, NULL)" << Err::TypeMismatch;
    QTest::newRow("date word") << a + "VALUES (NULL, 'now', NULL, NULL, NULL, NULL)" << Err::TypeMismatch;
    QTest::newRow("date number") << a + "VALUES (NULL, 2460000.5, NULL, NULL, NULL, NULL)" << Err::TypeMismatch;
    QTest::newRow("date bad hour") << a + "VALUES (NULL, '2026-01-05 24:00:00', NULL, NULL, NULL, NULL)"
                                   << Err::TypeMismatch;
    QTest::newRow("service type 16 chars") << a + "VALUES (NULL, NULL, 'abcdefghijklmnop', NULL, NULL, NULL)"
                                           << Err::TypeMismatch;
    QTest::newRow("description 81 chars") << a + QStringLiteral("VALUES (NULL, NULL, NULL, '%1', NULL, NULL)").arg(QString(81, u'd'))
                                          << Err::TypeMismatch;
    QTest::newRow("performed 31 chars") << a + QStringLiteral("VALUES (NULL, NULL, NULL, NULL, NULL, '%1')").arg(QString(31, u'p'))
                                        << Err::TypeMismatch;
    // CURRENCY holds the raw integer (125000 in the valid row), so a fractional number or text is
    // refused.
    QTest::newRow("amount real") << a + "VALUES (NULL, NULL, NULL, NULL, 1.5, NULL)" << Err::TypeMismatch;
    QTest::newRow("amount text") << a + "VALUES (NULL, NULL, NULL, NULL, 'ten', NULL)" << Err::TypeMismatch;
    // No auto3 column is NOT NULL, so a row of all nulls is stored.
    QTest::newRow("empty row") << a + "VALUES (NULL, NULL, NULL, NULL, NULL, NULL)" << 0;
    QTest::newRow("gallons text") << QString("INSERT INTO Gas (date, Gallons) VALUES ('2026-01-05 00:00:00', 'x')")
                                  << Err::TypeMismatch;
    QTest::newRow("setup name 21 chars") << QStringLiteral("INSERT INTO \"GVL Setup\" (\"Auto1 name\") VALUES ('%1')")
                                                .arg(QString(21, u'n'))
                                         << Err::TypeMismatch;
}

void TestSchema::fileRefusesWhatDoesNotFit()
{
    QFETCH(QString, insert);
    QFETCH(int, error);
    // Sums the rows of the three tables these inserts write to, so one figure shows whether any
    // row was added.
    const QString countAll = QStringLiteral(
        "SELECT (SELECT count(*) FROM auto3) + (SELECT count(*) FROM Gas) + (SELECT count(*) FROM \"GVL Setup\")");
    const QStringList before = strings(*m_db, countAll);
    if (error) {
        GV_EXPECT_ERROR(error, m_db->execute(insert));
        // A refused insert must leave the count as it was, not store a partial row.
        QCOMPARE(strings(*m_db, countAll), before);
    } else {
        GV_TRY(m_db->execute(insert));
        QCOMPARE(strings(*m_db, countAll).value(0).toInt(), before.value(0).toInt() + 1);
    }
}

// Gas.date is the primary key: a second row for the same date is a DuplicateValue, and leaving it
// out is EmptyKey. The date includes the time, so the same day at 08:00 is a distinct key and two
// rows remain.
void TestSchema::fuelDateIsUniqueAndRequired()
{
    GV_TRY(m_db->execute(QStringLiteral("INSERT INTO Gas (date, Mileage) VALUES ('2026-01-05 00:00:00', 45000)")));
    GV_EXPECT_ERROR(Err::DuplicateValue,
                    m_db->execute(QStringLiteral("INSERT INTO Gas (date, Mileage) VALUES ('2026-01-05 00:00:00', 45300)")));
    GV_EXPECT_ERROR(Err::EmptyKey, m_db->execute(QStringLiteral("INSERT INTO Gas (Mileage) VALUES (45300)")));
    // The same day at another time is another date value.
    GV_TRY(m_db->execute(QStringLiteral("INSERT INTO Gas (date) VALUES ('2026-01-05 08:00:00')")));
    QCOMPARE(strings(*m_db, QStringLiteral("SELECT count(*) FROM Gas")), QStringList{"2"});
}

// auto3 has no unique index, so two identical entries are both kept.
void TestSchema::maintenanceRowsMayRepeat()
{
    const QString row = QStringLiteral("INSERT INTO auto3 (Mileage, date) VALUES (45000, '2026-01-05 00:00:00')");
    GV_TRY(m_db->execute(row));
    GV_TRY(m_db->execute(row));
    QCOMPARE(strings(*m_db, QStringLiteral("SELECT count(*) FROM auto3")), QStringList{"2"});
}

// The connection is closed before the create is tried again. createLogbookFile must then fail with
// DatabaseExists and leave the existing row in the file.
void TestSchema::createNeverOverwrites()
{
    GV_TRY(m_db->execute(QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (1)")));
    m_db.reset();
    GV_EXPECT_ERROR(Err::DatabaseExists, logbook::createLogbookFile(m_dir->filePath(QStringLiteral("van.gvl"))));
    auto db = Database::open(m_dir->filePath(QStringLiteral("van.gvl")));
    QCOMPARE(strings(*db, QStringLiteral("SELECT count(*) FROM auto3")), QStringList{"1"});
}

// The services are stored in the order given, and the file itself refuses a 31-character service
// against TEXT(30).
void TestSchema::servicesFile()
{
    const QString file = m_dir->filePath(QStringLiteral("services.gvb"));
    GV_TRY(logbook::createServicesFile(file, {QStringLiteral("Oil change"), QStringLiteral("Brakes")}));
    auto db = Database::open(file);
    QCOMPARE(strings(*db, QStringLiteral("SELECT performed FROM \"svc performed\" ORDER BY rowid")),
             (QStringList{"Oil change", "Brakes"}));
    QCOMPARE(strings(*db, QStringLiteral("SELECT type FROM pragma_table_info('svc performed')")), QStringList{"TEXT(30)"});
    GV_EXPECT_ERROR(Err::TypeMismatch, db->execute(QStringLiteral("INSERT INTO \"svc performed\" VALUES ('%1')")
                                                       .arg(QString(31, u's'))));
    // A list with a service longer than an entry can hold is refused whole: no file.
    const QString bad = m_dir->filePath(QStringLiteral("bad.gvb"));
    // The whole list is checked before anything is written, so one service that is too long means
    // no file at all, not a file holding "ok".
    GV_EXPECT_ERROR(Err::TextTooLong, logbook::createServicesFile(bad, {QStringLiteral("ok"), QString(31, u'x')}));
    QVERIFY(!QFileInfo::exists(bad));
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
