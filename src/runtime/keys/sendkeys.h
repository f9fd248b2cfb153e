#pragma once

#include <QString>

namespace garvelo {

// Simulated keystrokes. The key string holds plain characters and key names in braces, each
// optionally preceded by modifiers: "+" Shift, "^" Ctrl, "%" Alt. "+{END}" is Shift+End.
// Key names (any case): {END} {HOME} {TAB} {ENTER} {LEFT} {RIGHT}. A character that has a
// meaning of its own is typed by putting it in braces: {+} {^} {%} {~} {(} {)} {{} {}} {[} {]}.
// Anything else (other key names, repeat counts, grouping in parentheses, "~", control
// characters, a modifier with no key after it) throws std::invalid_argument at the call, and
// nothing is sent.
//
// wait false: the keystrokes are queued and the call returns at once; they are processed from
// the event loop once the current handler has returned. wait true: they are processed before
// the call returns, after any keystrokes still queued from earlier calls.
//
// Each keystroke goes to the widget that has the keyboard focus when it is processed, not to
// the one that had it when sendKeys was called; with no focus widget it is lost. Keystrokes
// are delivered to that widget as key events; they do not trigger shortcuts or menu keys.
// Needs a QApplication.
void sendKeys(const QString &keys, bool wait = false);

} // namespace garvelo
