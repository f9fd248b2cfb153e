/*
 * Builds the controls the pages share and the check that guards their commands. createBoundBox and
 * createButton make named children of a page. createGrid gives a grid the window's common look and
 * the page's settings and columns, binds it, and shows its refusals in a message.
 * gridHoldsRefusedValue asks the grid's model for a refused cell before an Add or Save.
 */
#include "pagecontrols.h"

#include "runtime/controls/dbgrid.h"
#include "runtime/controls/dbgridmodel.h"
#include "runtime/controls/dbgridview.h"
#include "runtime/controls/textbox.h"
#include "runtime/controls/textboxbinding.h"
#include "runtime/dialogs/messagebox.h"

#include <QPushButton>

namespace garvelo::logbook {

TextBox *createBoundBox(QWidget *parent, const char *name, DataSource &source, const QString &field)
{
    auto *box = new TextBox(parent);
    box->setObjectName(QLatin1String(name));
    auto *binding = new TextBoxBinding(box);
    binding->setDataField(field);
    binding->setDataSource(&source);
    return box;
}

QPushButton *createButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Without auto-default, a button that has the focus does not take Enter as a click.
    b->setAutoDefault(false);
    return b;
}

DBGrid *createGrid(QWidget *parent, const char *name, DataSource &source, const GridSettings &settings,
                   std::vector<DBGridColumn> columns)
{
    auto *grid = new DBGrid(parent);
    grid->setObjectName(QLatin1String(name));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setWeight(QFont::Normal);
    grid->setFont(font);
    grid->setHeadFont(font);
    grid->setBorderStyle(BorderStyle::FixedSingle);
    grid->setRecordSelectors(true);
    grid->setColumnHeaders(true);
    grid->setHeadLines(1);
    grid->setBackColor(Qt::white);
    grid->setForeColor(Qt::black);
    grid->setCaption(settings.caption);
    grid->setAllowAddNew(settings.allowAddNew);
    grid->setAllowDelete(settings.allowDelete);
    grid->setAllowUpdate(settings.allowUpdate);
    grid->setAllowRowSizing(settings.allowRowSizing);
    grid->setRowDividerStyle(settings.rowDivider);
    grid->setScrollBars(settings.scrollBars);
    grid->setColumns(std::move(columns));
    grid->setDataSource(&source);
    // The error number is ignored; only the description is shown, over the grid's top-level
    // window.
    QObject::connect(grid, &DBGrid::errorOccurred, grid, [grid](int, const QString &description) {
        msgBox(grid->window(), description, MsgBoxStyle::Critical, QStringLiteral("Garvelo"));
    });
    return grid;
}

bool gridHoldsRefusedValue(DBGrid *grid)
{
    const QModelIndex cell = grid->model()->refusedCell();
    // An invalid index means nothing is refused, and the command goes on without a message.
    if (!cell.isValid())
        return false;
    msgBox(grid->window(),
           QStringLiteral("The grid holds a value it could not store. Correct it, or press Esc to undo it, "
                          "before adding or saving an entry."),
           MsgBoxStyle::Critical, QStringLiteral("Garvelo"));
    // The view gets the focus first, then its current index moves, so the cursor lands on the
    // refused cell in the focused view.
    grid->view()->setFocus();
    grid->view()->setCurrentIndex(cell);
    return true;
}

} // namespace garvelo::logbook
