#pragma once

#include "dbgridtypes.h"

#include "runtime/data/datasource.h"

#include <QAbstractTableModel>
#include <QPersistentModelIndex>
#include <QPointer>

#include <optional>
#include <vector>

namespace garvelo {

class BusyRowRetry;

// The rows of a data source's record set as a table: one row per key of the record set, read
// by its rowid only when a view asks for it, and, when adds are allowed, one empty line at the
// end in which a new row is typed. While a row is pending in the record set (an Edit, or an
// AddNew shown in the new-row line) the grid shows the pending values.
//
// Every change goes through the data source, so bound boxes follow it from the record set's
// signals. A cell typed in an existing row is written at once; a cell typed in the new-row
// line only fills the pending new row, which is written when the user leaves that line for
// another row (the data source saves a changed pending row before it moves). A refusal is
// never shown from here: it is signalled by errorOccurred(), the record set keeps the pending
// row, and faultCell() names the cell to correct. Text that does not convert never reaches the
// record set: the cell keeps showing it, and the grid does not leave its row, until it is
// corrected or reverted.
//
// On a file that cannot be written the grid offers no new-row line and takes no changes or
// deletes. A row that cannot be read just now (another program holds the file) shows empty
// and is asked for again a little later (BusyRowRetry, started by retryUnreadRowsLater() once
// the paint is over); nothing read while painting ever raises.
//
// A cell shows at most the first thousand characters of its text, followed by an ellipsis when
// there is more, so that a text of any length costs a paint no more than a short one; its edit
// text is the whole value. A text longer than a cell editor can hold is not edited in place.
class DBGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DBGridModel(QObject *parent = nullptr);
    ~DBGridModel() override;

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }

    void setColumns(std::vector<DBGridColumn> columns);
    const std::vector<DBGridColumn> &columns() const { return m_columns; }

    void setAllowAddNew(bool allow);
    bool allowAddNew() const { return m_allowAddNew; }
    void setAllowUpdate(bool allow);
    bool allowUpdate() const { return m_allowUpdate; }
    void setAllowDelete(bool allow) { m_allowDelete = allow; }
    bool allowDelete() const { return m_allowDelete; }

    // False when there is no record set, or it is on a file that cannot be written.
    bool isWritable() const;
    // Deletes are allowed and the file can be written.
    bool canDelete() const { return m_allowDelete && isWritable(); }

    // The line for a new row, or -1 when adds are not allowed, there is no record set or its
    // file cannot be written.
    int newRowLine() const;
    // The row the record selector marks as current (the new-row line while a new row is
    // pending), or -1.
    int currentRecordRow() const;

    // Makes `row` the data source's current row as the user picks it; the new-row line moves
    // nothing but saves a changed row pending elsewhere. False when refused (signalled).
    bool makeCurrent(int row);
    // Writes the new row pending in the new-row line, as leaving the line does; false when
    // refused (signalled). Nothing to write is no refusal.
    bool saveNewRow();
    // True while the new row pending in the new-row line holds a value typed in this grid
    // (not one begun elsewhere, as by a page's Add).
    bool hasNewRowTypedHere() const { return m_newRowTypedHere; }
    // Drops the pending Edit, or the new row typed in this grid, and any refused text; false
    // when there was none. An entry begun elsewhere (a page's Add) is left alone.
    bool cancelPending();
    // Forgets refused text typed into `cell`, which shows its value again.
    void revertCell(const QModelIndex &cell);
    // The cell holding text that did not convert, or invalid.
    QModelIndex refusedCell() const { return m_refusedCell; }
    // The cell the last refusal asks to correct; invalid after a success.
    QModelIndex faultCell() const { return m_faultCell; }
    // False when the cell's row cannot be read just now (it then shows empty, and must not be
    // edited as if it were).
    bool isReadable(const QModelIndex &cell) const;
    // Asks again, after a pause, for the rows that could not be read so far, and has the rest
    // of large record sets' keys read once the paint that asks is over.
    void retryUnreadRowsLater();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Every mark the record selector shows: the current row, the current row changed and not
    // yet saved, the line for a new row.
    static const QStringList &recordSelectorMarks();
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Takes the text typed into a cell. The text the cell shows, committed unchanged, changes
    // nothing. The new-row line fills the pending new row (AddNew, value; written when the
    // user leaves the line); any other row is changed at once (made current, Edit, value,
    // Update).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Deletes the rows together through the data source, when deletes are allowed: all of
    // them or, when one is refused, none (signalled). The new-row line is not a row to delete.
    bool deleteRows(const std::vector<int> &rows);
    // deleteRows() over a range of rows.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

signals:
    // A refused change, pick or delete: the engine's error number and its description.
    void errorOccurred(int number, const QString &description);
    // The data source's current row moved; `row` as currentRecordRow().
    void currentRecordChanged(int row);

private:
    // The record set, for reading only: every change goes through the data source.
    const Recordset *recordset() const;
    int fieldOf(int column) const;
    bool isPendingRow(int row) const;
    Value valueAt(int row, int field) const;
    // valueAt() for showing: nothing when the row cannot be read now.
    std::optional<Value> shownValue(int row, int field) const;
    void onRetryDue(int first, int last);
    void resolveFields();
    void followRecordset();
    QModelIndex faultOfPendingRow(const QModelIndex &otherwise) const;
    void refuse(const RuntimeError &error, const QModelIndex &cell);
    void clearRefusedText();
    void rowDataChanged(int row);
    void writeCell(int row, int field, const Value &typed);

    void onRecordsetAboutToBeReplaced();
    void onRecordsetReplaced();
    void onCurrentChanged();
    void onEditModeChanged();
    void onRowChanged(int index);
    void onRowInserted(int index);
    void onRowRemoved(int index);
    void onRowsRemoved(int first, int last);

    QPointer<DataSource> m_source;
    std::vector<DBGridColumn> m_columns;
    std::vector<int> m_fields; // record-set field of each column, or -1
    int m_rows = 0;            // the record set's rows as the views know them
    int m_markedRow = -1;
    bool m_allowAddNew = false;
    bool m_allowUpdate = false;
    bool m_allowDelete = false;
    QPersistentModelIndex m_faultCell;
    QPersistentModelIndex m_refusedCell;
    bool m_newRowTypedHere = false;
    QString m_refusedText;
    BusyRowRetry *m_retry;
    std::vector<QMetaObject::Connection> m_recordsetConnections;
    bool m_resetting = false;
};

} // namespace garvelo
