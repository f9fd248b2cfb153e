// Helper for the fault tests: the main window bound to the logbook FILE saves one entry,
// maintenance or fuel, and stops dead the moment the save first writes into the logbook file
// itself, after the rollback journal is complete: it prints "writing" and waits there, so that
// the test can kill it with part of the file written.
// Usage: faults_savechild FILE maintenance|fuel
#include "app/form1.h"
#include "logbook/fuelpage.h"
#include "logbook/maintenancepage.h"
#include "runtime/controls/textbox.h"

#include <QApplication>
#include <QPushButton>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

using namespace garvelo;

namespace {

// A file system shim over the default one that holds the first write into a main database
// file once armed. Everything else passes straight through.
sqlite3_vfs *g_base = nullptr;
bool g_armed = false;

struct HeldFile
{
    sqlite3_file base; // first, so that SQLite's pointer is ours
    sqlite3_file *real;
    bool mainDb;
};

sqlite3_file *realOf(sqlite3_file *f)
{
    return reinterpret_cast<HeldFile *>(f)->real;
}

int heldClose(sqlite3_file *f)
{
    sqlite3_file *real = realOf(f);
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    sqlite3_free(real);
    return rc;
}

int heldWrite(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
{
    if (g_armed && reinterpret_cast<HeldFile *>(f)->mainDb) {
        std::printf("writing\n");
        std::fflush(stdout);
        QThread::sleep(60);
    }
    sqlite3_file *real = realOf(f);
    return real->pMethods->xWrite(real, data, amount, offset);
}

// clang-format off
int heldRead(sqlite3_file *f, void *d, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), d, n, o); }
int heldTruncate(sqlite3_file *f, sqlite3_int64 s) { return realOf(f)->pMethods->xTruncate(realOf(f), s); }
int heldSync(sqlite3_file *f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); }
int heldFileSize(sqlite3_file *f, sqlite3_int64 *s) { return realOf(f)->pMethods->xFileSize(realOf(f), s); }
int heldLock(sqlite3_file *f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int heldUnlock(sqlite3_file *f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int heldCheckReservedLock(sqlite3_file *f, int *r) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), r); }
int heldFileControl(sqlite3_file *f, int op, void *a) { return realOf(f)->pMethods->xFileControl(realOf(f), op, a); }
int heldSectorSize(sqlite3_file *f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int heldDeviceCharacteristics(sqlite3_file *f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
// clang-format on

// Version 1 methods only: no shared memory and no memory mapping, which a rollback journal
// does not need.
const sqlite3_io_methods kHeldMethods = {
    1, heldClose, heldRead, heldWrite, heldTruncate, heldSync, heldFileSize, heldLock, heldUnlock,
    heldCheckReservedLock, heldFileControl, heldSectorSize, heldDeviceCharacteristics,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

int heldOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *held = reinterpret_cast<HeldFile *>(file);
    held->base.pMethods = nullptr;
    held->real = static_cast<sqlite3_file *>(sqlite3_malloc(g_base->szOsFile));
    if (!held->real)
        return SQLITE_NOMEM;
    std::memset(held->real, 0, static_cast<size_t>(g_base->szOsFile));
    held->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int rc = g_base->xOpen(g_base, name, held->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        sqlite3_free(held->real);
        return rc;
    }
    held->base.pMethods = &kHeldMethods;
    return SQLITE_OK;
}

void installHeldVfs()
{
    g_base = sqlite3_vfs_find(nullptr);
    static sqlite3_vfs held = *g_base;
    held.zName = "held";
    held.szOsFile = static_cast<int>(sizeof(HeldFile));
    held.xOpen = heldOpen;
    held.pAppData = nullptr;
    sqlite3_vfs_register(&held, 1);
}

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
    installHeldVfs();
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QString kind = QString::fromLatin1(argv[2]);
    app::Form1 form;
    try {
        form.sources.bindLogbook(file);
    } catch (const RuntimeError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    form.show();
    if (kind == QLatin1String("maintenance")) {
        form.maintenance->Command1->click();
        type(form.maintenance->Text1, QStringLiteral("123456"));
        type(form.maintenance->Text2, QStringLiteral("2100-01-01"));
        g_armed = true;
        form.maintenance->Command2->click();
    } else {
        form.fuel->Command3->click();
        type(form.fuel->Text5, QStringLiteral("2100-01-01"));
        type(form.fuel->Text6, QStringLiteral("99999999"));
        type(form.fuel->Text7, QStringLiteral("10"));
        g_armed = true;
        form.fuel->Command4->click();
    }
    std::printf("saved\n");
    return 0;
}
