// Helper for the fuel page test: binds the logbook FILE, adds one fuel entry and saves it
// through the fuel page. When the recomputation has moved past ROW entries it prints
// "walking" and waits there, so that the test can kill it half-way.
// Usage: fuelsave_child FILE ROW
#include "support/currentrowwatch.h"
#include "logbook/fuelpage.h"
#include "logbook/logbooksources.h"
#include "runtime/controls/picturebox.h"
#include "runtime/controls/textbox.h"

#include <QApplication>
#include <QPushButton>
#include <QThread>

#include <cstdio>

using namespace garvelo;
using namespace garvelo::logbook;

namespace {

// As if typed: the box's binding takes it as an edit.
void type(TextBox *box, const QString &text)
{
    box->setText(text);
    emit box->textEdited(text);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int stopAt = std::atoi(argv[2]);
    LogbookSources sources;
    try {
        sources.bindLogbook(file);
    } catch (const RuntimeError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    QWidget window;
    auto *picture = new PictureBox(&window);
    FuelPage page(picture, sources);
    page.Command3Click();
    type(page.Text5, QStringLiteral("2100-01-01"));
    type(page.Text6, QStringLiteral("99999999"));
    type(page.Text7, QStringLiteral("10"));
    int moves = 0;
    watchCurrentRow(sources.Data4, &sources, [&] {
        if (++moves == stopAt) {
            std::printf("walking\n");
            std::fflush(stdout);
            QThread::sleep(60);
        }
    });
    page.Command4Click();
    std::printf("saved\n");
    return 0;
}
