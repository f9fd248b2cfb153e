#include "dbcombo.h"

#include "fieldvalue.h"
#include "pendingvaluenotice.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QStyle>

namespace garvelo {

DBCombo::DBCombo(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    // The list is the row source's alone, and the text part holds exactly what was typed.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        m_modified = true;
        m_picked.reset();
    });
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (lineEdit()->isReadOnly()) {
            showCurrent(); // nothing can be saved: the pick does not stay
            return;
        }
        m_modified = true;
        m_picked = itemData(index).toString();
    });
}

DBCombo::~DBCombo()
{
    if (m_source)
        m_source->removeBinding(this);
}

void DBCombo::setRowSource(DataSource *source)
{
    if (m_rowSource == source)
        return;
    if (m_rowSource)
        disconnect(m_rowSource, nullptr, this, nullptr);
    m_rowSource = source;
    if (source) {
        connect(source, &DataSource::recordsetReplaced, this, &DBCombo::refill);
        // A row added or changed in the row source (in a grid over it, say) is in the list at once.
        connect(source, &DataSource::rowInserted, this, &DBCombo::refill);
        connect(source, &DataSource::rowChanged, this, &DBCombo::refill);
        connect(source, &DataSource::rowRemoved, this, &DBCombo::refill);
    }
    refill();
}

void DBCombo::setListField(const QString &field)
{
    m_listField = field;
    refill();
}

void DBCombo::setBoundColumn(const QString &field)
{
    m_boundColumn = field;
    refill();
}

void DBCombo::setDataSource(DataSource *source)
{
    if (m_source == source)
        return;
    if (m_source) {
        m_source->removeBinding(this);
        disconnect(PendingValueNotice::of(m_source), nullptr, this, nullptr);
    }
    m_source = source;
    if (source) {
        connect(PendingValueNotice::of(source), &PendingValueNotice::changed, this, &DBCombo::onPendingValueChanged);
        source->addBinding(this);
    } else {
        showCurrent();
    }
}

void DBCombo::setDataField(const QString &field)
{
    m_field = field;
    showCurrent();
}

void DBCombo::refill()
{
    const QString typed = lineEdit()->text();
    const int cursor = lineEdit()->cursorPosition();
    {
        const QSignalBlocker quiet(this);
        clear();
        m_listIncomplete = false;
        Recordset *rs = m_rowSource ? m_rowSource->recordset() : nullptr;
        const int list = rs ? rs->fieldIndex(m_listField) : -1;
        int row = 0;
        try {
            if (list >= 0) {
                const int bound = m_boundColumn.isEmpty() ? list : rs->fieldIndex(m_boundColumn);
                for (; row < rs->recordCount(); ++row) {
                    if (rs->isDeletedAt(row))
                        continue;
                    const std::vector<Value> values = rs->rowAt(row);
                    const QString text = displayText(values[static_cast<size_t>(list)], QLocale());
                    const QString boundText =
                        bound >= 0 ? displayText(values[static_cast<size_t>(bound)], QLocale()) : QString();
                    addItem(text, boundText);
                }
            }
        } catch (const RuntimeError &) {
            // The rows read so far are listed; the list is read again when it is next dropped down.
            rs->forgetRow(row);
            m_listIncomplete = true;
        }
        setCurrentIndex(-1);
    }
    lineEdit()->setText(typed);
    lineEdit()->setCursorPosition(cursor);
}

Value DBCombo::editedValue(const ColumnSpec &column) const
{
    return parseUserText(column, m_picked ? *m_picked : lineEdit()->text(), QLocale());
}

void DBCombo::showCurrent()
{
    m_modified = false;
    m_picked.reset();
    // Shown anew on every move and whenever the data source takes another record set.
    lineEdit()->setReadOnly(!canTakeTyping(m_source));
    const QString text = displayText(currentFieldValue(m_source, m_field), QLocale());
    // The item bound to this value shows its list text.
    const int item = text.isEmpty() ? -1 : findData(text, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    const QSignalBlocker quiet(this);
    setCurrentIndex(item);
    setEditText(item >= 0 ? itemText(item) : text);
    lineEdit()->setCursorPosition(0);
}

void DBCombo::showPopup()
{
    if (m_listIncomplete)
        refill();
    // The list drops down at least wide enough to show its longest item whole.
    QAbstractItemView *list = view();
    int needed = list->sizeHintForColumn(0) + 2 * list->frameWidth();
    if (count() > maxVisibleItems())
        needed += list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    list->setMinimumWidth(needed);
    QComboBox::showPopup();
}

void DBCombo::onPendingValueChanged(int field)
{
    if (!m_modified && isSameField(m_source, m_field, field))
        showCurrent();
}

void DBCombo::focusForCorrection()
{
    setFocus(Qt::OtherFocusReason);
}

} // namespace garvelo
