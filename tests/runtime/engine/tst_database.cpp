// Opening and creating database files: only existing files open, nothing is ever created or
// changed by a failed open, and a new file appears whole or not at all.
#include "runtime/engine/database.h"
#include "support/testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

#include <unistd.h>

using namespace garvelo;
using namespace std::chrono_literals;

namespace {

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void makeSample(Database &db)
{
    db.execute(QStringLiteral("CREATE TABLE t (n LONG CONSTRAINT n CHECK (typeof(n) = 'integer'), "
                              "k TEXT(5) UNIQUE)"));
    db.execute(QStringLiteral("INSERT INTO t VALUES (1, 'a')"));
}

} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void openRefusals_data();
    void openRefusals();
    void openExisting();
    void readOnlyFileOpensForReading();
    void lockedByAnotherProcess();
    void createRefusesExistingFile();
    void createIsAllOrNothing();
    void createRefusals_data();
    void createRefusals();
    void engineRefusalsCarryNumbers();
    void refusalNamesItsField_data();
    void refusalNamesItsField();
    void transactionRollsBack();
    void statementOutlivesItsDatabaseObject();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void TestDatabase::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestDatabase::openRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // "<dir>" for a folder, "<none>" for no file
    QTest::addColumn<int>("error");
    QTest::newRow("missing file") << "missing.gvl" << QByteArray("<none>") << Err::FileNotFound;
    QTest::newRow("empty file") << "empty.gvl" << QByteArray() << Err::UnrecognizedFormat;
    QTest::newRow("text file renamed") << "notes.gvl" << QByteArray("Oil change at 45000 miles\n").repeated(200)
                                       << Err::UnrecognizedFormat;
    QTest::newRow("folder") << "folder.gvl" << QByteArray("<dir>") << Err::InvalidPath;
    QTest::newRow("name with hash and query") << "a#b?c.gvl" << QByteArray("<none>") << Err::FileNotFound;
}

void TestDatabase::openRefusals()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, error);
    const QString file = path(name);
    if (content == "<dir>")
        QVERIFY(QDir().mkdir(file));
    else if (content != "<none>")
        writeFile(file, content);
    const QByteArray before = fileHash(file);
    const QStringList entriesBefore = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    GV_EXPECT_ERROR(error, Database::open(file));

    // Nothing created, nothing changed, no journal left behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entriesBefore);
    QCOMPARE(fileHash(file), before);
}

void TestDatabase::openExisting()
{
    GV_TRY(Database::createAtomically(path("a.gvl"), makeSample));
    std::shared_ptr<Database> db;
    GV_TRY(db = Database::open(path("a.gvl")));
    QVERIFY(!db->isReadOnly());
    QCOMPARE(db->tableName(QStringLiteral("T")), QStringLiteral("t"));
    GV_EXPECT_ERROR(Err::TableNotFound, db->tableName(QStringLiteral("auto3")));
    const auto cols = db->columns(QStringLiteral("t"));
    QCOMPARE(cols.size(), size_t(2));
    QCOMPARE(cols[0].type, ColumnType::Long);
    QCOMPARE(cols[1].type, ColumnType::Text);
    QCOMPARE(cols[1].maxLength, 5);
    // A bare name is looked for in the current directory.
    const QString here = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    std::shared_ptr<Database> bare;
    GV_TRY(bare = Database::open(QStringLiteral("a.gvl")));
    QDir::setCurrent(here);
    QCOMPARE(bare->path(), path("a.gvl"));
}

void TestDatabase::readOnlyFileOpensForReading()
{
    GV_TRY(Database::createAtomically(path("ro.gvl"), makeSample));
    QVERIFY(QFile::setPermissions(path("ro.gvl"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = fileHash(path("ro.gvl"));
    std::shared_ptr<Database> db;
    GV_TRY(db = Database::open(path("ro.gvl")));
    QVERIFY(db->isReadOnly());
    Statement count = db->prepare(QStringLiteral("SELECT count(*) FROM t"));
    QVERIFY(count.step());
    QCOMPARE(count.int64(0), 1);
    GV_EXPECT_ERROR(Err::ReadOnly, db->execute(QStringLiteral("INSERT INTO t VALUES (2, 'b')")));
    db.reset();
    QCOMPARE(fileHash(path("ro.gvl")), before);
}

void TestDatabase::lockedByAnotherProcess()
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QSKIP("the sqlite3 shell is not installed");
    GV_TRY(Database::createAtomically(path("locked.gvl"), makeSample));
    // Another program holds the file in an open write transaction.
    QProcess other;
    other.start(QStringLiteral("sqlite3"), {path("locked.gvl")});
    QVERIFY(other.waitForStarted());
    other.write("BEGIN EXCLUSIVE; INSERT INTO t VALUES (5, 'x'); SELECT 'held';\n");
    QVERIFY(other.waitForReadyRead(5000));
    QCOMPARE(other.readAllStandardOutput().trimmed(), QByteArray("held"));

    GV_EXPECT_ERROR(Err::CannotOpenOrLocked, Database::open(path("locked.gvl"), 200ms));

    other.write("ROLLBACK;\n.quit\n");
    QVERIFY(other.waitForFinished(5000));
    std::shared_ptr<Database> db;
    GV_TRY(db = Database::open(path("locked.gvl"), 200ms));
    Statement count = db->prepare(QStringLiteral("SELECT count(*) FROM t"));
    QVERIFY(count.step());
    QCOMPARE(count.int64(0), 1);
}

void TestDatabase::createRefusesExistingFile()
{
    writeFile(path("keep.gvl"), "precious");
    bool built = false;
    GV_EXPECT_ERROR(Err::DatabaseExists, Database::createAtomically(path("keep.gvl"), [&](Database &) { built = true; }));
    QVERIFY(!built);
    QFile f(path("keep.gvl"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("precious"));
}

void TestDatabase::createIsAllOrNothing()
{
    // A build that fails half-way leaves no file and no temporary behind.
    GV_EXPECT_ERROR(Err::ReservedError, Database::createAtomically(path("half.gvl"), [](Database &db) {
                        db.execute(QStringLiteral("CREATE TABLE a (x)"));
                        db.execute(QStringLiteral("CREATE TABLE a (x)"));
                    }));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    GV_TRY(Database::createAtomically(path("whole.gvl"), makeSample));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("whole.gvl")});
    const QFileInfo info(path("whole.gvl"));
    QVERIFY(info.permissions() & QFile::ReadOwner);
    QVERIFY(info.permissions() & QFile::WriteOwner);
}

void TestDatabase::createRefusals_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("error");
    QTest::newRow("missing folder") << "nowhere/new.gvl" << Err::InvalidPath;
    QTest::newRow("name too long") << QString(300, u'n') + QStringLiteral(".gvl") << Err::InvalidPath;
    QTest::newRow("folder that cannot be written") << "<unwritable>" << Err::CannotOpenOrLocked;
}

void TestDatabase::createRefusals()
{
    QFETCH(QString, where);
    QFETCH(int, error);
    QString target = path(where);
    if (where == QLatin1String("<unwritable>")) {
        if (::geteuid() == 0) {
            target = QStringLiteral("/sys/new.gvl"); // refused even to the superuser
        } else {
            QVERIFY(QDir().mkdir(path("locked")));
            QVERIFY(QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner));
            target = path("locked/new.gvl");
        }
    }
    GV_EXPECT_ERROR(error, Database::createAtomically(target, makeSample));
    QVERIFY(!QFileInfo::exists(target));
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestDatabase::engineRefusalsCarryNumbers()
{
    GV_TRY(Database::createAtomically(path("e.gvl"), makeSample));
    auto db = Database::open(path("e.gvl"));
    GV_EXPECT_ERROR(Err::DuplicateValue, db->execute(QStringLiteral("INSERT INTO t VALUES (2, 'a')")));
    GV_EXPECT_ERROR(Err::TypeMismatch, db->execute(QStringLiteral("INSERT INTO t VALUES ('two', 'b')")));
    GV_EXPECT_ERROR(Err::TableNotFound, db->execute(QStringLiteral("SELECT * FROM absent")));
}

void TestDatabase::refusalNamesItsField_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("field");
    QTest::newRow("check") << "INSERT INTO t VALUES ('two', 'b')" << Err::TypeMismatch << "n";
    QTest::newRow("unique") << "INSERT INTO t VALUES (2, 'a')" << Err::DuplicateValue << "k";
    QTest::newRow("not null") << "INSERT INTO u VALUES (NULL)" << Err::EmptyKey << "d";
    QTest::newRow("unique over two columns") << "INSERT INTO w VALUES (1, 2), (1, 2)" << Err::DuplicateValue << "a";
    QTest::newRow("no constraint") << "SELECT * FROM absent" << Err::TableNotFound << "";
}

void TestDatabase::refusalNamesItsField()
{
    QFETCH(QString, sql);
    QFETCH(int, error);
    QFETCH(QString, field);
    GV_TRY(Database::createAtomically(path("e.gvl"), [](Database &db) {
        makeSample(db);
        db.execute(QStringLiteral("CREATE TABLE u (d DATETIME NOT NULL); CREATE TABLE w (a LONG, b LONG, UNIQUE (a, b))"));
    }));
    auto db = Database::open(path("e.gvl"));
    std::optional<RuntimeError> refusal;
    try {
        db->execute(sql);
    } catch (const RuntimeError &e) {
        refusal = e;
    }
    QVERIFY2(refusal, "the engine took what it must refuse");
    QCOMPARE(refusal->number(), error);
    // The field travels in the error; users read its name, developers the engine's words and
    // the statement.
    QCOMPARE(refusal->field(), field);
    if (!field.isEmpty())
        QVERIFY2(refusal->description().contains(QLatin1Char('\'') + field + QLatin1Char('\'')),
                 qPrintable(refusal->description()));
    QVERIFY2(refusal->detail().contains(sql), qPrintable(refusal->detail()));
}

void TestDatabase::transactionRollsBack()
{
    GV_TRY(Database::createAtomically(path("tx.gvl"), makeSample));
    auto db = Database::open(path("tx.gvl"));
    try {
        Database::Transaction tx(*db);
        db->execute(QStringLiteral("INSERT INTO t VALUES (2, 'b')"));
        db->execute(QStringLiteral("INSERT INTO t VALUES (3, 'b')")); // duplicate: raises
        tx.commit();
    } catch (const RuntimeError &e) {
        QCOMPARE(e.number(), Err::DuplicateValue);
    }
    Statement count = db->prepare(QStringLiteral("SELECT count(*) FROM t"));
    QVERIFY(count.step());
    QCOMPARE(count.int64(0), 1);
}

void TestDatabase::statementOutlivesItsDatabaseObject()
{
    // A statement left over after its Database object is gone finds its connection through
    // the engine, which keeps it until the last statement is finalized: using the statement
    // then is refused as a misuse, raised like any refusal, never a read of freed memory.
    GV_TRY(Database::createAtomically(path("s.gvl"), makeSample));
    auto db = Database::open(path("s.gvl"));
    Statement refused = db->prepare(QStringLiteral("INSERT INTO t VALUES ('two', 'b')"));
    db.reset();
    GV_EXPECT_ERROR(Err::ReservedError, refused.run());
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
