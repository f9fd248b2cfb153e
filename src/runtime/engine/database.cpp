/*
 * Wraps an SQLite connection and its prepared statements for the rest of the engine. Database
 * opens only existing files, read-write only when the file is writable and has write bits, and
 * reads the schema at once so a non-database fails there. It records the file's device and inode
 * so later writes and reuse can check that the path still leads to that file. Statement binds
 * Values by their kind and turns result columns back into Values by a column's declared type. One
 * busy handler paces lock waits, shorter for reads than writes, while Transaction and ReadSnapshot
 * bracket work in BEGIN and COMMIT.
 */
#include "database.h"

#include "engineerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace garvelo {

// Doubling is how SQL escapes a quote inside a quoted identifier: a"b becomes "a""b".
QString quoteName(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// ---- Statement --------------------------------------------------------------------------

Statement::Statement(const Database &db, const QString &sql) : m_sql(sql)
{
    // The byte length is passed so SQLite need not scan for a terminator; PERSISTENT marks the
    // statement as one that is kept and reused.
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db.handle(), utf8.constData(), static_cast<int>(utf8.size()),
                                      SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
    // The constructor throws here, so no destructor will run: the handle is finalized and cleared
    // first so nothing is left behind.
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw connectionError(db.handle(), rc, sql);
    }
}

Statement::~Statement()
{
    // Finalizing a null handle does nothing in SQLite, so default-constructed and moved-from
    // statements are destroyed without effect.
    sqlite3_finalize(m_stmt);
}

// The source is left with a null handle, so its destructor finalizes nothing and the statement is
// owned exactly once.
Statement::Statement(Statement &&other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)), m_sql(std::move(other.m_sql))
{
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    // Without this check a self-move would finalize the statement and then take back the pointer
    // it had just freed.
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_sql = std::move(other.m_sql);
    }
    return *this;
}

RuntimeError Statement::failure(int rc) const
{
    // The statement knows its own connection, which stays open for as long as the statement
    // lives (a connection closed under a statement waits for it).
    return connectionError(sqlite3_db_handle(m_stmt), rc, m_sql);
}

void Statement::reset()
{
    // Reset rewinds the statement so the next step starts over; clearing sets every parameter back
    // to NULL so values from the last use cannot carry into the next.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

void Statement::bindInt64(int index, std::int64_t value)
{
    const int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK)
        throw failure(rc);
}

// Kinds are tested in order; both Long and Currency are bound as integers, a Currency by its raw
// ten-thousandths, so 12.5 is bound as 125000.
void Statement::bind(int index, const Value &value)
{
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else if (value.is<std::int32_t>()) {
        rc = sqlite3_bind_int64(m_stmt, index, value.get<std::int32_t>());
    } else if (value.is<Currency>()) {
        rc = sqlite3_bind_int64(m_stmt, index, value.get<Currency>().raw());
    } else if (value.is<double>()) {
        rc = sqlite3_bind_double(m_stmt, index, value.get<double>());
    } else {
        // Every kind not matched above is bound as text: a DateTime through its storage form,
        // anything else through get<QString>().
        const QString text = value.is<DateTime>() ? value.get<DateTime>().toStorage() : value.get<QString>();
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because utf8 is
        // destroyed at the end of this block.
        rc = sqlite3_bind_text64(m_stmt, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    if (rc != SQLITE_OK)
        throw failure(rc);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The error is built first so it carries the failed step's message; the reset then rewinds the
    // statement so it can be stepped again later.
    RuntimeError error = failure(rc);
    sqlite3_reset(m_stmt);
    throw error;
}

void Statement::run()
{
    // Any rows are discarded; a failing step throws out of the loop.
    while (step()) {
    }
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QString Statement::columnTable(int column) const
{
    return QString::fromUtf8(sqlite3_column_table_name(m_stmt, column));
}

QString Statement::columnOrigin(int column) const
{
    return QString::fromUtf8(sqlite3_column_origin_name(m_stmt, column));
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

std::int64_t Statement::int64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

QString Statement::text(int column) const
{
    // The byte count is asked for after the text, so it counts the UTF-8 form just produced; a
    // NULL column gives an empty string.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
}

// Storage class decides first, the declared column type second. An integer in a Currency column is
// raw ten-thousandths (125000 reads as 12.5); in a Text column it is read back as its text ("42");
// otherwise it becomes a 32-bit integer when it fits and a double beyond that (3000000000 becomes
// 3e9). A float in a Currency column is rounded to four decimals, falling back to a double when it
// is out of range. Text and blobs are read as text, and a DateTime column parses the stored form,
// keeping the plain text when it does not parse.
Value Statement::value(int column, const ColumnInfo &kind) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER: {
        const std::int64_t v = sqlite3_column_int64(m_stmt, column);
        if (kind.type == ColumnType::Currency)
            return Value(Currency::fromRaw(v));
        if (kind.type == ColumnType::Text)
            return Value(text(column));
        if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
            return Value(static_cast<std::int32_t>(v));
        return Value(static_cast<double>(v));
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(m_stmt, column);
        if (kind.type == ColumnType::Currency) {
            if (auto c = Currency::fromDouble(d))
                return Value(*c);
        }
        if (kind.type == ColumnType::Text)
            return Value(text(column));
        return Value(d);
    }
    default: {
        const QString t = text(column);
        if (kind.type == ColumnType::DateTime) {
            if (auto dt = DateTime::fromStorage(t))
                return Value(*dt);
        }
        return Value(t);
    }
    }
}

// ---- Database ---------------------------------------------------------------------------

namespace {

std::function<void()> &writeWaitHook()
{
    // A function-local static holds the one hook for the whole program, built on first use.
    static std::function<void()> hook;
    return hook;
}

// True when a statement under way on the connection changes the database.
bool writeUnderWay(sqlite3 *db)
{
    // A statement counts as under way once it has been stepped and not yet reset or run to its
    // end; a non-read-only one among them makes the wait a write wait.
    for (sqlite3_stmt *s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) {
        if (sqlite3_stmt_busy(s) && !sqlite3_stmt_readonly(s))
            return true;
    }
    return false;
}

// Whether a database file is opened for writing: not when the file cannot be written, nor when
// no one is meant to write it (no write permission bits), which holds even for a user whom the
// system would let write anyway.
bool isWritable(const QByteArray &nativePath)
{
    struct stat st {};
    // access() tests the permission the system would grant; the stat() mode test then refuses
    // files that carry no write bit at all, even for a user who may write anyway.
    return ::access(nativePath.constData(), W_OK) == 0 && ::stat(nativePath.constData(), &st) == 0
           && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

} // namespace

std::function<void()> Database::setWriteWaitHook(std::function<void()> hook)
{
    // The previous hook is handed back so a caller can put it back later.
    return std::exchange(writeWaitHook(), std::move(hook));
}

// SQLite calls this while a lock is held elsewhere: count is 0 on the first call of a wait and
// rises with each retry; returning 0 gives up with a busy error, and 1 retries. The wait is timed
// from the first call, not by summing naps.
int Database::onBusy(void *self, int count)
{
    auto *db = static_cast<Database *>(self);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0)
        db->m_waitStarted = now;
    // Inside a transaction everything serves a write, COMMIT included (which the engine
    // counts as read-only).
    const bool writing = sqlite3_get_autocommit(db->m_db) == 0 || writeUnderWay(db->m_db);
    // With the default of 3000 ms a write waits up to 3000 ms and a read up to 250 ms; a write
    // wait set below 250 ms also shortens reads.
    const auto limit = writing ? db->m_writeWait : std::min(db->m_writeWait, ReadBusyTimeout);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - db->m_waitStarted);
    if (waited >= limit)
        return 0;
    // The hook runs once per write wait, at its first call, and never for reads.
    if (writing && count == 0 && writeWaitHook())
        writeWaitHook()();
    // Short naps at first, as most locks are let go of within milliseconds.
    static constexpr int naps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const int nap = count < static_cast<int>(std::size(naps)) ? naps[count] : 100;
    // The nap is cut to what is left of the limit: with a 250 ms limit and 240 ms waited, it
    // sleeps 10 ms, so the wait does not overshoot.
    sqlite3_sleep(static_cast<int>(std::min<std::int64_t>(nap, (limit - waited).count())));
    return 1;
}

// Private: every Database is built through openHandle, which also installs the busy handler.
Database::Database(sqlite3 *db, QString path, bool readOnly) : m_db(db), m_path(std::move(path)), m_readOnly(readOnly)
{
}

Database::~Database()
{
    // A statement may keep the connection open past this object: its busy handler must not
    // point here any more.
    sqlite3_busy_handler(m_db, nullptr, nullptr);
    sqlite3_close_v2(m_db);
}

std::shared_ptr<Database> Database::openHandle(const QString &path, int flags, std::chrono::milliseconds busyTimeout)
{
    sqlite3 *raw = nullptr;
    // SQLite may hand back a connection even when opening fails; it is used to read the error and
    // then closed.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    if (rc != SQLITE_OK) {
        const RuntimeError e = connectionError(raw, rc, path);
        sqlite3_close_v2(raw);
        // The error keeps its number and detail but names the file in its message.
        throw RuntimeError(e.number(), QStringLiteral("%1 cannot be opened: %2").arg(quotedPath(path), e.description()),
                           e.detail());
    }
    // Built with new, since make_shared cannot reach the private constructor; the read-only flag
    // follows the open flags.
    std::shared_ptr<Database> db(new Database(raw, path, (flags & SQLITE_OPEN_READONLY) != 0));
    // Extended result codes make errors carry SQLite's detailed codes rather than only the primary
    // ones.
    sqlite3_extended_result_codes(raw, 1);
    db->m_writeWait = busyTimeout;
    // The handler gets a bare pointer to this object; the destructor removes it again before the
    // object goes away.
    sqlite3_busy_handler(raw, &Database::onBusy, db.get());
    // The file is one the user picked, of unknown origin: treat its schema as untrusted.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    return db;
}

std::shared_ptr<Database> Database::open(const QString &path, std::chrono::milliseconds busyTimeout)
{
    // These checks give specific errors before SQLite sees the file; an empty file in particular
    // would otherwise open as a new, empty database.
    const QFileInfo info(path);
    const QString full = info.absoluteFilePath();
    if (!info.exists())
        throw RuntimeError(Err::FileNotFound, QStringLiteral("The file %1 cannot be found.").arg(quotedPath(path)));
    if (info.isDir())
        throw RuntimeError(Err::InvalidPath, QStringLiteral("%1 is a folder, not a database file.").arg(quotedPath(path)));
    if (info.size() == 0)
        throw RuntimeError(Err::UnrecognizedFormat,
                           QStringLiteral("The file %1 is empty: it is not a database the program can read.")
                               .arg(quotedPath(path)));

    const QByteArray native = QFile::encodeName(full);
    struct stat st {};
    // The mode is chosen from the file itself: no write permission or no write bits means a
    // read-only connection.
    auto db = openHandle(full, isWritable(native) ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, busyTimeout);

    // Read the schema now, so a file that is no database fails here and not at first use.
    try {
        Statement probe(*db, QStringLiteral("SELECT count(*) FROM sqlite_schema"));
        probe.step();
    } catch (const RuntimeError &e) {
        // Any failure of the probe is raised again with the file named, as openHandle does for
        // open failures.
        throw RuntimeError(e.number(), QStringLiteral("%1 cannot be opened: %2").arg(quotedPath(path), e.description()),
                           e.detail());
    }
    // The file now open, as a later write checks it is still the one under this name.
    if (::stat(native.constData(), &st) == 0) {
        // If stat fails the identity stays unknown, and then canServeFor always says no and
        // requireSameFile checks nothing.
        db->m_identityKnown = true;
        db->m_device = static_cast<std::uint64_t>(st.st_dev);
        db->m_inode = static_cast<std::uint64_t>(st.st_ino);
    }
    // Stale build files are cleared only after the open has succeeded.
    removeStaleBuildFiles(info.absolutePath());
    return db;
}

bool Database::canServeFor(const QString &path) const
{
    // Without a recorded identity nothing can be proved about the file, so the connection never
    // stands in for another.
    if (!m_identityKnown)
        return false;
    const QByteArray native = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    struct stat st {};
    // An empty file is no database, whatever this connection once found in it: open() says so.
    return ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0
           && static_cast<std::uint64_t>(st.st_dev) == m_device && static_cast<std::uint64_t>(st.st_ino) == m_inode
           && isWritable(native) != m_readOnly;
}

Database::Version Database::version() const
{
    Version v;
    // total_changes64 counts rows changed through this connection; data_version moves when other
    // connections commit; schema_version moves with any schema change.
    v.ours = sqlite3_total_changes64(m_db);
    Statement data(*this, QStringLiteral("PRAGMA data_version"));
    if (data.step())
        v.others = data.int64(0);
    Statement schema(*this, QStringLiteral("PRAGMA schema_version"));
    if (schema.step())
        v.schema = schema.int64(0);
    return v;
}

bool Database::inTransaction() const
{
    // SQLite leaves autocommit mode from BEGIN until COMMIT or ROLLBACK, so 0 means a transaction
    // is open.
    return sqlite3_get_autocommit(m_db) == 0;
}

void Database::requireSameFile() const
{
    if (!m_identityKnown)
        return;
    struct stat st {};
    // m_path holds the absolute path open() resolved, so a change of working folder does not
    // affect this check.
    if (::stat(QFile::encodeName(m_path).constData(), &st) != 0)
        throw RuntimeError(Err::FileNotFound,
                           QStringLiteral("The file %1 has been deleted or moved since it was opened, so nothing "
                                          "can be saved in it. If it was moved, open it again from its new place.")
                               .arg(quotedPath(m_path)));
    if (static_cast<std::uint64_t>(st.st_dev) != m_device || static_cast<std::uint64_t>(st.st_ino) != m_inode)
        throw RuntimeError(Err::CannotOpenOrLocked,
                           QStringLiteral("The file %1 has been replaced by another file since it was opened, so "
                                          "nothing is saved, lest it land in the other file. Open %1 again to "
                                          "work with the file that is there now.")
                               .arg(quotedPath(m_path)));
}

void Database::execute(const QString &sql)
{
    char *message = nullptr;
    // sqlite3_exec runs each statement of the text in turn and stops at the first failure.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // SQLite allocates the message, so it is freed with sqlite3_free; without one, the
        // connection's own message is used.
        const QString text = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_free(message);
        throw engineError(sqlite3_extended_errcode(m_db), text, sql);
    }
}

QString Database::tableName(const QString &name) const
{
    // NOCASE matches regardless of case, and the stored spelling is returned: "orders" finds a
    // table stored as "Orders".
    Statement st(*this, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    st.bind(1, Value(name));
    if (!st.step())
        throw RuntimeError(Err::TableNotFound, QStringLiteral("The table '%1' is not in the database %2.")
                                                   .arg(name, quotedPath(m_path)));
    return st.text(0);
}

std::vector<ColumnInfo> Database::columns(const QString &table) const
{
    // cid is the column's position in the declaration; an unknown table yields no rows and so an
    // empty vector.
    Statement st(*this, QStringLiteral("SELECT name, type FROM pragma_table_info(?1) ORDER BY cid"));
    st.bind(1, Value(table));
    std::vector<ColumnInfo> result;
    while (st.step())
        result.push_back(ColumnInfo::fromDeclaration(st.text(0), st.text(1)));
    return result;
}

QStringList Database::primaryKey(const QString &table) const
{
    // pk is each column's place in the key, 0 for others, so a composite key comes back in key
    // order.
    Statement st(*this, QStringLiteral("SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk"));
    st.bind(1, Value(table));
    QStringList result;
    while (st.step())
        result << st.text(0);
    return result;
}

std::int64_t Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Database::changes() const
{
    // Rows changed by the most recent INSERT, UPDATE or DELETE on this connection.
    return sqlite3_changes(m_db);
}

Database::Transaction::Transaction(Database &db) : m_db(db)
{
    // The identity check comes before BEGIN so no write starts in a file that has been replaced; a
    // plain BEGIN takes no lock until the first statement needs one.
    m_db.requireSameFile();
    m_db.execute(QStringLiteral("BEGIN"));
}

Database::Transaction::~Transaction()
{
    if (!m_done)
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Database::Transaction::commit()
{
    // m_done is set only after COMMIT succeeds, so a failed COMMIT throws and the destructor still
    // rolls back.
    m_db.execute(QStringLiteral("COMMIT"));
    m_done = true;
}

Database::ReadSnapshot::ReadSnapshot(Database &db) : m_db(db)
{
    // Nested use adds nothing: the open transaction already gives one view of the file, and
    // m_began stays false so the destructor leaves it alone.
    if (m_db.inTransaction())
        return;
    m_db.execute(QStringLiteral("BEGIN"));
    m_began = true;
}

Database::ReadSnapshot::~ReadSnapshot()
{
    // Nothing to end when this object did not begin the transaction or it has already ended.
    if (!m_began || !m_db.inTransaction())
        return;
    // A read that wrote nothing ends one way or the other: it must not keep the file locked.
    // What the connection wrote meanwhile is never rolled back here.
    if (sqlite3_exec(m_db.handle(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK
        && sqlite3_txn_state(m_db.handle(), nullptr) == SQLITE_TXN_READ)
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace garvelo
