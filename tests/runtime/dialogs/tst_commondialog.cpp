/*
 * Tests CommonDialog against ScriptedFileDialog, a file dialog provider that stays installed for
 * as long as it is alive. It records each request the dialog makes and hands back answers or
 * cancels queued in order. Before each test, init makes a fresh temporary directory the current
 * one, and cleanup puts the old one back. Expected names are therefore built from QDir::current().
 * The tests cover how filters are translated, which settings reach the request, how typed names
 * are resolved into name and title, what Cancel leaves behind, and how nested scripts restore the
 * provider.
 */
#include "runtime/dialogs/commondialog.h"
#include "support/scriptedfiledialog.h"
#include "support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

using namespace garvelo;

namespace {
// Pipe-separated description and pattern pairs. filterEntries expects three name filters from
// this, with "*.*" turned into "*".
const QString ProgramFilter = QStringLiteral("Notes|*.nts|Old notes|*.mdb|All Files|*.*");

// A dialog set up as a program's Open and Save As commands use it.
void setUpAsProgram(CommonDialog &dialog)
{
    // With CancelError on, a cancelled dialog raises Err::DialogCancelled instead of returning
    // false. cancelKeepsBothNames checks both settings.
    dialog.setCancelError(true);
    dialog.setDialogTitle(QStringLiteral("Open..."));
    dialog.setFilter(ProgramFilter);
    // The extension is given with its dot, yet requestShowsSettings expects the request's
    // defaultSuffix to be "nts". The "extension set without dot" row shows that both forms give
    // "van.nts".
    dialog.setDefaultExt(QStringLiteral(".nts"));
}
} // namespace

class TestCommonDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void filterEntries_data();
    void filterEntries();
    void requestShowsSettings();
    void confirmSetsBothNames_data();
    void confirmSetsBothNames();
    void cancelKeepsBothNames_data();
    void cancelKeepsBothNames();
    void initDirIsWhereNamesAreResolved();
    void scriptedDialogPutsBackThePreviousOne();

private:
    // Relative names typed into the scripted dialog resolve inside this directory, because init
    // makes it current.
    QTemporaryDir m_dir;
    QString m_savedCurrent;
};

void TestCommonDialog::init()
{
    QVERIFY(m_dir.isValid());
    // Kept so cleanup can restore it, since every test changes the process's current directory.
    m_savedCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestCommonDialog::cleanup()
{
    // Runs after each test function even when a check failed partway, so a failure does not leave
    // the temporary directory current.
    QDir::setCurrent(m_savedCurrent);
}

void TestCommonDialog::filterEntries_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("nameFilters");

    QTest::newRow("three entries")
        << ProgramFilter
        << QStringList{"Notes (*.nts)", "Old notes (*.mdb)", "All Files (*)"};
    QTest::newRow("several patterns in one entry")
        << QStringLiteral("Notes|*.nts;*.mdb") << QStringList{"Notes (*.nts *.mdb)"};
    QTest::newRow("description without pattern dropped")
        << QStringLiteral("Notes|*.nts|Orphan") << QStringList{"Notes (*.nts)"};
    // No filter gives an empty list, and the expected selected filter is then
    // nameFilters.value(0), an empty string.
    QTest::newRow("no filter") << QString() << QStringList{};
}

void TestCommonDialog::filterEntries()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, nameFilters);

    // CancelError is left unset here, and the queued cancel is expected to make showOpen return
    // false. Only the recorded request matters to this test.
    ScriptedFileDialog script;
    script.cancel();
    CommonDialog dialog;
    dialog.setFilter(filter);
    QVERIFY(!dialog.showOpen());

    QCOMPARE(script.lastRequest().nameFilters, nameFilters);
    // The first entry is the one selected when the dialog comes up.
    QCOMPARE(script.lastRequest().selectedNameFilter, nameFilters.value(0));
}

void TestCommonDialog::requestShowsSettings()
{
    QWidget window;
    auto *page = new QWidget(&window);
    // The dialog sits on a child widget, but the request's parent is expected to be the top-level
    // window.
    auto *dialog = new CommonDialog(page);
    setUpAsProgram(*dialog);
    dialog->setFileName(QStringLiteral("default.nts"));

    ScriptedFileDialog script;
    // Answers are consumed in queue order: van.nts by showOpen, truck.nts by showSave.
    script.answer(QStringLiteral("van.nts"));
    script.answer(QStringLiteral("truck.nts"));
    GV_TRY(dialog->showOpen());
    GV_TRY(dialog->showSave());

    QCOMPARE(script.requests().size(), 2);
    const FileDialogRequest open = script.requests().at(0);
    QCOMPARE(open.mode, FileDialogRequest::Mode::Open);
    QCOMPARE(open.parent, &window);
    QCOMPARE(open.title, QStringLiteral("Open..."));
    QCOMPARE(open.defaultSuffix, QStringLiteral("nts"));
    QCOMPARE(open.directory, QDir::currentPath());
    QCOMPARE(open.initialName, QStringLiteral("default.nts"));

    // The Save As dialog has the same settings and starts with the name Open returned.
    const FileDialogRequest save = script.requests().at(1);
    QCOMPARE(save.mode, FileDialogRequest::Mode::Save);
    QCOMPARE(save.title, QStringLiteral("Open..."));
    QCOMPARE(save.nameFilters, open.nameFilters);
    QCOMPARE(save.directory, QDir::currentPath());
    // The Save request starts from the absolute path of the name Open returned, resolved in the
    // temporary directory, not from the typed relative name.
    QCOMPARE(save.initialName, QDir::current().absoluteFilePath(QStringLiteral("van.nts")));
}

void TestCommonDialog::confirmSetsBothNames_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("defaultExt");
    QTest::addColumn<QString>("expectedRelative"); // to the current directory, or absolute
    QTest::addColumn<QString>("expectedTitle");

    // Every row is added once for Open and once for Save, so both paths must resolve names the
    // same way.
    for (const bool save : {false, true}) {
        const char *dialog = save ? "save" : "open";
        QTest::addRow("%s: bare name", dialog) << save << "van.nts" << ".nts" << "van.nts" << "van.nts";
        QTest::addRow("%s: no extension gets .nts", dialog) << save << "van" << ".nts" << "van.nts" << "van.nts";
        QTest::addRow("%s: other extension kept", dialog) << save << "van.mdb" << ".nts" << "van.mdb" << "van.mdb";
        // The dot belongs to the folder, not the name, so ".nts" is still added. "notes.old/van"
        // becomes "notes.old/van.nts" with title "van.nts".
        QTest::addRow("%s: dot only in the folder", dialog)
            << save << "notes.old/van" << ".nts" << "notes.old/van.nts" << "van.nts";
        QTest::addRow("%s: extension set without dot", dialog) << save << "van" << "nts" << "van.nts" << "van.nts";
        QTest::addRow("%s: no default extension", dialog) << save << "van" << "" << "van" << "van";
        QTest::addRow("%s: absolute name elsewhere", dialog)
            << save << "/srv/shared/Truck 2.nts" << ".nts" << "/srv/shared/Truck 2.nts" << "Truck 2.nts";
        // "./notes/../van" cleans to "van" and then gets ".nts", so the name is
        // "<current>/van.nts".
        QTest::addRow("%s: dots and dot-dots cleaned", dialog)
            << save << "./notes/../van" << ".nts" << "van.nts" << "van.nts";
    }
}

void TestCommonDialog::confirmSetsBothNames()
{
    QFETCH(bool, save);
    QFETCH(QString, typed);
    QFETCH(QString, defaultExt);
    QFETCH(QString, expectedRelative);
    QFETCH(QString, expectedTitle);

    ScriptedFileDialog script;
    script.answer(typed);
    CommonDialog dialog;
    setUpAsProgram(dialog);
    dialog.setDefaultExt(defaultExt);
    dialog.setFileName(QStringLiteral("default.nts"));

    bool confirmed = false;
    GV_TRY(confirmed = save ? dialog.showSave() : dialog.showOpen());
    QVERIFY(confirmed);
    // The file name is always absolute, while the title is only its last part. For example, "van"
    // with extension "nts" gives "<current>/van.nts" and "van.nts".
    QCOMPARE(dialog.fileName(), QDir::current().absoluteFilePath(expectedRelative));
    QCOMPARE(dialog.fileTitle(), expectedTitle);
}

void TestCommonDialog::cancelKeepsBothNames_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("cancelError");
    QTest::addColumn<bool>("fileChosenBefore");

    // Two modes, two CancelError settings and two starting states give eight rows.
    for (const bool save : {false, true}) {
        for (const bool cancelError : {true, false}) {
            for (const bool before : {false, true}) {
                QTest::addRow("%s, CancelError %s, %s", save ? "save" : "open", cancelError ? "on" : "off",
                              before ? "after a file was chosen" : "before any file")
                    << save << cancelError << before;
            }
        }
    }
}

void TestCommonDialog::cancelKeepsBothNames()
{
    QFETCH(bool, save);
    QFETCH(bool, cancelError);
    QFETCH(bool, fileChosenBefore);

    ScriptedFileDialog script;
    CommonDialog dialog;
    setUpAsProgram(dialog);
    dialog.setCancelError(cancelError);
    dialog.setFileName(QStringLiteral("default.nts"));
    if (fileChosenBefore) {
        // An absolute answer outside the temporary directory, so the title is "van.nts" no matter
        // where the test runs.
        script.answer(QStringLiteral("/srv/shared/van.nts"));
        GV_TRY(dialog.showOpen());
    }
    const QString nameBefore = dialog.fileName();
    const QString titleBefore = dialog.fileTitle();
    // setFileName alone leaves the title empty. Only a confirmed dialog sets it.
    QCOMPARE(titleBefore, fileChosenBefore ? QStringLiteral("van.nts") : QString());

    script.cancel();
    if (cancelError) {
        GV_EXPECT_ERROR(Err::DialogCancelled, save ? dialog.showSave() : dialog.showOpen());
    } else {
        bool confirmed = true;
        GV_TRY(confirmed = save ? dialog.showSave() : dialog.showOpen());
        QVERIFY(!confirmed);
    }
    QCOMPARE(dialog.fileName(), nameBefore);
    QCOMPARE(dialog.fileTitle(), titleBefore);
    // Zero left in the queue shows that the cancel was used by this call and not left over.
    QCOMPARE(script.pendingAnswers(), 0);
}

void TestCommonDialog::initDirIsWhereNamesAreResolved()
{
    // Made inside the temporary directory, which is current.
    QVERIFY(QDir().mkpath(QStringLiteral("notes")));
    ScriptedFileDialog script;
    CommonDialog dialog;
    setUpAsProgram(dialog);

    dialog.setInitDir(QStringLiteral("notes"));
    script.answer(QStringLiteral("van"));
    GV_TRY(dialog.showOpen());
    // The relative initial folder is sent to the dialog resolved against the current directory.
    QCOMPARE(script.lastRequest().directory, QDir::current().absoluteFilePath(QStringLiteral("notes")));
    // The bare answer "van" resolves inside that folder and gets ".nts".
    QCOMPARE(dialog.fileName(), QDir::current().absoluteFilePath(QStringLiteral("notes/van.nts")));

    // With no initial folder the dialog starts in the current directory, wherever the last
    // file was.
    dialog.setInitDir(QString());
    script.answer(QStringLiteral("truck"));
    GV_TRY(dialog.showOpen());
    QCOMPARE(script.lastRequest().directory, QDir::currentPath());
    QCOMPARE(dialog.fileName(), QDir::current().absoluteFilePath(QStringLiteral("truck.nts")));
    // Choosing a file in notes did not change the process's current directory.
    QCOMPARE(QDir::currentPath(), m_dir.path());
}

void TestCommonDialog::scriptedDialogPutsBackThePreviousOne()
{
    // The provider in effect before any script. It must be back once both scripts are gone.
    FileDialogProvider *const original = &fileDialogProvider();
    {
        ScriptedFileDialog outer;
        {
            ScriptedFileDialog inner;
            // Scripts nest like a stack: the newest is installed, and destroying it brings back
            // the one before.
            QCOMPARE(&fileDialogProvider(), static_cast<FileDialogProvider *>(&inner));
        }
        QCOMPARE(&fileDialogProvider(), static_cast<FileDialogProvider *>(&outer));

        // An answer that was not queued is a Cancel.
        CommonDialog dialog;
        dialog.setCancelError(true);
        GV_EXPECT_ERROR(Err::DialogCancelled, dialog.showOpen());
        // Even a cancelled call with nothing queued is recorded as one request.
        QCOMPARE(outer.requests().size(), 1);
    }
    QCOMPARE(&fileDialogProvider(), original);
}

QTEST_MAIN(TestCommonDialog)
#include "tst_commondialog.moc"
