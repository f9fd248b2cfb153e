#include "fuelpage.h"

#include "logbooksources.h"
#include "pagecontrols.h"
#include "selecttoend.h"

#include "runtime/controls/dbgrid.h"
#include "runtime/controls/picturebox.h"
#include "runtime/controls/textbox.h"
#include "runtime/controls/twips.h"

#include <QPushButton>

namespace garvelo::logbook {

FuelPage::FuelPage(PictureBox *Picture2, LogbookSources &sources)
    : QObject(Picture2), m_picture(Picture2), m_sources(sources)
{
    DataSource &data2 = sources.Data2;

    Command3 = createButton(Picture2, "Command3", QStringLiteral("Add"));
    placeInTwips(Command3, 945, 135, 950, 300);

    Text5 = createBoundBox(Picture2, "Text5", data2, QStringLiteral("Date"));
    placeInTwips(Text5, 945, 630, 915, 285);
    Text6 = createBoundBox(Picture2, "Text6", data2, QStringLiteral("Mileage"));
    placeInTwips(Text6, 1890, 630, 780, 285);
    Text7 = createBoundBox(Picture2, "Text7", data2, QStringLiteral("Gallons"));
    placeInTwips(Text7, 2700, 630, 780, 285);
    Text8 = createBoundBox(Picture2, "Text8", data2, QStringLiteral("CostPerGallon"));
    placeInTwips(Text8, 3510, 630, 1185, 285);
    for (TextBox *box : {Text6, Text7, Text8})
        selectToEndOnFocus(box);

    Command4 = createButton(Picture2, "Command4", QStringLiteral("Save"));
    placeInTwips(Command4, 4770, 630, 690, 300);
    Command4->setEnabled(false);

    GridSettings settings;
    settings.allowRowSizing = false;
    settings.rowDivider = DividerStyle::ForeColor;
    DBGrid2 = createGrid(Picture2, "DBGrid2", data2, settings, {
        {QStringLiteral("Date"), QStringLiteral("date"), 645, ColumnAlignment::Right},
        {QStringLiteral("Mileage"), QStringLiteral("Mileage"), 795, ColumnAlignment::Right},
        {QStringLiteral("Gallons"), QStringLiteral("Gallons"), 795, ColumnAlignment::Right},
        {QStringLiteral("Cost Per Gallon"), QStringLiteral("CostPerGallon"), 1245, ColumnAlignment::Right},
        {QStringLiteral("Last Mileage"), QStringLiteral("LastMileage"), 1095, ColumnAlignment::Right},
        {QStringLiteral("MPG"), QStringLiteral("MPG"), 495, ColumnAlignment::Right},
    });
    placeInTwips(DBGrid2, 900, 1035, 5640, 1860);
}

} // namespace garvelo::logbook
