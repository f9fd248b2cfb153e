/*
 * Checks that F1 opens the help window at the nearest help context id, taking the focused widget's
 * own id or else its form's, and that F1 opens nothing when no widget on that path has an id. init
 * builds a fresh form with a button and an entry, sets the help file and the ids, and waits until
 * the window is active; cleanup destroys the form and clears the help file, so no state carries
 * from one test to the next.
 */
#include "runtime/helpengine/f1help.h"
#include "runtime/helpengine/helpfilesetting.h"
#include "runtime/helpengine/helpmessage.h"
#include "runtime/helpengine/helpwindow.h"
#include "runtime/helpengine/winhelp.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace garvelo;

class TestF1Help : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void f1OpensTheNearestTopic_data();
    void f1OpensTheNearestTopic();
    void f1WithoutATopicOpensNothing();

private:
    std::unique_ptr<QWidget> m_form;
    QPushButton *m_ok = nullptr;     // no topic of its own
    QLineEdit *m_entry = nullptr;    // topic 8
};

void TestF1Help::init()
{
    setHelpFile(QStringLiteral(GV_HELP_FIXTURE));
    m_form = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_form.get());
    m_ok = new QPushButton(QStringLiteral("OK"));
    m_entry = new QLineEdit;
    layout->addWidget(m_ok);
    layout->addWidget(m_entry);
    // The form carries topic 10, so a child without its own id falls back to it.
    setHelpContextId(m_form.get(), 10);
    setHelpContextId(m_entry, 8);
    m_form->show();
    // Key clicks need an active window; if activation fails, the test stops here.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestF1Help::cleanup()
{
    // The form goes first, so a help window whose parent widget is the form is destroyed with it.
    m_form.reset();
    setHelpFile(QString());
}

void TestF1Help::f1OpensTheNearestTopic_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("topic");
    QTest::newRow("button without a topic: the form's") << "ok" << 10;
    QTest::newRow("entry with its own topic") << "entry" << 8;
    QTest::newRow("the form itself") << "form" << 10;
}

void TestF1Help::f1OpensTheNearestTopic()
{
    QFETCH(QString, focus);
    QFETCH(int, topic);

    QWidget *target = focus == QLatin1String("ok") ? static_cast<QWidget *>(m_ok)
                      : focus == QLatin1String("entry") ? static_cast<QWidget *>(m_entry)
                                                        : m_form.get();
    // The form itself is not given focus; the key is sent to it directly.
    if (target != m_form.get()) {
        target->setFocus();
        QVERIFY(target->hasFocus());
    }
    // Checks that the form's id reads back before the key press, so a fault in setting the id
    // shows apart from a fault in the lookup.
    QCOMPARE(helpContextId(m_form.get()), 10);
    QTest::keyClick(target, Qt::Key_F1);

    HelpWindow *window = helpWindow();
    QVERIFY(window);
    QCOMPARE(window->contextId(), topic);
    QCOMPARE(window->helpFile(), QStringLiteral(GV_HELP_FIXTURE));
    QCOMPARE(window->parentWidget(), m_form.get());
    // F1 must not reach the entry as typed text.
    QVERIFY(m_entry->text().isEmpty());
}

void TestF1Help::f1WithoutATopicOpensNothing()
{
    // No widget on this form's path has a help id, so F1 here must open nothing.
    QWidget other;
    auto *button = new QPushButton(QStringLiteral("OK"), &other);
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    button->setFocus();
    QTest::keyClick(button, Qt::Key_F1);
    QVERIFY(!helpWindow());

    // Shift+F1 is the What's This? key, not F1 help.
    QTest::keyClick(m_ok, Qt::Key_F1, Qt::ShiftModifier);
    QVERIFY(!helpWindow());
    // Neither the help window nor the message window may appear.
    QVERIFY(!helpMessageWindow());
}

QTEST_MAIN(TestF1Help)
#include "tst_f1help.moc"
