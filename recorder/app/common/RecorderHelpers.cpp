/*
 * Holds free functions the recorder shares: its folders, size texts, placing of rectangles and
 * windows, drawing the mouse cursor into a picture, and small system requests. The folder settings
 * live in strings of this unit that the setters fill and the getters return; one that was not set
 * reads as empty, and only the resource folder then has a default.
 */
#include "recorder/app/common/RecorderHelpers.h"

#include "platform/system/FolderCheck.h"
#include "platform/system/PowerCommands.h"
#include "platform/system/X11Window.h"
#include "widgets/QGMHelpers.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QWidget>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

const char *const RecorderTitle = "Quorvel Recorder";

namespace {

QString g_resDirOverride;
QString g_optionsOutputFolder;
QString g_snapshotFolder;
QString g_defaultRecordFolder;

QString titleFolder(const QString &base)
{
    return QStringLiteral("%1/%2").arg(base, QLatin1String(RecorderTitle));
}

// The folder, created when missing; the fallback when it cannot be.
QString ensureFolder(const QString &folder, const QString &fallback)
{
    // mkpath() also succeeds for a folder that already exists, so the fallback is used only when
    // creation fails.
    return QDir().mkpath(folder) ? folder : fallback;
}

} // namespace

QString recorderResDir()
{
    if (!g_resDirOverride.isEmpty())
        return g_resDirOverride;
    return applicationDirCached() + QStringLiteral("/recorder_res");
}

void setRecorderResDir(const QString &folder)
{
    g_resDirOverride = folder;
    // Paths are appended with a leading slash, so trailing ones are cut: "/opt/res//" becomes
    // "/opt/res", while "/" alone stays.
    while (g_resDirOverride.endsWith(QLatin1Char('/')) && g_resDirOverride.size() > 1)
        g_resDirOverride.chop(1);
}

QString recorderDataDir()
{
    // The generic location carries no application name, so the title is added as a folder of its
    // own.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return ensureFolder(titleFolder(base), base);
}

QString recorderTempDir()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return ensureFolder(titleFolder(base), base);
}

QString recorderDocumentsDir()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return ensureFolder(titleFolder(base), base);
}

void setOptionsOutputFolder(const QString &folder) { g_optionsOutputFolder = folder; }
QString optionsOutputFolder() { return g_optionsOutputFolder; }
void setSnapshotFolderText(const QString &folder) { g_snapshotFolder = folder; }
QString snapshotFolderText() { return g_snapshotFolder; }
void setDefaultRecordFolder(const QString &folder) { g_defaultRecordFolder = folder; }
QString defaultRecordFolder() { return g_defaultRecordFolder; }

QString sizeToText(quint64 bytes)
{
    // The limits are exclusive: 1024 reads "1024 B" and 1025 reads "1.00 KB". byteSizeText()
    // changes unit at the limit itself, so there 1024 already reads "1.00 KB".
    if (bytes > 1073741824ull)
        return QString::asprintf("%.2f GB", double(bytes) / 1073741824.0);
    if (bytes > 1048576ull)
        return QString::asprintf("%.2f MB", double(bytes) / 1048576.0);
    if (bytes > 1024ull)
        return QString::asprintf("%.2f KB", double(bytes) / 1024.0);
    return QStringLiteral("%1 B").arg(bytes);
}

QString byteSizeText(quint64 bytes)
{
    const double kb = 1024.0;
    const double b = double(bytes);
    if (bytes < 1024ull)
        return QStringLiteral("%1 B").arg(bytes);
    if (b < kb * kb)
        return QStringLiteral("%1 KB").arg(b / kb, 0, 'f', 2);
    if (b < kb * kb * kb)
        return QStringLiteral("%1 MB").arg(b / (kb * kb), 0, 'f', 2);
    if (b < kb * kb * kb * kb)
        return QStringLiteral("%1 GB").arg(b / (kb * kb * kb), 0, 'f', 2);
    return QStringLiteral("%1 T").arg(b / (kb * kb * kb * kb), 0, 'f', 2);
}

qint64 parseSizeText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    // Exactly one space is expected, between number and unit; anything else gives 0.
    if (parts.size() != 2)
        return 0;
    qint64 unit = 0;
    if (parts[1] == QLatin1String("B"))
        unit = 1;
    else if (parts[1] == QLatin1String("KB"))
        unit = 1024;
    else if (parts[1] == QLatin1String("MB"))
        unit = 1048576;
    else if (parts[1] == QLatin1String("GB"))
        unit = 1073741824;
    // Two decimals do not hold every size: 1536 comes back exactly from "1.50 KB", but 1500 reads
    // "1.46 KB" and comes back as 1495.
    return qint64(parts[0].toDouble() * double(unit));
}

QString snapshotFilePath(const QString &folder, const QString &prefix, const QString &format)
{
    if (folder.isEmpty())
        return QString();
    // The milliseconds keep the names of snapshots taken within one second apart.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    const QString suffix = format.isEmpty() ? QStringLiteral("PNG") : format;
    const QString name = QStringLiteral("%1_%2.%3")
                             .arg(prefix.isEmpty() ? QStringLiteral("Snapshot") : prefix, stamp, suffix.toLower());
    QDir().mkpath(folder);
    QString path = QStringLiteral("%1/%2").arg(folder, name);
    normalizeNativePath(path);
    return path;
}

QRect fitRectInSize(const QRect &source, const QSize &frame)
{
    const qint64 fw = frame.width(), fh = frame.height();
    const qint64 sw = source.width(), sh = source.height();
    if (fw <= 0 || fh <= 0 || sw <= 0 || sh <= 0)
        return QRect();
    int width = 0, height = 0;
    // Compares the proportions by cross-multiplying, in 64 bits so that large sizes do not
    // overflow. It holds when the frame is the wider of the two, and the height is then filled: a
    // 400 x 300 source in 1920 x 1080 gives 432000 < 576000, so the result is 1440 x 1080 at x
    // 240.
    if (fh * sw < fw * sh) {
        height = int(fh);
        width = int(double(fh) * double(sw) / double(sh) + 0.5);
    } else {
        width = int(fw);
        height = int(double(fw) * double(sh) / double(sw) + 0.5);
    }
    return QRect(int((fw - width) / 2), int((fh - height) / 2), width, height);
}

void centerOver(QWidget *widget, QWidget *other)
{
    if (!widget || !other)
        return;
    // Both positions are taken as they are, so the two widgets have to share a coordinate system:
    // two top-level windows, or children of one parent.
    widget->move(other->x() + (other->width() - widget->width()) / 2,
                 other->y() + (other->height() - widget->height()) / 2);
}

QRect screenRectAt(const QPoint &point)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(point))
            return screen->geometry();
    }
    return QRect();
}

void keepOnScreen(QWidget *widget)
{
    if (!widget)
        return;
    // The screen under the widget's centre decides; when the centre lies on no screen, the widget
    // stays where it is.
    const QRect screen = screenRectAt(widget->geometry().center());
    if (screen.isNull())
        return;
    QRect placed = widget->geometry();
    // On a screen from x 0 to 1919 a 400 px wide widget is kept between 0 and 1519. For a widget
    // wider than the screen, qMax stops the upper limit from falling below the lower one, and it
    // starts at the left edge.
    placed.moveLeft(qBound(screen.left(), placed.left(), qMax(screen.left(), screen.right() - placed.width())));
    placed.moveTop(qBound(screen.top(), placed.top(), qMax(screen.top(), screen.bottom() - placed.height())));
    widget->move(placed.topLeft());
}

void setWindowTopMost(QWidget *widget, bool topMost)
{
    if (!widget)
        return;
    if (!widget->isVisible()) {
        // Qt puts the state on the window as it maps it.
        widget->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
        // A hidden widget is shown by this call even when topMost is false.
        widget->show();
        return;
    }
    // Changing the Qt flag of a shown window would unmap and map it again, and the window manager drops
    // requests for a window it is not managing: ask it directly.
    x11SetWindowAbove(quint64(widget->winId()), topMost);
}

// Cuts the side and bottom borders off the framed window but keeps the title bar, taking the
// bottom border to be as thick as a side one. A client of 800 x 600 at (100, 130) with margins of
// 30 on top and 5 elsewhere gives 800 x 630 at (100, 100).
QRect windowFrameRectOf(const QRect &client, const QMargins &frame)
{
    const QRect outer = client.marginsAdded(frame);
    const int border = client.isEmpty() ? 0 : (outer.width() - client.width()) / 2;
    return QRect(outer.left() + border, outer.top(), outer.width() - 2 * border, outer.height() - border);
}

QRect windowRectOf(qint64 windowId)
{
    X11WindowGeometry geometry;
    if (windowId == 0 || !x11WindowGeometry(quint64(windowId), &geometry))
        return QRect();
    const QRect device = windowFrameRectOf(geometry.client, geometry.frame);
    // X11 geometry is in device pixels and Qt's in logical ones: at a ratio of 1.5, 301 becomes
    // 201.
    const double ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    const auto scaled = [ratio](int value) { return int(value / ratio + 0.5); };
    return QRect(scaled(device.x()), scaled(device.y()), scaled(device.width()), scaled(device.height()));
}

bool drawCursorOnImage(QImage &picture, const QImage &cursor, const QPoint &hotSpot, const QPoint &position)
{
    if (picture.isNull() || cursor.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return false;
    // The loop below reads and writes whole 32-bit pixels, so other formats are converted first.
    // This replaces the caller's picture, even when the cursor then turns out to lie outside it.
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    // The blending needs colours that are not premultiplied by their alpha.
    const QImage source = cursor.convertToFormat(QImage::Format_ARGB32);
    // The hot spot is the cursor pixel that has to land on the position, so the cursor's corner
    // lies that far up and to the left.
    const QPoint target = position - hotSpot;
    const QRect area = QRect(target, source.size()).intersected(picture.rect());
    if (area.isEmpty())
        return false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *destination = reinterpret_cast<QRgb *>(picture.scanLine(y));
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y - target.y()));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = line[x - target.x()];
            const int alpha = qAlpha(c);
            if (alpha == 0)
                continue;
            // Opaque pixels are copied because the shift below divides by 256: blending 255 over 0
            // at alpha 255 would give 254.
            if (alpha == 255) {
                destination[x] = c | 0xff000000u;
                continue;
            }
            const QRgb d = destination[x];
            const auto blend = [alpha](int dc, int cc) { return dc + (((cc - dc) * alpha) >> 8); };
            destination[x] = qRgb(blend(qRed(d), qRed(c)), blend(qGreen(d), qGreen(c)), blend(qBlue(d), qBlue(c)));
        }
    }
    return true;
}

bool drawCurrentCursor(QImage &picture, int x, int y)
{
    QImage cursor;
    QPoint hotSpot;
    if (!x11CursorImage(&cursor, &hotSpot))
        return false;
    return drawCursorOnImage(picture, cursor, hotSpot, QPoint(x, y));
}

quint64 currentTimeMicros()
{
    timespec now{};
    // The monotonic clock does not jump when the system time is set; its values serve for
    // measuring intervals, not as a time of day.
    clock_gettime(CLOCK_MONOTONIC, &now);
    return quint64(now.tv_sec) * 1000000ull + quint64(now.tv_nsec) / 1000ull;
}

void shutDownNow()
{
    // A failed request is only logged; the caller is not told.
    if (!sendPowerCommand(PowerCommand::PowerOff))
        qWarning() << "The power-off request could not be sent to the login manager";
}

void sleepNow()
{
    if (!sendPowerCommand(PowerCommand::Suspend))
        qWarning() << "The sleep request could not be sent to the login manager";
}

namespace recorder {

bool isFolderWritable(const QString &folder)
{
    qDebug() << "Write test of" << folder;
    // Only an error code of 0 counts as writable.
    return folderWriteError(folder, QLatin1String(RecorderTitle) + QStringLiteral(".txt")) == 0;
}

} // namespace recorder
