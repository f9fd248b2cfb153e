#pragma once

#include "printer.h"

#include <QFont>
#include <QFontMetricsF>

#include <memory>

class QPainter;
class QPrinter;

namespace garvelo {

// The system's default printer, reached through CUPS. A document is drawn with QPainter on a
// QPrinter set up for that printer's page, into a PDF, and the file goes to the printer as one
// job; no print dialog is shown.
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

    void submit(const PrintedDocument &document) override;

private:
    const QFontMetricsF &metrics(const PrinterFont &font) const;
    double toTwips(double devicePixels) const;

    QString m_name;
    QString m_jobTitle = QStringLiteral("Document");
    std::unique_ptr<QPrinter> m_printer;
    mutable PrinterFont m_cachedFor;
    mutable std::unique_ptr<QFontMetricsF> m_cached;
};

// The paint step: draws a placed document on a painter begun on `printer`, a page of the
// printer for each page of the document.
void paintDocument(QPainter &painter, QPrinter &printer, const PrintedDocument &document);

// The Qt font that stands for a printer font.
QFont toQFont(const PrinterFont &font);

} // namespace garvelo
