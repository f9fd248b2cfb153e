// What a very long text in one cell costs when a logbook is opened: the main window bound to
// a logbook of ordinary entries, then to the same logbook with one entry whose description
// another program made SIZE megabytes long (the file's own length check set aside), built,
// bound and painted once each; the time of each, their ratio and the process's peak memory,
// and what reading that description once from the file costs, for comparison.
// Usage: bench_hugecell [SIZE_MB]
#include "app/form1.h"
#include "logbook/schema.h"
#include "runtime/engine/database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

using namespace garvelo;

namespace {

QString makeLogbook(const QTemporaryDir &dir, const QString &name, int descriptionChars)
{
    const QString path = dir.filePath(name);
    logbook::createLogbookFile(path);
    auto db = Database::open(path);
    db->execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    db->execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
        "INSERT INTO auto3 (Mileage, date, description) "
        "SELECT 10000 + i * 300, strftime('%Y-%m-%d 00:00:00', '2000-01-01', i || ' days'), "
        "CASE WHEN i = 0 THEN printf('%.*c', ?1, 'x') ELSE 'oil change' END FROM n")
                    .replace(QStringLiteral("?1"), QString::number(descriptionChars)));
    return path;
}

double openAndPaintMs(const QString &path)
{
    QElapsedTimer t;
    t.start();
    app::Form1 w;
    w.sources.bindLogbook(path);
    w.show();
    w.grab();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

double readOnceMs(const QString &path)
{
    QElapsedTimer t;
    t.start();
    auto db = Database::open(path);
    Statement st = db->prepare(QStringLiteral("SELECT description FROM auto3 ORDER BY rowid LIMIT 1"));
    if (!st.step() || st.text(0).isEmpty())
        std::fprintf(stderr, "no description read\n");
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

long peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    const QString plain = makeLogbook(dir, QStringLiteral("plain.gvl"), 10);
    const QString huge = makeLogbook(dir, QStringLiteral("huge.gvl"), megabytes * 1024 * 1024);

    openAndPaintMs(plain); // fonts and styles loaded once, outside the figures
    const double plainMs = openAndPaintMs(plain);
    const long plainPeak = peakMb();
    const double hugeMs = openAndPaintMs(huge);
    const long hugePeak = peakMb();
    std::printf("1,000 entries, opened and painted:                      %9.1f ms, peak %ld MB\n", plainMs, plainPeak);
    std::printf("the same with a %d MB description in the first entry:  %9.1f ms, peak %ld MB\n", megabytes, hugeMs,
                hugePeak);
    std::printf("ratio: %.2f\n", hugeMs / plainMs);
    std::printf("reading the %d MB description once from the file:    %9.1f ms\n", megabytes, readOnceMs(huge));
    return 0;
}
