// Text boxes bound to a field: what they show, when they show it anew, what they hand to
// Update, and how a value that does not convert is refused and kept for correction.
#include "controlsfixture.h"

#include "runtime/controls/textboxbinding.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using namespace garvelo;
using namespace garvelo::test;

namespace {

// Selecting everything first makes the keys replace the box's text rather than add to it. An empty
// text is sent as one Backspace because keyClicks with an empty string sends no key at all, so the
// old text would stay and no textEdited would fire.
void type(QLineEdit *box, const QString &text)
{
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        QTest::keyClicks(box, text);
}

} // namespace

// Each test gets a fresh temporary directory, a new logbook file in it, and a data source over its
// auto3 table. Boxes made by boundBox live until cleanup.
class TestTextBoxBinding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void showsFieldInDefaultText_data();
    void showsFieldInDefaultText();
    void followsCurrentRow();
    void followsReplacedRecordset();
    void boxOnPageBehindShowsRowWhenReached_data();
    void boxOnPageBehindShowsRowWhenReached();
    void typedTextReachesUpdate();
    void changeOnExistingRowIsSavedWhenMovingOn();
    void untouchedBoxWritesNothing();
    void refusedTextStaysForCorrection_data();
    void refusedTextStaysForCorrection();
    void comboTextPartIsBound();
    void boxAndSourceMayGoInEitherOrder();
    void textLongerThanTheBoxIsShownCutAndKept();
    void typingSurvivesRowsChangedByAnotherProgramBeforeTheRestIsRead();

private:
    // This is the data source's current record set. Every test that calls it has run refresh
    // first.
    Recordset &rs() { return m_data->requireRecordset(); }
    QLineEdit *boundBox(const QString &field);

    // Kept as a pointer so that cleanup can remove the directory after the data source has been
    // released.
    std::unique_ptr<QTemporaryDir> m_dir;
    // This is the logbook file that runSql and Database::open read and write directly, without
    // going through the data source.
    QString m_path;
    std::unique_ptr<DataSource> m_data;
    // This vector owns the boxes. Each binding is created as a child of its box (findChild finds
    // it later), so clearing the vector destroys the bindings as well.
    std::vector<std::unique_ptr<QLineEdit>> m_boxes;
};

void TestTextBoxBinding::initTestCase()
{
    // With US English as the default locale, dates show as 3/5/2024. Typed text such as "45,300"
    // and "$1,234.56" also reads with a comma as the group separator.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// A new logbook for each test, so rows inserted by one test are never seen by the next.
void TestTextBoxBinding::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    GV_TRY(m_path = makeLogbook(m_dir->path()));
    m_data = std::make_unique<DataSource>(QStringLiteral("Data1"));
    m_data->setDatabaseName(m_path);
    m_data->setRecordSource(QStringLiteral("auto3"));
}

// Boxes go first, then the data source, then the directory. This way the logbook file is removed
// only after nothing in the test still refers to it.
void TestTextBoxBinding::cleanup()
{
    m_boxes.clear();
    m_data.reset();
    m_dir.reset();
}

// The binding gets its data source and then its field. Tests read box->text() straight after this
// call, so the box must already show the current row once both are set. The returned pointer stays
// valid until cleanup clears m_boxes.
QLineEdit *TestTextBoxBinding::boundBox(const QString &field)
{
    m_boxes.push_back(std::make_unique<QLineEdit>());
    QLineEdit *box = m_boxes.back().get();
    auto *binding = new TextBoxBinding(box);
    binding->setDataSource(m_data.get());
    binding->setDataField(field);
    return box;
}

// "stored" is spliced into the INSERT as an SQL literal. Amounts are stored in ten-thousandths:
// 300000 shows as 30 and 125000 as 12.5, with trailing zeros dropped. A NULL shows as an empty
// box. "MILEAGE" checks that field names match without regard to case.
void TestTextBoxBinding::showsFieldInDefaultText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored"); // as SQL
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole number") << "Mileage" << "45000" << "45000";
    QTest::newRow("field named in another case") << "MILEAGE" << "45000" << "45000";
    QTest::newRow("negative number") << "mileage" << "-12" << "-12";
    QTest::newRow("date") << "date" << "'2024-03-05 00:00:00'" << "3/5/2024";
    QTest::newRow("date and time") << "Date" << "'2024-03-05 14:30:00'" << "3/5/2024 14:30:00";
    QTest::newRow("whole money") << "amount" << "300000" << "30";
    QTest::newRow("money with cents") << "amount" << "125000" << "12.5";
    QTest::newRow("text") << "service type" << "'Warranty'" << "Warranty";
    QTest::newRow("empty") << "description" << "NULL" << "";
}

void TestTextBoxBinding::showsFieldInDefaultText()
{
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    // The field name is double-quoted because "service type" contains a space.
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (\"%1\") VALUES (%2)").arg(field, stored)));
    GV_TRY(m_data->refresh());
    QLineEdit *box = boundBox(field);
    QCOMPARE(box->text(), shown);
    // The insertion point sits at the start, so the beginning of a long value is what shows.
    QCOMPARE(box->cursorPosition(), 0);
}

// Three rows, 100/200/300. The box follows every move: addNew shows a blank row, cancelUpdate
// brings back 200, and reposition(2) lands on 300.
void TestTextBoxBinding::followsCurrentRow()
{
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (100), (200), (300)")));
    GV_TRY(m_data->refresh());
    QLineEdit *box = boundBox(QStringLiteral("mileage"));
    QCOMPARE(box->text(), QStringLiteral("100"));
    GV_TRY(rs().moveNext());
    QCOMPARE(box->text(), QStringLiteral("200"));
    GV_TRY(rs().addNew());
    QCOMPARE(box->text(), QString());
    GV_TRY(rs().cancelUpdate());
    QCOMPARE(box->text(), QStringLiteral("200"));
    GV_TRY(m_data->reposition(2));
    QCOMPARE(box->text(), QStringLiteral("300"));
    // Deleting the last row leaves the record set past its end, with no row current.
    GV_TRY(rs().deleteCurrent()); // past the last row: nothing to show
    QCOMPARE(box->text(), QString());
    GV_TRY(rs().moveFirst());
    QCOMPARE(box->text(), QStringLiteral("100"));

    // Written through the record set by a program, not typed: the box shows what was stored.
    GV_TRY(rs().edit());
    // Writing the value through the record set and then calling update must refresh the box, even
    // though no key was typed.
    GV_TRY(rs().setValue(QStringLiteral("Mileage"), Value(std::int32_t(150))));
    GV_TRY(rs().update());
    QCOMPARE(box->text(), QStringLiteral("150"));
}

// The box is bound before any record set exists. Each later refresh must show the new record set's
// first row, even after the data source has moved to a different file.
void TestTextBoxBinding::followsReplacedRecordset()
{
    QLineEdit *box = boundBox(QStringLiteral("description"));
    QCOMPARE(box->text(), QString()); // no record set yet
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (description) VALUES ('first file')")));
    GV_TRY(m_data->refresh());
    QCOMPARE(box->text(), QStringLiteral("first file"));

    QString other;
    GV_TRY(other = makeLogbook(m_dir->path(), QStringLiteral("other.gvl")));
    GV_TRY(runSql(other, QStringLiteral("INSERT INTO auto3 (description) VALUES ('second file')")));
    m_data->setDatabaseName(other);
    GV_TRY(m_data->refresh());
    QCOMPARE(box->text(), QStringLiteral("second file"));

    // An empty table: nothing to show.
    m_data->setRecordSource(QStringLiteral("SELECT description FROM auto3 WHERE 0"));
    GV_TRY(m_data->refresh());
    QCOMPARE(box->text(), QString());
}

// "keys" types "7" at position 0 of "300", which gives "7300". Past the last row the box is empty
// and read-only, so the key is refused. A program-set text still lands, since setText ignores
// read-only; that gives "555". The "read-only" case makes the box read-only itself.
void TestTextBoxBinding::boxOnPageBehindShowsRowWhenReached_data()
{
    QTest::addColumn<QString>("reachedBy");
    QTest::addColumn<bool>("pastLastRow");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("readOnly");
    // Keys land on the row the walk ended on, the insertion point at the start of its text.
    QTest::newRow("page shown") << "show" << false << "300" << false;
    QTest::newRow("page shown past the last row") << "show" << true << "" << true;
    QTest::newRow("event loop") << "events" << false << "300" << false;
    QTest::newRow("event loop past the last row") << "events" << true << "" << true;
    QTest::newRow("keys") << "keys" << false << "7300" << false;
    QTest::newRow("keys past the last row") << "keys" << true << "" << true;
    QTest::newRow("text set") << "set" << false << "555" << false;
    QTest::newRow("text set past the last row") << "set" << true << "555" << true;
    QTest::newRow("read-only set") << "read-only" << false << "300" << true;
}

// The page is hidden before the window is shown, so the box is never visible while the record set
// moves.
void TestTextBoxBinding::boxOnPageBehindShowsRowWhenReached()
{
    // A box on a page behind in a window that is shown, as the entry pages stand while a
    // report walks their data source: whatever reaches it afterwards meets the row the walk
    // ended on, never one the walk passed.
    QFETCH(QString, reachedBy);
    QFETCH(bool, pastLastRow);
    QFETCH(QString, shown);
    QFETCH(bool, readOnly);
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (100), (200), (300)")));
    GV_TRY(m_data->refresh());
    QWidget window;
    auto *page = new QWidget(&window);
    auto *box = new QLineEdit(page);
    auto *binding = new TextBoxBinding(box);
    binding->setDataSource(m_data.get());
    binding->setDataField(QStringLiteral("mileage"));
    page->hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(box->text(), QStringLiteral("100"));

    GV_TRY(rs().moveFirst());
    // This walks to position 2, the row with 300, or to the end when pastLastRow is set.
    while (!rs().isEOF() && (pastLastRow || rs().position() < 2))
        GV_TRY(rs().moveNext());

    // The spy counts textEdited signals. The binding must count as modified exactly when one was
    // emitted.
    QSignalSpy edited(box, &QLineEdit::textEdited);
    if (reachedBy == QLatin1String("show")) {
        page->show();
    } else if (reachedBy == QLatin1String("events")) {
        QCoreApplication::processEvents();
    } else if (reachedBy == QLatin1String("keys")) {
        QTest::keyClicks(box, QStringLiteral("7"));
    } else if (reachedBy == QLatin1String("set")) {
        box->setText(QStringLiteral("555"));
        // setText never emits textEdited, so it is emitted by hand to match what typing would
        // produce.
        emit box->textEdited(box->text()); // as typing ends
    } else {
        box->setReadOnly(true);
    }
    QCOMPARE(box->text(), shown);
    QCOMPARE(box->isReadOnly(), readOnly);
    // Pending events run here to prove that no delayed refresh overwrites the text checked above.
    QCoreApplication::processEvents(); // nothing shown later takes its place
    QCOMPARE(box->text(), shown);
    QCOMPARE(binding->isModified(), !edited.isEmpty());

    // Only a modified box on a real row is saved. The edited row was the one with 300, so the
    // largest stored Mileage must now be the text shown, 7300 or 555.
    if (binding->isModified() && !pastLastRow) {
        GV_TRY(m_data->update());
        auto db = Database::open(m_path);
        Statement q = db->prepare(QStringLiteral("SELECT Mileage FROM auto3 ORDER BY Mileage DESC LIMIT 1"));
        QVERIFY(q.step());
        QCOMPARE(QString::number(q.int64(0)), shown);
    }
}

// The table starts empty. addNew gives a blank row into which all four boxes are typed, and a
// single update inserts it.
void TestTextBoxBinding::typedTextReachesUpdate()
{
    GV_TRY(m_data->refresh());
    QLineEdit *mileage = boundBox(QStringLiteral("mileage"));
    QLineEdit *date = boundBox(QStringLiteral("date"));
    QLineEdit *type_ = boundBox(QStringLiteral("service type"));
    QLineEdit *amount = boundBox(QStringLiteral("amount"));
    GV_TRY(rs().addNew());
    type(mileage, QStringLiteral("45,300"));
    type(date, QStringLiteral("3/5/2024"));
    type(type_, QStringLiteral("Scheduled"));
    // "$1,234.56" must become 12345600 ten-thousandths. The currency sign and the group separator
    // are dropped.
    type(amount, QStringLiteral("$1,234.56"));
    GV_TRY(m_data->update());

    auto db = Database::open(m_path);
    Statement q = db->prepare(QStringLiteral("SELECT Mileage, date, \"service type\", amount, description FROM auto3"));
    QVERIFY(q.step());
    QCOMPARE(q.int64(0), 45300);
    QCOMPARE(q.text(1), QStringLiteral("2024-03-05 00:00:00"));
    QCOMPARE(q.text(2), QStringLiteral("Scheduled"));
    QCOMPARE(q.int64(3), 12345600); // ten-thousandths
    // The description box was never made, so that column stays NULL.
    QVERIFY(q.isNull(4));
    // Exactly one row was inserted.
    QVERIFY(!q.step());
    // The boxes show the stored row in its default text.
    QCOMPARE(mileage->text(), QStringLiteral("45300"));
    QCOMPARE(amount->text(), QStringLiteral("1234.56"));
}

// Moving to another row with reposition saves the typed change on the row being left. Nothing here
// calls update.
void TestTextBoxBinding::changeOnExistingRowIsSavedWhenMovingOn()
{
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage, description) VALUES (1, 'one'), (2, 'two')")));
    GV_TRY(m_data->refresh());
    QLineEdit *description = boundBox(QStringLiteral("description"));
    type(description, QStringLiteral("first"));
    GV_TRY(m_data->reposition(1));
    QCOMPARE(description->text(), QStringLiteral("two"));
    auto db = Database::open(m_path);
    {
        Statement q = db->prepare(QStringLiteral("SELECT description FROM auto3 WHERE Mileage = 1"));
        QVERIFY(q.step());
        QCOMPARE(q.text(0), QStringLiteral("first"));
    }

    // Clearing a box stores an empty field.
    type(description, QString());
    GV_TRY(m_data->reposition(0));
    Statement q = db->prepare(QStringLiteral("SELECT description FROM auto3 WHERE Mileage = 2"));
    QVERIFY(q.step());
    QVERIFY(q.isNull(0));
}

// Both boxes show 'old'. Only the Mileage box is typed into, so only Mileage is written.
void TestTextBoxBinding::untouchedBoxWritesNothing()
{
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage, description) VALUES (1, 'old')")));
    GV_TRY(m_data->refresh());
    QLineEdit *description = boundBox(QStringLiteral("description"));
    QLineEdit *mileage = boundBox(QStringLiteral("Mileage"));
    // Another writer changes the row behind the boxes' backs; the box the user never touched
    // must not write its stale text over it.
    GV_TRY(runSql(m_path, QStringLiteral("UPDATE auto3 SET description = 'newer'")));
    type(mileage, QStringLiteral("2"));
    // After saving, the description box shows "newer", so the row is read back from the file.
    GV_TRY(m_data->saveIfChanged());
    auto db = Database::open(m_path);
    Statement q = db->prepare(QStringLiteral("SELECT Mileage, description FROM auto3"));
    QVERIFY(q.step());
    QCOMPARE(q.int64(0), 2);
    QCOMPARE(q.text(1), QStringLiteral("newer"));
    QCOMPARE(description->text(), QStringLiteral("newer"));
}

// "number" is the error number the failed update must carry. "corrected" is a value that the same
// field accepts.
void TestTextBoxBinding::refusedTextStaysForCorrection_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("corrected");
    QTest::newRow("text in a Long column") << "Mileage" << "45k" << Err::TypeMismatch << "45000";
    QTest::newRow("a day that does not exist") << "date" << "2026-02-30" << Err::TypeMismatch << "2026-02-28";
    QTest::newRow("text too long") << "service type" << "Scheduled service" << Err::TextTooLong << "Scheduled";
    QTest::newRow("number out of range") << "Mileage" << "3000000000" << Err::NumericOverflow << "300000";
    QTest::newRow("amount that is no money") << "amount" << "12.5.0" << Err::TypeMismatch << "12.50";
}

// A refused update must lose nothing. Both boxes keep their text, the record set stays in AddNew,
// no row is inserted, and bindingAtFault names the offending field. Typing the corrected value
// then lets the same pending row save.
void TestTextBoxBinding::refusedTextStaysForCorrection()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, number);
    QFETCH(QString, corrected);
    GV_TRY(m_data->refresh());
    QLineEdit *other = boundBox(QStringLiteral("description"));
    QLineEdit *box = boundBox(field);
    GV_TRY(rs().addNew());
    type(other, QStringLiteral("kept too"));
    type(box, typed);

    // got stays 0 if update does not throw, so the QCOMPARE below fails in that case.
    int got = 0;
    QString text;
    try {
        m_data->update();
    } catch (const RuntimeError &e) {
        got = e.number();
        text = e.description();
    }
    QCOMPARE(got, number);
    // The message must quote the field name in single quotes. The comparison ignores case.
    QVERIFY2(text.contains(QLatin1Char('\'') + field + QLatin1Char('\''), Qt::CaseInsensitive), qPrintable(text));
    QCOMPARE(box->text(), typed);
    QCOMPARE(other->text(), QStringLiteral("kept too"));
    QCOMPARE(rs().editMode(), Recordset::EditMode::AddNew);
    QVERIFY(m_data->bindingAtFault());
    QCOMPARE(m_data->bindingAtFault()->boundField(), field);
    QCOMPARE(rs().recordCount(), 0);

    type(box, corrected);
    GV_TRY(m_data->update());
    QCOMPARE(rs().recordCount(), 1);
    QCOMPARE(other->text(), QStringLiteral("kept too"));
}

// The binding is attached to an editable combo box and works on its text part. A value in the list
// selects that entry, at index 1 here. A value not in the list is shown with no entry selected,
// index -1.
void TestTextBoxBinding::comboTextPartIsBound()
{
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (\"service type\") VALUES ('Warranty'), ('Recall')")));
    GV_TRY(m_data->refresh());
    QComboBox combo;
    combo.setEditable(true);
    combo.addItems({QStringLiteral("Scheduled"), QStringLiteral("Warranty"), QStringLiteral("Emergency")});
    auto *binding = new TextBoxBinding(&combo);
    binding->setDataSource(m_data.get());
    binding->setDataField(QStringLiteral("Service Type"));
    QCOMPARE(combo.currentText(), QStringLiteral("Warranty"));
    QCOMPARE(combo.currentIndex(), 1);
    GV_TRY(m_data->reposition(1));
    QCOMPARE(combo.currentText(), QStringLiteral("Recall")); // not in the list: shown all the same
    QCOMPARE(combo.currentIndex(), -1);

    // Picking from the list is an edit.
    QVERIFY(!binding->isModified());
    // From index -1 the Down key picks the first entry, "Scheduled".
    QTest::keyClick(&combo, Qt::Key_Down);
    QCOMPARE(combo.currentText(), QStringLiteral("Scheduled"));
    QVERIFY(binding->isModified());
    // Leaving the row saves the pick. Coming back shows the stored "Scheduled", not the old
    // "Recall".
    GV_TRY(m_data->reposition(0));
    QCOMPARE(combo.currentText(), QStringLiteral("Warranty"));
    GV_TRY(m_data->reposition(1));
    QCOMPARE(combo.currentText(), QStringLiteral("Scheduled"));

    // So is typing a text of one's own.
    combo.lineEdit()->selectAll();
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("Roadside"));
    // refresh reads the file again, which proves that "Roadside" was written rather than only kept
    // in the box.
    GV_TRY(m_data->saveIfChanged());
    GV_TRY(m_data->refresh());
    GV_TRY(m_data->reposition(1));
    QCOMPARE(combo.currentText(), QStringLiteral("Roadside"));
}

// If the box goes first, its unsaved edit goes with it: saveIfChanged writes nothing and Mileage
// stays 1.
void TestTextBoxBinding::boxAndSourceMayGoInEitherOrder()
{
    GV_TRY(runSql(m_path, QStringLiteral("INSERT INTO auto3 (Mileage) VALUES (1)")));
    GV_TRY(m_data->refresh());
    QLineEdit *box = boundBox(QStringLiteral("Mileage"));
    type(box, QStringLiteral("2"));
    m_boxes.clear(); // the box and its binding go first
    GV_TRY(m_data->saveIfChanged());
    GV_TRY(m_data->refresh());
    QCOMPARE(rs().value(QStringLiteral("Mileage")), Value(std::int32_t(1)));

    box = boundBox(QStringLiteral("Mileage"));
    auto *binding = box->findChild<TextBoxBinding *>();
    QVERIFY(binding);
    // If the data source goes first, the binding's dataSource() becomes null. showCurrent then
    // clears the box.
    m_data.reset(); // the data source goes first
    QCOMPARE(binding->dataSource(), nullptr);
    binding->showCurrent();
    QCOMPARE(box->text(), QString());
}

// Check constraints are turned off for this connection only, so that a 40000-character description
// can be stored.
void TestTextBoxBinding::textLongerThanTheBoxIsShownCutAndKept()
{
    // Another program wrote a description far past the file's own length check.
    const QString longText = QString(40000, u'x');
    {
        auto db = Database::open(m_path);
        db->execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        Statement st = db->prepare(QStringLiteral("INSERT INTO auto3 (Mileage, description) VALUES (10, ?1), (20, 'short')"));
        st.bind(1, Value(longText));
        st.run();
    }
    GV_TRY(m_data->refresh());
    QLineEdit *description = boundBox(QStringLiteral("description"));
    QLineEdit *mileage = boundBox(QStringLiteral("Mileage"));
    // The box shows only as many characters as its maxLength allows. It turns read-only, so typing
    // cannot save the cut text.
    QCOMPARE(description->text(), longText.left(description->maxLength()));
    QVERIFY(description->isReadOnly()); // typing over it would store the cut text
    QVERIFY(!mileage->isReadOnly());

    // The other boxes of the row still save, and the long text stays whole.
    type(mileage, QStringLiteral("11"));
    GV_TRY(m_data->update());
    // The query gives each row as its columns joined by '|'. The first row must hold the new
    // Mileage next to the whole 40000-character text.
    QVERIFY(query(m_path, QStringLiteral("SELECT Mileage, description FROM auto3 ORDER BY rowid LIMIT 1"))
            == QStringList{QStringLiteral("11|") + longText});

    // A row of ordinary length takes typing again.
    GV_TRY(m_data->reposition(1));
    QCOMPARE(description->text(), QStringLiteral("short"));
    QVERIFY(!description->isReadOnly());
}

// A thousand rows are more than refresh reads keys for at once, as isKeysetComplete shows.
// Deleting row 500 from outside while the first row is being edited must not stop update from
// writing the typed text to row 1.
void TestTextBoxBinding::typingSurvivesRowsChangedByAnotherProgramBeforeTheRestIsRead()
{
    // More rows than the first keys read at open; another program deletes a row other than
    // the one shown while the user types; the save must write what was typed.
    GV_TRY(runSql(m_path, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                                         "INSERT INTO auto3 (Mileage, description) SELECT i, 'row' FROM n")));
    GV_TRY(m_data->refresh());
    QVERIFY(!rs().isKeysetComplete());
    QLineEdit *description = boundBox(QStringLiteral("description"));
    QCOMPARE(description->text(), QStringLiteral("row"));
    type(description, QStringLiteral("typed"));
    GV_TRY(runSql(m_path, QStringLiteral("DELETE FROM auto3 WHERE Mileage = 500")));
    // Any RuntimeError from update fails the test, with its description as the message.
    try {
        m_data->update();
    } catch (const RuntimeError &e) {
        QFAIL(qPrintable(e.description()));
    }
    QCOMPARE(query(m_path, QStringLiteral("SELECT description FROM auto3 WHERE Mileage = 1")), QStringList{QStringLiteral("typed")});
}

QTEST_MAIN(TestTextBoxBinding)
#include "tst_textboxbinding.moc"
