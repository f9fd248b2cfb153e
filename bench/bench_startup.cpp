// What building the main window costs against a bare Qt window, and what its artwork costs:
// the icon and the three page textures the window loads from the resources, and the About
// picture the About box loads.
// Medians of RUNS builds, offscreen; the window is built, laid out and painted once, with no
// logbook bound.
// Usage: bench_startup [RUNS]
#include "app/artwork.h"
#include "app/form1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QPixmapCache>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    // No services list or logbook here: the data sources find nothing to open.
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());

    std::vector<double> bare, form, art, about;
    for (int i = 0; i < runs; ++i) {
        bare.push_back(timeMs([] {
            QMainWindow w;
            w.menuBar()->addMenu(QStringLiteral("&File"));
            w.setCentralWidget(new QWidget);
            w.resize(517, 274);
            w.grab();
        }));
        QPixmapCache::clear(); // each build loads its pictures anew, as at start
        form.push_back(timeMs([] {
            garvelo::app::Form1 w;
            w.grab();
        }));
        QPixmapCache::clear();
        art.push_back(timeMs([] {
            const QPixmap small = garvelo::app::programIcon().pixmap(16, 16);
            const QPixmap a(garvelo::app::maintenanceTextureFile());
            const QPixmap b(garvelo::app::fuelTextureFile());
            const QPixmap c(garvelo::app::servicesTextureFile());
            if (small.isNull() || a.isNull() || b.isNull() || c.isNull())
                std::fprintf(stderr, "artwork missing\n");
        }));
        about.push_back(timeMs([] {
            if (QPixmap(QStringLiteral(":/garvelo/about.png")).isNull())
                std::fprintf(stderr, "About picture missing\n");
        }));
    }
    const double bareMs = median(bare), formMs = median(form), artMs = median(art), aboutMs = median(about);
    std::printf("runs: %d (medians)\n", runs);
    std::printf("bare Qt main window built and painted: %8.2f ms\n", bareMs);
    std::printf("Form1 built and painted:               %8.2f ms  (%.1fx the bare window)\n", formMs, formMs / bareMs);
    std::printf("icon and page textures from resources: %8.2f ms  (%.0f%% of Form1)\n", artMs, 100 * artMs / formMs);
    std::printf("About picture (when the box opens):    %8.2f ms\n", aboutMs);
    return 0;
}
