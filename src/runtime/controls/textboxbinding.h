#pragma once

#include "runtime/data/datasource.h"

#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QPointer>

namespace garvelo {

// Binds a text box (or the text part of an editable combo box) to a field of a data source:
// it shows the field of the current row in its default text, shows it anew whenever the
// current row changes, and hands what the user typed to the record set's next Update. Text
// that does not convert to the field's type is refused with the engine's error, and stays in
// the box for correction. While the record set is on a file that cannot be written the box
// is read-only (and a pick from a combo's list is put back), since nothing typed could ever be
// saved. The binding belongs to its box.
class TextBoxBinding : public QObject, public FieldBinding
{
    Q_OBJECT

public:
    explicit TextBoxBinding(QLineEdit *box);
    // Typing in the combo's text part and picking an item of its list both count as edits.
    explicit TextBoxBinding(QComboBox *combo);
    ~TextBoxBinding() override;

    // `DataSource` and `DataField`; the field is matched without regard to case.
    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    void setDataField(const QString &field);
    QString dataField() const { return m_field; }

    QLineEdit *box() const { return m_box; }

    QString boundField() const override { return m_field; }
    bool isModified() const override { return m_modified; }
    Value editedValue(const ColumnSpec &column) const override;
    void showCurrent() override;
    void focusForCorrection() override;

private:
    void onPendingValueChanged(int field);

    QPointer<QLineEdit> m_box;
    QPointer<QComboBox> m_combo;
    QPointer<DataSource> m_source;
    QString m_field;
    bool m_modified = false;
};

} // namespace garvelo
