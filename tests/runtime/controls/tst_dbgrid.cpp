// The data-bound grid as a widget: its settings, picking rows, editing in place with real key
// strokes, a new row written when the user leaves its line, refusals that keep the typed value
// open for correction, the record selector, Tab, Delete and Escape, and a 100,000-row table
// that is read only where it is shown.
#include "controlsfixture.h"

#include "runtime/controls/dbgrid.h"
#include "runtime/controls/dbgridmodel.h"
#include "runtime/controls/dbgridview.h"
#include "runtime/controls/twips.h"
#include "support/testsupport.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace garvelo;
using namespace garvelo::test;

namespace {

// Column positions in the grid built from auto3Columns(); the tests pass them straight to the
// model as column numbers, so they must match the order of those columns.
enum Auto3Column { Mileage, Date, ServiceType, Description };
// Column positions in the grid built from gasColumns(), date first and mileage second, as the
// tests index that grid.
enum GasColumn { GasDate, GasMileage };

} // namespace

// Each test opens a fresh logbook file and binds a DataSource to one of its tables. It then drives
// a DBGrid with real mouse and key events and checks three things: the grid's model, the
// recordset's position and edit mode, and the rows that ended up in the file.
class TestDBGrid : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once and calls init and cleanup around every test slot. It calls
    // each _data slot before its test, then runs the test once per row that slot adds.
    void initTestCase();
    void init();
    void cleanup();
    void settingsShapeTheGrid();
    void scrollBarsSetting_data();
    void scrollBarsSetting();
    void userColumnWidthsSurviveRefresh();
    void pickingRowsMovesDataSourceAndBack();
    void typingEditsCell();
    void refusedValueStaysInItsEditor_data();
    void refusedValueStaysInItsEditor();
    void refusalShownInModalBoxIsReportedOnce();
    void escapeRevertsCellThenRow();
    void newRowLineTabsAlongTheNewRow();
    void newRowIsWrittenWhenTheUserLeavesIt_data();
    void newRowIsWrittenWhenTheUserLeavesIt();
    void refusedNewRowIsReportedOnceWhenLeaving();
    void tabPastTheNewRowsLastCell_data();
    void tabPastTheNewRowsLastCell();
    void escapeDropsTheNewRowBeingTyped();
    void refusalElsewhereInRowMovesCursorThere();
    void refusedRowKeepsGridOnIt();
    void deleteKeyRemovesSelectedRows();
    void selectedRowsAreDeletedAllOrNone();
    void longTextShowsAPrefixAndKeepsItsValue_data();
    void longTextShowsAPrefixAndKeepsItsValue();
    void largeTableIsReadOnlyWhereShown();
    void largeTableReadsTheRestOfItsKeysAfterThePaint_data();
    void largeTableReadsTheRestOfItsKeysAfterThePaint();
    void hiddenGridFollowsWhenShown();
    void recordSelectorKeepsItsWidthAndFitsEveryMark();
    void mouseUpAnywhereOverTheGrid();
    void tabLeavesTheGrid_data();
    void tabLeavesTheGrid();

private:
    // The grid alone in its window, or between two text boxes of one window.
    void openGrid(const QString &source, std::vector<DBGridColumn> columns, bool betweenBoxes = false);
    DBGridView *view() const { return m_grid->view(); }
    QModelIndex cell(int row, int column) const { return m_grid->model()->index(row, column); }
    // Tests call this only after the data source has been refreshed on a table, so a recordset is
    // there to require.
    Recordset &rs() { return m_data->requireRecordset(); }
    // Null when the cell has no open editor, or when its editor is not a QLineEdit. The tests use
    // a null result to tell that an editor has closed.
    QLineEdit *editorAt(const QModelIndex &index) const { return qobject_cast<QLineEdit *>(view()->indexWidget(index)); }
    QLineEdit *startEditing(const QModelIndex &index);
    void clickCell(const QModelIndex &index);

    // A new temporary directory per test; resetting it in cleanup removes the logbook file with
    // it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    // Owned here and reset after the grid, because the grid is handed a raw pointer to it in
    // openGrid.
    std::unique_ptr<DataSource> m_data;
    std::unique_ptr<DBGrid> m_grid;
    // Set only when openGrid places the grid between two text boxes; it then owns the layout and
    // both boxes.
    std::unique_ptr<QWidget> m_window;
    // Set only by openGrid with betweenBoxes. They are children of m_window and die with it, so
    // nothing deletes them here.
    QLineEdit *m_before = nullptr;
    QLineEdit *m_after = nullptr;
};

void TestDBGrid::initTestCase()
{
    // With the en_US default locale, dates are shown and parsed as M/d/yyyy. So "3/5/2024" reads
    // as March 5, as the stored "2024-03-05 00:00:00" in the checks expects.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestDBGrid::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Each test starts from a new logbook file in its own directory, so rows inserted by one test
    // never reach another.
    GV_TRY(m_path = makeLogbook(m_dir->path()));
}

void TestDBGrid::cleanup()
{
    // The order matters. With betweenBoxes the grid sits in the window's layout as a child, so it
    // is reset first; deleting the window first would delete the grid while its unique_ptr still
    // holds it. The grid also refers to the data source, which must outlive it.
    m_grid.reset();
    m_window.reset();
    m_data.reset();
    m_dir.reset();
}

void TestDBGrid::openGrid(const QString &source, std::vector<DBGridColumn> columns, bool betweenBoxes)
{
    // The data source is refreshed on its table before the grid binds to it, so the grid sees the
    // rows from the start.
    m_data = std::make_unique<DataSource>(QStringLiteral("Data1"));
    m_data->setDatabaseName(m_path);
    m_data->setRecordSource(source);
    GV_TRY(m_data->refresh());
    m_grid = std::make_unique<DBGrid>();
    m_grid->setColumns(std::move(columns));
    // All three allowances are turned on so that the new-row line, in-place editing and Delete are
    // available. Single tests switch them off again.
    m_grid->setAllowAddNew(true);
    m_grid->setAllowUpdate(true);
    m_grid->setAllowDelete(true);
    m_grid->setDataSource(m_data.get());
    m_grid->resize(twipsToPixels(7350), twipsToPixels(2175));
    // The widget to show: the grid itself, or the window that holds it between two boxes.
    QWidget *window = m_grid.get();
    if (betweenBoxes) {
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        m_before = new QLineEdit(m_window.get());
        layout->addWidget(m_before);
        // Without a minimum size, the layout could shrink the grid below the size just set.
        m_grid->setMinimumSize(m_grid->size());
        layout->addWidget(m_grid.get());
        m_after = new QLineEdit(m_window.get());
        layout->addWidget(m_after);
        window = m_window.get();
    }
    // Waiting for exposure and then activation lets key clicks and focus changes reach the grid.
    // Without an active window, focus checks such as hasFocus() would stay false.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

QLineEdit *TestDBGrid::startEditing(const QModelIndex &index)
{
    // The current index is set first, then focus, then edit(). That way the editor opens on the
    // cell the grid already stands on. The result is null if the model does not let that cell be
    // edited.
    view()->setCurrentIndex(index);
    view()->setFocus();
    view()->edit(index);
    QLineEdit *editor = editorAt(index);
    // Selecting all makes the keys typed next replace the cell's value instead of adding to it.
    if (editor)
        editor->selectAll();
    return editor;
}

void TestDBGrid::clickCell(const QModelIndex &index)
{
    // Scrolling first puts the cell's visual rectangle inside the viewport. A click at the centre
    // of an off-screen rectangle would miss the cell.
    view()->scrollTo(index);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(index).center());
}

void TestDBGrid::settingsShapeTheGrid()
{
    // One stored row, so the grid has a data row above its new-row line.
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (1)")));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    QHeaderView *columns = view()->horizontalHeader();
    QCOMPARE(columns->sectionSize(Mileage), 53); // 795 twips
    QCOMPARE(columns->sectionSize(Date), 43);    // 645 twips
    // 103 pixels is 1545 twips at the ratio the two widths above show: 795 / 53 = 645 / 43 = 15
    // twips a pixel.
    QCOMPARE(columns->sectionSize(ServiceType), 103);
    QCOMPARE(columns->sectionResizeMode(Mileage), QHeaderView::Interactive);
    QVERIFY(m_grid->captionBar()->isHidden());
    QVERIFY(view()->verticalHeader()->isVisible());
    QVERIFY(columns->isVisible());
    QCOMPARE(m_grid->frameShape(), QFrame::Box);
    QVERIFY(!view()->showGrid()); // the grid's own dividers are drawn instead

    // The services grid: a caption bar, no deletes, a fixed column.
    auto services = std::vector<DBGridColumn>{{QStringLiteral("Svc. Performed"), QStringLiteral("performed"), 1545}};
    // Turning allowSizing off is what makes the section Fixed in the check below.
    services.front().allowSizing = false;
    m_grid->setColumns(services);
    m_grid->setCaption(QStringLiteral("Enter Services Here"));
    QVERIFY(m_grid->captionBar()->isVisible());
    QCOMPARE(m_grid->captionBar()->text(), QStringLiteral("Enter Services Here"));
    // The caption bar is laid out above the table view: its bottom edge lies above the view's top.
    QVERIFY(m_grid->captionBar()->geometry().bottom() < view()->geometry().top());
    QCOMPARE(columns->sectionResizeMode(0), QHeaderView::Fixed);
    m_grid->setCaption(QString());
    QVERIFY(m_grid->captionBar()->isHidden());

    // Each of these settings switches one part of the grid, and each check reads the part straight
    // from the view or the frame.
    m_grid->setRecordSelectors(false);
    QVERIFY(view()->verticalHeader()->isHidden());
    m_grid->setColumnHeaders(false);
    QVERIFY(columns->isHidden());
    m_grid->setAllowRowSizing(false);
    QCOMPARE(view()->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    m_grid->setBorderStyle(BorderStyle::None);
    QCOMPARE(m_grid->frameShape(), QFrame::NoFrame);
    m_grid->setBackColor(Qt::white);
    m_grid->setForeColor(Qt::black);
    QCOMPARE(view()->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(view()->palette().color(QPalette::Text), QColor(Qt::black));
}

void TestDBGrid::scrollBarsSetting_data()
{
    QTest::addColumn<ScrollBars>("bars");
    QTest::addColumn<Qt::ScrollBarPolicy>("horizontal");
    QTest::addColumn<Qt::ScrollBarPolicy>("vertical");
    QTest::newRow("none") << ScrollBars::None << Qt::ScrollBarAlwaysOff << Qt::ScrollBarAlwaysOff;
    QTest::newRow("horizontal") << ScrollBars::Horizontal << Qt::ScrollBarAlwaysOn << Qt::ScrollBarAlwaysOff;
    QTest::newRow("vertical only") << ScrollBars::Vertical << Qt::ScrollBarAlwaysOff << Qt::ScrollBarAlwaysOn;
    QTest::newRow("both") << ScrollBars::Both << Qt::ScrollBarAlwaysOn << Qt::ScrollBarAlwaysOn;
    QTest::newRow("when needed") << ScrollBars::Automatic << Qt::ScrollBarAsNeeded << Qt::ScrollBarAsNeeded;
}

// A grid with no data source is enough here, since the checks read only the view's scroll bar
// policies.
void TestDBGrid::scrollBarsSetting()
{
    QFETCH(ScrollBars, bars);
    QFETCH(Qt::ScrollBarPolicy, horizontal);
    QFETCH(Qt::ScrollBarPolicy, vertical);
    DBGrid grid;
    grid.setScrollBars(bars);
    QCOMPARE(grid.view()->horizontalScrollBarPolicy(), horizontal);
    QCOMPARE(grid.view()->verticalScrollBarPolicy(), vertical);
}

void TestDBGrid::userColumnWidthsSurviveRefresh()
{
    openGrid(QStringLiteral("auto3"), auto3Columns());
    // resizeSection emits the same sectionResized signal a drag does, so the grid writes the width
    // back into its column settings. 200 pixels become 3000 twips at 15 twips a pixel, the same
    // ratio as 795 twips to 53 pixels.
    view()->horizontalHeader()->resizeSection(Description, 200); // as a user's drag does
    QCOMPARE(m_grid->columns().at(Description).widthTwips, 3000);
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (1)")));
    // Refresh reloads the rows. The checks show the user's width is kept, and a column nobody
    // touched keeps the width from its settings.
    GV_TRY(m_data->refresh());
    QCOMPARE(view()->horizontalHeader()->sectionSize(Description), 200);
    QCOMPARE(view()->horizontalHeader()->sectionSize(Mileage), 53);
}

void TestDBGrid::pickingRowsMovesDataSourceAndBack()
{
    // Four rows make model rows 0 to 3 the data and row 4 the new-row line.
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (10), (20), (30), (40)")));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    // The grid starts on the recordset's first row.
    QCOMPARE(view()->currentIndex().row(), 0);

    clickCell(cell(2, Description));
    QCOMPARE(rs().position(), 2);
    QCOMPARE(view()->currentIndex(), cell(2, Description));
    // The vertical header shows the current-row mark on the row the recordset stands on.
    QCOMPARE(m_grid->model()->headerData(2, Qt::Vertical).toString(), QStringLiteral("\u25B6"));

    // Arrow keys move the recordset as well, not only the view's current cell.
    QTest::keyClick(view(), Qt::Key_Up);
    QCOMPARE(rs().position(), 1);

    // The record selector picks and selects the whole row.
    QHeaderView *selectors = view()->verticalHeader();
    // The click lands at the middle of row 3's selector section, in the header viewport's
    // coordinates.
    QTest::mouseClick(selectors->viewport(), Qt::LeftButton, {},
                      QPoint(selectors->width() / 2,
                             selectors->sectionViewportPosition(3) + selectors->sectionSize(3) / 2));
    QCOMPARE(rs().position(), 3);
    // Exactly one whole row is selected, the one whose selector was clicked.
    QCOMPARE(view()->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(view()->selectionModel()->selectedRows().at(0).row(), 3);

    // The data source moves: the current cell follows it.
    GV_TRY(m_data->reposition(0));
    QCOMPARE(view()->currentIndex().row(), 0);
    GV_TRY(rs().addNew());
    QCOMPARE(view()->currentIndex().row(), 4); // the new-row line
    // Cancelling the new record puts the grid back on the row it stood on before addNew, row 0
    // here.
    GV_TRY(rs().cancelUpdate());
    QCOMPARE(view()->currentIndex().row(), 0);

    // Picking the new-row line itself starts nothing.
    clickCell(cell(4, Mileage));
    QCOMPARE(rs().editMode(), Recordset::EditMode::None);
    QCOMPARE(rs().position(), 0);
}

void TestDBGrid::typingEditsCell()
{
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage, description) VALUES (10, 'a'), (20, 'b')")));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    view()->setFocus();
    clickCell(cell(1, Description));
    // Typing on a cell opens its editor with what was typed.
    QTest::keyClick(view(), 'N');
    QLineEdit *editor = editorAt(cell(1, Description));
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("N"));
    QTest::keyClicks(editor, QStringLiteral("ew tires"));
    // Return commits the value. QTRY waits because the editor closes through the event loop.
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!editorAt(cell(1, Description)));
    // Both the file and the model hold the whole typed text, "N" followed by "ew tires".
    QCOMPARE(query(m_path, QStringLiteral("SELECT description FROM auto3 ORDER BY rowid")),
             QStringList({"a", "New tires"}));
    QCOMPARE(m_grid->model()->data(cell(1, Description)).toString(), QStringLiteral("New tires"));
}

void TestDBGrid::refusedValueStaysInItsEditor_data()
{
    // The columns are the cell typed into, the text, the error number expected as the first
    // argument of errorOccurred, and the key that tries to commit.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("number");
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("text in a Long column, Enter") << int(Mileage) << "ten" << Err::TypeMismatch << Qt::Key_Return;
    // Tab is tried as well as Return, and February 30 does not convert to a date.
    QTest::newRow("a day that does not exist, Tab") << int(Date) << "2026-02-30" << Err::TypeMismatch << Qt::Key_Tab;
    // The expected error shows that this 17-character text is longer than the ServiceType field
    // takes.
    QTest::newRow("text too long, Enter") << int(ServiceType) << "Scheduled service" << Err::TextTooLong
                                          << Qt::Key_Return;
}

void TestDBGrid::refusedValueStaysInItsEditor()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(int, number);
    QFETCH(Qt::Key, key);
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (10), (20)")));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    QSignalSpy errors(m_grid.get(), &DBGrid::errorOccurred);
    // A snapshot of the whole table, used below to prove that a refused value wrote nothing.
    const QStringList before = query(m_path, QStringLiteral("SELECT * FROM auto3"));

    const QModelIndex at = cell(1, column);
    QLineEdit *editor = startEditing(at);
    QVERIFY(editor);
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, key);
    // QTRY waits for the report. processEvents then runs anything still queued, so the editor
    // checks below cannot pass just because a pending close had not run yet.
    QTRY_COMPARE(errors.size(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(errors.at(0).at(0).toInt(), number);
    QCOMPARE(editorAt(at), editor); // still open, on the same cell
    QCOMPARE(editor->text(), typed);
    QCOMPARE(view()->currentIndex(), at);
    QCOMPARE(query(m_path, QStringLiteral("SELECT * FROM auto3")), before);

    // Clearing the text and pressing Return commits an empty value. The checks show the editor
    // closes and no further error is reported.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!editorAt(at));
    QCOMPARE(errors.size(), 1);
}

void TestDBGrid::refusalShownInModalBoxIsReportedOnce()
{
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (10)")));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    // The form shows each refusal in a modal box; the box takes the focus from the editor.
    int shown = 0;
    // The handler runs a real modal loop: exec() blocks until the single-shot timer accepts after
    // 50 ms, and meanwhile the box takes focus from the editor. A grid that committed again on
    // that focus loss would report the same text twice, hence the further 100 ms wait before the
    // count is checked again.
    connect(m_grid.get(), &DBGrid::errorOccurred, this, [this, &shown] {
        ++shown;
        QDialog box(m_grid.get());
        QTimer::singleShot(50, &box, &QDialog::accept);
        box.exec();
    });
    const QModelIndex at = cell(0, Mileage);
    QLineEdit *editor = startEditing(at);
    QVERIFY(editor);
    // Focus has to be in the editor first, so the box's later focus change is a real focus-out
    // from it.
    QTRY_VERIFY(editor->hasFocus());
    QTest::keyClicks(editor, QStringLiteral("x1"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(shown, 1);
    QTest::qWait(100);
    QCOMPARE(shown, 1);
    QCOMPARE(editorAt(at), editor);
    QCOMPARE(editor->text(), QStringLiteral("x1"));
    // Typing goes on in it once the window is active again.
    QCOMPARE(m_grid->window()->focusWidget(), static_cast<QWidget *>(editor));
}

void TestDBGrid::escapeRevertsCellThenRow()
{
    // Two dates one day apart. Row 1's date is changed below to row 0's, so that the file refuses
    // it.
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO Gas (date, Mileage) VALUES "
                                         "('2024-01-01 00:00:00', 100), ('2024-01-02 00:00:00', 200)")));
    openGrid(QStringLiteral("Gas"), gasColumns());
    QSignalSpy errors(m_grid.get(), &DBGrid::errorOccurred);

    // Text that does not convert: Escape in the editor gives the cell its value back.
    QLineEdit *editor = startEditing(cell(1, GasMileage));
    QTest::keyClicks(editor, QStringLiteral("lots"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(errors.size(), 1);
    // Escape goes to the still-open editor, which is fetched again from its cell.
    QTest::keyClick(editorAt(cell(1, GasMileage)), Qt::Key_Escape);
    QTRY_VERIFY(!editorAt(cell(1, GasMileage)));
    // After Escape the cell shows the stored 200 again, not "lots".
    QCOMPARE(m_grid->model()->data(cell(1, GasMileage)).toString(), QStringLiteral("200"));

    // A change the engine refused is held in the row; Escape on the row drops it.
    editor = startEditing(cell(1, GasDate));
    QTest::keyClicks(editor, QStringLiteral("1/1/2024"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(errors.size(), 2);
    QCOMPARE(errors.at(1).at(0).toInt(), Err::DuplicateValue);
    QTest::keyClick(editorAt(cell(1, GasDate)), Qt::Key_Escape);
    QTRY_VERIFY(!editorAt(cell(1, GasDate)));
    // Escape in the editor only closes it. The change stays pending: the recordset is still in
    // Edit mode and the cell shows the typed date.
    QCOMPARE(rs().editMode(), Recordset::EditMode::Edit);
    QCOMPARE(m_grid->model()->data(cell(1, GasDate)).toString(), QStringLiteral("1/1/2024"));
    // A second Escape, on the view with no editor open, cancels the row's change and brings back
    // the stored 1/2/2024.
    QTest::keyClick(view(), Qt::Key_Escape);
    QCOMPARE(rs().editMode(), Recordset::EditMode::None);
    QCOMPARE(m_grid->model()->data(cell(1, GasDate)).toString(), QStringLiteral("1/2/2024"));
}

void TestDBGrid::newRowLineTabsAlongTheNewRow()
{
    // One stored row, so row 1 is the new-row line.
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (10)")));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    QLineEdit *editor = startEditing(cell(1, Mileage));
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("45000"));
    QTest::keyClick(editor, Qt::Key_Tab);
    // The line typed into holds the new row; Tab goes on along it.
    QTRY_VERIFY(editorAt(cell(1, Date)));
    // While the new record is only being typed, the model still has two rows. After the write it
    // has three, the third being a fresh new-row line.
    QCOMPARE(m_grid->model()->rowCount(), 2);
    editor = editorAt(cell(1, Date));
    QTest::keyClicks(editor, QStringLiteral("3/5/2024"));
    QTest::keyClick(editor, Qt::Key_Tab);
    QTRY_VERIFY(editorAt(cell(1, ServiceType)));
    // Escape closes the third editor but keeps the new record and what was typed so far. The query
    // shows the file still holds only the first row.
    QTest::keyClick(editorAt(cell(1, ServiceType)), Qt::Key_Escape);
    QTRY_VERIFY(!editorAt(cell(1, ServiceType)));
    QCOMPARE(query(m_path, QStringLiteral("SELECT Mileage, date FROM auto3 ORDER BY rowid")), QStringList({"10|NULL"}));
    QCOMPARE(m_grid->model()->data(cell(1, Date)).toString(), QStringLiteral("3/5/2024"));

    clickCell(cell(0, Description)); // leaving the line writes the row
    // The written row stores the date typed as 3/5/2024, parsed under the en_US default. The
    // recordset stands on row 0, where the click landed.
    QCOMPARE(query(m_path, QStringLiteral("SELECT Mileage, date FROM auto3 ORDER BY rowid")),
             QStringList({"10|NULL", "45000|2024-03-05 00:00:00"}));
    QCOMPARE(m_grid->model()->rowCount(), 3);
    QCOMPARE(rs().position(), 0);
}

void TestDBGrid::newRowIsWrittenWhenTheUserLeavesIt_data()
{
    // The ways of leaving the line after the date has been typed; each one must write the new row.
    QTest::addColumn<QString>("leave");
    QTest::newRow("a click on another row") << "click";
    QTest::newRow("Up") << "up";
    QTest::newRow("Up in the open editor") << "up in editor";
    QTest::newRow("Tab to the next control, then a click on another row") << "tab away, click";
}

void TestDBGrid::newRowIsWrittenWhenTheUserLeavesIt()
{
    QFETCH(QString, leave);
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO Gas (date, Mileage) VALUES ('2024-01-01 00:00:00', 100)")));
    // betweenBoxes supplies the text box after the grid, which the "tab away" case tabs into.
    openGrid(QStringLiteral("Gas"), gasColumns(), true);
    QSignalSpy errors(m_grid.get(), &DBGrid::errorOccurred);
    const QString rows = QStringLiteral("SELECT date, Mileage FROM Gas ORDER BY date");

    // The mileage first, then the date that the table requires: nothing is refused meanwhile.
    QLineEdit *editor = startEditing(cell(1, GasMileage));
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("45000"));
    // Shift+Backtab moves left from the mileage to the date in the same new row. The zero error
    // count below shows no save was tried on that move, even with the date still empty.
    QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(editorAt(cell(1, GasDate)));
    editor = editorAt(cell(1, GasDate));
    QTest::keyClicks(editor, QStringLiteral("3/5/2024"));
    // In the "up in editor" case the date editor stays open, so the Up key reaches the editor
    // itself.
    if (leave != QLatin1String("up in editor")) {
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!editorAt(cell(1, GasDate)));
    }
    if (leave == QLatin1String("tab away, click")) {
        // Tab on the view leaves the grid. The AddNew check below shows the new record is still
        // pending after that, until another row is picked.
        QTest::keyClick(view(), Qt::Key_Tab);
        QTRY_VERIFY(m_after->hasFocus());
    }
    QCOMPARE(errors.size(), 0);
    QCOMPARE(query(m_path, rows), QStringList({"2024-01-01 00:00:00|100"}));
    QCOMPARE(rs().editMode(), Recordset::EditMode::AddNew);

    // Each case leaves the line for row 0. The record is written, the model gains a fresh new-row
    // line (3 rows) and row 0 becomes current.
    if (leave == QLatin1String("up"))
        QTest::keyClick(view(), Qt::Key_Up);
    else if (leave == QLatin1String("up in editor"))
        QTest::keyClick(editor, Qt::Key_Up);
    else
        clickCell(cell(0, GasMileage));
    QTRY_VERIFY(!editorAt(cell(1, GasDate)));
    QCOMPARE(errors.size(), 0);
    QCOMPARE(query(m_path, rows), QStringList({"2024-01-01 00:00:00|100", "2024-03-05 00:00:00|45000"}));
    QCOMPARE(m_grid->model()->rowCount(), 3);
    QCOMPARE(rs().position(), 0);
    QCOMPARE(view()->currentIndex().row(), 0);
}

void TestDBGrid::refusedNewRowIsReportedOnceWhenLeaving()
{
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO Gas (date, Mileage) VALUES ('2024-01-01 00:00:00', 100)")));
    openGrid(QStringLiteral("Gas"), gasColumns());
    QSignalSpy errors(m_grid.get(), &DBGrid::errorOccurred);
    // Only the mileage is typed; the Gas date stays empty.
    QLineEdit *editor = startEditing(cell(1, GasMileage));
    QTest::keyClicks(editor, QStringLiteral("45000"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!editorAt(cell(1, GasMileage)));
    QCOMPARE(errors.size(), 0);

    // Leaving without the date: refused once; the grid stays on the line, the cursor on the
    // date, the mileage kept.
    clickCell(cell(0, GasMileage));
    QTRY_COMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).toInt(), Err::EmptyKey);
    QCOMPARE(view()->currentIndex(), cell(1, GasDate));
    QCOMPARE(rs().editMode(), Recordset::EditMode::AddNew);
    QCOMPARE(m_grid->model()->data(cell(1, GasMileage)).toString(), QStringLiteral("45000"));
    // The 50 ms wait gives a second report time to arrive; none may come.
    QTest::qWait(50);
    QCOMPARE(errors.size(), 1);

    // Typing on the cell at fault corrects it; leaving now writes the row.
    QTest::keyClick(view(), Qt::Key_3);
    editor = editorAt(cell(1, GasDate));
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("/5/2024"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!editorAt(cell(1, GasDate)));
    // Up leaves the line again. The save now passes, so the error count stays at 1.
    QTest::keyClick(view(), Qt::Key_Up);
    QCoreApplication::processEvents(); // a refusal would be handed on by now
    QCOMPARE(errors.size(), 1);
    QCOMPARE(query(m_path, QStringLiteral("SELECT date, Mileage FROM Gas ORDER BY date")),
             QStringList({"2024-01-01 00:00:00|100", "2024-03-05 00:00:00|45000"}));
    QCOMPARE(rs().position(), 0);
}

void TestDBGrid::tabPastTheNewRowsLastCell_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("nextRow");
    QTest::addColumn<int>("nextColumn");
    // One row stored in either table; the new-row line is row 1.
    QTest::newRow("written: on to the fresh line") << "auto3" << "Oil change" << 0 << 2 << int(Mileage);
    // For Gas, "31" in the last column leaves the date empty. The save fails with EmptyKey and the
    // editor goes to row 1's date.
    QTest::newRow("refused: to the cell at fault") << "Gas" << "31" << int(Err::EmptyKey) << 1 << int(GasDate);
}

void TestDBGrid::tabPastTheNewRowsLastCell()
{
    QFETCH(QString, source);
    QFETCH(QString, typed);
    QFETCH(int, error);
    QFETCH(int, nextRow);
    QFETCH(int, nextColumn);
    // Both tables get one row, so whichever source is opened, the new-row line is row 1.
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (10);"
                                         "INSERT INTO Gas (date) VALUES ('2024-01-01 00:00:00')")));
    openGrid(source, source == QLatin1String("Gas") ? gasColumns() : auto3Columns());
    QSignalSpy errors(m_grid.get(), &DBGrid::errorOccurred);
    // The last model column, whichever table's columns are in use.
    const int last = m_grid->model()->columnCount() - 1;
    QLineEdit *editor = startEditing(cell(1, last));
    QVERIFY(editor);
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Tab);

    const QModelIndex next = cell(nextRow, nextColumn);
    QTRY_VERIFY(editorAt(next));
    QCOMPARE(view()->currentIndex(), next);
    // An expected error of 0 means no signal at all.
    QTRY_COMPARE(errors.size(), error ? 1 : 0);
    if (error) {
        QCOMPARE(errors.at(0).at(0).toInt(), error);
        QCOMPARE(rs().editMode(), Recordset::EditMode::AddNew);
        // When refused, the typed text stays held in the pending new record.
        QCOMPARE(m_grid->model()->data(cell(1, last)).toString(), typed);
    } else {
        // When written, the recordset has two records and the model has them plus the new-row
        // line. The first record's performed field is NULL; the second holds the text typed into
        // the last column.
        QCOMPARE(rs().recordCount(), 2);
        QCOMPARE(m_grid->model()->rowCount(), 3);
        QCOMPARE(query(m_path, QStringLiteral("SELECT performed FROM auto3 ORDER BY rowid")),
                 QStringList({"NULL", typed}));
    }
}

void TestDBGrid::escapeDropsTheNewRowBeingTyped()
{
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (10)")));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    QLineEdit *editor = startEditing(cell(1, Mileage));
    QTest::keyClicks(editor, QStringLiteral("45000"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!editorAt(cell(1, Mileage)));
    QCOMPARE(rs().editMode(), Recordset::EditMode::AddNew);

    // Escape on the view, with no editor open, cancels the pending new record.
    QTest::keyClick(view(), Qt::Key_Escape);
    QCOMPARE(rs().editMode(), Recordset::EditMode::None);
    QCOMPARE(m_grid->model()->data(cell(1, Mileage)).toString(), QString());
    QCOMPARE(m_grid->model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("*"));
    // Leaving the line afterwards writes nothing: the file keeps one row, and the model keeps that
    // row plus the new-row line.
    clickCell(cell(0, Mileage));
    QCOMPARE(query(m_path, QStringLiteral("SELECT Mileage FROM auto3")), QStringList({"10"}));
    QCOMPARE(m_grid->model()->rowCount(), 2);
}

void TestDBGrid::refusalElsewhereInRowMovesCursorThere()
{
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO Gas (date, Mileage) VALUES "
                                         "('2024-01-01 00:00:00', 100), ('2024-01-02 00:00:00', 200)")));
    openGrid(QStringLiteral("Gas"), gasColumns());
    QSignalSpy errors(m_grid.get(), &DBGrid::errorOccurred);
    // A date already used is held in the row's pending change.
    QVERIFY(!m_grid->model()->setData(cell(1, GasDate), QStringLiteral("1/1/2024")));
    QCOMPARE(errors.size(), 0); // told once the change has returned
    QTRY_COMPARE(errors.size(), 1);

    // A mileage typed into the same row is refused for the date: the mileage is held, and the
    // cursor waits in the date's editor.
    QLineEdit *editor = startEditing(cell(1, GasMileage));
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("45000"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(errors.size(), 2);
    // The mileage's save is refused because of the duplicate date held from before, so the error
    // reported is DuplicateValue, not a mileage error.
    QCOMPARE(errors.at(1).at(0).toInt(), Err::DuplicateValue);
    QTRY_VERIFY(editorAt(cell(1, GasDate)));
    QCOMPARE(view()->currentIndex(), cell(1, GasDate));
    QCOMPARE(m_grid->model()->data(cell(1, GasMileage)).toString(), QStringLiteral("45000"));
    editor = editorAt(cell(1, GasDate));
    // Selecting all lets the new date replace the held 1/1/2024.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("3/5/2024"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!editorAt(cell(1, GasDate)));
    QCOMPARE(errors.size(), 2);
    // Correcting the date writes both held changes together: the former 1/2/2024 row now holds
    // 2024-03-05 with mileage 45000.
    QCOMPARE(query(m_path, QStringLiteral("SELECT date, Mileage FROM Gas ORDER BY date")),
             QStringList({"2024-01-01 00:00:00|100", "2024-03-05 00:00:00|45000"}));
}

void TestDBGrid::refusedRowKeepsGridOnIt()
{
    // Three dates. Giving row 1 the date 1/3/2024 duplicates row 2.
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO Gas (date) VALUES "
                                         "('2024-01-01 00:00:00'), ('2024-01-02 00:00:00'), ('2024-01-03 00:00:00')")));
    openGrid(QStringLiteral("Gas"), gasColumns());
    QSignalSpy errors(m_grid.get(), &DBGrid::errorOccurred);
    QVERIFY(!m_grid->model()->setData(cell(1, GasDate), QStringLiteral("1/3/2024")));
    QTRY_COMPARE(errors.size(), 1);
    // The cursor is put on the mileage, so the move to the date below shows that the grid chose
    // the date.
    view()->setCurrentIndex(cell(1, GasMileage));

    clickCell(cell(2, GasMileage));
    QTRY_COMPARE(errors.size(), 2); // saving the changed row before leaving it is refused again
    QCOMPARE(rs().position(), 1);
    QCOMPARE(view()->currentIndex(), cell(1, GasDate)); // the field to correct
    // The click on row 2 neither moves the recordset nor selects the clicked cell.
    QVERIFY(!view()->selectionModel()->isSelected(cell(2, GasMileage)));

    // Down tries the same save, is refused a third time, and the grid stays on row 1.
    QTest::keyClick(view(), Qt::Key_Down);
    QTRY_COMPARE(errors.size(), 3);
    QCOMPARE(view()->currentIndex().row(), 1);
}

void TestDBGrid::deleteKeyRemovesSelectedRows()
{
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (10), (20), (30), (40)")));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    // Focus on the view, so the Delete key below reaches it.
    view()->setFocus();
    // A cell alone is no selected row.
    clickCell(cell(1, Mileage));
    QTest::keyClick(view(), Qt::Key_Delete);
    QCOMPARE(rs().recordCount(), 4);

    // selectRow makes a whole-row selection, which Delete removes. 20 goes, and 30 moves up to
    // model row 1.
    view()->selectRow(1);
    QTest::keyClick(view(), Qt::Key_Delete);
    QCOMPARE(query(m_path, QStringLiteral("SELECT Mileage FROM auto3 ORDER BY rowid")), QStringList({"10", "30", "40"}));
    QCOMPARE(m_grid->model()->data(cell(1, Mileage)).toString(), QStringLiteral("30"));

    // Rows 0 and 2 (10 and 40) are selected together, and one key press deletes both.
    view()->selectRow(0);
    view()->selectionModel()->select(cell(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(view(), Qt::Key_Delete);
    QCOMPARE(query(m_path, QStringLiteral("SELECT Mileage FROM auto3")), QStringList({"30"}));

    // The services grid allows no deletes.
    m_grid->setAllowDelete(false);
    view()->selectRow(0);
    QTest::keyClick(view(), Qt::Key_Delete);
    QCOMPARE(query(m_path, QStringLiteral("SELECT Mileage FROM auto3")), QStringList({"30"}));
}

void TestDBGrid::selectedRowsAreDeletedAllOrNone()
{
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (10), (20), (30), (40), (50)")));
    // Another program's rule refuses to let the entry at 30 go.
    GV_TRY(runSql(m_path, QStringLiteral("CREATE TRIGGER keep30 BEFORE DELETE ON auto3 WHEN old.Mileage = 30 "
                                         "BEGIN SELECT RAISE(ABORT, 'entry 30 is kept'); END")));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    QSignalSpy errors(m_grid.get(), &DBGrid::errorOccurred);
    const QStringList all{"10", "20", "30", "40", "50"};

    // Rows 10 to 40 picked in the record selector: the refusal at 30 keeps all four, not
    // only the ones deleted before it.
    view()->setFocus();
    view()->selectRow(0);
    // Rows 1 to 3 are added to row 0's selection: the entries 10, 20, 30 and 40.
    for (int r : {1, 2, 3})
        view()->selectionModel()->select(cell(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(view(), Qt::Key_Delete);
    QTRY_COMPARE(errors.size(), 1);
    // The message starts with the count of rows picked. The full message is printed if the check
    // fails.
    QVERIFY2(errors.at(0).at(1).toString().startsWith(QLatin1String("None of the 4 rows was deleted.")),
             qPrintable(errors.at(0).at(1).toString()));
    QCOMPARE(query(m_path, QStringLiteral("SELECT Mileage FROM auto3 ORDER BY rowid")), all);
    // The model still holds all five rows, each showing its stored value, so no row was dropped
    // from the grid either.
    QCOMPARE(m_grid->model()->rowCount(), 6); // five rows and the new-row line
    for (int r = 0; r < 5; ++r)
        QCOMPARE(m_grid->model()->data(cell(r, Mileage)).toString(), all.at(r));

    // Once the rule is gone the same pick goes as one; the row that followed becomes current.
    GV_TRY(runSql(m_path, QStringLiteral("DROP TRIGGER keep30")));
    // The four rows are still selected, so the same key press deletes them now. 50 is left, and
    // the model holds it plus the new-row line.
    QTest::keyClick(view(), Qt::Key_Delete);
    QCOMPARE(query(m_path, QStringLiteral("SELECT Mileage FROM auto3")), QStringList{"50"});
    QCOMPARE(m_grid->model()->rowCount(), 2);
    // The row that followed the deleted block, 50, becomes current at position 0.
    QCOMPARE(rs().position(), 0);
    QCOMPARE(rs().value(QStringLiteral("Mileage")), Value(50));
    // The wait gives a late second report time to arrive; none may come.
    QTest::qWait(50);
    QCOMPARE(errors.size(), 1);
}

void TestDBGrid::longTextShowsAPrefixAndKeepsItsValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("editable");
    const QString emoji = QStringLiteral("\U0001F697"); // two UTF-16 units
    QTest::newRow("a thousand characters, shown whole") << QString(1000, u'a') << QString(1000, u'a') << true;
    // 1001 characters are shown as the first 1000 plus an ellipsis (U+2026).
    QTest::newRow("one more, cut") << QString(1001, u'a') << QString(1000, u'a') + QChar(0x2026) << true;
    // 999 'a' plus the emoji make 1001 UTF-16 units. A cut at 1000 would split the emoji's
    // surrogate pair, so the cut falls at 999, before the ellipsis.
    QTest::newRow("never half a character") << QString(999, u'a') + emoji << QString(999, u'a') + QChar(0x2026)
                                            << true;
    // 32768 is one more than QLineEdit's default maximum length of 32767, so the cell is not
    // editable. It is still shown as 1000 characters and an ellipsis.
    QTest::newRow("longer than an editor holds") << QString(32768, u'b') << QString(1000, u'b') + QChar(0x2026)
                                                 << false;
    QTest::newRow("megabytes") << QString(3'000'000, u'c') << QString(1000, u'c') + QChar(0x2026) << false;
}

void TestDBGrid::longTextShowsAPrefixAndKeepsItsValue()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(bool, editable);
    // Another program wrote the text past the file's own length check.
    {
        // The database and its statement are destroyed at the end of this block, before openGrid
        // opens the same file.
        auto db = Database::open(m_path);
        db->execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        Statement st = db->prepare(QStringLiteral("INSERT INTO auto3 (Mileage, description) VALUES (10, ?1), (20, 'short')"));
        st.bind(1, Value(text));
        st.run();
    }
    openGrid(QStringLiteral("auto3"), auto3Columns());
    const QModelIndex at = cell(0, Description);
    // DisplayRole gives the cut text; EditRole gives the whole stored text.
    QCOMPARE(m_grid->model()->data(at, Qt::DisplayRole).toString(), shown);
    QCOMPARE(m_grid->model()->data(at, Qt::EditRole).toString(), text);
    QCOMPARE(bool(m_grid->model()->flags(at) & Qt::ItemIsEditable), editable);
    // Only the long cell loses editability; other cells of the same row stay editable.
    QVERIFY(m_grid->model()->flags(cell(0, Mileage)) & Qt::ItemIsEditable);
    // grab paints the whole grid, long cell included.
    QVERIFY(!m_grid->grab().isNull());

    // Picking the row, editing another cell of it and leaving it keep the text whole.
    clickCell(cell(0, Mileage));
    // Editing Mileage and then clicking row 1 writes row 0. The query shows the description went
    // back to the file whole, not as the shown prefix.
    QVERIFY(m_grid->model()->setData(cell(0, Mileage), QStringLiteral("11")));
    clickCell(cell(1, Mileage));
    const QStringList stored = query(m_path, QStringLiteral("SELECT Mileage, description FROM auto3 ORDER BY rowid LIMIT 1"));
    QVERIFY(stored == QStringList{QStringLiteral("11|") + text}); // not printed: megabytes
}

void TestDBGrid::largeTableIsReadOnlyWhereShown()
{
    constexpr int rows = 100000;
    GV_TRY(fillGas(m_path, rows));
    openGrid(QStringLiteral("Gas"), gasColumns());
    m_grid->resize(twipsToPixels(5640), 600);
    // From here on the probe's rowsRead() is the measure of rows read, and each check bounds it by
    // the rows on screen.
    FetchProbe probe(*rs().database());

    // First screen.
    m_grid->grab();
    // The rows that fit in the 600-pixel-high viewport, plus one for a partly shown row. Up to
    // twice that is allowed.
    const int shownRows = view()->viewport()->height() / view()->verticalHeader()->defaultSectionSize() + 1;
    QVERIFY2(probe.rowsRead() > 0 && probe.rowsRead() <= 2 * shownRows,
             qPrintable(QStringLiteral("%1 rows read for about %2 shown").arg(probe.rowsRead()).arg(shownRows)));
    // The first row is dated 1/1/1990. The last row's expected date below is that day plus rows -
    // 1 days.
    QCOMPARE(m_grid->model()->data(cell(0, GasDate)).toString(), QStringLiteral("1/1/1990"));

    // To the last row.
    probe.reset();
    view()->scrollToBottom();
    m_grid->grab();
    QVERIFY2(probe.rowsRead() <= 2 * shownRows, qPrintable(QString::number(probe.rowsRead())));
    const QModelIndex last = cell(rows - 1, GasDate);
    QVERIFY(view()->viewport()->rect().intersects(view()->visualRect(last)));
    // The expected date is built in the same locale and M/d/yyyy format as the grid's display.
    QCOMPARE(m_grid->model()->data(last).toString(),
             QLocale().toString(QDate(1990, 1, 1).addDays(rows - 1), QStringLiteral("M/d/yyyy")));

    // Picking the last row by keyboard, and typing a letter on a grid that takes no changes
    // (no search through every row).
    probe.reset();
    view()->setFocus();
    // With 100000 rows the new-row line is row 100000, and Up then puts the recordset on the last
    // record, 99999.
    QTest::keyClick(view(), Qt::Key_End, Qt::ControlModifier); // the new-row line
    QCOMPARE(view()->currentIndex().row(), rows);
    QTest::keyClick(view(), Qt::Key_Up);
    QCOMPARE(rs().position(), rows - 1);
    // With updates off, the letter opens no editor. The reads after the paint must stay within the
    // same bound.
    m_grid->setAllowUpdate(false);
    QTest::keyClick(view(), Qt::Key_Z);
    m_grid->grab();
    QVERIFY2(probe.rowsRead() <= 2 * shownRows, qPrintable(QString::number(probe.rowsRead())));
}

void TestDBGrid::largeTableReadsTheRestOfItsKeysAfterThePaint_data()
{
    QTest::addColumn<QString>("written"); // by another program between the opening and the paint
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("firstDate");
    QTest::addColumn<int>("currentRow"); // the first row of the opening, still current
    QTest::newRow("nothing") << QString() << 3000 << "1/1/1990" << 0;
    // A row dated before the first pushes the opening's first row to index 1 and raises the count
    // to 3001.
    QTest::newRow("a row before the first")
        << "INSERT INTO Gas (date, Mileage) VALUES ('1989-12-31 00:00:00', 1)" << 3001 << "12/31/1989" << 1;
    // 10000 + 300 * 2990 follows the same progression as the last row's 909700, which is 10000 +
    // 300 * 2999. Removing that row leaves 2999 rows.
    QTest::newRow("a late row deleted") << "DELETE FROM Gas WHERE Mileage = 10000 + 300 * 2990" << 2999 << "1/1/1990"
                                        << 0;
}

void TestDBGrid::largeTableReadsTheRestOfItsKeysAfterThePaint()
{
    QFETCH(QString, written);
    QFETCH(int, rows);
    QFETCH(QString, firstDate);
    QFETCH(int, currentRow);
    GV_TRY(fillGas(m_path, 3000));
    // Built by hand rather than through openGrid. The grid is never shown, so nothing paints it
    // before the explicit grab below.
    m_data = std::make_unique<DataSource>(QStringLiteral("Data2"));
    m_data->setDatabaseName(m_path);
    m_data->setRecordSource(QStringLiteral("Gas"));
    GV_TRY(m_data->refresh());
    m_grid = std::make_unique<DBGrid>();
    m_grid->setColumns(gasColumns());
    m_grid->setDataSource(m_data.get());
    m_grid->resize(twipsToPixels(5640), 300);
    // Events handled before the grid paints leave the rest of the keys unread; its scroll
    // range is right all the same.
    QCoreApplication::processEvents();
    QVERIFY(!rs().isKeysetComplete());
    QCOMPARE(m_grid->model()->rowCount(), 3000);
    // The other program's write falls between the opening and the first paint.
    if (!written.isEmpty())
        GV_TRY(runSql(m_path, written));

    m_grid->grab();
    QVERIFY(!rs().isKeysetComplete()); // the paint is over before the rest is read
    QTRY_VERIFY(rs().isKeysetComplete());
    // The grid follows what the file held by then, the current row staying current.
    QCOMPARE(m_grid->model()->rowCount(), rows);
    QCOMPARE(m_grid->model()->data(cell(0, GasDate)).toString(), firstDate);
    QCOMPARE(m_grid->model()->currentRecordRow(), currentRow);
    // The same record stays current in every case: the one with mileage 10000.
    QCOMPARE(rs().value(QStringLiteral("Mileage")).get<std::int32_t>(), 10000);
    view()->scrollToBottom();
    m_grid->grab();
    // The last row's mileage is 909700 (10000 + 300 * 2999) in every case. The deleted row lies
    // before the end, and the added row is the new first row.
    QCOMPARE(m_grid->model()->data(cell(rows - 1, GasMileage)).toString(), QStringLiteral("909700"));
}

void TestDBGrid::hiddenGridFollowsWhenShown()
{
    // A grid on a page behind does not follow each move of a walk (a report over every row),
    // but stands on the data source's current row once it is shown.
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (10), (20), (30), (40)")));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    // Before the grid is hidden, its current row 1 is also the recordset's position.
    clickCell(cell(1, Description));
    m_grid->hide();
    GV_TRY(rs().moveFirst());
    // A walk to position 3 while the grid is hidden.
    while (!rs().isEOF() && rs().position() < 3)
        GV_TRY(rs().moveNext());
    // The hidden grid's current row stays where the click left it.
    QCOMPARE(view()->currentIndex().row(), 1);
    m_grid->show();
    // Once shown, the grid moves to the recordset's row and keeps the Description column.
    QCOMPARE(view()->currentIndex(), cell(3, Description));
    QCOMPARE(m_grid->model()->headerData(3, Qt::Vertical).toString(), QStringLiteral("\u25B6"));
}

void TestDBGrid::recordSelectorKeepsItsWidthAndFitsEveryMark()
{
    // The current row's mark is measured wherever the current row is, not only near the first
    // and last rows; a larger font widens the column.
    GV_TRY(fillGas(m_path, 300));
    openGrid(QStringLiteral("Gas"), gasColumns());
    QHeaderView *selectors = view()->verticalHeader();
    // Each of the three marks, measured in the bold header font, must be narrower than the
    // selector column.
    auto fitsEveryMark = [&] {
        QFont bold = selectors->font();
        bold.setBold(true);
        for (const QString &mark : {QStringLiteral("\u25B6"), QStringLiteral("\u270E"), QStringLiteral("*")}) {
            if (QFontMetrics(bold).horizontalAdvance(mark) >= selectors->width())
                return false;
        }
        return true;
    };
    m_grid->grab();
    const int width = selectors->width();
    QVERIFY(fitsEveryMark());
    // A row in the middle, the last row and the first row each take a pending edit, which changes
    // the row's mark. The column width must not change with it, and cancelUpdate drops the edit
    // before the next row.
    for (int row : {150, 299, 0}) {
        GV_TRY(m_data->reposition(row));
        GV_TRY(rs().edit());
        GV_TRY(rs().setValue(QStringLiteral("Mileage"), Value(row)));
        m_grid->grab();
        QCOMPARE(selectors->width(), width);
        GV_TRY(rs().cancelUpdate());
    }

    QFont large = m_grid->font();
    // Four times the point size, so every mark is measured anew and the selector column has to
    // widen.
    large.setPointSizeF(large.pointSizeF() * 4);
    m_grid->setFont(large);
    m_grid->grab();
    QVERIFY(selectors->width() > width);
    QVERIFY(fitsEveryMark());
}

void TestDBGrid::mouseUpAnywhereOverTheGrid()
{
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (10)")));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    m_grid->setCaption(QStringLiteral("Caption"));
    QSignalSpy ups(m_grid.get(), &DBGrid::mouseUp);
    // The view's cells, both headers' viewports and the caption bar: a release over any of them
    // must report one mouseUp from the grid.
    for (QWidget *part : {view()->viewport(), view()->horizontalHeader()->viewport(),
                          view()->verticalHeader()->viewport(), static_cast<QWidget *>(m_grid->captionBar())}) {
        ups.clear();
        QTest::mouseClick(part, Qt::RightButton, Qt::ShiftModifier, QPoint(3, 4));
        QCOMPARE(ups.size(), 1);
        QCOMPARE(ups.at(0).at(0).value<Qt::MouseButton>(), Qt::RightButton);
        QCOMPARE(ups.at(0).at(1).value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ShiftModifier));
        // The signal's point is in the grid's own coordinates, mapped from the part that was
        // clicked.
        QCOMPARE(ups.at(0).at(2).toPoint(), part->mapTo(m_grid.get(), QPoint(3, 4)));
    }
}

void TestDBGrid::tabLeavesTheGrid_data()
{
    QTest::addColumn<bool>("backwards");
    QTest::newRow("Tab") << false;
    QTest::newRow("Shift+Tab") << true;
}

void TestDBGrid::tabLeavesTheGrid()
{
    QFETCH(bool, backwards);
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (10), (20), (30)")));
    openGrid(QStringLiteral("auto3"), auto3Columns(), true);
    // Tab goes from the box before the grid to the box after it; Shift+Tab goes the other way.
    QLineEdit *from = backwards ? m_after : m_before;
    QLineEdit *to = backwards ? m_before : m_after;
    const Qt::Key key = backwards ? Qt::Key_Backtab : Qt::Key_Tab;
    const Qt::KeyboardModifiers modifiers = backwards ? Qt::ShiftModifier : Qt::NoModifier;
    from->setFocus();
    QTRY_VERIFY(from->hasFocus());

    // The first key press puts focus on the view. The second must leave the grid instead of moving
    // between its cells.
    QTest::keyClick(from, key, modifiers);
    QTRY_VERIFY(view()->hasFocus());
    QTest::keyClick(view(), key, modifiers);
    QTRY_VERIFY(to->hasFocus());
    // Passing through moved nothing.
    QCOMPARE(view()->currentIndex(), cell(0, Mileage));
    QCOMPARE(rs().position(), 0);
}

// QTEST_MAIN creates the application and runs every private slot. The moc include that follows is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDBGrid)
#include "tst_dbgrid.moc"
