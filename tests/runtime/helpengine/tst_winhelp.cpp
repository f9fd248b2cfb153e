/*
 * Tests winHelp(owner, file, command, data). Context opens a topic in one non-modal HelpWindow
 * that belongs to the owner's window, and Quit closes it. A failure returns false and shows the
 * shared message box. helpWindow() and helpMessageWindow() return the current window and box or
 * null; both belong to the owner, so cleanup() deleting the owner must leave both null.
 * keepOnScreen is tested alone as a placement function, and windowOpensOnTheScreen checks the same
 * rule on a real screen.
 */
#include "runtime/helpengine/helpwindow.h"
#include "runtime/helpengine/helpmessage.h"
#include "runtime/helpengine/winhelp.h"

#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <memory>

using namespace garvelo;

namespace {
const QString Fixture = QStringLiteral(GV_HELP_FIXTURE);
} // namespace

class TestWinHelp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void contextOpensTheTopicInAWindowOfTheOwner();
    void laterCallsReuseTheWindow();
    void quitClosesTheWindow();
    void problemsGiveAPlainMessage_data();
    void problemsGiveAPlainMessage();
    void problemLeavesTheOpenTopicAsItWas();
    void topicLinksStayInTheWindow();
    void keepOnScreen_data();
    void keepOnScreen();
    void windowOpensOnTheScreen();

private:
    std::unique_ptr<QWidget> m_owner;
    // One temporary folder serves every test; relative names in the problem rows are placed in it,
    // so "HELP.HLP" there does not exist unless a row writes it.
    QTemporaryDir m_dir;
};

void TestWinHelp::init()
{
    m_owner = std::make_unique<QWidget>();
    m_owner->setWindowTitle(QStringLiteral("owner"));
    m_owner->show();
}

void TestWinHelp::cleanup()
{
    // The help window and the message belong to the owner and go with it.
    m_owner.reset();
    QVERIFY(!helpWindow());
    QVERIFY(!helpMessageWindow());
}

void TestWinHelp::contextOpensTheTopicInAWindowOfTheOwner()
{
    // The button is passed as the owner, but the window's parent must be the button's top-level
    // window, m_owner.
    auto *button = new QPushButton(m_owner.get());
    QVERIFY(winHelp(button, Fixture, HelpCommand::Context, 10));

    HelpWindow *window = helpWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->isWindow());
    QCOMPARE(window->parentWidget(), m_owner.get());
    QCOMPARE(window->windowModality(), Qt::NonModal);
    // The window title is the topic's title.
    QCOMPARE(window->windowTitle(), QStringLiteral("Contents"));
    QCOMPARE(window->contextId(), 10);
    QVERIFY(window->browser()->toPlainText().contains(QStringLiteral("Start here.")));
    QVERIFY(!helpMessageWindow());
}

void TestWinHelp::laterCallsReuseTheWindow()
{
    QVERIFY(winHelp(m_owner.get(), Fixture, HelpCommand::Context, 10));
    // A QPointer becomes null if the window is deleted, so comparing against it catches a window
    // that was replaced rather than reused.
    QPointer<HelpWindow> first = helpWindow();
    QVERIFY(first);

    QVERIFY(winHelp(m_owner.get(), Fixture, HelpCommand::Context, 8));
    QCOMPARE(helpWindow(), first.data());
    QCOMPARE(first->windowTitle(), QStringLiteral("Report & print"));
    QCOMPARE(first->browser()->toPlainText(), QStringLiteral("Prints the report on the default printer."));

    // The same topic again, and one without a title.
    QVERIFY(winHelp(m_owner.get(), Fixture, HelpCommand::Context, 20));
    // Asking for the same topic twice keeps the window; topic 20 has no title, so the window falls
    // back to "Help".
    QVERIFY(winHelp(m_owner.get(), Fixture, HelpCommand::Context, 20));
    QCOMPARE(helpWindow(), first.data());
    QCOMPARE(first->windowTitle(), QStringLiteral("Help"));
    // The browser shows the escaped &lt;tag&gt; of the topic's html as <tag>.
    QVERIFY(first->browser()->toPlainText().contains(QStringLiteral("Second line with a <tag> written out.")));
    // Only one HelpWindow ever exists under the owner.
    QCOMPARE(m_owner->findChildren<HelpWindow *>().size(), 1);
}

void TestWinHelp::quitClosesTheWindow()
{
    QVERIFY(winHelp(m_owner.get(), Fixture, HelpCommand::Context, 10));
    QVERIFY(helpWindow());
    // Quit ignores its data (0 here), returns true and closes the window.
    QVERIFY(winHelp(m_owner.get(), Fixture, HelpCommand::Quit, 0));
    QVERIFY(!helpWindow());

    // Quit with no window open is harmless; Context opens the window again.
    QVERIFY(winHelp(m_owner.get(), Fixture, HelpCommand::Quit, 0));
    QVERIFY(winHelp(m_owner.get(), Fixture, HelpCommand::Context, 8));
    QVERIFY(helpWindow());
    QVERIFY(helpWindow()->isVisible());
    QCOMPARE(helpWindow()->contextId(), 8);

    // Commands the engine does not know do nothing.
    QVERIFY(!winHelp(m_owner.get(), Fixture, 3, 0));
    QCOMPARE(helpWindow()->contextId(), 8);
}

void TestWinHelp::problemsGiveAPlainMessage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content"); // written to `file` when not empty
    QTest::addColumn<int>("topic");
    QTest::addColumn<QString>("message");    // %1 is the file

    QTest::newRow("no help file") << "HELP.HLP" << QByteArray() << 10 << "The help file \"%1\" cannot be found.";
    QTest::newRow("topic not in the file") << Fixture << QByteArray() << 99 << "Topic 99 is not in the help file \"%1\".";
    QTest::newRow("file not in our format") << "old.hlp" << QByteArray("?_ binary help file") << 10
                                            << "The help file \"%1\" cannot be read: line 1: text outside a topic.";
    QTest::newRow("no file named") << QString() << QByteArray() << 10 << "No help file has been named.";
}

void TestWinHelp::problemsGiveAPlainMessage()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(int, topic);
    QFETCH(QString, message);

    // Empty and absolute names are used as given; relative ones go into m_dir, so the working
    // folder is never written to.
    const QString path = file.isEmpty() || QDir::isAbsolutePath(file) ? file : m_dir.filePath(file);
    if (!content.isEmpty()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }

    // Every problem returns false and opens no help window.
    QVERIFY(!winHelp(m_owner.get(), path, HelpCommand::Context, topic));
    QVERIFY(!helpWindow());
    QMessageBox *box = helpMessageWindow();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QVERIFY(!box->isModal());
    QCOMPARE(box->windowTitle(), QStringLiteral("Help"));
    QCOMPARE(box->text(), message.arg(path));
    QCOMPARE(box->parentWidget(), m_owner.get());

    // A second problem while the message is open reuses it.
    QVERIFY(!winHelp(m_owner.get(), Fixture, HelpCommand::Context, 98));
    QCOMPARE(helpMessageWindow(), box);
    // The open box gets the new text in place of the old one.
    QCOMPARE(box->text(), QStringLiteral("Topic 98 is not in the help file \"%1\".").arg(Fixture));
}

void TestWinHelp::problemLeavesTheOpenTopicAsItWas()
{
    QVERIFY(winHelp(m_owner.get(), Fixture, HelpCommand::Context, 10));
    // A failed Context leaves the open window alone: it stays on topic 10 with the title
    // "Contents".
    QVERIFY(!winHelp(m_owner.get(), Fixture, HelpCommand::Context, 99));
    QVERIFY(helpMessageWindow());
    QVERIFY(helpWindow());
    QCOMPARE(helpWindow()->contextId(), 10);
    QCOMPARE(helpWindow()->windowTitle(), QStringLiteral("Contents"));
}

void TestWinHelp::topicLinksStayInTheWindow()
{
    QVERIFY(winHelp(m_owner.get(), Fixture, HelpCommand::Context, 10));
    HelpWindow *window = helpWindow();
    // Emitting anchorClicked stands for a click: a "topic:N" link loads topic N into the same
    // window.
    emit window->browser()->anchorClicked(QUrl(QStringLiteral("topic:8")));
    QCOMPARE(helpWindow(), window);
    QCOMPARE(window->contextId(), 8);
    QCOMPARE(window->browser()->toPlainText(), QStringLiteral("Prints the report on the default printer."));

    // A link to a missing topic keeps the window on 8 and shows the message.
    emit window->browser()->anchorClicked(QUrl(QStringLiteral("topic:99")));
    QCOMPARE(window->contextId(), 8);
    QVERIFY(helpMessageWindow());
    QCOMPARE(helpMessageWindow()->text(), QStringLiteral("Topic 99 is not in the help file \"%1\".").arg(Fixture));
}


void TestWinHelp::keepOnScreen_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QPoint>("placed");
    // On a screen of 800 x 570 below a panel 30 pixels high (see keepOnScreen()).
    QTest::newRow("inside stays") << QRect(100, 100, 300, 200) << QPoint(100, 100);
    // The panel puts the screen bottom at 600; 500 + 200 = 700 overflows, so y becomes 600 - 200 =
    // 400 and x is untouched.
    QTest::newRow("below the bottom edge") << QRect(100, 500, 300, 200) << QPoint(100, 400);
    // 700 + 300 = 1000 passes the right edge at 800, so x becomes 800 - 300 = 500.
    QTest::newRow("past the right edge") << QRect(700, 100, 300, 200) << QPoint(500, 100);
    // A top above 30 would be under the panel, so y is raised to 30.
    QTest::newRow("under the panel") << QRect(100, 0, 300, 200) << QPoint(100, 30);
    QTest::newRow("left of the screen") << QRect(-50, 100, 300, 200) << QPoint(0, 100);
    // Too large in both directions: the top-left is pinned to the screen's top-left (0, 30), so
    // that corner stays visible while the rest overflows.
    QTest::newRow("larger than the screen") << QRect(-10, 20, 900, 700) << QPoint(0, 30);
}

void TestWinHelp::keepOnScreen()
{
    QFETCH(QRect, frame);
    QFETCH(QPoint, placed);
    // Only the new top-left is returned; the frame's size is left unchanged.
    QCOMPARE(garvelo::keepOnScreen(frame, QRect(0, 30, 800, 570)), placed);
}

void TestWinHelp::windowOpensOnTheScreen()
{
    // An owner low on the screen: the help window, centred over it, would hang below the
    // bottom edge; it opens over the owner and wholly on the screen instead.
    const QRect screen = m_owner->screen()->availableGeometry();
    m_owner->resize(300, 120);
    // The owner's top sits 130 pixels above the available bottom, so a taller window centred over
    // it would pass that edge.
    m_owner->move(screen.center().x() - 150, screen.bottom() - 130);
    QVERIFY(winHelp(m_owner.get(), Fixture, HelpCommand::Context, 10));
    HelpWindow *window = helpWindow();
    QVERIFY(window);
    QVERIFY2(screen.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(window->x()).arg(window->y()).arg(window->width()).arg(window->height())));
    // The centre stays within a pixel of the owner's (odd widths round), while the bottom is
    // pushed up to meet the screen's bottom exactly.
    QVERIFY(qAbs(window->frameGeometry().center().x() - m_owner->frameGeometry().center().x()) <= 1);
    QCOMPARE(window->frameGeometry().bottom(), screen.bottom());
}

QTEST_MAIN(TestWinHelp)
#include "tst_winhelp.moc"
