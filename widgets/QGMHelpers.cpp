/*
 * Free functions used across the program: time and number conversion, display texts, paths and
 * folders, desktop and window set-up, and canvas geometry. Most keep no state; the cached
 * application folder and the run-once flag of initDpiScale() are the exceptions. The folder
 * functions create what they name and return paths with forward slashes. The functions that set
 * environment variables have an effect only if they run before Qt reads them, so call them before
 * the application object is made. The canvas functions treat a zero canvas size as having no
 * answer and return a fixed result instead of dividing.
 */
#include "widgets/QGMHelpers.h"

#include "widgets/QGMAppInfo.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QProcess>
#include <QPropertyAnimation>
#include <QSet>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <limits>

// ---------------------------------------------------------------- time, numbers

QTime microsecondsToTime(qint64 microseconds)
{
    // Fractions of a millisecond are cut off. 3723004567 µs gives m = 3723004, then 1 h, 62 - 60 =
    // 2 min, 3723 - 3720 = 3 s and 4 ms.
    const qint64 m = static_cast<qint64>(std::trunc(microseconds / 1000.0));
    const qint64 hours = m / 3600000;
    const qint64 minutes = m / 60000 - hours * 60;
    const qint64 seconds = m / 1000 - (m / 60000) * 60;
    const qint64 millis = m % 1000;
    // QTime covers a single day, so 24 hours or more, like a negative time, gives an invalid
    // QTime.
    if (hours > 23 || m < 0)
        return QTime();
    return QTime(int(hours), int(minutes), int(seconds), int(millis));
}

qint64 timeToMicroseconds(const QTime &time)
{
    if (!time.isValid())
        return 0;
    // Widening the hours first makes the whole sum 64-bit; a day in microseconds does not fit in
    // 32 bits. 01:02:03.004 gives 3723004000.
    return ((qint64(time.hour()) * 3600 + time.minute() * 60 + time.second()) * 1000 + time.msec()) * 1000;
}

bool isDoubleEqual(double a, double b)
{
    // The tolerance is absolute, so it suits values around 1 such as canvas fractions; two tiny
    // but different numbers count as equal.
    const double d = a - b;
    return d > -0.000001 && d < 0.000001;
}

void sleepMicroseconds(qint64 microseconds)
{
    // Whole milliseconds only: 1999 sleeps for 1 ms, and less than 1000 returns at once.
    if (microseconds >= 1000)
        QThread::msleep(static_cast<unsigned long>(microseconds / 1000));
}

// ---------------------------------------------------------------- texts

QString sizeText(qint64 bytes)
{
    const qint64 kb = 1024, mb = kb * 1024, gb = mb * 1024, tb = gb * 1024;
    // Each limit is exclusive, so 1024 bytes already read "1.00 KB" and 1536 read "1.50 KB".
    // Negative sizes end here and are shown as plain bytes.
    if (bytes < kb)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < mb)
        return QStringLiteral("%1 KB").arg(double(bytes) / kb, 0, 'f', 2);
    if (bytes < gb)
        return QStringLiteral("%1 MB").arg(double(bytes) / mb, 0, 'f', 2);
    if (bytes < tb)
        return QStringLiteral("%1 GB").arg(double(bytes) / gb, 0, 'f', 2);
    return QStringLiteral("%1 T").arg(double(bytes) / tb, 0, 'f', 2);
}

QString libraryFileSizeText(qint64 bytes)
{
    // Unlike sizeText(), zero has no space before its unit and there is no step above GB: 2 TB
    // reads "2048.00 GB".
    if (bytes == 0)
        return QStringLiteral("0B");
    if (bytes < 0)
        return QStringLiteral("%1 B").arg(bytes);
    auto text = [bytes](double unit, const char *name) {
        // Going through float limits the quotient to about seven significant digits, which can
        // change the last decimals of large values.
        const float quotient = float(double(bytes) / unit);
        return QStringLiteral("%1 %2").arg(double(quotient), 0, 'f', 2).arg(QLatin1String(name));
    };
    if (bytes >= (qint64(1) << 30))
        return text(double(qint64(1) << 30), "GB");
    if (bytes >= (qint64(1) << 20))
        return text(double(qint64(1) << 20), "MB");
    if (bytes >= 1024)
        return text(1024.0, "KB");
    return QStringLiteral("%1 B").arg(bytes);
}

QString bitrateText(quint32 bitsPerSecond)
{
    if (bitsPerSecond < 1000)
        return QStringLiteral("%1 bps").arg(bitsPerSecond);
    // Integer division drops the remainder: 1999 gives "1 kbps".
    return QStringLiteral("%1 kbps").arg(bitsPerSecond / 1000);
}

QString toolTipHtml(const QString &title, const QString &body)
{
    QString html;
    if (!title.isEmpty())
        html += QStringLiteral("<b>%1</b>").arg(title) + QStringLiteral("<br/>");
    // Rich text treats a newline as ordinary white space, so each one has to become a break
    // element. The work is done on a copy because replace() changes its string.
    QString text = body;
    html += text.replace(QStringLiteral("\n"), QStringLiteral("<br/>"));
    return html;
}

QString md5Hex(const QString &text)
{
    // Hashes the UTF-8 bytes, so the 32 lower-case hex digits do not depend on the locale.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

int resourceTypeFromName(const QString &name)
{
    // The position in this table is the result, counted from 1: "Media" is 1, "Text" 5,
    // "TextHeadTail" 14. Inserting or moving a name renumbers those after it, and
    // templateTypeCode() has the same order. The match is case-sensitive, and 0 means unknown.
    static const char *const names[] = {"Media",  "Background", "Element",    "SplitScreen", "Text",
                                        "Filter", "Rahmen",     "Audio",      "Animation",   "Motion",
                                        "Transition", "Regional", "TextCombiner", "TextHeadTail"};
    for (int i = 0; i < int(sizeof names / sizeof names[0]); ++i) {
        if (name == QLatin1String(names[i]))
            return i + 1;
    }
    return 0;
}

QString attributeOr(const QDomElement &element, const QString &name, const QString &defaultValue)
{
    // An attribute that is present but empty returns its empty text, not the default.
    if (element.hasAttributes() && element.hasAttribute(name))
        return element.attribute(name);
    return defaultValue;
}

// Fills one line greedily, then calls itself for the remainder, so the depth equals the number of
// lines. With room for four equally wide characters, "abcdef gh" becomes "abcd", "ef" and "gh".
QString wrapTextToPixelWidth(const QString &text, const QFont &font, int maximumWidth)
{
    const QFontMetrics metrics(font);
    auto width = [&metrics](const QString &s) { return metrics.boundingRect(s).width(); };

    // Splitting yields at least one entry even for empty text, so first() is valid.
    const QStringList words = text.split(QLatin1Char(' '));
    const QString &first = words.first();

    if (width(first) > maximumWidth) {
        // At least one character is taken even if it is wider than the limit; otherwise the
        // remainder would not shrink and the recursion would not end.
        int take = 1;
        while (take < first.size() && width(first.left(take + 1)) <= maximumWidth)
            ++take;
        const QString line = first.left(take);
        QString rest = first.mid(take);
        const QStringList others = words.mid(1);
        if (!others.isEmpty()) {
            // The remainder is empty only when the word was a single character; adding the space
            // then would start the next line with a blank.
            if (!rest.isEmpty())
                rest += QLatin1Char(' ');
            rest += others.join(QLatin1Char(' '));
        }
        if (rest.isEmpty())
            return line;
        return line + QLatin1Char('\n') + wrapTextToPixelWidth(rest, font, maximumWidth);
    }

    if (words.size() == 1)
        return first;
    QString line = first;
    int next = 1;
    while (next < words.size()) {
        // The whole candidate line is measured, not a sum of word widths, so spaces and kerning
        // are included.
        const QString candidate = line + QLatin1Char(' ') + words.at(next);
        if (width(candidate) > maximumWidth)
            break;
        line = candidate;
        ++next;
    }
    if (next == words.size())
        return line;
    return line + QLatin1Char('\n') + wrapTextToPixelWidth(words.mid(next).join(QLatin1Char(' ')), font, maximumWidth);
}

void setTahomaPixelFont(QWidget *widget, int pixelSize)
{
    if (!widget)
        return;
    // Starts from the widget's current font, so weight, italics and other attributes stay as they
    // are.
    QFont font = widget->font();
    font.setFamily(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    widget->setFont(font);
}

void setPaletteRoleColor(QWidget *widget, QPalette::ColorRole role, const QColor &color, const QColor &disabledText)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    // Sets the role for all colour groups. The disabled text colour must follow, or it would be
    // overwritten when the role is WindowText.
    palette.setColor(role, color);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    widget->setPalette(palette);
}

// ---------------------------------------------------------------- files and folders

void normalizeNativePath(QString &path)
{
    // Recorded before the slashes are collapsed, since the doubled start of a network path would
    // be lost: "\\server\a" becomes "/server/a" and gets its second slash back at the end.
    const bool network = path.startsWith(QLatin1String("//")) || path.startsWith(QLatin1String("\\\\"));
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // One pass is not enough for longer runs: four slashes become two, and only the next pass
    // leaves one.
    while (path.contains(QLatin1String("//")))
        path.replace(QLatin1String("//"), QLatin1String("/"));
    if (network)
        path.prepend(QLatin1Char('/'));
}

QString applicationDirCached()
{
    // Only a real answer is kept: before the application object exists the
    // toolkit knows no folder yet.
    static QString cached;
    if (cached.isEmpty() && QCoreApplication::instance())
        cached = QCoreApplication::applicationDirPath();
    return cached;
}

QString appFilePath(const QString &relativePath)
{
    QString path = applicationDirCached();
    // An empty relative path gives the application folder itself, without a trailing slash.
    if (!relativePath.isEmpty())
        path += QLatin1Char('/') + relativePath;
    normalizeNativePath(path);
    return path;
}

namespace {

QString programFolder(const QString &base, const QString &firstWord, const QString &secondWord)
{
    // Empty words are filled in from the application info. The two are joined with a space into
    // one folder name, so "A" and "B" give base/A B; if both stay empty the base itself is used.
    const QString first = firstWord.isEmpty() ? QGMAppInfo::instance()->productTitle() : firstWord;
    const QString second = secondWord.isEmpty() ? QGMAppInfo::instance()->subFolderName() : secondWord;
    const QString name = second.isEmpty() ? first : QStringLiteral("%1 %2").arg(first, second);
    QString path = name.isEmpty() ? base : QStringLiteral("%1/%2").arg(base, name);
    // If the folder cannot be created the caller gets the base folder rather than a path that does
    // not exist.
    if (!QDir().mkpath(path))
        return base;
    normalizeNativePath(path);
    return path;
}

} // namespace

QString userTempPath(const QString &first, const QString &second)
{
    // The shared /tmp is no per-user temporary folder; the user's cache
    // folder is.
    return programFolder(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation), first, second);
}

QString userDocumentsPath(const QString &first, const QString &second)
{
    return programFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), first, second);
}

QString userAppDataPath(const QString &first, const QString &second)
{
    return programFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), first, second);
}

QString commonAppDataPath(const QString &first, const QString &second)
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored like an unset one, as it would depend on the current
    // directory. A missing home, or a home that is the root folder, leads to the documents folder.
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        const QString home = QDir::homePath();
        base = (home.isEmpty() || home == QDir::rootPath())
                   ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                   : home + QStringLiteral("/.local/state");
    }
    QString path = base;
    // Here the words become nested folders, base/first/second, and empty ones are left out instead
    // of being filled in as in programFolder().
    if (!first.isEmpty())
        path += QLatin1Char('/') + first;
    if (!second.isEmpty())
        path += QLatin1Char('/') + second;
    // The path is returned even when it could not be created, so a caller that writes there must
    // still handle failure.
    if (QFileInfo::exists(path) || QDir().mkpath(path))
        normalizeNativePath(path);
    return path;
}

// Returns a name without its folder. For "clip" and "mp4" it tries "clip.mp4", "clip-1.mp4",
// "clip-2.mp4" and so on. Nothing is created, so the name is free only at the time of the check.
QString uniqueFileName(const QString &folder, const QString &baseName, const QString &extension,
                       const QString &numberPattern, bool testAsFolder)
{
    QString dir = folder + QLatin1Char('\\');
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    dir.replace(QLatin1String("//"), QLatin1String("/"));
    const QString extensionPart = extension.isEmpty() ? QString() : QStringLiteral(".%1").arg(extension);
    // A caller's pattern must contain %1; without it the candidate would stay the same and the
    // loop below would not end on a taken name.
    const QString pattern = numberPattern.isEmpty() ? QStringLiteral("-%1") : numberPattern;

    auto taken = [&](const QString &name) {
        const QFileInfo info(dir + name);
        // Only the requested kind counts: a file does not block a folder name, nor a folder a file
        // name.
        return testAsFolder ? info.isDir() : info.isFile();
    };
    QString candidate = baseName + extensionPart;
    for (qint64 n = 1; taken(candidate); ++n)
        candidate = baseName + pattern.arg(n) + extensionPart;
    return candidate;
}

namespace {

QFileInfoList removableEntries(const QString &folder)
{
    QFileInfoList entries;
    const QFileInfoList all = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                         | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : all) {
        // A link is accepted whatever its target allows, because only the link is removed. Other
        // entries that cannot be both read and written are left out, so their parent folder stays
        // too.
        if (info.isSymLink() || (info.isReadable() && info.isWritable()))
            entries.append(info);
    }
    return entries;
}

} // namespace

void removeDirectoryTree(const QString &folder, bool removeFolder)
{
    // Every entry enters the work list at most once (seen), and every step
    // either drops an entry or adds unseen ones, so the walk ends even when
    // some entry refuses to go.
    QFileInfoList work = removableEntries(folder);
    QSet<QString> seen;
    for (const QFileInfo &info : qAsConst(work))
        seen.insert(info.absoluteFilePath());

    while (!work.isEmpty()) {
        const QFileInfo entry = work.last();
        const QString path = entry.absoluteFilePath();
        // isDir() follows links, so the link test comes first; a link to a folder is removed as a
        // link and its target is not entered.
        if (entry.isSymLink() || !entry.isDir()) {
            QFile::remove(path);
            work.removeLast();
            continue;
        }
        bool added = false;
        for (const QFileInfo &child : removableEntries(path)) {
            const QString childPath = child.absoluteFilePath();
            if (seen.contains(childPath))
                continue;
            seen.insert(childPath);
            work.append(child);
            added = true;
        }
        // A folder is met twice: the first visit puts its children on top of it, and once they are
        // handled the second finds nothing new and removes it. For folder d with file f the order
        // is d, f, d. rmdir() refuses a folder that still has entries.
        if (!added) {
            QDir().rmdir(path);
            work.removeLast();
        }
    }
    if (removeFolder)
        QDir().rmdir(folder);
}

void openFolderAndSelect(const QByteArray &utf8Path)
{
    QString path = QString::fromUtf8(utf8Path);
    path.replace(QLatin1String("//"), QLatin1String("/"));
    const QFileInfo info(path);
    // The application object is needed as the parent of the pending call's watcher.
    if (path.isEmpty() || !info.exists() || !QCoreApplication::instance())
        return;
    const QUrl folder = QUrl::fromLocalFile(info.absolutePath());
    // Captures the URL by value, since the D-Bus reply can arrive after this function has
    // returned.
    auto openFolder = [folder] {
        // Platforms without desktop services (offscreen, minimal) still have xdg-open.
        if (!QDesktopServices::openUrl(folder))
            QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromUtf8(folder.toEncoded())});
    };

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The interface takes URIs, not paths, hence the encoded file URL.
    call << QStringList(QString::fromUtf8(QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded())) << QString();
    // Asynchronous so that a slow or missing file manager never blocks the GUI.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [openFolder](QDBusPendingCallWatcher *w) {
        // A file manager that answers late (starting up on a busy machine) still shows the item: opening the
        // folder as well would give the user two windows.
        const QDBusError::ErrorType error = w->isError() ? w->error().type() : QDBusError::NoError;
        if (error != QDBusError::NoError && error != QDBusError::NoReply && error != QDBusError::Timeout
            && error != QDBusError::TimedOut)
            openFolder();
        // The watcher is still emitting its signal here, so it may only be deleted once control is
        // back in the event loop.
        w->deleteLater();
    });
}

// ---------------------------------------------------------------- screen and windows

QByteArray scaleFactorFromResources(const QByteArray &resources)
{
    for (const QByteArray &rawLine : resources.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (!line.startsWith("Xft.dpi:"))
            continue;
        // The first matching line decides: if its value is unusable the result is empty and later
        // lines are not tried. The negated comparison also rejects NaN.
        bool ok = false;
        const double dpi = line.mid(8).trimmed().toDouble(&ok);
        if (!ok || !(dpi > 0) || dpi > 9600)
            return QByteArray();
        // 96 dpi counts as scale 1, so "Xft.dpi: 144" gives "1.5".
        const float scale = float(dpi / 96.0);
        return QByteArray::number(double(scale), 'g', 6);
    }
    return QByteArray();
}

namespace {

// The X resource database of the display, read through libX11 loaded at run
// time so that a machine without X still starts.
QByteArray displayResources()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QByteArray();
    void *x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!x11)
        return QByteArray();
    using OpenDisplay = void *(*)(const char *);
    using ResourceString = char *(*)(void *);
    using CloseDisplay = int (*)(void *);
    auto open = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
    auto resources = reinterpret_cast<ResourceString>(dlsym(x11, "XResourceManagerString"));
    auto close = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
    QByteArray result;
    if (open && resources && close) {
        if (void *display = open(nullptr)) {
            // The string belongs to the display connection, so it is copied into the result before
            // the connection is closed.
            if (const char *text = resources(display))
                result = text;
            close(display);
        }
    }
    dlclose(x11);
    return result;
}

} // namespace

void initDpiScale()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work, so a display that gives no answer is not asked again.
    done = true;
    const QByteArray scale = scaleFactorFromResources(displayResources());
    if (!scale.isEmpty())
        qputenv("QT_SCALE_FACTOR", scale);
}

void preferRasterWindows()
{
    // A value set by the user in the environment wins; an empty one counts as set.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

void quietNetworkStatusPoll()
{
    // The longest interval a timer takes, about 24 days: a negative one would be refused with a warning each
    // time the poll is started (a recording's start is one).
    if (!qEnvironmentVariableIsSet("QT_BEARER_POLL_TIMEOUT"))
        qputenv("QT_BEARER_POLL_TIMEOUT", QByteArray::number(std::numeric_limits<int>::max()));
}

void setWindowClickThrough(QWidget *widget)
{
    if (!widget)
        return;
    // An existing native window takes the flag directly; QWidget::setWindowFlag() would hide a
    // visible widget, so it serves only before the native window exists.
    if (QWindow *window = widget->windowHandle())
        window->setFlag(Qt::WindowTransparentForInput, true);
    else
        widget->setWindowFlag(Qt::WindowTransparentForInput, true);
}

void fadeOutAndClose(QWidget *widget)
{
    if (!widget)
        return;
    // Parented to the widget, so the animation goes with it if it is destroyed during the fade.
    auto *animation = new QPropertyAnimation(widget, "windowOpacity", widget);
    animation->setDuration(400);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    // The opacity is left at 0 after closing, so a widget that is to be shown again needs it set
    // back.
    QObject::connect(animation, &QPropertyAnimation::finished, widget, &QWidget::close);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QString windowsVersionText()
{
    // Describes whichever system the program runs on, as product name followed by the kernel
    // version in brackets.
    const QString product = QSysInfo::prettyProductName();
    const QString kernel = QSysInfo::kernelVersion();
    if (product.isEmpty() && kernel.isEmpty())
        return QString();
    if (kernel.isEmpty())
        return product;
    return QStringLiteral("%1 (%2)").arg(product, kernel);
}

// ---------------------------------------------------------------- canvas geometry

void rectToCenterOffset(double x, double y, double w, double h, int canvasWidth, int canvasHeight, double &cx,
                        double &cy)
{
    // The canvas size serves only as a check here; the coordinates are fractions of the canvas.
    if (canvasWidth == 0 || canvasHeight == 0) {
        cx = cy = 0;
        return;
    }
    // Moves the origin from the canvas corner to its centre: x = 0.25 with w = 0.5 gives 0, a
    // centred rectangle.
    cx = x + w / 2 - 0.5;
    cy = y + h / 2 - 0.5;
}

void centerOffsetToRect(double cx, double cy, double w, double h, int canvasWidth, int canvasHeight, double &x,
                        double &y)
{
    if (canvasWidth == 0 || canvasHeight == 0) {
        x = y = 0;
        return;
    }
    // Exact inverse of rectToCenterOffset(): offset 0 with w = 0.5 gives x = 0.25.
    x = cx + 0.5 - w / 2;
    y = cy + 0.5 - h / 2;
}

void rectCenter(double x, double y, double w, double h, double &cx, double &cy)
{
    // Same origin for input and output, without the half-canvas shift of rectToCenterOffset();
    // centerToTopLeft() reverses it.
    cx = x + w / 2;
    cy = y + h / 2;
}

void centerToTopLeft(double cx, double cy, double w, double h, double &x, double &y)
{
    x = cx - w / 2;
    y = cy - h / 2;
}

void canvasToPixels(double x, double y, int scale, int canvasWidth, int canvasHeight, int &px, int &py)
{
    if (canvasWidth == 0 || canvasHeight == 0) {
        px = py = 0;
        return;
    }
    // A scale of 0 counts as 1, here and in pixelsToCanvas(), so the two stay inverse to each
    // other.
    const int s = scale == 0 ? 1 : scale;
    // The conversion cuts towards zero rather than rounding: 0.5 on a canvas of 1920 at scale 2
    // gives 1920.
    px = int(x * canvasWidth * s);
    py = int(y * canvasHeight * s);
}

void pixelsToCanvas(int x, int y, int scale, int canvasWidth, int canvasHeight, double &cx, double &cy)
{
    if (canvasWidth == 0 || canvasHeight == 0) {
        cx = cy = 0;
        return;
    }
    // Held as double so that the division keeps its fraction.
    const double s = scale == 0 ? 1 : scale;
    cx = double(x) / canvasWidth / s;
    cy = double(y) / canvasHeight / s;
}

double fitScalePercent(double w, double h, double targetWidth, double targetHeight, int canvasWidth,
                       int canvasHeight)
{
    if (isDoubleEqual(w, 0) || isDoubleEqual(h, 0) || targetWidth == 0 || targetHeight == 0 || canvasWidth == 0
        || canvasHeight == 0)
        return 0;
    const double pw = w * canvasWidth;
    const double ph = h * canvasHeight;
    // Picks the larger of the two ratios by cross-multiplying; the small addition sends equal
    // ratios to the width branch. A 960 x 540 rectangle against a 1280 x 1080 target has 75 and 50
    // percent, so 75 is returned.
    if (targetWidth * ph < targetHeight * pw + 0.000001)
        return pw / targetWidth * 100;
    return ph / targetHeight * 100;
}

void rescaleByPercent(double w, double h, double oldPercent, double newPercent, int canvasWidth, int canvasHeight,
                      double &outW, double &outH)
{
    // Without a usable size or canvas the input size is handed back unchanged, not zeroed.
    if (isDoubleEqual(w, 0) || isDoubleEqual(h, 0) || canvasWidth == 0 || canvasHeight == 0) {
        outW = w;
        outH = h;
        return;
    }
    // A percentage of 0 counts as 1, which avoids dividing by zero. From 100 to 150 percent, w =
    // 0.5 becomes 0.75.
    const double p = oldPercent == 0 ? 1 : oldPercent;
    const double q = newPercent == 0 ? 1 : newPercent;
    outW = w * q / p;
    outH = h * q / p;
}

int templateTypeCode(const QString &word)
{
    // Same names and order as in resourceTypeFromName(), so both give the same number for a word;
    // a change to one table has to be made in the other.
    static const char *const words[] = {"Media",      "Background", "Element",   "SplitScreen", "Text",
                                        "Filter",     "Rahmen",     "Audio",     "Animation",   "Motion",
                                        "Transition", "Regional",   "TextCombiner", "TextHeadTail"};
    for (int i = 0; i < int(sizeof words / sizeof *words); ++i)
        if (word == QLatin1String(words[i]))
            return i + 1;
    return 0;
}
