#include "runtime/helpengine/helpwindow.h"
#include "runtime/helpengine/helpmessage.h"
#include "runtime/helpengine/winhelp.h"

#include <QFile>
#include <QMessageBox>
#include <QPushButton>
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

private:
    std::unique_ptr<QWidget> m_owner;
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
    auto *button = new QPushButton(m_owner.get());
    QVERIFY(winHelp(button, Fixture, HelpCommand::Context, 10));

    HelpWindow *window = helpWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->isWindow());
    QCOMPARE(window->parentWidget(), m_owner.get());
    QCOMPARE(window->windowModality(), Qt::NonModal);
    QCOMPARE(window->windowTitle(), QStringLiteral("Contents"));
    QCOMPARE(window->contextId(), 10);
    QVERIFY(window->browser()->toPlainText().contains(QStringLiteral("Start here.")));
    QVERIFY(!helpMessageWindow());
}

void TestWinHelp::laterCallsReuseTheWindow()
{
    QVERIFY(winHelp(m_owner.get(), Fixture, HelpCommand::Context, 10));
    QPointer<HelpWindow> first = helpWindow();
    QVERIFY(first);

    QVERIFY(winHelp(m_owner.get(), Fixture, HelpCommand::Context, 8));
    QCOMPARE(helpWindow(), first.data());
    QCOMPARE(first->windowTitle(), QStringLiteral("Report & print"));
    QCOMPARE(first->browser()->toPlainText(), QStringLiteral("Prints the report on the default printer."));

    // The same topic again, and one without a title.
    QVERIFY(winHelp(m_owner.get(), Fixture, HelpCommand::Context, 20));
    QVERIFY(winHelp(m_owner.get(), Fixture, HelpCommand::Context, 20));
    QCOMPARE(helpWindow(), first.data());
    QCOMPARE(first->windowTitle(), QStringLiteral("Help"));
    QVERIFY(first->browser()->toPlainText().contains(QStringLiteral("Second line with a <tag> written out.")));
    QCOMPARE(m_owner->findChildren<HelpWindow *>().size(), 1);
}

void TestWinHelp::quitClosesTheWindow()
{
    QVERIFY(winHelp(m_owner.get(), Fixture, HelpCommand::Context, 10));
    QVERIFY(helpWindow());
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

    const QString path = file.isEmpty() || QDir::isAbsolutePath(file) ? file : m_dir.filePath(file);
    if (!content.isEmpty()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }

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
    QCOMPARE(box->text(), QStringLiteral("Topic 98 is not in the help file \"%1\".").arg(Fixture));
}

void TestWinHelp::problemLeavesTheOpenTopicAsItWas()
{
    QVERIFY(winHelp(m_owner.get(), Fixture, HelpCommand::Context, 10));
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
    emit window->browser()->anchorClicked(QUrl(QStringLiteral("topic:8")));
    QCOMPARE(helpWindow(), window);
    QCOMPARE(window->contextId(), 8);
    QCOMPARE(window->browser()->toPlainText(), QStringLiteral("Prints the report on the default printer."));

    emit window->browser()->anchorClicked(QUrl(QStringLiteral("topic:99")));
    QCOMPARE(window->contextId(), 8);
    QVERIFY(helpMessageWindow());
    QCOMPARE(helpMessageWindow()->text(), QStringLiteral("Topic 99 is not in the help file \"%1\".").arg(Fixture));
}

QTEST_MAIN(TestWinHelp)
#include "tst_winhelp.moc"
