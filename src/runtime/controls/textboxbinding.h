#pragma once

#include "runtime/data/datasource.h"

#include <QObject>

class QComboBox;
class QLineEdit;

namespace garvelo {

class TextPartBinder;

// Binds a text box (or the text part of an editable combo box) to a field of a data source:
// it shows the field of the current row in its default text, shows it anew whenever the
// current row changes, and hands what the user typed to the data source's next Update. Text
// that does not convert to the field's type is refused with the engine's error, and stays in
// the box for correction. While the record set is on a file that cannot be written the box
// is read-only (and a pick from a combo's list is put back), since nothing typed could ever be
// saved. The binding belongs to its box. (TextPartBinder does the work; a data-bound combo
// binds its text part through the same binder.)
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
    DataSource *dataSource() const;
    void setDataField(const QString &field);
    QString dataField() const;

    QLineEdit *box() const;
    // Shows the current row's value anew (or empty), forgetting any change.
    void showCurrent();

    QString boundField() const override { return dataField(); }
    bool isModified() const override;
    Value editedValue(const ColumnInfo &column) const override;
    void focusForCorrection() override;

private:
    TextPartBinder *m_binder;
};

} // namespace garvelo
