#include "serviceslist.h"

#include "gridsettings.h"
#include "logbooksources.h"

#include "runtime/controls/dbgrid.h"
#include "runtime/controls/picturebox.h"
#include "runtime/controls/twips.h"
#include "runtime/dialogs/messagebox.h"

namespace garvelo::logbook {

DBGrid *createServicesGrid(PictureBox *Picture3, LogbookSources &sources)
{
    auto *DBGrid3 = new DBGrid(Picture3);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    placeInTwips(DBGrid3, 270, 360, 2130, 1815);
    applyCommonGridSettings(DBGrid3);
    DBGrid3->setCaption(QStringLiteral("Enter Services Here"));
    DBGrid3->setAllowAddNew(true);
    DBGrid3->setAllowDelete(false);
    DBGrid3->setAllowUpdate(true);
    DBGrid3->setAllowRowSizing(true);
    DBGrid3->setRowDividerStyle(DividerStyle::DarkGrayLine);
    DBGrid3->setScrollBars(ScrollBars::Automatic);
    DBGrid3->setColumns({{QStringLiteral("Svc. Performed"), QStringLiteral("performed"), 1545, ColumnAlignment::Left}});
    DBGrid3->setDataSource(&sources.Data3);
    QObject::connect(DBGrid3, &DBGrid::errorOccurred, DBGrid3, [DBGrid3](int, const QString &description) {
        msgBox(DBGrid3->window(), description, MsgBoxStyle::Critical, QStringLiteral("Garvelo"));
    });
    return DBGrid3;
}

} // namespace garvelo::logbook
