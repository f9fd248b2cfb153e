#include "dbcombo.h"

#include "textpartbinder.h"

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
    // Each item carries its row's bound column; a pick hands that to the field.
    m_binder = new TextPartBinder(this, TextPartBinder::ItemMatch::ByData, this, this);
}

DBCombo::~DBCombo()
{
    delete m_binder; // leaves the data source while this combo is still whole
}

void DBCombo::setRowSource(DataSource *source)
{
    if (m_rowSource == source)
        return;
    if (m_rowSource)
        disconnect(m_rowSource, nullptr, this, nullptr);
    m_rowSource = source;
    if (source) {
        connect(source, &DataSource::recordsetReplaced, this, [this] {
            followRowSource();
            refill();
        });
    }
    followRowSource();
    refill();
}

void DBCombo::followRowSource()
{
    for (const QMetaObject::Connection &c : m_rowConnections)
        disconnect(c);
    m_rowConnections.clear();
    const Recordset *rs = m_rowSource ? m_rowSource->recordset() : nullptr;
    if (!rs)
        return;
    // A row added or changed in the row source (in a grid over it, say) is in the list at once.
    m_rowConnections = {
        connect(rs, &Recordset::rowInserted, this, &DBCombo::refill),
        connect(rs, &Recordset::rowChanged, this, &DBCombo::refill),
        connect(rs, &Recordset::rowRemoved, this, &DBCombo::refill),
        connect(rs, &Recordset::rowsRemoved, this, &DBCombo::refill),
    };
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
    m_binder->setDataSource(source);
}

DataSource *DBCombo::dataSource() const
{
    return m_binder->dataSource();
}

void DBCombo::setDataField(const QString &field)
{
    m_binder->setDataField(field);
}

QString DBCombo::dataField() const
{
    return m_binder->dataField();
}

void DBCombo::refill()
{
    m_binder->catchUp(); // what the text part keeps is the current row's value or what was typed
    const QString typed = lineEdit()->text();
    const int cursor = lineEdit()->cursorPosition();
    {
        const QSignalBlocker quiet(this);
        clear();
        m_listIncomplete = false;
        const Recordset *rs = m_rowSource ? m_rowSource->recordset() : nullptr;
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

bool DBCombo::isModified() const
{
    return m_binder->isModified();
}

Value DBCombo::editedValue(const ColumnInfo &column) const
{
    return m_binder->editedValue(column);
}

void DBCombo::showCurrent()
{
    m_binder->showCurrent();
}

void DBCombo::showPopup()
{
    m_binder->catchUp(); // the list opens on the item of the current row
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

void DBCombo::focusForCorrection()
{
    setFocus(Qt::OtherFocusReason);
}

} // namespace garvelo
