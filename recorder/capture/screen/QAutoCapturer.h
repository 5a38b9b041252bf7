#pragma once

// The capturer a recording session asks for its frames. It owns the capturers that work on this display,
// [composite, plain] (or [plain] without the Composite extension), and picks per target: a window target
// goes to the composite capturer, which leaves every other window out; a region, or a window the composite
// capturer cannot serve, falls back to the plain capturer, which copies the screen as shown.
//
// Usage: setCaptureTarget(window or 0, rect); setKeepWindows; setExcludeWindows(list, false), whose false
// answer means the listed windows will be in the picture; then capture() per frame (null: skip the frame).
// GUI thread only.

#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>

class QBaseCapturer;

class QAutoCapturer : public QObject
{
    Q_OBJECT
public:
    explicit QAutoCapturer(QObject *parent = nullptr);
    ~QAutoCapturer() override;

    // Kind 1: the composite capturer, kind 0: the plain one; null for other kinds or when it cannot
    // initialise on this display.
    static QBaseCapturer *createCapturer(int kind, QObject *parent = nullptr);

    void setScreenRect(const QRect &rect);
    // True when a usable capturer serves the target.
    bool setCaptureTarget(qint64 windowId, const QRect &rect);
    // The current capturer's answer; false without one.
    bool setExcludeWindows(const QList<qint64> &windows, bool apply);
    void setKeepWindows(const QList<qint64> &windows);
    // For every capturer (QBaseCapturer::setOpaquePixels).
    void setOpaquePixels(bool opaque);
    // Null without a capturer; otherwise the frame of a usable capturer.
    QImage capture();
    // The current capturer's (QBaseCapturer::screenCoversTarget); true without one.
    bool screenCoversTarget() const;

    QBaseCapturer *currentCapturer() const { return m_current; }
    QList<QBaseCapturer *> capturers() const { return m_capturers; }

private:
    void selectCapturer();
    bool ensureUsable();

    QBaseCapturer *m_current = nullptr;
    QList<QBaseCapturer *> m_capturers;
    qint64 m_windowId = 0;
    QRect m_captureRect;
};
