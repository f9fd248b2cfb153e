// Opens arbitrary bytes as a logbook the way the program does: open the file, open the
// record sets of auto3 and Gas, read every row and show every value. A damaged or hostile
// file must give run-time errors, never a crash, and reading must leave the file as it was.
#include "runtime/data/recordset.h"
#include "runtime/engine/database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace garvelo;

namespace {

void readAll(const std::shared_ptr<Database> &db, const QString &table)
{
    try {
        Recordset rs(db, table, RecordsetType::Dynaset);
        for (int i = 0; i < rs.recordCount(); ++i) {
            for (const Value &v : rs.rowAt(i))
                (void)displayText(v);
        }
        // And the way the bound boxes read it: row by row through the current row.
        for (rs.moveFirst(); !rs.isEOF(); rs.moveNext()) {
            for (int f = 0; f < static_cast<int>(rs.fields().size()); ++f)
                (void)displayText(rs.value(f));
        }
    } catch (const RuntimeError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.gvl"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            std::abort();
    }
    try {
        const std::shared_ptr<Database> db = Database::open(path, std::chrono::milliseconds(0));
        readAll(db, QStringLiteral("auto3"));
        readAll(db, QStringLiteral("Gas"));
    } catch (const RuntimeError &) {
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.readAll() != bytes) {
        std::fprintf(stderr, "reading the logbook changed the file\n");
        std::abort();
    }
    // Whatever the engine left beside the file (a journal, a write-ahead log) goes too, so
    // that the next input starts alone.
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
        QFile::remove(dir.filePath(name));
    return 0;
}
