#pragma once

#include "recordset.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace garvelo {

// A control bound to one field of a data source: it shows the current row's value and hands
// back what the user changed.
class FieldBinding
{
public:
    virtual ~FieldBinding() = default;
    virtual QString boundField() const = 0;
    // True when the user changed the value shown since it was last loaded.
    virtual bool isModified() const = 0;
    // What the user entered, converted for the column; raises a run-time error when it does
    // not convert.
    virtual Value editedValue(const ColumnSpec &column) const = 0;
    // Shows the current row's value anew (or empty), forgetting any change.
    virtual void showCurrent() = 0;
    // Puts the keyboard focus on the control, so that a refused value can be corrected.
    virtual void focusForCorrection() {}
};

// A data source: a database name, a record source and the record set opened from them.
// Every bound control and grid follows its current row through its signals. It never shows
// a message itself: failures are raised to the caller.
class DataSource : public QObject
{
    Q_OBJECT

public:
    explicit DataSource(const QString &objectName = QString(), QObject *parent = nullptr);
    ~DataSource() override;

    // Design settings. Connect, Exclusive and ReadOnly stay as every source here uses them
    // ("Access", shared, not read-only).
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
    Staged stage(const QString &databaseName, std::shared_ptr<Database> db) const;
    // Puts a staged record set in use: its first row becomes current, and a row pending in
    // the previous record set is dropped.
    void adopt(Staged staged);

    // Opens the source anew from its settings. On failure the error is raised and the source
    // keeps the record set it had.
    void refresh();

    // The record set in use, or null before the first successful refresh.
    Recordset *recordset() const { return m_recordset.get(); }
    // The same, raising 91 when there is none.
    Recordset &requireRecordset() const;

    // ---- bound controls ----
    void addBinding(FieldBinding *binding);
    void removeBinding(FieldBinding *binding);
    // Hands what the user changed in bound controls to the record set's pending buffer,
    // starting an Edit of the current row where none is pending. The control whose value is
    // refused is remembered (bindingAtFault()) and the error raised.
    void commitBindings();
    // The bound control of the field the last refusal was about, if any.
    FieldBinding *bindingAtFault() const;
    // Makes `index` the current row as the user asks for it (a grid, a navigation): a
    // changed pending row is saved first, like any bound form; if that is refused the error
    // is raised and nothing moves.
    void reposition(int index);
    // Saves the pending row if the user changed anything in it (see reposition()).
    void saveIfChanged();


signals:
    // A new record set is in use (refresh or adopt), or the one in use was read anew.
    void recordsetReplaced();
    void currentChanged();
    void editModeChanged();
    void rowChanged(int index);
    void rowInserted(int index);
    void rowRemoved(int index);

private:
    void showCurrentInBindings();

    QString m_databaseName;
    QString m_recordSource;
    RecordsetType m_type = RecordsetType::Dynaset;
    std::unique_ptr<Recordset> m_recordset;
    std::vector<FieldBinding *> m_bindings;
    FieldBinding *m_faultBinding = nullptr;
};

} // namespace garvelo
