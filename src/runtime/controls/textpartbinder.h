#pragma once

#include "runtime/data/datasource.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <optional>

class QComboBox;
class QLineEdit;

namespace garvelo {

// The one binder of a text part to a field: a text box's text, or the text part of an
// editable combo box. It shows the field of the current row (or of the row being added or
// changed) and shows it anew whenever the record set says the row moved, a pending value
// changed or the record set was replaced; what the user typed or picked is handed to the data
// source when it writes, through the FieldBinding that owns this binder. While the record set
// is on a file that cannot be written, or has no row to take the typing, the text part is
// read-only and a pick from a combo's list is put back. So is a text part showing a value
// longer than it can hold (its maxLength()), which it shows cut short.
//
// A text part on a page behind (hidden in a window that is shown) does not show every row a
// walk over the record set passes: it takes the row that is current when it is shown, before
// any key, mouse or focus event reaches it, when its binding is asked for what was typed, and
// in any case once the event loop runs again.
class TextPartBinder : public QObject
{
    Q_OBJECT

public:
    // How a combo's items stand for a field value: by their text, or by their item data (the
    // row's bound column, while the item shows its list text).
    enum class ItemMatch { ByText, ByData };

    // `owner` is the FieldBinding the data source asks; it is registered with the data source.
    TextPartBinder(QLineEdit *box, FieldBinding *owner, QObject *parent);
    // Typing in the combo's text part and picking an item of its list both count as edits.
    TextPartBinder(QComboBox *combo, ItemMatch match, FieldBinding *owner, QObject *parent);
    ~TextPartBinder() override;

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    void setDataField(const QString &field);
    const QString &dataField() const { return m_field; }

    QLineEdit *box() const { return m_box; }

    bool isModified() const { return m_modified; }
    Value editedValue(const ColumnInfo &column) const;
    // Shows the current row's value anew (or empty), forgetting any change.
    void showCurrent();
    // Shows the current row if the text part has not shown the last move yet.
    void catchUp();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followRecordset();
    void onPendingValueChanged(int field);
    // Shows the current row now, or, on a page behind, once the text part can be seen or used.
    void followCurrent();

    QPointer<QLineEdit> m_box;
    QPointer<QComboBox> m_combo;
    ItemMatch m_match = ItemMatch::ByText;
    FieldBinding *m_owner;
    QPointer<DataSource> m_source;
    QMetaObject::Connection m_replaced;
    QMetaObject::Connection m_current;
    QMetaObject::Connection m_pending;
    QString m_field;
    bool m_modified = false;
    std::optional<QString> m_picked; // the item data of the item picked, until text is typed
    bool m_behind = false;           // the text part still shows a row the record set has left
    bool m_catchUpPosted = false;
};

} // namespace garvelo
