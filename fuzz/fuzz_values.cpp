// Feeds arbitrary text to the typed-value readers. Beyond not crashing, whatever they accept
// must show and read back as the same value in the same locale, and a stored date they
// accept must be written back byte for byte.
//
// Input: two bytes choose the locale (one of all Qt knows), one byte the reader, the rest
// is the text as UTF-8.
#include "runtime/engine/runtimeerror.h"
#include "runtime/engine/value.h"

#include <QLocale>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace garvelo;

namespace {

const QList<QLocale> &locales()
{
    static const QList<QLocale> all =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    return all;
}

[[noreturn]] void fail(const char *what, const QString &typed, const QString &shown, const QLocale &locale)
{
    std::fprintf(stderr, "%s: locale %s, typed '%s', shown '%s'\n", what, qPrintable(locale.bcp47Name()),
                 typed.toUtf8().constData(), shown.toUtf8().constData());
    std::abort();
}

void readBack(const ColumnInfo &column, const QString &typed, const QLocale &locale)
{
    Value value;
    try {
        value = parseUserText(column, typed, locale);
    } catch (const RuntimeError &) {
        return; // refused with a message: fine
    }
    if (value.isNull())
        return;
    const bool rightKind = (column.type == ColumnType::Long && value.is<std::int32_t>())
                           || (column.type == ColumnType::Currency && value.is<Currency>())
                           || (column.type == ColumnType::DateTime && value.is<DateTime>())
                           || (column.type == ColumnType::Text && value.is<QString>());
    if (!rightKind)
        fail("wrong kind of value", typed, QString(), locale);
    if (value.is<DateTime>() && !value.get<DateTime>().isStorable())
        fail("date that cannot be stored", typed, QString(), locale);
    const QString shown = displayText(value, locale);
    Value again;
    try {
        again = parseUserText(column, shown, locale);
    } catch (const RuntimeError &) {
        fail("shown value refused", typed, shown, locale);
    }
    if (!(again == value))
        fail("shown value read back differently", typed, shown, locale);
    if (value.is<DateTime>()) {
        const QString stored = value.get<DateTime>().toStorage();
        const auto fromFile = DateTime::fromStorage(stored);
        if (!fromFile || !(*fromFile == value.get<DateTime>()))
            fail("stored form does not read back", typed, stored, locale);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const QLocale &locale = locales().at((data[0] << 8 | data[1]) % locales().size());
    const int reader = data[2] % 5;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 3), static_cast<qsizetype>(size - 3));

    static const ColumnInfo columns[] = {
        {QStringLiteral("Mileage"), ColumnType::Long, 0},
        {QStringLiteral("amount"), ColumnType::Currency, 0},
        {QStringLiteral("date"), ColumnType::DateTime, 0},
        {QStringLiteral("service type"), ColumnType::Text, 15},
    };
    if (reader < 4) {
        readBack(columns[reader], text, locale);
        return 0;
    }
    // The stored date form: what reads must write back exactly.
    if (const auto dt = DateTime::fromStorage(text)) {
        if (!dt->isStorable() || dt->toStorage() != text)
            fail("stored date does not write back", text, dt->toStorage(), locale);
    }
    return 0;
}
