#pragma once

#include "runtime/controls/dbgridtypes.h"
#include "runtime/engine/database.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

namespace garvelo::test {

// A logbook-like file made with SQL: tables auto3, Gas and "svc performed", their columns
// declared with the logbook's types (LONG, DATETIME, TEXT(n), CURRENCY) and the checks that
// make the file itself refuse what does not fit. Returns the file's path.
QString makeLogbook(const QString &folder, const QString &name = QStringLiteral("test.gvl"));

// A services file: table "svc performed" holding `services` in that order.
QString makeServices(const QString &folder, const QStringList &services);

// Runs SQL on the file at `path` (rows for a test).
void runSql(const QString &path, const QString &sql);

// The rows a query yields, each as its columns' text joined by '|', NULL as "NULL".
QStringList query(const QString &path, const QString &sql);

// Adds `rows` fuel entries to Gas, one day apart from 1990-01-01, in one transaction through
// one prepared insert.
void fillGas(const QString &path, int rows);

// The maintenance grid's columns over auto3, and the fuel grid's over Gas.
std::vector<DBGridColumn> auto3Columns();
std::vector<DBGridColumn> gasColumns();

// Counts the rows a connection reads one by one (the record set's fetch by rowid), by tracing
// the statements the engine starts.
class FetchProbe
{
public:
    explicit FetchProbe(const Database &db);
    ~FetchProbe();
    FetchProbe(const FetchProbe &) = delete;
    FetchProbe &operator=(const FetchProbe &) = delete;

    int rowsRead() const { return m_rows; }
    void reset() { m_rows = 0; }

private:
    static int trace(unsigned type, void *self, void *statement, void *);

    const Database &m_db;
    int m_rows = 0;
};

// Another program holding a database file: the sqlite3 shell inside an exclusive transaction,
// so that every read of the file waits and then fails as busy, until release().
class FileHolder
{
public:
    // Starts the shell on `path` and waits until it holds the file; isHolding() tells.
    explicit FileHolder(const QString &path);
    ~FileHolder();
    FileHolder(const FileHolder &) = delete;
    FileHolder &operator=(const FileHolder &) = delete;

    // False when the shell is not installed.
    static bool shellAvailable();
    bool isHolding() const { return m_holding; }
    // Rolls the transaction back and ends the shell.
    void release();

private:
    QProcess m_shell;
    bool m_holding = false;
};

} // namespace garvelo::test
