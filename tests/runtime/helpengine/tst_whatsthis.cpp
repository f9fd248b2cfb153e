/*
 * Exercises What's This help. setWhatsThisHelpId gives a widget a topic number and, optionally, an
 * area predicate. QueryWhatsThis and WhatsThis events, clicks in What's This mode, showWhatsThis
 * and showWhatsThisTopic then look that number up in the file named by setHelpFile. A found topic
 * goes to the presenter callback: init() installs one that records each call in m_shown, and
 * cleanup() restores the default pop-up by passing an empty presenter. A missing topic or file
 * shows the shared non-modal box from helpMessageWindow() instead. Each test gets a freshly built
 * window.
 */
#include "runtime/helpengine/f1help.h"
#include "runtime/helpengine/helpfilesetting.h"
#include "runtime/helpengine/helpwindow.h"
#include "runtime/helpengine/winhelp.h"
#include "runtime/helpengine/helpmessage.h"
#include "runtime/helpengine/whatsthis.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <memory>

using namespace garvelo;

namespace {

const QString Fixture = QStringLiteral(GV_HELP_FIXTURE);

// One presenter call: the global position, the topic html, and the widget whose number was used,
// which can be the parent of the widget asked.
struct Shown
{
    QPoint globalPos;
    QString html;
    QWidget *widget;
};

} // namespace

class TestWhatsThis : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void whatsThisEventShowsTheWidgetsTopic();
    void onlyWidgetsWithANumberAnswer();
    void childWithoutNumberPassesToItsParent();
    void whatsThisModeClickShowsTheTopic();
    void showWhatsThisUsesTheApplicationsHelpFile();
    void missingTopicOrFileGivesTheMessage_data();
    void missingTopicOrFileGivesTheMessage();
    void defaultPresenterPopsUpOverTheWidget();
    void answersOnlyInItsArea();
    void popUpStaysOnTheScreen();
    void f1AndWhatsThisOnOneWidget();

private:
    std::unique_ptr<QWidget> m_window;
    QPushButton *m_button = nullptr;   // number 8
    QWidget *m_panel = nullptr;        // number 10
    QLabel *m_label = nullptr;         // on the panel, no number
    QPushButton *m_plain = nullptr;    // no number
    // Filled only by the recording presenter and cleared in init(); tests count its entries to
    // count pop-ups.
    QList<Shown> m_shown;
};

void TestWhatsThis::init()
{
    setHelpFile(Fixture);
    m_shown.clear();
    // Replaces the default pop-up, so no pop-up is drawn and each request is recorded instead.
    setWhatsThisPresenter([this](const QPoint &pos, const QString &html, QWidget *widget) {
        m_shown.append({pos, html, widget});
    });

    // The window is rebuilt for every test, so a number set in one test, such as 99 on m_plain,
    // does not carry into the next.
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_button = new QPushButton(QStringLiteral("Print Report"));
    m_panel = new QWidget;
    // m_label is a child of m_panel rather than of the layout, so a question asked on the label
    // can pass up to the panel's number 10.
    m_label = new QLabel(QStringLiteral("label"), m_panel);
    m_plain = new QPushButton(QStringLiteral("plain"));
    layout->addWidget(m_button);
    layout->addWidget(m_panel);
    layout->addWidget(m_plain);
    m_panel->setMinimumSize(200, 60);
    setWhatsThisHelpId(m_button, 8);
    setWhatsThisHelpId(m_panel, 10);
    m_window->show();
    // Waiting for exposure lets mouse clicks and pop-ups reach a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestWhatsThis::cleanup()
{
    // The empty presenter restores the default, hideText closes any real pop-up, and the empty
    // help file leaves the next init() a clean start.
    setWhatsThisPresenter({});
    QWhatsThis::hideText();
    m_window.reset();
    setHelpFile(QString());
}

void TestWhatsThis::whatsThisEventShowsTheWidgetsTopic()
{
    QCOMPARE(whatsThisHelpId(m_button), 8);
    const QPoint local(5, 5);
    const QPoint global = m_button->mapToGlobal(local);
    QHelpEvent event(QEvent::WhatsThis, local, global);
    // sendEvent delivers at once, so m_shown is already filled when it returns.
    QApplication::sendEvent(m_button, &event);

    QVERIFY(event.isAccepted());
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown.at(0).html, QStringLiteral("<p>Prints the report on the default printer.</p>"));
    // The presenter gets the event's global position unchanged.
    QCOMPARE(m_shown.at(0).globalPos, global);
    QCOMPARE(m_shown.at(0).widget, m_button);
    // A topic that is found never opens the message box.
    QVERIFY(!helpMessageWindow());
}

void TestWhatsThis::onlyWidgetsWithANumberAnswer()
{
    // QueryWhatsThis asks whether a widget has What's This help: the numbered button accepts it
    // and m_plain does not.
    QHelpEvent asked(QEvent::QueryWhatsThis, QPoint(1, 1), m_button->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(m_button, &asked);
    QVERIFY(asked.isAccepted());

    QHelpEvent notAsked(QEvent::QueryWhatsThis, QPoint(1, 1), m_plain->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(m_plain, &notAsked);
    QVERIFY(!notAsked.isAccepted());

    QHelpEvent plain(QEvent::WhatsThis, QPoint(1, 1), m_plain->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(m_plain, &plain);
    // A widget with no number shows nothing and gives no message, unlike a number whose topic is
    // missing.
    QVERIFY(m_shown.isEmpty());
    QVERIFY(!helpMessageWindow());
}

void TestWhatsThis::childWithoutNumberPassesToItsParent()
{
    // The label has no number, so the question reaches the panel (topic 10, which holds "Start
    // here."), and the record names the panel.
    QHelpEvent event(QEvent::WhatsThis, QPoint(2, 2), m_label->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(m_label, &event);
    QCOMPARE(m_shown.size(), 1);
    QVERIFY(m_shown.at(0).html.contains(QStringLiteral("Start here.")));
    QCOMPARE(m_shown.at(0).widget, m_panel);
}

void TestWhatsThis::whatsThisModeClickShowsTheTopic()
{
    QWhatsThis::enterWhatsThisMode();
    QVERIFY(QWhatsThis::inWhatsThisMode());
    // A click in the mode both shows the topic and ends the mode.
    QTest::mouseClick(m_button, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QVERIFY(!QWhatsThis::inWhatsThisMode());
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown.at(0).widget, m_button);
    QVERIFY(m_shown.at(0).html.contains(QStringLiteral("Prints the report")));

    // A topic the file lacks gives the message, and the mode ends all the same.
    setWhatsThisHelpId(m_plain, 99);
    QWhatsThis::enterWhatsThisMode();
    QTest::mouseClick(m_plain, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QVERIFY(!QWhatsThis::inWhatsThisMode());
    // Still one entry: the missing topic adds no pop-up, only a message naming the number and the
    // help file.
    QCOMPARE(m_shown.size(), 1);
    QVERIFY(helpMessageWindow());
    QCOMPARE(helpMessageWindow()->text(), QStringLiteral("Topic 99 is not in the help file \"%1\".").arg(Fixture));
}

void TestWhatsThis::showWhatsThisUsesTheApplicationsHelpFile()
{
    // showWhatsThis takes no position, so the pop-up is placed at the widget's centre mapped to
    // global coordinates.
    showWhatsThis(m_button);
    QCOMPARE(m_shown.size(), 1);
    QVERIFY(m_shown.at(0).html.contains(QStringLiteral("Prints the report")));
    QCOMPARE(m_shown.at(0).globalPos, m_button->mapToGlobal(m_button->rect().center()));

    // A topic of any file can be shown over any widget.
    showWhatsThisTopic(m_plain, Fixture, 20);
    QCOMPARE(m_shown.size(), 2);
    QVERIFY(m_shown.at(1).html.contains(QStringLiteral("First line.")));
    QCOMPARE(m_shown.at(1).widget, m_plain);

    // The pop-up closes at the first click: links show as their words alone.
    showWhatsThisTopic(m_plain, Fixture, 10);
    QCOMPARE(m_shown.size(), 3);
    // The fixture's topic 10 ends "a lost topic</a>.</p>"; here the <a> markup is gone and only
    // its words remain.
    QCOMPARE(m_shown.at(2).html, QStringLiteral("<h1>Contents</h1>\n<p>Start here. See the report button or a lost topic.</p>"));
}

void TestWhatsThis::missingTopicOrFileGivesTheMessage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("message");

    QTest::newRow("topic not in the file") << Fixture << 99 << QStringLiteral("Topic 99 is not in the help file \"%1\".").arg(Fixture);
    QTest::newRow("no such file") << "/nonexistent/HELP.HLP" << 8
                                  << "The help file \"/nonexistent/HELP.HLP\" cannot be found.";
    // An empty file name has its own message, separate from a file that cannot be found.
    QTest::newRow("no help file named") << QString() << 8 << "No help file has been named.";
}

void TestWhatsThis::missingTopicOrFileGivesTheMessage()
{
    QFETCH(QString, file);
    QFETCH(int, number);
    QFETCH(QString, message);

    // Overrides the file set in init() for this row; cleanup() clears it again.
    setHelpFile(file);
    setWhatsThisHelpId(m_button, number);
    QHelpEvent event(QEvent::WhatsThis, QPoint(1, 1), m_button->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(m_button, &event);

    QVERIFY(m_shown.isEmpty());
    QMessageBox *box = helpMessageWindow();
    QVERIFY(box);
    QCOMPARE(box->text(), message);
    QCOMPARE(box->windowTitle(), QStringLiteral("Help"));
    // The box belongs to the button's window, not to the button, and is not modal, so the window
    // stays usable.
    QCOMPARE(box->parentWidget(), m_window.get());
    QVERIFY(!box->isModal());
}

void TestWhatsThis::defaultPresenterPopsUpOverTheWidget()
{
    // With no presenter, the default What's This pop-up appears as the active popup widget;
    // hideText closes it so later tests start without one.
    setWhatsThisPresenter({});
    QVERIFY(!QApplication::activePopupWidget());
    showWhatsThis(m_button);
    QWidget *popup = QApplication::activePopupWidget();
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    QVERIFY(!helpMessageWindow());
    QWhatsThis::hideText();
}

void TestWhatsThis::answersOnlyInItsArea()
{
    // The panel answers only in its top 20 pixels; below them, and over its label, which
    // lies there, the question goes on and finds no number.
    m_label->move(0, 30);
    setWhatsThisHelpId(m_panel, 10, [](const QPoint &pos) { return pos.y() < 20; });
    // Sends the query and then the WhatsThis event at the same point and returns whether the query
    // was accepted. The event is sent either way, so an area that answered wrongly would show up
    // in m_shown.
    auto ask = [](QWidget *w, QPoint local) {
        QHelpEvent query(QEvent::QueryWhatsThis, local, w->mapToGlobal(local));
        QApplication::sendEvent(w, &query);
        QHelpEvent event(QEvent::WhatsThis, local, w->mapToGlobal(local));
        QApplication::sendEvent(w, &event);
        return query.isAccepted();
    };
    QVERIFY(ask(m_panel, QPoint(5, 5)));
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown.at(0).widget, m_panel);
    QVERIFY(!ask(m_panel, QPoint(5, 40)));
    QVERIFY(!ask(m_label, QPoint(2, 2)));
    QCOMPARE(m_shown.size(), 1);
    QVERIFY(!helpMessageWindow());

    // Given again without an area, it answers everywhere.
    setWhatsThisHelpId(m_panel, 10);
    // Without an area, the label's question reaches the panel's number again and adds a second
    // record.
    QVERIFY(ask(m_label, QPoint(2, 2)));
    QCOMPARE(m_shown.size(), 2);
}

void TestWhatsThis::popUpStaysOnTheScreen()
{
    setWhatsThisPresenter({});
    const QRect screen = m_window->screen()->availableGeometry();
    // Puts the window's bottom-right corner on the screen's available corner; the +1 is needed
    // because QRect::right() and bottom() are inclusive (right = left + width - 1).
    m_window->move(screen.right() - m_window->width() + 1, screen.bottom() - m_window->height() + 1);
    // Asks for the pop-up at the screen's very corner; the check below expects it pulled back
    // wholly onto the available area.
    showWhatsThisTopic(m_plain, Fixture, 10, screen.bottomRight());
    QWidget *popup = QApplication::activePopupWidget();
    QVERIFY(popup);
    // On failure, the message prints the pop-up's position and size.
    QVERIFY2(screen.contains(popup->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                     .arg(popup->x()).arg(popup->y())
                                                                     .arg(popup->width()).arg(popup->height())));
    QWhatsThis::hideText();
}

void TestWhatsThis::f1AndWhatsThisOnOneWidget()
{
    // One widget can carry both numbers; each kind of help finds its own.
    setHelpContextId(m_button, 10);
    // F1 reaches the button only through the focus of the active window, so activation is awaited
    // first.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_button->setFocus();
    // F1 uses the setHelpContextId number (10) and opens the help window, while What's This on the
    // same button still finds topic 8.
    QTest::keyClick(m_button, Qt::Key_F1);
    QVERIFY(helpWindow());
    QCOMPARE(helpWindow()->contextId(), 10);
    QHelpEvent event(QEvent::WhatsThis, QPoint(1, 1), m_button->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(m_button, &event);
    QCOMPARE(m_shown.size(), 1);
    QVERIFY(m_shown.at(0).html.contains(QStringLiteral("Prints the report")));
}

// QTEST_MAIN with a full application, since widgets and pop-ups are needed.
QTEST_MAIN(TestWhatsThis)
#include "tst_whatsthis.moc"
