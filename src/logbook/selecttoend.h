#pragma once

namespace garvelo {
class TextBox;
}

namespace garvelo::logbook {

// Select-to-end on focus: each time the box gets the keyboard focus it queues Shift+End,
// which selects from the insertion point to the end of the text of whichever control has
// the focus when the keystroke is processed.
void selectToEndOnFocus(TextBox *box);

} // namespace garvelo::logbook
