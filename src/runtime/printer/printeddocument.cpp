/*
 * Turns a printed document back into plain text and supplies metrics of a character grid, so that
 * a document laid out with GridMetrics reads as text column for column.
 */
#include "printeddocument.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace garvelo {

QString documentText(const PrintedDocument &document)
{
    QStringList pages;
    for (const PrintedPage &page : document.pages) {
        QStringList lines;
        for (const PrintedLine &line : page.lines) {
            QString text;
            for (const PlacedText &item : line.items) {
                // A width of zero or less falls back to 1 twip, which keeps the division defined.
                const double width = line.averageCharWidth > 0 ? line.averageCharWidth : 1;
                // At 10 points the width is 120 twips, so an item at x 1440 lands in column 12;
                // negative positions clamp to column 0.
                const auto column = static_cast<qsizetype>(std::max(0.0, std::round(item.x / width)));
                // With "AB" already on the line and column 12, ten spaces come before the item.
                if (text.size() < column)
                    text += QString(column - text.size(), QLatin1Char(' '));
                else if (!text.isEmpty() && text.size() > column)
                    text += QLatin1Char(' '); // overlapping items stay apart in the text
                text += item.text;
            }
            lines << text;
        }
        pages << lines.join(QLatin1Char('\n'));
    }
    // Pages are joined by a newline followed by a form feed.
    return pages.join(QStringLiteral("\n\f"));
}

QSizeF GridMetrics::printableSize(PageOrientation orientation) const
{
    // Landscape swaps width and height: the default 11520 by 15120 becomes 15120 by 11520.
    return orientation == PageOrientation::Landscape ? m_printable.transposed() : m_printable;
}

double GridMetrics::textWidth(const PrinterFont &font, const QString &text) const
{
    return averageCharWidth(font) * static_cast<double>(text.size());
}

double GridMetrics::averageCharWidth(const PrinterFont &font) const
{
    return font.size * 12; // 120 twips at 10 points: twelve characters to the inch
}

double GridMetrics::lineHeight(const PrinterFont &font) const
{
    return font.size * 24; // 240 twips at 10 points: six lines to the inch
}

} // namespace garvelo
