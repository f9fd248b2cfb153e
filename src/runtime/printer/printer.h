#pragma once

#include "printeddocument.h"

#include <variant>
#include <vector>

namespace garvelo {

// The run-time error a printer raises when it cannot print (no printer, a refused job).
inline constexpr int PrinterErrorNumber = 482;

// A tab stop in a print statement: the print position moves to column `column`.
struct Tab
{
    int column = 1;
};

// One item of a print statement: a text, or a tab stop.
using PrintItem = std::variant<QString, Tab>;

// Where a finished document goes. It also tells the printer its page and font metrics.
class PrintDevice : public PrinterMetrics
{
public:
    // Hands the document on as one job. Raises PrinterErrorNumber, naming the cause, when the
    // job cannot be printed.
    virtual void submit(const PrintedDocument &document) = 0;
};

// The printer object: settings, print statements of items and tab stops, and EndDoc. It lays
// the lines out as they are printed and hands the whole document to its device at EndDoc.
//
// Positions are in twips. Every statement begins at coordinate 0, which lies -scaleLeft()
// twips right of the printable area's left edge; tab stop n stands n - 1 average character
// widths of the font in force right of it. When the print position already lies past a tab
// stop's column, the next item begins at that column of the following line. A statement
// ends its line; an empty one leaves an empty line of the font's height. A line that does not
// fit on the page goes to the top of a new one.
class Printer
{
public:
    explicit Printer(PrintDevice &device);

    double scaleLeft() const { return m_scaleLeft; }
    void setScaleLeft(double twips) { m_scaleLeft = twips; }
    ColorMode colorMode() const { return m_colorMode; }
    // 1 monochrome, 2 colour; anything else raises 380.
    void setColorMode(int mode);
    PageOrientation orientation() const { return m_orientation; }
    // 1 portrait, 2 landscape; anything else raises 380. The orientation in force when the
    // first line of a document prints holds for the whole document.
    void setOrientation(int orientation);

    const PrinterFont &font() const { return m_font; }
    // A size of 0 or less raises 380.
    void setFontSize(double points);
    void setFontBold(bool bold) { m_font.bold = bold; }
    void setFontItalic(bool italic) { m_font.italic = italic; }
    void setFontName(const QString &name) { m_font.name = name; }

    // One print statement.
    void print(const std::vector<PrintItem> &items = {});

    // Ends the document and hands it to the device; nothing is handed on when nothing was
    // printed. The next statement begins a new document, also when the device refused this
    // one.
    void endDoc();

    // What has been printed since the last EndDoc.
    const PrintedDocument &document() const { return m_document; }

private:
    PrintedLine &beginLine();
    void endLine();

    PrintDevice &m_device;
    double m_scaleLeft = 0;
    ColorMode m_colorMode = ColorMode::Color;
    PageOrientation m_orientation = PageOrientation::Portrait;
    PrinterFont m_font;

    PrintedDocument m_document;
    double m_pageHeight = 0;
    double m_y = 0; // top of the next line on the current page
};

} // namespace garvelo
