// The grid's model over a data source: rows from the keyset plus the new-row line, cells in
// their default text, adds, edits and deletes through the data source, and every refusal
// signalled with the typed value kept.
#include "controlsfixture.h"

#include "runtime/controls/dbgridmodel.h"
#include "support/testsupport.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>

using namespace garvelo;
using namespace garvelo::test;

namespace {

// Exercises DBGridModel against a real SQLite logbook. Before each test, init makes a fresh file
// with makeLogbook in a temporary directory. The test seeds rows with runSql, opens the grid
// through openGrid, then drives it with setData, makeCurrent, removeRows, deleteRows and the
// record set's own moves. Outcomes are checked both in the model's cell and header text and in the
// file itself through query, so a value shown but not written, or written but not shown, fails.
// QSignalSpy captures the signals a view would act on, such as errorOccurred, rowsInserted,
// rowsRemoved, headerDataChanged and modelReset.
const QString kCurrentMark = QStringLiteral("\u25B6");
// Vertical header texts the model gives. kCurrentMark is on the row the record set stands on with
// nothing pending. kEditingMark is on a row holding an unsaved change or a new row being typed.
// The new-row line otherwise shows "*", as followsDataSource checks.
const QString kEditingMark = QStringLiteral("\u270E");

// Grid column positions in the order auto3Columns() builds them, which cellsShowDefaultTextAligned
// checks value by value; deletingRowsWithAChangePending also passes Mileage to rs().value and
// setPendingValue as a field position.
enum Auto3Column { Mileage, Date, ServiceType, Description, Amount, Performed };
// Positions for gasColumns(); GasDate is the cell the model must name whenever a fuel row is
// refused for a missing or repeated date.
enum GasColumn { GasDate, GasMileage, Gallons };

} // namespace

// QtTest calls init before and cleanup after every private slot, and each name_data slot supplies
// the rows its namesake runs once for.
class TestDBGridModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rowsAreKeysetAndNewLine_data();
    void rowsAreKeysetAndNewLine();
    void cellsShowDefaultTextAligned();
    void editableAsSettingsAllow_data();
    void editableAsSettingsAllow();
    void typingInNewLineAddsRow();
    void editingCellUpdatesThatRowOnly();
    void committingTheShownTextChangesNothing_data();
    void committingTheShownTextChangesNothing();
    void refusedTextIsKeptUntilCorrected_data();
    void refusedTextIsKeptUntilCorrected();
    void revertedTextLetsTheGridMoveOn();
    void engineRefusalPointsAtFieldAtFault();
    void refusedChangeHoldsTheRowUntilCancelled();
    void identicalRowsAreToldApart();
    void rowDeletedElsewhereIsRefused_data();
    void rowDeletedElsewhereIsRefused();
    void followsDataSource();
    void recordSelectorMoveRepaintsBothRows_data();
    void recordSelectorMoveRepaintsBothRows();
    void deletesOnlyWhenAllowed();
    void deletingScatteredRows_data();
    void deletingScatteredRows();
    void deletingRowsWithAChangePending_data();
    void deletingRowsWithAChangePending();

private:
    void openGrid(const QString &source, std::vector<DBGridColumn> columns);
    // Shortcut to the record set behind the grid, used only after openGrid has refreshed m_data.
    Recordset &rs() { return m_data->requireRecordset(); }
    // Grid index for a row and column; when adding is allowed, the last row, rowCount()-1, is the
    // new-row line.
    QModelIndex cell(int row, int column) const { return m_model->index(row, column); }

    // Created in init and released in cleanup, so every test starts from a fresh logbook file.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Path of the logbook file, shared by the grid's data source, the second data source in
    // rowDeletedElsewhereIsRefused, and the direct SQL helpers runSql and query.
    QString m_path;
    std::unique_ptr<DataSource> m_data;
    // Handed m_data as a raw pointer in openGrid, so cleanup releases the model before the data
    // source.
    std::unique_ptr<DBGridModel> m_model;
};

void TestDBGridModel::initTestCase()
{
    // Pins the default locale so the expected texts hold on any machine: dates show as 3/5/2024,
    // and typed numbers such as 45,000 are read with the US English thousands separator.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestDBGridModel::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The logbook starts with empty tables, as the zero-row cases of rowsAreKeysetAndNewLine rely
    // on; each test inserts only the rows it needs.
    GV_TRY(m_path = makeLogbook(m_dir->path()));
}

void TestDBGridModel::cleanup()
{
    // Model first, since it points at m_data; then the data source, which refers to the file,
    // before the directory holding that file is removed.
    m_model.reset();
    m_data.reset();
    m_dir.reset();
}

void TestDBGridModel::openGrid(const QString &source, std::vector<DBGridColumn> columns)
{
    m_data = std::make_unique<DataSource>(QStringLiteral("Data1"));
    m_data->setDatabaseName(m_path);
    m_data->setRecordSource(source);
    // The record source must be open before the grid is attached; rowsAreKeysetAndNewLine shows
    // that a source never refreshed gives no rows at all, not even the new-row line.
    GV_TRY(m_data->refresh());
    m_model = std::make_unique<DBGridModel>();
    m_model->setColumns(std::move(columns));
    // All three allowances start on; tests that need one off change it after this call, so the
    // model must follow a setting changed while attached.
    m_model->setAllowAddNew(true);
    m_model->setAllowUpdate(true);
    m_model->setAllowDelete(true);
    // Attached last, after the columns and allowances are set.
    m_model->setDataSource(m_data.get());
}

// gridRows is the record count plus one when the new-row line is shown, and newLine is its index,
// which equals the record count. -1 means there is no such line. Example: 3 rows with adding
// allowed give 4 grid rows and the line at index 3.
void TestDBGridModel::rowsAreKeysetAndNewLine_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("allowAddNew");
    QTest::addColumn<int>("gridRows");
    QTest::addColumn<int>("newLine");
    QTest::newRow("rows and the new-row line") << 3 << true << 4 << 3;
    QTest::newRow("rows only") << 3 << false << 3 << -1;
    QTest::newRow("empty table, new-row line") << 0 << true << 1 << 0;
    QTest::newRow("empty table") << 0 << false << 0 << -1;
}

void TestDBGridModel::rowsAreKeysetAndNewLine()
{
    QFETCH(int, rows);
    QFETCH(bool, allowAddNew);
    QFETCH(int, gridRows);
    QFETCH(int, newLine);
    for (int i = 0; i < rows; ++i)
        GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (%1)").arg(i)));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    // Changed after openGrid turned it on, so the row count and new-row line must follow the
    // setting at once.
    m_model->setAllowAddNew(allowAddNew);
    QCOMPARE(m_model->rowCount(), gridRows);
    QCOMPARE(m_model->newRowLine(), newLine);
    QCOMPARE(m_model->columnCount(), 6);
    // The horizontal header gives the column's caption by position.
    QCOMPARE(m_model->headerData(Description, Qt::Horizontal).toString(), QStringLiteral("Description"));

    // No record set: no rows, not even the new-row line.
    DataSource unopened;
    m_model->setDataSource(&unopened);
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(m_model->newRowLine(), -1);
}

void TestDBGridModel::cellsShowDefaultTextAligned()
{
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 VALUES "
                                         "(45000, '2024-03-05 00:00:00', 'Scheduled', 'Oil', 125000, 'Oil change'),"
                                         "(NULL, NULL, NULL, NULL, 300000, NULL)")));
    auto columns = auto3Columns();
    // A seventh column bound to a field the table lacks: it must show empty text and refuse
    // editing rather than fail.
    columns.push_back({QStringLiteral("Nothing"), QStringLiteral("no such field"), 600});
    openGrid(QStringLiteral("auto3"), columns);
    // Expected text per column. Amount stored as 125000 reads 12.5, and 300000 in the second row
    // reads 30. The date stored at midnight shows as 3/5/2024 in the US locale. The second row
    // leaves every other field null, and each null must show as empty text.
    const QStringList first = {QStringLiteral("45000"), QStringLiteral("3/5/2024"), QStringLiteral("Scheduled"),
                               QStringLiteral("Oil"), QStringLiteral("12.5"), QStringLiteral("Oil change"), QString()};
    const QStringList second = {QString(), QString(), QString(), QString(), QStringLiteral("30"), QString(), QString()};
    for (int c = 0; c < 7; ++c) {
        QCOMPARE(m_model->data(cell(0, c)).toString(), first.at(c));
        // Edit text equals display text, so an editor opened on a cell starts from exactly what is
        // shown.
        QCOMPARE(m_model->data(cell(0, c), Qt::EditRole).toString(), first.at(c));
        QCOMPARE(m_model->data(cell(1, c)).toString(), second.at(c));
        // Row 2 is the new-row line after the two seeded rows; every cell in it is empty.
        QCOMPARE(m_model->data(cell(2, c)).toString(), QString()); // the new-row line
    }
    const auto alignment = [this](int c) {
        // Only the horizontal bits are compared, whatever vertical alignment the model adds.
        return m_model->data(cell(0, c), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
    };
    // Numbers and dates are right-aligned, text is left-aligned.
    QCOMPARE(alignment(Mileage), Qt::AlignRight);
    QCOMPARE(alignment(Date), Qt::AlignRight);
    QCOMPARE(alignment(ServiceType), Qt::AlignLeft);
    QCOMPARE(alignment(Amount), Qt::AlignRight);
    QVERIFY(!(m_model->flags(cell(0, 6)) & Qt::ItemIsEditable)); // no field behind it
}

// Adding governs only the new-row line and changing only existing rows. With "adds only", row 0
// refuses the change while the line still takes a new row. In every data row, newLineEditable
// equals allowAddNew.
void TestDBGridModel::editableAsSettingsAllow_data()
{
    QTest::addColumn<bool>("allowAddNew");
    QTest::addColumn<bool>("allowUpdate");
    QTest::addColumn<bool>("rowEditable");
    QTest::addColumn<bool>("newLineEditable");
    QTest::newRow("adds and changes") << true << true << true << true;
    QTest::newRow("adds only") << true << false << false << true;
    QTest::newRow("changes only") << false << true << true << false;
    QTest::newRow("neither") << false << false << false << false;
}

void TestDBGridModel::editableAsSettingsAllow()
{
    QFETCH(bool, allowAddNew);
    QFETCH(bool, allowUpdate);
    QFETCH(bool, rowEditable);
    QFETCH(bool, newLineEditable);
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (1)")));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    m_model->setAllowAddNew(allowAddNew);
    m_model->setAllowUpdate(allowUpdate);
    QCOMPARE(bool(m_model->flags(cell(0, Mileage)) & Qt::ItemIsEditable), rowEditable);
    // A read-only cell makes setData return false; an editable one on an existing row is written
    // at once.
    QCOMPARE(m_model->setData(cell(0, Mileage), QStringLiteral("2")), rowEditable);
    // With adding off there is no row 1 at all (the grid has one row), so the line is not touched.
    if (allowAddNew) {
        QCOMPARE(bool(m_model->flags(cell(1, Mileage)) & Qt::ItemIsEditable), newLineEditable);
        QVERIFY(m_model->setData(cell(1, Mileage), QStringLiteral("3")));
        QVERIFY(m_model->makeCurrent(0)); // leaving the new row writes it
    }
    // Example, "adds only": row 0 keeps 1 and the line adds 3, so the file reads 1 then 3.
    QStringList expected = {rowEditable ? QStringLiteral("2") : QStringLiteral("1")};
    if (newLineEditable)
        expected << QStringLiteral("3");
    QCOMPARE(query(m_path, QStringLiteral("SELECT Mileage FROM auto3 ORDER BY rowid")), expected);
}

void TestDBGridModel::typingInNewLineAddsRow()
{
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (1), (2)")));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);

    // Nothing typed: no row.
    QVERIFY(m_model->setData(cell(2, Description), QString()));
    QCOMPARE(rs().recordCount(), 2);
    QCOMPARE(rs().editMode(), Recordset::EditMode::None);
    // Nor on a new row begun elsewhere and still empty.
    GV_TRY(rs().addNew());
    // The record set's own pending add stays in AddNew: the empty value neither saves nor cancels
    // it.
    QVERIFY(m_model->setData(cell(2, Description), QString()));
    QCOMPARE(rs().recordCount(), 2);
    QCOMPARE(rs().editMode(), Recordset::EditMode::AddNew);
    // Cancelled so that the typing below starts with nothing pending.
    GV_TRY(rs().cancelUpdate());

    // The line typed into holds the new row, pending and current, until the user leaves it;
    // the next cell of the same line fills the same row.
    QVERIFY(m_model->setData(cell(2, Mileage), QStringLiteral("45,000")));
    QVERIFY(m_model->setData(cell(2, Description), QStringLiteral("Tires")));
    // The file still holds only the two seeded rows: a new row is not written cell by cell.
    QCOMPARE(query(m_path, QStringLiteral("SELECT Mileage, description FROM auto3 ORDER BY rowid")),
             QStringList({"1|NULL", "2|NULL"}));
    QCOMPARE(rs().editMode(), Recordset::EditMode::AddNew);
    QCOMPARE(m_model->currentRecordRow(), 2);
    QCOMPARE(m_model->headerData(2, Qt::Vertical).toString(), kEditingMark);
    QCOMPARE(m_model->data(cell(2, Mileage)).toString(), QStringLiteral("45000"));
    // Still three grid rows, because the row being filled occupies the new-row line until it is
    // saved.
    QCOMPARE(m_model->rowCount(), 3);

    // Picking another row writes it: the line has become the row, a fresh empty line follows.
    QVERIFY(m_model->makeCurrent(0));
    QCOMPARE(query(m_path, QStringLiteral("SELECT Mileage, description FROM auto3 ORDER BY rowid")),
             QStringList({"1|NULL", "2|NULL", "45000|Tires"}));
    QCOMPARE(m_model->rowCount(), 4);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 3);
    QCOMPARE(m_model->data(cell(2, Mileage)).toString(), QStringLiteral("45000"));
    QCOMPARE(m_model->data(cell(3, Mileage)).toString(), QString());
    QCOMPARE(rs().position(), 0);
    QCOMPARE(m_model->headerData(2, Qt::Vertical).toString(), QString());

    // Now an existing row: a cell typed there is written at once.
    QVERIFY(m_model->setData(cell(2, Description), QStringLiteral("Rotation")));
    QCOMPARE(query(m_path, QStringLiteral("SELECT Mileage, description FROM auto3 ORDER BY rowid")),
             QStringList({"1|NULL", "2|NULL", "45000|Rotation"}));
    QCOMPARE(rs().position(), 2);
}

void TestDBGridModel::editingCellUpdatesThatRowOnly()
{
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage, description) VALUES (1, 'a'), (2, 'b'), (3, 'c')")));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    // Records each row the model announces as current.
    QSignalSpy moved(m_model.get(), &DBGridModel::currentRecordChanged);
    QVERIFY(m_model->setData(cell(1, Description), QStringLiteral("changed")));
    QCOMPARE(query(m_path, QStringLiteral("SELECT Mileage, description FROM auto3 ORDER BY rowid")),
             QStringList({"1|a", "2|changed", "3|c"}));
    QCOMPARE(rs().position(), 1); // the edited row became current
    QVERIFY(!moved.isEmpty());
    // The last announced current row is the row written, so a view following the signal marks it.
    QCOMPARE(moved.last().at(0).toInt(), 1);
    QCOMPARE(m_model->data(cell(1, Description)).toString(), QStringLiteral("changed"));

    // The same value again writes nothing.
    sqlite3 *handle = rs().database()->handle();
    // sqlite3_total_changes counts rows changed on this connection since it opened; an equal count
    // after the call proves the identical value caused no UPDATE.
    const int changes = sqlite3_total_changes(handle);
    QVERIFY(m_model->setData(cell(1, Description), QStringLiteral("changed")));
    QCOMPARE(sqlite3_total_changes(handle), changes);
}

void TestDBGridModel::committingTheShownTextChangesNothing_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("stored"); // as SQL
    // A date in the C locale's short form, which the date reading need not take back; text
    // of spaces alone, which reads back as an empty field.
    const QLocale c = QLocale::c();
    // Stored once at midnight and once with a time of day; in both cases the text handed back must
    // not count as a change.
    QTest::newRow("date, C locale") << c << int(Date) << "'2024-03-05 00:00:00'";
    QTest::newRow("date and time, C locale") << c << int(Date) << "'2024-03-05 14:30:00'";
    QTest::newRow("text of spaces alone") << QLocale(QLocale::English, QLocale::UnitedStates) << int(Description)
                                          << "'   '";
}

void TestDBGridModel::committingTheShownTextChangesNothing()
{
    QFETCH(QLocale, locale);
    QFETCH(int, column);
    QFETCH(QString, stored);
    // A default-constructed QLocale copies the current default. The scope guard restores it even
    // when a QCOMPARE fails and returns early, so later tests keep US English.
    const QLocale before;
    QLocale::setDefault(locale);
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    // Taken from the column list and quoted in the INSERT, since field names such as "service
    // type" contain spaces.
    const QString field = auto3Columns().at(static_cast<size_t>(column)).dataField;
    GV_TRY(runSql(m_path,
                  QStringLiteral("INSERT INTO auto3 (Mileage, \"%1\") VALUES (1, %2), (2, NULL)").arg(field, stored)));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    const QStringList rows = query(m_path, QStringLiteral("SELECT * FROM auto3 ORDER BY rowid"));
    sqlite3 *handle = rs().database()->handle();
    const int changes = sqlite3_total_changes(handle);
    QSignalSpy errors(m_model.get(), &DBGridModel::errorOccurred);
    // Puts the record set on row 1, so any edit begun on row 0 would also move it there.
    QVERIFY(m_model->makeCurrent(1));

    // As an editor opened on the cell and closed untouched hands it back.
    const QString shown = m_model->data(cell(0, column), Qt::EditRole).toString();
    QVERIFY(m_model->setData(cell(0, column), shown));
    QCOMPARE(errors.size(), 0);
    // No error, no edit begun, no move, no write, and the same text shown: the record set must be
    // left untouched, not just handed back an equal value.
    QCOMPARE(rs().editMode(), Recordset::EditMode::None);
    QCOMPARE(rs().position(), 1); // not even made current
    QCOMPARE(sqlite3_total_changes(handle), changes);
    QCOMPARE(query(m_path, QStringLiteral("SELECT * FROM auto3 ORDER BY rowid")), rows);
    QCOMPARE(m_model->data(cell(0, column)).toString(), shown);
}

// Each case types text the field refuses, then expects the error number and the field name in
// single quotes. It then supplies a corrected text and the form the file stores it in. Example:
// 2026-02-30 is no date, so TypeMismatch names 'date', and 2/28/2026 or 2026-02-28 then stores as
// 2026-02-28 00:00:00. Performed takes 30 characters but not 31.
void TestDBGridModel::refusedTextIsKeptUntilCorrected_data()
{
    QTest::addColumn<bool>("inNewLine");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("corrected");
    QTest::addColumn<QString>("stored");
    QTest::newRow("text in a Long column") << false << int(Mileage) << "12 miles" << Err::TypeMismatch << "Mileage"
                                           << "12" << "12";
    QTest::newRow("a day that does not exist")
        << false << int(Date) << "2026-02-30" << Err::TypeMismatch << "date" << "2/28/2026" << "2026-02-28 00:00:00";
    QTest::newRow("text too long") << false << int(ServiceType) << "Scheduled service" << Err::TextTooLong
                                   << "service type" << "Scheduled" << "Scheduled";
    QTest::newRow("new line: text in a Long column")
        << true << int(Mileage) << "12 miles" << Err::TypeMismatch << "Mileage" << "12" << "12";
    QTest::newRow("new line: a day that does not exist")
        << true << int(Date) << "2026-02-30" << Err::TypeMismatch << "date" << "2026-02-28" << "2026-02-28 00:00:00";
    QTest::newRow("new line: text too long") << true << int(Performed) << QString(31, QLatin1Char('x'))
                                             << Err::TextTooLong << "performed" << QString(30, QLatin1Char('x'))
                                             << QString(30, QLatin1Char('x'));
}

void TestDBGridModel::refusedTextIsKeptUntilCorrected()
{
    QFETCH(bool, inNewLine);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(int, number);
    QFETCH(QString, field);
    QFETCH(QString, corrected);
    QFETCH(QString, stored);
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (description) VALUES ('first'), ('second')")));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    // Row 2 is the new-row line after the two seeded rows. Making the row current beforehand
    // leaves the failing setData as the only step that can raise an error.
    const int row = inNewLine ? 2 : 1;
    QVERIFY(m_model->makeCurrent(row));
    const QStringList before = query(m_path, QStringLiteral("SELECT * FROM auto3 ORDER BY rowid"));

    QSignalSpy errors(m_model.get(), &DBGridModel::errorOccurred);
    // A refusal returns false and emits errorOccurred once, carrying the number and a description.
    QVERIFY(!m_model->setData(cell(row, column), typed));
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).toInt(), number);
    const QString description = errors.at(0).at(1).toString();
    QVERIFY2(description.contains(QLatin1Char('\'') + field + QLatin1Char('\'')), qPrintable(description));
    QCOMPARE(query(m_path, QStringLiteral("SELECT * FROM auto3 ORDER BY rowid")), before);

    // The typed text stays in its cell, the row is marked as changed, and the grid does not
    // leave it: the cursor is sent back to the cell to correct, without a second message.
    QCOMPARE(m_model->data(cell(row, column), Qt::EditRole).toString(), typed);
    // refusedCell is the cell whose typed text is held; faultCell is where the cursor is sent,
    // here the same cell.
    QCOMPARE(m_model->refusedCell(), cell(row, column));
    QCOMPARE(m_model->faultCell(), cell(row, column));
    QCOMPARE(m_model->headerData(row, Qt::Vertical).toString(), kEditingMark);
    // makeCurrent returns false while refused text is held, so the view stays on the row.
    QVERIFY(!m_model->makeCurrent(0));
    QCOMPARE(errors.size(), 1);
    QCOMPARE(m_model->faultCell(), cell(row, column));

    // A valid text clears refusedCell, and only then may the grid leave the row; leaving it writes
    // the row.
    QVERIFY(m_model->setData(cell(row, column), corrected));
    QCOMPARE(m_model->refusedCell(), QModelIndex());
    QVERIFY(m_model->makeCurrent(0));
    const QString sql = QStringLiteral("SELECT \"%1\" FROM auto3 ORDER BY rowid").arg(field);
    // query returns rows in rowid order, so value(row) is the edited row: row 1 for an existing
    // row, row 2 for the one added after the two seeded rows.
    QCOMPARE(query(m_path, sql).value(row), stored);
}

void TestDBGridModel::revertedTextLetsTheGridMoveOn()
{
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (7), (8)")));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    QVERIFY(!m_model->setData(cell(1, Mileage), QStringLiteral("eight")));
    // revertCell drops the held text and shows the stored value again, which alone frees the grid
    // to move.
    m_model->revertCell(cell(1, Mileage));
    QCOMPARE(m_model->data(cell(1, Mileage)).toString(), QStringLiteral("8"));
    QVERIFY(m_model->makeCurrent(0));

    // Escape on the row does the same.
    QVERIFY(!m_model->setData(cell(0, Mileage), QStringLiteral("seven")));
    // cancelPending drops the whole pending change of the current row, refused text included.
    m_model->cancelPending();
    QCOMPARE(m_model->data(cell(0, Mileage)).toString(), QStringLiteral("7"));
    QVERIFY(m_model->makeCurrent(1));
}

void TestDBGridModel::engineRefusalPointsAtFieldAtFault()
{
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO Gas (date, Mileage) VALUES ('2024-01-01 00:00:00', 100)")));
    openGrid(QStringLiteral("Gas"), gasColumns());
    QSignalSpy errors(m_model.get(), &DBGridModel::errorOccurred);

    // A fuel entry needs its date, but its cells may be typed in any order: the mileage typed
    // first waits in the pending row, refused by nothing.
    QVERIFY(m_model->setData(cell(1, GasMileage), QStringLiteral("45000")));
    QCOMPARE(errors.size(), 0);
    QCOMPARE(rs().editMode(), Recordset::EditMode::AddNew);
    QCOMPARE(m_model->currentRecordRow(), 1);
    QCOMPARE(m_model->headerData(1, Qt::Vertical).toString(), kEditingMark);

    // Leaving the line without a date: refused, the cursor is sent to the date, the mileage kept.
    QVERIFY(!m_model->makeCurrent(0));
    QCOMPARE(errors.size(), 1);
    // EmptyKey. faultCell is the date column, though the mileage was the only cell typed, so the
    // message leads to the field the save needs.
    QCOMPARE(errors.at(0).at(0).toInt(), Err::EmptyKey);
    QCOMPARE(m_model->faultCell(), cell(1, GasDate));
    QCOMPARE(rs().editMode(), Recordset::EditMode::AddNew);
    QCOMPARE(m_model->currentRecordRow(), 1);
    QCOMPARE(m_model->data(cell(1, GasMileage)).toString(), QStringLiteral("45000"));

    // A date already used: refused when leaving, still pending with both values.
    QVERIFY(m_model->setData(cell(1, GasDate), QStringLiteral("1/1/2024")));
    QCOMPARE(errors.size(), 1);
    QVERIFY(!m_model->makeCurrent(0));
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors.at(1).at(0).toInt(), Err::DuplicateValue);
    QCOMPARE(m_model->faultCell(), cell(1, GasDate));
    QCOMPARE(m_model->data(cell(1, GasDate)).toString(), QStringLiteral("1/1/2024"));
    QCOMPARE(m_model->data(cell(1, GasMileage)).toString(), QStringLiteral("45000"));

    // A free date lets the save through; the grid then has two rows plus the new-row line, and no
    // fault cell remains.
    QVERIFY(m_model->setData(cell(1, GasDate), QStringLiteral("1/2/2024")));
    QVERIFY(m_model->makeCurrent(0));
    QCOMPARE(query(m_path, QStringLiteral("SELECT date, Mileage FROM Gas ORDER BY date")),
             QStringList({"2024-01-01 00:00:00|100", "2024-01-02 00:00:00|45000"}));
    QCOMPARE(m_model->rowCount(), 3);
    QCOMPARE(m_model->faultCell(), QModelIndex());
    QCOMPARE(errors.size(), 2);
}

void TestDBGridModel::refusedChangeHoldsTheRowUntilCancelled()
{
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO Gas (date, Mileage) VALUES "
                                         "('2024-01-01 00:00:00', 100), ('2024-01-02 00:00:00', 200)")));
    openGrid(QStringLiteral("Gas"), gasColumns());
    QSignalSpy errors(m_model.get(), &DBGridModel::errorOccurred);
    // On an existing row the write is immediate, so the duplicate date is refused by setData
    // itself rather than on leaving.
    QVERIFY(!m_model->setData(cell(1, GasDate), QStringLiteral("2024-01-01")));
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).toInt(), Err::DuplicateValue);
    // The cell shows the refused date in display form, while the file still holds 2024-01-02.
    QCOMPARE(m_model->data(cell(1, GasDate)).toString(), QStringLiteral("1/1/2024"));

    // Leaving the row tries to save it again, and is refused again.
    QVERIFY(!m_model->makeCurrent(0));
    QCOMPARE(errors.size(), 2);
    QCOMPARE(rs().position(), 1);

    // Cancelling restores the stored date, and the row's mark goes back from editing to current.
    m_model->cancelPending();
    QCOMPARE(m_model->data(cell(1, GasDate)).toString(), QStringLiteral("1/2/2024"));
    QCOMPARE(m_model->headerData(1, Qt::Vertical).toString(), kCurrentMark);
    QVERIFY(m_model->makeCurrent(0));
    QCOMPARE(query(m_path, QStringLiteral("SELECT date FROM Gas ORDER BY date")),
             QStringList({"2024-01-01 00:00:00", "2024-01-02 00:00:00"}));
}

void TestDBGridModel::identicalRowsAreToldApart()
{
    // The first two rows are equal in every field, so the edit and the delete must reach the row
    // at the grid position given, not the first row with matching values.
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage, description) VALUES "
                                         "(500, 'same'), (500, 'same'), (600, 'other')")));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    QVERIFY(m_model->setData(cell(1, Description), QStringLiteral("edited")));
    QCOMPARE(query(m_path, QStringLiteral("SELECT Mileage, description FROM auto3 ORDER BY rowid")),
             QStringList({"500|same", "500|edited", "600|other"}));
    QVERIFY(m_model->removeRows(0, 1));
    QCOMPARE(query(m_path, QStringLiteral("SELECT Mileage, description FROM auto3 ORDER BY rowid")),
             QStringList({"500|edited", "600|other"}));
    // Two rows are left plus the new-row line, and the edited row moves up to index 0.
    QCOMPARE(m_model->rowCount(), 3);
    QCOMPARE(m_model->data(cell(0, Description)).toString(), QStringLiteral("edited"));
}

void TestDBGridModel::rowDeletedElsewhereIsRefused_data()
{
    QTest::addColumn<bool>("editPending");
    QTest::newRow("deleted before the change") << false;
    QTest::newRow("deleted while a change is pending") << true;
}

void TestDBGridModel::rowDeletedElsewhereIsRefused()
{
    QFETCH(bool, editPending);
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage, description) VALUES (1, 'a'), (2, 'b'), (3, 'c')")));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    QCOMPARE(m_model->data(cell(1, Description)).toString(), QStringLiteral("b")); // read and cached
    // Puts row 1 in Edit mode before it is deleted elsewhere, so the refusal must also end that
    // pending edit.
    if (editPending) {
        GV_TRY(m_data->reposition(1));
        GV_TRY(rs().edit());
    }

    // A second data source on the same file deletes row 1 behind the grid's record set.
    DataSource other(QStringLiteral("Data4"));
    other.setDatabaseName(m_path);
    other.setRecordSource(QStringLiteral("auto3"));
    GV_TRY(other.refresh());
    GV_TRY(other.reposition(1));
    GV_TRY(other.requireRecordset().deleteCurrent());

    QSignalSpy errors(m_model.get(), &DBGridModel::errorOccurred);
    QVERIFY(!m_model->setData(cell(1, Description), QStringLiteral("x")));
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).toInt(), Err::RecordDeleted);
    QCOMPARE(query(m_path, QStringLiteral("SELECT Mileage, description FROM auto3 ORDER BY rowid")),
             QStringList({"1|a", "3|c"}));
    // The refusal ends any edit mode, and the lost row's cells show empty.
    QCOMPARE(rs().editMode(), Recordset::EditMode::None);
    QCOMPARE(m_model->data(cell(1, Description)).toString(), QString()); // shown as gone

    // The grid is not stuck on the lost row.
    QVERIFY(m_model->makeCurrent(2));
    QVERIFY(m_model->setData(cell(2, Description), QStringLiteral("still fine")));
    QCOMPARE(query(m_path, QStringLiteral("SELECT description FROM auto3 WHERE Mileage = 3")),
             QStringList({"still fine"}));
}

void TestDBGridModel::followsDataSource()
{
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (1), (2)")));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QCOMPARE(m_model->currentRecordRow(), 0);
    QCOMPARE(m_model->headerData(0, Qt::Vertical).toString(), kCurrentMark);
    QCOMPARE(m_model->headerData(1, Qt::Vertical).toString(), QString());
    // The new-row line's mark, shown while it is not current.
    QCOMPARE(m_model->headerData(2, Qt::Vertical).toString(), QStringLiteral("*"));

    // A new row begun elsewhere (the page's Add) is the new-row line, showing what is set.
    GV_TRY(rs().addNew());
    // addNew on the record set moves the current grid row to the new-row line, index 2.
    QCOMPARE(m_model->currentRecordRow(), 2);
    GV_TRY(rs().setValue(QStringLiteral("Mileage"), Value(std::int32_t(3))));
    GV_TRY(rs().update());
    // After update, the saved row stays at index 2 with a fresh line at 3, and the current row
    // stays on the saved row.
    QCOMPARE(m_model->rowCount(), 4);
    QCOMPARE(m_model->data(cell(2, Mileage)).toString(), QStringLiteral("3"));
    QCOMPARE(m_model->currentRecordRow(), 2);

    // A change written elsewhere shows.
    GV_TRY(rs().moveFirst());
    QCOMPARE(m_model->currentRecordRow(), 0);
    // Cleared so that only the dataChanged from this edit is counted.
    changed.clear();
    GV_TRY(rs().edit());
    GV_TRY(rs().setValue(QStringLiteral("Mileage"), Value(std::int32_t(10))));
    GV_TRY(rs().update());
    QVERIFY(!changed.isEmpty());
    QCOMPARE(m_model->data(cell(0, Mileage)).toString(), QStringLiteral("10"));

    GV_TRY(rs().deleteCurrent());
    // Deleting the current record through the record set arrives as one rowsRemoved starting at 0,
    // and the rows below move up.
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), 0);
    QCOMPARE(m_model->rowCount(), 3);
    QCOMPARE(m_model->data(cell(0, Mileage)).toString(), QStringLiteral("2"));

    // A row inserted straight into the file shows only after refresh, which the model reports as
    // one full reset.
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (4)")));
    GV_TRY(m_data->refresh());
    QCOMPARE(reset.size(), 1);
    QCOMPARE(m_model->rowCount(), 4);
    QCOMPARE(m_model->data(cell(2, Mileage)).toString(), QStringLiteral("4"));
}

void TestDBGridModel::recordSelectorMoveRepaintsBothRows_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("move");
    // Example: a jump from row 0 to the last of four rows tells rows 0 and 3. Moving next from row
    // 3 goes past the end and leaves no current grid row, so only row 3 is told. Add from row 1
    // moves to the new-row line at 4.
    QTest::addColumn<QList<int>>("told"); // rows whose record selector must be drawn anew
    QTest::newRow("next row") << 1 << "next" << QList<int>{1, 2};
    QTest::newRow("previous row") << 2 << "previous" << QList<int>{1, 2};
    QTest::newRow("jump") << 0 << "last" << QList<int>{0, 3};
    QTest::newRow("past the last row") << 3 << "next" << QList<int>{3};
    QTest::newRow("new row") << 1 << "add" << QList<int>{1, 4};
}

void TestDBGridModel::recordSelectorMoveRepaintsBothRows()
{
    // A view redraws only the record selectors it is told of: the row left keeps its mark
    // on screen unless it is told too.
    QFETCH(int, from);
    QFETCH(QString, move);
    QFETCH(QList<int>, told);
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (1), (2), (3), (4)")));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    // Places the record set on the starting row; its mark is checked before the spy starts, so
    // only the move's signals are caught.
    GV_TRY(m_data->reposition(from));
    QCOMPARE(m_model->headerData(from, Qt::Vertical).toString(), kCurrentMark);
    QSignalSpy header(m_model.get(), &QAbstractItemModel::headerDataChanged);
    // Any move name other than next, previous or last begins a new row.
    if (move == QLatin1String("next"))
        GV_TRY(rs().moveNext());
    else if (move == QLatin1String("previous"))
        GV_TRY(rs().movePrevious());
    else if (move == QLatin1String("last"))
        GV_TRY(rs().moveLast());
    else
        GV_TRY(rs().addNew());
    for (int row : told) {
        // A vertical headerDataChanged covers the row when the row lies within its first-to-last
        // range, so one signal spanning both rows also passes.
        const bool covered = std::any_of(header.cbegin(), header.cend(), [row](const QList<QVariant> &args) {
            return args.at(0).value<Qt::Orientation>() == Qt::Vertical && args.at(1).toInt() <= row
                && row <= args.at(2).toInt();
        });
        QVERIFY2(covered, qPrintable(QStringLiteral("row %1").arg(row)));
        // Each told row shows the current mark exactly when it is the current row, so the row left
        // must lose it.
        QCOMPARE(m_model->headerData(row, Qt::Vertical).toString() == kCurrentMark,
                 row == m_model->currentRecordRow());
    }
}

void TestDBGridModel::deletesOnlyWhenAllowed()
{
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (1), (2), (3)")));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    m_model->setAllowDelete(false);
    // Refused while deleting is off, and nothing is deleted.
    QVERIFY(!m_model->removeRows(1, 1));
    m_model->setAllowDelete(true);
    QVERIFY(!m_model->removeRows(3, 1)); // the new-row line is no row
    // Deletes grid rows 1 and 2; the file keeps 1, and the grid shows one row plus the new-row
    // line.
    QVERIFY(m_model->removeRows(1, 2));
    QCOMPARE(query(m_path, QStringLiteral("SELECT Mileage FROM auto3")), QStringList({"1"}));
    QCOMPARE(m_model->rowCount(), 2);
}

void TestDBGridModel::deletingScatteredRows_data()
{
    // Rows are grid indexes before the delete, and the record set starts on row 5. current is
    // where it ends: the new index of the first surviving row below the lowest deleted one. When
    // none survives below it, current is the count of rows left. Example: deleting 4, 5 and 3
    // leaves three rows and position 3. A row picked twice is deleted once.
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("current");
    QTest::newRow("one row") << QList<int>{1} << QStringList{"1", "3", "4", "5", "6"} << 1;
    QTest::newRow("every other row") << QList<int>{0, 2, 4} << QStringList{"2", "4", "6"} << 0;
    QTest::newRow("runs, picked in any order") << QList<int>{5, 0, 3, 1} << QStringList{"3", "5"} << 0;
    QTest::newRow("to the end") << QList<int>{4, 5, 3} << QStringList{"1", "2", "3"} << 3;
    QTest::newRow("a row picked twice") << QList<int>{2, 2} << QStringList{"1", "2", "4", "5", "6"} << 2;
}

void TestDBGridModel::deletingScatteredRows()
{
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, left);
    QFETCH(int, current);
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (1), (2), (3), (4), (5), (6)")));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    GV_TRY(m_data->reposition(5));
    QVERIFY(m_model->deleteRows(std::vector<int>(rows.begin(), rows.end())));
    QCOMPARE(query(m_path, QStringLiteral("SELECT Mileage FROM auto3 ORDER BY rowid")), left);
    // The grid shows what the file holds, row for row, and marks the row that followed the
    // first one deleted (none when that was the last row).
    QCOMPARE(m_model->rowCount(), static_cast<int>(left.size()) + 1);
    QStringList shown;
    for (int r = 0; r < static_cast<int>(left.size()); ++r)
        shown << m_model->data(cell(r, Mileage)).toString();
    QCOMPARE(shown, left);
    QCOMPARE(rs().position(), current);
    // At a position past the last row, no grid row is current, and the new-row line is not marked.
    QCOMPARE(m_model->currentRecordRow(), current < static_cast<int>(left.size()) ? current : -1);
}

void TestDBGridModel::deletingRowsWithAChangePending_data()
{
    // The trigger created below refuses any update setting Mileage to 13. A pending change on a
    // deleted row goes with it, even 13. A change on a surviving row is saved first, and a refused
    // save stops the delete. Example: 99 typed on row 0, then deleting rows 2 and 3, leaves 99 and
    // 2.
    QTest::addColumn<int>("pendingRow"); // its Mileage changed, not yet saved
    QTest::addColumn<int>("typed");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<bool>("refused");
    QTest::newRow("change on a deleted row goes with it") << 1 << 99 << QList<int>{2, 1} << QStringList{"1", "4"} << false;
    QTest::newRow("even one the file would refuse") << 1 << 13 << QList<int>{1, 2} << QStringList{"1", "4"} << false;
    QTest::newRow("change elsewhere is saved first") << 0 << 99 << QList<int>{2, 3} << QStringList{"99", "2"} << false;
    QTest::newRow("refused change elsewhere stops the delete")
        << 0 << 13 << QList<int>{2, 3} << QStringList{"1", "2", "3", "4"} << true;
}

void TestDBGridModel::deletingRowsWithAChangePending()
{
    QFETCH(int, pendingRow);
    QFETCH(int, typed);
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, stored);
    QFETCH(bool, refused);
    // The trigger makes SQLite itself refuse an update to 13, so this refusal does not come from
    // the model's own checks.
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (1), (2), (3), (4);"
                                         "CREATE TRIGGER no13 BEFORE UPDATE ON auto3 WHEN new.Mileage = 13 "
                                         "BEGIN SELECT RAISE(ABORT, 'no 13'); END")));
    openGrid(QStringLiteral("auto3"), auto3Columns());
    QSignalSpy errors(m_model.get(), &DBGridModel::errorOccurred);
    GV_TRY(m_data->reposition(pendingRow));
    // Leaves Mileage changed and unsaved on pendingRow; the refused case later finds the record
    // set still in Edit mode.
    GV_TRY(m_data->setPendingValue(Mileage, Value(typed)));

    // deleteRows returns false exactly when saving the pending change is refused, and the file is
    // then left as seeded.
    QCOMPARE(m_model->deleteRows(std::vector<int>(rows.begin(), rows.end())), !refused);
    QCOMPARE(query(m_path, QStringLiteral("SELECT Mileage FROM auto3 ORDER BY rowid")), stored);
    QCOMPARE(m_model->rowCount(), static_cast<int>(stored.size()) + 1);
    QCOMPARE(errors.size(), refused ? 1 : 0);
    if (refused) {
        // The change stays pending for correction, its cell named.
        QCOMPARE(rs().editMode(), Recordset::EditMode::Edit);
        QCOMPARE(rs().value(Mileage), Value(typed));
        QCOMPARE(m_model->faultCell(), cell(pendingRow, Mileage));
    }
}

QTEST_MAIN(TestDBGridModel)
#include "tst_dbgridmodel.moc"
