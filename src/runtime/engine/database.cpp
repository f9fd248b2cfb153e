#include "database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace garvelo {

namespace {

QString quotedPath(const QString &path)
{
    return QLatin1Char('\'') + QDir::toNativeSeparators(path) + QLatin1Char('\'');
}

// The part after "failed: " in a constraint message, such as "Gas.date" or "Mileage".
QString constraintSubject(const QString &engineMessage)
{
    const qsizetype at = engineMessage.indexOf(QLatin1String("failed: "));
    return at < 0 ? QString() : engineMessage.mid(at + 8).trimmed();
}

RuntimeError fileError(int err, const QString &path)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return RuntimeError(Err::InvalidPath, QStringLiteral("The folder of %1 does not exist.").arg(quotedPath(path)));
    case ENAMETOOLONG:
    case EILSEQ:
    case EINVAL:
        return RuntimeError(Err::InvalidPath, QStringLiteral("%1 is not a valid file name.").arg(quotedPath(path)));
    case ENOSPC:
    case EDQUOT:
        return RuntimeError(Err::DiskFull, QStringLiteral("The disk is full: %1 cannot be written.").arg(quotedPath(path)));
    case EEXIST:
        return RuntimeError(Err::DatabaseExists, QStringLiteral("The file %1 already exists.").arg(quotedPath(path)));
    default:
        return RuntimeError(Err::CannotOpenOrLocked,
                            QStringLiteral("The file %1 cannot be created: %2.")
                                .arg(quotedPath(path), QString::fromLocal8Bit(strerror(err))));
    }
}

} // namespace

QString quoteName(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

RuntimeError engineError(int code, const QString &message, const QString &context)
{
    const QString detail = context.isEmpty() ? message : message + QLatin1String(" in: ") + context;
    // "Gas.date" names the field 'date'; a check carries its column's name.
    const QString field = constraintSubject(message).section(QLatin1Char('.'), -1);
    switch (code) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return RuntimeError(Err::DuplicateValue,
                            QStringLiteral("The entry was not saved: another entry already has this value in the "
                                           "field '%1', and no two entries may share it.")
                                .arg(field),
                            detail);
    case SQLITE_CONSTRAINT_NOTNULL:
        return RuntimeError(Err::EmptyKey,
                            QStringLiteral("The entry was not saved: the field '%1' cannot be empty.").arg(field), detail);
    case SQLITE_CONSTRAINT_CHECK:
        return RuntimeError(Err::TypeMismatch,
                            QStringLiteral("The entry was not saved: the value of the field '%1' does not fit "
                                           "its type or size.")
                                .arg(field),
                            detail);
    default:
        break;
    }
    switch (code & 0xff) {
    case SQLITE_CANTOPEN:
        return RuntimeError(Err::CannotOpenOrLocked, QStringLiteral("The database file cannot be opened."), detail);
    case SQLITE_NOTADB:
        return RuntimeError(Err::UnrecognizedFormat, QStringLiteral("The file is not a database the program can read."),
                            detail);
    case SQLITE_CORRUPT:
        return RuntimeError(Err::CorruptDatabase, QStringLiteral("The database file is damaged."), detail);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return RuntimeError(Err::CannotOpenOrLocked,
                            QStringLiteral("The database file is locked by another program. Try again when it "
                                           "has finished."),
                            detail);
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return RuntimeError(Err::ReadOnly, QStringLiteral("The database file is read-only: nothing can be saved in it."),
                            detail);
    case SQLITE_FULL:
        return RuntimeError(Err::DiskFull, QStringLiteral("The disk is full: the change was not saved."), detail);
    case SQLITE_IOERR:
        return RuntimeError(Err::DiskOrNetworkError, QStringLiteral("The database file could not be read or written."),
                            detail);
    case SQLITE_TOOBIG:
        return RuntimeError(Err::TextTooLong, QStringLiteral("The value is too large to store."), detail);
    case SQLITE_MISMATCH:
        return RuntimeError(Err::TypeMismatch, QStringLiteral("The value is of the wrong type."), detail);
    case SQLITE_ERROR:
        if (message.startsWith(QLatin1String("no such table")))
            return RuntimeError(Err::TableNotFound,
                                QStringLiteral("The table '%1' is not in the database.")
                                    .arg(message.mid(message.indexOf(QLatin1Char(':')) + 1).trimmed()),
                                detail);
        break;
    default:
        break;
    }
    return RuntimeError(Err::ReservedError, QStringLiteral("The database engine refused the operation: %1.").arg(message),
                        detail);
}

// ---- Statement --------------------------------------------------------------------------

Statement::Statement(const Database &db, const QString &sql) : m_db(&db), m_sql(sql)
{
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db.handle(), utf8.constData(), static_cast<int>(utf8.size()),
                                      SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw db.errorFor(rc, sql);
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement &&other) noexcept
    : m_db(other.m_db), m_stmt(std::exchange(other.m_stmt, nullptr)), m_sql(std::move(other.m_sql))
{
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_sql = std::move(other.m_sql);
    }
    return *this;
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

void Statement::bindInt64(int index, std::int64_t value)
{
    const int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK)
        throw m_db->errorFor(rc, m_sql);
}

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
        const QString text = value.is<DateTime>() ? value.get<DateTime>().toStorage() : value.get<QString>();
        const QByteArray utf8 = text.toUtf8();
        rc = sqlite3_bind_text64(m_stmt, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    if (rc != SQLITE_OK)
        throw m_db->errorFor(rc, m_sql);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    RuntimeError error = m_db->errorFor(rc, m_sql);
    sqlite3_reset(m_stmt);
    throw error;
}

void Statement::run()
{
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
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
}

Value Statement::value(int column, const ColumnSpec &kind) const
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

Database::Database(sqlite3 *db, QString path, bool readOnly) : m_db(db), m_path(std::move(path)), m_readOnly(readOnly)
{
}

Database::~Database()
{
    sqlite3_close_v2(m_db);
}

std::shared_ptr<Database> Database::openHandle(const QString &path, int flags, std::chrono::milliseconds busyTimeout)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QStringLiteral("out of memory");
        const int code = raw ? sqlite3_extended_errcode(raw) : rc;
        sqlite3_close_v2(raw);
        RuntimeError e = engineError(code, message, path);
        throw RuntimeError(e.number(), QStringLiteral("%1 cannot be opened: %2").arg(quotedPath(path), e.description()),
                           e.detail());
    }
    std::shared_ptr<Database> db(new Database(raw, path, (flags & SQLITE_OPEN_READONLY) != 0));
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, static_cast<int>(busyTimeout.count()));
    // A logbook is a file the user picked: treat its schema as untrusted.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    return db;
}

std::shared_ptr<Database> Database::open(const QString &path, std::chrono::milliseconds busyTimeout)
{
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

    // Read-only when the file cannot be written, or when no one is meant to write it (no write
    // permission bits), which holds even for a user whom the system would let write anyway.
    const QByteArray native = QFile::encodeName(full);
    struct stat st {};
    const bool writable = ::access(native.constData(), W_OK) == 0 && ::stat(native.constData(), &st) == 0
                          && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    auto db = openHandle(full, writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, busyTimeout);

    // Read the schema now, so a file that is no database fails here and not at first use.
    try {
        Statement probe(*db, QStringLiteral("SELECT count(*) FROM sqlite_schema"));
        probe.step();
    } catch (const RuntimeError &e) {
        throw RuntimeError(e.number(), QStringLiteral("%1 cannot be opened: %2").arg(quotedPath(path), e.description()),
                           e.detail());
    }
    return db;
}

void Database::createAtomically(const QString &path, const std::function<void(Database &)> &build)
{
    const QFileInfo info(path);
    const QString full = info.absoluteFilePath();
    if (info.exists() || info.isSymLink())
        throw RuntimeError(Err::DatabaseExists, QStringLiteral("The file %1 already exists.").arg(quotedPath(path)));
    if (info.fileName().isEmpty())
        throw RuntimeError(Err::InvalidPath, QStringLiteral("%1 is not a valid file name.").arg(quotedPath(path)));

    // Build under a private name in the same folder, then give it its name in one step.
    QByteArray temp = QFile::encodeName(info.absolutePath() + QLatin1String("/.garvelo-new-XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        throw fileError(errno, path);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);

    auto removeTemp = [&temp] {
        ::unlink(temp.constData());
        ::unlink((temp + "-journal").constData());
    };
    try {
        {
            auto db = openHandle(QFile::decodeName(temp), SQLITE_OPEN_READWRITE, DefaultBusyTimeout);
            build(*db);
        }
        const QByteArray target = QFile::encodeName(full);
        if (::link(temp.constData(), target.constData()) != 0) {
            const int err = errno;
            // File systems without hard links: fall back to a rename that checks first.
            if ((err == EPERM || err == ENOTSUP || err == EXDEV) && !QFileInfo::exists(full)) {
                if (::rename(temp.constData(), target.constData()) != 0)
                    throw fileError(errno, path);
            } else {
                throw fileError(err, path);
            }
        }
    } catch (...) {
        removeTemp();
        throw;
    }
    removeTemp();
    // Make the new name durable along with the file.
    const int dir = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void Database::execute(const QString &sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_free(message);
        throw engineError(sqlite3_extended_errcode(m_db), text, sql);
    }
}

QString Database::tableName(const QString &name) const
{
    Statement st(*this, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    st.bind(1, Value(name));
    if (!st.step())
        throw RuntimeError(Err::TableNotFound, QStringLiteral("The table '%1' is not in the database %2.")
                                                   .arg(name, quotedPath(m_path)));
    return st.text(0);
}

std::vector<ColumnSpec> Database::columns(const QString &table) const
{
    Statement st(*this, QStringLiteral("SELECT name, type FROM pragma_table_info(?1) ORDER BY cid"));
    st.bind(1, Value(table));
    std::vector<ColumnSpec> result;
    while (st.step())
        result.push_back(ColumnSpec::fromDeclaration(st.text(0), st.text(1)));
    return result;
}

QStringList Database::primaryKey(const QString &table) const
{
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
    return sqlite3_changes(m_db);
}

RuntimeError Database::errorFor(int rc, const QString &context) const
{
    const int code = sqlite3_extended_errcode(m_db);
    return engineError(code != SQLITE_OK ? code : rc, QString::fromUtf8(sqlite3_errmsg(m_db)), context);
}

Database::Transaction::Transaction(Database &db) : m_db(db)
{
    m_db.execute(QStringLiteral("BEGIN"));
}

Database::Transaction::~Transaction()
{
    if (!m_done)
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Database::Transaction::commit()
{
    m_db.execute(QStringLiteral("COMMIT"));
    m_done = true;
}

} // namespace garvelo
