#include "textboxbinding.h"

#include "fieldvalue.h"
#include "pendingvaluenotice.h"

#include <QComboBox>
#include <QLineEdit>

namespace garvelo {

TextBoxBinding::TextBoxBinding(QLineEdit *box) : QObject(box), m_box(box)
{
    connect(box, &QLineEdit::textEdited, this, [this] { m_modified = true; });
}

TextBoxBinding::TextBoxBinding(QComboBox *combo) : QObject(combo), m_box(combo->lineEdit()), m_combo(combo)
{
    Q_ASSERT(m_box); // an editable combo box has a text part
    connect(m_box, &QLineEdit::textEdited, this, [this] { m_modified = true; });
    connect(combo, &QComboBox::activated, this, [this] {
        if (m_box && m_box->isReadOnly())
            showCurrent(); // nothing can be saved: the pick does not stay
        else
            m_modified = true;
    });
}

TextBoxBinding::~TextBoxBinding()
{
    if (m_source)
        m_source->removeBinding(this);
}

void TextBoxBinding::setDataSource(DataSource *source)
{
    if (m_source == source)
        return;
    if (m_source) {
        m_source->removeBinding(this);
        disconnect(PendingValueNotice::of(m_source), nullptr, this, nullptr);
    }
    m_source = source;
    if (source) {
        connect(PendingValueNotice::of(source), &PendingValueNotice::changed, this,
                &TextBoxBinding::onPendingValueChanged);
        source->addBinding(this); // shows the current row
    } else {
        showCurrent();
    }
}

void TextBoxBinding::setDataField(const QString &field)
{
    m_field = field;
    showCurrent();
}

Value TextBoxBinding::editedValue(const ColumnSpec &column) const
{
    return parseUserText(column, m_box ? m_box->text() : QString(), QLocale());
}

void TextBoxBinding::showCurrent()
{
    m_modified = false;
    if (!m_box)
        return;
    // Shown anew on every move and whenever the data source takes another record set.
    m_box->setReadOnly(!canTakeTyping(m_source));
    const QString text = displayText(currentFieldValue(m_source, m_field), QLocale());
    if (m_combo) {
        m_combo->setCurrentIndex(m_combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        m_combo->setEditText(text);
    } else {
        m_box->setText(text);
    }
    // A loaded value leaves the insertion point at the start of the text, as a text box's does
    // when its text is set, so that Shift+End on focus selects all of it.
    m_box->setCursorPosition(0);
}

void TextBoxBinding::onPendingValueChanged(int field)
{
    if (!m_modified && isSameField(m_source, m_field, field))
        showCurrent();
}

void TextBoxBinding::focusForCorrection()
{
    if (m_box)
        m_box->setFocus(Qt::OtherFocusReason);
}

} // namespace garvelo
