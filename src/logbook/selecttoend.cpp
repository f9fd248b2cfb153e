/*
 * Hooks a text box's gotFocus signal to queue Shift+End as a keystroke, rather than setting the
 * selection directly.
 */
#include "selecttoend.h"

#include "runtime/controls/textbox.h"
#include "runtime/keys/sendkeys.h"

namespace garvelo::logbook {

void selectToEndOnFocus(TextBox *box)
{
    QObject::connect(box, &TextBox::gotFocus, box, [] { sendKeys(QStringLiteral("+{END}"), false); });
}

} // namespace garvelo::logbook
