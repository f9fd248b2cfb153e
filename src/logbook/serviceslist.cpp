/*
 * Builds the grid on the services page over Data3, captioned for entering services, with one
 * column of service names.
 */
#include "serviceslist.h"

#include "pagecontrols.h"
#include "logbooksources.h"

#include "runtime/controls/dbgrid.h"
#include "runtime/controls/picturebox.h"
#include "runtime/controls/twips.h"

namespace garvelo::logbook {

DBGrid *createServicesGrid(PictureBox *Picture3, LogbookSources &sources)
{
    GridSettings settings;
    settings.caption = QStringLiteral("Enter Services Here");
    // Services can be added and changed here but not deleted, and scroll bars appear only when
    // needed.
    settings.allowDelete = false;
    settings.scrollBars = ScrollBars::Automatic;
    DBGrid *DBGrid3 = createGrid(Picture3, "DBGrid3", sources.Data3, settings,
                                 {{QStringLiteral("Svc. Performed"), QStringLiteral("performed"), 1545,
                                   ColumnAlignment::Left}});
    placeInTwips(DBGrid3, 270, 360, 2130, 1815);
    return DBGrid3;
}

} // namespace garvelo::logbook
