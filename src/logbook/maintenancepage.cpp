/*
 * Builds the maintenance page over Data1 and runs its Add and Save buttons. The constructor places
 * each control in twips and binds the entry boxes, the editable service-type combo and the
 * services combo to fields of Data1, with the grid laid out below them. Add begins a new record
 * with addNew and Save writes it with update. Each button disables itself and enables the other.
 * Both refuse to run while the grid holds a value it could not store.
 */
#include "maintenancepage.h"

#include "handlers.h"
#include "pagecontrols.h"
#include "logbooksources.h"
#include "selecttoend.h"

#include "runtime/controls/dbcombo.h"
#include "runtime/controls/dbgrid.h"
#include "runtime/controls/dbgridmodel.h"
#include "runtime/controls/dbgridview.h"
#include "runtime/controls/picturebox.h"
#include "runtime/controls/textbox.h"
#include "runtime/controls/textboxbinding.h"
#include "runtime/controls/twips.h"
#include "runtime/dialogs/messagebox.h"

#include <QComboBox>
#include <QPushButton>

namespace garvelo::logbook {

MaintenancePage::MaintenancePage(PictureBox *Picture1, LogbookSources &sources)
    : QObject(Picture1), m_picture(Picture1), m_sources(sources)
{
    DataSource &data1 = sources.Data1;

    Command1 = createButton(Picture1, "Command1", QStringLiteral("Add"));
    placeInTwips(Command1, 405, 135, 950, 300);
    Command2 = createButton(Picture1, "Command2", QStringLiteral("Save"));
    placeInTwips(Command2, 6255, 135, 950, 300);
    // Save starts disabled, because there is no new entry to write until Add is clicked.
    Command2->setEnabled(false);

    // The entry row, each box above the grid column it fills.
    Text1 = createBoundBox(Picture1, "Text1", data1, QStringLiteral("mileage"));
    placeInTwips(Text1, 405, 585, 780, 320);
    Text2 = createBoundBox(Picture1, "Text2", data1, QStringLiteral("date"));
    placeInTwips(Text2, 1215, 585, 600, 320);

    Combo1 = new QComboBox(Picture1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    // NoInsert keeps what is typed out of the drop-down, which stays at its three choices.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setCompleter(nullptr); // a service type is stored as typed
    Combo1->addItems({QStringLiteral("Scheduled"), QStringLiteral("Warranty"), QStringLiteral("Emergency")});
    placeInTwips(Combo1, 1845, 585, 1545, 315);
    auto *combo1Binding = new TextBoxBinding(Combo1);
    combo1Binding->setDataField(QStringLiteral("service type"));
    combo1Binding->setDataSource(&data1);

    Text3 = createBoundBox(Picture1, "Text3", data1, QStringLiteral("description"));
    placeInTwips(Text3, 3420, 585, 1455, 320);
    Text4 = createBoundBox(Picture1, "Text4", data1, QStringLiteral("amount"));
    placeInTwips(Text4, 4905, 585, 690, 320);

    DBCombo2 = new DBCombo(Picture1);
    DBCombo2->setObjectName(QStringLiteral("DBCombo2"));
    placeInTwips(DBCombo2, 5625, 585, 1545, 315);
    // The list shows, and the field receives, the same column of Data3, so picking a service
    // stores its name in the entry's performed field.
    DBCombo2->setListField(QStringLiteral("performed"));
    DBCombo2->setBoundColumn(QStringLiteral("performed"));
    DBCombo2->setRowSource(&sources.Data3);
    DBCombo2->setDataField(QStringLiteral("performed"));
    DBCombo2->setDataSource(&data1);

    for (TextBox *box : {Text1, Text2, Text3, Text4})
        selectToEndOnFocus(box);

    // GridSettings{} keeps every default: adding, deleting, changing and row sizing allowed, dark
    // gray row lines, a vertical scroll bar and no caption. Each column gives its heading, bound
    // field, width and alignment.
    DBGrid1 = createGrid(Picture1, "DBGrid1", data1, GridSettings{}, {
        {QStringLiteral("Mileage"), QStringLiteral("Mileage"), 795, ColumnAlignment::Right},
        {QStringLiteral("Date"), QStringLiteral("date"), 645, ColumnAlignment::Right},
        {QStringLiteral("Service type"), QStringLiteral("service type"), 1545, ColumnAlignment::Left},
        {QStringLiteral("Description"), QStringLiteral("description"), 1545, ColumnAlignment::Left},
        {QStringLiteral("Amount"), QStringLiteral("amount"), 720, ColumnAlignment::Right},
        {QStringLiteral("Svc. performed"), QStringLiteral("performed"), 1545, ColumnAlignment::Left},
    });
    placeInTwips(DBGrid1, 90, 990, 7350, 2175);

    connect(Command1, &QPushButton::clicked, this, &MaintenancePage::Command1Click);
    connect(Command2, &QPushButton::clicked, this, &MaintenancePage::Command2Click);
}

QWidget *MaintenancePage::window() const
{
    return m_picture->window();
}

void MaintenancePage::Command1Click()
{
    DataSource &data1 = m_sources.Data1;
    // Returns before touching Data1, so the buttons stay as they are while the grid shows its
    // refused cell.
    if (gridHoldsRefusedValue(DBGrid1))
        return;
    try {
        requireOpenLogbook(data1);
        // Changes typed on the entry shown are kept before the new entry begins.
        data1.saveIfChanged();
        data1.addNew();
    } catch (const RuntimeError &e) {
        reportRefusal(window(), data1, e);
        return;
    }
    Command2->setEnabled(true);
    Command1->setEnabled(false);
    // The focus goes to the mileage box, so typing starts at the first field of the new entry.
    Text1->setFocus(Qt::OtherFocusReason);
}

void MaintenancePage::Command2Click()
{
    DataSource &data1 = m_sources.Data1;
    if (gridHoldsRefusedValue(DBGrid1))
        return;
    try {
        requireOpenLogbook(data1);
        data1.update();
    } catch (const RuntimeError &e) {
        // Only UpdateWithoutAddNew falls through to re-enable Add; every other error is reported
        // and keeps Save enabled, so the entry can be corrected and saved again.
        if (e.number() != Err::UpdateWithoutAddNew) {
            reportRefusal(window(), data1, e);
            return;
        }
        // No entry is pending: it was ended elsewhere (another row picked, another logbook
        // opened), so there is nothing left to write.
    }
    // Reached after a write or when nothing was pending; either way the page is back to adding.
    Command2->setEnabled(false);
    Command1->setEnabled(true);
}

} // namespace garvelo::logbook
