#pragma once

#include "runtimeerror.h"
#include "value.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace garvelo {

class Database;

// One prepared statement, reused: bind, step, read, reset. Every failure raises a
// RuntimeError that carries the engine's text and the statement it came from. It keeps no
// pointer to its Database: it asks the engine for its own connection, which stays open for
// as long as any statement on it lives, so a statement can never outlive its connection.
class Statement
{
public:
    Statement() = default;
    Statement(const Database &db, const QString &sql);
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    const QString &sql() const { return m_sql; }

    void reset();
    // Binds by the value's own kind: Long and Currency as integers, dates as stored text.
    void bind(int index, const Value &value);
    void bindInt64(int index, std::int64_t value);
    // Steps once; true while a row is there.
    bool step();
    // Steps to the end of a statement that yields no rows.
    void run();

    int columnCount() const;
    QString columnName(int column) const;
    // The table and column a result column comes from (empty for an expression).
    QString columnTable(int column) const;
    QString columnOrigin(int column) const;
    bool isNull(int column) const;
    std::int64_t int64(int column) const;
    QString text(int column) const;
    // Reads a result column as a value of the given column type.
    Value value(int column, const ColumnInfo &kind) const;

private:
    RuntimeError failure(int rc) const;

    sqlite3_stmt *m_stmt = nullptr;
    QString m_sql;
};

// A connection to one database file, shared by the record sets opened on it. It opens existing files only; a new file comes only
// from create(), and never over an existing one.
class Database
{
public:
    // How long a write waits for another program that holds the file before it gives up.
    static constexpr std::chrono::milliseconds DefaultBusyTimeout{3000};
    // How long a read waits: reads run while the window is drawn, so they give up soon and
    // are asked for again later, rather than freeze the window for the whole write wait.
    static constexpr std::chrono::milliseconds ReadBusyTimeout{250};

    // Opens an existing database file for reading and writing, or for reading only when the
    // file cannot be written. A missing file raises 3024 and nothing is created; a file that
    // is no database raises 3343; a file another program holds locked raises 3051.
    // `busyTimeout` is the write wait; a read waits no longer than ReadBusyTimeout. What a
    // killed build left in the file's folder is cleared away (removeStaleBuildFiles).
    static std::shared_ptr<Database> open(const QString &path,
                                          std::chrono::milliseconds busyTimeout = DefaultBusyTimeout);

    // Called on the thread that writes when a write begins to wait for another program to
    // let go of the file, so that the user can be shown that the program is busy; the wait
    // ends with the statement, which then succeeds or raises 3051. One hook for the program;
    // an empty function removes it. Returns the hook it replaces.
    static std::function<void()> setWriteWaitHook(std::function<void()> hook);

    // Removes what a build by createAtomically left in `folder` when its process was ended
    // half-way: hidden files of the build's own naming, owned by this user, no longer held by
    // any process and not touched for a while. Anything else is left alone; failures are
    // ignored. (atomiccreate.cpp)
    static void removeStaleBuildFiles(const QString &folder);

    // Makes a new database file at `path` and lets `build` fill it, all or nothing: the file
    // appears under its name only once `build` has returned. A file of that name raises 3204
    // and stays untouched; a folder that cannot be written or a name the file system refuses
    // raises an error and leaves nothing behind. While it is built the file has a hidden
    // name of its own beside the target (".NAME-new-XXXXXX"), locked (flock) for as long as
    // the build runs; leftovers of killed builds in the folder are cleared away first.
    // (atomiccreate.cpp)
    static void createAtomically(const QString &path, const std::function<void(Database &)> &build);

    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &path() const { return m_path; }
    bool isReadOnly() const { return m_readOnly; }
    // True while a transaction is open on the connection.
    bool inTransaction() const;
    // Before a write: raises when the file's path no longer leads to the file that was
    // opened, so that nothing is written into a file the user no longer sees under that
    // name. 3024 when nothing is there any more (deleted or moved), 3051 when another file
    // has taken its place. A cheap look at the path, nothing is read.
    void requireSameFile() const;
    sqlite3 *handle() const { return m_db; }

    // True when open(path) would give a connection to the very file this one is on (the same
    // device and inode, whatever the name) and for writing just as this one is, so that this
    // connection can serve in its place.
    bool canServeFor(const QString &path) const;

    // Changes whenever anything is written to the file: committed by any other connection or
    // program, or written through this connection (its schema included). Two equal versions
    // mean that what was read between them is still what the file holds.
    struct Version
    {
        std::int64_t others = -1; // PRAGMA data_version
        std::int64_t ours = -1;   // rows changed through this connection
        std::int64_t schema = -1; // PRAGMA schema_version
        friend bool operator==(const Version &, const Version &) = default;
    };
    Version version() const;

    // Runs SQL that yields no rows (one or more statements).
    void execute(const QString &sql);
    Statement prepare(const QString &sql) const { return Statement(*this, sql); }

    // The real name of a table, matched without regard to case; raises 3078 when missing.
    QString tableName(const QString &name) const;
    // The table's columns in order, with their types read from their declarations.
    std::vector<ColumnInfo> columns(const QString &table) const;
    // The columns of the table's primary key, in key order (empty when it has none).
    QStringList primaryKey(const QString &table) const;

    std::int64_t lastInsertRowId() const;
    int changes() const;

    // Rolls back unless commit() ran: every multi-statement write goes through one.
    class Transaction
    {
    public:
        explicit Transaction(Database &db);
        ~Transaction();
        void commit();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;

    private:
        Database &m_db;
        bool m_done = false;
    };

    // One read of the file across many statements, such as a walk over every row: they all
    // see the file as it stood at the first, and the file's lock is taken once rather than by
    // every statement. Meanwhile other programs can read the file but not write to it. Does
    // nothing while a transaction is already open on the connection.
    class ReadSnapshot
    {
    public:
        explicit ReadSnapshot(Database &db);
        // Ends the read; anything written through the connection meanwhile is committed.
        ~ReadSnapshot();
        ReadSnapshot(const ReadSnapshot &) = delete;
        ReadSnapshot &operator=(const ReadSnapshot &) = delete;

    private:
        Database &m_db;
        bool m_began = false;
    };

private:
    Database(sqlite3 *db, QString path, bool readOnly);
    static std::shared_ptr<Database> openHandle(const QString &path, int flags,
                                                std::chrono::milliseconds busyTimeout);
    // The engine's busy handler: how long to go on waiting for a lock another program holds.
    static int onBusy(void *self, int count);

    sqlite3 *m_db = nullptr;
    QString m_path;
    bool m_readOnly = false;
    std::chrono::milliseconds m_writeWait = DefaultBusyTimeout;
    std::chrono::steady_clock::time_point m_waitStarted;
    // The device and inode of the file opened, when it was opened by open().
    bool m_identityKnown = false;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
};

// Quotes a table or column name for SQL: "name", with any '"' doubled.
QString quoteName(const QString &name);

} // namespace garvelo
