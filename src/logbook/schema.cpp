#include "schema.h"

namespace garvelo::logbook {

namespace {

// Each column refuses, in the file itself, every value that does not fit its type, so that
// any program writing to a logbook meets the same rules. Each CHECK carries its column's
// name, which is what the engine reports when it refuses a value.
QString checkName(const QString &column)
{
    return QStringLiteral("CONSTRAINT ") + quoteName(column) + QStringLiteral(" CHECK ");
}

QString longColumn(const QString &name)
{
    const QString q = quoteName(name);
    return QStringLiteral("%1 LONG %2(%1 IS NULL OR (typeof(%1) = 'integer' AND %1 BETWEEN -2147483648 AND 2147483647))")
        .arg(q, checkName(name));
}

QString currencyColumn(const QString &name)
{
    // Ten-thousandths in a 64-bit integer: exact over the whole range.
    const QString q = quoteName(name);
    return QStringLiteral("%1 CURRENCY %2(%1 IS NULL OR typeof(%1) = 'integer')").arg(q, checkName(name));
}

QString dateTimeColumn(const QString &name, const QString &extra = QString())
{
    // 'YYYY-MM-DD HH:MM:SS' and a real date and time: the text must read back unchanged.
    const QString q = quoteName(name);
    return QStringLiteral("%1 DATETIME%3 %2(%1 IS NULL OR (typeof(%1) = 'text' AND "
                          "%1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]' AND "
                          "strftime('%Y-%m-%d %H:%M:%S', julianday(%1)) IS %1))")
        .arg(q, checkName(name), extra);
}

QString textColumn(const QString &name, int width)
{
    const QString q = quoteName(name);
    return QStringLiteral("%1 TEXT(%3) %2(%1 IS NULL OR (typeof(%1) = 'text' AND length(%1) <= %3))")
        .arg(q, checkName(name))
        .arg(width);
}

QString table(const QString &name, const QStringList &columns)
{
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(quoteName(name), columns.join(QStringLiteral(",\n  ")));
}

void markFile(Database &db, int applicationId)
{
    db.execute(QStringLiteral("PRAGMA application_id = %1").arg(applicationId));
    db.execute(QStringLiteral("PRAGMA user_version = %1").arg(FormatVersion));
}

} // namespace

QStringList logbookSchemaStatements()
{
    return {
        table(QStringLiteral("GVL Setup"),
              {textColumn(QStringLiteral("Auto1 name"), 20), textColumn(QStringLiteral("Auto2 name"), 20),
               textColumn(QStringLiteral("user name"), 40), textColumn(QStringLiteral("company name"), 40)}),
        table(QStringLiteral("auto3"),
              {longColumn(QStringLiteral("Mileage")), dateTimeColumn(QStringLiteral("date")),
               textColumn(QStringLiteral("service type"), 15), textColumn(QStringLiteral("description"), 80),
               currencyColumn(QStringLiteral("amount")), textColumn(QStringLiteral("performed"), 30)}),
        QStringLiteral("CREATE INDEX \"autoidx\" ON \"auto3\" (\"date\", \"mileage\")"),
        QStringLiteral("CREATE INDEX \"date\" ON \"auto3\" (\"date\")"),
        // The fuel table's primary index is on its date: unique and never empty. SQLite keeps
        // it as the table's primary key; the constraint carries the index's name.
        table(QStringLiteral("Gas"),
              {dateTimeColumn(QStringLiteral("date"), QStringLiteral(" NOT NULL")), longColumn(QStringLiteral("Mileage")),
               longColumn(QStringLiteral("Gallons")), currencyColumn(QStringLiteral("CostPerGallon")),
               longColumn(QStringLiteral("LastMileage")), longColumn(QStringLiteral("MPG")),
               QStringLiteral("CONSTRAINT \"date\" PRIMARY KEY (\"date\")")}),
        table(QStringLiteral("svc performed"), {textColumn(QStringLiteral("performed"), 30)}),
    };
}

void createLogbookSchema(Database &db)
{
    Database::Transaction tx(db);
    for (const QString &sql : logbookSchemaStatements())
        db.execute(sql);
    markFile(db, LogbookApplicationId);
    tx.commit();
}

void createLogbookFile(const QString &path)
{
    Database::createAtomically(path, createLogbookSchema);
}

void createServicesFile(const QString &path, const QStringList &services)
{
    Database::createAtomically(path, [&services](Database &db) {
        Database::Transaction tx(db);
        db.execute(table(QStringLiteral("svc performed"), {textColumn(QStringLiteral("performed"), ServicesPerformedWidth)}));
        Statement insert = db.prepare(QStringLiteral("INSERT INTO \"svc performed\" (\"performed\") VALUES (?1)"));
        for (const QString &service : services) {
            insert.reset();
            insert.bind(1, convertForColumn({QStringLiteral("performed"), ColumnType::Text, ServicesPerformedWidth},
                                            Value(service)));
            insert.run();
        }
        markFile(db, ServicesApplicationId);
        tx.commit();
    });
}

} // namespace garvelo::logbook
