// Database::createAtomically: a new database file appears whole under its name, or not at all.
#include "database.h"

#include "engineerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace garvelo {

namespace {

// A build's file: the target's name, hidden, with "-new-" and mkstemp's six characters.
const QRegularExpression &buildFileName()
{
    static const QRegularExpression re(QStringLiteral("^\\..+-new-[A-Za-z0-9]{6}$"));
    return re;
}

// How long a build file must lie untouched before it may be taken for a leftover. A build
// takes its lock right after making the file; this covers that moment many times over.
constexpr std::chrono::seconds kLeftoverAge{10};

// True for a regular file of this user that has not been changed for kLeftoverAge.
bool oldOwnFile(const QByteArray &path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return std::time(nullptr) - st.st_mtime >= kLeftoverAge.count();
}

// True when the file is empty or begins as a database file of the engine: what a build
// leaves, whatever point it was stopped at.
bool emptyOrDatabase(int fd)
{
    char head[16] = {};
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    return n == 0 || (n == static_cast<ssize_t>(sizeof head) && std::memcmp(head, "SQLite format 3", 16) == 0);
}

} // namespace

void Database::removeStaleBuildFiles(const QString &folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral(".*-new-*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        if (name.endsWith(QLatin1String("-journal"))) {
            // A journal whose build file is gone: nothing can use it any more.
            const QString main = name.chopped(8);
            if (buildFileName().match(main).hasMatch() && !dir.exists(main) && oldOwnFile(path))
                ::unlink(path.constData());
            continue;
        }
        if (!buildFileName().match(name).hasMatch() || !oldOwnFile(path))
            continue;
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A build under way holds its file locked from the moment it makes it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && emptyOrDatabase(fd)) {
            ::unlink((path + "-journal").constData());
            ::unlink(path.constData());
        }
        ::close(fd); // lets go of the lock too
    }
}

void Database::createAtomically(const QString &path, const std::function<void(Database &)> &build)
{
    const QFileInfo info(path);
    const QString full = info.absoluteFilePath();
    if (info.exists() || info.isSymLink())
        throw RuntimeError(Err::DatabaseExists, QStringLiteral("The file %1 already exists.").arg(quotedPath(path)));
    if (info.fileName().isEmpty())
        throw RuntimeError(Err::InvalidPath, QStringLiteral("%1 is not a valid file name.").arg(quotedPath(path)));

    // Build under a hidden name of its own in the same folder, then give it its name in one
    // step. The temporary name comes from the target's, so a name too long for the file system
    // is refused here already.
    QByteArray temp = QFile::encodeName(info.absolutePath() + QLatin1String("/.") + info.fileName()
                                        + QLatin1String("-new-XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        throw fileError(errno, path);
    // Held locked while it is built: a build that is ended half-way (the program killed)
    // leaves its file unlocked, which removeStaleBuildFiles() then knows for a leftover. The
    // lock is the file's own (flock), apart from the engine's record locks.
    ::flock(fd, LOCK_EX | LOCK_NB);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);

    auto removeTemp = [&temp, fd] {
        ::unlink(temp.constData());
        ::unlink((temp + "-journal").constData());
        ::close(fd);
    };
    removeStaleBuildFiles(info.absolutePath());
    try {
        {
            auto db = openHandle(QFile::decodeName(temp), SQLITE_OPEN_READWRITE, DefaultBusyTimeout);
            build(*db);
        }
        const QByteArray target = QFile::encodeName(full);
        if (::link(temp.constData(), target.constData()) != 0) {
            const int err = errno;
            // File systems without hard links: fall back to a rename that checks first.
            if ((err == EPERM || err == ENOTSUP || err == EXDEV) && !QFileInfo::exists(full)) {
                if (::rename(temp.constData(), target.constData()) != 0)
                    throw fileError(errno, path);
            } else {
                throw fileError(err, path);
            }
        }
    } catch (...) {
        removeTemp();
        throw;
    }
    removeTemp();
    // Make the new name durable along with the file.
    const int dir = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace garvelo
