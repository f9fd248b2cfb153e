#include "textpartbinder.h"

#include "fieldvalue.h"

#include <QComboBox>
#include <QLineEdit>

namespace garvelo {

TextPartBinder::TextPartBinder(QLineEdit *box, FieldBinding *owner, QObject *parent)
    : QObject(parent), m_box(box), m_owner(owner)
{
    connect(box, &QLineEdit::textEdited, this, [this] {
        m_modified = true;
        m_picked.reset();
    });
}

TextPartBinder::TextPartBinder(QComboBox *combo, ItemMatch match, FieldBinding *owner, QObject *parent)
    : TextPartBinder(combo->lineEdit(), owner, parent)
{
    Q_ASSERT(m_box); // an editable combo box has a text part
    m_combo = combo;
    m_match = match;
    connect(combo, &QComboBox::activated, this, [this](int index) {
        if (m_box && m_box->isReadOnly()) {
            showCurrent(); // nothing can be saved: the pick does not stay
            return;
        }
        m_modified = true;
        const QVariant data = m_combo->itemData(index);
        m_picked = m_match == ItemMatch::ByData && data.isValid() ? data.toString() : m_combo->itemText(index);
    });
}

TextPartBinder::~TextPartBinder()
{
    if (m_source)
        m_source->removeBinding(m_owner);
}

void TextPartBinder::setDataSource(DataSource *source)
{
    if (m_source == source)
        return;
    if (m_source) {
        m_source->removeBinding(m_owner);
        disconnect(m_replaced);
    }
    m_source = source;
    if (source) {
        source->addBinding(m_owner);
        m_replaced = connect(source, &DataSource::recordsetReplaced, this, [this] {
            followRecordset();
            showCurrent();
        });
    }
    followRecordset();
    showCurrent();
}

void TextPartBinder::followRecordset()
{
    disconnect(m_current);
    disconnect(m_pending);
    const Recordset *rs = m_source ? m_source->recordset() : nullptr;
    if (!rs)
        return;
    m_current = connect(rs, &Recordset::currentChanged, this, &TextPartBinder::showCurrent);
    m_pending = connect(rs, &Recordset::pendingValueChanged, this, &TextPartBinder::onPendingValueChanged);
}

void TextPartBinder::setDataField(const QString &field)
{
    m_field = field;
    showCurrent();
}

Value TextPartBinder::editedValue(const ColumnInfo &column) const
{
    return parseUserText(column, m_picked ? *m_picked : (m_box ? m_box->text() : QString()), QLocale());
}

void TextPartBinder::showCurrent()
{
    m_modified = false;
    m_picked.reset();
    if (!m_box)
        return;
    // Shown anew on every move and whenever the data source takes another record set.
    const QString text = displayText(currentFieldValue(m_source, m_field), QLocale());
    // A text longer than the box holds (another program wrote it) shows cut short; typing
    // over it would store the cut text, so the box takes no typing on that row.
    m_box->setReadOnly(!canTakeTyping(m_source) || text.size() > m_box->maxLength());
    if (m_combo) {
        // The item that stands for this value shows its own text.
        int item = -1;
        if (m_match == ItemMatch::ByData)
            item = text.isEmpty() ? -1 : m_combo->findData(text, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        else
            item = m_combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        const QSignalBlocker quiet(m_combo);
        m_combo->setCurrentIndex(item);
        m_combo->setEditText(item >= 0 ? m_combo->itemText(item) : text);
    } else {
        m_box->setText(text);
    }
    // A loaded value leaves the insertion point at the start of the text, as a text box's does
    // when its text is set, so that Shift+End on focus selects all of it.
    m_box->setCursorPosition(0);
}

void TextPartBinder::onPendingValueChanged(int field)
{
    if (!m_modified && isSameField(m_source, m_field, field))
        showCurrent();
}

} // namespace garvelo
