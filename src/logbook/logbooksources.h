#pragma once

#include "runtime/data/datasource.h"

#include <QObject>
#include <QString>

#include <functional>

namespace garvelo::logbook {

inline const QString DefaultLogbookName = QStringLiteral("default.gvl");
inline const QString ServicesDatabaseName = QStringLiteral("services.gvb");

// The main window's four data sources: Data1 (maintenance entries), Data2 (fuel entries),
// Data3 (the services list) and Data4 (a second cursor over the fuel entries).
class LogbookSources : public QObject
{
    Q_OBJECT

public:
    // While they live, a write that waits for another program to let go of a file shows the
    // busy cursor, until the window takes events again (the write done, or its message up).
    explicit LogbookSources(QObject *parent = nullptr);
    ~LogbookSources() override;

    DataSource Data1{QStringLiteral("Data1")};
    DataSource Data2{QStringLiteral("Data2")};
    DataSource Data3{QStringLiteral("Data3")};
    DataSource Data4{QStringLiteral("Data4")};

    // Each source opens itself from its settings as the window loads: Data3 on the services
    // list, the three logbook sources on "default.gvl" (all of them or none). A source that
    // cannot open stays without a record set; nothing is reported.
    void openAtLoad();

    // Points Data1, Data2 and Data4 at `fileName` (a bare name is looked for in the current
    // directory), keeping each one's record source; the three share one connection to it. All
    // three move, or none does: the first failure is raised and the logbook bound before stays
    // bound on all three. The file already bound is bound again on the connection open to it,
    // and keys that nothing has changed since they were read are not read again; either way
    // each source then stands on its first row, as after any binding.
    void bindLogbook(const QString &fileName);

    // The file the three logbook sources are on, or "" when none is bound.
    QString boundLogbook() const { return Data1.recordset() ? Data1.databaseName() : QString(); }

private:
    std::function<void()> m_previousWriteWaitHook;
};

} // namespace garvelo::logbook
