/*
 * Tests sendKeys(keys, wait), which turns a key string of plain characters, {NAME} keys and the +
 * and ^ prefixes into keystrokes for whatever widget has focus. With wait false the keystrokes are
 * queued and each reaches the focus at the moment it is processed. With wait true, they are
 * delivered before the call returns, after any still in the queue. Strings outside the supported
 * set throw std::invalid_argument and send nothing. Every test gets a fresh window with two line
 * edits.
 */
#include "runtime/keys/sendkeys.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <stdexcept>

using namespace garvelo;

namespace {

// Sends "+{END}" (no wait) whenever the box gets the keyboard focus, as a GotFocus handler
// that selects to the end does.
class SelectToEndOnFocus : public QObject
{
public:
    using QObject::QObject;
    // Counts the FocusIn events that queued the keys.
    int sent = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // wait must be false here: the call runs inside the focus change, and the test checks
            // that the keys are still queued when setFocus returns.
            sendKeys(QStringLiteral("+{END}"), false);
            ++sent;
        }
        // Returns the base result so that FocusIn still reaches the line edit.
        return QObject::eventFilter(watched, event);
    }
};

// Runs the event loop until the queued keystrokes have been processed.
void runEventLoop()
{
    // Delivers the posted events and then handles pending ones once; tests call it after
    // sendKeys(…, false) before reading the text.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

class TestSendKeys : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keysReachTheFocusedBox_data();
    void keysReachTheFocusedBox();
    void selectToEndWaitsForTheEventLoop_data();
    void selectToEndWaitsForTheEventLoop();
    void focusMovedBeforeProcessingGetsTheKeystroke();
    void eachKeystrokeGoesToTheFocusAtItsTime();
    void waitDeliversBeforeReturningAndInOrder();
    void unsupportedStringsAreRefusedAndSendNothing_data();
    void unsupportedStringsAreRefusedAndSendNothing();

private:
    std::unique_ptr<QWidget> m_window;
    QLineEdit *m_first = nullptr;
    QLineEdit *m_second = nullptr;
};

void TestSendKeys::init()
{
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_first = new QLineEdit(m_window.get());
    m_second = new QLineEdit(m_window.get());
    layout->addWidget(m_first);
    layout->addWidget(m_second);
    m_window->show();
    // The window must be active for focus and key events to reach the line edits.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    runEventLoop();
}

void TestSendKeys::cleanup()
{
    // Drains any keystrokes still queued so none reach the next test's window.
    runEventLoop();
    m_window.reset();
}

void TestSendKeys::keysReachTheFocusedBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<QString>("expectedSelection");

    // "+" holds Shift for the key after it, so from caret 2 in "12345", Shift+End selects "345".
    QTest::newRow("Shift+End from the start") << "12345" << 0 << "+{END}" << "12345" << "12345";
    QTest::newRow("Shift+End from the middle") << "12345" << 2 << "+{END}" << "12345" << "345";
    QTest::newRow("Shift+End at the end") << "12345" << 5 << "+{END}" << "12345" << "";
    QTest::newRow("key names in any case") << "12345" << 0 << "+{end}" << "12345" << "12345";
    QTest::newRow("Home, then Shift+Right") << "12345" << 3 << "{HOME}+{RIGHT}" << "12345" << "1";
    QTest::newRow("Left twice, then Shift+Home") << "12345" << 5 << "{LEFT}{left}+{HOME}" << "12345" << "123";
    QTest::newRow("End, then typing") << "12" << 0 << "{END}34" << "1234" << "";
    // Shift covers only {END}: everything gets selected, then the plain 7s replace the selection.
    QTest::newRow("typing replaces the selection") << "12345" << 0 << "+{END}77" << "77" << "";
    // "+ab" gives "Ab": Shift applies to the a alone.
    QTest::newRow("Shift with a letter types a capital") << "" << 0 << "+ab" << "Ab" << "";
    QTest::newRow("Ctrl+A selects all") << "12345" << 2 << "^a" << "12345" << "12345";
    // ^ and + combine: Ctrl+Shift+Left from the end of "ab cd" selects the word "cd".
    QTest::newRow("Ctrl+Shift+Left selects a word back") << "ab cd" << 5 << "^+{LEFT}" << "ab cd" << "cd";
    // Characters that have a meaning are typed literally inside braces, braces included as {{} and
    // {}}.
    QTest::newRow("special characters in braces") << "" << 0 << "{+}{^}{%}{~}{(}{)}{{}{}}{[}{]}" << "+^%~(){}[]" << "";
    QTest::newRow("plain punctuation and spaces") << "" << 0 << "a.b, c!" << "a.b, c!" << "";
}

void TestSendKeys::keysReachTheFocusedBox()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, keys);
    QFETCH(QString, expectedText);
    QFETCH(QString, expectedSelection);

    m_first->setFocus(Qt::OtherFocusReason);
    QVERIFY(m_first->hasFocus());
    m_first->setText(text);
    m_first->setCursorPosition(caret);

    sendKeys(keys, false);
    runEventLoop();
    QCOMPARE(m_first->text(), expectedText);
    QCOMPARE(m_first->selectedText(), expectedSelection);
}

void TestSendKeys::selectToEndWaitsForTheEventLoop_data()
{
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("selection");
    QTest::newRow("caret at the start") << 0 << "2024-03-01";
    QTest::newRow("caret inside") << 5 << "03-01";
}

void TestSendKeys::selectToEndWaitsForTheEventLoop()
{
    QFETCH(int, caret);
    QFETCH(QString, selection);

    m_second->setFocus(Qt::OtherFocusReason);
    m_first->setText(QStringLiteral("2024-03-01"));
    m_first->setCursorPosition(caret);
    SelectToEndOnFocus handler;
    m_first->installEventFilter(&handler);

    m_first->setFocus(Qt::OtherFocusReason);
    // The filter has already run inside setFocus.
    QCOMPARE(handler.sent, 1);
    // The handler has returned; the keystroke waits in the queue.
    QVERIFY(m_first->hasFocus());
    QCOMPARE(m_first->selectedText(), QString());

    runEventLoop();
    // Once the loop runs, the selection goes from the caret to the end; caret 5 in "2024-03-01"
    // gives "03-01".
    QCOMPARE(m_first->selectedText(), selection);
    QCOMPARE(m_first->text(), QStringLiteral("2024-03-01"));
}

void TestSendKeys::focusMovedBeforeProcessingGetsTheKeystroke()
{
    m_first->setText(QStringLiteral("first"));
    m_first->setCursorPosition(0);
    m_second->setText(QStringLiteral("second"));
    m_second->setCursorPosition(0);

    m_first->setFocus(Qt::OtherFocusReason);
    sendKeys(QStringLiteral("+{END}"), false);
    // Focus moves after the keys are queued but before they are processed, so the keystroke goes
    // to m_second, the focus at delivery.
    m_second->setFocus(Qt::OtherFocusReason);
    runEventLoop();

    QCOMPARE(m_first->selectedText(), QString());
    QCOMPARE(m_second->selectedText(), QStringLiteral("second"));
}

void TestSendKeys::eachKeystrokeGoesToTheFocusAtItsTime()
{
    m_first->setFocus(Qt::OtherFocusReason);
    // {TAB} moves the focus partway through, so "cd" lands in the second box; +{TAB} below moves
    // it back.
    sendKeys(QStringLiteral("ab{TAB}cd"), false);
    runEventLoop();
    QCOMPARE(m_first->text(), QStringLiteral("ab"));
    QCOMPARE(m_second->text(), QStringLiteral("cd"));
    QVERIFY(m_second->hasFocus());

    sendKeys(QStringLiteral("+{TAB}"), false);
    runEventLoop();
    QVERIFY(m_first->hasFocus());
}

void TestSendKeys::waitDeliversBeforeReturningAndInOrder()
{
    m_first->setFocus(Qt::OtherFocusReason);
    sendKeys(QStringLiteral("a"), false);
    // wait true also delivers the "a" queued before it, in order, so "ab" is there without running
    // the loop.
    sendKeys(QStringLiteral("b"), true);
    QCOMPARE(m_first->text(), QStringLiteral("ab"));

    sendKeys(QStringLiteral("c"), false);
    runEventLoop();
    QCOMPARE(m_first->text(), QStringLiteral("abc"));
}

void TestSendKeys::unsupportedStringsAreRefusedAndSendNothing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::newRow("unknown key name") << "{F1}";
    QTest::newRow("repeat count") << "{END 2}";
    QTest::newRow("empty braces") << "a{}";
    QTest::newRow("brace not closed") << "x{END";
    QTest::newRow("closing brace alone") << "x}";
    // "~" is refused, not sent as Enter; "{~}" above types a tilde.
    QTest::newRow("tilde for Enter") << "x~";
    QTest::newRow("grouping") << "+(ab)";
    QTest::newRow("square brackets") << "[x]";
    QTest::newRow("modifier without key") << "x+";
    QTest::newRow("control character") << "a\nb";
}

void TestSendKeys::unsupportedStringsAreRefusedAndSendNothing()
{
    QFETCH(QString, keys);
    m_first->setFocus(Qt::OtherFocusReason);
    // The string is refused before anything is queued, so the text is still empty after the loop
    // runs.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, sendKeys(keys, false));
    runEventLoop();
    QCOMPARE(m_first->text(), QString());
}

QTEST_MAIN(TestSendKeys)
#include "tst_sendkeys.moc"
