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

// Where the printed pages go, one at a time: a document begins with its first line, each page
// follows as soon as it is full, and the document ends at EndDoc. The device also tells the
// printer its page and font metrics.
class PrintDevice : public PrinterMetrics
{
public:
    // A new document begins. Raises PrinterErrorNumber, naming the cause, when the device cannot
    // take one.
    virtual void beginDocument(const DocumentSettings &settings) = 0;
    // The next finished page of the document begun. Raises PrinterErrorNumber when the device
    // cannot take it.
    virtual void addPage(const PrintedPage &page) = 0;
    // The document is complete: the device hands it on as one job. Raises PrinterErrorNumber,
    // naming the cause, when the job cannot be printed.
    virtual void endDocument() = 0;
    // The document begun is dropped: nothing of it is printed. Also called after one of the
    // calls above raised, and when no document is open.
    virtual void abortDocument() noexcept = 0;
};

// A device that keeps the pages of each document and hands the document on whole at its end,
// for devices that look at a document as a whole (as text, for instance).
class CollectingDevice : public PrintDevice
{
public:
    void beginDocument(const DocumentSettings &settings) override;
    void addPage(const PrintedPage &page) override;
    void endDocument() override;
    void abortDocument() noexcept override;

protected:
    // Takes a complete document.
    virtual void submit(const PrintedDocument &document) = 0;

private:
    PrintedDocument m_document;
};

// The printer object: settings, print statements of items and tab stops, and EndDoc. It lays
// the lines out as they are printed and hands each page to its device as soon as the page is
// full, so that it holds one page at a time, however long the document.
//
// Positions are in twips. Every statement begins at coordinate 0, which lies -scaleLeft()
// twips right of the printable area's left edge; tab stop n stands n - 1 average character
// widths of the font in force right of it. When the print position already lies past a tab
// stop's column, the next item begins at that column of the following line. A statement
// ends its line; an empty one leaves an empty line of the font's height. A line that does not
// fit on the page goes to the top of a new one.
//
// When the device refuses a document or one of its pages, the document is dropped and the
// error passes on; the next statement begins a new document. A document left open when the
// printer goes away is dropped too: nothing of it is printed.
class Printer
{
public:
    explicit Printer(PrintDevice &device);
    ~Printer();
    Printer(const Printer &) = delete;
    Printer &operator=(const Printer &) = delete;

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

    // Ends the document: its last page goes to the device, which hands the document on as one
    // job. Nothing is handed on when nothing was printed. The next statement begins a new
    // document, also when the device refused this one.
    void endDoc();

private:
    // A new line on the current page, or on a new one when it does not fit; `items` is the
    // number of items it is expected to hold.
    PrintedLine &beginLine(std::size_t items);
    void endLine();
    // Runs a call of the device; when it raises, drops the document and passes the error on.
    template<typename Call>
    void toDevice(Call call);

    PrintDevice &m_device;
    double m_scaleLeft = 0;
    ColorMode m_colorMode = ColorMode::Color;
    PageOrientation m_orientation = PageOrientation::Portrait;
    PrinterFont m_font;

    bool m_inDocument = false; // a document has begun on the device and not yet ended
    PrintedPage m_page;        // the page being printed, not yet handed on
    double m_pageHeight = 0;
    double m_y = 0; // top of the next line on the current page
};

} // namespace garvelo
