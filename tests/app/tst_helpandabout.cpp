// What's This? on the right button and in the window's What's This? mode, the About box and
// the artwork, through the real main window.
#include "app/form1.h"
#include "help/form2.h"
#include "logbook/fuelpage.h"
#include "logbook/maintenancepage.h"
#include "logbook/schema.h"
#include "runtime/controls/dbcombo.h"
#include "runtime/controls/dbgrid.h"
#include "runtime/controls/dbgridview.h"
#include "runtime/controls/picturebox.h"
#include "runtime/controls/tabcontrol.h"
#include "runtime/controls/textbox.h"
#include "runtime/controls/twips.h"
#include "runtime/data/recordset.h"
#include "support/scriptedfiledialog.h"
#include "runtime/engine/database.h"
#include "support/scriptedmessagebox.h"
#include "runtime/helpengine/helpdocument.h"
#include "runtime/helpengine/helpfilesetting.h"
#include "runtime/helpengine/helpmessage.h"
#include "runtime/helpengine/helpwindow.h"
#include "runtime/helpengine/whatsthis.h"
#include "runtime/helpengine/winhelp.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QWhatsThis>

using namespace garvelo;
using garvelo::app::Form1;

namespace {

// One call seen by the What's This presenter that init installs: the HTML it was given and the
// widget it was for.
struct Shown
{
    QString html;
    QWidget *widget;
};

// Turns HTML into its plain text, so a shown topic and a help file topic compare equal when their
// words match, however the markup is written.
QString plainText(const QString &html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText();
}

// What the pop-up menu looked like while it was open.
struct Popup
{
    // The first menu that popped up during the action; null if none did.
    QMenu *menu = nullptr;
    // The texts of that menu's actions, in menu order.
    QStringList items;
    // The form's WhatsThisTarget, read while the menu was still open, so a test can check which
    // control was being asked about before the form clears it.
    QWidget *targetWhileOpen = nullptr;
    int count = 0; // menus popped up by the one release
};

} // namespace

// Each slot runs with a new temporary directory as the working directory and a new scripted
// message box. Most slots call start() to open a fresh logbook in a real main window.
class TestHelpAndAbout : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rightButtonShowsTheControlsTopic_data();
    void rightButtonShowsTheControlsTopic();
    void dismissedMenuShowsNothing();
    void twoControlsInARowEachShowTheirOwn();
    void noMenuWhereNoneBelongs_data();
    void noMenuWhereNoneBelongs();
    void rightButtonNeverPressesAButton();
    void rightButtonLeavesTheGridAlone();
    void whatsThisModeShowsTheSameTopics_data();
    void whatsThisModeShowsTheSameTopics();
    void helpFileHasEveryTopic();

    void aboutBoxAsDesigned();
    void aboutBoxOnceAndCentredOnLoad();
    void aboutBoxLeavesTheMainWindowUsable();
    void aboutBoxF1OpensTopic10();
    void aboutBoxClosesWithTheProgram();

    void artwork();

private:
    // Creates a logbook file, primes the file dialog with its path, loads the main window and
    // waits for it to become active.
    Form1 *start();
    // Returns null if no child has the name `control`; `where` matters only for grids and the tab
    // control.
    QWidget *part(const QString &control, const QString &where, QPoint *pos);
    // Does `action` (a mouse release) and answers the menu, if one pops up, with `choose`:
    // true picks "What's This?", false presses Esc.
    Popup withPopup(const std::function<void()> &action, bool choose);

    // The working directory during a test; m_previousDir is put back in cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
    // Records message boxes instead of showing them; an empty record means no error and no report
    // was raised.
    std::unique_ptr<ScriptedMessageBox> m_messages;
    std::unique_ptr<ScriptedFileDialog> m_dialog;
    std::unique_ptr<Form1> m_form;
    // Filled by the presenter set in init and cleared there, so each test sees only its own
    // topics.
    QList<Shown> m_shown;
};

void TestHelpAndAbout::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_previousDir = QDir::currentPath();
    // Moves into the temporary directory, so files the program writes relative to the working
    // directory go there and are removed with it.
    QDir::setCurrent(m_dir->path());
    m_messages = std::make_unique<ScriptedMessageBox>();
    m_shown.clear();
    // The presenter records each topic instead of showing it on screen; the point it is given is
    // ignored.
    setWhatsThisPresenter([this](const QPoint &, const QString &html, QWidget *widget) { m_shown.append({html, widget}); });
}

void TestHelpAndAbout::cleanup()
{
    // The presenter is removed first, so nothing shown after the test can reach m_shown.
    setWhatsThisPresenter({});
    // Ends the mode if a failed check left it running, so it does not carry into the next test.
    if (QWhatsThis::inWhatsThisMode())
        QWhatsThis::leaveWhatsThisMode();
    // The form goes before the dialog and message box it may use. The working directory is moved
    // back out of the temporary directory before that directory is removed.
    m_form.reset();
    m_dialog.reset();
    m_messages.reset();
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

Form1 *TestHelpAndAbout::start()
{
    logbook::createLogbookFile(m_dir->filePath(QStringLiteral("a.gvl")));
    m_dialog = std::make_unique<ScriptedFileDialog>();
    // Primed before Form1Load, so a file dialog opened while the form loads answers with the new
    // logbook.
    m_dialog->answer(m_dir->filePath(QStringLiteral("a.gvl")));
    m_form = std::make_unique<Form1>();
    m_form->Form1Load();
    m_form->activateWindow();
    // Only warns, so the test goes on; any check that needs an active window then fails on its
    // own.
    if (!QTest::qWaitForWindowActive(m_form.get()))
        qWarning("the main window did not become active");
    return m_form.get();
}

// The widget that receives the mouse at `where` on `control`, and the point there.
QWidget *TestHelpAndAbout::part(const QString &control, const QString &where, QPoint *pos)
{
    Form1 *f = m_form.get();
    auto *w = f->findChild<QWidget *>(control);
    if (!w)
        return nullptr;
    // Bring the control's page to the front.
    for (QWidget *p = w; p && p != f->SSTab1; p = p->parentWidget()) {
        if (p == f->Picture1)
            f->SSTab1->setCurrentTab(0);
        else if (p == f->Picture2)
            f->SSTab1->setCurrentTab(1);
        else if (p == f->Picture3)
            f->SSTab1->setCurrentTab(2);
    }
    // For a grid, the mouse goes to the header's viewport for "heading" and to the cells' viewport
    // otherwise. The point is 5 pixels into column 1: at half the header's height, or 3 pixels
    // into row 0.
    if (auto *grid = qobject_cast<DBGrid *>(w)) {
        if (where == QLatin1String("heading")) {
            *pos = QPoint(grid->view()->columnViewportPosition(1) + 5, grid->view()->horizontalHeader()->height() / 2);
            return grid->view()->horizontalHeader()->viewport();
        }
        *pos = QPoint(grid->view()->columnViewportPosition(1) + 5, grid->view()->rowViewportPosition(0) + 3);
        return grid->view()->viewport();
    }
    // "tab row" hits the middle of tab 1 on the tab bar, and "margin" hits 2 pixels above the
    // control's bottom edge, below the page.
    if (auto *tabs = qobject_cast<TabControl *>(w)) {
        if (where == QLatin1String("tab row")) {
            *pos = tabs->tabBar()->tabRect(1).center();
            return tabs->tabBar();
        }
        if (where == QLatin1String("margin")) {
            *pos = QPoint(tabs->width() / 2, tabs->height() - 2); // below the page
            return tabs;
        }
    }
    *pos = w->rect().center();
    return w;
}

// The test's mouse events are delivered at once, so a menu that runs its own event loop keeps
// action() from returning. The zero-interval timer fires inside that loop, and that is where the
// menu is inspected and closed. If no menu opens, `seen` stays empty.
Popup TestHelpAndAbout::withPopup(const std::function<void()> &action, bool choose)
{
    Popup seen;
    QTimer poll;
    poll.setInterval(0);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // A second menu from the same action is counted and closed with Esc but not recorded, so a
        // count above 1 shows that one release popped up more than one menu.
        if (++seen.count > 1) {
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        seen.menu = menu;
        for (QAction *a : menu->actions())
            seen.items << a->text();
        // Read now, because the tests expect the form to have cleared it by the time the menu has
        // closed.
        seen.targetWhileOpen = m_form ? m_form->WhatsThisTarget.data() : nullptr;
        // Choosing clicks the centre of the first action; a menu with no actions is always
        // dismissed with Esc.
        if (choose && !menu->actions().isEmpty())
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().first()).center());
        else
            QTest::keyClick(menu, Qt::Key_Escape);
    });
    poll.start();
    action();
    poll.stop();
    return seen;
}

// `topic` is the context number in the program's help file. Both places on SSTab1 give topic 15,
// and the last row checks that held modifier keys change nothing.
void TestHelpAndAbout::rightButtonShowsTheControlsTopic_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("topic");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // Default-constructed, so it holds no modifiers.
    const Qt::KeyboardModifiers none;
    QTest::newRow("maintenance Add") << "Command1" << "" << 1 << none;
    QTest::newRow("maintenance grid, cells") << "DBGrid1" << "cells" << 2 << none;
    QTest::newRow("maintenance grid, heading") << "DBGrid1" << "heading" << 2 << none;
    QTest::newRow("maintenance Save, after Add") << "Command2" << "" << 3 << none;
    QTest::newRow("fuel Add") << "Command3" << "" << 4 << none;
    QTest::newRow("fuel grid") << "DBGrid2" << "cells" << 5 << none;
    QTest::newRow("fuel Save, after Add") << "Command4" << "" << 6 << none;
    QTest::newRow("services grid") << "DBGrid3" << "cells" << 7 << none;
    QTest::newRow("Gas Mileage Report") << "Command5" << "" << 8 << none;
    QTest::newRow("Maintenance Detail") << "Command6" << "" << 9 << none;
    QTest::newRow("tab row") << "SSTab1" << "tab row" << 15 << none;
    QTest::newRow("margin around the page") << "SSTab1" << "margin" << 15 << none;
    QTest::newRow("Shift, Ctrl and Alt held") << "Command5" << "" << 8
                                              << (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

void TestHelpAndAbout::rightButtonShowsTheControlsTopic()
{
    QFETCH(QString, control);
    QFETCH(QString, where);
    QFETCH(int, topic);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    Form1 *f = start();
    // Save is disabled until Add is used, so the maintenance Add is pressed first.
    if (control == QLatin1String("Command2"))
        f->maintenance->Command1->click();
    if (control == QLatin1String("Command4"))
        f->fuel->Command4->setEnabled(true); // as the fuel Add leaves it
    // Nothing so far may have raised a message box; on failure the last message's text is printed.
    QVERIFY2(m_messages->messages().isEmpty(), qPrintable(m_messages->lastMessage().text));

    QPoint pos;
    QWidget *target = part(control, where, &pos);
    QVERIFY(target);
    // A disabled control gets no menu (see noMenuWhereNoneBelongs), so the row must aim at an
    // enabled, visible widget.
    QVERIFY(target->isVisible());
    QVERIFY(target->isEnabled());
    // Taken after part() has brought the control's page forward; asking about a control must not
    // switch the page.
    const int page = f->SSTab1->currentTab();
    QVERIFY(!f->WhatsThisTarget);
    // Only the release is sent; choosing true picks "What's This?".
    const Popup popup = withPopup([&] { QTest::mouseRelease(target, Qt::RightButton, modifiers, pos); }, true);

    QVERIFY2(popup.menu, "no menu popped up");
    QCOMPARE(popup.count, 1);
    QCOMPARE(popup.menu, f->mnubtncontextmenu);
    QCOMPARE(popup.items, QStringList{QStringLiteral("What's This?")});
    // The form must name the control itself, not the child that took the mouse. For the grid
    // heading, the release goes to the header's viewport but the target must be DBGrid1.
    QCOMPARE(popup.targetWhileOpen, f->findChild<QWidget *>(control));
    QVERIFY(!f->WhatsThisTarget); // cleared once the menu has closed

    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown.at(0).widget, f->findChild<QWidget *>(control));
    const HelpDocument help = HelpDocument::load(helpFile());
    QVERIFY(help.topic(topic));
    // The topic is read from the same help file the program uses, through helpFile().
    QCOMPARE(plainText(m_shown.at(0).html), plainText(help.topic(topic)->html));
    // The topic goes only to the presenter; no help message window may open.
    QVERIFY(!helpMessageWindow());
    if (control != QLatin1String("SSTab1"))
        QCOMPARE(f->SSTab1->currentTab(), page);
}

void TestHelpAndAbout::dismissedMenuShowsNothing()
{
    Form1 *f = start();
    QPoint pos;
    QWidget *target = part(QStringLiteral("DBGrid1"), QStringLiteral("cells"), &pos);
    // Passing false dismisses the menu with Esc.
    const Popup popup = withPopup([&] { QTest::mouseRelease(target, Qt::RightButton, {}, pos); }, false);
    QVERIFY(popup.menu);
    QCOMPARE(popup.targetWhileOpen, f->maintenance->DBGrid1);
    // The target is cleared even when the menu was dismissed, and with Esc nothing is shown.
    QVERIFY(!f->WhatsThisTarget);
    QVERIFY(m_shown.isEmpty());
}

void TestHelpAndAbout::twoControlsInARowEachShowTheirOwn()
{
    Form1 *f = start();
    QPoint pos;
    QWidget *first = part(QStringLiteral("Command5"), QString(), &pos);
    // Only what the first menu showed, through m_shown, is checked later.
    withPopup([&] { QTest::mouseRelease(first, Qt::RightButton, {}, pos); }, true);
    QWidget *second = part(QStringLiteral("DBGrid3"), QStringLiteral("cells"), &pos);
    const Popup popup = withPopup([&] { QTest::mouseRelease(second, Qt::RightButton, {}, pos); }, true);
    QCOMPARE(popup.targetWhileOpen, f->DBGrid3);
    QCOMPARE(m_shown.size(), 2);
    QCOMPARE(m_shown.at(0).widget, f->Command5);
    QCOMPARE(m_shown.at(1).widget, f->DBGrid3);
    // Topics 8 and 7 differ, so different HTML shows the second control was not given the first
    // one's topic.
    QVERIFY(m_shown.at(0).html != m_shown.at(1).html);
}

// The button is stored as an int and cast back in the test. The Save rows have no Add before them,
// so those buttons are still disabled.
void TestHelpAndAbout::noMenuWhereNoneBelongs_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("button");
    QTest::newRow("left button on a button") << "Command5" << "" << int(Qt::LeftButton);
    QTest::newRow("middle button on a button") << "Command1" << "" << int(Qt::MiddleButton);
    QTest::newRow("left button on a grid") << "DBGrid1" << "cells" << int(Qt::LeftButton);
    QTest::newRow("middle button on the tab row") << "SSTab1" << "tab row" << int(Qt::MiddleButton);
    QTest::newRow("disabled Save") << "Command2" << "" << int(Qt::RightButton);
    QTest::newRow("disabled fuel Save") << "Command4" << "" << int(Qt::RightButton);
    QTest::newRow("entry box") << "Text1" << "" << int(Qt::RightButton);
    QTest::newRow("combo box") << "Combo1" << "" << int(Qt::RightButton);
    QTest::newRow("data combo") << "DBCombo2" << "" << int(Qt::RightButton);
    QTest::newRow("page picture") << "Picture1" << "" << int(Qt::RightButton);
    QTest::newRow("third page picture") << "Picture3" << "" << int(Qt::RightButton);
}

void TestHelpAndAbout::noMenuWhereNoneBelongs()
{
    QFETCH(QString, control);
    QFETCH(QString, where);
    QFETCH(int, button);
    Form1 *f = start();
    QPoint pos;
    QWidget *target = part(control, where, &pos);
    QVERIFY(target);
    // A page picture's centre can land on one of its controls, so the point moves near its bottom
    // left, on the background.
    if (qobject_cast<PictureBox *>(target))
        pos = QPoint(2, target->height() - 3); // the background, clear of the page's controls
    const Popup popup = withPopup(
        [&] { QTest::mouseRelease(target, static_cast<Qt::MouseButton>(button), {}, pos); }, false);
    // On failure, the message lists the items of the menu that appeared.
    QVERIFY2(!popup.menu, qPrintable(popup.items.join(QLatin1Char(','))));
    QVERIFY(!f->WhatsThisTarget);
    QVERIFY(m_shown.isEmpty());
}

void TestHelpAndAbout::rightButtonNeverPressesAButton()
{
    // A whole right click, press and release, over each button: the menu, never the action.
    Form1 *f = start();
    // The four buttons that start() leaves enabled.
    for (QPushButton *b : {f->maintenance->Command1, f->fuel->Command3, f->Command5, f->Command6}) {
        // Counts clicked signals; neither the press nor the release of the right button may emit
        // one.
        QSignalSpy clicked(b, &QAbstractButton::clicked);
        QPoint pos;
        QWidget *target = part(b->objectName(), QString(), &pos);
        const Popup popup = withPopup(
            [&] {
                QTest::mousePress(target, Qt::RightButton, {}, pos);
                QTest::mouseRelease(target, Qt::RightButton, {}, pos);
            },
            false);
        QVERIFY2(popup.menu, qPrintable(b->objectName()));
        QCOMPARE(clicked.count(), 0);
    }
    // With no Add run, both Save buttons are still disabled.
    QVERIFY(f->maintenance->Command1->isEnabled() && !f->maintenance->Command2->isEnabled());
    QVERIFY(f->fuel->Command3->isEnabled() && !f->fuel->Command4->isEnabled());
    QCOMPARE(m_messages->messages().size(), 0); // no report was started
}

void TestHelpAndAbout::rightButtonLeavesTheGridAlone()
{
    // Asking what the grid is neither moves its current row nor opens a cell for editing,
    // also over the cell that is current.
    m_dir = std::make_unique<QTemporaryDir>();
    QDir::setCurrent(m_dir->path());
    logbook::createLogbookFile(m_dir->filePath(QStringLiteral("a.gvl")));
    {
        auto db = Database::open(m_dir->filePath(QStringLiteral("a.gvl")));
        // Two rows, so there is a row 1 to click besides the current row 0.
        db->execute(QStringLiteral("INSERT INTO auto3 (Mileage, date) VALUES (45000, '2026-01-05 00:00:00')"));
        db->execute(QStringLiteral("INSERT INTO auto3 (Mileage, date) VALUES (46000, '2026-02-05 00:00:00')"));
    }
    m_dialog = std::make_unique<ScriptedFileDialog>();
    m_dialog->answer(m_dir->filePath(QStringLiteral("a.gvl")));
    m_form = std::make_unique<Form1>();
    m_form->Form1Load();
    Form1 *f = m_form.get();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    DBGridView *view = f->maintenance->DBGrid1->view();
    // After loading, the recordset is at its first record.
    QCOMPARE(f->sources.Data1.recordset()->position(), 0);
    // Makes row 0, column 1 current: the same cell the loop's row 0 point lands on.
    view->setCurrentIndex(view->model()->index(0, 1));
    // Row 1 first, a row that is not current. Then row 0, the current cell, where a click could
    // start editing.
    for (int row : {1, 0}) {
        const QPoint pos(view->columnViewportPosition(1) + 5, view->rowViewportPosition(row) + 3);
        const Popup popup = withPopup(
            [&] {
                QTest::mousePress(view->viewport(), Qt::RightButton, {}, pos);
                QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, pos);
            },
            false);
        QVERIFY(popup.menu);
        QCOMPARE(f->sources.Data1.recordset()->position(), 0);
        QCOMPARE(view->currentIndex().row(), 0);
        // A line edit in the viewport would be a cell editor, so none may be visible.
        for (QLineEdit *editor : view->viewport()->findChildren<QLineEdit *>())
            QVERIFY(!editor->isVisible());
    }
}

void TestHelpAndAbout::whatsThisModeShowsTheSameTopics_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("topic"); // 0: nothing shown
    // Unlike noMenuWhereNoneBelongs, the Save rows run with the buttons still disabled, as start()
    // leaves them, yet a topic is expected.
    QTest::newRow("maintenance Add") << "Command1" << "" << 1;
    QTest::newRow("maintenance grid cells") << "DBGrid1" << "cells" << 2;
    QTest::newRow("maintenance grid heading") << "DBGrid1" << "heading" << 2;
    QTest::newRow("maintenance Save") << "Command2" << "" << 3;
    QTest::newRow("fuel Add") << "Command3" << "" << 4;
    QTest::newRow("fuel grid") << "DBGrid2" << "cells" << 5;
    QTest::newRow("fuel Save") << "Command4" << "" << 6;
    QTest::newRow("services grid") << "DBGrid3" << "cells" << 7;
    QTest::newRow("Gas Mileage Report") << "Command5" << "" << 8;
    QTest::newRow("Maintenance Detail") << "Command6" << "" << 9;
    QTest::newRow("tab row") << "SSTab1" << "tab row" << 15;
    QTest::newRow("margin") << "SSTab1" << "margin" << 15;
    QTest::newRow("entry box: nothing") << "Text6" << "" << 0;
    QTest::newRow("page picture: nothing") << "Picture2" << "" << 0;
}

void TestHelpAndAbout::whatsThisModeShowsTheSameTopics()
{
    QFETCH(QString, control);
    QFETCH(QString, where);
    QFETCH(int, topic);
    Form1 *f = start();
    QPoint pos;
    QWidget *target = part(control, where, &pos);
    QVERIFY(target);
    // The same background point as in noMenuWhereNoneBelongs, clear of the page's controls.
    if (qobject_cast<PictureBox *>(target))
        pos = QPoint(2, target->height() - 3);
    const int page = f->SSTab1->currentTab();
    // Shift+F1 starts the mode, as the title bar's button does.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f, Qt::Key_F1, Qt::ShiftModifier);
    QVERIFY(QWhatsThis::inWhatsThisMode());
    // The mode takes the one left click and then ends.
    QTest::mouseClick(target, Qt::LeftButton, {}, pos);
    QVERIFY(!QWhatsThis::inWhatsThisMode());
    // Rows with topic 0 end here, after checking that nothing was shown.
    if (topic == 0) {
        QVERIFY(m_shown.isEmpty());
        return;
    }
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown.at(0).widget, f->findChild<QWidget *>(control));
    QCOMPARE(plainText(m_shown.at(0).html), plainText(HelpDocument::load(helpFile()).topic(topic)->html));
    QCOMPARE(f->SSTab1->currentTab(), page); // the click asked; it did not act
}

void TestHelpAndAbout::helpFileHasEveryTopic()
{
    start();
    const HelpDocument help = HelpDocument::load(helpFile());
    QVERIFY2(help.isLoaded(), qPrintable(help.errorString()));
    // Topic 10, which Help opens from the menu and from the About box, is checked along with every
    // control topic used above.
    for (int topic : {10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15}) {
        QVERIFY2(help.topic(topic), qPrintable(QString::number(topic)));
        QVERIFY(!help.topic(topic)->title.isEmpty());
        // Each topic needs more than 80 characters of HTML, so an empty stub topic fails.
        QVERIFY(help.topic(topic)->html.size() > 80);
    }
}

void TestHelpAndAbout::aboutBoxAsDesigned()
{
    Form1 *f = start();
    // No box exists until Help > About is chosen; loadedForm2 then returns it.
    QVERIFY(!help::loadedForm2());
    f->abouthelp->trigger();
    help::Form2 *box = help::loadedForm2();
    QVERIFY(box);
    QVERIFY(QTest::qWaitForWindowActive(box));
    QVERIFY(box->isVisible());
    // No title bar and no task bar button: a frameless tool window of the main window.
    QCOMPARE(box->windowType(), Qt::Tool);
    QVERIFY(box->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(box->parentWidget(), f);
    QVERIFY(box->windowTitle().isEmpty());
    QVERIFY(!box->isModal());
    // The client area within a one-pixel border, and the controls at their places in it.
    QCOMPARE(box->size(), QSize(twipsToPixels(7530) + 2, twipsToPixels(4560) + 2));
    // Frame1 starts 60 twips above the client area, so its top edge lies outside it.
    QCOMPARE(box->Frame1->geometry(), twipsRect(0, -60, 7530, 4620));
    QCOMPARE(box->Picture1->geometry(), twipsRect(45, 150, 7440, 4425));
    QCOMPARE(box->Command1->geometry(), twipsRect(6435, 3735, 735, 330));
    QCOMPARE(box->Command1->text(), QStringLiteral("OK"));
    QVERIFY(box->Command1->isVisible());
    QCOMPARE(box->focusWidget(), box->Command1); // OK first in the tab order
    // OK is not the default button, so Enter presses it only because it has the focus.
    QVERIFY(!box->Command1->isDefault());
    // The About picture at its own size.
    QCOMPARE(box->Picture1->picture().size(), QSize(500, 291));
    QVERIFY(!box->Picture1->picture().hasAlphaChannel());
    // Esc is no cancel button; Enter presses OK while it has the focus.
    QTest::keyClick(box->Command1, Qt::Key_Escape);
    QVERIFY(box->isVisible());
    // The guard turns null once the box is deleted; QTRY_VERIFY waits, because deletion can come
    // later from the event loop.
    QPointer<help::Form2> guard = box;
    QTest::keyClick(box->Command1, Qt::Key_Return);
    QTRY_VERIFY(!guard);
}

void TestHelpAndAbout::aboutBoxOnceAndCentredOnLoad()
{
    Form1 *f = start();
    f->move(0, 0); // the box centres on the screen, not on the main window
    f->abouthelp->trigger();
    QPointer<help::Form2> box = help::loadedForm2();
    QVERIFY(box);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Allows one pixel of rounding when an odd size is centred.
    QVERIFY(qAbs(box->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(box->frameGeometry().center().y() - screen.center().y()) <= 1);

    // Chosen again while loaded: the same box, where it is, not centred again.
    box->move(30, 40);
    f->abouthelp->trigger();
    QCOMPARE(help::loadedForm2(), box.data());
    // Choosing About again made no second box.
    QCOMPARE(f->findChildren<help::Form2 *>().size(), 1);
    QCOMPARE(box->pos(), QPoint(30, 40));

    // OK unloads it; the next Help > About loads it anew, centred.
    QTest::mouseClick(box->Command1, Qt::LeftButton);
    // `box` is a QPointer, so it turns null when OK deletes the box.
    QTRY_VERIFY(!box);
    QVERIFY(!help::loadedForm2());
    f->abouthelp->trigger();
    QVERIFY(help::loadedForm2());
    // A freshly loaded box is centred again; only x is checked here.
    QVERIFY(qAbs(help::loadedForm2()->frameGeometry().center().x() - screen.center().x()) <= 1);
    QCOMPARE(f->findChildren<help::Form2 *>().size(), 1);
}

void TestHelpAndAbout::aboutBoxLeavesTheMainWindowUsable()
{
    Form1 *f = start();
    f->abouthelp->trigger();
    QVERIFY(help::loadedForm2());
    // No modal widget is active, because the box is not modal.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(f->isEnabled());
    // The main window still takes clicks: Add enables Save.
    QTest::mouseClick(f->maintenance->Command1, Qt::LeftButton);
    QVERIFY(f->maintenance->Command2->isEnabled()); // Add began an entry
    // Help contents opens at context 10 while the box stays visible.
    f->contentfile->trigger();
    QVERIFY(helpWindow());
    QCOMPARE(helpWindow()->contextId(), 10);
    QVERIFY(help::loadedForm2()->isVisible());
}

void TestHelpAndAbout::aboutBoxF1OpensTopic10()
{
    Form1 *f = start();
    f->abouthelp->trigger();
    help::Form2 *box = help::loadedForm2();
    QVERIFY(QTest::qWaitForWindowActive(box));
    // F1 pressed in the box opens topic 10 of the program's help file.
    QTest::keyClick(box->Command1, Qt::Key_F1);
    QVERIFY(helpWindow());
    QCOMPARE(helpWindow()->contextId(), 10);
    QCOMPARE(helpWindow()->helpFile(), helpFile());
    QVERIFY(!helpMessageWindow());
    // The help stays open when the box is closed.
    QTest::mouseClick(box->Command1, Qt::LeftButton);
    QTRY_VERIFY(!help::loadedForm2());
    QVERIFY(helpWindow());
    // The help window belongs to the main window, so it outlives the box.
    QCOMPARE(helpWindow()->parentWidget(), f);
}

void TestHelpAndAbout::aboutBoxClosesWithTheProgram()
{
    Form1 *f = start();
    f->abouthelp->trigger();
    QPointer<help::Form2> box = help::loadedForm2();
    QVERIFY(box);
    // The box is a child of the main window, so destroying the form destroys it, and loadedForm2
    // no longer returns it.
    m_form.reset();
    QVERIFY(!box);
    QVERIFY(!help::loadedForm2());
}

void TestHelpAndAbout::artwork()
{
    Form1 *f = start();
    // A page behind paints its texture once it is in front.
    for (int tab : {1, 2}) {
        PictureBox *page = tab == 1 ? f->Picture2 : f->Picture3;
        f->SSTab1->setCurrentTab(tab);
        const QImage shown = page->grab().toImage();
        const QImage texture = page->picture().toImage();
        // One point near the top left corner and one near the bottom middle.
        for (const QPoint at : {QPoint(3, 3), QPoint(page->width() / 2, page->height() - 4)})
            QCOMPARE(shown.pixel(at), texture.pixel(at));
    }
    // Each page's texture covers its page.
    for (PictureBox *page : {f->Picture1, f->Picture2, f->Picture3}) {
        QVERIFY2(!page->picture().isNull(), qPrintable(page->objectName()));
        // The texture is at least as large as the page in both directions, so no part of the page
        // is left uncovered.
        QVERIFY(page->picture().width() >= page->width());
        QVERIFY(page->picture().height() >= page->height());
    }
    // The icon at its two sizes, each of no more than 16 colours.
    const QList<QSize> sizes = f->windowIcon().availableSizes();
    QVERIFY(sizes.contains(QSize(32, 32)));
    QVERIFY(sizes.contains(QSize(16, 16)));
    for (const char *name : {":/garvelo/icon-32.png", ":/garvelo/icon-16.png"}) {
        const QImage icon(QString::fromLatin1(name));
        QVERIFY(!icon.isNull());
        // Counts distinct pixel values, including transparent ones, against the 16-colour limit.
        QSet<QRgb> colours;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                colours.insert(icon.pixel(x, y));
        QVERIFY2(colours.size() <= 16, qPrintable(QString::number(colours.size())));
        QCOMPARE(icon.pixel(0, 0), qRgba(0, 0, 0, 0)); // clear around the lock
    }
    // The About picture: 500 x 291 in 24-bit colour.
    QImageReader about(QStringLiteral(":/garvelo/about.png"));
    QCOMPARE(about.size(), QSize(500, 291));
    const QImage image = about.read();
    QVERIFY(!image.hasAlphaChannel());
    // Either 24 bits deep or RGB32, which stores 24-bit colour in 32 bits without alpha, as Qt may
    // load a 24-bit PNG.
    QCOMPARE(image.depth() == 24 || image.format() == QImage::Format_RGB32, true);
}

// Creates the application object and runs every private slot, with init and cleanup around each;
// the moc include is needed because the Q_OBJECT class is in this .cpp file.
QTEST_MAIN(TestHelpAndAbout)
#include "tst_helpandabout.moc"
