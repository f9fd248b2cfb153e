// The data-bound combo: its list from another data source in the order its record set
// delivers the rows, and its text bound to its own field like a text box.
#include "controlsfixture.h"

#include "runtime/controls/dbcombo.h"
#include "support/testsupport.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>

using namespace garvelo;
using namespace garvelo::test;

namespace {

// Reads the combo's items in display order, which lets the tests compare whole lists.
QStringList items(const QComboBox &combo)
{
    QStringList list;
    for (int i = 0; i < combo.count(); ++i)
        list << combo.itemText(i);
    return list;
}

} // namespace

class TestDBCombo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listIsTheRowSourceInItsOrder();
    void listIsEmptyWithoutRowsToShow();
    void textFollowsCurrentRow();
    void pickHandsBoundColumnToField();
    void typedTextIsWrittenAsTyped_data();
    void typedTextIsWrittenAsTyped();
    void tooLongTextIsRefusedAndKept();

private:
    void openCombo(const QString &listField = QStringLiteral("performed"),
                   const QString &boundColumn = QStringLiteral("performed"));
    Recordset &rs() { return m_data1->requireRecordset(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_logbook;
    QString m_services;
    std::unique_ptr<DataSource> m_data1;
    std::unique_ptr<DataSource> m_data3;
    std::unique_ptr<DBCombo> m_combo;
};

void TestDBCombo::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestDBCombo::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    GV_TRY(m_logbook = makeLogbook(m_dir->path()));
    // The services are not in alphabetical order, so a list in this order shows that the combo
    // keeps the record set's row order.
    GV_TRY(m_services = makeServices(m_dir->path(), {QStringLiteral("Tire rotation"), QStringLiteral("Brake pads"),
                                                      QStringLiteral("Air filter")}));
    // Row 0 has performed 'Brake pads' and row 1 NULL, which gives the tests a listed value and an
    // empty one.
    GV_TRY(runSql(m_logbook, QStringLiteral("INSERT INTO auto3 (Mileage, performed) VALUES (1, 'Brake pads'), (2, NULL)")));
    m_data1 = std::make_unique<DataSource>(QStringLiteral("Data1"));
    m_data1->setDatabaseName(m_logbook);
    m_data1->setRecordSource(QStringLiteral("auto3"));
    GV_TRY(m_data1->refresh());
    m_data3 = std::make_unique<DataSource>(QStringLiteral("Data3"));
    m_data3->setDatabaseName(m_services);
    m_data3->setRecordSource(QStringLiteral("svc performed"));
    m_data3->setRecordsetType(RecordsetType::Table);
}

void TestDBCombo::cleanup()
{
    m_combo.reset();
    m_data3.reset();
    m_data1.reset();
    m_dir.reset();
}

void TestDBCombo::openCombo(const QString &listField, const QString &boundColumn)
{
    // The row source is opened before the combo is built, and the data source is bound last, once
    // the list and bound column are set.
    GV_TRY(m_data3->refresh());
    m_combo = std::make_unique<DBCombo>();
    m_combo->setRowSource(m_data3.get());
    m_combo->setListField(listField);
    m_combo->setBoundColumn(boundColumn);
    m_combo->setDataSource(m_data1.get());
    m_combo->setDataField(QStringLiteral("performed"));
}

void TestDBCombo::listIsTheRowSourceInItsOrder()
{
    openCombo();
    QCOMPARE(items(*m_combo), QStringList({"Tire rotation", "Brake pads", "Air filter"}));

    // A service added to the row source shows at once, and once only when the list is filled again.
    Recordset &services = m_data3->requireRecordset();
    GV_TRY(services.addNew());
    GV_TRY(services.setValue(QStringLiteral("performed"), Value(QStringLiteral("Battery"))));
    GV_TRY(services.update());
    // Battery appears without a refill. The refill that follows must not list it a second time.
    QCOMPARE(items(*m_combo), QStringList({"Tire rotation", "Brake pads", "Air filter", "Battery"}));
    m_combo->refill();
    QCOMPARE(items(*m_combo), QStringList({"Tire rotation", "Brake pads", "Air filter", "Battery"}));

    // The row source opened anew fills the list by itself, and what is shown stays.
    GV_TRY(runSql(m_services, QStringLiteral("DELETE FROM \"svc performed\" WHERE performed = 'Brake pads'")));
    GV_TRY(m_data3->refresh());
    QCOMPARE(items(*m_combo), QStringList({"Tire rotation", "Air filter", "Battery"}));
    // The shown text comes from the bound field, so it stays even when that value is no longer on
    // the list.
    QCOMPARE(m_combo->currentText(), QStringLiteral("Brake pads"));
}

void TestDBCombo::listIsEmptyWithoutRowsToShow()
{
    m_combo = std::make_unique<DBCombo>();
    m_combo->setListField(QStringLiteral("performed"));
    // Data3 is never refreshed here, so the list stays empty until the refresh below.
    m_combo->setRowSource(m_data3.get()); // never opened: no services file to read
    QCOMPARE(m_combo->count(), 0);
    GV_TRY(m_data3->refresh());
    QCOMPARE(m_combo->count(), 3);
    m_combo->setListField(QStringLiteral("no such field"));
    // A list field the row source does not have empties the list.
    QCOMPARE(m_combo->count(), 0);
}

void TestDBCombo::textFollowsCurrentRow()
{
    openCombo();
    QCOMPARE(m_combo->currentText(), QStringLiteral("Brake pads"));
    // Index 1 is "Brake pads" in the row source's order.
    QCOMPARE(m_combo->currentIndex(), 1);
    GV_TRY(m_data1->reposition(1));
    QCOMPARE(m_combo->currentText(), QString());
    GV_TRY(runSql(m_logbook, QStringLiteral("UPDATE auto3 SET performed = 'Not on the list' WHERE Mileage = 1")));
    GV_TRY(m_data1->refresh());
    // A value not on the list is still shown as the combo's text.
    QCOMPARE(m_combo->currentText(), QStringLiteral("Not on the list"));
    GV_TRY(rs().addNew());
    QCOMPARE(m_combo->currentText(), QString());
}

void TestDBCombo::pickHandsBoundColumnToField()
{
    GV_TRY(runSql(m_services, QStringLiteral("CREATE TABLE codes (name TEXT(30), code TEXT(10));"
                                             "INSERT INTO codes VALUES ('Oil change', 'OIL'), ('Brakes', 'BRK')")));
    m_data3->setRecordSource(QStringLiteral("codes"));
    // The list shows name while the field receives code, so choosing "Oil change" stores "OIL".
    openCombo(QStringLiteral("name"), QStringLiteral("code"));
    QCOMPARE(items(*m_combo), QStringList({"Oil change", "Brakes"}));
    GV_TRY(m_data1->reposition(1));

    // Row 1's performed is NULL, so no item is current and Down picks index 0.
    QTest::keyClick(m_combo.get(), Qt::Key_Down); // picks the first item
    QCOMPARE(m_combo->currentText(), QStringLiteral("Oil change"));
    QVERIFY(m_combo->isModified());
    // Moving to another row saves the pick.
    GV_TRY(m_data1->reposition(0));
    QCOMPARE(query(m_logbook, QStringLiteral("SELECT performed FROM auto3 WHERE Mileage = 2")), QStringList({"OIL"}));

    // Shown by its list text when the row comes back.
    GV_TRY(m_data1->reposition(1));
    // The stored "OIL" is shown again by its list text.
    QCOMPARE(m_combo->currentText(), QStringLiteral("Oil change"));
}

void TestDBCombo::typedTextIsWrittenAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("a service not on the list") << "Wiper blades" << "Wiper blades";
    QTest::newRow("the start of a listed service") << "Tire" << "Tire";
    QTest::newRow("a listed service in other case") << "brake pads" << "brake pads";
    // Thirty characters is the largest length that auto3's check on performed accepts.
    QTest::newRow("thirty characters") << QString(30, QLatin1Char('w')) << QString(30, QLatin1Char('w'));
}

void TestDBCombo::typedTextIsWrittenAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    openCombo();
    GV_TRY(m_data1->reposition(1));
    m_combo->lineEdit()->selectAll();
    // Each row checks that the typed text is stored unchanged: not completed to a listed service
    // and not changed to its case.
    QTest::keyClicks(m_combo->lineEdit(), typed);
    QTest::keyClick(m_combo->lineEdit(), Qt::Key_Return);
    QCOMPARE(m_combo->count(), 3); // Enter adds nothing to the list
    GV_TRY(m_data1->reposition(0));
    QCOMPARE(query(m_logbook, QStringLiteral("SELECT performed FROM auto3 WHERE Mileage = 2")), QStringList({stored}));
}

void TestDBCombo::tooLongTextIsRefusedAndKept()
{
    openCombo();
    GV_TRY(rs().addNew());
    // 31 characters is one more than auto3's length check on performed allows.
    const QString typed(31, QLatin1Char('x'));
    QTest::keyClicks(m_combo->lineEdit(), typed);
    int number = 0;
    QString description;
    try {
        // The file itself refuses the row, and update() throws a RuntimeError instead of
        // returning.
        m_data1->update();
    } catch (const RuntimeError &e) {
        number = e.number();
        description = e.description();
    }
    QCOMPARE(number, Err::TextTooLong);
    QVERIFY2(description.contains(QStringLiteral("'performed'")), qPrintable(description));
    QCOMPARE(m_combo->currentText(), typed);
    // The refused combo is reported as the binding at fault, and its text is kept so the user can
    // correct it.
    QCOMPARE(m_data1->bindingAtFault(), static_cast<FieldBinding *>(m_combo.get()));
    QCOMPARE(rs().editMode(), Recordset::EditMode::AddNew);
    // The new row stays pending in AddNew and is not counted, so only the two rows from init()
    // remain.
    QCOMPARE(rs().recordCount(), 2);
}

QTEST_MAIN(TestDBCombo)
#include "tst_dbcombo.moc"
