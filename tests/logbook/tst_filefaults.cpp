// A logbook that changes under the program while an entry is being typed: deleted, moved,
// replaced by another file, held by another program, or full. The program keeps running,
// says plainly what happened, and loses no stored entry; File > Open and File > New let the
// user keep the typed entry and stay, or discard it and go on.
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
#include <QGuiApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QWidget>

#include <unistd.h>

using namespace garvelo;
using namespace garvelo::logbook;

namespace {

// The fuel entries' odometer readings stored in a logbook, in date order.
QList<qint64> storedMileages(const QString &path)
{
    QList<qint64> out;
    auto db = Database::open(path);
    Statement st = db->prepare(QStringLiteral("SELECT Mileage FROM Gas ORDER BY date"));
    while (st.step())
        out << st.int64(0);
    return out;
}

void storeFuelEntry(const QString &path, const QString &date, int mileage)
{
    auto db = Database::open(path);
    db->execute(QStringLiteral("INSERT INTO Gas (date, Mileage, Gallons, CostPerGallon) VALUES ('%1', %2, 10, 35000)")
                    .arg(date)
                    .arg(mileage));
}

std::int64_t pragma(Database &db, const char *name)
{
    Statement st = db.prepare(QStringLiteral("PRAGMA %1").arg(QLatin1String(name)));
    st.step();
    return st.int64(0);
}

// Fills the fuel table until one more entry of the usual size would need a new page.
void fillToTheLastPage(const QString &path)
{
    auto db = Database::open(path);
    for (int day = 0;; ++day) {
        const std::int64_t pages = pragma(*db, "page_count");
        db->execute(QStringLiteral("SAVEPOINT one"));
        db->execute(QStringLiteral("INSERT INTO Gas (date, Mileage, Gallons, CostPerGallon) "
                                   "VALUES (date('2000-01-01', '+%1 days') || ' 00:00:00', %2, 10, 35000)")
                        .arg(day)
                        .arg(10000 + day));
        if (pragma(*db, "page_count") > pages) {
            db->execute(QStringLiteral("ROLLBACK TO one; RELEASE one"));
            return;
        }
        db->execute(QStringLiteral("RELEASE one"));
    }
}

} // namespace

class TestFileFaults : public QObject, private FileCommandsFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void entryTypedIntoAChangedLogbook_data();
    void entryTypedIntoAChangedLogbook();
    void replacedLogbookReadAnewStaysApart();
    void readOnlyLogbookRefusesAnEntryAtOnce();

};

void TestFileFaults::init()
{
    QVERIFY(setUpCommands());
}

void TestFileFaults::cleanup()
{
    tearDownCommands();
}

void TestFileFaults::entryTypedIntoAChangedLogbook_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("says");

    const auto keep = QMessageBox::Cancel;
    const auto discard = QMessageBox::Discard;
    struct Fault
    {
        const char *name;
        int error;
        const char *says;
    };
    const Fault faults[] = {
        {"deleted", Err::FileNotFound, "deleted or moved"},
        {"moved", Err::FileNotFound, "deleted or moved"},
        {"replaced", Err::CannotOpenOrLocked, "replaced by another file"},
        {"locked", Err::CannotOpenOrLocked, "locked by another program"},
        {"full", Err::DiskFull, "disk is full"},
        {"no date typed", Err::EmptyKey, "'date' cannot be empty"},
    };
    for (const Fault &f : faults) {
        QTest::addRow("%s, Open, keep", f.name) << f.name << "open" << keep << f.error << f.says;
        QTest::addRow("%s, New, discard", f.name) << f.name << "new" << discard << f.error << f.says;
    }
    QTest::addRow("deleted, Open, discard") << "deleted" << "open" << discard << int(Err::FileNotFound)
                                            << "deleted or moved";
    QTest::addRow("replaced, New, keep") << "replaced" << "new" << keep << int(Err::CannotOpenOrLocked)
                                         << "replaced by another file";
}

void TestFileFaults::entryTypedIntoAChangedLogbook()
{
    QFETCH(QString, fault);
    QFETCH(QString, command);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(int, error);
    QFETCH(QString, says);

    // A logbook with one stored fuel entry, and another to go on to.
    GV_TRY(createLogbookFile(file("a.gvl")));
    GV_TRY(storeFuelEntry(file("a.gvl"), QStringLiteral("2024-01-05 00:00:00"), 1000));
    if (fault == QLatin1String("full"))
        GV_TRY(fillToTheLastPage(file("a.gvl")));
    const QList<qint64> stored = storedMileages(file("a.gvl"));
    GV_TRY(createLogbookFile(file("b.gvl")));
    openLogbook(file("a.gvl"));
    QCOMPARE(boundFiles(), (QStringList{"a.gvl", "a.gvl", "a.gvl"}));

    // An entry is typed on the fuel page.
    DataSource &data2 = m_sources->Data2;
    Recordset &gas = data2.requireRecordset();
    GV_TRY(data2.addNew());
    if (fault != QLatin1String("no date typed"))
        GV_TRY(data2.setPendingValue(gas.requireField(QStringLiteral("date")),
                                     Value(*DateTime::fromStorage(QStringLiteral("2024-02-01 00:00:00")))));
    GV_TRY(data2.setPendingValue(gas.requireField(QStringLiteral("Mileage")), Value(45000)));

    // Then the file changes under the program.
    QString original = file("a.gvl"); // where the logbook first opened lies now
    std::shared_ptr<Database> holder;
    QByteArray otherFile;
    if (fault == QLatin1String("deleted")) {
        QVERIFY(QFile::remove(file("a.gvl")));
        original.clear();
    } else if (fault == QLatin1String("moved")) {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("aside")));
        QVERIFY(QFile::rename(file("a.gvl"), file("aside/a.gvl")));
        original = file("aside/a.gvl");
    } else if (fault == QLatin1String("replaced")) {
        // Another program writes a logbook of its own and puts it in the first one's place.
        GV_TRY(createLogbookFile(file("other.gvl")));
        GV_TRY(storeFuelEntry(file("other.gvl"), QStringLiteral("2023-06-01 00:00:00"), 7));
        otherFile = fileHash(file("other.gvl"));
        QCOMPARE(::link(QFile::encodeName(file("a.gvl")).constData(), QFile::encodeName(file("kept.gvl")).constData()), 0);
        QCOMPARE(::rename(QFile::encodeName(file("other.gvl")).constData(), QFile::encodeName(file("a.gvl")).constData()), 0);
        original = file("kept.gvl");
    } else if (fault == QLatin1String("locked")) {
        GV_TRY(holder = Database::open(file("a.gvl")));
        GV_TRY(holder->execute(QStringLiteral("BEGIN IMMEDIATE")));
    } else if (fault == QLatin1String("full")) {
        Database &db = *gas.database();
        GV_TRY(db.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pragma(db, "page_count"))));
    }

    // Save says what happened, and the entry stays as typed.
    int got = 0;
    QString told;
    try {
        data2.update();
    } catch (const RuntimeError &e) {
        got = e.number();
        told = e.description();
    }
    QCOMPARE(got, error);
    QVERIFY2(told.contains(says), qPrintable(told));
    QVERIFY2(fault == QLatin1String("no date typed") || !told.contains(QLatin1String("read-only")), qPrintable(told));
    QCOMPARE(gas.editMode(), Recordset::EditMode::AddNew);
    QCOMPARE(gas.value(QStringLiteral("Mileage")), Value(45000));
    if (fault == QLatin1String("locked")) {
        // The save waited under the busy cursor, which goes once the window takes events.
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        while (QGuiApplication::overrideCursor())
            QCoreApplication::processEvents();
    }

    // Open or New: the user is asked, and answers.
    const QString target = file(command == QLatin1String("open") ? QStringLiteral("b.gvl") : QStringLiteral("c.gvl"));
    m_messages->clear();
    m_messages->answerNext(answer);
    m_dialogs->answer(target);
    if (command == QLatin1String("open"))
        GV_TRY(m_commands->openfileClick());
    else
        GV_TRY(m_commands->newfileClick());

    QCOMPARE(m_messages->messages().size(), 1);
    const MessageBoxRequest asked = m_messages->lastMessage();
    QVERIFY2(asked.text.contains(says) && asked.text.contains(QLatin1String("Discard")), qPrintable(asked.text));
    QCOMPARE(asked.title, QStringLiteral("Garvelo"));
    QCOMPARE(asked.buttons, QMessageBox::Discard | QMessageBox::Cancel);
    QCOMPARE(asked.defaultButton, QMessageBox::Cancel);
    QCOMPARE(asked.parent, m_window.get());

    if (answer == QMessageBox::Cancel) {
        // Kept: nothing re-bound or made, the entry still there as typed, the names as before.
        QCOMPARE(boundFiles(), (QStringList{"a.gvl", "a.gvl", "a.gvl"}));
        QCOMPARE(&data2.requireRecordset(), &gas);
        QCOMPARE(gas.editMode(), Recordset::EditMode::AddNew);
        QCOMPARE(gas.value(QStringLiteral("Mileage")), Value(45000));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("a.gvl - Garvelo"));
        QCOMPARE(m_dialog->fileTitle(), QStringLiteral("a.gvl"));
        QVERIFY(!QFileInfo::exists(file("c.gvl")));
    } else {
        const QString name = QFileInfo(target).fileName();
        QCOMPARE(boundFiles(), (QStringList{name, name, name}));
        QCOMPARE(m_window->windowTitle(), name + QStringLiteral(" - Garvelo"));
        QCOMPARE(data2.requireRecordset().editMode(), Recordset::EditMode::None);
        QCOMPARE(storedMileages(target), QList<qint64>());
    }

    // No stored entry is lost, and nothing was written into a file put in the logbook's place.
    if (holder)
        GV_TRY(holder->execute(QStringLiteral("ROLLBACK")));
    if (!original.isEmpty())
        QCOMPARE(storedMileages(original), stored);
    if (!otherFile.isEmpty())
        QCOMPARE(fileHash(file("a.gvl")), otherFile);
}

void TestFileFaults::replacedLogbookReadAnewStaysApart()
{
    // A report reads its rows anew under the logbook's name; by then another program has put
    // a file of its own there. The source must not move over to that file alone and write
    // into it.
    GV_TRY(createLogbookFile(file("a.gvl")));
    GV_TRY(storeFuelEntry(file("a.gvl"), QStringLiteral("2024-01-05 00:00:00"), 1000));
    openLogbook(file("a.gvl"));
    GV_TRY(createLogbookFile(file("other.gvl")));
    GV_TRY(storeFuelEntry(file("other.gvl"), QStringLiteral("2023-06-01 00:00:00"), 7));
    const QByteArray otherFile = fileHash(file("other.gvl"));
    QCOMPARE(::link(QFile::encodeName(file("a.gvl")).constData(), QFile::encodeName(file("kept.gvl")).constData()), 0);
    QCOMPARE(::rename(QFile::encodeName(file("other.gvl")).constData(), QFile::encodeName(file("a.gvl")).constData()), 0);

    DataSource &data2 = m_sources->Data2;
    Recordset *before = data2.recordset();
    data2.setRecordSource(QStringLiteral("SELECT Gas.* FROM Gas ORDER BY Gas.date"));
    GV_EXPECT_ERROR(Err::CannotOpenOrLocked, data2.refresh());
    QCOMPARE(data2.recordset(), before);
    QCOMPARE(data2.recordset()->database(), m_sources->Data4.recordset()->database());

    // Adding or changing an entry is refused at once, before anything is typed.
    GV_EXPECT_ERROR(Err::CannotOpenOrLocked, data2.addNew());
    GV_EXPECT_ERROR(Err::CannotOpenOrLocked, data2.setPendingValue(before->requireField(QStringLiteral("Mileage")), Value(45000)));
    QCOMPARE(before->editMode(), Recordset::EditMode::None);
    QCOMPARE(fileHash(file("a.gvl")), otherFile);
    QCOMPARE(storedMileages(file("kept.gvl")), QList<qint64>{1000});
}

void TestFileFaults::readOnlyLogbookRefusesAnEntryAtOnce()
{
    // A logbook nobody may write: Add says so before anything is typed, so there is never an
    // entry to lose, and Open goes on without a question.
    GV_TRY(createLogbookFile(file("a.gvl")));
    GV_TRY(storeFuelEntry(file("a.gvl"), QStringLiteral("2024-01-05 00:00:00"), 1000));
    GV_TRY(createLogbookFile(file("b.gvl")));
    QVERIFY(QFile::setPermissions(file("a.gvl"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    openLogbook(file("a.gvl"));
    QCOMPARE(boundFiles(), (QStringList{"a.gvl", "a.gvl", "a.gvl"}));
    try {
        m_sources->Data2.addNew();
        QFAIL("an entry was begun in a read-only logbook");
    } catch (const RuntimeError &e) {
        QCOMPARE(e.number(), Err::ReadOnly);
        QVERIFY2(e.description().contains(QLatin1String("read-only")), qPrintable(e.description()));
    }
    QCOMPARE(m_sources->Data2.requireRecordset().editMode(), Recordset::EditMode::None);
    openLogbook(file("b.gvl"));
    QCOMPARE(m_messages->messages().size(), 0);
    QCOMPARE(boundFiles(), (QStringList{"b.gvl", "b.gvl", "b.gvl"}));
    QCOMPARE(storedMileages(file("a.gvl")), QList<qint64>{1000});
}

QTEST_MAIN(TestFileFaults)
#include "tst_filefaults.moc"
