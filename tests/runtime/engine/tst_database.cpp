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

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>

#include <optional>

#include <csignal>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

using namespace garvelo;
using namespace std::chrono_literals;

namespace {

// Creates or truncates the file; a failed open fails the test from inside this helper.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Builds the sample every test starts from: table t with one row, (1, 'a'). Column n has a CHECK
// constraint, also named n, that takes only integers, and k is unique text of at most 5
// characters. Later tests therefore get TypeMismatch for a text n, DuplicateValue for a second
// 'a', and a maxLength of 5.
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
    void readSnapshotHoldsOneStateThenLetsGo();
    void statementOutlivesItsDatabaseObject();
    void writeRefusedOnceThePathLeadsElsewhere_data();
    void writeRefusedOnceThePathLeadsElsewhere();
    void readsGiveUpSoonWritesWaitAndSaySo();
    void folderMadeUnwritableIsNamed();
    void killedBuildLeavesNothingForLong_data();
    void killedBuildLeavesNothingForLong();
    void buildUnderWayIsNoLeftover();

private:
    // Made anew in init() before every test function and every data row, so each starts in an
    // empty folder; the folder listings compared below rely on that.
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
    // The row expects '#' and '?' to be taken as plain characters of the name, so the refusal is
    // the same FileNotFound as for any missing file.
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
    // Hidden entries are listed too, so a journal or temporary file left by the failed open would
    // show up.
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
    // The lookup ignores case and returns the name as stored: asked for 'T', it gives 't'.
    QCOMPARE(db->tableName(QStringLiteral("T")), QStringLiteral("t"));
    GV_EXPECT_ERROR(Err::TableNotFound, db->tableName(QStringLiteral("auto3")));
    const auto cols = db->columns(QStringLiteral("t"));
    QCOMPARE(cols.size(), size_t(2));
    // LONG and TEXT(5) in the CREATE TABLE come back as ColumnType::Long and as ColumnType::Text
    // with a maxLength of 5.
    QCOMPARE(cols[0].type, ColumnType::Long);
    QCOMPARE(cols[1].type, ColumnType::Text);
    QCOMPARE(cols[1].maxLength, 5);
    // A bare name is looked for in the current directory.
    const QString here = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    std::shared_ptr<Database> bare;
    GV_TRY(bare = Database::open(QStringLiteral("a.gvl")));
    // The current directory is restored before the comparison, so path() must already hold the
    // full path the bare name was resolved to.
    QDir::setCurrent(here);
    QCOMPARE(bare->path(), path("a.gvl"));
}

void TestDatabase::readOnlyFileOpensForReading()
{
    GV_TRY(Database::createAtomically(path("ro.gvl"), makeSample));
    // No one may write the file; open is expected to fall back to reading instead of refusing.
    QVERIFY(QFile::setPermissions(path("ro.gvl"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = fileHash(path("ro.gvl"));
    std::shared_ptr<Database> db;
    GV_TRY(db = Database::open(path("ro.gvl")));
    QVERIFY(db->isReadOnly());
    Statement count = db->prepare(QStringLiteral("SELECT count(*) FROM t"));
    QVERIFY(count.step());
    QCOMPARE(count.int64(0), 1);
    // Reads work, but a write is refused with Err::ReadOnly.
    GV_EXPECT_ERROR(Err::ReadOnly, db->execute(QStringLiteral("INSERT INTO t VALUES (2, 'b')")));
    db.reset();
    // Hashed after db.reset() closes the connection, so anything written on close would be caught.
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
    // BEGIN EXCLUSIVE takes the file's lock and keeps it. SELECT 'held' prints a line only after
    // that, so reading the line tells the test the lock is in place.
    other.write("BEGIN EXCLUSIVE; INSERT INTO t VALUES (5, 'x'); SELECT 'held';\n");
    QVERIFY(other.waitForReadyRead(5000));
    QCOMPARE(other.readAllStandardOutput().trimmed(), QByteArray("held"));

    // Open is given 200 ms to wait for the lock and is expected to fail itself, before any
    // statement of the test runs.
    GV_EXPECT_ERROR(Err::CannotOpenOrLocked, Database::open(path("locked.gvl"), 200ms));

    // ROLLBACK drops the shell's row (5, 'x'), so once the shell quits the file holds only the
    // sample row.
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
    // The builder must not run at all when the target exists, and the existing bytes stay as they
    // were.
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
                        // The second CREATE TABLE a fails, and the test expects that failure to
                        // surface as Err::ReservedError.
                        db.execute(QStringLiteral("CREATE TABLE a (x)"));
                    }));
    // After the failure the folder is empty: no half.gvl, no temporary build file and no journal.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    GV_TRY(Database::createAtomically(path("whole.gvl"), makeSample));
    // A successful build leaves exactly the target and nothing beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("whole.gvl")});
    const QFileInfo info(path("whole.gvl"));
    // The new file must be readable and writable by its owner.
    QVERIFY(info.permissions() & QFile::ReadOwner);
    QVERIFY(info.permissions() & QFile::WriteOwner);
}

void TestDatabase::createRefusals_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("error");
    QTest::newRow("missing folder") << "nowhere/new.gvl" << Err::InvalidPath;
    // 300 'n's plus '.gvl' make a 304-character name, longer than common file systems allow for
    // one name.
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
            // The owner gets read and search but no write, so no file can be made inside.
            QVERIFY(QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner));
            target = path("locked/new.gvl");
        }
    }
    GV_EXPECT_ERROR(error, Database::createAtomically(target, makeSample));
    QVERIFY(!QFileInfo::exists(target));
    // Gives write back so the temporary folder can be removed; on the other rows the folder does
    // not exist and the call just fails.
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestDatabase::engineRefusalsCarryNumbers()
{
    GV_TRY(Database::createAtomically(path("e.gvl"), makeSample));
    auto db = Database::open(path("e.gvl"));
    // A second 'a' breaks the unique k, a text n breaks the integer check, and a SELECT on a
    // missing table is refused as TableNotFound.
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
    // A NULL in the NOT NULL column d of table u is refused as Err::EmptyKey and names d.
    QTest::newRow("not null") << "INSERT INTO u VALUES (NULL)" << Err::EmptyKey << "d";
    // Two equal rows break the UNIQUE over (a, b); the row expects the field named to be a, the
    // first column of that constraint.
    QTest::newRow("unique over two columns") << "INSERT INTO w VALUES (1, 2), (1, 2)" << Err::DuplicateValue << "a";
    // An error with no constraint behind it carries an empty field.
    QTest::newRow("no constraint") << "SELECT * FROM absent" << Err::TableNotFound << "";
}

void TestDatabase::refusalNamesItsField()
{
    QFETCH(QString, sql);
    QFETCH(int, error);
    QFETCH(QString, field);
    GV_TRY(Database::createAtomically(path("e.gvl"), [](Database &db) {
        makeSample(db);
        // One execute call runs several statements separated by ';'.
        db.execute(QStringLiteral("CREATE TABLE u (d DATETIME NOT NULL); CREATE TABLE w (a LONG, b LONG, UNIQUE (a, b))"));
    }));
    auto db = Database::open(path("e.gvl"));
    // The error is copied out of the catch block so its parts can be compared after it.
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
    // When a field is named, the description quotes it in single quotes, as in 'n'.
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
        // The second insert throws before commit, so the transaction is left uncommitted; its
        // destructor is expected to undo the first insert, and the count below stays 1.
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

void TestDatabase::readSnapshotHoldsOneStateThenLetsGo()
{
    GV_TRY(Database::createAtomically(path("snap.gvl"), makeSample));
    auto db = Database::open(path("snap.gvl"));
    auto other = Database::open(path("snap.gvl"), 200ms);
    // Prepares a fresh statement on each call, so every count reads the file as it is at that
    // moment.
    auto count = [&db] {
        Statement st = db->prepare(QStringLiteral("SELECT count(*) FROM t"));
        st.step();
        return st.int64(0);
    };
    {
        // While the snapshot lives, the other connection's insert waits its 200 ms and is refused,
        // and the count seen through db stays 1.
        const Database::ReadSnapshot snapshot(*db);
        QCOMPARE(count(), 1);
        // No other program changes the rows under the walk...
        GV_EXPECT_ERROR(Err::CannotOpenOrLocked, other->execute(QStringLiteral("INSERT INTO t VALUES (2, 'b')")));
        QCOMPARE(count(), 1);
    }
    // ...and once it ends the file is free again.
    GV_TRY(other->execute(QStringLiteral("INSERT INTO t VALUES (2, 'b')")));
    QCOMPARE(count(), 2);
    // Ending the snapshot leaves db with no open transaction.
    QVERIFY(!db->inTransaction());

    // Inside a transaction of the connection it neither ends it nor loses its writes.
    {
        Database::Transaction tx(*db);
        db->execute(QStringLiteral("INSERT INTO t VALUES (3, 'c')"));
        {
            const Database::ReadSnapshot snapshot(*db);
            // The snapshot sees the transaction's own uncommitted row, so the count is 3, not 2.
            QCOMPARE(count(), 3);
        }
        // Ending the snapshot did not end the outer transaction; the commit then keeps row 3.
        QVERIFY(db->inTransaction());
        tx.commit();
    }
    QCOMPARE(count(), 3);
}

void TestDatabase::statementOutlivesItsDatabaseObject()
{
    // A statement left over after its Database object is gone finds its connection through
    // the engine, which keeps it until the last statement is finalized: using the statement
    // then is refused as a misuse, raised like any refusal, never a read of freed memory.
    GV_TRY(Database::createAtomically(path("s.gvl"), makeSample));
    auto db = Database::open(path("s.gvl"));
    Statement refused = db->prepare(QStringLiteral("INSERT INTO t VALUES ('two', 'b')"));
    // The Database object is destroyed while the statement still refers to its connection.
    db.reset();
    GV_EXPECT_ERROR(Err::ReservedError, refused.run());
}

void TestDatabase::writeRefusedOnceThePathLeadsElsewhere_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("says");
    // The untouched row expects no error at all: got stays 0.
    QTest::newRow("untouched") << "" << 0 << "";
    QTest::newRow("deleted") << "delete" << Err::FileNotFound << "deleted or moved";
    QTest::newRow("moved") << "move" << Err::FileNotFound << "deleted or moved";
    QTest::newRow("replaced by another file") << "replace" << Err::CannotOpenOrLocked << "replaced";
}

void TestDatabase::writeRefusedOnceThePathLeadsElsewhere()
{
    QFETCH(QString, change);
    QFETCH(int, error);
    QFETCH(QString, says);
    GV_TRY(Database::createAtomically(path("a.gvl"), makeSample));
    GV_TRY(Database::createAtomically(path("other.gvl"), makeSample));
    const QByteArray otherBefore = fileHash(path("other.gvl"));
    auto db = Database::open(path("a.gvl"));
    if (change == QLatin1String("delete"))
        QVERIFY(QFile::remove(path("a.gvl")));
    else if (change == QLatin1String("move"))
        QVERIFY(QFile::rename(path("a.gvl"), path("moved.gvl")));
    else if (change == QLatin1String("replace"))
        QVERIFY(::rename(QFile::encodeName(path("other.gvl")).constData(), QFile::encodeName(path("a.gvl")).constData()) == 0);

    int got = 0;
    QString text;
    try {
        Database::Transaction tx(*db);
        db->execute(QStringLiteral("INSERT INTO t VALUES (2, 'b')"));
        tx.commit();
    } catch (const RuntimeError &e) {
        got = e.number();
        text = e.description();
    }
    QCOMPARE(got, error);
    // The description must tell how the path changed and must not call the file read-only.
    QVERIFY2(text.contains(says) && !text.contains(QLatin1String("read-only")), qPrintable(text));
    if (change == QLatin1String("replace"))
        QCOMPARE(fileHash(path("a.gvl")), otherBefore); // the other file is untouched

    // A write that skips the check meets the engine's own refusal, told as what it is too.
    if (change == QLatin1String("delete") || change == QLatin1String("move")) {
        try {
            db->execute(QStringLiteral("INSERT INTO t VALUES (3, 'c')"));
            QFAIL("a write into a deleted or moved file was not refused");
        } catch (const RuntimeError &e) {
            // This message is expected to name all three changes in one phrase, unlike the checked
            // write above it.
            QCOMPARE(e.number(), Err::FileNotFound);
            QVERIFY2(e.description().contains(QLatin1String("deleted, moved or replaced")), qPrintable(e.description()));
        }
    }
}

void TestDatabase::folderMadeUnwritableIsNamed()
{
    // The folder of an open file is made unwritable: the journal cannot be made beside it.
    // The superuser writes anywhere, so then an ordinary user does it in a process of its own.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("car")));
    const QString folder = path("car");
    GV_TRY(Database::createAtomically(path("car/a.gvl"), makeSample));
    // Returns a code instead of failing the test, so it can run in this process or as a child's
    // exit status. 0 means the write was refused as ReadOnly with a message naming the folder; 10,
    // the folder could not be made unwritable; 11, the write went through; 12, another error
    // number; 13, the message leaves out the folder.
    auto scenario = [&]() -> int {
        try {
            auto db = Database::open(path("car/a.gvl"));
            // The permissions change after the open, so the file opens writable and only the later
            // write finds the folder closed.
            if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner))
                return 10;
            db->execute(QStringLiteral("INSERT INTO t VALUES (2, 'b')"));
            return 11; // written after all
        } catch (const RuntimeError &e) {
            if (e.number() != Err::ReadOnly)
                return 12;
            return e.description().contains(QLatin1String("folder")) ? 0 : 13;
        }
    };
    int outcome = 0;
    if (::geteuid() != 0) {
        outcome = scenario();
    } else {
        constexpr uid_t nobody = 65534;
        // The temporary folder, its subfolder and the file are handed to nobody, so the child
        // running as nobody can change the subfolder's permissions and open the file for writing.
        for (const QString &p : {m_dir->path(), folder, path("car/a.gvl")})
            QCOMPARE(::chown(QFile::encodeName(p).constData(), nobody, nobody), 0);
        const pid_t child = ::fork();
        // The group is dropped before the user, since after setuid the child could no longer
        // change its group; 20 reports that either step failed.
        if (child == 0)
            ::_exit(::setgid(nobody) == 0 && ::setuid(nobody) == 0 ? scenario() : 20);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        // The child's scenario code comes back as its exit status.
        outcome = WEXITSTATUS(status);
    }
    // Write permission is given back before the check, so the folder can be cleaned up even when
    // the outcome is wrong.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(outcome, 0);
    auto db = Database::open(path("car/a.gvl"));
    Statement count = db->prepare(QStringLiteral("SELECT count(*) FROM t"));
    QVERIFY(count.step());
    // The refused insert left only the sample's single row.
    QCOMPARE(count.int64(0), 1);
}

void TestDatabase::readsGiveUpSoonWritesWaitAndSaySo()
{
    GV_TRY(Database::createAtomically(path("held.gvl"), makeSample));
    int waits = 0;
    // The hook counts how often a write has to wait. The previous hook is returned here, and the
    // guard puts it back when the test ends, however it ends.
    const auto previous = Database::setWriteWaitHook([&waits] { ++waits; });
    const auto restore = qScopeGuard([&] { Database::setWriteWaitHook(previous); });

    // Another connection holds the file: first only its write lock, then all of it.
    auto other = Database::open(path("held.gvl"));
    // BEGIN IMMEDIATE takes only the write lock: others can still read, but no second writer can
    // start.
    other->execute(QStringLiteral("BEGIN IMMEDIATE"));
    constexpr auto writeWait = 1500ms;
    auto db = Database::open(path("held.gvl"), writeWait);
    Statement read = db->prepare(QStringLiteral("SELECT count(*) FROM t"));
    QVERIFY(read.step()); // reading goes on beside a writer
    // Resetting ends the read, so db holds no read lock while it tries to write.
    read.reset();

    QElapsedTimer clock;
    clock.start();
    GV_EXPECT_ERROR(Err::CannotOpenOrLocked, db->execute(QStringLiteral("INSERT INTO t VALUES (2, 'b')")));
    // The write waited the whole 1500 ms before giving up, with 50 ms of slack for the clock.
    QVERIFY2(clock.elapsed() >= writeWait.count() - 50, qPrintable(QString::number(clock.elapsed())));
    // It waited once, and the hook was told once.
    QCOMPARE(waits, 1);

    other->execute(QStringLiteral("COMMIT"));
    // BEGIN EXCLUSIVE now shuts out readers as well.
    other->execute(QStringLiteral("BEGIN EXCLUSIVE"));
    clock.restart();
    GV_EXPECT_ERROR(Err::CannotOpenOrLocked, read.step());
    // The read gave up well before a write would have, and nobody was told of a write.
    QVERIFY2(clock.elapsed() < writeWait.count() / 2, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(waits, 1);

    other->execute(QStringLiteral("ROLLBACK"));
    read.reset();
    // After the rollback, the reset statement reads again and still sees the single sample row.
    QVERIFY(read.step());
    QCOMPARE(read.int64(0), 1);
}

void TestDatabase::killedBuildLeavesNothingForLong_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // "<killed>": what a build killed half-way left
    QTest::addColumn<bool>("old");
    QTest::addColumn<bool>("held");
    // old backdates every file in the folder by an hour; held keeps an exclusive flock on the
    // leftover while the next build runs; removed says whether that build must delete it. For
    // example, the killed build that is old and unheld is removed, while the same file held, or
    // not backdated, is kept.
    QTest::addColumn<bool>("removed");
    QTest::newRow("killed build, old") << ".van.gvl-new-Ab12Cd" << QByteArray("<killed>") << true << false << true;
    QTest::newRow("killed before anything was written") << ".van.gvl-new-Ab12Cd" << QByteArray() << true << false << true;
    QTest::newRow("build under way elsewhere") << ".van.gvl-new-Ab12Cd" << QByteArray("<killed>") << true << true << false;
    QTest::newRow("just made") << ".van.gvl-new-Ab12Cd" << QByteArray("<killed>") << false << false << false;
    QTest::newRow("same name, not a database") << ".van.gvl-new-Ab12Cd" << QByteArray("my notes") << true << false << false;
    QTest::newRow("other hidden name") << ".van.gvl-new-Ab12Cd.bak" << QByteArray("<killed>") << true << false << false;
    QTest::newRow("not hidden") << "van.gvl-new-Ab12Cd" << QByteArray("<killed>") << true << false << false;
    QTest::newRow("journal without its file") << ".van.gvl-new-Ab12Cd-journal" << QByteArray("j") << true << false << true;
}

void TestDatabase::killedBuildLeavesNothingForLong()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, old);
    QFETCH(bool, held);
    QFETCH(bool, removed);

    QString leftover = path(name);
    if (content == "<killed>") {
        // A process making a file is killed in the middle of its build.
        const pid_t child = ::fork();
        if (child == 0) {
            try {
                Database::createAtomically(path("van.gvl"), [](Database &db) {
                    db.execute(QStringLiteral("BEGIN; CREATE TABLE t (x)"));
                    ::kill(::getpid(), SIGKILL);
                });
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // The child must have ended by the signal, not by reaching _exit.
        QVERIFY(WIFSIGNALED(status));
        const QStringList left = QDir(m_dir->path()).entryList({QStringLiteral(".van.gvl-new-*")}, QDir::Files | QDir::Hidden);
        // One file left must match the hidden temporary name: a dot, the target name, '-new-' and
        // six more characters.
        QVERIFY2(left.indexOf(QRegularExpression(QStringLiteral("^\\.van\\.gvl-new-......$"))) >= 0, qPrintable(left.join(u' ')));
        // The target itself was never made.
        QVERIFY(!QFileInfo::exists(path("van.gvl")));
        for (const QString &f : left)
            QVERIFY(QFile::rename(path(f), path(f).replace(QRegularExpression(QStringLiteral("-new-......")), QStringLiteral("-new-Ab12Cd"))));
        if (name != QLatin1String(".van.gvl-new-Ab12Cd"))
            QVERIFY(QFile::rename(path(".van.gvl-new-Ab12Cd"), leftover));
    } else {
        writeFile(leftover, content);
    }
    const QStringList madeHere = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString &f : madeHere) {
        if (old) {
            // Both access and modification time are set an hour before now.
            const struct utimbuf anHourAgo{std::time(nullptr) - 3600, std::time(nullptr) - 3600};
            QCOMPARE(::utime(QFile::encodeName(path(f)).constData(), &anHourAgo), 0);
        }
    }
    std::optional<QFile> holder;
    if (held) {
        holder.emplace(leftover);
        QVERIFY(holder->open(QIODevice::ReadWrite));
        // This process holds an exclusive flock on the leftover for the rest of the test; the row
        // expects the lock to keep the file.
        QCOMPARE(::flock(holder->handle(), LOCK_EX), 0);
    }

    // The next build in the folder clears away what is no longer anyone's.
    GV_TRY(Database::createAtomically(path("next.gvl"), makeSample));
    QCOMPARE(QFileInfo::exists(leftover), !removed);
    if (removed)
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("next.gvl")});
}

void TestDatabase::buildUnderWayIsNoLeftover()
{
    // A build that has run for a long while is still its maker's while the maker lives.
    GV_TRY(Database::createAtomically(path("slow.gvl"), [this](Database &db) {
        makeSample(db);
        const QStringList temps = QDir(m_dir->path()).entryList({QStringLiteral(".slow.gvl-new-*")}, QDir::Files | QDir::Hidden);
        // Inside the builder exactly one temporary build file exists: the one this build writes
        // to.
        QCOMPARE(temps.size(), 1);
        const struct utimbuf anHourAgo{std::time(nullptr) - 3600, std::time(nullptr) - 3600};
        // Backdated like an old leftover, the file must still survive an explicit sweep, because
        // its build is still running.
        QCOMPARE(::utime(QFile::encodeName(path(temps.first())).constData(), &anHourAgo), 0);
        Database::removeStaleBuildFiles(m_dir->path());
        QVERIFY(QFileInfo::exists(path(temps.first())));
    }));
    auto db = Database::open(path("slow.gvl"));
    Statement count = db->prepare(QStringLiteral("SELECT count(*) FROM t"));
    QVERIFY(count.step());
    // The build then completes normally, with its sample row.
    QCOMPARE(count.int64(0), 1);
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
