#pragma once

// The screen capturers of a recording: each grabs one RGB32 picture (rows top-down) per call for a target,
// either a region of the desktop or a window. QAutoCapturer picks the capturer that serves a target:
// QCompositeCapturer for windows, QPlainCapturer for everything else.
//
// Window identifiers are X11 client windows widened to qint64, 0 for none. Rectangles are in device pixels.
// GUI thread only.

#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QtGlobal>

class QBaseCapturer : public QObject
{
    Q_OBJECT
public:
    explicit QBaseCapturer(QObject *parent = nullptr);

    virtual bool initialize();
    virtual bool isUsable() const;
    // Windows that must not appear in the picture. True when the capturer keeps them out (or none of them is
    // in the picture); apply is accepted for callers that hand over the list before a frame.
    virtual bool setExcludeWindows(const QList<qint64> &windows, bool apply);
    // Windows that must stay visible where the capturer would otherwise leave them out.
    virtual void setKeepWindows(const QList<qint64> &windows);
    // windowId 0: rect is a region of the desktop. Otherwise rect is the part of the window to record,
    // relative to its frame rectangle's top-left (an invalid rectangle: the whole window).
    virtual bool setCaptureTarget(qint64 windowId, const QRect &rect);
    virtual void setExcludeCursor(bool exclude);
    // False: the caller reads only the colour channels and is done with each picture before the next capture, so
    // a picture may be the X server's shared memory itself, the fourth byte of a pixel as the server keeps it (not
    // 0xff), which spares a copy of every picture. True by default.
    void setOpaquePixels(bool opaque) { m_opaquePixels = opaque; }
    virtual bool excludeCursor() const;
    // A null picture: no frame this time.
    virtual QImage capture() = 0;
    // False while the screen no longer covers the whole region recorded (it was made smaller since the target
    // was set), as of the last capture: its pictures keep their size, black where the screen does not reach.
    virtual bool screenCoversTarget() const { return true; }

    void setScreenRect(const QRect &rect) { m_screenRect = rect; }
    QRect screenRect() const { return m_screenRect; }
    // 1 for the capturer preferred for window targets, 0 otherwise.
    int isPrimaryScreenCapturer() const { return m_primaryScreenOnly; }

    qint64 windowId() const { return m_windowId; }
    QRect captureRect() const { return m_captureRect; }
    QList<qint64> excludeWindows() const { return m_excludeWindows; }
    QList<qint64> keepWindows() const { return m_keepWindows; }

protected:
    qint64 m_windowId = 0;
    QRect m_captureRect;
    bool m_usable = false;
    QList<qint64> m_excludeWindows;
    QList<qint64> m_keepWindows;
    bool m_excludeCursor = false;
    bool m_opaquePixels = true;
    QRect m_screenRect;
    int m_primaryScreenOnly = 0;
};
