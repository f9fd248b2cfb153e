#include "printer.h"

#include "runtime/engine/runtimeerror.h"

#include <utility>

namespace garvelo {

namespace {

constexpr int InvalidPropertyValue = 380;
// Rounding in twips of measured widths must not make an item standing exactly at a tab stop
// count as past it.
constexpr double Tolerance = 0.01;

[[noreturn]] void invalidValue(const char *property)
{
    throw RuntimeError(InvalidPropertyValue,
                       QStringLiteral("The printer does not take that value for %1.").arg(QLatin1String(property)));
}

} // namespace

Printer::Printer(PrintDevice &device) : m_device(device) {}

void Printer::setColorMode(int mode)
{
    if (mode != 1 && mode != 2)
        invalidValue("ColorMode");
    m_colorMode = static_cast<ColorMode>(mode);
}

void Printer::setOrientation(int orientation)
{
    if (orientation != 1 && orientation != 2)
        invalidValue("Orientation");
    m_orientation = static_cast<PageOrientation>(orientation);
}

void Printer::setFontSize(double points)
{
    if (!(points > 0))
        invalidValue("FontSize");
    m_font.size = points;
}

PrintedLine &Printer::beginLine()
{
    const double height = m_device.lineHeight(m_font);
    if (m_document.pages.empty()) {
        m_document.orientation = m_orientation;
        m_document.colorMode = m_colorMode;
        m_document.scaleLeft = m_scaleLeft;
        m_pageHeight = m_device.printableSize(m_orientation).height();
        m_document.pages.emplace_back();
        m_y = 0;
    } else if (m_y + height > m_pageHeight && !m_document.pages.back().lines.empty()) {
        m_document.pages.emplace_back();
        m_y = 0;
    }
    PrintedLine line;
    line.y = m_y;
    line.height = height;
    line.averageCharWidth = m_device.averageCharWidth(m_font);
    line.font = m_font;
    return m_document.pages.back().lines.emplace_back(std::move(line));
}

void Printer::endLine()
{
    m_y += m_document.pages.back().lines.back().height;
}

void Printer::print(const std::vector<PrintItem> &items)
{
    PrintedLine *line = &beginLine();
    double x = 0;
    for (const PrintItem &item : items) {
        if (const Tab *tab = std::get_if<Tab>(&item)) {
            const double stop = (tab->column > 1 ? tab->column - 1 : 0) * line->averageCharWidth;
            if (x > stop + Tolerance) {
                endLine();
                line = &beginLine();
            }
            x = stop;
            continue;
        }
        const QString &text = std::get<QString>(item);
        if (text.isEmpty())
            continue;
        line->items.push_back({x, text});
        x += m_device.textWidth(m_font, text);
    }
    endLine();
}

void Printer::endDoc()
{
    PrintedDocument finished = std::exchange(m_document, PrintedDocument());
    m_y = 0;
    if (!finished.isEmpty())
        m_device.submit(finished);
}

} // namespace garvelo
