#pragma once

#include <QObject>

#include <cstdint>
#include <vector>

class QPushButton;

namespace garvelo {
class DBGrid;
class PictureBox;
class Recordset;
class TextBox;
class Value;
} // namespace garvelo

namespace garvelo::logbook {

class LogbookSources;

// The odometer reading of the fuel entry the mileage recomputation visited last, handed to
// the next entry's LastMileage. Only the fuel Save uses it, and it sets it before each walk.
extern std::int32_t PrevMileage;

// The fuel page: four boxes bound to Data2, Add and Save, and the grid of all fuel entries.
// Its controls are children of the page's picture box.
class FuelPage : public QObject
{
    Q_OBJECT

public:
    FuelPage(PictureBox *Picture2, LogbookSources &sources);

    // Add: a new, empty fuel entry becomes current; Add is disabled and Save enabled. The
    // focus stays where it is.
    void Command3Click();
    // Save: writes the new entry, then recomputes LastMileage and MPG of every fuel entry in
    // date order, all in one transaction, and shows the stored rows again. An entry the
    // logbook refuses is reported and stays for correction, with the page still adding and
    // nothing recomputed; so is an entry whose transaction cannot be committed (another
    // program holds the file), with nothing stored. Otherwise every step goes on after an
    // error, and the page is ready.
    void Command4Click();

    QPushButton *Command3;
    TextBox *Text5;
    TextBox *Text6;
    TextBox *Text7;
    TextBox *Text8;
    QPushButton *Command4;
    DBGrid *DBGrid2;

private:
    QWidget *window() const;
    // Data2's Update: the new entry written with what the boxes hold.
    void updateData2();
    // Opens Data4 anew on the connection Data2 writes through, so that the entry and the
    // recomputation are one transaction.
    void refreshData4();
    // Opens Data2 anew on its own connection, so that the grid and the boxes show the rows
    // as stored.
    void refreshData2();
    // Makes `values` a new entry being added again, shown in the boxes.
    void putBackEntry(const std::vector<Value> &values);
    // Puts a correction typed on row `row` back on it, pending, after a failed commit.
    void putBackCorrection(int row, const std::vector<Value> &values);
    // Steps 4 to 7 of the Save: the walk over Data4's rows. Every statement goes on after an
    // error.
    void recomputeMileage();

    PictureBox *m_picture;
    LogbookSources &m_sources;
};

} // namespace garvelo::logbook
