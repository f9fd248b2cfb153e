// The maintenance page through its real widgets: Add and Save with their two states, a
// refused entry reported and kept for correction, select-to-end on focus, and entries that
// are there again when the logbook is opened anew.
#include "logbook/logbooksources.h"
#include "logbook/maintenancepage.h"
#include "logbook/schema.h"
#include "runtime/controls/dbcombo.h"
#include "runtime/controls/dbgrid.h"
#include "runtime/controls/dbgridmodel.h"
#include "runtime/controls/dbgridview.h"
#include "runtime/controls/picturebox.h"
#include "runtime/controls/textbox.h"
#include "support/scriptedmessagebox.h"
#include "support/testsupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

using namespace garvelo;
using namespace garvelo::logbook;

namespace {

// Opens its own connection to the file and counts the auto3 rows there, so it sees what was
// written to disk rather than what the page's recordset holds; a zero after a refused save means
// nothing reached the file.
int rowsIn(const QString &file)
{
    auto db = Database::open(file);
    Statement st = db->prepare(QStringLiteral("SELECT count(*) FROM auto3"));
    st.step();
    return static_cast<int>(st.int64(0));
}

// Counts the key presses that reach the widgets it watches.
class KeyCounter : public QObject
{
public:
    // Raised once for each KeyPress seen by any object this filter is installed on; it is never
    // reset, so a counter is made fresh where a count is wanted.
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++count;
        // Returning false lets every event go on to its widget, so counting changes nothing about
        // how the keystroke is handled.
        return false;
    }
};

} // namespace

// Runs each test against a fresh temporary logbook and services file, with the page inside a
// shown, active window so that focus and key events behave as they do for a user; Command1 is Add
// and Command2 is Save.
class TestMaintenancePage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void addAndSaveSwapTheButtons();
    void emptyEntryIsStored();
    void refusedEntryIsKept_data();
    void refusedEntryIsKept();
    void addWithoutLogbook();
    void saveAfterAnotherLogbookWasOpened();
    void selectToEndOnFocus_data();
    void selectToEndOnFocus();
    void serviceTypeList();
    void typedServiceTypeIsStoredAsTyped();
    void pickedServiceIsStored();
    void addKeepsChangesToTheEntryShown();
    void gridWorkLeavesTheButtons();
    void saveWithNothingPendingEndsQuietly();
    void rowTypedInGridIsWrittenWhenTheFocusLeaves();
    void escapeInTheGridKeepsThePagesEntry();
    void refusedGridValueStopsAddAndSave();
    void rowDeletedElsewhereIsToldOnce();
    void entriesSurviveReopening();

private:
    QString file(const QString &name) const { return m_dir->filePath(name); }
    void type(QWidget *w, const QString &text);

    // Replaced in each init, so every test function gets an empty directory and files that no
    // earlier test touched.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Records the message boxes the code under test asks for, so tests can count and inspect them
    // instead of a modal box blocking the run.
    std::unique_ptr<ScriptedMessageBox> m_messages;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<LogbookSources> m_sources;
    // Not held by any of the unique_ptrs here; it is made anew in each init over the picture box
    // and *m_sources.
    MaintenancePage *m_page = nullptr;
};

// Data3 is pointed at the services file and refreshed before the logbook is bound, so DBCombo2
// already has its two services when the page is built. The wait for an active window is needed
// because the focus and Tab tests fail if the window never gets keyboard focus.
void TestMaintenancePage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    GV_TRY(createLogbookFile(file("van.gvl")));
    GV_TRY(createServicesFile(file("services.gvb"), {QStringLiteral("Oil change"), QStringLiteral("Brakes")}));
    m_messages = std::make_unique<ScriptedMessageBox>();
    m_sources = std::make_unique<LogbookSources>();
    m_sources->Data3.setDatabaseName(file("services.gvb"));
    GV_TRY(m_sources->Data3.refresh());
    GV_TRY(m_sources->bindLogbook(file("van.gvl")));
    m_window = std::make_unique<QWidget>();
    m_window->resize(520, 240);
    auto *picture = new PictureBox(m_window.get());
    picture->setGeometry(0, 0, 505, 223);
    m_page = new MaintenancePage(picture, *m_sources);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// The window goes first, so the page and its bound controls are destroyed before the sources they
// were built over; the message recorder goes last, so anything shown while tearing down is still
// captured.
void TestMaintenancePage::cleanup()
{
    m_window.reset();
    m_sources.reset();
    m_messages.reset();
}

// Selects all before typing, so the text replaces what the box showed instead of being added to
// it. w must be a QLineEdit or an editable QComboBox, whose line edit receives the keys.
void TestMaintenancePage::type(QWidget *w, const QString &text)
{
    QLineEdit *edit = qobject_cast<QLineEdit *>(w);
    if (!edit)
        edit = qobject_cast<QComboBox *>(w)->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Add turns its own button off and Save on, and puts an empty Text1 in focus; Save swaps them
// back. The amount "39.95" is stored as raw currency 399500, four decimal places (39.95 × 10000).
// The grid then has two rows: the saved entry and its new-row line.
void TestMaintenancePage::addAndSaveSwapTheButtons()
{
    QVERIFY(m_page->Command1->isEnabled());
    QVERIFY(!m_page->Command2->isEnabled());
    QTest::mouseClick(m_page->Command1, Qt::LeftButton);
    QVERIFY(!m_page->Command1->isEnabled());
    QVERIFY(m_page->Command2->isEnabled());
    QCOMPARE(QApplication::focusWidget(), m_page->Text1);
    QVERIFY(m_page->Text1->text().isEmpty());

    type(m_page->Text1, QStringLiteral("45000"));
    type(m_page->Text2, QStringLiteral("2026-01-05"));
    type(m_page->Combo1, QStringLiteral("Scheduled"));
    type(m_page->Text3, QStringLiteral("Oil and filter"));
    type(m_page->Text4, QStringLiteral("39.95"));
    type(m_page->DBCombo2, QStringLiteral("Brakes"));
    QTest::mouseClick(m_page->Command2, Qt::LeftButton);

    QCOMPARE(m_messages->messages().size(), 0);
    QVERIFY(m_page->Command1->isEnabled());
    QVERIFY(!m_page->Command2->isEnabled());
    Recordset &rs = m_sources->Data1.requireRecordset();
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.value(QStringLiteral("Mileage")), Value(45000));
    QCOMPARE(rs.value(QStringLiteral("date")), Value(DateTime{QDate(2026, 1, 5), QTime(0, 0)}));
    QCOMPARE(rs.value(QStringLiteral("service type")), Value(QStringLiteral("Scheduled")));
    QCOMPARE(rs.value(QStringLiteral("amount")), Value(Currency::fromRaw(399500)));
    QCOMPARE(rs.value(QStringLiteral("performed")), Value(QStringLiteral("Brakes")));
    QCOMPARE(m_page->DBGrid1->model()->rowCount(), 2);
}

// Add followed at once by Save is not refused: one row is written with every field null and no
// message is shown.
void TestMaintenancePage::emptyEntryIsStored()
{
    m_page->Command1->click();
    m_page->Command2->click();
    QCOMPARE(m_messages->messages().size(), 0);
    QCOMPARE(rowsIn(file("van.gvl")), 1);
    Recordset &rs = m_sources->Data1.requireRecordset();
    for (size_t i = 0; i < rs.fields().size(); ++i)
        QVERIFY(rs.value(static_cast<int>(i)).isNull());
}

// Each row names the control by object name, the text typed into it, and the field name the error
// message must quote. The lengths sit one past each limit: "Scheduled twice!" is 16 characters
// against 15, then 81 against 80 and 31 against 30.
void TestMaintenancePage::refusedEntryIsKept_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::newRow("no number in mileage") << "Text1" << "lots" << "mileage";
    QTest::newRow("mileage out of range") << "Text1" << "99999999999" << "mileage";
    QTest::newRow("no date") << "Text2" << "someday" << "date";
    QTest::newRow("date that does not exist") << "Text2" << "2026-02-30" << "date";
    QTest::newRow("no number in amount") << "Text4" << "ten dollars" << "amount";
    QTest::newRow("service type too long") << "Combo1" << "Scheduled twice!" << "service type";
    QTest::newRow("description too long") << "Text3" << QString(81, u'd') << "description";
    QTest::newRow("service performed too long") << "DBCombo2" << QString(31, u's') << "performed";
}

// Text1 and Text3 are filled with valid values first, so the test can show that a refusal caused
// by another box leaves them untouched.
void TestMaintenancePage::refusedEntryIsKept()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    m_page->Command1->click();
    type(m_page->Text1, QStringLiteral("45000"));
    type(m_page->Text3, QStringLiteral("Tyres"));
    QWidget *box = m_window->findChild<QWidget *>(control);
    QVERIFY(box);
    type(box, typed);
    m_page->Command2->click();

    // A clear message naming the field; nothing written; the page still adding.
    QCOMPARE(m_messages->messages().size(), 1);
    const MessageBoxRequest m = m_messages->lastMessage();
    QCOMPARE(m.icon, QMessageBox::Critical);
    QCOMPARE(m.title, QStringLiteral("Garvelo"));
    // Compared without case because a row names the "Mileage" column as "mileage".
    QVERIFY2(m.text.contains(QLatin1Char('\'') + field + QLatin1Char('\''), Qt::CaseInsensitive), qPrintable(m.text));
    QCOMPARE(rowsIn(file("van.gvl")), 0);
    QVERIFY(!m_page->Command1->isEnabled());
    QVERIFY(m_page->Command2->isEnabled());
    // What was typed is all still there, and the cursor is on the field at fault.
    if (control != QLatin1String("Text1"))
        QCOMPARE(m_page->Text1->text(), QStringLiteral("45000"));
    if (control != QLatin1String("Text3"))
        QCOMPARE(m_page->Text3->text(), QStringLiteral("Tyres"));
    QWidget *focus = QApplication::focusWidget();
    // For a combo, focus lands on its inner line edit, whose parent is the combo itself.
    QVERIFY(focus == box || focus->parentWidget() == box);
    const QString shown = qobject_cast<QLineEdit *>(box) ? qobject_cast<QLineEdit *>(box)->text()
                                                          : qobject_cast<QComboBox *>(box)->currentText();
    QCOMPARE(shown, typed);

    // Corrected, the same entry saves.
    type(box, control == QLatin1String("Text2") ? QStringLiteral("2026-02-28") : QStringLiteral("12"));
    m_page->Command2->click();
    QCOMPARE(m_messages->messages().size(), 1);
    QCOMPARE(rowsIn(file("van.gvl")), 1);
    QVERIFY(m_page->Command1->isEnabled());
}

// These sources are never bound to a logbook, so Add must refuse with a message and leave both
// buttons as they were; the window is never shown, and the recorder from init still captures the
// message.
void TestMaintenancePage::addWithoutLogbook()
{
    LogbookSources none;
    QWidget window;
    auto *picture = new PictureBox(&window);
    auto *page = new MaintenancePage(picture, none);
    page->Command1->click();
    QCOMPARE(m_messages->messages().size(), 1);
    QVERIFY2(m_messages->lastMessage().text.contains(QLatin1String("No logbook is open")),
             qPrintable(m_messages->lastMessage().text));
    QVERIFY(page->Command1->isEnabled());
    QVERIFY(!page->Command2->isEnabled());
}

// Rebinding the sources while an entry is being added throws the begun entry away: Save then
// writes to neither file and only resets the buttons.
void TestMaintenancePage::saveAfterAnotherLogbookWasOpened()
{
    GV_TRY(createLogbookFile(file("other.gvl")));
    m_page->Command1->click();
    type(m_page->Text1, QStringLiteral("45000"));
    GV_TRY(m_sources->bindLogbook(file("other.gvl")));
    QVERIFY(!m_page->Command1->isEnabled()); // still adding
    QVERIFY(m_page->Command2->isEnabled());
    m_page->Command2->click();
    // The begun entry went with the logbook it was begun in; there is nothing left to write.
    QCOMPARE(m_messages->messages().size(), 0);
    QVERIFY(m_page->Command1->isEnabled());
    QVERIFY(!m_page->Command2->isEnabled());
    QCOMPARE(rowsIn(file("other.gvl")), 0);
    QCOMPARE(rowsIn(file("van.gvl")), 0);
}

// caret is where the cursor sits before the box is tabbed into, and selected is the text expected
// from there to the end: "45000" with the caret at 2 gives "000". "<date>" stands for the whole
// text the date box shows, read at run time. The combos are expected to get no selection.
void TestMaintenancePage::selectToEndOnFocus_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("selected");
    QTest::newRow("mileage, caret at start") << "Text1" << 0 << "45000";
    QTest::newRow("mileage, caret inside") << "Text1" << 2 << "000";
    QTest::newRow("description, caret at start") << "Text3" << 0 << "Oil";
    QTest::newRow("amount, caret at end") << "Text4" << 5 << "";
    QTest::newRow("date, caret at start") << "Text2" << 0 << "<date>";
    QTest::newRow("service type: no select-to-end") << "Combo1" << 0 << "";
    QTest::newRow("service performed: no select-to-end") << "DBCombo2" << 0 << "";
}

// One row is written straight to the file and the logbook rebound, so every box shows a value to
// be selected.
void TestMaintenancePage::selectToEndOnFocus()
{
    QFETCH(QString, box);
    QFETCH(int, caret);
    QFETCH(QString, selected);
    auto db = Database::open(file("van.gvl"));
    db->execute(QStringLiteral("INSERT INTO auto3 (Mileage, date, \"service type\", description, amount, performed) "
                               "VALUES (45000, '2026-01-05 00:00:00', 'Scheduled', 'Oil', 123400, 'Brakes')"));
    GV_TRY(m_sources->bindLogbook(file("van.gvl")));
    QWidget *control = m_window->findChild<QWidget *>(box);
    QVERIFY(control);
    QLineEdit *edit = qobject_cast<QLineEdit *>(control);
    if (!edit)
        edit = qobject_cast<QComboBox *>(control)->lineEdit();
    QVERIFY(!edit->text().isEmpty());
    if (selected == QLatin1String("<date>"))
        selected = edit->text();
    // Save is enabled by hand so it can take focus and the caret set next is not disturbed by the
    // Add click.
    m_page->Command2->setEnabled(true);
    m_page->Command2->setFocus();
    edit->setCursorPosition(caret);
    // Tab into the box from the control before it.
    QWidget *before = control->previousInFocusChain();
    while (!before->isVisible() || !(before->focusPolicy() & Qt::TabFocus))
        before = before->previousInFocusChain();
    before->setFocus();
    QCoreApplication::processEvents(); // the control before may queue a keystroke of its own
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() == edit || QApplication::focusWidget() == control);
    edit->setCursorPosition(caret);
    edit->deselect();
    // The selection is queued, so right after the Tab nothing is selected yet; the caret is set
    // again here because taking focus may have moved it.
    QCOMPARE(edit->selectedText(), QString()); // queued: nothing selected yet
    KeyCounter keys;
    edit->installEventFilter(&keys);
    control->installEventFilter(&keys);
    // Runs the queued work. Each line edit is sent exactly one key press, which selects from the
    // caret to the end, while the combos are sent none.
    QCoreApplication::processEvents();
    if (qobject_cast<QComboBox *>(control)) {
        QCOMPARE(keys.count, 0); // the combos are sent no keystroke
        return;
    }
    QCOMPARE(keys.count, 1);
    QCOMPARE(edit->selectedText(), selected);
    // What is typed next replaces the selection.
    if (!selected.isEmpty() && caret == 0) {
        QTest::keyClicks(edit, QStringLiteral("7"));
        QCOMPARE(edit->text(), QStringLiteral("7"));
    }
}

// Combo1 has a fixed editable list of three service types. DBCombo2 is filled from the services
// file in its stored order, so "Oil change" comes first.
void TestMaintenancePage::serviceTypeList()
{
    QStringList items;
    for (int i = 0; i < m_page->Combo1->count(); ++i)
        items << m_page->Combo1->itemText(i);
    QCOMPARE(items, (QStringList{"Scheduled", "Warranty", "Emergency"}));
    QVERIFY(m_page->Combo1->isEditable());
    QCOMPARE(m_page->DBCombo2->count(), 2);
    QCOMPARE(m_page->DBCombo2->itemText(0), QStringLiteral("Oil change"));
}

// Text typed into the editable combo is stored as typed: "Sched" is not completed to the matching
// list item "Scheduled".
void TestMaintenancePage::typedServiceTypeIsStoredAsTyped()
{
    m_page->Command1->click();
    type(m_page->Combo1, QStringLiteral("Sched"));
    m_page->Command2->click();
    QCOMPARE(m_sources->Data1.requireRecordset().value(QStringLiteral("service type")), Value(QStringLiteral("Sched")));
}

void TestMaintenancePage::pickedServiceIsStored()
{
    m_page->Command1->click();
    m_page->DBCombo2->setFocus();
    QTest::keyClick(m_page->DBCombo2, Qt::Key_Down); // the first service of the list
    QTest::keyClick(m_page->DBCombo2, Qt::Key_Down); // the second
    m_page->Command2->click();
    QCOMPARE(m_messages->messages().size(), 0);
    QCOMPARE(m_sources->Data1.requireRecordset().value(QStringLiteral("performed")), Value(QStringLiteral("Brakes")));
}

// The shown row's description is edited and Add is pressed before any save; the edit must be
// written to that first row before the new entry begins. The empty new entry is then saved with no
// message.
void TestMaintenancePage::addKeepsChangesToTheEntryShown()
{
    auto db = Database::open(file("van.gvl"));
    db->execute(QStringLiteral("INSERT INTO auto3 (Mileage, description) VALUES (45000, 'first')"));
    GV_TRY(m_sources->bindLogbook(file("van.gvl")));
    QCOMPARE(m_page->Text3->text(), QStringLiteral("first"));
    type(m_page->Text3, QStringLiteral("changed"));
    m_page->Command1->click();
    m_page->Command2->click();
    Statement st = db->prepare(QStringLiteral("SELECT description FROM auto3 ORDER BY rowid"));
    QVERIFY(st.step());
    QCOMPARE(st.text(0), QStringLiteral("changed"));
    QCOMPARE(m_messages->messages().size(), 0);
}

// Writing through the grid's model, even deleting a row while an entry is being added, leaves the
// Add and Save buttons as they were. Cell (0, 0) of the empty logbook is the new-row line.
void TestMaintenancePage::gridWorkLeavesTheButtons()
{
    QAbstractItemModel *model = m_page->DBGrid1->model();
    QVERIFY(model->setData(model->index(0, 0), QStringLiteral("46000"), Qt::EditRole));
    QVERIFY(m_page->Command1->isEnabled());
    QVERIFY(!m_page->Command2->isEnabled());
    m_page->Command1->click();
    QVERIFY(model->removeRows(0, 1));
    QVERIFY(!m_page->Command1->isEnabled());
    QVERIFY(m_page->Command2->isEnabled());
}

// After the rebind there is no row for the boxes to hold, so Text1 is read-only and the typed keys
// are dropped, not stored.
void TestMaintenancePage::saveWithNothingPendingEndsQuietly()
{
    // With no entry to hold it, nothing can be typed, so nothing typed is lost unseen.
    GV_TRY(createLogbookFile(file("other.gvl")));
    m_page->Command1->click();
    GV_TRY(m_sources->bindLogbook(file("other.gvl"))); // the begun entry goes
    type(m_page->Text1, QStringLiteral("45000"));
    QVERIFY(m_page->Text1->isReadOnly());
    QVERIFY(m_page->Text1->text().isEmpty());
    // Save finds nothing to write: no message, nothing written, the page ready again.
    QVERIFY(m_page->Command2->isEnabled());
    m_page->Command2->click();
    QCOMPARE(m_messages->messages().size(), 0);
    QCOMPARE(m_sources->Data1.requireRecordset().recordCount(), 0);
    QVERIFY(m_page->Command1->isEnabled());
    QVERIFY(!m_page->Command2->isEnabled());
    // Add gives the boxes a row to hold what is typed.
    m_page->Command1->click();
    QVERIFY(!m_page->Text1->isReadOnly());
}

// The cell is edited in the grid's own editor, and moving focus to Text3 ends the edit.
// QTRY_COMPARE gives the event loop time for the row to reach the file.
void TestMaintenancePage::rowTypedInGridIsWrittenWhenTheFocusLeaves()
{
    QAbstractItemView *view = m_page->DBGrid1->view();
    const QModelIndex cell = view->model()->index(0, 0); // the new-row line of an empty logbook
    view->setFocus();
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(cell));
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("47000"));
    m_page->Text3->setFocus(); // on to another control of the window
    QTRY_COMPARE(rowsIn(file("van.gvl")), 1);
    QCOMPARE(m_messages->messages().size(), 0);
    QVERIFY(m_page->Command1->isEnabled()); // the page's buttons are not touched
}

// Escape in the grid cancels only grid editing; the page's pending entry and its typed mileage
// survive and save as 555.
void TestMaintenancePage::escapeInTheGridKeepsThePagesEntry()
{
    m_page->Command1->click();
    type(m_page->Text1, QStringLiteral("555"));
    QAbstractItemView *view = m_page->DBGrid1->view();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Escape);
    QCOMPARE(m_page->Text1->text(), QStringLiteral("555"));
    m_page->Command2->click();
    QCOMPARE(rowsIn(file("van.gvl")), 1);
    QCOMPARE(m_sources->Data1.requireRecordset().value(QStringLiteral("Mileage")), Value(555));
}

// The mileage is accepted into the new-row line, but a date that cannot be read is refused. The
// message is deferred until setData has returned, so it appears only once the event loop runs.
void TestMaintenancePage::refusedGridValueStopsAddAndSave()
{
    QAbstractItemModel *model = m_page->DBGrid1->model();
    QVERIFY(model->setData(model->index(0, 0), QStringLiteral("900"), Qt::EditRole));
    QVERIFY(!model->setData(model->index(0, 1), QStringLiteral("xyz"), Qt::EditRole)); // no date
    QCOMPARE(m_messages->messages().size(), 0); // shown once the edit has returned
    QTRY_COMPARE(m_messages->messages().size(), 1);
    m_messages->clear();
    // While the grid holds a refused value, Add reports it again and begins no entry; focus goes
    // back to the grid so the value can be corrected.
    m_page->Command1->click();
    QCOMPARE(m_messages->messages().size(), 1);
    QVERIFY(m_page->Command1->isEnabled()); // no new entry begun
    QCOMPARE(rowsIn(file("van.gvl")), 0); // and the half-typed row not written past it
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_page->DBGrid1->view()));
}

// Row 1 is the row the page shows, and it is deleted through a second connection after binding, so
// the page still holds it.
void TestMaintenancePage::rowDeletedElsewhereIsToldOnce()
{
    auto db = Database::open(file("van.gvl"));
    db->execute(QStringLiteral("INSERT INTO auto3 (Mileage, description) VALUES (1, 'one');"
                               "INSERT INTO auto3 (Mileage, description) VALUES (2, 'two')"));
    GV_TRY(m_sources->bindLogbook(file("van.gvl")));
    db->execute(QStringLiteral("DELETE FROM auto3 WHERE Mileage = 1")); // by another program
    type(m_page->Text3, QStringLiteral("changed"));
    // Add first tries to write the edit made to the shown row; finding that row gone, it reports
    // it and moves to the next row instead of beginning an entry.
    m_page->Command1->click();
    QCOMPARE(m_messages->messages().size(), 1);
    QCOMPARE(m_messages->lastMessage().text.contains(QLatin1String("deleted")), true);
    // The next row is shown, and the page goes on: Add now begins an entry.
    QCOMPARE(m_page->Text3->text(), QStringLiteral("two"));
    m_page->Command1->click();
    QCOMPARE(m_messages->messages().size(), 1);
    QVERIFY(!m_page->Command1->isEnabled());
}

// One entry is saved through the page and one typed into the grid's new-row line, which is row 1
// because row 0 is the saved entry.
void TestMaintenancePage::entriesSurviveReopening()
{
    m_page->Command1->click();
    type(m_page->Text1, QStringLiteral("45000"));
    m_page->Command2->click();
    // One more typed into the grid's new-row line.
    QAbstractItemModel *model = m_page->DBGrid1->model();
    QVERIFY(model->setData(model->index(1, 0), QStringLiteral("46000"), Qt::EditRole));
    GV_TRY(m_sources->Data1.reposition(0)); // leaving the new-row line writes it
    QCOMPARE(m_messages->messages().size(), 0);

    // The window and sources are destroyed before a new LogbookSources reads the file, so only
    // what is on disk counts; column 0 is Mileage, and the rows come back in the order they were
    // written.
    m_window.reset();
    m_sources.reset();
    LogbookSources again;
    GV_TRY(again.bindLogbook(file("van.gvl")));
    Recordset &rs = again.Data1.requireRecordset();
    QCOMPARE(rs.recordCount(), 2);
    QCOMPARE(rs.rowAt(0).at(0), Value(45000));
    QCOMPARE(rs.rowAt(1).at(0), Value(46000));
}

QTEST_MAIN(TestMaintenancePage)
#include "tst_maintenancepage.moc"
