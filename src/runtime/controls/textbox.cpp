#include "textbox.h"

#include <QFocusEvent>

namespace garvelo {

TextBox::TextBox(QWidget *parent) : QLineEdit(parent)
{
}

void TextBox::focusInEvent(QFocusEvent *event)
{
    const int caret = cursorPosition();
    const bool hadSelection = hasSelectedText();
    QLineEdit::focusInEvent(event);
    // The line edit selects everything when tabbed into; a text box leaves the caret be.
    if (!hadSelection && event->reason() != Qt::MouseFocusReason) {
        deselect();
        setCursorPosition(caret);
    }
    emit gotFocus();
}

} // namespace garvelo
