#pragma once

#include "runtime/data/datasource.h"

#include <QComboBox>
#include <QPointer>

#include <vector>

namespace garvelo {

class TextPartBinder;

// A data-bound combo: a drop-down combo whose list holds one item per row of another data
// source (`RowSource`), in the order its record set delivers them, each showing the row's
// `ListField`. Its text part is bound like a text box to `DataField` of its own `DataSource`:
// picking an item hands that row's `BoundColumn` to the field, and text typed is written as
// typed (a text longer than the field holds is refused); the text part is bound by the same
// binder as a text box's (TextPartBinder). The list is filled when the row source's record
// set is replaced, when a row is added to, changed in or removed from it, and by refill(); a
// list that could not be read whole (another program held the file) is read again when it is
// next dropped down. The list drops down wide enough for its longest item. While its own
// record set is on a file that cannot be written, the text part is read-only and a pick from
// the list is put back.
class DBCombo : public QComboBox, public FieldBinding
{
    Q_OBJECT

public:
    explicit DBCombo(QWidget *parent = nullptr);
    ~DBCombo() override;

    void setRowSource(DataSource *source);
    DataSource *rowSource() const { return m_rowSource; }
    void setListField(const QString &field);
    QString listField() const { return m_listField; }
    void setBoundColumn(const QString &field);
    QString boundColumn() const { return m_boundColumn; }

    void setDataSource(DataSource *source);
    DataSource *dataSource() const;
    void setDataField(const QString &field);
    QString dataField() const;

    // Fills the list anew from the row source's rows; empty when it has no record set or no
    // such field. What the user typed is kept.
    void refill();

    // Shows the current row's value anew, forgetting any change.
    void showCurrent();

    QString boundField() const override { return dataField(); }
    bool isModified() const override;
    Value editedValue(const ColumnInfo &column) const override;
    void focusForCorrection() override;

    void showPopup() override;

private:
    // Follows the rows of the row source's record set in use.
    void followRowSource();

    QPointer<DataSource> m_rowSource;
    std::vector<QMetaObject::Connection> m_rowConnections;
    QString m_listField;
    QString m_boundColumn;
    bool m_listIncomplete = false;
    TextPartBinder *m_binder;
};

} // namespace garvelo
