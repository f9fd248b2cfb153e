// Database::createAtomically: a new database file appears whole under its name, or not at all.
#include "database.h"

#include "engineerror.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace garvelo {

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
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        throw fileError(errno, path);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);

    auto removeTemp = [&temp] {
        ::unlink(temp.constData());
        ::unlink((temp + "-journal").constData());
    };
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
