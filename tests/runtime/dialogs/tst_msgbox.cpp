/*
 * Checks msgBox and askUser two ways: against a scripted message box that records each request,
 * and against the real Qt message box, which a ModalWatch catches while it runs modally and
 * answers as a user would. The scripted tests read back the recorded icon, text, title and parent.
 * The Qt tests read the same things off the live QMessageBox and check the answer returned. Style
 * numbers outside the supported ones must throw std::invalid_argument before any box is asked for.
 */
#include "modalwatch.h"
#include "support/scriptedmessagebox.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>

#include <stdexcept>

using namespace garvelo;

class TestMsgBox : public QObject
{
    Q_OBJECT

private slots:
    void styleGivesIcon_data();
    void styleGivesIcon();
    void emptyTitleIsTheApplicationName();
    void unsupportedStylesAreRefused_data();
    void unsupportedStylesAreRefused();
    void qtBoxShowsTheMessage();
    void qtBoxAsksAndAnswers_data();
    void qtBoxAsksAndAnswers();
};

// Each row pairs a style number with the icon the box must carry; the row names say which icon
// each number stands for.
void TestMsgBox::styleGivesIcon_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QMessageBox::Icon>("icon");

    QTest::newRow("0: no icon") << 0 << QMessageBox::NoIcon;
    QTest::newRow("16: critical stop") << 16 << QMessageBox::Critical;
    QTest::newRow("32: question") << 32 << QMessageBox::Question;
    QTest::newRow("48: exclamation") << 48 << QMessageBox::Warning;
    QTest::newRow("64: information") << 64 << QMessageBox::Information;
}

void TestMsgBox::styleGivesIcon()
{
    QFETCH(int, style);
    QFETCH(QMessageBox::Icon, icon);

    QWidget window;
    // The box is asked for on a child widget, yet the test expects its parent to be the top-level
    // window that holds it.
    auto *button = new QWidget(&window);
    ScriptedMessageBox script;
    // With the scripted box in place, the call returns MsgBoxOk without any user action.
    QCOMPARE(msgBox(button, QStringLiteral("The file cannot be opened."), style, QStringLiteral("Notebook")), MsgBoxOk);

    QCOMPARE(script.messages().size(), 1);
    QCOMPARE(script.lastMessage().icon, icon);
    QCOMPARE(script.lastMessage().text, QStringLiteral("The file cannot be opened."));
    QCOMPARE(script.lastMessage().title, QStringLiteral("Notebook"));
    QCOMPARE(script.lastMessage().parent, &window);
}

void TestMsgBox::emptyTitleIsTheApplicationName()
{
    // The display name set here stays set for the rest of the process. msgBox is then called with
    // only parent and text, so style and title take their defaults and the title is expected to be
    // this name.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Jotter"));
    ScriptedMessageBox script;
    msgBox(nullptr, QStringLiteral("Saved."));
    QCOMPARE(script.lastMessage().title, QStringLiteral("Jotter"));
    QCOMPARE(script.lastMessage().parent, nullptr);
}

void TestMsgBox::unsupportedStylesAreRefused_data()
{
    QTest::addColumn<int>("style");
    QTest::newRow("OK and Cancel") << 1;
    QTest::newRow("Yes and No") << 4;
    // 16 + 3 adds a button choice to the critical icon; like every row here, it must be refused.
    QTest::newRow("critical with Yes, No and Cancel") << 16 + 3;
    QTest::newRow("no such icon") << 80;
    QTest::newRow("second button default") << 256;
    QTest::newRow("system modal") << 4096;
}

void TestMsgBox::unsupportedStylesAreRefused()
{
    QFETCH(int, style);
    ScriptedMessageBox script;
    // The refusal must come before anything reaches the scripted box, so its list stays empty.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, msgBox(nullptr, QStringLiteral("text"), style, QStringLiteral("t")));
    QVERIFY(script.messages().isEmpty());
}

void TestMsgBox::qtBoxShowsTheMessage()
{
    QWidget window;
    window.show();
    // With no provider set, the test expects a real QMessageBox, which the watch below receives.
    setMessageBoxProvider(nullptr);

    ModalWatch<QMessageBox> watch([&](QMessageBox *box) {
        // The guard clicks OK even when a QCOMPARE fails and returns early from the lambda;
        // without it the modal box would stay open and msgBox would not return.
        const auto close = qScopeGuard([box] { box->button(QMessageBox::Ok)->click(); });
        QCOMPARE(box->text(), QStringLiteral("The file already exists."));
        QCOMPARE(box->windowTitle(), QStringLiteral("Notebook"));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box->parentWidget(), &window);
        QVERIFY(box->isModal());
    });
    // msgBox blocks in the modal loop until the lambda closes the box; acted() and timedOut() then
    // tell whether the lambda ran in time.
    const int answer = msgBox(&window, QStringLiteral("The file already exists."), MsgBoxStyle::Critical,
                              QStringLiteral("Notebook"));
    QVERIFY(watch.acted());
    QVERIFY(!watch.timedOut());
    QCOMPARE(answer, MsgBoxOk);
}

void TestMsgBox::qtBoxAsksAndAnswers_data()
{
    QTest::addColumn<int>("key"); // 0: the Discard button clicked
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("Discard clicked") << 0 << QMessageBox::Discard;
    // Enter takes the default button, which the call below names as Cancel, so Enter and Escape
    // both answer Cancel.
    QTest::newRow("Enter takes the default") << int(Qt::Key_Return) << QMessageBox::Cancel;
    QTest::newRow("Escape cancels") << int(Qt::Key_Escape) << QMessageBox::Cancel;
}

void TestMsgBox::qtBoxAsksAndAnswers()
{
    QFETCH(int, key);
    QFETCH(QMessageBox::StandardButton, answer);
    QWidget window;
    window.show();
    setMessageBoxProvider(nullptr);

    ModalWatch<QMessageBox> watch([&](QMessageBox *box) {
        QCOMPARE(box->text(), QStringLiteral("The entry cannot be saved."));
        QCOMPARE(box->windowTitle(), QStringLiteral("Notebook"));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->standardButtons(), QMessageBox::Discard | QMessageBox::Cancel);
        QCOMPARE(box->parentWidget(), &window);
        // A key of 0 clicks Discard; any other value is sent to the box as that key press.
        if (key == 0)
            box->button(QMessageBox::Discard)->click();
        else
            QTest::keyClick(box, Qt::Key(key));
    });
    // askUser returns the StandardButton that closed the box, chosen from the Discard and Cancel
    // offered.
    const QMessageBox::StandardButton got =
        askUser(&window, QStringLiteral("The entry cannot be saved."), MsgBoxStyle::Critical,
                QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel, QStringLiteral("Notebook"));
    QVERIFY(watch.acted());
    QVERIFY(!watch.timedOut());
    QCOMPARE(got, answer);
}

QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
