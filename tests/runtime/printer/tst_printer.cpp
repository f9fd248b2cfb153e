// The printer object: tab stops and line ends, empty statements, page breaks, settings, the
// pages it hands on as they fill and the document EndDoc ends. Placed on a character grid, so
// that a document reads as text.
#include "runtime/engine/runtimeerror.h"
#include "runtime/printer/printer.h"
#include "support/testsupport.h"

#include <QTest>

using namespace garvelo;

namespace {

// Keeps every document handed to it.
class KeepingDevice : public GridMetrics
    , public CollectingDevice
{
public:
    explicit KeepingDevice(QSizeF printable = QSizeF(11520, 15120)) : GridMetrics(printable) {}
    QSizeF printableSize(PageOrientation o) const override { return GridMetrics::printableSize(o); }
    double textWidth(const PrinterFont &f, const QString &t) const override
    {
        // "W" is twice as wide as the average character: items print in their own widths.
        return GridMetrics::textWidth(f, t) + averageCharWidth(f) * static_cast<double>(t.count(QLatin1Char('W')));
    }
    double averageCharWidth(const PrinterFont &f) const override { return GridMetrics::averageCharWidth(f); }
    double lineHeight(const PrinterFont &f) const override { return GridMetrics::lineHeight(f); }
    void submit(const PrintedDocument &document) override { jobs.push_back(document); }

    std::vector<PrintedDocument> jobs;
};

// Ends the document and gives what the device received whole.
const PrintedDocument &endedDocument(Printer &printer, const KeepingDevice &device)
{
    printer.endDoc();
    return device.jobs.back();
}

// Notes every call the printer makes, each page as the texts of its first and last line, and
// refuses the call named in `refuse` (with a "!" in the note).
class RecordingDevice : public GridMetrics
    , public PrintDevice
{
public:
    explicit RecordingDevice(QSizeF printable) : GridMetrics(printable) {}
    QSizeF printableSize(PageOrientation o) const override { return GridMetrics::printableSize(o); }
    double textWidth(const PrinterFont &f, const QString &t) const override { return GridMetrics::textWidth(f, t); }
    double averageCharWidth(const PrinterFont &f) const override { return GridMetrics::averageCharWidth(f); }
    double lineHeight(const PrinterFont &f) const override { return GridMetrics::lineHeight(f); }

    void beginDocument(const DocumentSettings &) override { note(QStringLiteral("begin")); }
    void addPage(const PrintedPage &page) override
    {
        const auto text = [](const PrintedLine &line) {
            return line.items.empty() ? QString() : line.items.front().text;
        };
        note(QStringLiteral("page %1-%2").arg(text(page.lines.front()), text(page.lines.back())),
             QStringLiteral("page"));
    }
    void endDocument() override { note(QStringLiteral("end")); }
    void abortDocument() noexcept override { calls << QStringLiteral("abort"); }

    QStringList calls;
    QString refuse;

private:
    void note(const QString &call, const QString &name = {})
    {
        if (refuse == (name.isEmpty() ? call : name)) {
            calls << call + QLatin1Char('!');
            throw RuntimeError(PrinterErrorNumber, QStringLiteral("refused"));
        }
        calls << call;
    }
};

} // namespace

class TestPrinter : public QObject
{
    Q_OBJECT

private slots:
    void statements_data();
    void statements();
    void emptyStatementTakesTheFontsHeight();
    void lineThatDoesNotFitGoesToANewPage_data();
    void lineThatDoesNotFitGoesToANewPage();
    void endDocHandsOnOneDocument();
    void pagesGoToTheDeviceAsTheyFill();
    void refusedDocumentIsDropped_data();
    void refusedDocumentIsDropped();
    void unfinishedDocumentIsDropped();
    void settingsOutOfRange_data();
    void settingsOutOfRange();
};

void TestPrinter::statements_data()
{
    QTest::addColumn<std::vector<PrintItem>>("items");
    QTest::addColumn<QString>("text");
    QTest::newRow("tab stop n at n-1 widths") << std::vector<PrintItem>{"A", Tab{5}, "B"} << "A   B";
    QTest::newRow("exactly at the stop stays") << std::vector<PrintItem>{"ABCD", Tab{5}, "E"} << "ABCDE";
    QTest::newRow("past the stop: next line") << std::vector<PrintItem>{"ABCDEF", Tab{5}, "G", Tab{7}, "H"}
                                              << "ABCDEF\n    G H";
    QTest::newRow("wide characters push past") << std::vector<PrintItem>{"WW", Tab{4}, "x"} << "WW\n   x";
    QTest::newRow("tab first") << std::vector<PrintItem>{Tab{3}, "X"} << "  X";
    QTest::newRow("tab 1 is the margin") << std::vector<PrintItem>{Tab{1}, "A"} << "A";
    QTest::newRow("empty text keeps the position") << std::vector<PrintItem>{"A", "", "B", Tab{4}, "", "C"}
                                                   << "AB C";
    QTest::newRow("texts side by side both count") << std::vector<PrintItem>{"AB", "CD", Tab{4}, "E"}
                                                   << "ABCD\n   E";
    QTest::newRow("tab stops going back") << std::vector<PrintItem>{Tab{6}, "A", Tab{2}, "B"} << "     A\n B";
}

void TestPrinter::statements()
{
    QFETCH(std::vector<PrintItem>, items);
    QFETCH(QString, text);
    KeepingDevice device;
    Printer printer(device);
    printer.print(items);
    printer.print({"next"}); // every statement ends its line; the next begins at the margin
    QCOMPARE(documentText(endedDocument(printer, device)), text + QStringLiteral("\nnext"));
}

void TestPrinter::emptyStatementTakesTheFontsHeight()
{
    KeepingDevice device;
    Printer printer(device);
    printer.setFontSize(16);
    printer.print();
    printer.setFontSize(10);
    printer.print();
    printer.print({"x"});
    const auto &lines = endedDocument(printer, device).pages.at(0).lines;
    QCOMPARE(lines.size(), size_t(3));
    QVERIFY(lines.at(0).items.empty());
    QCOMPARE(lines.at(1).y, device.lineHeight({QStringLiteral("Arial"), 16}));
    QCOMPARE(lines.at(2).y, lines.at(1).y + device.lineHeight({QStringLiteral("Arial"), 10}));
}

void TestPrinter::lineThatDoesNotFitGoesToANewPage_data()
{
    // Lines of 240 twips on a printable height of 10.5 lines portrait (2520 twips).
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("statements");
    QTest::addColumn<bool>("lastWraps");
    QTest::addColumn<QList<int>>("linesPerPage");
    QTest::newRow("one page exactly") << 1 << 10 << false << QList<int>{10};
    QTest::newRow("one line over") << 1 << 11 << false << QList<int>{10, 1};
    QTest::newRow("three pages") << 1 << 25 << false << QList<int>{10, 10, 5};
    QTest::newRow("a wrapped line crosses the page") << 1 << 10 << true << QList<int>{10, 1};
    QTest::newRow("landscape is lower") << 2 << 10 << false << QList<int>{5, 5};
}

void TestPrinter::lineThatDoesNotFitGoesToANewPage()
{
    QFETCH(int, orientation);
    QFETCH(int, statements);
    QFETCH(bool, lastWraps);
    QFETCH(QList<int>, linesPerPage);
    KeepingDevice device(QSizeF(1320, 2520)); // 10.5 lines portrait, 5.5 landscape
    Printer printer(device);
    printer.setOrientation(orientation);
    for (int i = 0; i < statements; ++i) {
        if (lastWraps && i == statements - 1)
            printer.print({QStringLiteral("long text"), Tab{2}, QStringLiteral("wrapped")});
        else
            printer.print({QString::number(i)});
    }
    const PrintedDocument &doc = endedDocument(printer, device);
    QList<int> got;
    for (const PrintedPage &page : doc.pages) {
        got << static_cast<int>(page.lines.size());
        QCOMPARE(page.lines.front().y, 0.0); // later pages begin at the top, with no heading
        for (const PrintedLine &line : page.lines)
            QVERIFY(line.y + line.height <= device.printableSize(doc.orientation).height());
    }
    QCOMPARE(got, linesPerPage);
}

void TestPrinter::endDocHandsOnOneDocument()
{
    KeepingDevice device;
    Printer printer(device);
    printer.endDoc();
    QVERIFY(device.jobs.empty()); // nothing printed, nothing handed on

    printer.setScaleLeft(-200);
    printer.setColorMode(1);
    printer.setOrientation(2);
    printer.setFontName(QStringLiteral("Arial"));
    printer.setFontBold(true);
    printer.print({"first"});
    printer.setOrientation(1); // too late for this document
    printer.print({"second"});
    printer.endDoc();
    QCOMPARE(device.jobs.size(), size_t(1));
    const PrintedDocument &job = device.jobs.front();
    QCOMPARE(job.orientation, PageOrientation::Landscape);
    QCOMPARE(job.colorMode, ColorMode::Monochrome);
    QCOMPARE(job.scaleLeft, -200.0);
    QCOMPARE(documentText(job), QStringLiteral("first\nsecond"));
    QVERIFY(job.pages.at(0).lines.at(0).font.bold);
    printer.endDoc();
    QCOMPARE(device.jobs.size(), size_t(1)); // nothing left over to hand on

    printer.print({"again"}); // a new document, from the top of its first page, portrait now
    const PrintedDocument &again = endedDocument(printer, device);
    QCOMPARE(device.jobs.size(), size_t(2));
    QCOMPARE(again.pages.size(), size_t(1));
    QCOMPARE(again.pages.at(0).lines.at(0).y, 0.0);
    QCOMPARE(again.orientation, PageOrientation::Portrait);
    QCOMPARE(documentText(again), QStringLiteral("again"));
}

void TestPrinter::pagesGoToTheDeviceAsTheyFill()
{
    RecordingDevice device(QSizeF(1320, 2520)); // ten lines to a portrait page
    {
        Printer printer(device);
        for (int i = 0; i < 25; ++i) {
            printer.print({QString::number(i)});
            if (i == 0)
                QCOMPARE(device.calls, QStringList{"begin"});
            if (i == 10) // the first line of page 2 sends page 1 on
                QCOMPARE(device.calls, (QStringList{"begin", "page 0-9"}));
        }
        QCOMPARE(device.calls, (QStringList{"begin", "page 0-9", "page 10-19"}));
        printer.endDoc();
        QCOMPARE(device.calls, (QStringList{"begin", "page 0-9", "page 10-19", "page 20-24", "end"}));
    }
    QCOMPARE(device.calls.size(), 5); // an ended document is not dropped later
}

void TestPrinter::refusedDocumentIsDropped_data()
{
    // Ten lines to a page; the device refuses one call of a document of `statements` lines.
    QTest::addColumn<QString>("refuse");
    QTest::addColumn<int>("statements");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("the document") << "begin" << 3 << QStringList{"begin!", "abort"};
    QTest::newRow("a full page") << "page" << 25 << QStringList{"begin", "page 0-9!", "abort"};
    QTest::newRow("the last page") << "page" << 3 << QStringList{"begin", "page 0-2!", "abort"};
    QTest::newRow("the job") << "end" << 3 << QStringList{"begin", "page 0-2", "end!", "abort"};
}

void TestPrinter::refusedDocumentIsDropped()
{
    QFETCH(QString, refuse);
    QFETCH(int, statements);
    QFETCH(QStringList, calls);
    RecordingDevice device(QSizeF(1320, 2520));
    device.refuse = refuse;
    Printer printer(device);
    GV_EXPECT_ERROR(PrinterErrorNumber, {
        for (int i = 0; i < statements; ++i)
            printer.print({QString::number(i)});
        printer.endDoc();
    });
    QCOMPARE(device.calls, calls);

    // The next statement begins a new document, with nothing of the dropped one on its page.
    device.refuse.clear();
    device.calls.clear();
    printer.print({"again"});
    printer.endDoc();
    QCOMPARE(device.calls, (QStringList{"begin", "page again-again", "end"}));
}

void TestPrinter::unfinishedDocumentIsDropped()
{
    // A report that stops part-way, on an error of its own, prints nothing of its document.
    RecordingDevice device(QSizeF(1320, 2520));
    {
        Printer printer(device);
        for (int i = 0; i < 12; ++i)
            printer.print({QString::number(i)});
    }
    QCOMPARE(device.calls, (QStringList{"begin", "page 0-9", "abort"}));
}

void TestPrinter::settingsOutOfRange_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<double>("value");
    QTest::newRow("ColorMode 0") << 0 << 0.0;
    QTest::newRow("ColorMode 3") << 0 << 3.0;
    QTest::newRow("Orientation 0") << 1 << 0.0;
    QTest::newRow("Orientation 3") << 1 << 3.0;
    QTest::newRow("FontSize 0") << 2 << 0.0;
    QTest::newRow("FontSize negative") << 2 << -4.0;
}

void TestPrinter::settingsOutOfRange()
{
    QFETCH(int, which);
    QFETCH(double, value);
    KeepingDevice device;
    Printer printer(device);
    const PrinterFont before = printer.font();
    GV_EXPECT_ERROR(380, {
        if (which == 0)
            printer.setColorMode(static_cast<int>(value));
        else if (which == 1)
            printer.setOrientation(static_cast<int>(value));
        else
            printer.setFontSize(value);
    });
    QCOMPARE(printer.font(), before);
    QCOMPARE(printer.orientation(), PageOrientation::Portrait);
    QCOMPARE(printer.colorMode(), ColorMode::Color);
}

QTEST_GUILESS_MAIN(TestPrinter)
#include "tst_printer.moc"
