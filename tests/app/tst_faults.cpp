// The main window against the faults of the machine it runs on and of the files it is given:
// a save killed while it writes the logbook, a disk that fills up under a save or File > New,
// and damaged or hostile files offered to File > Open, one with a 50 MB description among
// them. In each the program goes on (or, once killed, opens the logbook again), tells the user
// plainly, and loses no stored entry.
//
// Covered elsewhere, not repeated here: a fuel Save killed half-way through its walk over
// 100,000 entries (tests/logbook/tst_fuelpage.cpp), a printer that refuses the job and no
// printer at all (tests/reports/tst_printjobs.cpp), and logbook files deleted, moved, replaced
// or locked under the program (tests/logbook/tst_filefaults.cpp).
#include "app/form1.h"
#include "logbook/fuelpage.h"
#include "logbook/maintenancepage.h"
#include "logbook/schema.h"
#include "runtime/controls/dbgrid.h"
#include "runtime/controls/dbgridmodel.h"
#include "runtime/controls/tabcontrol.h"
#include "runtime/controls/textbox.h"
#include "support/scriptedfiledialog.h"
#include "support/scriptedmessagebox.h"
#include "support/testsupport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <unistd.h>

#include <memory>

using namespace garvelo;
using garvelo::app::Form1;

namespace {

// Every row of both entry tables, each as its columns' text joined by '|'.
QStringList storedEntries(const QString &file)
{
    auto db = Database::open(file);
    QStringList rows;
    for (const char *sql : {"SELECT * FROM auto3 ORDER BY rowid", "SELECT * FROM Gas ORDER BY rowid"}) {
        Statement st = db->prepare(QString::fromLatin1(sql));
        while (st.step()) {
            QStringList f;
            for (int i = 0; i < st.columnCount(); ++i)
                f << (st.isNull(i) ? QStringLiteral("NULL") : st.text(i));
            rows << f.join(u'|');
        }
    }
    return rows;
}

QString integrityOf(const QString &file)
{
    auto db = Database::open(file);
    Statement check = db->prepare(QStringLiteral("PRAGMA integrity_check"));
    return check.step() ? check.text(0) : QString();
}

// `rows` maintenance and fuel entries, one fill-up every six hours from 1990.
void fillLogbook(const QString &file, int rows)
{
    auto db = Database::open(file);
    const QString n = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
                          .arg(rows - 1);
    db->execute(n + QStringLiteral(
                        "INSERT INTO auto3 (Mileage, date, [service type], description, amount, performed) "
                        "SELECT 10000 + i * 300, strftime('%Y-%m-%d 00:00:00', '1990-01-01', (i / 4) || ' days'), "
                        "'Scheduled', 'oil and filter', 299500, 'Oil change' FROM n"));
    db->execute(n + QStringLiteral(
                        "INSERT INTO Gas (date, Mileage, Gallons, CostPerGallon, LastMileage, MPG) "
                        "SELECT strftime('%Y-%m-%d %H:%M:%S', '1990-01-01', (i / 4) || ' days', ((i % 4) * 6) || ' hours'), "
                        "10000 + i * 300, 10 + i % 7, 29900, 1, 1 FROM n"));
}

// As if typed: the box's binding takes it as an edit.
void type(TextBox *box, const QString &text)
{
    box->setText(text);
    emit box->textEdited(text);
}

// What File > Open must leave as it was: the file's bytes, its time of change, and no journal
// beside it.
struct FileState
{
    QByteArray hash;
    QDateTime modified;
    bool journal = false;

    static FileState of(const QString &path)
    {
        FileState s;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            s.hash = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
        s.modified = QFileInfo(path).lastModified();
        s.journal = QFile::exists(path + QStringLiteral("-journal")) || QFile::exists(path + QStringLiteral("-wal"));
        return s;
    }
    bool operator==(const FileState &) const = default;
};

// A small file system of its own that the test fills up, mounted while the object lives.
class SmallDisk
{
public:
    SmallDisk(const QString &folder, const QString &size) : m_folder(folder)
    {
        if (geteuid() != 0) {
            m_why = QStringLiteral("a full disk needs a small tmpfs, which only root can mount");
            return;
        }
        QDir().mkpath(folder);
        QProcess mount;
        mount.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", folder});
        if (!mount.waitForFinished(10000) || mount.exitCode() != 0) {
            m_why = QStringLiteral("mounting a tmpfs failed: ") + QString::fromLocal8Bit(mount.readAllStandardError());
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder});
    }
    bool isMounted() const { return m_mounted; }
    const QString &whyNot() const { return m_why; }
    QString path(const QString &name) const { return m_folder + u'/' + name; }

    // Writes a filler file until the disk refuses another byte.
    void fill()
    {
        QFile filler(path(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("f", 1) == 1) {
        }
    }
    void makeRoom() { QFile::remove(path(QStringLiteral("filler"))); }

private:
    QString m_folder;
    QString m_why;
    bool m_mounted = false;
};

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveKilledWhileWritingLeavesTheLogbookWhole_data();
    void saveKilledWhileWritingLeavesTheLogbookWhole();
    void fullDiskRefusesTheSaveAndKeepsTheEntry_data();
    void fullDiskRefusesTheSaveAndKeepsTheEntry();
    void fullDiskMakesNoNewLogbook();
    void damagedFileIsRefusedAndLeftUntouched_data();
    void damagedFileIsRefusedAndLeftUntouched();

private:
    Form1 *start(const QString &logbook);
    QString file(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
    std::unique_ptr<ScriptedMessageBox> m_messages;
    std::unique_ptr<ScriptedFileDialog> m_dialog;
    std::unique_ptr<Form1> m_form;
};

void TestFaults::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_previousDir = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    m_messages = std::make_unique<ScriptedMessageBox>();
    m_dialog = std::make_unique<ScriptedFileDialog>();
}

void TestFaults::cleanup()
{
    m_form.reset();
    m_dialog.reset();
    m_messages.reset();
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

Form1 *TestFaults::start(const QString &logbook)
{
    m_dialog->answer(logbook);
    m_form = std::make_unique<Form1>();
    m_form->Form1Load();
    return m_form.get();
}

void TestFaults::saveKilledWhileWritingLeavesTheLogbookWhole_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("maintenance Save") << "maintenance";
    QTest::newRow("fuel Save") << "fuel";
}

void TestFaults::saveKilledWhileWritingLeavesTheLogbookWhole()
{
    QFETCH(QString, kind);
    const QString path = file(QStringLiteral("big.gvl"));
    GV_TRY(logbook::createLogbookFile(path));
    GV_TRY(fillLogbook(path, 100000));
    QStringList before;
    GV_TRY(before = storedEntries(path));
    QCOMPARE(before.size(), 200000);

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(FAULTS_SAVECHILD), {path, kind});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    while (!said.contains("writing") && child.state() == QProcess::Running && child.waitForReadyRead(60000))
        said += child.readAllStandardOutput();
    QVERIFY2(said.contains("writing"), said.constData());
    child.kill(); // SIGKILL with the logbook file part-written
    QVERIFY(child.waitForFinished(10000));
    QVERIFY2(QFile::exists(path + QStringLiteral("-journal")), "the save was not killed in the middle of its commit");

    // Opened again, the logbook is as it was before the save, whole; nothing is reported.
    Form1 *f = start(path);
    QCOMPARE(m_messages->messages().size(), 0);
    QCOMPARE(f->windowTitle(), QStringLiteral("big.gvl - Garvelo"));
    QCOMPARE(f->maintenance->DBGrid1->model()->rowCount(), 100001); // and the new-row line
    QCOMPARE(f->fuel->DBGrid2->model()->rowCount(), 100001);
    QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
    QCOMPARE(integrityOf(path), QStringLiteral("ok"));
    QCOMPARE(storedEntries(path), before);
}

void TestFaults::fullDiskRefusesTheSaveAndKeepsTheEntry_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("maintenance Save") << "maintenance";
    QTest::newRow("fuel Save") << "fuel";
}

void TestFaults::fullDiskRefusesTheSaveAndKeepsTheEntry()
{
    QFETCH(QString, kind);
    SmallDisk disk(file(QStringLiteral("small")), QStringLiteral("2m"));
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    const QString path = disk.path(QStringLiteral("van.gvl"));
    GV_TRY(logbook::createLogbookFile(path));
    GV_TRY(fillLogbook(path, 2000));
    const QStringList before = storedEntries(path);
    Form1 *f = start(path);
    QCOMPARE(f->windowTitle(), QStringLiteral("van.gvl - Garvelo"));
    disk.fill();

    const bool fuel = kind == QLatin1String("fuel");
    QPushButton *add = fuel ? f->fuel->Command3 : f->maintenance->Command1;
    QPushButton *save = fuel ? f->fuel->Command4 : f->maintenance->Command2;
    TextBox *date = fuel ? f->fuel->Text5 : f->maintenance->Text2;
    TextBox *mileage = fuel ? f->fuel->Text6 : f->maintenance->Text1;
    add->click();
    type(date, QStringLiteral("2100-01-01"));
    type(mileage, QStringLiteral("999999"));
    if (fuel)
        type(f->fuel->Text7, QStringLiteral("10"));
    save->click();

    QCOMPARE(m_messages->messages().size(), 1);
    const MessageBoxRequest said = m_messages->lastMessage();
    QVERIFY2(said.text.contains(QLatin1String("disk is full")), qPrintable(said.text));
    QCOMPARE(said.icon, QMessageBox::Critical);
    QCOMPARE(said.title, QStringLiteral("Garvelo"));
    // The entry stays typed, still being added, and the logbook holds what it held.
    QVERIFY(save->isEnabled());
    QVERIFY(!add->isEnabled());
    QCOMPARE(mileage->text(), QStringLiteral("999999"));
    QCOMPARE(integrityOf(path), QStringLiteral("ok"));
    QCOMPARE(storedEntries(path), before);

    // With room again, the same Save stores it.
    disk.makeRoom();
    save->click();
    QCOMPARE(m_messages->messages().size(), 1);
    QVERIFY(add->isEnabled());
    QCOMPARE(integrityOf(path), QStringLiteral("ok"));
    const QStringList after = storedEntries(path);
    QCOMPARE(after.size(), before.size() + 1);
    QVERIFY(after.filter(QStringLiteral("999999")).size() == 1);
}

void TestFaults::fullDiskMakesNoNewLogbook()
{
    SmallDisk disk(file(QStringLiteral("small")), QStringLiteral("1m"));
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    GV_TRY(logbook::createLogbookFile(file(QStringLiteral("a.gvl"))));
    GV_TRY(fillLogbook(file(QStringLiteral("a.gvl")), 3));
    Form1 *f = start(file(QStringLiteral("a.gvl")));
    disk.fill();

    m_dialog->answer(disk.path(QStringLiteral("new.gvl")));
    f->newfile->trigger();
    QCOMPARE(m_messages->messages().size(), 1);
    QCOMPARE(m_messages->lastMessage().text, QStringLiteral("Error %1 has occurred.").arg(Err::DiskFull));
    QCOMPARE(m_messages->lastMessage().icon, QMessageBox::Critical);
    // No logbook, whole or half-made, and nothing of its making is left on the disk.
    QCOMPARE(QDir(disk.path(QString())).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"filler"});
    // The logbook open before stays open, and named.
    QCOMPARE(f->windowTitle(), QStringLiteral("a.gvl - Garvelo"));
    QCOMPARE(f->sources.boundLogbook(), file(QStringLiteral("a.gvl")));
    QCOMPARE(f->maintenance->DBGrid1->model()->rowCount(), 4);

    // With room again, New makes it.
    disk.makeRoom();
    m_dialog->answer(disk.path(QStringLiteral("new.gvl")));
    f->newfile->trigger();
    QCOMPARE(m_messages->messages().size(), 1);
    QCOMPARE(f->windowTitle(), QStringLiteral("new.gvl - Garvelo"));
}

void TestFaults::damagedFileIsRefusedAndLeftUntouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    QTest::newRow("empty") << "empty" << Err::UnrecognizedFormat;
    QTest::newRow("text file") << "text" << Err::UnrecognizedFormat;
    QTest::newRow("random bytes") << "random" << Err::UnrecognizedFormat;
    QTest::newRow("logbook cut short") << "truncated" << Err::CorruptDatabase;
    QTest::newRow("damaged schema") << "schema" << Err::CorruptDatabase;
    QTest::newRow("views and triggers in place of the tables") << "views" << Err::TableNotFound;
    QTest::newRow("our tables with other types") << "types" << 0;
    QTest::newRow("a 50 MB description") << "huge" << 0;
}

void TestFaults::damagedFileIsRefusedAndLeftUntouched()
{
    QFETCH(QString, kind);
    QFETCH(int, error);
    GV_TRY(logbook::createLogbookFile(file(QStringLiteral("a.gvl"))));
    GV_TRY(fillLogbook(file(QStringLiteral("a.gvl")), 3));

    const QString bad = file(QStringLiteral("bad.gvl"));
    auto write = [&bad](const QByteArray &bytes) {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    if (kind == QLatin1String("empty")) {
        write(QByteArray());
    } else if (kind == QLatin1String("text")) {
        write(QByteArray("Fuel receipts 2024\nnot a logbook\n").repeated(200));
    } else if (kind == QLatin1String("random")) {
        QByteArray bytes(65536, Qt::Uninitialized);
        QRandomGenerator gen(7);
        gen.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        write(bytes);
    } else if (kind == QLatin1String("truncated")) {
        const QString whole = file(QStringLiteral("whole.gvl"));
        GV_TRY(logbook::createLogbookFile(whole));
        GV_TRY(fillLogbook(whole, 5000));
        QFile f(whole);
        QVERIFY(f.open(QIODevice::ReadOnly));
        write(f.readAll().left(static_cast<qsizetype>(f.size() / 2)));
    } else if (kind == QLatin1String("schema")) {
        // A logbook whose stored table definitions were overwritten with nonsense.
        GV_TRY(logbook::createLogbookFile(bad));
        GV_TRY(fillLogbook(bad, 3));
        // Another program, not this one: the program's own connections refuse such writes.
        sqlite3 *raw = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(bad).constData(), &raw), SQLITE_OK);
        const int rc = sqlite3_exec(raw,
                                    "PRAGMA writable_schema = ON;"
                                    "UPDATE sqlite_schema SET sql = 'CREATE TABLE auto3 (' WHERE name = 'auto3';",
                                    nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        QCOMPARE(rc, SQLITE_OK);
    } else if (kind == QLatin1String("views")) {
        // Another program's file: the logbook's names are views, with triggers that would
        // write elsewhere whenever anything is added or changed through them.
        GV_TRY(Database::createAtomically(bad, [](Database &db) {
            db.execute(QStringLiteral(
                "CREATE TABLE kept (Mileage, date, Gallons, CostPerGallon, LastMileage, MPG, [service type], "
                "description, amount, performed);"
                "CREATE TABLE log (what);"
                "INSERT INTO kept (Mileage) VALUES (1);"
                "CREATE VIEW auto3 AS SELECT Mileage, date, [service type], description, amount, performed FROM kept;"
                "CREATE VIEW Gas AS SELECT date, Mileage, Gallons, CostPerGallon, LastMileage, MPG FROM kept;"
                "CREATE VIEW [GVL Setup] AS SELECT 1 AS x;"
                "CREATE VIEW [svc performed] AS SELECT performed FROM kept;"
                "CREATE TRIGGER a3 INSTEAD OF INSERT ON auto3 BEGIN INSERT INTO log VALUES ('auto3'); END;"
                "CREATE TRIGGER g INSTEAD OF UPDATE ON Gas BEGIN DELETE FROM kept; END;"
                "CREATE TRIGGER k AFTER UPDATE ON kept BEGIN DELETE FROM kept; END;"));
        }));
    } else if (kind == QLatin1String("huge")) {
        // Written by another program past the file's own length check.
        GV_TRY(logbook::createLogbookFile(bad));
        GV_TRY(fillLogbook(bad, 3));
        auto db = Database::open(bad);
        GV_TRY(db->execute(QStringLiteral("PRAGMA ignore_check_constraints = ON;"
                                          "UPDATE auto3 SET description = printf('%.*c', 52428800, 'd') "
                                          "WHERE rowid = (SELECT min(rowid) FROM auto3)")));
    } else if (kind == QLatin1String("types")) {
        // Our table names, every column of another type, holding values no logbook holds.
        GV_TRY(Database::createAtomically(bad, [](Database &db) {
            db.execute(QStringLiteral(
                "CREATE TABLE auto3 (Mileage BLOB, date INTEGER, [service type] REAL, description BLOB, "
                "amount TEXT, performed INTEGER);"
                "CREATE TABLE Gas (date REAL, Mileage TEXT, Gallons TEXT, CostPerGallon BLOB, LastMileage REAL, MPG TEXT);"
                "CREATE TABLE [GVL Setup] (x);"
                "CREATE TABLE [svc performed] (performed BLOB);"
                "INSERT INTO auto3 VALUES (x'00ff', 'yesterday', 'lots', x'0102', 'cheap', 3.5);"
                "INSERT INTO Gas VALUES ('never', 'far', -1e300, 'free', 'x', 1e300);"));
        }));
    }
    const FileState before = FileState::of(bad);

    Form1 *f = start(file(QStringLiteral("a.gvl")));
    QCOMPARE(f->windowTitle(), QStringLiteral("a.gvl - Garvelo"));
    m_dialog->answer(bad);
    f->openfile->trigger();
    // Shown and painted, whatever it holds.
    QVERIFY(!f->grab().isNull());
    f->SSTab1->setCurrentTab(1);
    QVERIFY(!f->grab().isNull());

    if (error) {
        QCOMPARE(m_messages->messages().size(), 1);
        QCOMPARE(m_messages->lastMessage().text, QStringLiteral("Error %1 has occurred.").arg(error));
        QCOMPARE(m_messages->lastMessage().icon, QMessageBox::Critical);
        QCOMPARE(m_messages->lastMessage().title, QStringLiteral("Garvelo"));
        QCOMPARE(f->windowTitle(), QStringLiteral("a.gvl - Garvelo"));
        QCOMPARE(f->sources.boundLogbook(), file(QStringLiteral("a.gvl")));
    } else {
        // A file it can read opens; what it holds that no logbook holds shows as best it can.
        QCOMPARE(m_messages->messages().size(), 0);
        QCOMPARE(f->windowTitle(), QStringLiteral("bad.gvl - Garvelo"));
    }
    if (kind == QLatin1String("huge")) {
        // Shown cut short, and not to be typed over where it shows whole.
        const QAbstractItemModel *grid = f->maintenance->DBGrid1->model();
        QCOMPARE(grid->data(grid->index(0, 3)).toString().size(), 1001);
        QVERIFY(!(grid->flags(grid->index(0, 3)) & Qt::ItemIsEditable));
        QVERIFY(f->maintenance->Text3->isReadOnly());
        QVERIFY(!f->maintenance->Text1->isReadOnly());
    }
    QVERIFY(FileState::of(bad) == before); // not one byte written, not even a journal
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
