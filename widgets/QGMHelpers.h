#pragma once

#include <QByteArray>
#include <QPalette>
#include <QString>
#include <QTime>

class QDomElement;
class QFont;
class QWidget;

// Small helpers shared by both programs. None keeps state beyond the caches
// noted below; all run on the calling thread.

// Time and numbers.
QTime microsecondsToTime(qint64 microseconds); // invalid from 24 hours on
qint64 timeToMicroseconds(const QTime &time);
bool isDoubleEqual(double a, double b); // |a - b| < 0.000001
void sleepMicroseconds(qint64 microseconds); // whole milliseconds

// Texts.
QString sizeText(qint64 bytes);            // 1024-based, "T" above 2^40
QString libraryFileSizeText(qint64 bytes); // "0B", no T unit
QString bitrateText(quint32 bitsPerSecond); // 1000-based
QString toolTipHtml(const QString &title, const QString &body);
QString md5Hex(const QString &text);
int resourceTypeFromName(const QString &name);
// The library category code of a category type word: "Media" 1 ... "TextHeadTail" 14; any other text 0.
int templateTypeCode(const QString &word);
QString attributeOr(const QDomElement &element, const QString &name, const QString &defaultValue);
QString wrapTextToPixelWidth(const QString &text, const QFont &font, int maximumWidth);

// Tahoma at a pixel size, the face every window of both programs uses; a null widget is ignored.
void setTahomaPixelFont(QWidget *widget, int pixelSize);
// One colour role of a widget's palette, with the text colour the widget shows when disabled.
void setPaletteRoleColor(QWidget *widget, QPalette::ColorRole role, const QColor &color, const QColor &disabledText);

// Files and folders. Paths come back with '/' separators: backslashes from
// older stored paths become slashes and doubled separators single ones; a
// path that started with two separators keeps them.
void normalizeNativePath(QString &path);
QString applicationDirCached();
QString appFilePath(const QString &relativePath = QString());
// The program's folder below a per-user base folder, created when missing;
// the base itself when it cannot be created. Empty words default to the
// application information's product title and sub-folder name.
QString userTempPath(const QString &first = QString(), const QString &second = QString());
QString userDocumentsPath(const QString &first = QString(), const QString &second = QString());
QString userAppDataPath(const QString &first = QString(), const QString &second = QString());
// Logs and other program-wide data: kept per user as well, never in a folder
// that all users share.
QString commonAppDataPath(const QString &first = QString(), const QString &second = QString());
QString uniqueFileName(const QString &folder, const QString &baseName, const QString &extension = QString(),
                       const QString &numberPattern = QString(), bool testAsFolder = false);
// Deletes everything below folder that the program may read and write,
// then the folder itself when asked. Always ends, also when an entry cannot
// be removed; symbolic links are removed, never followed.
void removeDirectoryTree(const QString &folder, bool removeFolder);
// Shows the file selected in the desktop's file manager, or opens its folder.
void openFolderAndSelect(const QByteArray &utf8Path);

// Screen and windows.
// Call first thing in main, before the application object exists: puts the
// desktop's scale factor into QT_SCALE_FACTOR. Runs once per process.
void initDpiScale();
// Call next to initDpiScale: neither program draws with OpenGL, so the X11
// plug-in is kept from loading the GL driver stack with the first window,
// which costs a few hundred milliseconds of start-up. A value the user set
// is kept; the message centre's web view renders in software either way.
void preferRasterWindows();
// Call next to initDpiScale: Qt's network status poll wakes the program every
// ten seconds for its whole life, and nothing here reads that status (each
// wake-up also redraws a still preview). A value the user set is kept.
void quietNetworkStatusPoll();
// The scale factor text for an X resource database, or empty when it sets no
// usable Xft.dpi.
QByteArray scaleFactorFromResources(const QByteArray &resources);
void setWindowClickThrough(QWidget *widget);
void fadeOutAndClose(QWidget *widget);
// The operating system's name and kernel version; empty when unknown.
QString windowsVersionText();

// Canvas geometry: positions and sizes as fractions of the canvas.
void rectToCenterOffset(double x, double y, double w, double h, int canvasWidth, int canvasHeight, double &cx,
                        double &cy);
void centerOffsetToRect(double cx, double cy, double w, double h, int canvasWidth, int canvasHeight, double &x,
                        double &y);
void rectCenter(double x, double y, double w, double h, double &cx, double &cy);
void centerToTopLeft(double cx, double cy, double w, double h, double &x, double &y);
void canvasToPixels(double x, double y, int scale, int canvasWidth, int canvasHeight, int &px, int &py);
void pixelsToCanvas(int x, int y, int scale, int canvasWidth, int canvasHeight, double &cx, double &cy);
double fitScalePercent(double w, double h, double targetWidth, double targetHeight, int canvasWidth,
                       int canvasHeight);
void rescaleByPercent(double w, double h, double oldPercent, double newPercent, int canvasWidth, int canvasHeight,
                      double &outW, double &outH);
