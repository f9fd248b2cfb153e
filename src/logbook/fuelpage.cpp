#include "fuelpage.h"

#include "handlers.h"
#include "logbooksources.h"
#include "pagecontrols.h"
#include "selecttoend.h"

#include "runtime/controls/dbgrid.h"
#include "runtime/controls/dbgridmodel.h"
#include "runtime/controls/dbgridview.h"
#include "runtime/controls/picturebox.h"
#include "runtime/controls/textbox.h"
#include "runtime/controls/twips.h"
#include "runtime/dialogs/messagebox.h"

#include <QGuiApplication>
#include <QPushButton>

#include <limits>
#include <optional>
#include <vector>

namespace garvelo::logbook {

std::int32_t PrevMileage = 0;

namespace {

constexpr int Overflow = 6;
constexpr int DivisionByZero = 11;
constexpr int InvalidUseOfNull = 94;

// A field's value used as a whole number: an empty field cannot be.
std::int32_t asLong(const Value &value)
{
    if (value.is<std::int32_t>())
        return value.get<std::int32_t>();
    if (value.isNull())
        throw RuntimeError(InvalidUseOfNull, QStringLiteral("An empty field cannot be used as a number."));
    throw RuntimeError(Err::TypeMismatch, QStringLiteral("The field does not hold a whole number."));
}

// (Mileage - LastMileage) / Gallons, divided in double precision. Empty when any of the three
// is empty; a difference outside the whole-number range and a division by zero fail.
Value milesPerGallon(const Value &mileage, const Value &lastMileage, const Value &gallons)
{
    if (mileage.isNull() || lastMileage.isNull() || gallons.isNull())
        return Value();
    const std::int64_t distance = std::int64_t{asLong(mileage)} - asLong(lastMileage);
    if (distance < std::numeric_limits<std::int32_t>::min() || distance > std::numeric_limits<std::int32_t>::max())
        throw RuntimeError(Overflow, QStringLiteral("The distance is too large."));
    const std::int32_t g = asLong(gallons);
    if (g == 0)
        throw RuntimeError(DivisionByZero, QStringLiteral("The gallons are 0."));
    return Value(static_cast<double>(distance) / g);
}

// The window shows a busy cursor while the fuel entries are recomputed.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace

FuelPage::FuelPage(PictureBox *Picture2, LogbookSources &sources)
    : QObject(Picture2), m_picture(Picture2), m_sources(sources)
{
    DataSource &data2 = sources.Data2;

    Command3 = createButton(Picture2, "Command3", QStringLiteral("Add"));
    placeInTwips(Command3, 945, 135, 950, 300);

    Text5 = createBoundBox(Picture2, "Text5", data2, QStringLiteral("Date"));
    placeInTwips(Text5, 945, 630, 915, 285);
    Text6 = createBoundBox(Picture2, "Text6", data2, QStringLiteral("Mileage"));
    placeInTwips(Text6, 1890, 630, 780, 285);
    Text7 = createBoundBox(Picture2, "Text7", data2, QStringLiteral("Gallons"));
    placeInTwips(Text7, 2700, 630, 780, 285);
    Text8 = createBoundBox(Picture2, "Text8", data2, QStringLiteral("CostPerGallon"));
    placeInTwips(Text8, 3510, 630, 1185, 285);
    for (TextBox *box : {Text6, Text7, Text8})
        selectToEndOnFocus(box);

    Command4 = createButton(Picture2, "Command4", QStringLiteral("Save"));
    placeInTwips(Command4, 4770, 630, 690, 300);
    Command4->setEnabled(false);

    GridSettings settings;
    settings.allowRowSizing = false;
    settings.rowDivider = DividerStyle::ForeColor;
    DBGrid2 = createGrid(Picture2, "DBGrid2", data2, settings, {
        {QStringLiteral("Date"), QStringLiteral("date"), 645, ColumnAlignment::Right},
        {QStringLiteral("Mileage"), QStringLiteral("Mileage"), 795, ColumnAlignment::Right},
        {QStringLiteral("Gallons"), QStringLiteral("Gallons"), 795, ColumnAlignment::Right},
        {QStringLiteral("Cost Per Gallon"), QStringLiteral("CostPerGallon"), 1245, ColumnAlignment::Right},
        {QStringLiteral("Last Mileage"), QStringLiteral("LastMileage"), 1095, ColumnAlignment::Right},
        {QStringLiteral("MPG"), QStringLiteral("MPG"), 495, ColumnAlignment::Right},
    });
    placeInTwips(DBGrid2, 900, 1035, 5640, 1860);

    connect(Command3, &QPushButton::clicked, this, &FuelPage::Command3Click);
    connect(Command4, &QPushButton::clicked, this, &FuelPage::Command4Click);
}

QWidget *FuelPage::window() const
{
    return m_picture->window();
}

void FuelPage::updateData2()
{
    m_sources.Data2.update();
}

void FuelPage::refreshData4()
{
    DataSource &data4 = m_sources.Data4;
    if (Recordset *writer = m_sources.Data2.recordset())
        data4.adopt(data4.stage(data4.databaseName(), writer->database(), writer));
    else
        data4.refresh();
}

void FuelPage::refreshData2()
{
    DataSource &data2 = m_sources.Data2;
    if (Recordset *rs = data2.recordset())
        data2.adopt(data2.stage(data2.databaseName(), rs->database()));
    else
        data2.refresh();
}

void FuelPage::Command3Click()
{
    DataSource &data2 = m_sources.Data2;
    if (gridHoldsRefusedValue(DBGrid2))
        return;
    try {
        requireOpenLogbook(data2);
        // Changes typed on the entry shown are kept before the new entry begins.
        data2.saveIfChanged();
        data2.addNew();
    } catch (const RuntimeError &e) {
        reportRefusal(window(), data2, e);
        return;
    }
    Command3->setEnabled(false);
    Command4->setEnabled(true);
}

void FuelPage::Command4Click()
{
    if (gridHoldsRefusedValue(DBGrid2))
        return;
    std::optional<BusyCursor> busy;
    busy.emplace();

    resumeNext([this] { refreshData4(); });
    PrevMileage = 0;

    // The new entry and the recomputation are written together or not at all.
    std::optional<Database::Transaction> transaction;
    if (Recordset *writer = m_sources.Data2.recordset()) {
        std::shared_ptr<Database> db = writer->database();
        resumeNext([&] { transaction.emplace(*db); });
    }
    // Whether Data2 writes a new entry or a correction typed on the row shown, and which row:
    // either is put back as it was should the commit fail.
    bool addingEntry = false;
    int correctedRow = -1;
    if (const Recordset *rs = m_sources.Data2.recordset()) {
        addingEntry = rs->editMode() == Recordset::EditMode::AddNew;
        correctedRow = rs->position();
    }
    bool wroteEntry = false;
    try {
        updateData2();
        wroteEntry = true;
    } catch (const RuntimeError &e) {
        // No entry pending (another logbook was bound since Add): the rows of the logbook now
        // bound are recomputed all the same. Any other refusal keeps the entry for correction.
        if (e.number() != Err::UpdateWithoutAddNew) {
            transaction.reset();
            busy.reset();
            reportRefusal(window(), m_sources.Data2, e);
            return;
        }
    }
    // What was written, to be put back in the boxes should the commit fail.
    std::vector<Value> written;
    if (wroteEntry) {
        resumeNext([&] {
            const Recordset &rs = m_sources.Data2.requireRecordset();
            for (int f = 0; f < static_cast<int>(rs.fields().size()); ++f)
                written.push_back(rs.value(f));
        });
    }

    recomputeMileage();

    if (transaction) {
        try {
            transaction->commit();
        } catch (const RuntimeError &e) {
            // Rolled back: neither the entry nor the recomputation is stored. The entry goes
            // back into the boxes, still being added (or the correction onto its row, still
            // pending), so that Save can be tried again.
            transaction.reset();
            resumeNext([this] { refreshData2(); });
            if (wroteEntry)
                resumeNext([&] { addingEntry ? putBackEntry(written) : putBackCorrection(correctedRow, written); });
            busy.reset();
            msgBox(window(), e.description(), MsgBoxStyle::Critical, QStringLiteral("Garvelo"));
            if (wroteEntry)
                return;
        }
    }
    resumeNext([this] { refreshData2(); });
    Command3->setEnabled(true);
    Command4->setEnabled(false);
}

void FuelPage::putBackEntry(const std::vector<Value> &values)
{
    DataSource &data2 = m_sources.Data2;
    data2.addNew();
    for (int f = 0; f < static_cast<int>(values.size()); ++f) {
        if (!values[static_cast<size_t>(f)].isNull())
            data2.setPendingValue(f, values[static_cast<size_t>(f)]);
    }
}

void FuelPage::putBackCorrection(int row, const std::vector<Value> &values)
{
    DataSource &data2 = m_sources.Data2;
    data2.reposition(row);
    const Recordset &rs = data2.requireRecordset();
    for (int f = 0; f < static_cast<int>(values.size()); ++f) {
        if (rs.value(f) != values[static_cast<size_t>(f)])
            data2.setPendingValue(f, values[static_cast<size_t>(f)]);
    }
}

void FuelPage::recomputeMileage()
{
    DataSource &data4 = m_sources.Data4;
    auto gas = [&data4]() -> Recordset & { return data4.requireRecordset(); };
    // Field numbers are looked up by name once for the walk; a missing field fails each
    // statement that uses it.
    int lastMileage = -1;
    int mileage = -1;
    int gallons = -1;
    int mpg = -1;
    resumeNext([&] {
        lastMileage = gas().fieldIndex(QStringLiteral("LastMileage"));
        mileage = gas().fieldIndex(QStringLiteral("Mileage"));
        gallons = gas().fieldIndex(QStringLiteral("Gallons"));
        mpg = gas().fieldIndex(QStringLiteral("MPG"));
    });

    // Data4 was opened before the new entry was written; reading its keyset anew as it moves
    // to the first row takes that entry into the walk, in its place by date.
    resumeNext([&] { gas().requery(); });
    // The first row: its LastMileage is 0 and its MPG is left as it is.
    resumeNext([&] { gas().edit(); });
    resumeNext([&] { gas().setValue(lastMileage, Value(0)); });
    resumeNext([&] { PrevMileage = asLong(gas().value(mileage)); });
    resumeNext([&] { gas().update(); });
    resumeNext([&] { gas().moveNext(); });

    bool eof = true;
    while (resumeNext([&] { eof = gas().isEOF(); }) == 0 && !eof) {
        resumeNext([&] { gas().edit(); });
        resumeNext([&] { gas().setValue(lastMileage, Value(PrevMileage)); });
        // The quotient is stored rounded to the nearest whole number, halves away from zero.
        resumeNext([&] {
            Recordset &rs = gas();
            const Value reading = rs.value(mileage);
            const Value last = rs.value(lastMileage);
            rs.setValue(mpg, milesPerGallon(reading, last, rs.value(gallons)));
        });
        resumeNext([&] { gas().update(); });
        resumeNext([&] { PrevMileage = asLong(gas().value(mileage)); });
        resumeNext([&] { gas().moveNext(); });
    }
}

} // namespace garvelo::logbook
