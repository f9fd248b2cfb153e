/*
 * Builds the database files the control tests run against, and reads them back. makeLogbook and
 * makeServices each create a file with its tables through a callback that receives the new
 * Database. runSql, query and fillGas open the file anew on each call, so each call sees what
 * earlier calls committed. FetchProbe hooks SQLite's statement trace on one connection and counts
 * fetches by rowid for as long as it lives. FileHolder runs the sqlite3 shell as a second process
 * that keeps an exclusive lock until release(), so tests can see how the controls meet a busy
 * file.
 */
#include "controlsfixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>
#include <QThread>

#include <sqlite3.h>

namespace garvelo::test {

namespace {

// The CHECK constraints make SQLite itself refuse values that do not fit: type affinity alone
// would store a 31-character performed or a text Mileage. A date must be text already in
// 'YYYY-MM-DD HH:MM:SS' form, because strftime of it must give back the same string, so
// '2024-1-10' is refused. Only auto3's Mileage is held to the 32-bit range, and Gas.date is also
// the key, so no two fuel entries share a time.
const char *const kLogbookSql = R"SQL(
CREATE TABLE auto3 (
  Mileage LONG CONSTRAINT Mileage CHECK (Mileage IS NULL OR (typeof(Mileage) = 'integer' AND Mileage BETWEEN -2147483648 AND 2147483647)),
  date DATETIME CONSTRAINT date CHECK (date IS NULL OR (typeof(date) = 'text' AND strftime('%Y-%m-%d %H:%M:%S', date) IS date)),
  "service type" TEXT(15) CONSTRAINT "service type" CHECK ("service type" IS NULL OR length("service type") <= 15),
  description TEXT(80) CONSTRAINT description CHECK (description IS NULL OR length(description) <= 80),
  amount CURRENCY CONSTRAINT amount CHECK (amount IS NULL OR typeof(amount) = 'integer'),
  performed TEXT(30) CONSTRAINT performed CHECK (performed IS NULL OR length(performed) <= 30)
);
CREATE TABLE Gas (
  date DATETIME NOT NULL CONSTRAINT date CHECK (date IS NULL OR (typeof(date) = 'text' AND strftime('%Y-%m-%d %H:%M:%S', date) IS date)),
  Mileage LONG CONSTRAINT Mileage CHECK (Mileage IS NULL OR typeof(Mileage) = 'integer'),
  Gallons LONG CONSTRAINT Gallons CHECK (Gallons IS NULL OR typeof(Gallons) = 'integer'),
  CostPerGallon CURRENCY CONSTRAINT CostPerGallon CHECK (CostPerGallon IS NULL OR typeof(CostPerGallon) = 'integer'),
  LastMileage LONG CONSTRAINT LastMileage CHECK (LastMileage IS NULL OR typeof(LastMileage) = 'integer'),
  MPG LONG CONSTRAINT MPG CHECK (MPG IS NULL OR typeof(MPG) = 'integer'),
  CONSTRAINT "Gas.date" PRIMARY KEY (date)
);
CREATE TABLE "svc performed" (
  performed TEXT(30) CONSTRAINT performed CHECK (performed IS NULL OR length(performed) <= 30)
);
)SQL";

} // namespace

QString makeLogbook(const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name);
    Database::createAtomically(path, [](Database &db) { db.execute(QString::fromUtf8(kLogbookSql)); });
    return path;
}

QString makeServices(const QString &folder, const QStringList &services)
{
    const QString path = QDir(folder).filePath(QStringLiteral("services.gvb"));
    Database::createAtomically(path, [&services](Database &db) {
        // Unlike the logbook's table of the same name, this one has no length check.
        db.execute(QStringLiteral("CREATE TABLE \"svc performed\" (performed TEXT(30))"));
        Statement insert = db.prepare(QStringLiteral("INSERT INTO \"svc performed\" (performed) VALUES (?1)"));
        for (const QString &s : services) {
            // The reset lets the one prepared insert run again. Rows go in the order of
            // `services`, which is the list order the combo tests expect.
            insert.reset();
            insert.bind(1, Value(s));
            insert.run();
        }
    });
    return path;
}

std::vector<DBGridColumn> auto3Columns()
{
    using A = ColumnAlignment;
    return {
        {QStringLiteral("Mileage"), QStringLiteral("Mileage"), 795, A::Right},
        {QStringLiteral("Date"), QStringLiteral("date"), 645, A::Right},
        {QStringLiteral("Service type"), QStringLiteral("service type"), 1545, A::Left},
        {QStringLiteral("Description"), QStringLiteral("description"), 1545, A::Left},
        {QStringLiteral("Amount"), QStringLiteral("amount"), 720, A::Right},
        {QStringLiteral("Svc. performed"), QStringLiteral("performed"), 1545, A::Left},
    };
}

std::vector<DBGridColumn> gasColumns()
{
    using A = ColumnAlignment;
    return {
        {QStringLiteral("Date"), QStringLiteral("date"), 645, A::Right},
        {QStringLiteral("Mileage"), QStringLiteral("Mileage"), 795, A::Right},
        {QStringLiteral("Gallons"), QStringLiteral("Gallons"), 795, A::Right},
        {QStringLiteral("Cost Per Gallon"), QStringLiteral("CostPerGallon"), 1245, A::Right},
        {QStringLiteral("Last Mileage"), QStringLiteral("LastMileage"), 1095, A::Right},
        {QStringLiteral("MPG"), QStringLiteral("MPG"), 495, A::Right},
    };
}

void runSql(const QString &path, const QString &sql)
{
    Database::open(path)->execute(sql);
}

// For example, a row (41000, NULL, 'Oil') comes back as "41000|NULL|Oil". A query that yields no
// rows gives an empty list.
QStringList query(const QString &path, const QString &sql)
{
    auto db = Database::open(path);
    Statement q = db->prepare(sql);
    QStringList rows;
    while (q.step()) {
        QStringList columns;
        for (int i = 0; i < q.columnCount(); ++i)
            columns << (q.isNull(i) ? QStringLiteral("NULL") : q.text(i));
        rows << columns.join(QLatin1Char('|'));
    }
    return rows;
}

void fillGas(const QString &path, int rows)
{
    auto db = Database::open(path);
    Database::Transaction tx(*db);
    Statement insert = db->prepare(QStringLiteral(
        "INSERT INTO Gas (date, Mileage, Gallons, CostPerGallon, LastMileage, MPG) VALUES (?1, ?2, ?3, ?4, 0, 0)"));
    // Row i gets the date 1990-01-01 plus i days, Mileage 10000 + 300·i, Gallons 10 + i mod 5 and
    // raw currency 29900 + i mod 100. For i = 7 that is 1990-01-08, 12100, 12 and 29907. Every row
    // has its own date, so the key on date never collides.
    const QDate first(1990, 1, 1);
    for (int i = 0; i < rows; ++i) {
        insert.reset();
        insert.bind(1, Value(DateTime{first.addDays(i), QTime(0, 0)}));
        insert.bind(2, Value(std::int32_t(10000 + 300 * i)));
        insert.bind(3, Value(std::int32_t(10 + i % 5)));
        insert.bind(4, Value(Currency::fromRaw(29900 + i % 100)));
        insert.run();
    }
    insert.reset();
    tx.commit();
}

// The trace callback gets `this` as its context, which is why copying is deleted. The database
// must outlive the probe.
FetchProbe::FetchProbe(const Database &db) : m_db(db)
{
    sqlite3_trace_v2(m_db.handle(), SQLITE_TRACE_STMT, &FetchProbe::trace, this);
}

FetchProbe::~FetchProbe()
{
    sqlite3_trace_v2(m_db.handle(), 0, nullptr, nullptr);
}

// SQLITE_TRACE_STMT fires each time a statement starts running. A fetch statement that is reset
// and stepped again therefore counts once per row read.
int FetchProbe::trace(unsigned type, void *self, void *statement, void *)
{
    if (type != SQLITE_TRACE_STMT)
        return 0;
    // A fetch by rowid: "SELECT <columns> FROM <table> WHERE _rowid_ = ?1".
    const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
    const QByteArray text(sql ? sql : "");
    if (text.startsWith("SELECT ") && text.endsWith("WHERE _rowid_ = ?1"))
        ++static_cast<FetchProbe *>(self)->m_rows;
    return 0;
}

bool FileHolder::shellAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty();
}

FileHolder::FileHolder(const QString &path)
{
    m_shell.start(QStringLiteral("sqlite3"), {path});
    if (!m_shell.waitForStarted())
        return;
    // A write inside an exclusive transaction: no other connection can read until it ends.
    // The shell waits for the lock, or a read of ours below (each probe reads the file for a
    // moment) would make its BEGIN fail at once and nothing would be held.
    m_shell.write(".timeout 5000\nBEGIN EXCLUSIVE;\nINSERT INTO \"svc performed\" (performed) VALUES ('held');\n");
    m_shell.waitForBytesWritten();
    // Polls for up to 5 s. An open that succeeds means the shell has not taken the lock yet, so it
    // waits 20 ms and tries again. Only CannotOpenOrLocked counts as held; any other error keeps
    // it polling.
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        try {
            Database::open(path, std::chrono::milliseconds(0));
        } catch (const RuntimeError &e) {
            m_holding = e.number() == Err::CannotOpenOrLocked;
            if (m_holding)
                return;
        }
        QThread::msleep(20);
    }
}

FileHolder::~FileHolder()
{
    release();
}

void FileHolder::release()
{
    // A shell that never started, or has already ended, has nothing to release. A second call, or
    // the destructor after release(), therefore does nothing.
    if (m_shell.state() == QProcess::NotRunning)
        return;
    // The rollback drops the 'held' row. Closing the write channel gives the shell end of input.
    m_shell.write("ROLLBACK;\n.quit\n");
    m_shell.closeWriteChannel();
    // A shell still running after 5 s is killed, and the last wait lets the process end.
    if (!m_shell.waitForFinished(5000))
        m_shell.kill();
    m_shell.waitForFinished(1000);
    m_holding = false;
}

} // namespace garvelo::test
