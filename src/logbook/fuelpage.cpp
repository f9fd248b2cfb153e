#include "fuelpage.h"

#include "gridsettings.h"
#include "logbooksources.h"
#include "selecttoend.h"

#include "runtime/controls/dbgrid.h"
#include "runtime/controls/picturebox.h"
#include "runtime/controls/textbox.h"
#include "runtime/controls/textboxbinding.h"
#include "runtime/controls/twips.h"
#include "runtime/dialogs/messagebox.h"

#include <QPushButton>

namespace garvelo::logbook {

namespace {

TextBox *boundBox(QWidget *parent, const char *name, DataSource &source, const QString &field)
{
    auto *box = new TextBox(parent);
    box->setObjectName(QLatin1String(name));
    auto *binding = new TextBoxBinding(box);
    binding->setDataField(field);
    binding->setDataSource(&source);
    return box;
}

} // namespace

FuelPage::FuelPage(PictureBox *Picture2, LogbookSources &sources)
    : QObject(Picture2), m_picture(Picture2), m_sources(sources)
{
    DataSource &data2 = sources.Data2;

    Command3 = new QPushButton(QStringLiteral("Add"), Picture2);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setAutoDefault(false);
    placeInTwips(Command3, 945, 135, 950, 300);

    Text5 = boundBox(Picture2, "Text5", data2, QStringLiteral("Date"));
    placeInTwips(Text5, 945, 630, 915, 285);
    Text6 = boundBox(Picture2, "Text6", data2, QStringLiteral("Mileage"));
    placeInTwips(Text6, 1890, 630, 780, 285);
    Text7 = boundBox(Picture2, "Text7", data2, QStringLiteral("Gallons"));
    placeInTwips(Text7, 2700, 630, 780, 285);
    Text8 = boundBox(Picture2, "Text8", data2, QStringLiteral("CostPerGallon"));
    placeInTwips(Text8, 3510, 630, 1185, 285);
    for (TextBox *box : {Text6, Text7, Text8})
        selectToEndOnFocus(box);

    Command4 = new QPushButton(QStringLiteral("Save"), Picture2);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command4->setAutoDefault(false);
    placeInTwips(Command4, 4770, 630, 690, 300);
    Command4->setEnabled(false);

    DBGrid2 = new DBGrid(Picture2);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    placeInTwips(DBGrid2, 900, 1035, 5640, 1860);
    applyCommonGridSettings(DBGrid2);
    DBGrid2->setAllowAddNew(true);
    DBGrid2->setAllowDelete(true);
    DBGrid2->setAllowUpdate(true);
    DBGrid2->setAllowRowSizing(false);
    DBGrid2->setCaption(QString());
    DBGrid2->setRowDividerStyle(DividerStyle::ForeColor);
    DBGrid2->setScrollBars(ScrollBars::Vertical);
    DBGrid2->setColumns({
        {QStringLiteral("Date"), QStringLiteral("date"), 645, ColumnAlignment::Right},
        {QStringLiteral("Mileage"), QStringLiteral("Mileage"), 795, ColumnAlignment::Right},
        {QStringLiteral("Gallons"), QStringLiteral("Gallons"), 795, ColumnAlignment::Right},
        {QStringLiteral("Cost Per Gallon"), QStringLiteral("CostPerGallon"), 1245, ColumnAlignment::Right},
        {QStringLiteral("Last Mileage"), QStringLiteral("LastMileage"), 1095, ColumnAlignment::Right},
        {QStringLiteral("MPG"), QStringLiteral("MPG"), 495, ColumnAlignment::Right},
    });
    DBGrid2->setDataSource(&data2);
    connect(DBGrid2, &DBGrid::errorOccurred, this, [this](int, const QString &description) {
        msgBox(m_picture->window(), description, MsgBoxStyle::Critical, QStringLiteral("Garvelo"));
    });
}

} // namespace garvelo::logbook
