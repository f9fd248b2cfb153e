#include "printer.h"

#include "runtime/engine/runtimeerror.h"

#include <algorithm>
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

Printer::~Printer()
{
    if (m_inDocument)
        m_device.abortDocument();
}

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

PrintedLine &Printer::beginLine(std::size_t items)
{
    const double height = m_device.lineHeight(m_font);
    if (!m_inDocument) {
        const DocumentSettings settings{m_orientation, m_colorMode, m_scaleLeft};
        m_pageHeight = m_device.printableSize(m_orientation).height();
        toDevice([&] { m_device.beginDocument(settings); });
        m_inDocument = true;
        m_page.lines.clear();
        m_y = 0;
    } else if (m_y + height > m_pageHeight && !m_page.lines.empty()) {
        // The page is full: it goes to the device now, and the printer keeps no more of it.
        toDevice([&] { m_device.addPage(m_page); });
        m_page.lines.clear();
        m_y = 0;
    }
    PrintedLine &line = m_page.lines.emplace_back();
    line.y = m_y;
    line.height = height;
    line.averageCharWidth = m_device.averageCharWidth(m_font);
    line.font = m_font;
    line.items.reserve(items);
    return line;
}

void Printer::endLine()
{
    m_y += m_page.lines.back().height;
}

template<typename Call>
void Printer::toDevice(Call call)
{
    try {
        call();
    } catch (...) {
        m_inDocument = false;
        m_page.lines.clear();
        m_y = 0;
        m_device.abortDocument();
        throw;
    }
}

void Printer::print(const std::vector<PrintItem> &items)
{
    // The texts still to place: a line holds at most these.
    auto texts = static_cast<std::size_t>(std::count_if(items.begin(), items.end(), [](const PrintItem &item) {
        const QString *text = std::get_if<QString>(&item);
        return text && !text->isEmpty();
    }));
    PrintedLine *line = &beginLine(texts);
    double x = 0;
    // The width of the text placed last is measured only when a tab stop or another text
    // follows it: the last item of a statement, most often the widest, is never measured.
    const QString *unmeasured = nullptr;
    const auto measure = [&] {
        if (unmeasured)
            x += m_device.textWidth(m_font, *std::exchange(unmeasured, nullptr));
    };
    for (const PrintItem &item : items) {
        if (const Tab *tab = std::get_if<Tab>(&item)) {
            measure();
            const double stop = (tab->column > 1 ? tab->column - 1 : 0) * line->averageCharWidth;
            if (x > stop + Tolerance) {
                endLine();
                line = &beginLine(texts);
            }
            x = stop;
            continue;
        }
        const QString &text = std::get<QString>(item);
        if (text.isEmpty())
            continue;
        measure();
        line->items.push_back({x, text});
        --texts;
        unmeasured = &text;
    }
    endLine();
}

void Printer::endDoc()
{
    if (!m_inDocument)
        return; // nothing printed, nothing handed on
    toDevice([&] {
        m_device.addPage(m_page);
        m_device.endDocument();
    });
    m_inDocument = false;
    m_page.lines.clear();
    m_y = 0;
}

void CollectingDevice::beginDocument(const DocumentSettings &settings)
{
    m_document = PrintedDocument{settings, {}};
}

void CollectingDevice::addPage(const PrintedPage &page)
{
    m_document.pages.push_back(page);
}

void CollectingDevice::endDocument()
{
    const PrintedDocument document = std::exchange(m_document, PrintedDocument());
    submit(document);
}

void CollectingDevice::abortDocument() noexcept
{
    m_document = PrintedDocument();
}

} // namespace garvelo
