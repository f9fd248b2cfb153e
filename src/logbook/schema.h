#pragma once

#include "runtime/engine/database.h"

#include <QString>
#include <QStringList>

namespace garvelo::logbook {

// Marks in the file header that say a file was made by this program: PRAGMA application_id
// ("GVL1" for a logbook, "GVB1" for a services database) and PRAGMA user_version (the
// format's version). Files without them open all the same when they hold the tables used.
inline constexpr int LogbookApplicationId = 0x47564C31;  // "GVL1"
inline constexpr int ServicesApplicationId = 0x47564231; // "GVB1"
inline constexpr int FormatVersion = 1;

// Width of the services database's `performed` column; a maintenance entry keeps at most 30
// characters of it, so the list holds no longer service than an entry can store.
inline constexpr int ServicesPerformedWidth = 30;

// The statements that give an empty database the logbook's four tables and three indexes.
QStringList logbookSchemaStatements();

// Gives `db` the logbook schema, in one transaction.
void createLogbookSchema(Database &db);

// Creates a complete, empty logbook at `path`, all of it or no file at all; 3204 when a file
// of that name exists (it stays untouched).
void createLogbookFile(const QString &path);

// Creates a services database at `path` holding `services`, in that order; 3204 as above.
void createServicesFile(const QString &path, const QStringList &services);

} // namespace garvelo::logbook
