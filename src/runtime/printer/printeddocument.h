#pragma once

#include <QSizeF>
#include <QString>

#include <vector>

namespace garvelo {

// The font a line of the printer is set in.
struct PrinterFont
{
    QString name = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false;
    bool italic = false;

    friend bool operator==(const PrinterFont &, const PrinterFont &) = default;
};

enum class PageOrientation { Portrait = 1, Landscape = 2 };
enum class ColorMode { Monochrome = 1, Color = 2 };

// One text item where it landed, in twips: x from coordinate 0 (the left margin), y from the
// top of the printable area.
struct PlacedText
{
    double x = 0;
    QString text;
};

// One printed line: all its items share the font in force and the line's height.
struct PrintedLine
{
    double y = 0;
    double height = 0;
    double averageCharWidth = 0; // of the line's font, in twips
    PrinterFont font;
    std::vector<PlacedText> items;
};

struct PrintedPage
{
    std::vector<PrintedLine> lines;
};

// The settings a document prints with: those in force when its first line printed.
struct DocumentSettings
{
    PageOrientation orientation = PageOrientation::Portrait;
    ColorMode colorMode = ColorMode::Color;
    double scaleLeft = 0; // twips: the printable area's left edge in the printer's coordinates
};

// Everything printed up to EndDoc, kept whole: what a device that collects the pages holds.
struct PrintedDocument : DocumentSettings
{
    std::vector<PrintedPage> pages;

    bool isEmpty() const { return pages.empty(); }
};

// The document as plain text: one text line per printed line, each item at the character
// column its x gives in average character widths of the line's font, a form feed between
// pages. Empty lines stay, so the text shows the document's vertical order too.
QString documentText(const PrintedDocument &document);

// What the printer needs to know about the page and the fonts to place the lines.
class PrinterMetrics
{
public:
    virtual ~PrinterMetrics() = default;
    // The printable area, in twips, for an orientation.
    virtual QSizeF printableSize(PageOrientation orientation) const = 0;
    // Widths and heights in twips.
    virtual double textWidth(const PrinterFont &font, const QString &text) const = 0;
    virtual double averageCharWidth(const PrinterFont &font) const = 0;
    virtual double lineHeight(const PrinterFont &font) const = 0;
};

// Metrics of a character grid: every character is one average width wide, so a document
// placed with them reads as text column for column. Sizes scale with the point size.
class GridMetrics : public PrinterMetrics
{
public:
    // `printable` is the portrait printable area in twips (landscape swaps it).
    explicit GridMetrics(QSizeF printable = QSizeF(11520, 15120)) : m_printable(printable) {}

    QSizeF printableSize(PageOrientation orientation) const override;
    double textWidth(const PrinterFont &font, const QString &text) const override;
    double averageCharWidth(const PrinterFont &font) const override;
    double lineHeight(const PrinterFont &font) const override;

private:
    QSizeF m_printable;
};

} // namespace garvelo
