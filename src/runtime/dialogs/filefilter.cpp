/*
 * Reads the '|'-separated parts as description/pattern pairs. Each pattern list is trimmed and
 * emptied of blanks, then formatted as "Description (p1 p2)".
 */
#include "filefilter.h"

namespace garvelo {

QStringList nameFiltersFromFilter(const QString &filter)
{
    QStringList result;
    if (filter.isEmpty())
        return result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Stepping in pairs drops a trailing lone description: "A|*.a|B" gives only "A (*.a)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &pattern : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString trimmed = pattern.trimmed();
            if (trimmed.isEmpty())
                continue;
            patterns << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
        }
        // A pattern part that is empty or only spaces and semicolons becomes "*".
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        result << QStringLiteral("%1 (%2)").arg(parts.at(i), patterns.join(QLatin1Char(' ')));
    }
    return result;
}

} // namespace garvelo
