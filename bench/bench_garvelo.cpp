// Garvelo at scale: start-up, File > Open, the two reports and peak memory, each against a
// baseline measured in the same run, over logbooks of 1,000, 10,000 and 100,000 rows in each
// table. It drives the program's own objects (Form1, its data sources, grids and report
// functions), so it keeps measuring what the program does however its insides change.
//
//   start-up    Form1 built and loaded (centred, help set up, shown, "default.gvl" proposed
//               and opened) until the maintenance grid has painted,
//               against a bare Qt main window with a menu bar and a three-page tab widget.
//               Target: at most 1.3x. A second line sets the same bare window with the
//               widgets the program's pages hold, filled from memory, against it: what the
//               widgets alone cost, with no file, no data access and no pictures.
//   open        File > Open of a logbook over an empty one, until the grid has painted,
//               against the sqlite3 C API reading the same keys in the same orders over one
//               connection. Target: at most 1.5x at 100,000 rows.
//   report      each report to the finished PDF (the program's layout and paint steps, on a
//               PDF printer rather than the default printer), against QPainter drawing the
//               same lines into a PDF with no data access. Target: at most 2x.
//   memory      peak resident memory (VmHWM) of a fresh process that starts with the
//               logbook, scrolls both grids to the end, saves one maintenance entry and
//               prints both reports, against the same with an empty logbook. Target: at most
//               +8 MB at 100,000 rows. The peak before the reports is shown too.
//
// Figures are medians of RUNS runs with their spread (fastest-slowest); ratios are of the
// medians. Offscreen, so it runs anywhere.
//
// Usage: bench_garvelo [--runs N] [--sizes 1000,10000,100000] [--report-max ROWS]
//                      [--memory-runs N] [--no-memory]
#include "app/form1.h"
#include "logbook/maintenancepage.h"
#include "logbook/fuelpage.h"
#include "logbook/schema.h"
#include "reports/gasmileage.h"
#include "reports/maintenancedetail.h"
#include "runtime/controls/dbgrid.h"
#include "runtime/controls/dbgridview.h"
#include "runtime/controls/tabcontrol.h"
#include "runtime/controls/textbox.h"
#include "runtime/controls/dbcombo.h"
#include "runtime/data/datasource.h"
#include "runtime/dialogs/commondialog.h"
#include "runtime/dialogs/filedialogprovider.h"
#include "runtime/dialogs/messagebox.h"
#include "runtime/printer/systemprinter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPixmapCache>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace garvelo;

namespace {

// ---- the user's answers -----------------------------------------------------------------

// Answers the program's file dialogs from a queue, as a user who types the name and presses
// Enter at once; Cancel when the queue is empty.
class AnsweringFileDialog : public FileDialogProvider
{
public:
    AnsweringFileDialog() { setFileDialogProvider(this); }
    ~AnsweringFileDialog() override { setFileDialogProvider(nullptr); }
    AnsweringFileDialog(const AnsweringFileDialog &) = delete;
    AnsweringFileDialog &operator=(const AnsweringFileDialog &) = delete;

    void answer(const QString &name) { m_answers.push_back(name); }
    std::optional<QString> chooseFile(const FileDialogRequest &) override
    {
        if (m_answers.empty())
            return std::nullopt;
        const QString name = m_answers.front();
        m_answers.pop_front();
        return name;
    }

private:
    std::deque<QString> m_answers;
};

// Keeps the program's messages instead of showing them: a message means a run went wrong.
class KeptMessages : public MessageBoxProvider
{
public:
    KeptMessages() { setMessageBoxProvider(this); }
    ~KeptMessages() override { setMessageBoxProvider(nullptr); }
    KeptMessages(const KeptMessages &) = delete;
    KeptMessages &operator=(const KeptMessages &) = delete;

    int showMessage(const MessageBoxRequest &request) override
    {
        m_texts << request.text;
        return MsgBoxOk;
    }
    const QStringList &texts() const { return m_texts; }

private:
    QStringList m_texts;
};

// ---- figures ---------------------------------------------------------------------------

struct Figures
{
    double median = 0;
    double low = 0;
    double high = 0;
};

Figures figuresOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return {};
    const size_t n = values.size();
    const double mid = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {mid, values.front(), values.back()};
}

double elapsedMs(const QElapsedTimer &t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

QString withSpread(const Figures &f, const char *unit)
{
    return QStringLiteral("%1 %2 (%3-%4)")
        .arg(f.median, 0, 'f', 2)
        .arg(QLatin1String(unit))
        .arg(f.low, 0, 'f', 2)
        .arg(f.high, 0, 'f', 2);
}

void printRow(const char *measure, const Figures &program, const Figures &baseline, const char *target)
{
    const double ratio = baseline.median > 0 ? program.median / baseline.median : 0;
    std::printf("  %-22s %-30s %-30s %6.2fx  %s\n", measure, qPrintable(withSpread(program, "ms")),
                qPrintable(withSpread(baseline, "ms")), ratio, target);
    std::fflush(stdout);
}

// ---- logbooks ----------------------------------------------------------------------------

const QStringList kServices = {QStringLiteral("Oil change"), QStringLiteral("Brakes"), QStringLiteral("Tyres"),
                               QStringLiteral("Battery"),    QStringLiteral("Inspection")};

// A logbook with `rows` maintenance entries and `rows` fuel entries, made with the program's
// own schema: four fills a day, a service every few days, every column filled.
void makeLogbook(const QString &path, int rows)
{
    logbook::createLogbookFile(path);
    auto db = Database::open(path);
    Database::Transaction tx(*db);
    Statement gas = db->prepare(QStringLiteral("INSERT INTO Gas (date, Mileage, Gallons, CostPerGallon, LastMileage, "
                                               "MPG) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    Statement service = db->prepare(QStringLiteral("INSERT INTO auto3 (Mileage, date, [service type], description, "
                                                   "amount, performed) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    const QDate first(1960, 1, 1);
    for (int i = 0; i < rows; ++i) {
        const int mileage = 10000 + i * 300;
        const int gallons = 10 + i % 7;
        gas.reset();
        gas.bind(1, Value(DateTime{first.addDays(i / 4), QTime((i % 4) * 6, 0)}));
        gas.bind(2, Value(mileage));
        gas.bind(3, Value(gallons));
        gas.bind(4, Value(Currency::fromRaw(29900 + (i % 50) * 100)));
        gas.bind(5, i == 0 ? Value() : Value(mileage - 300));
        gas.bind(6, i == 0 ? Value() : Value(300 / gallons));
        gas.run();

        service.reset();
        service.bind(1, Value(mileage));
        service.bind(2, Value(DateTime{first.addDays(i * 3 / 2), QTime(9, 0)}));
        service.bind(3, Value(i % 3 ? "Scheduled" : "Repair"));
        service.bind(4, Value(QStringLiteral("Entry %1: parts and labour as quoted").arg(i)));
        service.bind(5, Value(Currency::fromRaw(250000 + (i % 97) * 1234)));
        service.bind(6, Value(kServices.at(i % kServices.size())));
        service.run();
    }
    tx.commit();
}

// A folder holding "default.gvl" of `rows` rows, "empty.gvl" and "services.gvb".
struct Folder
{
    explicit Folder(int rows)
    {
        makeLogbook(path(QStringLiteral("default.gvl")), rows);
        makeLogbook(path(QStringLiteral("empty.gvl")), 0);
        logbook::createServicesFile(path(QStringLiteral("services.gvb")), kServices);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// ---- painting ----------------------------------------------------------------------------

// Tells when a widget has been painted.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }

    void reset() { m_painted = false; }
    // Runs the event loop until the widget has painted; every widget of the window paints
    // and the window is flushed in the same pass.
    bool wait()
    {
        QElapsedTimer t;
        t.start();
        while (!m_painted && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        return m_painted;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    QWidget *m_widget;
    bool m_painted = false;
};

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QWidget *maintenanceGrid(app::Form1 &form)
{
    return form.maintenance->DBGrid1->view()->viewport();
}

// ---- PDF printing ------------------------------------------------------------------------

// A printer that writes the report into a PDF file instead of handing it to the default
// printer: the program's own paint step on a Qt PDF printer, page by page as the pages come,
// measured as the system printer measures.
class PdfDevice : public PrintDevice
{
public:
    // `keepDocument`: keeps a copy of what was printed, for the baseline to draw.
    PdfDevice(const QString &file, bool keepDocument) : m_printer(QPrinter::HighResolution), m_keep(keepDocument)
    {
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setPageSize(QPageSize(QPageSize::Letter));
        m_printer.setOutputFileName(file);
    }

    QSizeF printableSize(PageOrientation orientation) const override
    {
        QPageLayout layout = m_printer.pageLayout();
        layout.setOrientation(orientation == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        return layout.paintRect(QPageLayout::Point).size() * 20;
    }
    double textWidth(const PrinterFont &font, const QString &text) const override
    {
        return toTwips(metrics(font).horizontalAdvance(text));
    }
    double averageCharWidth(const PrinterFont &font) const override { return toTwips(metrics(font).averageCharWidth()); }
    double lineHeight(const PrinterFont &font) const override { return toTwips(metrics(font).lineSpacing()); }

    void beginDocument(const DocumentSettings &settings) override
    {
        m_printer.setPageOrientation(settings.orientation == PageOrientation::Landscape ? QPageLayout::Landscape
                                                                                        : QPageLayout::Portrait);
        m_printer.setColorMode(settings.colorMode == ColorMode::Monochrome ? QPrinter::GrayScale : QPrinter::Color);
        if (!m_painter.begin(&m_printer))
            throw RuntimeError(PrinterErrorNumber, QStringLiteral("cannot write the PDF"));
        m_pages.emplace(m_painter, m_printer, settings.scaleLeft);
        if (m_keep)
            m_document = PrintedDocument{settings, {}};
    }
    void addPage(const PrintedPage &page) override
    {
        m_pages->paint(page);
        if (m_keep)
            m_document.pages.push_back(page);
    }
    void endDocument() override
    {
        m_pages.reset();
        m_painter.end();
    }
    void abortDocument() noexcept override { endDocument(); }

    const PrintedDocument &document() const { return m_document; }

private:
    const QFontMetricsF &metrics(const PrinterFont &font) const
    {
        if (!m_cached || !(m_cachedFor == font)) {
            m_cached = std::make_unique<QFontMetricsF>(QFont(toQFont(font), &m_printer), &m_printer);
            m_cachedFor = font;
        }
        return *m_cached;
    }
    double toTwips(double devicePixels) const { return devicePixels * 1440 / m_printer.resolution(); }

    mutable QPrinter m_printer;
    mutable PrinterFont m_cachedFor;
    mutable std::unique_ptr<QFontMetricsF> m_cached;
    QPainter m_painter;
    std::optional<PagePainter> m_pages;
    bool m_keep;
    PrintedDocument m_document;
};

// The baseline: the same texts at the same places, drawn straight into a PDF.
void drawLines(const PrintedDocument &document, const QString &file)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setOutputFileName(file);
    printer.setPageOrientation(document.orientation == PageOrientation::Landscape ? QPageLayout::Landscape
                                                                                  : QPageLayout::Portrait);
    QPainter painter(&printer);
    const double scale = printer.resolution() / 1440.0;
    bool firstPage = true;
    for (const PrintedPage &page : document.pages) {
        if (!firstPage)
            printer.newPage();
        firstPage = false;
        for (const PrintedLine &line : page.lines) {
            QFont font(line.font.name);
            font.setPointSizeF(line.font.size);
            font.setBold(line.font.bold);
            font.setItalic(line.font.italic);
            if (painter.font() != font)
                painter.setFont(font);
            const double baseline = line.y * scale + painter.fontMetrics().ascent();
            for (const PlacedText &item : line.items)
                painter.drawText(QPointF((item.x - document.scaleLeft) * scale, baseline), item.text);
        }
    }
}

enum class Report { Maintenance, GasMileage };

// Prints one report of the form's logbook into `file`; returns what it printed when asked to
// keep it (the copy costs time and memory the program does not spend). The report buttons lie
// on the third page, so that page is in front, as when the user prints.
PrintedDocument printReport(app::Form1 &form, Report report, const QString &file, bool keepDocument = false)
{
    if (form.SSTab1->currentTab() != 2)
        form.SSTab1->setCurrentTab(2);
    PdfDevice device(file, keepDocument);
    Printer printer(device);
    if (report == Report::Maintenance)
        reports::printMaintenanceDetail(form.sources.Data1, form.CommonDialog1->fileTitle(), printer);
    else
        reports::printGasMileage(form.sources.Data2, form.CommonDialog1->fileTitle(), printer);
    return device.document();
}

// ---- the baselines of start-up and open -------------------------------------------------

// The widgets the program's window holds on one of its pages (a table of a screenful of
// rows; on the entry pages four line edits each, on the first two editable combos too; two
// buttons), filled from memory. Returns the table's viewport.
QWidget *addPageWidgets(QWidget *page, int index, QObject *owner)
{
    const bool entries = index < 2;
    auto *model = new QStandardItemModel(entries ? 12 : 5, entries ? 6 : 1, owner);
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column)
            model->setItem(row, column, new QStandardItem(QStringLiteral("Entry %1 %2").arg(row).arg(column)));
    }
    auto *table = new QTableView(page);
    table->setModel(model);
    table->setGeometry(10, 70, 490, 140);
    for (int i = 0; entries && i < 4; ++i)
        (new QLineEdit(QStringLiteral("12345"), page))->setGeometry(10 + i * 60, 40, 55, 20);
    for (int i = 0; index == 0 && i < 2; ++i) {
        auto *combo = new QComboBox(page);
        combo->setEditable(true);
        combo->addItems({QStringLiteral("Scheduled"), QStringLiteral("Repair"), QStringLiteral("Warranty")});
        combo->setGeometry(260 + i * 120, 40, 110, 20);
    }
    for (int i = 0; i < 2; ++i)
        (new QPushButton(QStringLiteral("Add"), page))->setGeometry(10 + i * 300, 10, 60, 22);
    return table->viewport();
}

// A bare Qt main window with the program's menus and three tab pages, until its first page
// has painted. With `withWidgets`, the pages hold the widgets the program's pages hold, filled
// from memory (until the first table has painted): what Qt's own widgets cost to the first
// paint, with no file, no data access and no pictures, which shows how much of the start-up
// is the window's widgets themselves.
double bareWindowMs(bool withWidgets = false)
{
    QElapsedTimer t;
    t.start();
    QMainWindow w;
    QMenu *file = w.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&New"));
    file->addAction(QStringLiteral("&Open"));
    file->addSeparator();
    file->addAction(QStringLiteral("E&xit"));
    QMenu *help = w.menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&Contents"));
    help->addAction(QStringLiteral("&About"));
    auto *tabs = new QTabWidget;
    QWidget *first = nullptr;
    for (const QString &title : {QStringLiteral("Maintenance Entries"), QStringLiteral("Gas Mileage"),
                                 QStringLiteral("Services and Reports")}) {
        auto *page = new QWidget;
        const int index = tabs->addTab(page, title);
        QWidget *shown = withWidgets ? addPageWidgets(page, index, &w) : page;
        if (!first)
            first = shown;
    }
    w.setCentralWidget(tabs);
    w.resize(517, 274);
    PaintWatch watch(first);
    w.show();
    if (!watch.wait())
        std::fprintf(stderr, "the bare window never painted\n");
    return elapsedMs(t);
}

// Reads the keys of both tables in the orders the logbook's sources read them, over one
// connection.
double rawKeysMs(const QString &path)
{
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", name.constData());
        sqlite3_close(db);
        return 0;
    }
    std::vector<sqlite3_int64> maintenance, fuel;
    for (auto [sql, keys] : {std::pair{"SELECT _rowid_ FROM auto3 ORDER BY _rowid_", &maintenance},
                             std::pair{"SELECT _rowid_ FROM Gas ORDER BY date", &fuel}}) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            keys->push_back(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    const double ms = elapsedMs(t);
    if (maintenance.empty() && fuel.empty())
        std::fprintf(stderr, "no keys read from %s\n", name.constData());
    return ms;
}

// ---- the measures ------------------------------------------------------------------------

struct Options
{
    int runs = 5;
    std::vector<int> sizes = {1000, 10000, 100000};
    int reportMax = 10000;
    int memoryRuns = 3;
    bool memory = true;
};

// Start-up with "default.gvl" of the folder's size, the Open dialog confirmed at once.
void measureStartup(const Folder &folder, const Options &options, AnsweringFileDialog &dialogs)
{
    QDir::setCurrent(folder.dir.path());
    std::vector<double> program, bare, widgets;
    for (int run = -1; run < options.runs; ++run) { // run -1 warms up
        const double b = bareWindowMs();
        const double w = bareWindowMs(true);
        QPixmapCache::clear(); // each start loads its pictures anew
        dialogs.answer(QStringLiteral("default.gvl"));
        QElapsedTimer t;
        t.start();
        auto form = std::make_unique<app::Form1>();
        PaintWatch watch(maintenanceGrid(*form));
        form->Form1Load();
        const bool painted = watch.wait();
        const double p = elapsedMs(t);
        if (!painted || form->windowTitle() != QStringLiteral("default.gvl - Garvelo"))
            std::fprintf(stderr, "start-up did not bind the logbook: %s\n", qPrintable(form->windowTitle()));
        form.reset();
        settle();
        if (run >= 0) {
            program.push_back(p);
            bare.push_back(b);
            widgets.push_back(w);
        }
    }
    printRow("start-up", figuresOf(program), figuresOf(bare), "target <= 1.3x");
    printRow("  widgets alone", figuresOf(widgets), figuresOf(bare), "(the same widgets, no data: no target)");
}

// File > Open of the folder's logbook over the empty one, then each report.
void measureOpenAndReports(const Folder &folder, int rows, const Options &options, AnsweringFileDialog &dialogs)
{
    QDir::setCurrent(folder.dir.path());
    const QString big = folder.path(QStringLiteral("default.gvl"));
    const QString empty = folder.path(QStringLiteral("empty.gvl"));
    dialogs.answer(empty);
    app::Form1 form;
    PaintWatch watch(maintenanceGrid(form));
    form.Form1Load();
    if (!watch.wait())
        std::fprintf(stderr, "the window never painted\n");

    std::vector<double> program, raw;
    for (int run = -1; run < options.runs; ++run) {
        dialogs.answer(empty);
        form.openfile->trigger();
        settle();
        const double r = rawKeysMs(big);
        dialogs.answer(big);
        watch.reset();
        QElapsedTimer t;
        t.start();
        form.openfile->trigger();
        const bool painted = watch.wait();
        const double p = elapsedMs(t);
        if (!painted || form.sources.boundLogbook() != big
            || form.sources.Data1.requireRecordset().recordCount() != rows)
            std::fprintf(stderr, "File > Open did not bind the logbook\n");
        settle();
        if (run >= 0) {
            program.push_back(p);
            raw.push_back(r);
        }
    }
    printRow("File > Open", figuresOf(program), figuresOf(raw), rows >= 100000 ? "target <= 1.5x" : "");

    if (rows > options.reportMax)
        return;
    const QString pdf = folder.path(QStringLiteral("report.pdf"));
    const QString plain = folder.path(QStringLiteral("lines.pdf"));
    for (Report report : {Report::Maintenance, Report::GasMileage}) {
        // A first run warms up and keeps the lines the baseline draws.
        const PrintedDocument document = printReport(form, report, pdf, true);
        settle();
        if (document.isEmpty() || QFile(pdf).size() == 0)
            std::fprintf(stderr, "the report printed nothing\n");
        std::vector<double> printed, drawn;
        for (int run = 0; run < options.runs; ++run) {
            QElapsedTimer t;
            t.start();
            printReport(form, report, pdf);
            printed.push_back(elapsedMs(t));
            settle();
            t.restart();
            drawLines(document, plain);
            drawn.push_back(elapsedMs(t));
        }
        printRow(report == Report::Maintenance ? "maintenance report" : "gas mileage report", figuresOf(printed),
                 figuresOf(drawn), "target <= 2x");
    }
}

// ---- peak memory, in a process of its own -------------------------------------------------

long peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

void typeInto(QWidget *w, const QString &text)
{
    QLineEdit *edit = qobject_cast<QLineEdit *>(w);
    if (!edit)
        edit = qobject_cast<QComboBox *>(w)->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void scrollToEnd(app::Form1 &form, DBGrid *grid, int tab)
{
    form.SSTab1->setCurrentTab(tab);
    settle();
    QScrollBar *bar = grid->view()->verticalScrollBar();
    if (bar->value() == bar->maximum())
        return; // nothing to scroll: too few rows
    PaintWatch watch(grid->view()->viewport());
    grid->view()->scrollToBottom();
    if (!watch.wait())
        std::fprintf(stderr, "the grid never painted after scrolling\n");
}

// The child's work: start with "default.gvl" of the current folder, scroll both grids to the
// end, save one maintenance entry, print both reports; then print the peak and the times.
int memoryChild()
{
    AnsweringFileDialog dialogs;
    KeptMessages messages;
    dialogs.answer(QStringLiteral("default.gvl"));
    QElapsedTimer t;
    t.start();
    app::Form1 form;
    {
        PaintWatch watch(maintenanceGrid(form));
        form.Form1Load();
        if (!watch.wait())
            std::fprintf(stderr, "the window never painted\n");
    }
    const double startup = elapsedMs(t);

    t.restart();
    scrollToEnd(form, form.fuel->DBGrid2, 1);
    scrollToEnd(form, form.maintenance->DBGrid1, 0);
    const double scroll = elapsedMs(t);

    t.restart();
    logbook::MaintenancePage &page = *form.maintenance;
    page.Command1->click();
    typeInto(page.Text1, QStringLiteral("999999"));
    typeInto(page.Text2, QStringLiteral("2030-01-05"));
    typeInto(page.Combo1, QStringLiteral("Scheduled"));
    typeInto(page.Text3, QStringLiteral("Oil and filter"));
    typeInto(page.Text4, QStringLiteral("39.95"));
    typeInto(page.DBCombo2, QStringLiteral("Brakes"));
    page.Command2->click();
    settle();
    const double save = elapsedMs(t);
    const long peakBeforeReports = peakResidentKb();

    t.restart();
    const QString pdf = QDir::current().filePath(QStringLiteral("memory.pdf"));
    printReport(form, Report::Maintenance, pdf);
    settle();
    printReport(form, Report::GasMileage, pdf);
    settle();
    const double print = elapsedMs(t);

    if (!messages.texts().isEmpty())
        std::fprintf(stderr, "the program said: %s\n", qPrintable(messages.texts().last()));
    std::printf("%ld %ld %.2f %.2f %.2f %.2f\n", peakBeforeReports, peakResidentKb(), startup, scroll, save, print);
    return messages.texts().isEmpty() ? 0 : 1;
}

struct ChildFigures
{
    double beforeReportsMb = 0, peakMb = 0, startup = 0, scroll = 0, save = 0, print = 0;
};

std::optional<ChildFigures> runMemoryChild(const QString &folder)
{
    QProcess child;
    child.setWorkingDirectory(folder);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-child")});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
    if (f.size() != 6)
        return std::nullopt;
    return ChildFigures{f[0].toDouble() / 1024, f[1].toDouble() / 1024, f[2].toDouble(),
                        f[3].toDouble(),        f[4].toDouble(),        f[5].toDouble()};
}

void measureMemory(const Folder &folder, int rows, const Options &options)
{
    // The empty logbook's folder: the same work over no rows.
    QTemporaryDir emptyDir;
    makeLogbook(emptyDir.filePath(QStringLiteral("default.gvl")), 0);
    logbook::createServicesFile(emptyDir.filePath(QStringLiteral("services.gvb")), kServices);

    std::vector<double> full, empty, fullBefore, emptyBefore, scroll, save, print;
    for (int run = 0; run < options.memoryRuns; ++run) {
        const auto e = runMemoryChild(emptyDir.path());
        const auto f = runMemoryChild(folder.dir.path());
        if (!e || !f) {
            std::fprintf(stderr, "the memory run failed\n");
            return;
        }
        empty.push_back(e->peakMb);
        full.push_back(f->peakMb);
        emptyBefore.push_back(e->beforeReportsMb);
        fullBefore.push_back(f->beforeReportsMb);
        scroll.push_back(f->scroll);
        save.push_back(f->save);
        print.push_back(f->print);
    }
    const Figures beforeF = figuresOf(fullBefore), emptyBeforeF = figuresOf(emptyBefore);
    std::printf("  %-22s %-30s %-30s %+6.1f MB\n", "memory before reports", qPrintable(withSpread(beforeF, "MB")),
                qPrintable(withSpread(emptyBeforeF, "MB")), beforeF.median - emptyBeforeF.median);
    const Figures fullF = figuresOf(full), emptyF = figuresOf(empty);
    std::printf("  %-22s %-30s %-30s %+6.1f MB  %s\n", "peak memory", qPrintable(withSpread(fullF, "MB")),
                qPrintable(withSpread(emptyF, "MB")), fullF.median - emptyF.median,
                rows >= 100000 ? "target <= +8 MB" : "");
    std::printf("  %-22s scroll both grids to the end %.1f ms, one maintenance save %.1f ms, both reports %.0f ms\n",
                "  (that process)", figuresOf(scroll).median, figuresOf(save).median, figuresOf(print).median);
    std::fflush(stdout);
}

std::optional<Options> parse(const QStringList &args)
{
    Options o;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const QString next = args.value(i + 1);
        bool ok = true;
        if (a == QLatin1String("--runs")) {
            o.runs = next.toInt(&ok);
            ++i;
        } else if (a == QLatin1String("--memory-runs")) {
            o.memoryRuns = next.toInt(&ok);
            ++i;
        } else if (a == QLatin1String("--report-max")) {
            o.reportMax = next.toInt(&ok);
            ++i;
        } else if (a == QLatin1String("--no-memory")) {
            o.memory = false;
        } else if (a == QLatin1String("--sizes")) {
            o.sizes.clear();
            for (const QString &s : next.split(u',')) {
                o.sizes.push_back(s.toInt(&ok));
                if (!ok || o.sizes.back() < 0)
                    break;
            }
            ++i;
        } else {
            ok = false;
        }
        if (!ok || o.runs < 1 || o.memoryRuns < 1)
            return std::nullopt;
    }
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Garvelo"));
    if (QCoreApplication::arguments().value(1) == QLatin1String("--memory-child"))
        return memoryChild();
    const auto options = parse(QCoreApplication::arguments());
    if (!options) {
        std::fprintf(stderr, "usage: bench_garvelo [--runs N] [--sizes 1000,10000,100000] [--report-max ROWS] "
                             "[--memory-runs N] [--no-memory]\n");
        return 2;
    }

    AnsweringFileDialog dialogs;
    KeptMessages messages;
    std::printf("Garvelo at scale: medians of %d runs (fastest-slowest), offscreen; ratios of the medians\n",
                options->runs);
    std::printf("  %-22s %-30s %-30s %7s\n", "", "program", "baseline", "ratio");
    for (int rows : options->sizes) {
        std::printf("%d rows in each table\n", rows);
        try {
            Folder folder(rows);
            measureStartup(folder, *options, dialogs);
            measureOpenAndReports(folder, rows, *options, dialogs);
            if (options->memory)
                measureMemory(folder, rows, *options);
        } catch (const RuntimeError &e) {
            std::fprintf(stderr, "error %d: %s\n", e.number(), qPrintable(e.description()));
            return 1;
        }
        QDir::setCurrent(QDir::rootPath());
    }
    if (!messages.texts().isEmpty())
        std::fprintf(stderr, "the program showed %lld messages, the last: %s\n",
                     static_cast<long long>(messages.texts().size()), qPrintable(messages.texts().last()));
    std::printf("baselines: start-up = a bare Qt main window with a menu bar and three tab pages (widgets alone: the same window with the pages' widgets filled from memory); File > Open = the "
                "sqlite3 C API reading both tables' keys in the sources' orders over one connection; reports = "
                "QPainter drawing the same lines into a PDF; memory = the same process over an empty logbook\n");
    return 0;
}
