/*
 * Prints on the system's default printer through CUPS, by drawing each document into a temporary
 * PDF with QPainter and submitting that file. The constructor raises PrinterErrorNumber when there
 * is no default printer or its queue refuses jobs. Metrics come from the printer's fonts at high
 * resolution, converted to twips. A Job holds one document's temporary file and painter:
 * beginDocument creates it, addPage paints each page through PagePainter, endDocument ends the
 * painter and submits the file, and abortDocument or the next beginDocument drops it.
 */
#include "systemprinter.h"

#include "runtime/engine/runtimeerror.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cups/cups.h>

namespace garvelo {

namespace {

// There are 20 twips to a point, the factor printableSize uses.
constexpr double TwipsPerInch = 1440;

QPageLayout::Orientation toQt(PageOrientation orientation)
{
    return orientation == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

[[noreturn]] void printerError(const QString &text)
{
    throw RuntimeError(PrinterErrorNumber, text);
}

} // namespace

QFont toQFont(const PrinterFont &font)
{
    QFont f(font.name);
    f.setPointSizeF(font.size);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    return f;
}

SystemPrinter::SystemPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        cups_dest_t *dests = nullptr;
        // Consulted only when there is no default, to tell a CUPS service that is not running from
        // a missing default; the list is freed before either error is raised.
        const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        const ipp_status_t status = cupsLastError();
        cupsFreeDests(count, dests);
        if (count == 0 && status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
            printerError(QStringLiteral("The printing system (CUPS) is not running, so there is no printer to "
                                        "print on. Start it, then print again."));
        printerError(QStringLiteral("There is no default printer. Set up a printer as the default in the "
                                    "system's printer settings, then print again."));
    }
    m_name = info.printerName();
    // A queue that takes no jobs is told now, before anything is printed.
    const QByteArray name = m_name.toLocal8Bit();
    // When the destination cannot be found, the check is skipped; only an explicit "false" counts
    // as refusing.
    if (cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr)) {
        const char *accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
        const bool refuses = accepting && qstrcmp(accepting, "false") == 0;
        // Freed before the error is raised, so the destination is not leaked.
        cupsFreeDests(1, dest);
        if (refuses)
            printerError(QStringLiteral("The default printer \"%1\" is not accepting jobs. Let it accept jobs "
                                        "again, or choose another default printer, then print again.")
                             .arg(m_name));
    }
    // The printer's own page and margins, kept for the PDF that goes to it.
    m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // The layout is read before the output format changes and set again afterwards.
    const QPageLayout layout = m_printer->pageLayout();
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setPageLayout(layout);
}

QSizeF SystemPrinter::printableSize(PageOrientation orientation) const
{
    QPageLayout layout = m_printer->pageLayout();
    layout.setOrientation(toQt(orientation));
    // The paint rect in points times 20 gives twips: 576 by 756 points becomes 11520 by 15120.
    return layout.paintRect(QPageLayout::Point).size() * 20;
}

const QFontMetricsF &SystemPrinter::metrics(const PrinterFont &font) const
{
    // A report measures many items in one font in a row.
    if (!m_cached || !(m_cachedFor == font)) {
        // The QFont is tied to the printer, so the metrics use its resolution. Only the last font
        // is cached, in members the const methods may change.
        m_cached = std::make_unique<QFontMetricsF>(QFont(toQFont(font), m_printer.get()), m_printer.get());
        m_cachedFor = font;
    }
    return *m_cached;
}

double SystemPrinter::toTwips(double devicePixels) const
{
    // At 1200 dots per inch, 600 device pixels become 720 twips.
    return devicePixels * TwipsPerInch / m_printer->resolution();
}

double SystemPrinter::textWidth(const PrinterFont &font, const QString &text) const
{
    return toTwips(metrics(font).horizontalAdvance(text));
}

double SystemPrinter::averageCharWidth(const PrinterFont &font) const
{
    return toTwips(metrics(font).averageCharWidth());
}

double SystemPrinter::lineHeight(const PrinterFont &font) const
{
    return toTwips(metrics(font).lineSpacing());
}

// m_scale is the inverse of toTwips: device pixels per twip.
PagePainter::PagePainter(QPainter &painter, QPrinter &printer, double scaleLeft)
    : m_painter(painter), m_printer(printer), m_scaleLeft(scaleLeft), m_scale(printer.resolution() / TwipsPerInch)
{
}

void PagePainter::paint(const PrintedPage &page)
{
    // The painter begins on a blank first page, so a new page is started before every later page
    // only.
    if (!m_firstPage)
        m_printer.newPage();
    m_firstPage = false;
    for (const PrintedLine &line : page.lines) {
        // Empty lines draw nothing; their height is already in the y of the lines below them.
        if (line.items.empty())
            continue;
        // The font changes only when a line's font differs from the one drawn last, also across
        // pages.
        if (m_fontInForce != line.font) {
            const QFont font(toQFont(line.font), &m_printer);
            m_painter.setFont(font);
            m_ascent = QFontMetricsF(font, &m_printer).ascent();
            m_fontInForce = line.font;
        }
        // line.y is the line's top, but drawText takes a baseline, so the ascent is added.
        const double baseline = line.y * m_scale + m_ascent;
        for (const PlacedText &item : line.items)
            m_painter.drawText(QPointF((item.x - m_scaleLeft) * m_scale, baseline), item.text);
    }
}

// The document being drawn: the PDF it goes into and the painter on it. Going away, it ends the
// painter and removes the file.
struct SystemPrinter::Job
{
    // QTemporaryFile replaces the XXXXXX with unique characters. Declared first, the file is
    // destroyed last, after the painter has ended.
    QTemporaryFile pdf{QDir::tempPath() + QStringLiteral("/garvelo-XXXXXX.pdf")};
    QPainter painter;
    std::optional<PagePainter> pages;
};

SystemPrinter::~SystemPrinter() = default;

void SystemPrinter::beginDocument(const DocumentSettings &settings)
{
    // Any unfinished job is dropped before the new one begins.
    m_job.reset();
    auto job = std::make_unique<Job>();
    // Opened only to create the file under a unique name, then closed so QPrinter can write to it;
    // the file remains until the Job is destroyed.
    if (!job->pdf.open())
        printerError(
            QStringLiteral("The report could not be prepared for the printer: %1.").arg(job->pdf.errorString()));
    job->pdf.close();

    m_printer->setOutputFileName(job->pdf.fileName());
    m_printer->setDocName(m_jobTitle);
    m_printer->setPageOrientation(toQt(settings.orientation));
    m_printer->setColorMode(settings.colorMode == ColorMode::Monochrome ? QPrinter::GrayScale : QPrinter::Color);
    if (!job->painter.begin(m_printer.get()))
        printerError(QStringLiteral("The report could not be prepared for the printer \"%1\".").arg(m_name));
    job->pages.emplace(job->painter, *m_printer, settings.scaleLeft);
    // Stored only once fully set up, so a failed begin leaves no job and the next addPage raises.
    m_job = std::move(job);
}

void SystemPrinter::addPage(const PrintedPage &page)
{
    if (!m_job || m_printer->printerState() == QPrinter::Error)
        printerError(QStringLiteral("The report could not be prepared for the printer \"%1\".").arg(m_name));
    m_job->pages->paint(page);
}

void SystemPrinter::endDocument()
{
    // Moved out so that the Job is destroyed on every path out of this call, removing the PDF
    // after cupsPrintFile2 has returned.
    const std::unique_ptr<Job> job = std::move(m_job);
    if (!job || !job->painter.end() || m_printer->printerState() == QPrinter::Error)
        printerError(QStringLiteral("The report could not be prepared for the printer \"%1\".").arg(m_name));

    const QByteArray name = m_name.toLocal8Bit();
    const QByteArray file = QFile::encodeName(job->pdf.fileName());
    const QByteArray title = m_jobTitle.toUtf8();
    const int id = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.constData(), file.constData(), title.constData(), 0, nullptr);
    // cupsPrintFile2 returns job id 0 when the submission fails.
    if (id == 0)
        printerError(QStringLiteral("The printer \"%1\" did not take the report: %2")
                         .arg(m_name, QString::fromUtf8(cupsLastErrorString())));
}

void SystemPrinter::abortDocument() noexcept
{
    // Destroying the Job ends its painter and removes the PDF; nothing reaches CUPS.
    m_job.reset();
}

} // namespace garvelo
