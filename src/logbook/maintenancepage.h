#pragma once

#include <QObject>

class QComboBox;
class QPushButton;

namespace garvelo {
class DBCombo;
class DBGrid;
class PictureBox;
class TextBox;
class TextBoxBinding;
} // namespace garvelo

namespace garvelo::logbook {

class LogbookSources;

// The maintenance page: a row of six entry controls bound to Data1, Add and Save, and the
// grid of all maintenance entries. Its controls are children of the page's picture box.
class MaintenancePage : public QObject
{
    Q_OBJECT

public:
    MaintenancePage(PictureBox *Picture1, LogbookSources &sources);

    // Add: a new, empty entry becomes current; Save is enabled, Add disabled, and the focus
    // goes to the mileage box.
    void Command1Click();
    // Save: the entry is written with what the row holds; Add is enabled, Save disabled. A
    // refused entry is reported and stays, with the buttons as they were.
    void Command2Click();

    TextBox *Text1;
    TextBox *Text2;
    TextBox *Text3;
    TextBox *Text4;
    QComboBox *Combo1;
    DBCombo *DBCombo2;
    QPushButton *Command1;
    QPushButton *Command2;
    DBGrid *DBGrid1;

private:
    QWidget *window() const;
    // A value the grid refused and still holds stops Add and Save until it is corrected or
    // undone; the user is told and taken to it.

    PictureBox *m_picture;
    LogbookSources &m_sources;
};

} // namespace garvelo::logbook
