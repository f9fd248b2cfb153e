#pragma once

#include "logbook/filecommands.h"
#include "logbook/logbooksources.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QFrame;
class QMenu;
class QPushButton;

namespace garvelo {
class CommonDialog;
class DBGrid;
class PictureBox;
class TabControl;
namespace logbook {
class FuelPage;
class MaintenancePage;
} // namespace logbook
} // namespace garvelo

namespace garvelo::app {

// The main window: the menu bar, the rule under it and the tab control with its three pages.
class Form1 : public QMainWindow
{
    Q_OBJECT

public:
    Form1();
    ~Form1() override;

    // Start-up: centre on the screen, set up help, show, propose "default.gvl" and run
    // File > Open. Each step goes on after any error in the one before.
    void Form1Load();

    // The window's outer size and position, in twips.
    double widthTwips() const;
    double heightTwips() const;

    QMenu *filebar;
    QAction *newfile;
    QAction *openfile;
    QAction *sepbar;
    QAction *exitfile;
    QMenu *helpbar;
    QAction *contentfile;
    QAction *abouthelp;
    QMenu *mnubtncontextmenu;
    QAction *whatsthisagain;

    QFrame *Line1;
    TabControl *SSTab1;
    PictureBox *Picture1;
    PictureBox *Picture2;
    PictureBox *Picture3;
    logbook::MaintenancePage *maintenance;
    logbook::FuelPage *fuel;
    DBGrid *DBGrid3;
    QPushButton *Command5;
    QPushButton *Command6;

    logbook::LogbookSources sources;
    CommonDialog *CommonDialog1;
    logbook::FileCommands fileCommands;

    // The control whose right-button menu is open; no control at any other time.
    QPointer<QWidget> WhatsThisTarget;

protected:
    // Form1 Unload: closing the window by any means ends the program at once.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildPages();
    void setKeyboardOrder();
    void buildContextHelp();
    void exitfileClick();
};

} // namespace garvelo::app
