/*
 * Tests a folder by really creating a file in it and reports the errno of the first step that
 * fails. folderWriteError rules out an empty or overlong path, makes the folder if asked, probes
 * it and looks at the free space last, so an early error hides later ones. The errno travels as a
 * plain return value, which folderErrorText turns into words.
 */
#include "platform/system/FolderCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// mkpath keeps no reason: making the first missing folder again gives it.
int makeFolder(const QString &folder)
{
    if (QDir().mkpath(folder))
        return 0;
    QString missing = QDir::cleanPath(QDir(folder).absolutePath());
    // Climbs to the topmost missing folder: for /a/b/c with only /a there it stops at /a/b. The
    // second test ends the climb at the root, which is its own parent.
    while (!QFileInfo::exists(QFileInfo(missing).absolutePath()) && QFileInfo(missing).absolutePath() != missing)
        missing = QFileInfo(missing).absolutePath();
    // If the folder can be made after all, the rest of the path is tried again; a failure then has
    // no errno of its own and becomes EIO.
    if (::mkdir(QFile::encodeName(missing).constData(), 0755) == 0)
        return QDir().mkpath(folder) ? 0 : EIO;
    // EEXIST is taken to mean that something other than a folder holds the name.
    return errno == EEXIST ? ENOTDIR : errno;
}

// With n = 3, "take.wav" gives "take3.wav" and "notes" gives "notes3". A leading dot starts no
// extension, so ".conf" gives ".conf3".
QByteArray numbered(const QByteArray &name, int n)
{
    if (n == 0)
        return name;
    const int dot = name.lastIndexOf('.');
    const QByteArray number = QByteArray::number(n);
    return dot > 0 ? name.left(dot) + number + name.mid(dot) : name + number;
}

int probe(const QByteArray &folder, const QByteArray &name)
{
    for (int n = 0; n < 100; ++n) {
        const QByteArray path = folder + '/' + numbered(name, n);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(path.constData());
            return 0;
        }
        // Only a taken name is worth another number; any other error is the answer.
        if (errno != EEXIST)
            return errno;
    }
    // A hundred names taken: one the system picks.
    QByteArray path = folder + "/." + name + "-XXXXXX";
    // mkostemp writes the name it picked into path, which unlink then needs.
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    ::unlink(path.constData());
    return 0;
}

} // namespace

int folderWriteError(const QString &folder, const QString &probeName, int flags, qint64 roomNeeded)
{
    if (folder.isEmpty())
        return ENOENT;
    QByteArray name = QFile::encodeName(folder);
    // PATH_MAX counts the terminating null and applies to encoded bytes, not characters.
    if (name.size() >= PATH_MAX)
        return ENAMETOOLONG;
    if ((flags & MakeMissingFolder) && !QFileInfo(folder).isDir()) {
        if (const int error = makeFolder(folder))
            return error;
    }
    while (name.size() > 1 && name.endsWith('/'))
        name.chop(1);
    if (const int error = probe(name, QFile::encodeName(probeName)))
        return error;
    if (roomNeeded > 0) {
        struct statvfs room;
        // A file system that reports f_files as 0 keeps no count of file entries, so f_favail says
        // nothing there. If statvfs itself fails, the successful probe decides.
        if (::statvfs(name.constData(), &room) == 0
            && (qint64(room.f_bavail) * qint64(room.f_frsize) < roomNeeded || (room.f_files > 0 && room.f_favail == 0)))
            return ENOSPC;
    }
    return 0;
}

qint64 folderFreeBytes(const QString &folder)
{
    struct statvfs room;
    if (::statvfs(QFile::encodeName(folder).constData(), &room) != 0)
        return -1;
    // f_bavail counts blocks of f_frsize bytes and leaves out those reserved for root: 1000 blocks
    // of 4096 give 4096000.
    return qint64(room.f_bavail) * qint64(room.f_frsize);
}

QString folderErrorText(int error)
{
    switch (error) {
    case 0:
        return QString();
    case ENOSPC:
    case EDQUOT:
        return QCoreApplication::translate("FolderCheck", "the disk is full");
    case EFBIG:
        return QCoreApplication::translate("FolderCheck", "the file has reached the largest size allowed");
    case EROFS:
        return QCoreApplication::translate("FolderCheck", "the folder is on a read-only file system");
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("FolderCheck", "there is no permission to write in the folder");
    case ENAMETOOLONG:
        return QCoreApplication::translate("FolderCheck", "the path is longer than the system allows");
    case ENOENT:
        return QCoreApplication::translate("FolderCheck", "the folder does not exist and cannot be made");
    case ENOTDIR:
        return QCoreApplication::translate("FolderCheck", "a part of the path is a file, not a folder");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}
