#include "logbooksources.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTimer>

namespace garvelo::logbook {

namespace {

void showBusyWhileWriteWaits()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // The wait holds the user-interface thread; the first event after it ends it.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QGuiApplication::restoreOverrideCursor(); });
}

} // namespace

LogbookSources::LogbookSources(QObject *parent) : QObject(parent)
{
    for (DataSource *d : {&Data1, &Data2, &Data4}) {
        d->setDatabaseName(DefaultLogbookName);
        d->setRecordsetType(RecordsetType::Dynaset);
    }
    Data1.setRecordSource(QStringLiteral("auto3"));
    Data2.setRecordSource(QStringLiteral("Gas"));
    Data4.setRecordSource(QStringLiteral("Gas"));
    Data3.setDatabaseName(ServicesDatabaseName);
    Data3.setRecordSource(QStringLiteral("svc performed"));
    Data3.setRecordsetType(RecordsetType::Table);
    m_previousWriteWaitHook = Database::setWriteWaitHook(showBusyWhileWriteWaits);
}

LogbookSources::~LogbookSources()
{
    Database::setWriteWaitHook(std::move(m_previousWriteWaitHook));
}

void LogbookSources::openAtLoad()
{
    resumeNext([this] { Data3.refresh(); });
    resumeNext([this] { bindLogbook(DefaultLogbookName); });
}

void LogbookSources::bindLogbook(const QString &fileName)
{
    // One connection for the three, so that a fuel save writes its entry and the mileage
    // recomputation in one transaction: the one already open when it is on that very file (a
    // logbook bound again, as at start-up), else a new one. Open all three first; only when
    // every one has opened do they switch. Keys still current are taken, not read again:
    // Data4 reads what Data2 reads while both select the table Gas.
    std::shared_ptr<Database> db;
    for (const DataSource *d : {&Data1, &Data2, &Data4}) {
        if (const Recordset *rs = d->recordset(); rs && rs->database()->canServeFor(fileName)) {
            db = rs->database();
            break;
        }
    }
    if (!db)
        db = Database::open(fileName);
    DataSource::Staged s1 = Data1.stage(fileName, db);
    DataSource::Staged s2 = Data2.stage(fileName, db);
    DataSource::Staged s4 = Data4.stage(fileName, db, s2.recordset.get());
    Data1.adopt(std::move(s1));
    Data2.adopt(std::move(s2));
    Data4.adopt(std::move(s4));
}

} // namespace garvelo::logbook
