// The main window as the user meets it: its layout, start-up in order with the Open dialog
// over the shown window, File > Open with its caption and its failures, the keyboard order,
// help set-up and Help > Contents, and ending the program.
#include "app/form1.h"
#include "help/helpmodule.h"
#include "logbook/fuelpage.h"
#include "logbook/maintenancepage.h"
#include "logbook/schema.h"
#include "runtime/controls/dbcombo.h"
#include "runtime/controls/dbgrid.h"
#include "runtime/controls/dbgridmodel.h"
#include "runtime/controls/dbgridview.h"
#include "runtime/controls/picturebox.h"
#include "runtime/controls/tabcontrol.h"
#include "runtime/controls/textbox.h"
#include "runtime/controls/twips.h"
#include "runtime/dialogs/commondialog.h"
#include "support/scriptedfiledialog.h"
#include "support/scriptedmessagebox.h"
#include "runtime/helpengine/helpfilesetting.h"
#include "runtime/helpengine/helpmessage.h"
#include "runtime/helpengine/helpwindow.h"
#include "runtime/helpengine/winhelp.h"
#include "support/testsupport.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>

using namespace garvelo;
using garvelo::app::Form1;

namespace {

void addMaintenance(const QString &file, int mileage, const QString &date)
{
    auto db = Database::open(file);
    db->execute(QStringLiteral("INSERT INTO auto3 (Mileage, date) VALUES (%1, '%2 00:00:00')").arg(mileage).arg(date));
}

int countRows(const QString &file, const QString &table)
{
    auto db = Database::open(file);
    Statement st = db->prepare(QStringLiteral("SELECT count(*) FROM %1").arg(quoteName(table)));
    st.step();
    return static_cast<int>(st.int64(0));
}

// A file dialog that notes what the window looked like when the dialog came up.
class WatchingDialog : public ScriptedFileDialog
{
public:
    // Snapshots the window's visibility, caption, help file and position at the moment the form
    // asks for a file, before the scripted answer is handed back, so a test can tell what was
    // already done when the dialog came up. With no form attached nothing is recorded and the
    // fields keep their defaults.
    std::optional<QString> chooseFile(const FileDialogRequest &request) override
    {
        if (form) {
            visibleAtDialog = form->isVisible();
            captionAtDialog = form->windowTitle();
            helpFileAtDialog = helpFile();
            positionAtDialog = form->pos();
        }
        return ScriptedFileDialog::chooseFile(request);
    }
    // Left null until the form exists; start() and loadRunsInOrder set it after building the form
    // and before Form1Load, which is what opens the dialog.
    Form1 *form = nullptr;
    bool visibleAtDialog = false;
    QString captionAtDialog;
    QString helpFileAtDialog;
    QPoint positionAtDialog;
};

} // namespace

// Each slot runs with a fresh temporary directory as the current directory and a scripted message
// box; the file dialog and the main window are built per test by start(), so their answers can be
// queued first.
class TestForm1 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowFrameAndMenus();
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void keyboardOrder();
    void keyboardOrderWithEntries();
    void fuelBoxesSelectToEnd_data();
    void fuelBoxesSelectToEnd();
    void loadRunsInOrder();
    void startUp_data();
    void startUp();
    void openFromAnotherFolder();
    void openFailuresLeaveTheLogbookBound_data();
    void openFailuresLeaveTheLogbookBound();
    void openLockedLogbook();
    void readOnlyLogbookOpensForReading();
    void cancelFromMenuRebindsTheSameLogbook();
    void helpFilePathRule_data();
    void helpFilePathRule();
    void helpContentsShowsTopic10();
    void helpContentsWithoutHelpFile();
    void exitEndsTheProgram();

private:
    // The script runs before the form is built so that every answer the load will ask for is
    // already queued; a test that opens more files from the menu queues those answers here too.
    Form1 *start(const std::function<void(WatchingDialog &)> &script);
    QString file(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
    std::unique_ptr<ScriptedMessageBox> m_messages;
    std::unique_ptr<Form1> m_form;
    std::unique_ptr<WatchingDialog> m_dialog; // answers every dialog of the test
};

// The temporary directory becomes the current one, so relative names such as "default.gvl" and the
// folder the Open dialog proposes both resolve inside it; the old directory is kept for cleanup.
void TestForm1::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_previousDir = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    m_messages = std::make_unique<ScriptedMessageBox>();
}

// The window goes first, then the scripted dialog and message box it has been answered by; the
// current directory is restored before the temporary directory is deleted, so the process is not
// left standing in a removed folder.
void TestForm1::cleanup()
{
    m_form.reset();
    m_dialog.reset();
    m_messages.reset();
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

Form1 *TestForm1::start(const std::function<void(WatchingDialog &)> &script)
{
    // The dialog exists before the form, and the form pointer is set before Form1Load, because the
    // load itself brings up the Open dialog and the snapshot needs the form to look at.
    m_dialog = std::make_unique<WatchingDialog>();
    script(*m_dialog);
    m_form = std::make_unique<Form1>();
    m_dialog->form = m_form.get();
    m_form->Form1Load();
    return m_form.get();
}

void TestForm1::windowFrameAndMenus()
{
    Form1 *f = start([](WatchingDialog &d) { d.cancel(); });
    // 7755 by 3840 twips, converted with the same rule the controls use, so the check holds at any
    // screen resolution.
    QCOMPARE(f->centralWidget()->size(), QSize(twipsToPixels(7755), twipsToPixels(3840)));
    QCOMPARE(f->minimumSize(), f->maximumSize()); // the user cannot resize it
    const Qt::WindowFlags flags = f->windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowContextHelpButtonHint);
    QVERIFY(!f->windowIcon().isNull());

    QStringList bar;
    for (QAction *a : f->menuBar()->actions())
        bar << a->text();
    QCOMPARE(bar, (QStringList{"&File", "&Help"})); // the context menu never shows there
    QStringList file;
    for (QAction *a : f->filebar->actions())
        file << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(file, (QStringList{"&New", "&Open", "-", "E&xit"}));
    QStringList help;
    for (QAction *a : f->helpbar->actions())
        help << a->text();
    QCOMPARE(help, (QStringList{"&Contents", "&About"}));
    // The context menu carries a single action, the What's This? item checked next.
    QCOMPARE(f->mnubtncontextmenu->actions().size(), 1);
    QCOMPARE(f->whatsthisagain->text(), QStringLiteral("What's This?"));
    // Every File and Help item has no shortcut, cannot be checked and starts enabled.
    for (QAction *a : f->filebar->actions() + f->helpbar->actions())
        QVERIFY(a->shortcut().isEmpty() && !a->isCheckable() && a->isEnabled());

    // Three pages, though only the first two captions are checked.
    QCOMPARE(f->SSTab1->tabCount(), 3);
    QCOMPARE(f->SSTab1->tabCaption(0), QStringLiteral("Maintenance Entries"));
    QCOMPARE(f->SSTab1->tabCaption(1), QStringLiteral("Gas Mileage"));
    QCOMPARE(f->SSTab1->currentTab(), 0);
    QVERIFY(f->Picture1->isVisible());
    QVERIFY(!f->Picture2->isVisible());
    // The tab control takes no focus, which is what keeps it out of the Tab order checked in
    // keyboardOrder.
    QCOMPARE(f->SSTab1->focusPolicy(), Qt::NoFocus);
    // On both pages Add starts enabled and Save disabled, since no entry is being added yet.
    QVERIFY(f->maintenance->Command1->isEnabled());
    QVERIFY(!f->maintenance->Command2->isEnabled());
    QVERIFY(f->fuel->Command3->isEnabled());
    QVERIFY(!f->fuel->Command4->isEnabled());
}

void TestForm1::controlsAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("container");
    // Each rectangle is given in twips and converted with twipsRect when compared, so the table
    // reads as the layout's own numbers.
    QTest::addColumn<QRect>("twips"); // left, top, width, height
    auto row = [](const char *name, const char *container, int l, int t, int w, int h) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(container) << QRect(l, t, w, h);
    };
    // An empty container means the parent is not checked, only the geometry.
    row("SSTab1", "", 0, 45, 7755, 3795);
    row("Picture1", "SSTab1", 90, 360, 7575, 3345);
    row("Picture2", "SSTab1", 90, 405, 7575, 3300);
    row("Picture3", "SSTab1", 90, 405, 7575, 3300);
    row("Command1", "Picture1", 405, 135, 950, 300);
    row("Command2", "Picture1", 6255, 135, 950, 300);
    row("Text1", "Picture1", 405, 585, 780, 320);
    row("Text2", "Picture1", 1215, 585, 600, 320);
    row("Combo1", "Picture1", 1845, 585, 1545, 315);
    row("Text3", "Picture1", 3420, 585, 1455, 320);
    row("Text4", "Picture1", 4905, 585, 690, 320);
    row("DBCombo2", "Picture1", 5625, 585, 1545, 315);
    row("DBGrid1", "Picture1", 90, 990, 7350, 2175);
    row("Command3", "Picture2", 945, 135, 950, 300);
    row("Text5", "Picture2", 945, 630, 915, 285);
    row("Text6", "Picture2", 1890, 630, 780, 285);
    row("Text7", "Picture2", 2700, 630, 780, 285);
    row("Text8", "Picture2", 3510, 630, 1185, 285);
    row("Command4", "Picture2", 4770, 630, 690, 300);
    row("DBGrid2", "Picture2", 900, 1035, 5640, 1860);
    row("DBGrid3", "Picture3", 270, 360, 2130, 1815);
    row("Command5", "Picture3", 2565, 360, 1635, 375);
    row("Command6", "Picture3", 2565, 810, 1635, 375);
}

void TestForm1::controlsAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QString, container);
    QFETCH(QRect, twips);
    Form1 *f = start([](WatchingDialog &d) { d.cancel(); });
    // Found by object name anywhere under the window, so a control moved to the wrong container
    // still fails on the parent check rather than here.
    auto *w = f->findChild<QWidget *>(name);
    QVERIFY2(w, qPrintable(name));
    if (!container.isEmpty())
        QCOMPARE(w->parentWidget()->objectName(), container);
    QCOMPARE(w->geometry(), twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
}

void TestForm1::keyboardOrder()
{
    Form1 *f = start([](WatchingDialog &d) { d.cancel(); });
    // On the first page Tab runs through its controls in the window's order, passing over
    // the disabled Save, the tab control and the pages behind, and starts again after the last.
    f->activateWindow();
    // Key clicks only move focus in an active window, so the test waits until the window manager
    // has activated it.
    QVERIFY(QTest::qWaitForWindowActive(f));
    f->maintenance->Command1->setFocus();
    QCOMPARE(QApplication::focusWidget(), f->maintenance->Command1);
    QStringList visited;
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Focus can land on an unnamed inner child of a control, so the walk climbs to the first
        // ancestor with an object name.
        QWidget *w = QApplication::focusWidget();
        while (w && w->objectName().isEmpty())
            w = w->parentWidget();
        visited << (w ? w->objectName() : QStringLiteral("?"));
    }
    // Ten presses from Add visit nine stops and come back round to Picture1; Save, disabled, never
    // appears.
    QCOMPARE(visited, (QStringList{"Picture1", "DBGrid1", "Text1", "Text2", "Text3", "Text4", "Combo1", "DBCombo2",
                                   "Command1", "Picture1"}));

    // On the second page, from its Add button: the fuel row, never the tab control.
    f->SSTab1->setCurrentTab(1);
    f->fuel->Command3->setFocus();
    visited.clear();
    // Seven presses from the fuel Add button come back to Add itself, so this is the whole cycle
    // on the second page.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *w = QApplication::focusWidget();
        while (w && w->objectName().isEmpty())
            w = w->parentWidget();
        visited << (w ? w->objectName() : QStringLiteral("?"));
    }
    QCOMPARE(visited, (QStringList{"Text5", "Text6", "Text7", "Text8", "Picture2", "DBGrid2", "Command3"}));
}

void TestForm1::keyboardOrderWithEntries()
{
    // Grids with rows take one stop each: Tab leaves a grid for the next control.
    GV_TRY(logbook::createLogbookFile(file("a.gvl")));
    addMaintenance(file("a.gvl"), 45000, QStringLiteral("2026-01-05"));
    addMaintenance(file("a.gvl"), 46000, QStringLiteral("2026-02-05"));
    Form1 *f = start([&](WatchingDialog &d) { d.answer(file("a.gvl")); });
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    // Same climb as in keyboardOrder: the nearest named ancestor of whatever holds focus.
    auto name = [] {
        QWidget *w = QApplication::focusWidget();
        while (w && w->objectName().isEmpty())
            w = w->parentWidget();
        return w ? w->objectName() : QStringLiteral("?");
    };
    f->maintenance->Command1->setFocus();
    QStringList forward;
    // With two rows in the grid the forward run must still step from DBGrid1 to Text1, not walk
    // its rows.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward << name();
    }
    QCOMPARE(forward, (QStringList{"Picture1", "DBGrid1", "Text1", "Text2"}));
    QCOMPARE(f->sources.Data1.recordset()->position(), 0); // passing through moved no row
    QStringList backward;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        backward << name();
    }
    // Four Backtabs from Text2 retrace the same stops in reverse, ending at Add.
    QCOMPARE(backward, (QStringList{"Text1", "DBGrid1", "Picture1", "Command1"}));
}

void TestForm1::fuelBoxesSelectToEnd_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("selects");
    // Only the date box keeps the caret where it was put; the three number boxes select their
    // whole text.
    QTest::newRow("date: no select-to-end") << "Text5" << false;
    QTest::newRow("mileage") << "Text6" << true;
    QTest::newRow("gallons") << "Text7" << true;
    QTest::newRow("cost per gallon") << "Text8" << true;
}

void TestForm1::fuelBoxesSelectToEnd()
{
    QFETCH(QString, box);
    QFETCH(bool, selects);
    GV_TRY(logbook::createLogbookFile(file("a.gvl")));
    {
        auto db = Database::open(file("a.gvl"));
        // No column list: the six values go in the table's own column order, giving one fuel entry
        // whose fields fill the boxes.
        db->execute(QStringLiteral("INSERT INTO Gas VALUES ('2026-01-05 00:00:00', 45000, 12, 34900, 0, 0)"));
    }
    Form1 *f = start([&](WatchingDialog &d) { d.answer(file("a.gvl")); });
    f->SSTab1->setCurrentTab(1);
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    auto *edit = f->findChild<TextBox *>(box);
    // A non-empty text is needed, or selecting it all would look the same as selecting nothing.
    QVERIFY(edit && !edit->text().isEmpty());
    edit->setCursorPosition(0);
    edit->setFocus(Qt::MouseFocusReason);
    // Right after focus nothing is selected; the selection comes in a later step, so the check
    // after processEvents is the one that tells the boxes apart.
    QCOMPARE(edit->selectedText(), QString());
    QCoreApplication::processEvents();
    QCOMPARE(edit->selectedText(), selects ? edit->text() : QString());
}

void TestForm1::loadRunsInOrder()
{
    GV_TRY(logbook::createLogbookFile(file("default.gvl")));
    // Built here rather than through start() so the test can check the window is still hidden
    // before the load runs.
    WatchingDialog dialog;
    // A bare name, resolved against the current directory, which init set to the temporary one.
    dialog.answer(QStringLiteral("default.gvl"));
    m_form = std::make_unique<Form1>();
    dialog.form = m_form.get();
    QVERIFY(!m_form->isVisible());
    m_form->Form1Load();

    // When the Open dialog came up the window was shown, centred, still "Garvelo", and help
    // was set up; the dialog proposed "default.gvl" in the current directory.
    QVERIFY(dialog.visibleAtDialog);
    // Equal positions show the window was not moved after it was shown, so the centring happened
    // first.
    QCOMPARE(dialog.positionAtDialog, m_form->pos()); // centred before it was shown
    QCOMPARE(dialog.captionAtDialog, QStringLiteral("Garvelo"));
    QCOMPARE(dialog.helpFileAtDialog, help::helpFilePathFor(QCoreApplication::applicationDirPath()));
    QCOMPARE(help::HelpOwnerWindow(), m_form.get());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = m_form->frameGeometry();
    // One pixel of slack allows for halving an odd difference between screen and frame sizes.
    QVERIFY2(qAbs(frame.center().x() - screen.center().x()) <= 1, qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()).arg(screen.width()).arg(screen.height())));
    QVERIFY(qAbs(frame.center().y() - screen.center().y()) <= 1);
    QCOMPARE(dialog.requests().size(), 1);
    const FileDialogRequest r = dialog.lastRequest();
    QCOMPARE(r.mode, FileDialogRequest::Mode::Open);
    QCOMPARE(r.title, QStringLiteral("Open..."));
    QCOMPARE(r.initialName, QStringLiteral("default.gvl"));
    QCOMPARE(QDir(r.directory), QDir(m_dir->path()));
    QCOMPARE(r.defaultSuffix, QStringLiteral("gvl"));
    // Three filters are offered and the first is the one selected.
    QCOMPARE(r.nameFilters.size(), 3);
    QCOMPARE(r.selectedNameFilter, r.nameFilters.first());
    QCOMPARE(m_form->windowTitle(), QStringLiteral("default.gvl - Garvelo"));
}

void TestForm1::startUp_data()
{
    QTest::addColumn<bool>("defaultThere");
    QTest::addColumn<QString>("answer"); // "" cancels
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");
    // Entries counts maintenance rows in the bound logbook: default.gvl is given two below and
    // van.gvl one.
    QTest::addColumn<int>("entries"); // -1: nothing bound

    // Cancel at start-up still binds default.gvl when it exists, so the caption names it and its
    // two entries load.
    QTest::newRow("cancel, default there") << true << "" << "default.gvl - Garvelo" << "" << 2;
    QTest::newRow("cancel, no default") << false << "" << "Garvelo" << "" << -1;
    QTest::newRow("confirm default") << true << "default.gvl" << "default.gvl - Garvelo" << "" << 2;
    // Confirming a default that is not there reports error 3024 and leaves every source unbound.
    QTest::newRow("confirm missing default") << false << "default.gvl" << "Garvelo" << "Error 3024 has occurred." << -1;
    // "van" gets the dialog's default suffix and opens van.gvl with its single entry.
    QTest::newRow("name without extension") << true << "van" << "van.gvl - Garvelo" << "" << 1;
}

void TestForm1::startUp()
{
    QFETCH(bool, defaultThere);
    QFETCH(QString, answer);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    QFETCH(int, entries);
    if (defaultThere) {
        GV_TRY(logbook::createLogbookFile(file("default.gvl")));
        addMaintenance(file("default.gvl"), 45000, QStringLiteral("2026-01-05"));
        addMaintenance(file("default.gvl"), 46000, QStringLiteral("2026-02-05"));
        GV_TRY(logbook::createLogbookFile(file("van.gvl")));
        addMaintenance(file("van.gvl"), 12000, QStringLiteral("2026-03-05"));
    }
    // An empty answer in the data table stands for pressing Cancel.
    Form1 *f = start([&](WatchingDialog &d) { answer.isEmpty() ? d.cancel() : d.answer(answer); });
    QCOMPARE(f->windowTitle(), caption);
    if (message.isEmpty()) {
        QCOMPARE(m_messages->messages().size(), 0);
    } else {
        QCOMPARE(m_messages->messages().size(), 1);
        QCOMPARE(m_messages->lastMessage().text, message);
        QCOMPARE(m_messages->lastMessage().title, QStringLiteral("Garvelo"));
        QCOMPARE(m_messages->lastMessage().icon, QMessageBox::Critical);
    }
    if (entries < 0) {
        QVERIFY(!f->sources.Data1.recordset());
        QVERIFY(!f->sources.Data2.recordset());
        QVERIFY(!f->sources.Data4.recordset());
    } else {
        QCOMPARE(f->sources.Data1.recordset()->recordCount(), entries);
        // The grid shows one row more than the recordset: the line for a new entry.
        QCOMPARE(f->maintenance->DBGrid1->model()->rowCount(), entries + 1); // and the new-row line
        QVERIFY(!f->maintenance->Text1->text().isEmpty()); // the first entry shows in the boxes
        for (DataSource *d : {&f->sources.Data1, &f->sources.Data2, &f->sources.Data4})
            QCOMPARE(QFileInfo(d->recordset()->database()->path()).fileName(), caption.section(u' ', 0, 0));
    }
    // The services list comes from services.gvb whatever happens to the logbook.
    QVERIFY(!f->sources.Data3.recordset());
}

void TestForm1::openFromAnotherFolder()
{
    // The logbook lies in a subfolder while services.gvb stays in the current directory; its one
    // service still reaches Data3 and the services combo.
    QVERIFY(QDir().mkdir(file("cars")));
    GV_TRY(logbook::createLogbookFile(file("cars/van.gvl")));
    GV_TRY(logbook::createServicesFile(file("services.gvb"), {QStringLiteral("Oil change")}));
    Form1 *f = start([&](WatchingDialog &d) { d.answer(file("cars/van.gvl")); });
    QCOMPARE(f->windowTitle(), QStringLiteral("van.gvl - Garvelo"));
    // The dialog's file title is the bare name, its file name the full path into the subfolder.
    QCOMPARE(f->CommonDialog1->fileTitle(), QStringLiteral("van.gvl"));
    QCOMPARE(f->CommonDialog1->fileName(), file("cars/van.gvl"));
    QCOMPARE(f->sources.Data3.recordset()->recordCount(), 1);
    QCOMPARE(f->maintenance->DBCombo2->count(), 1);
}

void TestForm1::openFailuresLeaveTheLogbookBound_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    QTest::newRow("missing file") << "missing" << Err::FileNotFound;
    QTest::newRow("text file") << "text" << Err::UnrecognizedFormat;
    QTest::newRow("no Gas table") << "noGas" << Err::TableNotFound;
    QTest::newRow("mdb without tables") << "emptyMdb" << Err::TableNotFound;
}

void TestForm1::openFailuresLeaveTheLogbookBound()
{
    QFETCH(QString, kind);
    QFETCH(int, error);
    GV_TRY(logbook::createLogbookFile(file("a.gvl")));
    addMaintenance(file("a.gvl"), 45000, QStringLiteral("2026-01-05"));
    QString bad = file(QStringLiteral("bad.gvl"));
    if (kind == QLatin1String("text")) {
        QFile t(bad);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write(QByteArray("not a logbook\n").repeated(100));
    } else if (kind == QLatin1String("noGas")) {
        GV_TRY(Database::createAtomically(bad, [](Database &db) {
            db.execute(QStringLiteral("CREATE TABLE auto3 (Mileage LONG)"));
        }));
    } else if (kind == QLatin1String("emptyMdb")) {
        // For this case the file is an .mdb name with a single unrelated table, failing on the
        // first logbook table looked for.
        bad = file(QStringLiteral("old.mdb"));
        GV_TRY(Database::createAtomically(bad, [](Database &db) { db.execute(QStringLiteral("CREATE TABLE x (y)")); }));
    }
    // Two answers queued: the first serves the load, the second the File > Open triggered below.
    Form1 *f = start([&](WatchingDialog &d) {
        d.answer(file("a.gvl"));
        d.answer(bad);
    });
    QCOMPARE(f->windowTitle(), QStringLiteral("a.gvl - Garvelo"));
    f->openfile->trigger();

    QCOMPARE(m_messages->messages().size(), 1);
    QCOMPARE(m_messages->lastMessage().text, QStringLiteral("Error %1 has occurred.").arg(error));
    QCOMPARE(m_messages->lastMessage().icon, QMessageBox::Critical);
    QCOMPARE(m_messages->lastMessage().title, QStringLiteral("Garvelo"));
    QCOMPARE(f->windowTitle(), QStringLiteral("a.gvl - Garvelo"));
    // Nothing half-bound: all three sources stay on a.gvl, and the open logbook name names it.
    for (DataSource *d : {&f->sources.Data1, &f->sources.Data2, &f->sources.Data4})
        QCOMPARE(d->recordset()->database()->path(), file("a.gvl"));
    QCOMPARE(f->CommonDialog1->fileTitle(), QStringLiteral("a.gvl"));
    QCOMPARE(f->CommonDialog1->fileName(), file("a.gvl"));
    QCOMPARE(f->sources.Data1.recordset()->recordCount(), 1);
    QVERIFY(!QFileInfo::exists(file("missing.gvl")));

    // The logbook still bound takes new entries as before.
    f->maintenance->Command1->click();
    // Typed as real key presses, so the box's edit handling runs as it would for the user.
    QTest::keyClicks(f->maintenance->Text1, QStringLiteral("46000"));
    f->maintenance->Command2->click();
    // Still the one message from the failed open: this save reported nothing new.
    QCOMPARE(m_messages->messages().size(), 1);
    // Two rows: the entry written before start plus the one just saved.
    QCOMPARE(countRows(file("a.gvl"), QStringLiteral("auto3")), 2);
}

void TestForm1::openLockedLogbook()
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QSKIP("the sqlite3 shell is not installed");
    GV_TRY(logbook::createLogbookFile(file("a.gvl")));
    GV_TRY(logbook::createLogbookFile(file("held.gvl")));
    QProcess other;
    // A separate sqlite3 shell holds the file: BEGIN EXCLUSIVE with a pending insert keeps its
    // lock until ROLLBACK.
    other.start(QStringLiteral("sqlite3"), {file("held.gvl")});
    QVERIFY(other.waitForStarted());
    other.write("BEGIN EXCLUSIVE; INSERT INTO auto3 (Mileage) VALUES (1); SELECT 'held';\n");
    // Waiting for the shell to print "held" shows the insert ran and the exclusive lock is taken
    // before the program tries to open the file.
    QVERIFY(other.waitForReadyRead(5000));

    Form1 *f = start([&](WatchingDialog &d) {
        d.answer(file("a.gvl"));
        d.answer(file("held.gvl"));
    });
    f->openfile->trigger();
    // The locked file is refused with the lock error, and Data4 stays on a.gvl.
    QCOMPARE(m_messages->lastMessage().text, QStringLiteral("Error %1 has occurred.").arg(Err::CannotOpenOrLocked));
    QCOMPARE(f->windowTitle(), QStringLiteral("a.gvl - Garvelo"));
    QCOMPARE(f->sources.Data4.recordset()->database()->path(), file("a.gvl"));
    // Rolling back releases the lock and writes nothing, and .quit lets the shell end so the wait
    // succeeds.
    other.write("ROLLBACK;\n.quit\n");
    QVERIFY(other.waitForFinished(5000));
}

void TestForm1::readOnlyLogbookOpensForReading()
{
    GV_TRY(logbook::createLogbookFile(file("ro.gvl")));
    addMaintenance(file("ro.gvl"), 45000, QStringLiteral("2026-01-05"));
    // Read permission only, for owner, group and others, so the file can be opened but not
    // written.
    QVERIFY(QFile::setPermissions(file("ro.gvl"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    Form1 *f = start([&](WatchingDialog &d) { d.answer(file("ro.gvl")); });
    QCOMPARE(f->windowTitle(), QStringLiteral("ro.gvl - Garvelo"));
    QCOMPARE(f->sources.Data1.recordset()->recordCount(), 1);
    // Adding is refused plainly, and the page stays ready.
    f->maintenance->Command1->click();
    // The refusal is the one message shown, and it names the file as read-only.
    QCOMPARE(m_messages->messages().size(), 1);
    QVERIFY2(m_messages->lastMessage().text.contains(QLatin1String("read-only")), qPrintable(m_messages->lastMessage().text));
    QVERIFY(f->maintenance->Command1->isEnabled());
    QVERIFY(!f->maintenance->Command2->isEnabled());
}

void TestForm1::cancelFromMenuRebindsTheSameLogbook()
{
    GV_TRY(logbook::createLogbookFile(file("a.gvl")));
    Form1 *f = start([&](WatchingDialog &d) { d.answer(file("a.gvl")); });
    // The connection is held here too, so the comparison below is against the very object the
    // first load opened.
    const Recordset *before = f->sources.Data1.recordset();
    const std::shared_ptr<Database> connection = before->database();
    f->openfile->trigger(); // the scripted dialog has no answer left: Cancel
    QCOMPARE(f->windowTitle(), QStringLiteral("a.gvl - Garvelo"));
    QCOMPARE(f->sources.Data1.recordset()->database()->path(), file("a.gvl"));
    // A new recordset on the same shared connection shows the logbook was bound again without
    // reopening the file.
    QVERIFY(f->sources.Data1.recordset() != before); // bound again
    QCOMPARE(f->sources.Data1.recordset()->database(), connection); // on the connection open to that file
    QCOMPARE(m_messages->messages().size(), 0);
}

void TestForm1::helpFilePathRule_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");
    // The help file name is appended to the folder, with a '/' between unless the folder already
    // ends in one.
    QTest::newRow("folder") << "/opt/cars" << "/opt/cars/GARVEL~2.HLP";
    QTest::newRow("root") << "/" << "/GARVEL~2.HLP";
    QTest::newRow("ends in separator") << "/opt/cars/" << "/opt/cars/GARVEL~2.HLP";
    // Blanks are kept in the result but skipped when looking for the trailing separator, so "
    // /opt/cars/ " gets no extra '/'.
    QTest::newRow("blanks kept, ignored for the test") << " /opt/cars/ " << " /opt/cars/ GARVEL~2.HLP";
    // A leading blank stays in the path, and the trailing separator test still sees the folder as
    // not ending in '/'.
    QTest::newRow("leading blank") << " /opt/cars" << " /opt/cars/GARVEL~2.HLP";
}

void TestForm1::helpFilePathRule()
{
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QCOMPARE(help::helpFilePathFor(folder), path);
}

void TestForm1::helpContentsShowsTopic10()
{
    Form1 *f = start([](WatchingDialog &d) { d.cancel(); });
    // The help file must exist beside the program for this test; the next test covers its absence.
    QVERIFY(QFileInfo::exists(helpFile()));
    f->contentfile->trigger();
    HelpWindow *w = helpWindow();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    // Contents opens the help window at context id 10, with text naming the program and no message
    // from the program itself.
    QCOMPARE(w->contextId(), 10);
    QVERIFY(w->browser()->toPlainText().contains(QLatin1String("Garvelo")));
    QCOMPARE(m_messages->messages().size(), 0);
    // Quit closes the help window so it does not stay open into later tests.
    winHelp(f, helpFile(), HelpCommand::Quit, 0);
}

void TestForm1::helpContentsWithoutHelpFile()
{
    Form1 *f = start([](WatchingDialog &d) { d.cancel(); });
    // Points help at a path in the empty temporary directory, where no help file exists.
    setHelpFile(file("GARVEL~2.HLP")); // a folder without the help file
    f->contentfile->trigger();
    // The help engine's own plain message; the program shows none and stays usable.
    QVERIFY(helpMessageWindow());
    QVERIFY(helpMessageWindow()->text().contains(QLatin1String("cannot be found")));
    QCOMPARE(m_messages->messages().size(), 0);
    QVERIFY(f->isEnabled());
    // Closed here so the help engine's message does not carry over into later tests.
    helpMessageWindow()->close();
}

void TestForm1::exitEndsTheProgram()
{
    GV_TRY(logbook::createLogbookFile(file("a.gvl")));
    Form1 *f = start([&](WatchingDialog &d) { d.answer(file("a.gvl")); });
    // An entry begun and typed but not saved is not written when the program ends.
    f->maintenance->Command1->click();
    QTest::keyClicks(f->maintenance->Text1, QStringLiteral("45000"));
    // Both timers fire only once exec() runs the event loop: Exit at once, and after five seconds
    // an exit with 99 so a program that fails to end fails the comparison instead of hanging.
    QTimer::singleShot(0, f->exitfile, &QAction::trigger);
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); }); // a guard, should it not end
    QCOMPARE(QCoreApplication::exec(), 0);
    // The window and dialog are destroyed before the file is counted, and start() below builds new
    // ones.
    m_form.reset();
    m_dialog.reset();
    // No rows: the entry was begun and typed but never saved, and ending the program did not write
    // it.
    QCOMPARE(countRows(file("a.gvl"), QStringLiteral("auto3")), 0);

    // Closing the window ends it the same way.
    Form1 *g = start([&](WatchingDialog &d) { d.answer(file("a.gvl")); });
    g->maintenance->Command1->click();
    QTest::keyClicks(g->maintenance->Text1, QStringLiteral("46000"));
    // The same check with the window's close in place of File > Exit, expecting the same exit code
    // and the same untouched table.
    QTimer::singleShot(0, g, &QWidget::close);
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    QCOMPARE(QCoreApplication::exec(), 0);
    m_form.reset();
    m_dialog.reset();
    QCOMPARE(countRows(file("a.gvl"), QStringLiteral("auto3")), 0);
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
