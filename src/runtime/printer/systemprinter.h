#pragma once

#include "printer.h"

#include <QFont>
#include <QFontMetricsF>

#include <memory>
#include <optional>

class QPainter;
class QPrinter;

namespace garvelo {

// The system's default printer, reached through CUPS. A document is drawn with QPainter on a
// QPrinter set up for that printer's page, into a PDF, each page as soon as it arrives; at the
// document's end the file goes to the printer as one job. No print dialog is shown.
class SystemPrinter : public PrintDevice
{
public:
    // Raises PrinterErrorNumber when the system has no default printer, or one that is not
    // accepting jobs.
    SystemPrinter();
    ~SystemPrinter() override;
    SystemPrinter(const SystemPrinter &) = delete;
    SystemPrinter &operator=(const SystemPrinter &) = delete;

    QString printerName() const { return m_name; }
    // The name the job carries in the printer's queue.
    void setJobTitle(const QString &title) { m_jobTitle = title; }

    QSizeF printableSize(PageOrientation orientation) const override;
    double textWidth(const PrinterFont &font, const QString &text) const override;
    double averageCharWidth(const PrinterFont &font) const override;
    double lineHeight(const PrinterFont &font) const override;

    void beginDocument(const DocumentSettings &settings) override;
    void addPage(const PrintedPage &page) override;
    void endDocument() override;
    void abortDocument() noexcept override;

private:
    struct Job;

    const QFontMetricsF &metrics(const PrinterFont &font) const;
    double toTwips(double devicePixels) const;

    QString m_name;
    QString m_jobTitle = QStringLiteral("Document");
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<Job> m_job; // the document being drawn
    mutable PrinterFont m_cachedFor;
    mutable std::unique_ptr<QFontMetricsF> m_cached;
};

// The paint step: draws the pages of one document, one after another as they come, on a
// painter begun on `printer`.
class PagePainter
{
public:
    // `scaleLeft` is the document's: where the printable area's left edge lies, in twips.
    PagePainter(QPainter &painter, QPrinter &printer, double scaleLeft);

    // Draws `page`; every page but the first begins a new page of the printer.
    void paint(const PrintedPage &page);

private:
    QPainter &m_painter;
    QPrinter &m_printer;
    double m_scaleLeft;
    double m_scale; // device pixels per twip
    std::optional<PrinterFont> m_fontInForce;
    double m_ascent = 0; // of the font in force, in device pixels
    bool m_firstPage = true;
};

// The Qt font that stands for a printer font.
QFont toQFont(const PrinterFont &font);

} // namespace garvelo
