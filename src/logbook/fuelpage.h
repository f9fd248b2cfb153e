#pragma once

#include <QObject>

class QPushButton;

namespace garvelo {
class DBGrid;
class PictureBox;
class TextBox;
} // namespace garvelo

namespace garvelo::logbook {

class LogbookSources;

// The fuel page: four boxes bound to Data2, Add and Save, and the grid of all fuel entries.
// Its controls are children of the page's picture box.
class FuelPage : public QObject
{
    Q_OBJECT

public:
    FuelPage(PictureBox *Picture2, LogbookSources &sources);

    QPushButton *Command3;
    TextBox *Text5;
    TextBox *Text6;
    TextBox *Text7;
    TextBox *Text8;
    QPushButton *Command4;
    DBGrid *DBGrid2;

private:
    PictureBox *m_picture;
    LogbookSources &m_sources;
};

} // namespace garvelo::logbook
