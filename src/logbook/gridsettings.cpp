/*
 * Gives one grid the look that every grid of the window shares, setting its font, border, record
 * selectors, headings and colours directly on it.
 */
#include "gridsettings.h"

namespace garvelo::logbook {

void applyCommonGridSettings(DBGrid *grid)
{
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
}

} // namespace garvelo::logbook
