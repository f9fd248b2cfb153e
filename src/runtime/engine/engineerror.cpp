/*
 * Turns engine and file-system failures into RuntimeError values: a number, a sentence a user can
 * read, the engine text for developers and, for a constraint, the column it names. SQLite codes
 * are matched first as whole extended codes, then by the primary code in their low byte.
 * connectionError fetches the code and message from a connection and passes them on to
 * engineError.
 */
#include "engineerror.h"

#include <QDir>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

namespace garvelo {

QString quotedPath(const QString &path)
{
    return QLatin1Char('\'') + QDir::toNativeSeparators(path) + QLatin1Char('\'');
}

QString constraintField(const QString &engineMessage)
{
    // The marker is found anywhere in the message, so UNIQUE, NOT NULL and CHECK messages all
    // work. Without it the field is empty, and the sentences then show ''. Trace: 'UNIQUE
    // constraint failed: Gas.date, Gas.car' leaves 'Gas.date, Gas.car', then 'Gas.date', then
    // 'date'.
    static const QLatin1String marker("constraint failed: ");
    const qsizetype at = engineMessage.indexOf(marker);
    if (at < 0)
        return {};
    // A unique index over several columns names them all ("t.a, t.b"): the first is the field.
    const QString subject = engineMessage.mid(at + marker.size()).section(QLatin1Char(','), 0, 0).trimmed();
    return subject.section(QLatin1Char('.'), -1);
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
    // Any other errno is reported as a file that cannot be created, quoting the C library's text
    // for it.
    default:
        return RuntimeError(Err::CannotOpenOrLocked,
                            QStringLiteral("The file %1 cannot be created: %2.")
                                .arg(quotedPath(path), QString::fromLocal8Bit(std::strerror(err))));
    }
}

RuntimeError engineError(int code, const QString &message, const QString &context)
{
    // With a context, detail reads like 'no such table: Gas in: SELECT * FROM Gas'; without one,
    // it is the message alone.
    const QString detail = context.isEmpty() ? message : message + QLatin1String(" in: ") + context;
    // This switch must run before the masked one. Masking would fold the UNIQUE, NOT NULL and
    // CHECK codes into the bare constraint code, which the second switch does not handle. It would
    // also fold the two read-only sub-codes into plain read-only.
    switch (code) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY: {
        const QString field = constraintField(message);
        return RuntimeError(Err::DuplicateValue,
                            QStringLiteral("The entry was not saved: another entry already has this value in the "
                                           "field '%1', and no two entries may share it.")
                                .arg(field),
                            detail, field);
    }
    case SQLITE_CONSTRAINT_NOTNULL: {
        const QString field = constraintField(message);
        return RuntimeError(Err::EmptyKey,
                            QStringLiteral("The entry was not saved: the field '%1' cannot be empty.").arg(field), detail,
                            field);
    }
    case SQLITE_CONSTRAINT_CHECK: {
        // Every check is named after the column it guards.
        const QString field = constraintField(message);
        return RuntimeError(Err::TypeMismatch,
                            QStringLiteral("The entry was not saved: the value of the field '%1' does not fit "
                                           "its type or size.")
                                .arg(field),
                            detail, field);
    }
    case SQLITE_READONLY_DBMOVED:
        return RuntimeError(Err::FileNotFound,
                            QStringLiteral("The database file has been deleted, moved or replaced since it was "
                                           "opened, so nothing can be saved in it. Open it again from where it is "
                                           "now."),
                            detail);
    case SQLITE_READONLY_DIRECTORY:
        return RuntimeError(Err::ReadOnly,
                            QStringLiteral("The folder that holds the database file cannot be written, so nothing "
                                           "can be saved: while it writes, the program keeps a journal file beside "
                                           "the database."),
                            detail);
    default:
        break;
    }
    // The low byte is the primary code, so every SQLITE_IOERR sub-code lands on SQLITE_IOERR, and
    // every busy or locked variant lands on CannotOpenOrLocked.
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
        // The table name is the text after the first colon, so 'no such table: Gas' names 'Gas'.
        // Any other SQLITE_ERROR falls through to the generic error below.
        if (message.startsWith(QLatin1String("no such table")))
            return RuntimeError(Err::TableNotFound,
                                QStringLiteral("The table '%1' is not in the database.")
                                    .arg(message.mid(message.indexOf(QLatin1Char(':')) + 1).trimmed()),
                                detail);
        break;
    default:
        break;
    }
    // Whatever is unmatched, including other constraint kinds, gets number 3000, with the engine's
    // message inside the user sentence.
    return RuntimeError(Err::ReservedError, QStringLiteral("The database engine refused the operation: %1.").arg(message),
                        detail);
}

RuntimeError connectionError(sqlite3 *connection, int rc, const QString &context)
{
    // If the connection's last code is SQLITE_OK, it recorded nothing, so the rc the call returned
    // is used. A null connection cannot be asked, so rc is paired with 'out of memory'.
    const int code = connection ? sqlite3_extended_errcode(connection) : rc;
    const QString message = connection ? QString::fromUtf8(sqlite3_errmsg(connection)) : QStringLiteral("out of memory");
    return engineError(code != SQLITE_OK ? code : rc, message, context);
}

} // namespace garvelo
