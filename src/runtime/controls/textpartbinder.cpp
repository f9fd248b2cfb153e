#include "textpartbinder.h"

#include "fieldvalue.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

namespace garvelo {

TextPartBinder::TextPartBinder(QLineEdit *box, FieldBinding *owner, QObject *parent)
    : QObject(parent), m_box(box), m_owner(owner)
{
    box->installEventFilter(this);
    connect(box, &QLineEdit::textEdited, this, [this] {
        m_modified = true;
        m_picked.reset();
    });
    // Text put into a text part that has not shown the last move yet: it shows the current
    // row first, then the text put in, so that it ends as if it had followed every move.
    connect(box, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_behind)
            return;
        showCurrent();
        m_box->setText(text);
    });
}

TextPartBinder::TextPartBinder(QComboBox *combo, ItemMatch match, FieldBinding *owner, QObject *parent)
    : TextPartBinder(combo->lineEdit(), owner, parent)
{
    Q_ASSERT(m_box); // an editable combo box has a text part
    m_combo = combo;
    m_match = match;
    combo->installEventFilter(this);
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
            followCurrent();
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
    m_current = connect(rs, &Recordset::currentChanged, this, &TextPartBinder::followCurrent);
    m_pending = connect(rs, &Recordset::pendingValueChanged, this, &TextPartBinder::onPendingValueChanged);
}

void TextPartBinder::setDataField(const QString &field)
{
    m_field = field;
    showCurrent();
}

Value TextPartBinder::editedValue(const ColumnInfo &column) const
{
    // What the user typed or picked is what the text part holds once it shows the current row.
    const_cast<TextPartBinder *>(this)->catchUp();
    return parseUserText(column, m_picked ? *m_picked : (m_box ? m_box->text() : QString()), QLocale());
}

void TextPartBinder::followCurrent()
{
    // A report walks every row of the record set; a text part nobody can see then shows only
    // the row the walk ends on, instead of laying out the text of every row it passes.
    if (m_box && !m_box->isVisible() && m_box->window()->isVisible()) {
        m_modified = false;
        m_picked.reset();
        m_behind = true;
        if (!m_catchUpPosted) {
            m_catchUpPosted = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_catchUpPosted = false;
                    catchUp();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    showCurrent();
}

void TextPartBinder::catchUp()
{
    if (m_behind)
        showCurrent();
}

bool TextPartBinder::eventFilter(QObject *watched, QEvent *event)
{
    if (m_behind && watched && (watched == m_box || watched == m_combo)) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::FocusIn:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::InputMethodQuery:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::Drop:
            showCurrent();
            break;
        case QEvent::ReadOnlyChange:
            // Set from outside: that setting stands over the one the current row gives.
            if (watched == m_box) {
                const bool readOnly = m_box->isReadOnly();
                showCurrent();
                m_box->setReadOnly(readOnly);
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TextPartBinder::showCurrent()
{
    m_behind = false;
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
        followCurrent();
}

} // namespace garvelo
