#pragma once

// Free helpers every recorder window and the recording session share: the recorder's folders, size and
// snapshot file texts, geometry on the desktop, the drawn cursor, timing, the power commands and a folder
// write test. Paths use "/" separators. GUI thread, except currentTimeMicros and the pure text and
// geometry helpers, which any thread may call.

#include <QRect>
#include <QSize>
#include <QString>
#include <QtGlobal>

class QImage;
class QMargins;
class QPoint;
class QWidget;

// The product title that names the recorder's folders and files.
extern const char *const RecorderTitle; // "Quorvel Recorder"

// Folders.
// The application folder (cached on the first call) + "/recorder_res": the prefix of every image, cursor,
// font and profile path of the recorder.
QString recorderResDir();
// Points recorderResDir at another folder (an empty path returns to the default); for programs that run
// outside the installation folder, such as tests and tools.
void setRecorderResDir(const QString &folder);
// The per-user data folder "Quorvel Recorder" (settings and history files), created when missing; the base
// folder when it cannot be created.
QString recorderDataDir();
// The recorder's temporary folder, created with its parents. It lives in the user's cache folder, never in
// the shared /tmp, where another user could plant files or links under the fixed name.
QString recorderTempDir();
QString recorderDocumentsDir();

// Process-wide folder texts set by the options and the main window (GUI thread).
void setOptionsOutputFolder(const QString &folder);
QString optionsOutputFolder();
void setSnapshotFolderText(const QString &folder);
QString snapshotFolderText();
void setDefaultRecordFolder(const QString &folder);
QString defaultRecordFolder();

// Texts.
// "%.2f GB" above 2^30 bytes, "MB" above 2^20, "KB" above 1024, else "%d B".
QString sizeToText(quint64 bytes);
// Below 1024 "%1 B" with the whole number, then "%1 KB", "MB", "GB" below the next unit and "%1 T" above,
// each with two decimals.
QString byteSizeText(quint64 bytes);
// The number and unit of a size text ("1.50 MB"); 0 for anything else.
qint64 parseSizeText(const QString &text);
// folder/prefix_yyyyMMddhhmmsszzz.format (prefix "Snapshot" and format "png" when empty); creates the folder.
// Empty for an empty folder.
QString snapshotFilePath(const QString &folder, const QString &prefix, const QString &format);

// Geometry.
// The source's aspect fitted into a frame of the given size and centred in it; null for an empty frame or
// a source with a side of 0.
QRect fitRectInSize(const QRect &source, const QSize &frame);
// Centres widget over other (no-op when either is null).
void centerOver(QWidget *widget, QWidget *other);
// The first screen whose geometry contains the point; null when none does.
QRect screenRectAt(const QPoint &point);
// Moves a window that sticks out of the screen under its centre back inside it (no-op off every screen).
void keepOnScreen(QWidget *widget);
// Keeps the window above others through the window manager (adds or removes _NET_WM_STATE_ABOVE).
void setWindowTopMost(QWidget *widget, bool topMost);
// A top-level window's rectangle without its side and bottom borders but with its title bar, in logical
// pixels; the restored rectangle for a minimised window; null for 0 or a window that does not exist.
QRect windowRectOf(qint64 windowId);
// That rectangle in device pixels for a client area and the window manager's decoration around it.
QRect windowFrameRectOf(const QRect &client, const QMargins &frame);

// The drawn cursor.
// Blends an ARGB32 cursor picture (premultiplied or not, see below) into picture with its hot spot at
// position. False for a null picture or cursor, or when no part of the cursor lies inside the picture.
bool drawCursorOnImage(QImage &picture, const QImage &cursor, const QPoint &hotSpot, const QPoint &position);
// Draws the current mouse cursor with its hot spot at (x, y); false when the cursor image cannot be read.
// The X server tells no hidden state, so a cursor is always drawn when one can be read.
bool drawCurrentCursor(QImage &picture, int x, int y);

// Timing: microseconds on the monotonic clock.
quint64 currentTimeMicros();

// Power commands through the login manager; nothing runs a shell.
void shutDownNow();
void sleepNow();

// True when a new file can be created in folder (ending with "/"). The probe is a new file created
// exclusively under a name not in use, so no existing file is ever opened or removed.
namespace recorder {
bool isFolderWritable(const QString &folder);
}
