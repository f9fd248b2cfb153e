#include "dbgridmodel.h"

#include "busyrowretry.h"

#include <QLocale>

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace garvelo {

namespace {

const QString kCurrentMark = QStringLiteral("\u25B6"); // the current row
const QString kEditingMark = QStringLiteral("\u270E"); // the current row, changed and not yet saved
const QString kNewRowMark = QStringLiteral("*");       // the line for a new row

// The most of a text a cell shows: wider than any column on any screen, and short enough that
// laying it out and eliding it costs no more than an ordinary value. A text another program
// made megabytes long would otherwise be laid out whole on every paint.
constexpr qsizetype kLongestShownText = 1000;
// The most a cell's editor holds (a line edit's own limit); a longer text would be cut in the
// editor and stored cut, so such a cell is not edited in place.
constexpr qsizetype kLongestEditableText = 32767;

QString shownPrefix(const QString &text)
{
    if (text.size() <= kLongestShownText)
        return text;
    qsizetype n = kLongestShownText;
    if (text.at(n - 1).isHighSurrogate())
        --n; // never half a character
    return text.left(n) + QChar(0x2026);
}

bool tooLongToEdit(const Value &value)
{
    return value.is<QString>() && value.get<QString>().size() > kLongestEditableText;
}

// How long rows that could not be read (another program holds the file) wait before they are
// asked for again.
constexpr std::chrono::milliseconds kRetryUnread{1000};

Qt::Alignment alignmentOf(ColumnAlignment a)
{
    switch (a) {
    case ColumnAlignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ColumnAlignment::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case ColumnAlignment::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

} // namespace

DBGridModel::DBGridModel(QObject *parent)
    : QAbstractTableModel(parent), m_retry(new BusyRowRetry(kRetryUnread, this))
{
    connect(m_retry, &BusyRowRetry::retryDue, this, &DBGridModel::onRetryDue);
}

DBGridModel::~DBGridModel() = default;

void DBGridModel::setDataSource(DataSource *source)
{
    if (m_source == source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    onRecordsetAboutToBeReplaced();
    m_source = source;
    if (source) {
        connect(source, &DataSource::recordsetAboutToBeReplaced, this, &DBGridModel::onRecordsetAboutToBeReplaced);
        connect(source, &DataSource::recordsetReplaced, this, &DBGridModel::onRecordsetReplaced);
        connect(source, &QObject::destroyed, this, [this] {
            onRecordsetAboutToBeReplaced();
            onRecordsetReplaced();
        });
    }
    onRecordsetReplaced();
}

void DBGridModel::followRecordset()
{
    for (const QMetaObject::Connection &c : m_recordsetConnections)
        disconnect(c);
    m_recordsetConnections.clear();
    const Recordset *rs = recordset();
    if (!rs)
        return;
    m_recordsetConnections = {
        connect(rs, &Recordset::currentChanged, this, &DBGridModel::onCurrentChanged),
        connect(rs, &Recordset::editModeChanged, this, &DBGridModel::onEditModeChanged),
        connect(rs, &Recordset::rowChanged, this, &DBGridModel::onRowChanged),
        connect(rs, &Recordset::rowInserted, this, &DBGridModel::onRowInserted),
        connect(rs, &Recordset::rowRemoved, this, &DBGridModel::onRowRemoved),
        connect(rs, &Recordset::rowsRemoved, this, &DBGridModel::onRowsRemoved),
        // A value set in the pending row by a bound box shows in the grid's row at once.
        connect(rs, &Recordset::pendingValueChanged, this, [this] { rowDataChanged(currentRecordRow()); }),
    };
}

void DBGridModel::setColumns(std::vector<DBGridColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    resolveFields();
    endResetModel();
}

void DBGridModel::setAllowAddNew(bool allow)
{
    if (allow == m_allowAddNew)
        return;
    const bool lineShown = newRowLine() >= 0;
    const bool lineWanted = allow && isWritable();
    if (lineShown == lineWanted) {
        m_allowAddNew = allow;
    } else if (lineWanted) {
        beginInsertRows(QModelIndex(), m_rows, m_rows);
        m_allowAddNew = allow;
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), m_rows, m_rows);
        m_allowAddNew = allow;
        endRemoveRows();
    }
}

void DBGridModel::setAllowUpdate(bool allow)
{
    m_allowUpdate = allow;
}

const Recordset *DBGridModel::recordset() const
{
    return m_source ? m_source->recordset() : nullptr;
}

bool DBGridModel::isWritable() const
{
    const Recordset *rs = recordset();
    return rs && rs->database() && !rs->database()->isReadOnly();
}

int DBGridModel::newRowLine() const
{
    return m_allowAddNew && isWritable() ? m_rows : -1;
}

int DBGridModel::currentRecordRow() const
{
    const Recordset *rs = recordset();
    if (!rs)
        return -1;
    if (rs->editMode() == Recordset::EditMode::AddNew)
        return newRowLine();
    return rs->hasCurrentRow() && rs->position() < m_rows ? rs->position() : -1;
}

int DBGridModel::fieldOf(int column) const
{
    return column >= 0 && column < static_cast<int>(m_fields.size()) ? m_fields[static_cast<size_t>(column)] : -1;
}

bool DBGridModel::isPendingRow(int row) const
{
    const Recordset *rs = recordset();
    if (!rs || row < 0)
        return false;
    switch (rs->editMode()) {
    case Recordset::EditMode::Edit:
        return row == rs->position();
    case Recordset::EditMode::AddNew:
        return row == newRowLine();
    case Recordset::EditMode::None:
        break;
    }
    return false;
}

Value DBGridModel::valueAt(int row, int field) const
{
    const Recordset *rs = recordset();
    if (!rs || field < 0)
        return {};
    if (isPendingRow(row))
        return rs->value(field);
    if (row >= m_rows)
        return {};
    const std::vector<Value> values = rs->rowAt(row);
    return static_cast<size_t>(field) < values.size() ? values[static_cast<size_t>(field)] : Value();
}

std::optional<Value> DBGridModel::shownValue(int row, int field) const
{
    if (m_retry->isHolding() && field >= 0 && !isPendingRow(row) && row < m_rows) {
        m_retry->noteUnread(row);
        return std::nullopt;
    }
    try {
        return valueAt(row, field);
    } catch (const RuntimeError &) {
        // Another program holds the file past the busy timeout, or it cannot be read at all.
        // Nothing of this row is kept, and no other row is read until the retry.
        if (const Recordset *rs = recordset())
            rs->forgetRow(row);
        m_retry->noteUnread(row);
        return std::nullopt;
    }
}

void DBGridModel::retryUnreadRowsLater()
{
    m_retry->scheduleRetry();
    // The keys of large record sets not read yet are read now that the first rows show.
    Recordset::completeKeysSoon();
}

void DBGridModel::onRetryDue(int first, int last)
{
    last = std::min(last, rowCount() - 1);
    if (first >= 0 && first <= last && columnCount() > 0)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}

bool DBGridModel::isReadable(const QModelIndex &cell) const
{
    if (!cell.isValid() || cell == m_refusedCell)
        return cell.isValid();
    return shownValue(cell.row(), fieldOf(cell.column())).has_value();
}

void DBGridModel::resolveFields()
{
    m_fields.clear();
    const Recordset *rs = recordset();
    for (const DBGridColumn &c : m_columns)
        m_fields.push_back(rs ? rs->fieldIndex(c.dataField) : -1);
}

int DBGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_rows + (newRowLine() >= 0 ? 1 : 0);
}

int DBGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DBGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        if (index == m_refusedCell)
            return m_refusedText;
        const std::optional<Value> value = shownValue(index.row(), fieldOf(index.column()));
        if (!value)
            return {};
        const QString text = displayText(*value, QLocale());
        return role == Qt::DisplayRole ? shownPrefix(text) : text;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentOf(m_columns[static_cast<size_t>(index.column())].alignment));
    default:
        return {};
    }
}

const QStringList &DBGridModel::recordSelectorMarks()
{
    static const QStringList marks = {kCurrentMark, kEditingMark, kNewRowMark};
    return marks;
}

QVariant DBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < columnCount())
            return m_columns[static_cast<size_t>(section)].caption;
        return {};
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (role != Qt::DisplayRole)
        return {};
    if (m_refusedCell.isValid() && section == m_refusedCell.row())
        return kEditingMark;
    if (section == currentRecordRow()) {
        const Recordset *rs = recordset();
        return rs->editMode() != Recordset::EditMode::None && rs->isDirty() ? kEditingMark : kCurrentMark;
    }
    if (section == newRowLine())
        return kNewRowMark;
    return QString();
}

Qt::ItemFlags DBGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (fieldOf(index.column()) < 0 || !isWritable())
        return f;
    if (index.row() == newRowLine() ? m_allowAddNew : m_allowUpdate) {
        const std::optional<Value> value =
            index.row() < m_rows && index != m_refusedCell ? shownValue(index.row(), fieldOf(index.column())) : std::nullopt;
        if (!value || !tooLongToEdit(*value))
            f |= Qt::ItemIsEditable;
    }
    return f;
}

bool DBGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    m_faultCell = QPersistentModelIndex();
    const Recordset *rs = recordset();
    const int field = fieldOf(index.column());
    const QString text = value.toString();
    try {
        // The cell's own text handed back is no change, whether or not it reads back as the
        // same value (a date shown in a locale's short form, text of spaces alone).
        if (index != m_refusedCell && text == displayText(valueAt(index.row(), field), QLocale()))
            return true;
    } catch (const RuntimeError &e) {
        refuse(e, index);
        return false;
    }
    Value typed;
    try {
        typed = parseUserText(rs->fields()[static_cast<size_t>(field)], text, QLocale());
    } catch (const RuntimeError &e) {
        if (m_refusedCell.isValid() && m_refusedCell != index)
            clearRefusedText();
        m_refusedCell = index;
        m_refusedText = text;
        refuse(e, index);
        return false;
    }
    if (index == m_refusedCell)
        clearRefusedText();
    try {
        writeCell(index.row(), field, typed);
    } catch (const RuntimeError &e) {
        refuse(e, faultOfPendingRow(index));
        return false;
    }
    return true;
}

void DBGridModel::writeCell(int row, int field, const Value &typed)
{
    const Recordset &rs = m_source->requireRecordset();
    const bool pending = isPendingRow(row);
    if (row == newRowLine()) {
        // A new row waits in the pending buffer until the user leaves its line, so that its
        // fields can be typed in any order; an empty cell starts no row.
        if (valueAt(row, field) == typed)
            return;
        if (!pending) {
            m_source->saveIfChanged();
            m_source->addNew();
        }
        m_source->setPendingValue(field, typed);
        m_newRowTypedHere = true;
        rowDataChanged(row);
        return;
    }
    // Nothing changed, nothing to write; a changed pending row is tried again.
    if (valueAt(row, field) == typed && !(pending && rs.isDirty()))
        return;
    if (!pending)
        m_source->reposition(row);
    m_source->setPendingValue(field, typed);
    m_source->update();
}

QModelIndex DBGridModel::faultOfPendingRow(const QModelIndex &otherwise) const
{
    // The cell of the field the engine named, on the row still pending.
    const Recordset *rs = recordset();
    const int row = currentRecordRow();
    for (int c = 0; rs && row >= 0 && rs->faultField() >= 0 && c < columnCount(); ++c) {
        if (fieldOf(c) == rs->faultField())
            return index(row, c);
    }
    return otherwise;
}

void DBGridModel::refuse(const RuntimeError &error, const QModelIndex &cell)
{
    const Recordset *rs = recordset();
    if (rs && error.number() == Err::RecordDeleted) {
        // Nothing left to correct: the row is gone from the table.
        if (rs->editMode() == Recordset::EditMode::Edit)
            m_source->cancelUpdate();
        if (cell.isValid() && cell.row() < m_rows)
            rs->forgetRow(cell.row());
    }
    if (cell.isValid())
        rowDataChanged(cell.row());
    rowDataChanged(currentRecordRow());
    m_faultCell = cell;
    emit errorOccurred(error.number(), error.description());
}

void DBGridModel::rowDataChanged(int row)
{
    if (row >= 0 && row < rowCount() && columnCount() > 0) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, row, row);
    }
}

void DBGridModel::clearRefusedText()
{
    if (!m_refusedCell.isValid())
        return;
    const int row = m_refusedCell.row();
    m_refusedCell = QPersistentModelIndex();
    m_refusedText.clear();
    rowDataChanged(row);
}

void DBGridModel::revertCell(const QModelIndex &cell)
{
    if (cell.isValid() && cell == m_refusedCell)
        clearRefusedText();
}

bool DBGridModel::makeCurrent(int row)
{
    const Recordset *rs = recordset();
    if (!rs || row < 0 || row >= rowCount())
        return false;
    if (m_refusedCell.isValid() && m_refusedCell.row() != row) {
        // Text that did not convert waits in its cell: the grid stays on that row until it is
        // corrected or reverted (the refusal has been signalled already).
        m_faultCell = m_refusedCell;
        return false;
    }
    try {
        if (row == newRowLine()) {
            if (rs->editMode() == Recordset::EditMode::Edit)
                m_source->saveIfChanged();
        } else if (row != rs->position() || rs->editMode() == Recordset::EditMode::AddNew) {
            m_source->reposition(row);
        }
    } catch (const RuntimeError &e) {
        refuse(e, faultOfPendingRow(QModelIndex()));
        return false;
    }
    m_faultCell = QPersistentModelIndex();
    return true;
}

bool DBGridModel::saveNewRow()
{
    const Recordset *rs = recordset();
    if (!rs || rs->editMode() != Recordset::EditMode::AddNew || newRowLine() < 0)
        return true;
    if (m_refusedCell.isValid()) {
        m_faultCell = m_refusedCell;
        return false;
    }
    try {
        m_source->saveIfChanged();
    } catch (const RuntimeError &e) {
        refuse(e, faultOfPendingRow(QModelIndex()));
        return false;
    }
    m_faultCell = QPersistentModelIndex();
    return true;
}

bool DBGridModel::cancelPending()
{
    const Recordset *rs = recordset();
    bool dropped = m_refusedCell.isValid();
    clearRefusedText();
    // Only what was typed here: an entry begun elsewhere (a page's Add, its boxes) is not
    // the grid's to drop.
    const bool typedHere = rs && (rs->editMode() == Recordset::EditMode::Edit || m_newRowTypedHere);
    if (typedHere) {
        m_source->cancelUpdate();
        dropped = true;
    }
    m_faultCell = QPersistentModelIndex();
    return dropped;
}

bool DBGridModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count < 1 || row < 0 || row + count > m_rows)
        return false;
    std::vector<int> rows(static_cast<size_t>(count));
    std::iota(rows.begin(), rows.end(), row);
    return deleteRows(rows);
}

bool DBGridModel::deleteRows(const std::vector<int> &rows)
{
    if (!canDelete() || rows.empty()
        || std::any_of(rows.begin(), rows.end(), [this](int r) { return r < 0 || r >= m_rows; }))
        return false;
    // Deleting is the user's explicit word: text typed that did not convert goes with it.
    clearRefusedText();
    try {
        m_source->deleteRows(rows);
    } catch (const RuntimeError &e) {
        const QString what = rows.size() == 1 ? QStringLiteral("The row was not deleted.")
                                              : QStringLiteral("None of the %1 rows was deleted.").arg(rows.size());
        // A changed row pending elsewhere, refused as it was saved first, is the one to
        // correct; otherwise the first of the rows.
        const Recordset *rs = recordset();
        const int pending = rs && rs->editMode() != Recordset::EditMode::None && rs->isDirty() ? currentRecordRow() : -1;
        const int first = pending >= 0 ? pending : *std::min_element(rows.begin(), rows.end());
        refuse(RuntimeError(e.number(), what + u' ' + e.description(), e.detail()), faultOfPendingRow(index(first, 0)));
        return false;
    }
    m_faultCell = QPersistentModelIndex();
    return true;
}

// ---- following the data source -----------------------------------------------------------

void DBGridModel::onRecordsetAboutToBeReplaced()
{
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void DBGridModel::onRecordsetReplaced()
{
    if (!m_resetting)
        beginResetModel();
    m_resetting = false;
    followRecordset();
    resolveFields();
    const Recordset *rs = recordset();
    m_rows = rs ? rs->recordCount() : 0;
    m_markedRow = -1;
    m_faultCell = QPersistentModelIndex();
    m_refusedCell = QPersistentModelIndex();
    m_refusedText.clear();
    m_newRowTypedHere = false;
    m_retry->clear();
    endResetModel();
    onCurrentChanged();
}

void DBGridModel::onCurrentChanged()
{
    const int now = currentRecordRow();
    // The record selector leaves the row marked before and marks the current one; a step to
    // the next or previous row (a walk over every row) is one change of the two together.
    int first = now, last = now;
    if (now != m_markedRow) {
        const int before = m_markedRow;
        m_markedRow = now;
        if (before >= 0 && before < rowCount()) {
            if (now >= 0 && std::abs(now - before) == 1) {
                first = std::min(before, now);
                last = std::max(before, now);
            } else {
                emit headerDataChanged(Qt::Vertical, before, before);
            }
        }
        // Moved elsewhere by other means (a button, another control): refused text stays behind.
        if (m_refusedCell.isValid() && m_refusedCell.row() != now)
            clearRefusedText();
    }
    if (now >= 0)
        emit headerDataChanged(Qt::Vertical, first, last);
    emit currentRecordChanged(now);
}

void DBGridModel::onEditModeChanged()
{
    // The pending values shown in the current row or the new-row line come or go.
    const Recordset *rs = recordset();
    if (!rs || rs->editMode() != Recordset::EditMode::AddNew)
        m_newRowTypedHere = false;
    if (!rs)
        return;
    rowDataChanged(rs->hasCurrentRow() ? rs->position() : -1);
    rowDataChanged(newRowLine());
}

void DBGridModel::onRowChanged(int row)
{
    if (row < m_rows)
        rowDataChanged(row);
}

void DBGridModel::onRowInserted(int row)
{
    if (row == m_rows && newRowLine() >= 0) {
        // The new-row line has become this row; a fresh line follows it, so that a view's
        // current cell stays on the row just added.
        beginInsertRows(QModelIndex(), row + 1, row + 1);
        ++m_rows;
        endInsertRows();
        rowDataChanged(row);
        rowDataChanged(row + 1);
        return;
    }
    beginInsertRows(QModelIndex(), row, row);
    ++m_rows;
    endInsertRows();
}

void DBGridModel::onRowRemoved(int row)
{
    onRowsRemoved(row, row);
}

void DBGridModel::onRowsRemoved(int first, int last)
{
    if (first < 0 || last < first || last >= m_rows)
        return;
    beginRemoveRows(QModelIndex(), first, last);
    m_rows -= last - first + 1;
    if (m_markedRow >= first && m_markedRow <= last)
        m_markedRow = -1;
    else if (m_markedRow > last)
        m_markedRow -= last - first + 1;
    endRemoveRows();
}

} // namespace garvelo
