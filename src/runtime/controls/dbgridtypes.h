#pragma once

#include <QString>

namespace garvelo {

// How a grid draws the line between two rows or two columns.
enum class DividerStyle {
    NoDivider = 0,
    BlackLine = 1,
    DarkGrayLine = 2,
    Raised = 3,
    Inset = 4,
    ForeColor = 5, // a line in the grid's foreground colour
    LightGrayLine = 6,
};

enum class ColumnAlignment { Left = 0, Right = 1, Center = 2 };

// Which scroll bars a grid shows: the first three always, Automatic each only when needed.
enum class ScrollBars { None = 0, Horizontal = 1, Vertical = 2, Both = 3, Automatic = 4 };

enum class BorderStyle { None = 0, FixedSingle = 1 };

// One column of a data-bound grid, as the form lays it out.
struct DBGridColumn
{
    QString caption;
    QString dataField;  // matched to the record set's fields without regard to case
    int widthTwips = 1500;
    ColumnAlignment alignment = ColumnAlignment::Left;
    bool allowSizing = true;
    DividerStyle divider = DividerStyle::DarkGrayLine;
};

} // namespace garvelo
