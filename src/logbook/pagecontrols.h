#pragma once

#include "runtime/controls/dbgridtypes.h"

#include <QString>

#include <vector>

class QPushButton;
class QWidget;

namespace garvelo {
class DataSource;
class DBGrid;
class TextBox;
} // namespace garvelo

namespace garvelo::logbook {

// A text box bound to `field` of `source`.
TextBox *createBoundBox(QWidget *parent, const char *name, DataSource &source, const QString &field);

// A command button that is never the window's default button.
QPushButton *createButton(QWidget *parent, const char *name, const QString &caption);

// What sets one grid apart from the others.
struct GridSettings
{
    bool allowAddNew = true;
    bool allowDelete = true;
    bool allowUpdate = true;
    bool allowRowSizing = true;
    DividerStyle rowDivider = DividerStyle::DarkGrayLine;
    ScrollBars scrollBars = ScrollBars::Vertical;
    QString caption; // empty: no caption bar
};

// A grid over `source` with these settings and columns, and what all the window's grids
// share: a fixed single border, a record selector column, one line of column headings, white
// cells with black text, the same small font for cells and headings, and a refused add,
// change or delete shown in a message over the window.
DBGrid *createGrid(QWidget *parent, const char *name, DataSource &source, const GridSettings &settings,
                   std::vector<DBGridColumn> columns);

// When `grid` holds a value it refused, says so over the window and puts the cursor on that
// cell, so that an Add or Save does not write past it; true then.
bool gridHoldsRefusedValue(DBGrid *grid);

} // namespace garvelo::logbook
