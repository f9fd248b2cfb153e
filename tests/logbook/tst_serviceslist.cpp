// The services list end to end through the real widgets: a service typed into the services
// grid is stored in "services.gvb" and offered on the maintenance page at once and after a
// restart, whichever logbook is open; no service can be deleted; editing one leaves the
// entries that hold the old text alone; a missing "services.gvb" leaves the rest working.
#include "logbook/logbooksources.h"
#include "logbook/maintenancepage.h"
#include "logbook/schema.h"
#include "logbook/serviceslist.h"
#include "runtime/controls/dbcombo.h"
#include "runtime/controls/dbgrid.h"
#include "runtime/controls/dbgridmodel.h"
#include "runtime/controls/dbgridview.h"
#include "runtime/controls/picturebox.h"
#include "runtime/controls/textbox.h"
#include "support/scriptedmessagebox.h"
#include "support/testsupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace garvelo;
using namespace garvelo::logbook;

namespace {

// Opens the database file anew on each call and collects column 0 of every row the statement
// yields, as text and in the statement's order; a query with no rows gives an empty list.
QStringList column(const QString &file, const QString &sql)
{
    auto db = Database::open(file);
    Statement st = db->prepare(sql);
    QStringList out;
    while (st.step())
        out << st.text(0);
    return out;
}

QStringList servicesStored()
{
    // Ordering by rowid lists the services in the order they were inserted, so a service typed in
    // the grid is expected after the two seeded ones.
    return column(ServicesDatabaseName, QStringLiteral("SELECT performed FROM \"svc performed\" ORDER BY rowid"));
}

// The combo's item texts in display order, so tests can compare the whole list the maintenance
// page offers.
QStringList items(const QComboBox &combo)
{
    QStringList out;
    for (int i = 0; i < combo.count(); ++i)
        out << combo.itemText(i);
    return out;
}

} // namespace

// Each test runs in a fresh temporary directory made current, holding two logbooks and a services
// file seeded with two services. Message boxes are scripted and recorded, so a test can check that
// none appeared or read the one that did.
class TestServicesList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void serviceTypedInTheGridIsOfferedAtOnceAndAfterRestart();
    void noServiceCanBeDeleted();
    void editingAServiceLeavesEntriesAlone();
    void serviceTooLongIsRefusedAndKept();
    void listDropsDownWideEnoughForItsLongestItem();
    void noServicesFileLeavesTheRestWorking();

private:
    // Starts the program's pages in the current directory, as at program start, with `logbook`
    // bound.
    void start(const QString &logbook);
    void stop();
    void typeIntoCell(const QModelIndex &cell, const QString &text);
    // The grid's model; its last row is the new-row line, so rowCount() - 1 is where a new service
    // is typed.
    QAbstractItemModel *servicesModel() const { return m_services->model(); }

    // Removed in cleanup only after the current directory has been moved back out of it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
    std::unique_ptr<ScriptedMessageBox> m_messages;
    std::unique_ptr<LogbookSources> m_sources;
    std::unique_ptr<QWidget> m_window;
    // Both pointers are owned by widgets inside m_window and dangle once stop() destroys the
    // window.
    MaintenancePage *m_maintenance = nullptr;
    DBGrid *m_services = nullptr;
};

// The current directory is switched before any file is created, because the logbooks and the
// services file are made by relative name. The seeded services "Oil change" and "Brakes" are the
// starting list every test compares against.
void TestServicesList::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    GV_TRY(createLogbookFile(QStringLiteral("van.gvl")));
    GV_TRY(createLogbookFile(QStringLiteral("car.gvl")));
    GV_TRY(createServicesFile(ServicesDatabaseName, {QStringLiteral("Oil change"), QStringLiteral("Brakes")}));
    m_messages = std::make_unique<ScriptedMessageBox>();
}

// stop() comes first so the window and sources are destroyed while their files still exist and the
// directory is still current; the temporary directory is removed last.
void TestServicesList::cleanup()
{
    stop();
    m_messages.reset();
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

// The refresh of Data3 is queued before the logbook is bound, to run as the window loads. The two
// picture boxes stand in for the window's two panels: the maintenance page in the top one and the
// services grid in the bottom one. Waiting for the window to become active lets the later setFocus
// calls move focus and so trigger writes.
void TestServicesList::start(const QString &logbook)
{
    m_sources = std::make_unique<LogbookSources>();
    resumeNext([this] { m_sources->Data3.refresh(); }); // as the window loads
    GV_TRY(m_sources->bindLogbook(logbook));
    m_window = std::make_unique<QWidget>();
    m_window->resize(520, 480);
    auto *picture1 = new PictureBox(m_window.get());
    picture1->setGeometry(0, 0, 505, 223);
    auto *picture3 = new PictureBox(m_window.get());
    picture3->setGeometry(0, 230, 505, 220);
    m_maintenance = new MaintenancePage(picture1, *m_sources);
    m_services = createServicesGrid(picture3, *m_sources);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// The window goes before the sources because its controls are bound to them.
void TestServicesList::stop()
{
    m_window.reset();
    m_sources.reset();
}

// Opening the editor on the cell must yield a QLineEdit, otherwise the test fails here. Selecting
// all first makes the typed text replace what the cell held instead of being appended. Nothing is
// written yet: the row is stored only when focus leaves the grid.
void TestServicesList::typeIntoCell(const QModelIndex &cell, const QString &text)
{
    QAbstractItemView *view = m_services->view();
    view->setFocus();
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(cell));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, text);
}

void TestServicesList::serviceTypedInTheGridIsOfferedAtOnceAndAfterRestart()
{
    start(QStringLiteral("van.gvl"));
    QCOMPARE(m_services->caption(), QStringLiteral("Enter Services Here"));
    // The last row is the new-row line, so typing there appends a service.
    const int newLine = servicesModel()->rowCount() - 1;
    typeIntoCell(servicesModel()->index(newLine, 0), QStringLiteral("Wipers"));
    m_maintenance->Text3->setFocus(); // leaving the grid writes the row
    // Retried because the write follows the focus change rather than happening within the setFocus
    // call.
    QTRY_COMPARE(servicesStored(), (QStringList{"Oil change", "Brakes", "Wipers"}));
    QCOMPARE(m_messages->messages().size(), 0);

    // Offered at once on the maintenance page, and stored with an entry when picked.
    QCOMPARE(items(*m_maintenance->DBCombo2), (QStringList{"Oil change", "Brakes", "Wipers"}));
    // The combo starts with no item chosen, so three Down presses land on the third item,
    // "Wipers", which is what auto3 must then hold.
    m_maintenance->Command1->click();
    m_maintenance->DBCombo2->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(m_maintenance->DBCombo2, Qt::Key_Down);
    m_maintenance->Command2->click();
    QCOMPARE(column(QStringLiteral("van.gvl"), QStringLiteral("SELECT performed FROM auto3")), QStringList{"Wipers"});

    // After a restart, with another logbook open, the list is the same.
    stop();
    // Restarting builds fresh sources and widgets, so the list can only come from what
    // "services.gvb" stored.
    start(QStringLiteral("car.gvl"));
    QCOMPARE(items(*m_maintenance->DBCombo2), (QStringList{"Oil change", "Brakes", "Wipers"}));
    QCOMPARE(servicesModel()->index(2, 0).data().toString(), QStringLiteral("Wipers"));
    // And binding yet another logbook keeps it.
    GV_TRY(m_sources->bindLogbook(QStringLiteral("van.gvl")));
    QCOMPARE(items(*m_maintenance->DBCombo2), (QStringList{"Oil change", "Brakes", "Wipers"}));
}

void TestServicesList::noServiceCanBeDeleted()
{
    start(QStringLiteral("van.gvl"));
    // Deletion is refused at every level: the grid's flag, the Delete key on a selected row, and a
    // direct removeRows call.
    QVERIFY(!m_services->allowDelete());
    DBGridView *view = m_services->view();
    view->setFocus();
    view->selectRow(0);
    QTest::keyClick(view, Qt::Key_Delete);
    QVERIFY(!servicesModel()->removeRows(0, 1));
    QCOMPARE(servicesStored(), (QStringList{"Oil change", "Brakes"}));
    // Two stored services plus the new-row line make three rows, so the Delete key removed nothing
    // from the grid either.
    QCOMPARE(servicesModel()->rowCount(), 3); // two services and the new-row line
}

void TestServicesList::editingAServiceLeavesEntriesAlone()
{
    start(QStringLiteral("van.gvl"));
    // An entry is stored with "Oil change" first, so the rename below can be checked against a row
    // that holds the old text.
    m_maintenance->Command1->click();
    m_maintenance->DBCombo2->setFocus();
    QTest::keyClick(m_maintenance->DBCombo2, Qt::Key_Down); // "Oil change"
    m_maintenance->Command2->click();

    typeIntoCell(servicesModel()->index(0, 0), QStringLiteral("Oil and filter"));
    m_maintenance->Text3->setFocus();
    QTRY_COMPARE(servicesStored(), (QStringList{"Oil and filter", "Brakes"}));
    QCOMPARE(items(*m_maintenance->DBCombo2), (QStringList{"Oil and filter", "Brakes"}));
    // The stored entry keeps the old text; services are not linked to entries by anything the
    // rename updates.
    QCOMPARE(column(QStringLiteral("van.gvl"), QStringLiteral("SELECT performed FROM auto3")),
             QStringList{"Oil change"});
    // The combo still shows the entry's old text, even though that text is no longer among its
    // items.
    QCOMPARE(m_maintenance->DBCombo2->currentText(), QStringLiteral("Oil change"));
    QCOMPARE(m_messages->messages().size(), 0);
}

void TestServicesList::serviceTooLongIsRefusedAndKept()
{
    start(QStringLiteral("van.gvl"));
    // 31 characters is one more than fits; the 30-character retry below shows where the limit
    // lies.
    const QString tooLong(31, u'x');
    const int newLine = servicesModel()->rowCount() - 1;
    typeIntoCell(servicesModel()->index(newLine, 0), tooLong);
    m_maintenance->Text3->setFocus();
    // The refusal is reported in exactly one message, and its text names the 'performed' column.
    QTRY_COMPARE(m_messages->messages().size(), 1);
    QVERIFY2(m_messages->lastMessage().text.contains(QLatin1String("'performed'")),
             qPrintable(m_messages->lastMessage().text));
    QCOMPARE(servicesStored(), (QStringList{"Oil change", "Brakes"}));
    // The refused cell keeps the typed text so the user can correct it in place; the retry types
    // into that same cell.
    const QModelIndex refused = m_services->model()->refusedCell();
    QVERIFY(refused.isValid());
    QCOMPARE(refused.data(Qt::EditRole).toString(), tooLong); // what was typed is kept
    QCOMPARE(items(*m_maintenance->DBCombo2), (QStringList{"Oil change", "Brakes"}));

    // Thirty characters fit.
    typeIntoCell(refused, QString(30, u'x'));
    m_maintenance->Text3->setFocus();
    QTRY_COMPARE(servicesStored(), (QStringList{"Oil change", "Brakes", QString(30, u'x')}));
}

void TestServicesList::listDropsDownWideEnoughForItsLongestItem()
{
    // Exactly 30 characters, the most a service can hold, so it can be stored directly. Inserted
    // after the two seeded services, it becomes item index 2 in the list.
    const QString longest = QStringLiteral("Transmission fluid and filter!"); // 30 characters
    {
        auto db = Database::open(ServicesDatabaseName);
        db->execute(QStringLiteral("INSERT INTO \"svc performed\" (performed) VALUES ('%1')").arg(longest));
    }
    start(QStringLiteral("van.gvl"));
    DBCombo *combo = m_maintenance->DBCombo2;
    // Checks the premise first: if the text fit in the closed box anyway, a popup sized to the box
    // would pass the checks below.
    QVERIFY(combo->fontMetrics().horizontalAdvance(longest) > combo->width()); // wider than the box
    combo->showPopup();
    QAbstractItemView *list = combo->view();
    QTRY_VERIFY(list->isVisible());
    const QRect item = list->visualRect(list->model()->index(2, 0));
    // Both the list's viewport and the row holding the longest item must be at least as wide as
    // its text.
    QVERIFY2(list->viewport()->width() >= list->fontMetrics().horizontalAdvance(longest),
             qPrintable(QStringLiteral("%1 < %2").arg(list->viewport()->width())
                            .arg(list->fontMetrics().horizontalAdvance(longest))));
    QVERIFY(item.width() >= list->fontMetrics().horizontalAdvance(longest));
    combo->hidePopup();
}

void TestServicesList::noServicesFileLeavesTheRestWorking()
{
    // With the file gone, Data3 has no record set, the grid shows at most a blank new-row line and
    // the combo is empty. The file must not be created by opening the page. A maintenance entry
    // holding only a mileage is then still saved without any message.
    QVERIFY(QFile::remove(ServicesDatabaseName));
    start(QStringLiteral("van.gvl"));
    QVERIFY(!m_sources->Data3.recordset());
    QVERIFY(servicesModel()->rowCount() <= 1);
    QVERIFY(!servicesModel()->index(0, 0).data().isValid() || servicesModel()->index(0, 0).data().toString().isEmpty());
    QCOMPARE(m_maintenance->DBCombo2->count(), 0);
    QVERIFY(!QFile::exists(ServicesDatabaseName)); // never created

    m_maintenance->Command1->click();
    m_maintenance->Text1->setFocus();
    QTest::keyClicks(m_maintenance->Text1, QStringLiteral("45000"));
    m_maintenance->Command2->click();
    QCOMPARE(m_messages->messages().size(), 0);
    QCOMPARE(column(QStringLiteral("van.gvl"), QStringLiteral("SELECT Mileage FROM auto3")), QStringList{"45000"});
}

QTEST_MAIN(TestServicesList)
#include "tst_serviceslist.moc"
