// File > New and File > Open as commands: what each makes, binds and names, and how each
// failure leaves the logbook in use bound, named and untouched.
#include "filecommandsfixture.h"
#include "logbook/filecommands.h"
#include "logbook/logbooksources.h"
#include "logbook/schema.h"
#include "runtime/dialogs/commondialog.h"
#include "support/scriptedfiledialog.h"
#include "support/scriptedmessagebox.h"
#include "support/testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QWidget>

#include <unistd.h>

using namespace garvelo;
using namespace garvelo::logbook;

// Each slot is one test. QtTest runs init before every test function and data row and cleanup
// after it, so each test starts in an empty folder with nothing bound.
class TestFileCommands : public QObject, private FileCommandsFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newMakesAndBindsAnEmptyLogbook();
    void newOverAnExistingFile();
    void newRefusedByTheFileSystem_data();
    void newRefusedByTheFileSystem();
    void newCancelledAfterOpen();
    void newCancelledWithNoTitleHeld();
    void cancelBranchErrorIsRaised();
    void bindingIsAllOrNothing();
    void bindingTheSameLogbookAgain_data();
    void bindingTheSameLogbookAgain();
    void entryBeingTypedIsWrittenBeforeRebinding();
    void refusedEntryStopsTheOpen();

private:
    // This reads auto3 through a connection of its own, so the result is what is on disk and not
    // what a recordset holds. count(*) always yields one row, so a single step is enough.
    static int countIn(const QString &path)
    {
        auto db = Database::open(path);
        Statement st = db->prepare(QStringLiteral("SELECT count(*) FROM auto3"));
        st.step();
        return static_cast<int>(st.int64(0));
    }

};

void TestFileCommands::init()
{
    QVERIFY(setUpCommands());
}

void TestFileCommands::cleanup()
{
    tearDownCommands();
}

void TestFileCommands::newMakesAndBindsAnEmptyLogbook()
{
    m_dialogs->answer(QStringLiteral("truck")); // typed without extension
    GV_TRY(m_commands->newfileClick());
    // New asks in Save mode but keeps the title the fixture gave the shared dialog.
    QCOMPARE(m_dialogs->lastRequest().mode, FileDialogRequest::Mode::Save);
    QCOMPARE(m_dialogs->lastRequest().title, QStringLiteral("Open..."));
    // The default extension is appended to the bare name, giving truck.gvl in the current folder.
    QVERIFY(QFileInfo::exists(file("truck.gvl")));
    // The caption is the file title followed by " - Garvelo".
    QCOMPARE(m_window->windowTitle(), QStringLiteral("truck.gvl - Garvelo"));
    QCOMPARE(boundFiles(), (QStringList{"truck.gvl", "truck.gvl", "truck.gvl"}));
    QCOMPARE(m_sources->Data1.recordset()->recordCount(), 0);
    QCOMPARE(m_sources->Data2.recordset()->recordCount(), 0);
    QCOMPARE(m_messages->messages().size(), 0);
    // A complete logbook: every table there and empty.
    auto db = Database::open(file("truck.gvl"));
    // tableName raises when the table is missing, so GV_TRY fails the test for any of these four
    // tables that New did not create.
    for (const char *t : {"auto3", "Gas", "GVL Setup", "svc performed"})
        GV_TRY(db->tableName(QLatin1String(t)));
}

void TestFileCommands::newOverAnExistingFile()
{
    GV_TRY(createLogbookFile(file("a.gvl")));
    QFile existing(file("keep.gvl"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("precious");
    existing.close();
    // A logbook is opened first so the test can check that the refused New leaves it bound and
    // named.
    openLogbook(file("a.gvl"));

    m_dialogs->answer(file("keep.gvl"));
    GV_TRY(m_commands->newfileClick());
    QCOMPARE(m_messages->messages().size(), 1);
    // New refuses an existing name with a critical box titled like the window, and the file's
    // bytes stay "precious".
    QCOMPARE(m_messages->lastMessage().text, QStringLiteral("Error 3204. Filename already exists!"));
    QCOMPARE(m_messages->lastMessage().icon, QMessageBox::Critical);
    QCOMPARE(m_messages->lastMessage().title, QStringLiteral("Garvelo"));
    QFile check(file("keep.gvl"));
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("precious"));
    // Nothing re-bound, the caption unchanged, and the open logbook name still a.gvl.
    QCOMPARE(boundFiles(), (QStringList{"a.gvl", "a.gvl", "a.gvl"}));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("a.gvl - Garvelo"));
    // Both the short title and the full name held by the dialog stay those of a.gvl, so a later
    // cancel still refers to the logbook in use.
    QCOMPARE(m_dialog->fileTitle(), QStringLiteral("a.gvl"));
    QCOMPARE(m_dialog->fileName(), file("a.gvl"));
}

void TestFileCommands::newRefusedByTheFileSystem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    // "<unwritable>" is a marker that the test replaces with a real path. The other two rows are
    // used as names inside the folder.
    QTest::newRow("folder that cannot be written") << "<unwritable>" << Err::CannotOpenOrLocked;
    // 300 characters plus the extension is past the length a file name may have, so creation fails
    // with InvalidPath.
    QTest::newRow("name too long") << QString(300, u'x') + QStringLiteral(".gvl") << Err::InvalidPath;
    QTest::newRow("folder that does not exist") << "nowhere/new.gvl" << Err::InvalidPath;
}

void TestFileCommands::newRefusedByTheFileSystem()
{
    QFETCH(QString, name);
    QFETCH(int, error);
    GV_TRY(createLogbookFile(file("a.gvl")));
    openLogbook(file("a.gvl"));
    QString target = file(name);
    if (name == QLatin1String("<unwritable>")) {
        // File permissions do not stop root, so for root a path under /sys is used instead of a
        // read-only folder.
        if (::geteuid() == 0) {
            target = QStringLiteral("/sys/new.gvl");
        } else {
            QVERIFY(QDir().mkdir(file("ro")));
            // Read and search only, with no write bit, so no file can be created inside the
            // folder.
            QVERIFY(QFile::setPermissions(file("ro"), QFile::ReadOwner | QFile::ExeOwner));
            target = file("ro/new.gvl");
        }
    }
    m_dialogs->answer(target);
    GV_TRY(m_commands->newfileClick());
    QCOMPARE(m_messages->messages().size(), 1);
    // File-system failures are shown as a generic box carrying the error number, for example
    // "Error <InvalidPath> has occurred." for the missing folder.
    QCOMPARE(m_messages->lastMessage().text, QStringLiteral("Error %1 has occurred.").arg(error));
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(boundFiles(), (QStringList{"a.gvl", "a.gvl", "a.gvl"}));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("a.gvl - Garvelo"));
    QCOMPARE(m_dialog->fileTitle(), QStringLiteral("a.gvl"));
    // Write permission is given back so the temporary folder can be removed. In rows without "ro"
    // the call simply fails.
    QFile::setPermissions(file("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestFileCommands::newCancelledAfterOpen()
{
    GV_TRY(createLogbookFile(file("a.gvl")));
    openLogbook(file("a.gvl"));
    // A cancel in New keeps the logbook that Open bound and creates no .gvl file.
    m_dialogs->cancel();
    GV_TRY(m_commands->newfileClick());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("a.gvl - Garvelo"));
    QCOMPARE(boundFiles(), (QStringList{"a.gvl", "a.gvl", "a.gvl"}));
    QCOMPARE(m_messages->messages().size(), 0);
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.gvl")}), QStringList{"a.gvl"}); // nothing created
}

void TestFileCommands::newCancelledWithNoTitleHeld()
{
    GV_TRY(createLogbookFile(file("default.gvl")));
    // Cancelling Open binds the dialog's file name, default.gvl, which was made just before.
    m_dialogs->cancel(); // the start-up dialog
    GV_TRY(m_commands->openfileClick());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("default.gvl - Garvelo"));
    m_dialogs->cancel();
    GV_TRY(m_commands->newfileClick());
    // No file title is held yet, and New puts nothing in its place.
    QCOMPARE(m_window->windowTitle(), QStringLiteral(" - Garvelo"));
    // The caption loses its file title, but the sources stay on default.gvl.
    QCOMPARE(boundFiles(), (QStringList{"default.gvl", "default.gvl", "default.gvl"}));
}

void TestFileCommands::cancelBranchErrorIsRaised()
{
    // No default.gvl: binding it again after Cancel fails, and the error leaves the command.
    m_dialogs->cancel();
    // default.gvl was never made, so the rebinding after Cancel raises FileNotFound out of the
    // command. No message box is shown and the caption stays the bare "Garvelo".
    GV_EXPECT_ERROR(Err::FileNotFound, m_commands->openfileClick());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Garvelo"));
    m_dialogs->cancel();
    GV_EXPECT_ERROR(Err::FileNotFound, m_commands->newfileClick());
    QCOMPARE(m_messages->messages().size(), 0);
    QCOMPARE(boundFiles(), (QStringList{"-", "-", "-"}));
}

void TestFileCommands::bindingIsAllOrNothing()
{
    GV_TRY(createLogbookFile(file("a.gvl")));
    // This file has auto3 but none of the other tables, so binding it fails part way.
    GV_TRY(Database::createAtomically(file("half.gvl"), [](Database &db) {
        db.execute(QStringLiteral("CREATE TABLE auto3 (Mileage LONG)"));
    }));
    GV_TRY(m_sources->bindLogbook(file("a.gvl")));
    // The failed binding leaves all three sources and boundLogbook on a.gvl, not split between the
    // two files.
    GV_EXPECT_ERROR(Err::TableNotFound, m_sources->bindLogbook(file("half.gvl")));
    QCOMPARE(boundFiles(), (QStringList{"a.gvl", "a.gvl", "a.gvl"}));
    QCOMPARE(m_sources->boundLogbook(), file("a.gvl"));
    // A record source set by a report stays across a new binding.
    m_sources->Data1.setRecordSource(QStringLiteral("SELECT Auto3.* FROM Auto3 ORDER BY [Date] ASC"));
    GV_TRY(createLogbookFile(file("b.gvl")));
    GV_TRY(m_sources->bindLogbook(file("b.gvl")));
    QCOMPARE(m_sources->Data1.recordset()->source(), QStringLiteral("SELECT Auto3.* FROM Auto3 ORDER BY [Date] ASC"));
}

// Stores a maintenance entry and a fuel entry with `mileage`, the fuel entry dated a day after
// the ones stored before.
static void addEntry(const QString &path, int mileage)
{
    auto db = Database::open(path);
    // The SELECT with count(*) always yields exactly one row, so each call adds one fuel row. Its
    // day is 10 plus the rows already in Gas: the first call on an empty table gives day 10, the
    // second day 11.
    db->execute(QStringLiteral("INSERT INTO Gas (date, Mileage) "
                               "SELECT '2026-01-' || (10 + count(*)) || ' 00:00:00', %1 FROM Gas;"
                               "INSERT INTO auto3 (Mileage) VALUES (%1)")
                    .arg(mileage));
}

void TestFileCommands::bindingTheSameLogbookAgain_data()
{
    // What happens between two bindings of one file, as at start-up (bound as the window loads,
    // then by the Open command) or when Open is cancelled.
    QTest::addColumn<QString>("between");
    // True when the second binding must keep the Database object from the first.
    QTest::addColumn<bool>("sameConnection");
    QTest::addColumn<QList<int>>("maintenance"); // Mileage of Data1's rows after the second binding
    QTest::addColumn<QList<int>>("fuel");        // the same of Data2's and Data4's, by date
    QTest::newRow("nothing") << "" << true << QList<int>{45000} << QList<int>{45000};
    QTest::newRow("entries stored by another program")
        << "store" << true << QList<int>{45000, 46000} << QList<int>{45000, 46000};
    QTest::newRow("an entry being added") << "add" << true << QList<int>{45000} << QList<int>{45000};
    // Here the fuel entry is dated the first of the month, before the day 10 of addEntry. Read
    // again by date, 44000 therefore comes before 45000.
    QTest::newRow("an earlier fuel entry saved through the program")
        << "save" << true << QList<int>{45000} << QList<int>{44000, 45000};
    // Replacing the file or taking away write access gives a new connection. The other cases reuse
    // the one already open.
    QTest::newRow("another logbook put in the file's place")
        << "replace" << false << QList<int>{47000, 47100} << QList<int>{47000, 47100};
    QTest::newRow("the file made read-only") << "read-only" << false << QList<int>{45000} << QList<int>{45000};
}

void TestFileCommands::bindingTheSameLogbookAgain()
{
    QFETCH(QString, between);
    QFETCH(bool, sameConnection);
    QFETCH(QList<int>, maintenance);
    QFETCH(QList<int>, fuel);
    GV_TRY(createLogbookFile(file("a.gvl")));
    addEntry(file("a.gvl"), 45000);
    // The bare name and the full path used for the second binding name the same file. The reused
    // connection in most rows shows they are taken as one.
    GV_TRY(m_sources->bindLogbook(QStringLiteral("a.gvl"))); // a bare name, from the current folder
    const std::shared_ptr<Database> before = m_sources->Data1.recordset()->database();

    if (between == QLatin1String("store")) {
        addEntry(file("a.gvl"), 46000);
    } else if (between == QLatin1String("add")) {
        GV_TRY(m_sources->Data1.addNew());
        // The pending 99 is never updated, so it must vanish. The row data expects {45000} and
        // countIn expects one row.
        GV_TRY(m_sources->Data1.setPendingValue(0, Value(99)));
    } else if (between == QLatin1String("save")) {
        Recordset &gas = m_sources->Data2.requireRecordset();
        GV_TRY(gas.addNew());
        GV_TRY(gas.setValue(QStringLiteral("date"), Value(DateTime{QDate(2026, 1, 1), QTime(0, 0)})));
        GV_TRY(gas.setValue(QStringLiteral("Mileage"), Value(44000)));
        GV_TRY(gas.update()); // kept at the end of Data2's keys until they are read again
    } else if (between == QLatin1String("replace")) {
        GV_TRY(createLogbookFile(file("c.gvl")));
        addEntry(file("c.gvl"), 47000);
        addEntry(file("c.gvl"), 47100);
        // rename puts c.gvl in a.gvl's place under the same name. The expected new connection and
        // rows 47000 and 47100 show that binding notices the swap.
        QVERIFY(::rename(QFile::encodeName(file("c.gvl")).constData(), QFile::encodeName(file("a.gvl")).constData()) == 0);
    } else if (between == QLatin1String("read-only")) {
        QVERIFY(QFile::setPermissions(file("a.gvl"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    // The current row is moved off the first row beforehand, so the position 0 checked later shows
    // the binding reset it.
    GV_TRY(m_sources->Data1.requireRecordset().moveLast());
    GV_TRY(m_sources->bindLogbook(file("a.gvl")));

    QCOMPARE(m_sources->Data1.recordset()->database() == before, sameConnection);
    QCOMPARE(m_sources->Data1.recordset()->database()->isReadOnly(), between == QLatin1String("read-only"));
    // As after any binding: the three on one connection, the first row current, nothing
    // pending, and the rows the file holds now in their order.
    auto mileages = [](const Recordset &rs) {
        QList<int> out;
        for (int i = 0; i < rs.recordCount(); ++i)
            out << rs.rowAt(i)[static_cast<size_t>(rs.fieldIndex(QStringLiteral("Mileage")))].get<std::int32_t>();
        return out;
    };
    for (DataSource *d : {&m_sources->Data1, &m_sources->Data2, &m_sources->Data4}) {
        const Recordset &rs = d->requireRecordset();
        QCOMPARE(rs.database(), m_sources->Data1.recordset()->database());
        QCOMPARE(rs.position(), 0);
        QCOMPARE(rs.editMode(), Recordset::EditMode::None);
        QCOMPARE(mileages(rs), d == &m_sources->Data1 ? maintenance : fuel);
    }
    QCOMPARE(m_sources->Data1.recordset()->value(QStringLiteral("Mileage")), Value(maintenance.front()));
    // On disk there are only the rows listed, so in the "add" row the typed 99 was discarded
    // rather than saved.
    QCOMPARE(countIn(file("a.gvl")), maintenance.size()); // the entry being added was not written
    // Data4 reads what Data2 reads: one list of keys for both.
    QVERIFY(m_sources->Data4.recordset()->holdsKeysetOf(*m_sources->Data2.recordset()));

    // And the logbook bound again takes entries as before.
    if (between != QLatin1String("read-only")) {
        GV_TRY(m_sources->Data1.addNew());
        GV_TRY(m_sources->Data1.setPendingValue(0, Value(48000)));
        GV_TRY(m_sources->Data1.update());
        QCOMPARE(m_sources->Data1.recordset()->recordCount(), maintenance.size() + 1);
        QCOMPARE(countIn(file("a.gvl")), maintenance.size() + 1);
    }
}

void TestFileCommands::entryBeingTypedIsWrittenBeforeRebinding()
{
    GV_TRY(createLogbookFile(file("a.gvl")));
    GV_TRY(createLogbookFile(file("b.gvl")));
    openLogbook(file("a.gvl"));
    Recordset &rs = m_sources->Data1.requireRecordset();
    GV_TRY(rs.addNew());
    GV_TRY(rs.setValue(QStringLiteral("Mileage"), Value(45000)));
    // Opening b.gvl first writes the pending Mileage into a.gvl, and the query that follows finds
    // it there.
    openLogbook(file("b.gvl"));
    QCOMPARE(boundFiles(), (QStringList{"b.gvl", "b.gvl", "b.gvl"}));
    auto db = Database::open(file("a.gvl"));
    Statement st = db->prepare(QStringLiteral("SELECT Mileage FROM auto3"));
    QVERIFY(st.step());
    QCOMPARE(st.int64(0), 45000);
    // An entry begun and left untouched is simply closed.
    GV_TRY(m_sources->Data1.requireRecordset().addNew());
    m_dialogs->cancel();
    GV_TRY(m_commands->openfileClick());
    QCOMPARE(countIn(file("b.gvl")), 0);
}

void TestFileCommands::refusedEntryStopsTheOpen()
{
    GV_TRY(createLogbookFile(file("a.gvl")));
    GV_TRY(createLogbookFile(file("b.gvl")));
    openLogbook(file("a.gvl"));
    // A fuel entry without its required date cannot be written.
    Recordset &gas = m_sources->Data2.requireRecordset();
    GV_TRY(gas.addNew());
    GV_TRY(gas.setValue(QStringLiteral("Mileage"), Value(45000)));
    // Writing the pending fuel entry fails for lack of its date. A single message names the field
    // and the Open goes no further.
    openLogbook(file("b.gvl"));
    QCOMPARE(m_messages->messages().size(), 1);
    QVERIFY2(m_messages->lastMessage().text.contains(QLatin1String("'date'")), qPrintable(m_messages->lastMessage().text));
    // Nothing re-bound, the entry still there to be corrected, the names still a.gvl.
    QCOMPARE(boundFiles(), (QStringList{"a.gvl", "a.gvl", "a.gvl"}));
    // The entry is still in add mode with its value, so it can be completed and saved.
    QCOMPARE(gas.editMode(), Recordset::EditMode::AddNew);
    QCOMPARE(gas.value(QStringLiteral("Mileage")), Value(45000));
    QCOMPARE(m_dialog->fileTitle(), QStringLiteral("a.gvl"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("a.gvl - Garvelo"));
}

QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
