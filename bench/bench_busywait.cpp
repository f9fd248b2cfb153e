// How long the user-interface thread waits while another program holds the logbook: a read
// (a grid row, a record set's keyset) against a write (a save), and what the check that the
// file is still the one opened costs beside one saved entry.
#include "runtime/engine/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace garvelo;

namespace {

// Runs the work once and returns its wall time in milliseconds. A RuntimeError is caught and
// dropped, so a call that gives up on a held file still yields the time it waited before failing;
// any other exception is not caught.
double millisecondsOf(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    try {
        work();
    } catch (const RuntimeError &) {
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("held.gvl"));
    // Builds the file with one table and one row before either connection opens it.
    Database::createAtomically(path, [](Database &db) {
        db.execute(QStringLiteral("CREATE TABLE t (n INTEGER)"));
        db.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    });
    auto db = Database::open(path);
    // A second connection to the same file stands in for the other program holding the logbook.
    auto other = Database::open(path);
    // Prepared before any lock is taken, so the read timing below covers only the step.
    Statement read = db->prepare(QStringLiteral("SELECT n FROM t"));

    // IMMEDIATE takes the write lock and keeps it, so the insert on db must wait out the busy
    // timeout and then fail.
    other->execute(QStringLiteral("BEGIN IMMEDIATE"));
    const double write = millisecondsOf([&] { db->execute(QStringLiteral("INSERT INTO t VALUES (2)")); });
    other->execute(QStringLiteral("COMMIT"));

    // EXCLUSIVE rather than IMMEDIATE, so that in SQLite's rollback-journal mode a plain read must
    // wait too.
    other->execute(QStringLiteral("BEGIN EXCLUSIVE"));
    const double readHeld = millisecondsOf([&] { read.step(); });
    // Resets the failed statement before the lock is released and before any later use.
    read.reset();
    other->execute(QStringLiteral("ROLLBACK"));

    // Both loops run the same count, so dividing each by rounds gives comparable per-call figures.
    constexpr int rounds = 10000;
    const double checks = millisecondsOf([&] {
        for (int i = 0; i < rounds; ++i)
            db->requireSameFile();
    });
    const double inserts = millisecondsOf([&] {
        // All inserts share one transaction, so each costs about what one entry costs inside a
        // save, not a commit apiece.
        Database::Transaction tx(*db);
        for (int i = 0; i < rounds; ++i)
            db->execute(QStringLiteral("INSERT INTO t VALUES (3)"));
        tx.commit();
    });

    std::printf("another program holds the file:\n");
    std::printf("  write (save) gives up after      %8.1f ms (busy timeout %lld ms)\n", write,
                static_cast<long long>(Database::DefaultBusyTimeout.count()));
    std::printf("  read (grid row) gives up after   %8.1f ms (read wait %lld ms)\n", readHeld,
                static_cast<long long>(Database::ReadBusyTimeout.count()));
    // Above 1 means a read waits longer than a write before giving up.
    std::printf("  read / write                     %8.2f\n", readHeld / write);
    std::printf("same-file check before a write:\n");
    std::printf("  one check                        %8.4f ms\n", checks / rounds);
    std::printf("  one insert in a transaction      %8.4f ms\n", inserts / rounds);
    std::printf("  check / insert                   %8.2f\n", checks / inserts);
    return 0;
}
