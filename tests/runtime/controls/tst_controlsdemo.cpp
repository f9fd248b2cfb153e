// The three bound controls together on one form, the way the maintenance page uses them:
// boxes, a plain combo, a data-bound combo and a grid on one data source, driven through
// the widgets themselves.
#include "controlsfixture.h"

#include "runtime/controls/dbcombo.h"
#include "runtime/controls/dbgrid.h"
#include "runtime/controls/dbgridmodel.h"
#include "runtime/controls/dbgridview.h"
#include "runtime/controls/textboxbinding.h"
#include "runtime/controls/twips.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

using namespace garvelo;
using namespace garvelo::test;

namespace {

// The order matches auto3Columns() and entryRow(), so each value is both a grid column index and a
// position in the entry row.
enum Column { Mileage, Date, ServiceType, Description, Amount, Performed };

// A maintenance page in small: an entry row over a grid, all bound to Data1.
class MaintenanceForm : public QWidget
{
public:
    // Every position and size is in twips. Each box, Combo1 and the grid read and write Data1.
    // DBCombo2 takes its list from data3's performed and writes the chosen value into Data1's
    // performed.
    MaintenanceForm(DataSource *data1, DataSource *data3)
    {
        Text1 = box(405, 780, QStringLiteral("mileage"), data1);
        Text2 = box(1215, 600, QStringLiteral("date"), data1);
        Combo1 = new QComboBox(this);
        Combo1->setEditable(true);
        // With NoInsert, pressing Enter in the editable combo adds nothing to its three fixed
        // items.
        Combo1->setInsertPolicy(QComboBox::NoInsert);
        Combo1->addItems({QStringLiteral("Scheduled"), QStringLiteral("Warranty"), QStringLiteral("Emergency")});
        placeInTwips(Combo1, 1845, 585, 1545, 315);
        auto *combo1Binding = new TextBoxBinding(Combo1);
        combo1Binding->setDataSource(data1);
        combo1Binding->setDataField(QStringLiteral("service type"));
        Text3 = box(3420, 1455, QStringLiteral("description"), data1);
        Text4 = box(4905, 690, QStringLiteral("amount"), data1);
        DBCombo2 = new DBCombo(this);
        placeInTwips(DBCombo2, 5625, 585, 1545, 315);
        DBCombo2->setRowSource(data3);
        DBCombo2->setListField(QStringLiteral("performed"));
        DBCombo2->setBoundColumn(QStringLiteral("performed"));
        DBCombo2->setDataSource(data1);
        DBCombo2->setDataField(QStringLiteral("performed"));
        DBGrid1 = new DBGrid(this);
        placeInTwips(DBGrid1, 90, 990, 7350, 2175);
        DBGrid1->setColumns(auto3Columns());
        DBGrid1->setAllowAddNew(true);
        DBGrid1->setAllowDelete(true);
        DBGrid1->setAllowUpdate(true);
        DBGrid1->setRowDividerStyle(DividerStyle::DarkGrayLine);
        DBGrid1->setScrollBars(ScrollBars::Vertical);
        DBGrid1->setDataSource(data1);
        resize(twipsToPixels(7600), twipsToPixels(3300));
    }

    QLineEdit *Text1, *Text2, *Text3, *Text4;
    QComboBox *Combo1;
    DBCombo *DBCombo2;
    DBGrid *DBGrid1;

private:
    // Every box sits on the entry row at top 585 with height 320, and only its left edge and width
    // differ.
    QLineEdit *box(int left, int width, const QString &field, DataSource *source)
    {
        auto *b = new QLineEdit(this);
        placeInTwips(b, left, 585, width, 320);
        auto *binding = new TextBoxBinding(b);
        binding->setDataSource(source);
        binding->setDataField(field);
        return b;
    }
};

void type(QLineEdit *box, const QString &text)
{
    box->setFocus();
    // Selecting first makes the keystrokes replace the box's text instead of adding to it.
    box->selectAll();
    QTest::keyClicks(box, text);
}

} // namespace

class TestControlsDemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void entryRowAndGridShowTheSameRow();
    void addAndSaveThroughTheEntryRow();
    void cellTypedInGridGoesIntoThePagesSave();
    void refusedBoxKeepsGridOnTheRow();
    void gridChangesReachTheBoxes();
    void fileHeldByAnotherProgramEndsNothing();
    void readOnlyLogbookTakesNoTyping();

private:
    QStringList entryRow() const;
    void clickRow(int row, int column = Description);
    Recordset &rs() { return m_data1->requireRecordset(); }
    DBGridView *grid() const { return m_form->DBGrid1->view(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<DataSource> m_data1;
    std::unique_ptr<DataSource> m_data3;
    std::unique_ptr<MaintenanceForm> m_form;
};

void TestControlsDemo::initTestCase()
{
    // US English makes the bound date '2024-01-10 00:00:00' show as "1/10/2024" and amounts use
    // '.', as the expected strings assume.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestControlsDemo::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QString services;
    GV_TRY(m_path = makeLogbook(m_dir->path()));
    GV_TRY(services = makeServices(m_dir->path(), {QStringLiteral("Oil and filter change"), QStringLiteral("Brake pads")}));
    // Raw currency 395000 shows as "39.5" in the box, which implies four implied decimal places.
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 VALUES "
                                         "(41000, '2024-01-10 00:00:00', 'Scheduled', 'Oil', 395000, 'Oil and filter change'),"
                                         "(42500, '2024-02-20 00:00:00', 'Warranty', 'Pads', 0, 'Brake pads')")));
    m_data1 = std::make_unique<DataSource>(QStringLiteral("Data1"));
    m_data1->setDatabaseName(m_path);
    m_data1->setRecordSource(QStringLiteral("auto3"));
    m_data3 = std::make_unique<DataSource>(QStringLiteral("Data3"));
    m_data3->setDatabaseName(services);
    m_data3->setRecordSource(QStringLiteral("svc performed"));
    m_data3->setRecordsetType(RecordsetType::Table);
    // The form is built before either refresh, so its bindings are attached when the record sets
    // open and show their first rows.
    m_form = std::make_unique<MaintenanceForm>(m_data1.get(), m_data3.get());
    GV_TRY(m_data3->refresh());
    GV_TRY(m_data1->refresh());
    m_form->show();
    // The window must be exposed and active, or simulated clicks and key presses would not reach
    // the widgets and focus would not move.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestControlsDemo::cleanup()
{
    // The form goes first so no control outlives the data sources it is bound to, and the
    // temporary folder is removed last.
    m_form.reset();
    m_data3.reset();
    m_data1.reset();
    m_dir.reset();
}

QStringList TestControlsDemo::entryRow() const
{
    return {m_form->Text1->text(), m_form->Text2->text(), m_form->Combo1->currentText(),
            m_form->Text3->text(), m_form->Text4->text(), m_form->DBCombo2->currentText()};
}

void TestControlsDemo::clickRow(int row, int column)
{
    const QModelIndex at = grid()->model()->index(row, column);
    // Scrolling first keeps the cell in the viewport, so the click at the centre of its visualRect
    // lands on it.
    grid()->scrollTo(at);
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(at).center());
}

void TestControlsDemo::entryRowAndGridShowTheSameRow()
{
    // These pixels assume 15 twips per pixel: 90→6, 990→66, 7350→490 and 2175→145.
    QCOMPARE(m_form->DBGrid1->geometry(), QRect(6, 66, 490, 145));
    QCOMPARE(entryRow(), QStringList({"41000", "1/10/2024", "Scheduled", "Oil", "39.5", "Oil and filter change"}));
    QCOMPARE(m_form->DBCombo2->count(), 2);
    QCOMPARE(grid()->currentIndex().row(), 0);

    clickRow(1);
    QCOMPARE(entryRow(), QStringList({"42500", "2/20/2024", "Warranty", "Pads", "0", "Brake pads"}));

    // A change typed into the entry row is saved when the grid moves to another row.
    type(m_form->Text3, QStringLiteral("Front pads"));
    // Moving back to row 0 saves row 1's pending description before row 0's values fill the boxes.
    clickRow(0);
    QCOMPARE(entryRow().at(Description), QStringLiteral("Oil"));
    QCOMPARE(query(m_path, QStringLiteral("SELECT description FROM auto3 ORDER BY rowid")),
             QStringList({"Oil", "Front pads"}));
    QCOMPARE(grid()->model()->data(grid()->model()->index(1, Description)).toString(), QStringLiteral("Front pads"));
}

void TestControlsDemo::addAndSaveThroughTheEntryRow()
{
    // The page's Add: a new, empty row is current and the grid points at its new-row line.
    GV_TRY(rs().addNew());
    QCOMPARE(entryRow(), QStringList({"", "", "", "", "", ""}));
    // The two rows are 0 and 1, so the new-row line is row 2.
    QCOMPARE(grid()->currentIndex().row(), 2);
    QCOMPARE(m_form->DBGrid1->model()->currentRecordRow(), 2);

    type(m_form->Text1, QStringLiteral("43200"));
    type(m_form->Text2, QStringLiteral("3/5/2024"));
    m_form->Combo1->setFocus();
    // Starting from the new, empty row, the first Down picks "Scheduled" and the second
    // "Warranty", which the stored row shows.
    QTest::keyClick(m_form->Combo1, Qt::Key_Down);
    QTest::keyClick(m_form->Combo1, Qt::Key_Down);
    type(m_form->Text3, QStringLiteral("Rotate"));
    type(m_form->Text4, QStringLiteral("25"));
    m_form->DBCombo2->setFocus();
    QTest::keyClick(m_form->DBCombo2, Qt::Key_Down);
    QTest::keyClick(m_form->DBCombo2, Qt::Key_Down);

    // The page's Save.
    GV_TRY(m_data1->update());
    // "3/5/2024" is stored as '2024-03-05 00:00:00', and 25 as raw 250000.
    QCOMPARE(query(m_path, QStringLiteral("SELECT * FROM auto3 ORDER BY rowid")).value(2),
             QStringLiteral("43200|2024-03-05 00:00:00|Warranty|Rotate|250000|Brake pads"));
    QCOMPARE(entryRow(), QStringList({"43200", "3/5/2024", "Warranty", "Rotate", "25", "Brake pads"}));
    // Three records plus the new-row line.
    QCOMPARE(m_form->DBGrid1->model()->rowCount(), 4);
    QCOMPARE(grid()->currentIndex().row(), 2);
    QCOMPARE(grid()->model()->data(grid()->model()->index(2, Amount)).toString(), QStringLiteral("25"));
}

void TestControlsDemo::cellTypedInGridGoesIntoThePagesSave()
{
    // After the page's Add the grid's new-row line is the row being added: a cell typed there
    // waits in it with what the boxes hold, and the page's Save writes them together.
    GV_TRY(rs().addNew());
    const QModelIndex mileage = grid()->model()->index(2, Mileage);
    QCOMPARE(grid()->currentIndex().row(), 2);
    grid()->setCurrentIndex(mileage);
    grid()->setFocus();
    grid()->edit(mileage);
    auto *editor = qobject_cast<QLineEdit *>(grid()->indexWidget(mileage));
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("43200"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor closes after Enter through the event loop, so the check retries until it is gone.
    QTRY_VERIFY(!grid()->indexWidget(mileage));
    QCOMPARE(m_form->Text1->text(), QStringLiteral("43200"));
    // Still two records: the typed mileage waits in the pending new row until update() writes it.
    QCOMPARE(rs().recordCount(), 2);

    type(m_form->Text3, QStringLiteral("Rotate"));
    GV_TRY(m_data1->update()); // the page's Save
    QCOMPARE(query(m_path, QStringLiteral("SELECT Mileage, description FROM auto3 ORDER BY rowid")),
             QStringList({"41000|Oil", "42500|Pads", "43200|Rotate"}));
    QCOMPARE(entryRow().at(Mileage), QStringLiteral("43200"));
    QCOMPARE(grid()->model()->rowCount(), 4);
    QCOMPARE(grid()->currentIndex().row(), 2);
}

void TestControlsDemo::refusedBoxKeepsGridOnTheRow()
{
    QSignalSpy errors(m_form->DBGrid1, &DBGrid::errorOccurred);
    // "41,5OO" ends in the letter O, not zero, so it is no number and the move to row 1 is refused
    // with TypeMismatch.
    type(m_form->Text1, QStringLiteral("41,5OO"));
    clickRow(1);
    QTRY_COMPARE(errors.size(), 1);
    // The first argument of errorOccurred is the error number, and the second a description that
    // names the field.
    QCOMPARE(errors.at(0).at(0).toInt(), Err::TypeMismatch);
    QVERIFY(errors.at(0).at(1).toString().contains(QStringLiteral("'Mileage'")));
    QCOMPARE(rs().position(), 0);
    QCOMPARE(grid()->currentIndex().row(), 0);
    QCOMPARE(m_form->Text1->text(), QStringLiteral("41,5OO"));

    // The form puts the cursor in the box at fault.
    FieldBinding *atFault = m_data1->bindingAtFault();
    QVERIFY(atFault);
    atFault->focusForCorrection();
    QTRY_VERIFY(m_form->Text1->hasFocus());

    // With a real zero, "41,500" is read with the US group separator as 41500, so the move goes
    // through and the row is saved.
    type(m_form->Text1, QStringLiteral("41,500"));
    clickRow(1);
    QCoreApplication::processEvents(); // a refusal would be handed on by now
    QCOMPARE(errors.size(), 1);
    QCOMPARE(rs().position(), 1);
    QCOMPARE(query(m_path, QStringLiteral("SELECT Mileage FROM auto3 ORDER BY rowid")), QStringList({"41500", "42500"}));
}

void TestControlsDemo::gridChangesReachTheBoxes()
{
    // A cell of the current row edited in the grid shows in its box at once.
    const QModelIndex amount = grid()->model()->index(0, Amount);
    grid()->setCurrentIndex(amount);
    grid()->setFocus();
    grid()->edit(amount);
    auto *editor = qobject_cast<QLineEdit *>(grid()->indexWidget(amount));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("41.25"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!grid()->indexWidget(amount));
    // Enter in a grid cell of the current row writes at once: 41.25 is stored as raw 412500.
    QCOMPARE(query(m_path, QStringLiteral("SELECT amount FROM auto3 ORDER BY rowid")), QStringList({"412500", "0"}));
    QCOMPARE(m_form->Text4->text(), QStringLiteral("41.25"));

    // A row typed into the new-row line becomes current in the boxes.
    const QModelIndex newLine = grid()->model()->index(2, Description);
    grid()->setCurrentIndex(newLine);
    grid()->edit(newLine);
    editor = qobject_cast<QLineEdit *>(grid()->indexWidget(newLine));
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("Wipers"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(m_form->Text3->text(), QStringLiteral("Wipers"));
    QCOMPARE(entryRow(), QStringList({"", "", "", "Wipers", "", ""}));

    // A row deleted in the grid: the boxes show the row after it.
    clickRow(0);
    grid()->selectRow(0);
    QTest::keyClick(grid(), Qt::Key_Delete);
    // After the delete the boxes show the next record, 42500.
    QCOMPARE(entryRow().at(Mileage), QStringLiteral("42500"));
    QCOMPARE(query(m_path, QStringLiteral("SELECT description FROM auto3 ORDER BY rowid")),
             QStringList({"Pads", "Wipers"}));
}

void TestControlsDemo::fileHeldByAnotherProgramEndsNothing()
{
    if (!FileHolder::shellAvailable())
        QSKIP("the sqlite3 shell is not installed");
    // The entries and a list of services, both in the logbook, on a connection that waits
    // 200 ms for a busy file; their rows not read yet.
    GV_TRY(runSql(m_path,
                  QStringLiteral("INSERT INTO \"svc performed\" VALUES ('Oil and filter change'), ('Brake pads')")));
    DataSource::Staged entries;
    DataSource::Staged services;
    std::shared_ptr<Database> db;
    // Both record sets share one connection that waits 200 ms on a busy file. They are opened
    // before the shell takes its lock.
    GV_TRY(db = Database::open(m_path, std::chrono::milliseconds(200)));
    GV_TRY(entries.recordset = std::make_unique<Recordset>(db, QStringLiteral("auto3"), RecordsetType::Dynaset));
    GV_TRY(services.recordset = std::make_unique<Recordset>(db, QStringLiteral("svc performed"), RecordsetType::Table));
    entries.databaseName = services.databaseName = m_path;

    FileHolder holder(m_path);
    QVERIFY(holder.isHolding());
    QSignalSpy errors(m_form->DBGrid1, &DBGrid::errorOccurred);
    // Filling the list, showing the row in the boxes and painting the grid each read rows.
    GV_TRY(m_data3->adopt(std::move(services)));
    GV_TRY(m_data1->adopt(std::move(entries)));
    m_form->grab();
    QAbstractItemModel *model = grid()->model();
    // A cell whose row could not be read gives an invalid QVariant, not text.
    QCOMPARE(model->data(model->index(0, Mileage)), QVariant());
    QCOMPARE(m_form->Text1->text(), QString());
    QVERIFY(m_form->DBCombo2->count() < 2);
    // An unread cell opens no editor (left as it is, an empty one would clear the field).
    grid()->setFocus();
    // Qt's item view logs this warning when edit() cannot open an editor. Declaring it keeps the
    // test from failing on an unexpected message.
    QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
    grid()->edit(model->index(0, Description));
    QVERIFY(!grid()->indexWidget(model->index(0, Description)));
    QCOMPARE(errors.size(), 0);

    // Once the file is free the grid reads its rows again by itself; the list when dropped down.
    holder.release();
    // Nothing here asks for a reread, so the retry waits for the grid to read the rows itself once
    // the lock is gone.
    QTRY_COMPARE(model->data(model->index(0, Mileage)).toString(), QStringLiteral("41000"));
    QCOMPARE(model->data(model->index(1, Description)).toString(), QStringLiteral("Pads"));
    m_form->DBCombo2->showPopup();
    QCOMPARE(m_form->DBCombo2->count(), 2);
    m_form->DBCombo2->hidePopup();
    GV_TRY(m_data1->reposition(1));
    QCOMPARE(entryRow(), QStringList({"42500", "2/20/2024", "Warranty", "Pads", "0", "Brake pads"}));
    QCoreApplication::processEvents(); // a refusal would be handed on by now
    QCOMPARE(errors.size(), 0);
}

void TestControlsDemo::readOnlyLogbookTakesNoTyping()
{
    QSignalSpy errors(m_form->DBGrid1, &DBGrid::errorOccurred);
    const auto setWritable = [this](bool writable) {
        // Read-only here means the owner has no write permission. Each switch is followed by a
        // refresh, because writability is judged when the data source opens a record set.
        QVERIFY(QFile::setPermissions(m_path, writable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                       : QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        GV_TRY(m_data1->refresh());
    };
    // The combos are checked through their line edits, since those take the typing.
    const QList<QLineEdit *> texts = {m_form->Text1, m_form->Text2, m_form->Text3, m_form->Text4,
                                      m_form->Combo1->lineEdit(), m_form->DBCombo2->lineEdit()};
    QAbstractItemModel *model = grid()->model();
    const QStringList before = query(m_path, QStringLiteral("SELECT * FROM auto3 ORDER BY rowid"));

    setWritable(false);
    for (QLineEdit *box : texts)
        QVERIFY2(box->isReadOnly(), qPrintable(box->parentWidget()->metaObject()->className()));
    // A read-only record set gets no new-row line, so only the two records show.
    QCOMPARE(model->rowCount(), 2); // no new-row line
    QVERIFY(!(model->flags(model->index(0, Description)) & Qt::ItemIsEditable));

    // Nothing typed or picked stays, so nothing holds the form on its row.
    type(m_form->Text3, QStringLiteral("Changed"));
    QCOMPARE(m_form->Text3->text(), QStringLiteral("Oil"));
    m_form->Combo1->setFocus();
    QTest::keyClick(m_form->Combo1, Qt::Key_Down);
    QCOMPARE(m_form->Combo1->currentText(), QStringLiteral("Scheduled"));
    m_form->DBCombo2->setFocus();
    QTest::keyClick(m_form->DBCombo2, Qt::Key_Down);
    QCOMPARE(m_form->DBCombo2->currentText(), QStringLiteral("Oil and filter change"));
    clickRow(0, Description);
    // On a read-only cell, a printable key must not open an editor.
    QTest::keyClick(grid(), Qt::Key_X);
    QVERIFY(!grid()->indexWidget(model->index(0, Description)));
    grid()->selectRow(0);
    // Delete leaves both rows in place.
    QTest::keyClick(grid(), Qt::Key_Delete);
    QCOMPARE(model->rowCount(), 2);

    clickRow(1);
    QCOMPARE(entryRow(), QStringList({"42500", "2/20/2024", "Warranty", "Pads", "0", "Brake pads"}));
    clickRow(0);
    QCOMPARE(rs().position(), 0);
    QCoreApplication::processEvents(); // a refusal would be handed on by now
    QCOMPARE(errors.size(), 0);
    // Nothing typed, picked or deleted reached the file.
    QCOMPARE(query(m_path, QStringLiteral("SELECT * FROM auto3 ORDER BY rowid")), before);

    // Looked at again whenever the data source takes another record set.
    setWritable(true);
    for (QLineEdit *box : texts)
        QVERIFY(!box->isReadOnly());
    // Writable again: the two records plus the new-row line.
    QCOMPARE(model->rowCount(), 3);
    QVERIFY(model->flags(model->index(0, Description)) & Qt::ItemIsEditable);
    setWritable(false);
    QVERIFY(m_form->Text1->isReadOnly());
    QCOMPARE(model->rowCount(), 2);
}

QTEST_MAIN(TestControlsDemo)
#include "tst_controlsdemo.moc"
