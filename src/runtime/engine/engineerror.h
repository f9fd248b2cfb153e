#pragma once

#include "runtimeerror.h"

#include <QString>

struct sqlite3;

namespace garvelo {

// Where the engine's failures become run-time errors: every SQLite result code and every
// file-system failure is turned into a number, a sentence a user can read and, for a
// constraint, the column it names (RuntimeError::field()). Nothing above reads the engine's
// own text to learn more.

// The run-time error for an SQLite extended result code with the engine's own message;
// `context` is the statement or file it came from, kept for developers.
RuntimeError engineError(int extendedCode, const QString &engineMessage, const QString &context = QString());

// The same for the last failure on `connection`, with `rc` the result code the call returned.
RuntimeError connectionError(sqlite3 *connection, int rc, const QString &context = QString());

// The run-time error for an errno value met while creating the file at `path`.
RuntimeError fileError(int err, const QString &path);

// A path as messages quote it: 'folder/name.gvl', with the platform's separators.
QString quotedPath(const QString &path);

// The column named by a constraint message: "Gas.date" of "UNIQUE constraint failed: Gas.date"
// gives "date", "CHECK constraint failed: Mileage" gives "Mileage"; empty for other messages.
QString constraintField(const QString &engineMessage);

} // namespace garvelo
