#include "systemprinter.h"

#include "runtime/engine/runtimeerror.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <optional>

namespace garvelo {

namespace {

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
    if (cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr)) {
        const char *accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
        const bool refuses = accepting && qstrcmp(accepting, "false") == 0;
        cupsFreeDests(1, dest);
        if (refuses)
            printerError(QStringLiteral("The default printer \"%1\" is not accepting jobs. Let it accept jobs "
                                        "again, or choose another default printer, then print again.")
                             .arg(m_name));
    }
    // The printer's own page and margins, kept for the PDF that goes to it.
    m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    const QPageLayout layout = m_printer->pageLayout();
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setPageLayout(layout);
}

SystemPrinter::~SystemPrinter() = default;

QSizeF SystemPrinter::printableSize(PageOrientation orientation) const
{
    QPageLayout layout = m_printer->pageLayout();
    layout.setOrientation(toQt(orientation));
    return layout.paintRect(QPageLayout::Point).size() * 20;
}

const QFontMetricsF &SystemPrinter::metrics(const PrinterFont &font) const
{
    // A report measures many items in one font in a row.
    if (!m_cached || !(m_cachedFor == font)) {
        m_cached = std::make_unique<QFontMetricsF>(QFont(toQFont(font), m_printer.get()), m_printer.get());
        m_cachedFor = font;
    }
    return *m_cached;
}

double SystemPrinter::toTwips(double devicePixels) const
{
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

void paintDocument(QPainter &painter, QPrinter &printer, const PrintedDocument &document)
{
    const double scale = printer.resolution() / TwipsPerInch;
    std::optional<PrinterFont> fontInForce;
    double ascent = 0;
    bool first = true;
    for (const PrintedPage &page : document.pages) {
        if (!first)
            printer.newPage();
        first = false;
        for (const PrintedLine &line : page.lines) {
            if (line.items.empty())
                continue;
            if (fontInForce != line.font) {
                const QFont font(toQFont(line.font), &printer);
                painter.setFont(font);
                ascent = QFontMetricsF(font, &printer).ascent();
                fontInForce = line.font;
            }
            const double baseline = line.y * scale + ascent;
            for (const PlacedText &item : line.items)
                painter.drawText(QPointF((item.x - document.scaleLeft) * scale, baseline), item.text);
        }
    }
}

void SystemPrinter::submit(const PrintedDocument &document)
{
    QTemporaryFile pdf(QDir::tempPath() + QStringLiteral("/garvelo-XXXXXX.pdf"));
    if (!pdf.open())
        printerError(QStringLiteral("The report could not be prepared for the printer: %1.").arg(pdf.errorString()));
    pdf.close();

    m_printer->setOutputFileName(pdf.fileName());
    m_printer->setDocName(m_jobTitle);
    m_printer->setPageOrientation(toQt(document.orientation));
    m_printer->setColorMode(document.colorMode == ColorMode::Monochrome ? QPrinter::GrayScale : QPrinter::Color);
    QPainter painter;
    if (!painter.begin(m_printer.get()))
        printerError(QStringLiteral("The report could not be prepared for the printer \"%1\".").arg(m_name));
    paintDocument(painter, *m_printer, document);
    if (!painter.end() || m_printer->printerState() == QPrinter::Error)
        printerError(QStringLiteral("The report could not be prepared for the printer \"%1\".").arg(m_name));

    const QByteArray name = m_name.toLocal8Bit();
    const QByteArray file = QFile::encodeName(pdf.fileName());
    const QByteArray title = m_jobTitle.toUtf8();
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.constData(), file.constData(), title.constData(), 0, nullptr);
    if (job == 0)
        printerError(QStringLiteral("The printer \"%1\" did not take the report: %2")
                         .arg(m_name, QString::fromUtf8(cupsLastErrorString())));
}

} // namespace garvelo
