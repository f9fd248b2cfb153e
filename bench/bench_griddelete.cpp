// What deleting every row of a grid at once costs (the user picks them all in the record
// selector and presses Delete): one transaction in the file and the grid following, for
// tables of growing size; time per row should stay flat.
// Usage: bench_griddelete
#include "logbook/schema.h"
#include "runtime/controls/dbgrid.h"
#include "runtime/controls/dbgridmodel.h"
#include "runtime/controls/dbgridview.h"
#include "runtime/data/datasource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <cstdio>

using namespace garvelo;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    for (const int rows : {1000, 10000, 100000}) {
        const QString path = dir.filePath(QStringLiteral("grid%1.gvl").arg(rows));
        logbook::createLogbookFile(path);
        Database::open(path)->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                                                     "WHERE i < %1) INSERT INTO auto3 (Mileage) SELECT i FROM n")
                                          .arg(rows - 1));
        DataSource source(QStringLiteral("Data1"));
        source.setDatabaseName(path);
        source.setRecordSource(QStringLiteral("auto3"));
        source.refresh();
        DBGrid grid;
        grid.setColumns({{QStringLiteral("Mileage"), QStringLiteral("Mileage"), 795, ColumnAlignment::Right}});
        grid.setAllowAddNew(true);
        grid.setAllowDelete(true);
        grid.setDataSource(&source);
        grid.resize(500, 300);
        grid.show();
        grid.grab();
        grid.view()->selectAll();
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(grid.view(), &press);
        const bool deleted = source.recordset()->recordCount() == 0;
        grid.grab();
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        std::printf("%7d rows deleted at once%s: %8.1f ms, %6.2f us a row\n", rows, deleted ? "" : " (REFUSED)", ms,
                    ms * 1000.0 / rows);
    }
    return 0;
}
