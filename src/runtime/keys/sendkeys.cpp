/*
 * Turns a key string into keystrokes, queues the keystrokes of each call as one batch, and
 * delivers every keystroke as a press and then a release to whichever widget has the focus at
 * delivery time. parseKeys throws before anything is queued, so a refused string leaves the queue
 * as it was. Batches leave the queue strictly in order. A waiting call delivers every batch still
 * queued, its own last. Each call that does not wait posts one deliverNext to the event loop, and
 * that call delivers the front batch, or nothing if a waiting call has already emptied the queue.
 */
#include "sendkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QWidget>

#include <deque>
#include <stdexcept>

namespace garvelo {

namespace {

// One key to send: its key code, the modifiers held with it, and the text the key event carries,
// which is empty for keys that type no character.
struct KeyStroke
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

[[noreturn]] void refuse(const QString &keys, const QString &why)
{
    throw std::invalid_argument(
        QStringLiteral("sendKeys(\"%1\"): %2").arg(keys, why).toStdString());
}

struct NamedKey
{
    const char *name;
    Qt::Key key;
    const char *text;
};

// Names are matched in any case; text is what the key event carries.
constexpr NamedKey NamedKeys[] = {
    {"END", Qt::Key_End, ""},     {"HOME", Qt::Key_Home, ""},   {"TAB", Qt::Key_Tab, "\t"},
    {"ENTER", Qt::Key_Return, "\r"}, {"LEFT", Qt::Key_Left, ""}, {"RIGHT", Qt::Key_Right, ""},
};

// Characters with a meaning of their own: typed only when put in braces.
const QString Special = QStringLiteral("+^%~(){}[]");

// A single special character in braces is its own key code and text, so "{+}" types "+". Shift
// with TAB becomes Key_Backtab with no text, as in "+{TAB}".
KeyStroke namedStroke(const QString &keys, const QString &name, Qt::KeyboardModifiers modifiers)
{
    if (name.size() == 1 && Special.contains(name.at(0)))
        return {static_cast<Qt::Key>(name.at(0).unicode()), modifiers, name};
    for (const NamedKey &named : NamedKeys) {
        if (name.compare(QLatin1String(named.name), Qt::CaseInsensitive) != 0)
            continue;
        if (named.key == Qt::Key_Tab && (modifiers & Qt::ShiftModifier))
            return {Qt::Key_Backtab, modifiers, QString()};
        return {named.key, modifiers, QString::fromLatin1(named.text)};
    }
    refuse(keys, QStringLiteral("the key {%1} is not supported").arg(name));
}

KeyStroke characterStroke(QChar ch, Qt::KeyboardModifiers modifiers)
{
    const QChar upper = ch.toUpper();
    // Qt's key codes for Latin-1 letters are their upper-case code points, so "a" and "A" both
    // give Key_A; characters past Latin-1 get Key_unknown but keep their text.
    const Qt::Key key = upper.unicode() <= 0xff ? static_cast<Qt::Key>(upper.unicode()) : Qt::Key_unknown;
    QString text;
    // With Ctrl or Alt the event carries no text; with Shift alone the text is upper case, so "+a"
    // gives Key_A with text "A".
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier)))
        text = (modifiers & Qt::ShiftModifier) ? QString(upper) : QString(ch);
    return {key, modifiers, text};
}

QList<KeyStroke> parseKeys(const QString &keys)
{
    QList<KeyStroke> strokes;
    // Modifiers gather until the next key and are cleared after it: "^+a" is Ctrl+Shift+A, while
    // in "+ab" only "a" is shifted.
    Qt::KeyboardModifiers modifiers;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QChar ch = keys.at(i);
        if (ch == QLatin1Char('+') || ch == QLatin1Char('^') || ch == QLatin1Char('%')) {
            modifiers |= ch == QLatin1Char('+')   ? Qt::ShiftModifier
                         : ch == QLatin1Char('^') ? Qt::ControlModifier
                                                  : Qt::AltModifier;
            continue;
        }
        // Trace of "+{END}x": the brace is at 1 and its closing brace at 5, so the name is "END"
        // and the loop goes on at "x".
        if (ch == QLatin1Char('{')) {
            // "{}}" is the closing brace itself.
            const qsizetype end = keys.mid(i + 1, 2) == QLatin1String("}}") ? i + 2 : keys.indexOf(QLatin1Char('}'), i + 1);
            if (end < 0)
                refuse(keys, QStringLiteral("a brace is not closed"));
            // The name lies strictly between the braces; setting i to end makes the loop resume
            // after the closing brace.
            strokes << namedStroke(keys, keys.mid(i + 1, end - i - 1), modifiers);
            i = end;
        } else if (Special.contains(ch)) {
            refuse(keys, QStringLiteral("\"%1\" is not supported; put it in braces to type it").arg(ch));
        } else if (ch.unicode() < 0x20 || ch.unicode() == 0x7f) {
            refuse(keys, QStringLiteral("control character U+%1 is not supported")
                             .arg(ch.unicode(), 4, 16, QLatin1Char('0')));
        } else {
            strokes << characterStroke(ch, modifiers);
        }
        modifiers = {};
    }
    // A trailing "+", "^" or "%" is refused, not dropped.
    if (modifiers != Qt::NoModifier)
        refuse(keys, QStringLiteral("a modifier has no key after it"));
    return strokes;
}

void sendToFocus(QEvent::Type type, const KeyStroke &stroke)
{
    // The focus widget is looked up for each event, so a TAB that moves the focus sends the
    // keystrokes after it to the new widget.
    QWidget *target = QApplication::focusWidget();
    if (!target)
        return;
    QKeyEvent event(type, stroke.key, stroke.modifiers, stroke.text);
    QApplication::sendEvent(target, &event);
}

// Keystrokes waiting for the event loop, in the order they were sent.
std::deque<QList<KeyStroke>> &pending()
{
    static std::deque<QList<KeyStroke>> queue;
    return queue;
}

void deliverNext()
{
    if (pending().empty())
        return; // already delivered by a later call that waited
    // Copied before pop_front destroys the element; a handler that calls sendKeys during delivery
    // only appends batches behind it.
    const QList<KeyStroke> strokes = pending().front();
    pending().pop_front();
    for (const KeyStroke &stroke : strokes) {
        sendToFocus(QEvent::KeyPress, stroke);
        sendToFocus(QEvent::KeyRelease, stroke);
    }
}

} // namespace

void sendKeys(const QString &keys, bool wait)
{
    // Checks for QApplication, not merely QCoreApplication, because focusWidget and key events
    // need widgets.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw std::logic_error("sendKeys needs a QApplication");
    // Parsed before anything is queued, so a throwing parse leaves the queue unchanged.
    const QList<KeyStroke> strokes = parseKeys(keys);
    pending().push_back(strokes);
    if (wait) {
        // Also delivers batches that handlers queue during delivery; the deliverNext calls already
        // posted then find the queue empty and return.
        while (!pending().empty())
            deliverNext();
        return;
    }
    // One posted call per queued batch, run by the event loop after the current handler returns.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { deliverNext(); }, Qt::QueuedConnection);
}

} // namespace garvelo
