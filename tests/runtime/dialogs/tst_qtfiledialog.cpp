/*
 * Drives QtFileDialogProvider and CommonDialog through the real, non-native QFileDialog. Each
 * ModalWatch lambda inspects or fills in the dialog while it runs modally, then accepts or rejects
 * it, and the test checks what came back. Every test function runs with the shared temporary
 * folder as the current directory, set in init() and undone in cleanup(), and with no file-dialog
 * provider installed, so the Qt dialog is the one shown. The requests allow any file name, so Open
 * accepts a name that does not exist yet and Save takes an existing one without an overwrite
 * question.
 */
#include "modalwatch.h"
#include "runtime/dialogs/commondialog.h"
#include "runtime/dialogs/filedialogprovider.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace garvelo;

namespace {

// Types into the file-name box, which has the focus when the dialog comes up.
void typeName(QFileDialog *dialog, const QString &name)
{
    auto *box = qobject_cast<QLineEdit *>(dialog->focusWidget());
    QVERIFY2(box, "the file-name box has no focus");
    // Selecting all before typing makes the typed name replace the initial name instead of adding
    // to it.
    box->selectAll();
    QTest::keyClicks(box, name);
}

void confirm(QFileDialog *dialog)
{
    // accept() is protected in QFileDialog, so it is reached through the public QDialog slot.
    // Virtual dispatch still runs QFileDialog's own accept, which takes the typed text and default
    // suffix just as pressing Open would.
    static_cast<QDialog *>(dialog)->accept();
}

FileDialogRequest programRequest(FileDialogRequest::Mode mode, const QString &directory)
{
    FileDialogRequest request;
    request.mode = mode;
    request.title = QStringLiteral("Open...");
    request.nameFilters = QStringList{"Notes (*.nts)", "Old notes (*.mdb)", "All Files (*)"};
    request.selectedNameFilter = request.nameFilters.first();
    // The suffix is given without a dot; a typed name without one gets '.nts' added, as
    // openReturnsATypedMissingName shows.
    request.defaultSuffix = QStringLiteral("nts");
    request.directory = directory;
    request.initialName = QStringLiteral("default.nts");
    return request;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// The Qt file dialog behind CommonDialog, driven as a user would drive it.
class TestQtFileDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dialogShowsTheRequest_data();
    void dialogShowsTheRequest();
    void openReturnsATypedMissingName();
    void saveReturnsAnExistingFileWithoutAsking();
    void cancelReturnsNothing();
    void browsingKeepsTheCurrentDirectory();

private:
    // One folder serves every test function of this object, so files made by one test are still
    // there for the next.
    QTemporaryDir m_dir;
    QString m_savedCurrent;
};

void TestQtFileDialog::init()
{
    QVERIFY(m_dir.isValid());
    // The current directory is saved before each test and restored in cleanup(), so
    // browsingKeepsTheCurrentDirectory can check that the dialogs leave it as set here.
    m_savedCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    setFileDialogProvider(nullptr);
}

void TestQtFileDialog::cleanup()
{
    QDir::setCurrent(m_savedCurrent);
}

void TestQtFileDialog::dialogShowsTheRequest_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("open") << false;
    QTest::newRow("save") << true;
}

void TestQtFileDialog::dialogShowsTheRequest()
{
    QFETCH(bool, save);
    QWidget window;
    FileDialogRequest request =
        programRequest(save ? FileDialogRequest::Mode::Save : FileDialogRequest::Mode::Open, m_dir.path());
    request.parent = &window;

    ModalWatch<QFileDialog> watch([&](QFileDialog *dialog) {
        const auto close = qScopeGuard([dialog] { dialog->reject(); });
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Open..."));
        QCOMPARE(dialog->parentWidget(), &window);
        QCOMPARE(dialog->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
        // The dialog must be Qt's own widget dialog, since only that one can be driven through its
        // child widgets here.
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        // No overwrite question may be asked; saveReturnsAnExistingFileWithoutAsking relies on
        // this.
        QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(dialog->nameFilters(), request.nameFilters);
        // The list shows the descriptions as the program wrote them, without the patterns.
        QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("Notes"));
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("nts"));
        QCOMPARE(dialog->directory().absolutePath(), m_dir.path());
        auto *box = qobject_cast<QLineEdit *>(dialog->focusWidget());
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("default.nts"));
    });
    QtFileDialogProvider provider;
    // The guard rejects the dialog, also when a QCOMPARE returns early, so chooseFile returns no
    // name.
    QVERIFY(!provider.chooseFile(request));
    QVERIFY(watch.acted());
    QVERIFY(!watch.timedOut());
}

void TestQtFileDialog::openReturnsATypedMissingName()
{
    ModalWatch<QFileDialog> watch([](QFileDialog *dialog) {
        typeName(dialog, QStringLiteral("nothere"));
        confirm(dialog);
    });
    QtFileDialogProvider provider;
    const auto chosen = provider.chooseFile(programRequest(FileDialogRequest::Mode::Open, m_dir.path()));
    QVERIFY(!watch.timedOut());
    QVERIFY(chosen);
    // The typed 'nothere' comes back joined to the request's folder, with the default suffix
    // added: <dir>/nothere.nts.
    QCOMPARE(*chosen, m_dir.filePath(QStringLiteral("nothere.nts")));
    // The name is only returned; no file is made.
    QVERIFY(!QFile::exists(*chosen));
}

void TestQtFileDialog::saveReturnsAnExistingFileWithoutAsking()
{
    const QString existing = m_dir.filePath(QStringLiteral("van.nts"));
    QVERIFY(writeFile(existing, "content"));

    FileDialogRequest request = programRequest(FileDialogRequest::Mode::Save, m_dir.path());
    // The initial name is the full path of a file that exists, so confirming at once selects it.
    request.initialName = existing;
    ModalWatch<QFileDialog> watch([](QFileDialog *dialog) { confirm(dialog); });
    QtFileDialogProvider provider;
    const auto chosen = provider.chooseFile(request);

    // Any other box seen during the call, such as an overwrite question, fails the test and is
    // listed in the message.
    QVERIFY2(watch.otherBoxes().isEmpty(), qPrintable(watch.otherBoxes().join(QLatin1Char('\n'))));
    QVERIFY(!watch.timedOut());
    QVERIFY(chosen);
    QCOMPARE(*chosen, existing);
    QFile file(existing);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Choosing the file leaves its content as it was written.
    QCOMPARE(file.readAll(), QByteArray("content"));
}

void TestQtFileDialog::cancelReturnsNothing()
{
    ModalWatch<QFileDialog> watch([](QFileDialog *dialog) {
        typeName(dialog, QStringLiteral("van"));
        // The dialog is cancelled after typing, so the typed name must not be returned.
        dialog->reject();
    });
    QtFileDialogProvider provider;
    QVERIFY(!provider.chooseFile(programRequest(FileDialogRequest::Mode::Open, m_dir.path())));
    QVERIFY(watch.acted());
}

void TestQtFileDialog::browsingKeepsTheCurrentDirectory()
{
    const QString shared = m_dir.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(shared));
    QVERIFY(writeFile(shared + QStringLiteral("/truck.nts"), "content"));

    CommonDialog dialog;
    // With cancel errors on, a cancelled showOpen raises Err::DialogCancelled, as the second
    // dialog shows.
    dialog.setCancelError(true);
    dialog.setDialogTitle(QStringLiteral("Open..."));
    // The filter is written as description|pattern pairs and the extension with a leading dot,
    // unlike the FileDialogRequest form.
    dialog.setFilter(QStringLiteral("Notes|*.nts|Old notes|*.mdb|All Files|*.*"));
    dialog.setDefaultExt(QStringLiteral(".nts"));
    dialog.setFileName(QStringLiteral("default.nts"));

    {
        // Each watch lives in its own block, so it is gone before the next dialog opens.
        ModalWatch<QFileDialog> watch([&](QFileDialog *fileDialog) {
            // The lambda browses to another folder inside the dialog itself and then types a bare
            // name; the current-directory check below depends on that browsing.
            fileDialog->setDirectory(shared);
            typeName(fileDialog, QStringLiteral("truck"));
            confirm(fileDialog);
        });
        GV_TRY(dialog.showOpen());
        QVERIFY(!watch.timedOut());
    }
    QCOMPARE(dialog.fileName(), shared + QStringLiteral("/truck.nts"));
    // fileTitle is the chosen name without its folder.
    QCOMPARE(dialog.fileTitle(), QStringLiteral("truck.nts"));
    // The user browsed into 'shared', yet the process's current directory is still the one init()
    // set.
    QCOMPARE(QDir::currentPath(), m_dir.path());

    // The next dialog shows the chosen file in its own folder, through the full name in its box.
    {
        ModalWatch<QFileDialog> watch([&](QFileDialog *fileDialog) {
            const auto close = qScopeGuard([fileDialog] { fileDialog->reject(); });
            QCOMPARE(fileDialog->directory().absolutePath(), shared);
            auto *box = qobject_cast<QLineEdit *>(fileDialog->focusWidget());
            QVERIFY(box);
            QCOMPARE(box->text(), QStringLiteral("truck.nts"));
        });
        // The guard's reject turns into the cancel error, and fileName keeps the last file chosen.
        GV_EXPECT_ERROR(Err::DialogCancelled, dialog.showOpen());
        QVERIFY(watch.acted());
    }
    QCOMPARE(dialog.fileName(), shared + QStringLiteral("/truck.nts"));
    QCOMPARE(QDir::currentPath(), m_dir.path());
}

QTEST_MAIN(TestQtFileDialog)
#include "tst_qtfiledialog.moc"
