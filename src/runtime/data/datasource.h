#pragma once

#include "recordset.h"

#include <QObject>

#include <memory>
#include <vector>

namespace garvelo {

// A control bound to one field of a data source. The data source asks it for what the user
// changed when it writes; the control itself follows the record set's signals to show the
// current or pending row.
class FieldBinding
{
public:
    virtual ~FieldBinding() = default;
    virtual QString boundField() const = 0;
    // True when the user changed the value shown since it was last loaded.
    virtual bool isModified() const = 0;
    // What the user entered, converted for the column; raises a run-time error when it does
    // not convert.
    virtual Value editedValue(const ColumnInfo &column) const = 0;
    // Puts the keyboard focus on the control, so that a refused value can be corrected.
    virtual void focusForCorrection() {}
};

// A data source: a database name, a record source and the record set opened from them.
//
// The road of a value runs downwards only: a bound control or grid hands what the user typed
// to the data source (update(), setPendingValue(), addNew(), ...), the data source to its
// record set, the record set to the engine. News comes back up as signals: the record set's
// own (current row, pending fields, rows written) and, from here, the replacing of the record
// set. Nothing here shows a message: failures are raised to the caller.
class DataSource : public QObject
{
    Q_OBJECT

public:
    explicit DataSource(const QString &objectName = QString(), QObject *parent = nullptr);
    ~DataSource() override;

    // Design settings. The connection is always shared and writable, as every source of the
    // program uses it; there is nothing to set for that.
    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name) { m_databaseName = name; }
    QString recordSource() const { return m_recordSource; }
    void setRecordSource(const QString &source) { m_recordSource = source; }
    RecordsetType recordsetType() const { return m_type; }
    void setRecordsetType(RecordsetType type) { m_type = type; }

    // A connection and record set opened from given settings but not yet in use, so that
    // several sources can be re-pointed all together or not at all.
    struct Staged
    {
        QString databaseName;
        std::unique_ptr<Recordset> recordset;
    };
    // Opens `databaseName` (a bare name is looked for in the current directory) with this
    // source's record source. Raises on any failure; the source itself is not touched.
    Staged stage(const QString &databaseName) const;
    // The same on a connection already open to `databaseName`, which several sources may share.
    // The keys of the record set in use, or else those of `alsoKeysetOf`, are taken rather
    // than read again when they are what a fresh read would give (Recordset::canTakeKeysOf()).
    Staged stage(const QString &databaseName, std::shared_ptr<Database> db,
                 const Recordset *alsoKeysetOf = nullptr) const;
    // Puts a staged record set in use: its first row becomes current, and a row pending in
    // the previous record set is dropped.
    void adopt(Staged staged);

    // Opens the source anew from its settings. On failure the error is raised and the source
    // keeps the record set it had; under an unchanged database name that is also the case
    // when the file there is no longer the one in use (deleted, moved or replaced). The
    // connection in use serves again when the name leads to its file (Database::canServeFor()).
    void refresh();

    // The record set in use, or null before the first successful refresh. Read from it
    // freely; change it through the data source.
    Recordset *recordset() const { return m_recordset.get(); }
    // The same, raising Err::ObjectNotSet when there is none.
    Recordset &requireRecordset() const;

    // ---- bound controls ----
    void addBinding(FieldBinding *binding);
    void removeBinding(FieldBinding *binding);
    // The bound control of the field the last refusal was about, if any.
    FieldBinding *bindingAtFault() const;

    // ---- writing ----
    // Update: hands what the user changed in the bound controls to the pending row (starting
    // an Edit of the current row where none is pending), then writes it. A refused value or
    // row raises the error and keeps everything typed; bindingAtFault() names the control.
    void update();
    // Writes the pending row if the user changed anything in it, through update(); nothing
    // pending and nothing typed is no error.
    void saveIfChanged();
    // Makes `index` the current row as the user asks for it (a grid, a navigation): a
    // changed pending row is saved first, like any bound form; if that is refused the error
    // is raised and nothing moves.
    void reposition(int index);
    // Begins a new row, which the bound controls and grids then show.
    void addNew();
    // Sets a field of the pending row, beginning an Edit of the current row when nothing is
    // pending (a grid cell typed into).
    void setPendingValue(int field, const Value &value);
    // Drops the pending row.
    void cancelUpdate();
    // Deletes the current row.
    void deleteCurrent();
    // Deletes the rows at `indexes` together, all or none (Recordset::deleteRows). A changed
    // row pending elsewhere is saved first, and if that is refused nothing is deleted; a
    // change pending on one of the rows themselves goes with them.
    void deleteRows(const std::vector<int> &indexes);

signals:
    // Another record set is about to take the place of the one in use (or of none).
    void recordsetAboutToBeReplaced();
    // A new record set is in use (refresh or adopt), or the one in use was read anew: follow
    // its signals from now on.
    void recordsetReplaced();

private:
    // Hands what the user changed in the bound controls to the pending row.
    void commitBindings();
    // Begins an Edit of the current row; a row deleted meanwhile is taken out of the keyset.
    void beginEdit(Recordset &rs);

    QString m_databaseName;
    QString m_recordSource;
    RecordsetType m_type = RecordsetType::Dynaset;
    std::unique_ptr<Recordset> m_recordset;
    std::vector<FieldBinding *> m_bindings;
    FieldBinding *m_faultBinding = nullptr;
};

} // namespace garvelo
