// A FAT or exFAT file system for the tests, as on a USB stick: an image made by mkfs.vfat / mkfs.exfat, mounted
// through FUSE (fusefat on the image; exfat-fuse on a loop device that frees itself once the daemon closes it) in a
// mount namespace of the test's own. Needs root and the packages fusefat, exfat-fuse, dosfstools and exfatprogs;
// without them the mount fails with a reason and the caller skips.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <linux/loop.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace fatfs {

// Call at the start of main, before any thread exists: the mounts made later are this process's and its
// children's only, and go with them.
inline bool usePrivateMounts()
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

class Mount
{
public:
    // kind: "FAT" or "exFAT". The image lies at image, the file system at folder (made when missing).
    Mount(const QString &kind, const QString &image, const QString &folder, int sizeMiB = 64) : m_folder(folder)
    {
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
        const QByteArray imageName = QFile::encodeName(image);
        const int imageFd = ::open(imageName.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (imageFd < 0 || ::ftruncate(imageFd, off_t(sizeMiB) * 1024 * 1024) != 0) {
            m_error = QStringLiteral("no image: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            if (imageFd >= 0)
                ::close(imageFd);
            return;
        }
        const bool exfat = kind == QLatin1String("exFAT");
        if (run(QStringList{QLatin1String(exfat ? "mkfs.exfat" : "mkfs.vfat"), image}) != 0) {
            ::close(imageFd);
            m_error = QStringLiteral("mkfs failed (dosfstools / exfatprogs missing?)");
            return;
        }
        QStringList daemon;
        if (exfat) {
            // exfat-fuse takes a block device only. "-d" keeps it in the foreground (its debug text goes nowhere).
            const QString device = attachLoop(imageFd);
            if (device.isEmpty()) {
                ::close(imageFd);
                return;
            }
            daemon = QStringList{QStringLiteral("mount.exfat-fuse"), QStringLiteral("-d"), device, folder};
        } else {
            daemon = QStringList{QStringLiteral("fusefat"), QStringLiteral("-f"), QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("rw+"), image, folder};
        }
        ::close(imageFd);
        m_daemon = start(daemon);
        // Mounted once the folder is a FUSE file system; a daemon that ends first failed.
        const timespec pause{0, 5 * 1000 * 1000};
        for (int waited = 0; m_daemon > 0 && waited < 12000; ++waited) {
            struct statfs info;
            if (::statfs(QFile::encodeName(folder).constData(), &info) == 0 && info.f_type == 0x65735546) {
                m_mounted = true;
                break;
            }
            int status = 0;
            if (::waitpid(m_daemon, &status, WNOHANG) == m_daemon) {
                m_daemon = -1;
                break;
            }
            ::nanosleep(&pause, nullptr);
        }
        if (!m_mounted)
            m_error = QStringLiteral("%1 did not mount (fusefat / exfat-fuse missing, or no FUSE)").arg(daemon.first());
        // The daemon holds the device now: it frees itself when the daemon closes it.
        if (m_loop >= 0)
            ::close(m_loop);
        m_loop = -1;
    }

    ~Mount()
    {
        if (m_mounted && ::umount2(QFile::encodeName(m_folder).constData(), 0) != 0)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        if (m_daemon > 0) {
            // It ends once unmounted; a daemon that does not is ended.
            const timespec pause{0, 10 * 1000 * 1000};
            int status = 0;
            int waited = 0;
            while (::waitpid(m_daemon, &status, WNOHANG) == 0 && ++waited < 1000)
                ::nanosleep(&pause, nullptr);
            if (waited >= 1000) {
                ::kill(m_daemon, SIGKILL);
                ::waitpid(m_daemon, &status, 0);
            }
        }
        if (m_loop >= 0)
            ::close(m_loop);
    }
    Mount(const Mount &) = delete;
    Mount &operator=(const Mount &) = delete;

    bool isMounted() const { return m_mounted; }
    QString error() const { return m_error; }

private:
    static pid_t start(const QStringList &arguments)
    {
        QList<QByteArray> encoded;
        for (const QString &a : arguments)
            encoded << QFile::encodeName(a);
        std::vector<char *> argv;
        for (QByteArray &a : encoded)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Ends with the test, whatever ends the test.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int quiet = ::open("/dev/null", O_RDWR);
            ::dup2(quiet, 0);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        return pid;
    }

    static int run(const QStringList &arguments)
    {
        const pid_t pid = start(arguments);
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A free loop device bound to the image, freed on its last close. Its name, or "" with the reason in m_error.
    QString attachLoop(int imageFd)
    {
        const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        if (control < 0) {
            m_error = QStringLiteral("no /dev/loop-control");
            return QString();
        }
        QString device;
        // Another program may take the free device first: then the next one.
        for (int attempt = 0; attempt < 20 && device.isEmpty(); ++attempt) {
            const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
            if (number < 0)
                break;
            const QString name = QStringLiteral("/dev/loop%1").arg(number);
            const int fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CLOEXEC);
            if (fd < 0)
                continue;
            loop_config config;
            std::memset(&config, 0, sizeof config);
            config.fd = unsigned(imageFd);
            config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
            if (::ioctl(fd, LOOP_CONFIGURE, &config) == 0) {
                m_loop = fd;
                device = name;
            } else {
                ::close(fd);
            }
        }
        ::close(control);
        if (device.isEmpty())
            m_error = QStringLiteral("no free loop device");
        return device;
    }

    QString m_folder;
    pid_t m_daemon = -1;
    int m_loop = -1;
    bool m_mounted = false;
    QString m_error;
};

} // namespace fatfs
