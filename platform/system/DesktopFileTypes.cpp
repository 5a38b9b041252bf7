/*
 * Builds a MIME package, a desktop entry and PNG icons as byte arrays, and compares each with the
 * file on disk before writing it. registerDesktopFileTypes() runs the whole sequence: icons first,
 * because the texts name an icon only when its picture could be read, then the two text files,
 * then the database tool belonging to each text file that changed. The tools run on the calling
 * thread, which waits for them.
 */
#include "platform/system/DesktopFileTypes.h"
#include "platform/system/WholeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QBuffer>
#include <QtDebug>
#include <QElapsedTimer>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// Writes the bytes when the file holds something else; true when written.
bool writeIfChanged(const QString &path, const QByteArray &bytes)
{
    QFile current(path);
    // A missing or unreadable file counts as different and goes on to be written.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
        return false;
    current.close();
    QDir().mkpath(QFileInfo(path).path());
    if (!WholeFileWriter::writeWhole(path, bytes)) {
        qWarning("registerDesktopFileTypes: cannot write %s", qPrintable(path));
        // A failed write returns the same as unchanged content, so no database tool runs for it;
        // the next call finds the difference again and retries.
        return false;
    }
    return true;
}

QByteArray pngOf(const QString &imageFile, int size)
{
    QImage image(imageFile);
    // Empty bytes tell the caller to leave out both the icon file and its mention in the text.
    if (image.isNull())
        return QByteArray();
    // The size is a bounding box: a 512 by 256 picture at size 256 becomes 256 by 128.
    image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString xmlEscaped(const QString &text) { return text.toHtmlEscaped(); }

// A value of a desktop entry: backslashes and line breaks escaped.
QString desktopValue(const QString &text)
{
    QString value;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

// Runs a desktop tool to its end if it is installed. A missing tool, a failed start and the tool's
// exit status are all passed over without a report.
void runTool(const QString &program, const QStringList &arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return;
    // posix_spawn rather than fork: the program runs beside a busy start-up, and a fork would leave every page
    // of the process to be copied on its next write.
    QList<QByteArray> bytes{QFile::encodeName(path)};
    for (const QString &argument : arguments)
        bytes << QFile::encodeName(argument);
    // The pointers lead into the arrays held by bytes, so that list must be complete before this
    // loop and stay untouched until the spawn.
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // Returns an error number, with 0 for success, rather than -1 and errno.
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return;
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    // With WNOHANG, 0 means still running; the child's pid or an error ends the loop. It polls
    // every 5 ms and kills the tool after 30 seconds, and the blocking waitpid after the kill
    // collects the child so that no zombie stays. Two hanging tools can thus hold the caller for
    // about a minute.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (clock.elapsed() > 30000) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return;
        }
        QThread::msleep(5);
    }
}

} // namespace

QString desktopExecLine(const QString &programPath)
{
    // Control characters reject the whole path, and the empty result makes
    // registerDesktopFileTypes() stop before it writes anything.
    for (const QChar c : programPath)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QString();
    // Inside double quotes the characters ", `, $ and \ are escaped with a backslash; % is doubled because the
    // desktop turns %x into file arguments.
    QString quoted;
    // For example, /opt/a$b 100% becomes "/opt/a\$b 100%%" with the quotes included.
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // %f stays outside the quotes, as the desktop replaces it with the opened file.
    return QLatin1Char('"') + quoted + QStringLiteral("\" %f");
}

bool registerDesktopFileTypes(const DesktopProgramEntry &entry, const QString &dataHomeArgument)
{
    QString dataHome = dataHomeArgument;
    if (dataHome.isEmpty())
        dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString exec = desktopExecLine(entry.programPath);
    if (dataHome.isEmpty() || exec.isEmpty() || entry.id.isEmpty())
        return false;

    bool iconsChanged = false;
    QString appIcon;
    const QByteArray appPng = pngOf(entry.iconFile, 256);
    if (!appPng.isEmpty()) {
        appIcon = entry.id;
        // The |= operator evaluates its right side even when the flag is already true; a
        // short-circuiting || would skip the remaining icon files.
        iconsChanged |= writeIfChanged(dataHome + QStringLiteral("/icons/hicolor/256x256/apps/") + entry.id + ".png",
                                       appPng);
    }

    QString mime = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    QStringList mimeTypes;
    for (const DesktopFileType &type : entry.types) {
        mimeTypes << type.mimeType;
        // Icon names cannot hold a slash, so application/x-qvproj is looked up as
        // application-x-qvproj. The PNG's file name and the icon element must use the same form.
        QString iconName = type.mimeType;
        iconName.replace(QLatin1Char('/'), QLatin1Char('-'));
        mime += QStringLiteral("  <mime-type type=\"%1\">\n    <comment>%2</comment>\n")
                    .arg(xmlEscaped(type.mimeType), xmlEscaped(type.description));
        const QByteArray png = pngOf(type.iconFile, 48);
        if (!png.isEmpty()) {
            iconsChanged |= writeIfChanged(
                dataHome + QStringLiteral("/icons/hicolor/48x48/mimetypes/") + iconName + ".png", png);
            mime += QStringLiteral("    <icon name=\"%1\"/>\n").arg(xmlEscaped(iconName));
        }
        mime += QStringLiteral("    <glob pattern=\"*.%1\"/>\n  </mime-type>\n").arg(xmlEscaped(type.extension));
    }
    mime += QStringLiteral("</mime-info>\n");

    QString desktop = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\n").arg(desktopValue(entry.name));
    if (!entry.comment.isEmpty())
        desktop += QStringLiteral("Comment=%1\n").arg(desktopValue(entry.comment));
    // The second layer of escaping, on top of the quoting in desktopExecLine(): readers undo the
    // value's escapes first and the Exec quoting after. A $ in the path is \$ after the first
    // layer and \\$ in the file.
    desktop += QStringLiteral("Exec=%1\n").arg(desktopValue(exec));
    if (!appIcon.isEmpty())
        desktop += QStringLiteral("Icon=%1\n").arg(appIcon);
    desktop += QStringLiteral("Terminal=false\nCategories=AudioVideo;Video;AudioVideoEditing;\nMimeType=%1;\n")
                   .arg(mimeTypes.join(QLatin1Char(';')));

    const bool mimeChanged =
        writeIfChanged(dataHome + QStringLiteral("/mime/packages/") + entry.id + ".xml", mime.toUtf8());
    const bool desktopChanged =
        writeIfChanged(dataHome + QStringLiteral("/applications/") + entry.id + ".desktop", desktop.toUtf8());
    // Runs only after the package is on disk, because the tool builds its database from the files
    // in that folder. New icons alone start neither tool.
    if (mimeChanged)
        runTool(QStringLiteral("update-mime-database"), {dataHome + QStringLiteral("/mime")});
    if (desktopChanged)
        runTool(QStringLiteral("update-desktop-database"), {dataHome + QStringLiteral("/applications")});
    return mimeChanged || desktopChanged || iconsChanged;
}
