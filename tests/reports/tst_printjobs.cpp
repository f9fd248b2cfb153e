// The report buttons of the real window print on the system's default printer through CUPS.
// The test adds a raw queue whose device is a socket listener of its own, makes it the default
// for this process only (PRINTER), clicks the buttons and reads back the PDF jobs that arrive.
// It starts the CUPS scheduler when none runs (as root), and removes the queue afterwards.
#include "support/currentrowwatch.h"
#include "app/form1.h"
#include "logbook/fuelpage.h"
#include "logbook/maintenancepage.h"
#include "runtime/controls/dbgrid.h"
#include "runtime/controls/dbgridmodel.h"
#include "logbook/schema.h"
#include "reports/gasmileage.h"
#include "reports/maintenancedetail.h"
#include "runtime/controls/tabcontrol.h"
#include "runtime/controls/textbox.h"
#include "runtime/printer/systemprinter.h"
#include "support/scriptedfiledialog.h"
#include "support/scriptedmessagebox.h"
#include "support/testsupport.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace garvelo;
using garvelo::app::Form1;

namespace {

// exitCode stays -1 when the process timed out or did not exit normally, so a nonzero check covers
// both.
struct Run
{
    int exitCode = -1;
    QString output;
};

// Merged channels put stderr into output, so error text from lpadmin or cupsreject can be shown in
// a failure message. The wait is bounded at 30 seconds.
Run run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(30000))
        return {-1, QStringLiteral("%1 did not finish: %2").arg(program, p.errorString())};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

// The report files being prepared for the printer in the temporary folder.
QStringList preparedFiles()
{
    // Tests compare this list before and after a print to see whether a report file was left
    // behind in the temporary folder.
    return QDir::temp().entryList({QStringLiteral("garvelo-*.pdf")}, QDir::Files);
}

bool schedulerRunning()
{
    // "scheduler is not running" does not contain "scheduler is running", so a stopped scheduler
    // reads as false.
    return run(QStringLiteral("lpstat"), {QStringLiteral("-r")}).output.contains(QLatin1String("scheduler is running"));
}

// What a PDF job holds, as pdfinfo and pdftotext read it.
struct Job
{
    int pages = 0;
    bool landscape = false;
    QString text;                // the whole document, pages separated by form feeds
    QStringList pageTexts;
};

// Lines of the text that are not blank, with runs of blanks squeezed to one.
QStringList squeezedLines(const QString &text)
{
    // simplified() trims each line and collapses its inner whitespace, so the padding that
    // pdftotext -layout puts between columns becomes single spaces, e.g. "1/15/2024      9500"
    // becomes "1/15/2024 9500". Blank lines are dropped.
    QStringList out;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString s = line.simplified();
        if (!s.isEmpty())
            out << s;
    }
    return out;
}

} // namespace

// The queue, its socket listener and, when needed, the scheduler are set up once for the whole
// run; each test gets a cleared working directory and its own message script. Jobs the queue sends
// arrive through the listener in m_arrived, and takeJob consumes them one at a time.
class TestPrintJobs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void maintenanceDetailArrives();
    void gasMileageArrives();
    void entryBeingTypedIsSavedAndPrinted();
    void refusedEntryStaysAndNothingPrints();
    void refusedEntryDiscardedToPrint();
    void refusedJobChangesNothing();
    void refusedWhileSendingPrintsNothing();
    void unfinishedDocumentIsNotSent();
    void noDefaultPrinterChangesNothing();
    // Last: it stops the scheduler, when the test started it.
    void printingSystemNotRunning();

private:
    // An empty answer makes the start-up file dialog cancel; otherwise the dialog answers with
    // that path. The window then loads and switches to tab 2, where the report buttons are.
    Form1 *start(const QString &answer);
    // The window on "car.gvl", one fill in it, and a new fill typed on the fuel page with the
    // date that fill holds already: the logbook refuses it.
    Form1 *startTypingARefusedFill();
    bool takeJob(Job &job);
    void acceptConnection();

    // One directory for the whole run; init empties it before each test.
    QTemporaryDir m_dir;
    // Runs of this test from several build trees take turns with the scheduler, which a run
    // may start and stop.
    QLockFile m_turn{QDir::temp().filePath(QStringLiteral("garvelo-printjobs.lock"))};
    // Empty while no queue exists, which cleanup, init and cleanupTestCase check before touching
    // it.
    QString m_queue;
    // Only started when no scheduler was running; its state tells the last test whether it may
    // stop it.
    QProcess m_cupsd;
    QTcpServer m_listener;
    // Whole jobs, one per connection that delivered data, in arrival order.
    QList<QByteArray> m_arrived;
    QString m_previousDir;
    std::unique_ptr<ScriptedMessageBox> m_messages;
    std::unique_ptr<ScriptedFileDialog> m_dialog;
    std::unique_ptr<Form1> m_form;
};

// US English makes the reports print dates as M/d/yyyy, which the expected lines use. Missing
// tools or a non-root run without a scheduler skip the test rather than fail it. cupsd is started
// with -f so it stays in the foreground as this QProcess, which can later terminate it.
void TestPrintJobs::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const char *tool : {"lpstat", "lpadmin", "cupsaccept", "cupsreject", "pdfinfo", "pdftotext"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/deps.sh installs it)").arg(tool)));
    m_turn.setStaleLockTime(0); // a lock left by a run that died is taken over
    QVERIFY2(m_turn.tryLock(300000), "another run of this test kept the printing system for five minutes");
    if (!schedulerRunning()) {
        if (geteuid() != 0)
            QSKIP("The CUPS scheduler is not running, and only root may start it for this test.");
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/usr/local/sbin"});
        if (cupsd.isEmpty())
            QSKIP("cupsd is not installed (scripts/deps.sh installs it).");
        m_cupsd.setProcessChannelMode(QProcess::ForwardedChannels);
        m_cupsd.start(cupsd, {QStringLiteral("-f")});
        QVERIFY2(m_cupsd.waitForStarted(), qPrintable(m_cupsd.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(schedulerRunning(), 20000);
    }

    // Port 0 lets the system choose a free port, which is then written into the queue's device
    // URI.
    QVERIFY(m_listener.listen(QHostAddress::LocalHost, 0));
    connect(&m_listener, &QTcpServer::newConnection, this, &TestPrintJobs::acceptConnection);
    // The process id keeps this run's queue name apart from queues left by other runs.
    m_queue = QStringLiteral("garvelo-test-%1").arg(QCoreApplication::applicationPid());
    // -E enables the queue and lets it accept jobs; the raw model passes job bytes through
    // unfiltered, so the listener receives the PDF as the program produced it.
    const Run added = run(QStringLiteral("lpadmin"),
                          {QStringLiteral("-p"), m_queue, QStringLiteral("-E"), QStringLiteral("-v"),
                           QStringLiteral("socket://127.0.0.1:%1").arg(m_listener.serverPort()), QStringLiteral("-m"),
                           QStringLiteral("raw"), QStringLiteral("-o"), QStringLiteral("printer-is-shared=false")});
    // A non-root run that cannot add the queue skips; as root the same failure fails the test.
    if (added.exitCode != 0) {
        const QString why = QStringLiteral("lpadmin could not add a test queue: %1").arg(added.output.trimmed());
        m_queue.clear();
        if (geteuid() != 0)
            QSKIP(qPrintable(why));
        QFAIL(qPrintable(why));
    }
    // The default printer for this process alone; the machine's own default stays as it is.
    qputenv("PRINTER", m_queue.toLocal8Bit());
}

// The queue is removed only if it was added, and the scheduler is stopped only if this run started
// it; after ten seconds without exiting it is killed. The lock is released last so the next run
// finds the system as it was.
void TestPrintJobs::cleanupTestCase()
{
    if (!m_queue.isEmpty())
        run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), m_queue});
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000))
            m_cupsd.kill();
    }
    m_turn.unlock();
}

// Each connection from the queue's backend carries one job. Its buffer lives on the heap, shared
// by the three handlers below, and is freed when the socket disconnects. finish stores only
// non-empty buffers, so a connection that sent nothing adds no job.
void TestPrintJobs::acceptConnection()
{
    while (QTcpSocket *socket = m_listener.nextPendingConnection()) {
        auto *received = new QByteArray;
        connect(socket, &QTcpSocket::readyRead, socket, [socket, received] { received->append(socket->readAll()); });
        // The job is complete when the backend has sent everything and shut its side.
        auto finish = [this, socket, received] {
            received->append(socket->readAll());
            if (!received->isEmpty())
                m_arrived.append(*received);
            received->clear();
            socket->close();
        };
        connect(socket, &QTcpSocket::readChannelFinished, this, finish);
        connect(socket, &QTcpSocket::disconnected, socket, [socket, received] {
            delete received;
            socket->deleteLater();
        });
    }
}

// A failed removal is ignored on purpose, since the directory may not exist yet; mkpath recreates
// it. PRINTER is set again because noDefaultPrinterChangesNothing points it elsewhere.
void TestPrintJobs::init()
{
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir(m_dir.path()).removeRecursively() || true);
    QDir().mkpath(m_dir.path());
    QDir::setCurrent(m_dir.path());
    m_messages = std::make_unique<ScriptedMessageBox>();
    m_arrived.clear();
    if (!m_queue.isEmpty())
        qputenv("PRINTER", m_queue.toLocal8Bit());
}

// The window goes before the dialog and message scripts it may still use. The queue is made to
// accept jobs again, since a rejecting test that fails midway would otherwise leave it refusing
// jobs for the rest.
void TestPrintJobs::cleanup()
{
    m_form.reset();
    m_dialog.reset();
    m_messages.reset();
    QDir::setCurrent(m_previousDir);
    if (!m_queue.isEmpty())
        run(QStringLiteral("cupsaccept"), {m_queue});
}

Form1 *TestPrintJobs::start(const QString &answer)
{
    m_dialog = std::make_unique<ScriptedFileDialog>();
    if (answer.isEmpty())
        m_dialog->cancel();
    else
        m_dialog->answer(answer);
    m_form = std::make_unique<Form1>();
    m_form->Form1Load();
    m_form->SSTab1->setCurrentTab(2);
    return m_form.get();
}

// Waits up to 60 seconds for a job, then writes the oldest one to job.pdf, overwriting the
// previous one. pdfinfo reports "Page size: W x H" in points; width above height, e.g. 792 x 612,
// means landscape. pdftotext writes to stdout with "-". A trailing form feed leaves one extra
// empty piece after splitting, e.g. "a\fb\f" gives three pieces for two pages, so the list is cut
// to the page count.
bool TestPrintJobs::takeJob(Job &job)
{
    if (!QTest::qWaitFor([this] { return !m_arrived.isEmpty(); }, 60000))
        return false;
    const QString pdf = m_dir.filePath(QStringLiteral("job.pdf"));
    QFile file(pdf);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_arrived.takeFirst()) < 0)
        return false;
    file.close();

    const Run info = run(QStringLiteral("pdfinfo"), {pdf});
    const auto pages = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption).match(info.output);
    const auto size = QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+)"),
                                         QRegularExpression::MultilineOption)
                          .match(info.output);
    if (info.exitCode != 0 || !pages.hasMatch() || !size.hasMatch()) {
        qWarning() << "pdfinfo:" << info.output;
        return false;
    }
    job.pages = pages.captured(1).toInt();
    job.landscape = size.captured(1).toDouble() > size.captured(2).toDouble();
    const Run text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (text.exitCode != 0)
        return false;
    job.text = text.output;
    job.pageTexts = job.text.split(QLatin1Char('\f'));
    if (job.pageTexts.size() > job.pages)
        job.pageTexts.resize(job.pages); // the text ends with a form feed
    return true;
}

void TestPrintJobs::maintenanceDetailArrives()
{
    // Amounts are stored in ten-thousandths: 125000 prints as 12.5 and 123456 as 12.3456. Their
    // sum, 548456, shows as $54.85. The rows are inserted out of date order, and the report lists
    // them by date.
    const QString van = m_dir.filePath(QStringLiteral("van.gvl"));
    GV_TRY(logbook::createLogbookFile(van));
    {
        auto db = Database::open(van);
        db->execute(QStringLiteral(
            "INSERT INTO auto3 (date, Mileage, \"service type\", description, amount, performed) VALUES "
            "('2024-03-05 00:00:00', 12000, 'Tyres', 'four new tyres', 300000, 'Tyres'), "
            "('2024-01-15 00:00:00', 9500, 'Oil', 'oil and filter', 125000, 'Oil change'), "
            "('2024-02-20 00:00:00', 11000, 'Wipers', 'front wipers', 123456, 'Wipers')"));
    }
    Form1 *f = start(van);
    QTest::mouseClick(f->Command6, Qt::LeftButton);
    QCOMPARE(m_messages->messages().size(), 0);
    Job job;
    QVERIFY(takeJob(job));
    QCOMPARE(job.pages, 1);
    QVERIFY(job.landscape);
    const QStringList lines = squeezedLines(job.text);
    const QStringList expected = {
        "Garvelo",
        "Maintenance detail report for: van.gvl",
        "Date Mileage Svc. Type Description Amount Svc. Performed",
        QString(130, QLatin1Char('_')),
        "1/15/2024 9500 Oil oil and filter 12.5 Oil change",
        "2/20/2024 11000 Wipers front wipers 12.3456 Wipers",
        "3/5/2024 12000 Tyres four new tyres 30 Tyres",
        "Total: $54.85",
    };
    QCOMPARE(lines, expected);
    // From now on the page's grid lists the entries by date, and Add and Save work on the
    // query's record set.
    QCOMPARE(f->sources.Data1.recordSource(), reports::MaintenanceDetailQuery);
    // Column 1 of the grid holds the date; the last row, the new-row line, is skipped.
    QAbstractItemModel *grid = f->maintenance->DBGrid1->model();
    auto gridDates = [grid] {
        QStringList dates;
        for (int row = 0; row + 1 < grid->rowCount(); ++row) // the last line is the new-row line
            dates << grid->index(row, 1).data().toString();
        return dates;
    };
    QCOMPARE(gridDates(), (QStringList{"1/15/2024", "2/20/2024", "3/5/2024"}));
    f->SSTab1->setCurrentTab(0);
    // The new entry is typed on tab 0 and stored with an amount of 80, i.e. 800000 in
    // ten-thousandths, which the sum check below confirms.
    QTest::mouseClick(f->maintenance->Command1, Qt::LeftButton);
    QTest::keyClicks(f->maintenance->Text1, QStringLiteral("10000"));
    QTest::keyClicks(f->maintenance->Text2, QStringLiteral("2/1/2024"));
    QTest::keyClicks(f->maintenance->Text3, QStringLiteral("battery"));
    QTest::keyClicks(f->maintenance->Text4, QStringLiteral("80"));
    QTest::mouseClick(f->maintenance->Command2, Qt::LeftButton);
    QCOMPARE(m_messages->messages().size(), 0);
    QVERIFY(f->maintenance->Command1->isEnabled());
    auto db = Database::open(van);
    Statement st = db->prepare(QStringLiteral("SELECT count(*), sum(amount) FROM auto3"));
    st.step();
    QCOMPARE(st.int64(0), qint64(4));
    QCOMPARE(st.int64(1), qint64(300000 + 125000 + 123456 + 800000));

    // Printing again shows the new entry in date order in the grid, and the total becomes (548456
    // + 800000) / 10000 = 134.8456, shown as $134.85.
    f->SSTab1->setCurrentTab(2);
    QTest::mouseClick(f->Command6, Qt::LeftButton);
    QVERIFY(takeJob(job));
    QCOMPARE(gridDates(), (QStringList{"1/15/2024", "2/1/2024", "2/20/2024", "3/5/2024"}));
    QVERIFY(squeezedLines(job.text).contains(QStringLiteral("2/1/2024 10000 battery 80")));
    QCOMPARE(squeezedLines(job.text).last(), QStringLiteral("Total: $134.85"));
}

void TestPrintJobs::gasMileageArrives()
{
    // Start-up cancelled with a default.gvl at hand: no file title is held.
    GV_TRY(logbook::createLogbookFile(m_dir.filePath(QStringLiteral("default.gvl"))));
    {
        // 120 weekly fills from 1/1/2020, inserted newest first to show that the report sorts
        // them. Each fill after the first covers 300 miles on 10 gallons at 12000 per gallon
        // (1.2), giving 12 / 300 = 0.04 per mile; the first has LastMileage 0 and no MPG.
        auto db = Database::open(m_dir.filePath(QStringLiteral("default.gvl")));
        QStringList rows;
        const QDate first(2020, 1, 1);
        for (int i = 119; i >= 0; --i) // saved newest first
            rows << QStringLiteral("('%1 00:00:00', %2, %3, 10, 12000, %4)")
                        .arg(first.addDays(7 * i).toString(Qt::ISODate))
                        .arg(45000 + 300 * i)
                        .arg(i == 0 ? 0 : 45000 + 300 * (i - 1))
                        .arg(i == 0 ? QStringLiteral("NULL") : QStringLiteral("30"));
        db->execute(QStringLiteral("INSERT INTO Gas (date, Mileage, LastMileage, Gallons, CostPerGallon, MPG) VALUES ")
                    + rows.join(QLatin1Char(',')));
    }
    Form1 *f = start(QString());
    // The fuel page's boxes follow the rows as they print, under the busy cursor.
    QList<Qt::CursorShape> cursors;
    // Records the override cursor each time Data2's current row changes; at least 120 changes
    // under the wait cursor show that the boxes followed every printed row, and the cursor must be
    // restored afterwards.
    watchCurrentRow(f->sources.Data2, this, [&cursors] {
        cursors << (QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor);
    });
    QTest::mouseClick(f->Command5, Qt::LeftButton);
    QCOMPARE(m_messages->messages().size(), 0);
    QVERIFY(cursors.size() >= 120);
    QVERIFY(cursors.count(Qt::WaitCursor) >= 120);
    QVERIFY(!QApplication::overrideCursor());
    Job job;
    QVERIFY(takeJob(job));
    QVERIFY(!job.landscape);
    QCOMPARE(job.pages, 2);

    const QStringList first = squeezedLines(job.pageTexts.at(0));
    QCOMPARE(first.mid(0, 5), (QStringList{"Garvelo", "Gas mileage report for:",
                                           "Date Mileage Mi. Trav. Gallons MPG Cost per mile", QString(80, '_'),
                                           "1/1/2020 45000 45000 10 $0"}));
    QCOMPARE(first.at(5), QStringLiteral("1/8/2020 45300 300 10 30 $0.04"));
    const QStringList second = squeezedLines(job.pageTexts.at(1));
    QVERIFY(!job.pageTexts.at(1).contains(QLatin1String("Garvelo")));
    QVERIFY(!job.pageTexts.at(1).contains(QLatin1String("Cost per mile")));
    // 119 rows at 0.04 and the first at 0: (119 x 0.04) / 120 = 0.0397.
    QCOMPARE(second.last(), QStringLiteral("Average Cost per Mile: $0.04"));
    // Four header lines open the first page and the average line closes the second; everything
    // else is one line per fill, 120 in all.
    QCOMPARE(first.size() - 4 + second.size() - 1, 120);
    QStringList dates;
    // The date is the first space-separated field of each row line.
    for (const QString &line : first.mid(4) + second.mid(0, second.size() - 1))
        dates << line.section(QLatin1Char(' '), 0, 0);
    QStringList inOrder;
    for (int i = 0; i < 120; ++i)
        inOrder << QDate(2020, 1, 1).addDays(7 * i).toString(QStringLiteral("M/d/yyyy"));
    QCOMPARE(dates, inOrder);
    QCOMPARE(f->sources.Data2.recordSource(), reports::GasMileageQuery);
}

void TestPrintJobs::entryBeingTypedIsSavedAndPrinted()
{
    const QString car = m_dir.filePath(QStringLiteral("car.gvl"));
    GV_TRY(logbook::createLogbookFile(car));
    Form1 *f = start(car);
    // The fill is typed but never saved; printing must store it first, which the count of one row
    // below confirms.
    GV_TRY(f->sources.Data2.requireRecordset().addNew());
    QTest::keyClicks(f->fuel->Text5, QStringLiteral("2024-06-01"));
    QTest::keyClicks(f->fuel->Text6, QStringLiteral("1200"));
    QTest::keyClicks(f->fuel->Text7, QStringLiteral("10"));
    QTest::keyClicks(f->fuel->Text8, QStringLiteral("1.5"));
    QTest::mouseClick(f->Command5, Qt::LeftButton);
    QCOMPARE(m_messages->messages().size(), 0);
    Job job;
    QVERIFY(takeJob(job));
    const QStringList lines = squeezedLines(job.text);
    // Not yet walked by a fuel Save: no LastMileage, so no distance or cost.
    QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("6/1/2024 1200 10"));
    QCOMPARE(lines.last(), QStringLiteral("Average Cost per Mile: $0.00"));
    auto db = Database::open(car);
    Statement st = db->prepare(QStringLiteral("SELECT count(*) FROM Gas"));
    st.step();
    QCOMPARE(st.int64(0), qint64(1));
}

Form1 *TestPrintJobs::startTypingARefusedFill()
{
    const QString car = m_dir.filePath(QStringLiteral("car.gvl"));
    // Unlike the callers, this helper does not check the results of these calls; the callers wrap
    // it in GV_TRY.
    logbook::createLogbookFile(car);
    Database::open(car)->execute(
        QStringLiteral("INSERT INTO Gas (date, Mileage) VALUES ('2024-06-01 00:00:00', 1000)"));
    Form1 *f = start(car);
    f->sources.Data2.requireRecordset().addNew();
    QTest::keyClicks(f->fuel->Text5, QStringLiteral("2024-06-01"));
    QTest::keyClicks(f->fuel->Text6, QStringLiteral("1200"));
    return f;
}

void TestPrintJobs::refusedEntryStaysAndNothingPrints()
{
    Form1 *f = nullptr;
    GV_TRY(f = startTypingARefusedFill());
    // No answer is scripted, so the single critical message is left with its default reply; the
    // entry stays in AddNew and the fuel page keeps listing "Gas". Waiting half a second gives any
    // job time to arrive before checking that none did.
    QTest::mouseClick(f->Command5, Qt::LeftButton);
    QCOMPARE(m_messages->messages().size(), 1);
    QCOMPARE(m_messages->lastMessage().icon, QMessageBox::Critical);
    // The typed entry waits for correction; the fuel page lists as before.
    QCOMPARE(f->sources.Data2.requireRecordset().editMode(), Recordset::EditMode::AddNew);
    QCOMPARE(f->fuel->Text6->text(), QStringLiteral("1200"));
    QCOMPARE(f->sources.Data2.recordSource(), QStringLiteral("Gas"));
    QTest::qWait(500);
    QVERIFY(m_arrived.isEmpty());
}

void TestPrintJobs::refusedEntryDiscardedToPrint()
{
    Form1 *f = nullptr;
    GV_TRY(f = startTypingARefusedFill());
    // Discarding drops the typed fill, so the report prints only the stored row and the table
    // still holds one row.
    m_messages->answerNext(QMessageBox::Discard);
    QTest::mouseClick(f->Command5, Qt::LeftButton);
    // Asked once, with the cause; the report then prints what the logbook holds.
    QCOMPARE(m_messages->messages().size(), 1);
    QVERIFY2(m_messages->lastMessage().text.contains(QLatin1String("'date'")), qPrintable(m_messages->lastMessage().text));
    Job job;
    QVERIFY(takeJob(job));
    const QStringList lines = squeezedLines(job.text);
    QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("6/1/2024 1000"));
    QCOMPARE(f->sources.Data2.requireRecordset().editMode(), Recordset::EditMode::None);
    auto db = Database::open(m_dir.filePath(QStringLiteral("car.gvl")));
    Statement st = db->prepare(QStringLiteral("SELECT count(*) FROM Gas"));
    st.step();
    QCOMPARE(st.int64(0), qint64(1));
}

void TestPrintJobs::refusedJobChangesNothing()
{
    const QString van = m_dir.filePath(QStringLiteral("van.gvl"));
    GV_TRY(logbook::createLogbookFile(van));
    Form1 *f = start(van);
    // The queue refuses jobs with a reason; the message must name the queue and say it is not
    // accepting jobs. Data1 keeps "auto3", so the report leaves the page as it was.
    const Run refused = run(QStringLiteral("cupsreject"), {QStringLiteral("-r"), QStringLiteral("out of paper"), m_queue});
    QVERIFY2(refused.exitCode == 0, qPrintable(refused.output));
    QTest::mouseClick(f->Command6, Qt::LeftButton);
    QCOMPARE(m_messages->messages().size(), 1);
    const MessageBoxRequest message = m_messages->lastMessage();
    QCOMPARE(message.title, QStringLiteral("Garvelo"));
    QCOMPARE(message.icon, QMessageBox::Critical);
    QVERIFY2(message.text.contains(m_queue) && message.text.contains(QLatin1String("not accepting jobs")),
             qPrintable(message.text));
    QCOMPARE(f->sources.Data1.recordSource(), QStringLiteral("auto3"));
    QTest::qWait(500);
    QVERIFY(m_arrived.isEmpty());

    QVERIFY(run(QStringLiteral("cupsaccept"), {m_queue}).exitCode == 0);
    QTest::mouseClick(f->Command6, Qt::LeftButton); // accepted again: it prints
    Job job;
    QVERIFY(takeJob(job));
    QVERIFY(job.text.contains(QLatin1String("Total: $0.00")));
}

void TestPrintJobs::refusedWhileSendingPrintsNothing()
{
    // The queue stops taking jobs while a report of several pages is drawn, its pages already
    // on their way: sending it fails with the queue's reason, and the file drawn goes away.
    const QStringList prepared = preparedFiles();
    // Drives the printer classes directly, without the window. 150 rows give a report of several
    // pages; the queue starts refusing after they are drawn, so the failure comes from endDoc. If
    // endDoc does not throw, message stays empty and the check below fails.
    SystemPrinter device;
    device.setJobTitle(QStringLiteral("Gas mileage report"));
    Printer printer(device);
    for (int i = 0; i < 150; ++i)
        printer.print({QStringLiteral("row %1").arg(i)});
    const Run refused = run(QStringLiteral("cupsreject"), {QStringLiteral("-r"), QStringLiteral("out of paper"), m_queue});
    QVERIFY2(refused.exitCode == 0, qPrintable(refused.output));
    QString message;
    try {
        printer.endDoc();
    } catch (const RuntimeError &e) {
        QCOMPARE(e.number(), PrinterErrorNumber);
        message = e.description();
    }
    QVERIFY2(message.contains(m_queue) && message.contains(QLatin1String("did not take the report")),
             qPrintable(message));
    QCOMPARE(preparedFiles(), prepared);

    // Taking jobs again, the next document prints whole, with nothing of the refused one.
    QVERIFY(run(QStringLiteral("cupsaccept"), {m_queue}).exitCode == 0);
    printer.print({QStringLiteral("after")});
    GV_TRY(printer.endDoc());
    Job job;
    QVERIFY(takeJob(job));
    QCOMPARE(job.pages, 1);
    QCOMPARE(squeezedLines(job.text), QStringList{"after"});
    QTest::qWait(500);
    QVERIFY(m_arrived.isEmpty());
    QCOMPARE(preparedFiles(), prepared);
}

void TestPrintJobs::unfinishedDocumentIsNotSent()
{
    // A report that stops part-way, its first pages drawn: nothing is sent, nothing is left.
    const QStringList prepared = preparedFiles();
    // The device outlives the Printer, so the report file disappearing at the end of the block is
    // tied to the Printer's destruction.
    SystemPrinter device;
    {
        Printer printer(device);
        for (int i = 0; i < 150; ++i)
            printer.print({QStringLiteral("row %1").arg(i)});
        QCOMPARE(preparedFiles().size(), prepared.size() + 1);
    }
    QCOMPARE(preparedFiles(), prepared); // gone with the document, not only with the printer
    QTest::qWait(500);
    QVERIFY(m_arrived.isEmpty());
}

void TestPrintJobs::noDefaultPrinterChangesNothing()
{
    const QString van = m_dir.filePath(QStringLiteral("van.gvl"));
    GV_TRY(logbook::createLogbookFile(van));
    Form1 *f = start(van);
    // Set after start so only the print sees it; init restores the queue for the next test.
    qputenv("PRINTER", QByteArrayLiteral("garvelo-no-such-printer"));
    QTest::mouseClick(f->Command5, Qt::LeftButton);
    QCOMPARE(m_messages->messages().size(), 1);
    QVERIFY2(m_messages->lastMessage().text.contains(QLatin1String("no default printer")),
             qPrintable(m_messages->lastMessage().text));
    QCOMPARE(f->sources.Data2.recordSource(), QStringLiteral("Gas"));
}

// Runs only when this run started the scheduler. The queue is removed and m_queue cleared first,
// so cleanup and cleanupTestCase do not touch it again; cleanupTestCase then finds cupsd already
// stopped.
void TestPrintJobs::printingSystemNotRunning()
{
    if (m_cupsd.state() == QProcess::NotRunning)
        QSKIP("The CUPS scheduler of this machine is left running.");
    QVERIFY(run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), m_queue}).exitCode == 0);
    m_queue.clear();
    m_cupsd.terminate();
    QVERIFY(m_cupsd.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!schedulerRunning(), 10000);

    const QString van = m_dir.filePath(QStringLiteral("van.gvl"));
    GV_TRY(logbook::createLogbookFile(van));
    Form1 *f = start(van);
    QTest::mouseClick(f->Command6, Qt::LeftButton);
    QCOMPARE(m_messages->messages().size(), 1);
    QVERIFY2(m_messages->lastMessage().text.contains(QLatin1String("printing system (CUPS) is not running")),
             qPrintable(m_messages->lastMessage().text));
    QCOMPARE(f->sources.Data1.recordSource(), QStringLiteral("auto3"));
}

QTEST_MAIN(TestPrintJobs)
#include "tst_printjobs.moc"

