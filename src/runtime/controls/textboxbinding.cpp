/*
 * Binds a text box, or an editable combo's text part, to a data source by handing each call to one
 * TextPartBinder. That binder is built with this object both as the FieldBinding it registers with
 * the source and as its Qt parent.
 */
#include "textboxbinding.h"

#include "textpartbinder.h"

#include <QComboBox>
#include <QLineEdit>

namespace garvelo {

TextBoxBinding::TextBoxBinding(QLineEdit *box) : QObject(box), m_binder(new TextPartBinder(box, this, this)) {}

// Combo items stand for a value by their text, so picking an item hands that item's text on as the
// edit.
TextBoxBinding::TextBoxBinding(QComboBox *combo)
    : QObject(combo), m_binder(new TextPartBinder(combo, TextPartBinder::ItemMatch::ByText, this, this))
{
}

TextBoxBinding::~TextBoxBinding()
{
    delete m_binder; // leaves the data source while this binding is still whole
}

void TextBoxBinding::setDataSource(DataSource *source)
{
    m_binder->setDataSource(source);
}

DataSource *TextBoxBinding::dataSource() const
{
    return m_binder->dataSource();
}

void TextBoxBinding::setDataField(const QString &field)
{
    m_binder->setDataField(field);
}

QString TextBoxBinding::dataField() const
{
    return m_binder->dataField();
}

QLineEdit *TextBoxBinding::box() const
{
    return m_binder->box();
}

void TextBoxBinding::showCurrent()
{
    m_binder->showCurrent();
}

bool TextBoxBinding::isModified() const
{
    return m_binder->isModified();
}

Value TextBoxBinding::editedValue(const ColumnInfo &column) const
{
    return m_binder->editedValue(column);
}

void TextBoxBinding::focusForCorrection()
{
    // The box may already have been destroyed, leaving a null pointer; then nothing takes the
    // focus.
    if (QLineEdit *b = m_binder->box())
        b->setFocus(Qt::OtherFocusReason);
}

} // namespace garvelo
