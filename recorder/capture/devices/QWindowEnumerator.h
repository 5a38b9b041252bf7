#pragma once

// The desktop's top-level windows as the recorder sees them: the windows a user may pick (enumerate), the
// windows over a rectangle and the recorder's own windows in it, top of the stack first.
//
// X11 only: the window manager's _NET_CLIENT_LIST_STACKING, or the root window's children when no manager
// runs. Without a display the lists are empty. GUI thread.

#include "recorder/capture/devices/QWndInfo.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QtGlobal>

// A window as the fast searches see it, without title or icon.
struct EnumeratedWindow
{
    quint64 id = 0;
    qint64 processId = 0; // _NET_WM_PID; a child window without one gets its parent's
    bool visible = false; // mapped and viewable
    QRect frameRect;      // root coordinates, device pixels
};

class QWindowEnumerator : public QObject
{
    Q_OBJECT
public:
    // Skip flags: windows an enumeration ignores.
    enum SkipFlag {
        SkipDesktop = 0x01,       // desktop type
        SkipOwnProcess = 0x02,    // of this process
        SkipMinimised = 0x04,     // _NET_WM_STATE_HIDDEN
        SkipInvisible = 0x08,     // not mapped, unless minimised
        SkipDisabled = 0x10,      // never applies here
        SkipChild = 0x20,         // never applies here
        SkipClickThrough = 0x40,  // an empty input shape
        SkipToolWindow = 0x80,    // dock and utility types
    };
    enum { DefaultSkipFlags = 0xFB };

    explicit QWindowEnumerator(QObject *parent = nullptr);
    ~QWindowEnumerator() override;

    void setSkipFlags(int flags) { m_skipFlags = flags; }
    int skipFlags() const { return m_skipFlags; }
    // New records of the listed windows, the topmost first; the caller owns them.
    QList<QWndInfo *> enumerate();
    // Windows not ignored under the skip flags whose frame rectangle (logical pixels) meets rect.
    QList<qint64> windowsOverlapping(const QRect &rect) const;
    // This process's viewable, not minimised windows meeting rect; empty unless flags hold 0x02.
    QList<qint64> ownWindowsInRect(const QRect &rect, int flags) const;
    void clear();

    // The picture shown for a window without a live thumbnail, scaled (ignoring the ratio) to the size.
    void setDefaultImage(const QString &path);
    void setDefaultImageSize(const QSize &size);
    QImage defaultImage() const { return m_defaultImage; }

    // True when flags ignore the window.
    static bool isIgnored(quint32 window, int flags);

    // Top-level windows, the topmost first, for searches by point.
    static QList<EnumeratedWindow> topLevelWindows();
    // The direct children of a window, the topmost first; processId is inherited from parentProcessId when
    // the child names none.
    static QList<EnumeratedWindow> childWindows(quint64 parent, qint64 parentProcessId = 0);
    // False without an X display.
    static bool isAvailable();

private:
    void scaleDefaultImage();

    int m_skipFlags = DefaultSkipFlags;
    QList<QWndInfo *> m_windows;
    QImage m_defaultImage;
    QSize m_defaultImageSize;
};
