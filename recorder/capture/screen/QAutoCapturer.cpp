/*
 * Forwards a recording's target, window lists and frame requests to one current capturer out of a
 * short list in order of preference. setCaptureTarget() stores the target, lets selectCapturer()
 * choose, hands the target over and has ensureUsable() swap in another capturer if that one cannot
 * serve it. capture() repeats the last check, so the current capturer can change between frames.
 * The window lists reach only the capturer that is current at the time, so they belong after
 * setCaptureTarget().
 */
#include "recorder/capture/screen/QAutoCapturer.h"

#include "recorder/capture/screen/QCompositeCapturer.h"
#include "recorder/capture/screen/QPlainCapturer.h"

QAutoCapturer::QAutoCapturer(QObject *parent) : QObject(parent)
{
    // Kind 1 goes first, so it is the starting capturer whenever it initialises; otherwise kind 0
    // moves to the head.
    for (int kind : {1, 0}) {
        if (QBaseCapturer *capturer = createCapturer(kind, this))
            m_capturers.append(capturer);
    }
    m_current = m_capturers.value(0, nullptr);
}

QAutoCapturer::~QAutoCapturer() = default;

QBaseCapturer *QAutoCapturer::createCapturer(int kind, QObject *parent)
{
    QBaseCapturer *capturer = nullptr;
    if (kind == 1)
        capturer = new QCompositeCapturer(parent);
    else if (kind == 0)
        capturer = new QPlainCapturer(parent);
    if (capturer && !capturer->initialize()) {
        // The parent would otherwise keep the failed object until its own destruction.
        delete capturer;
        capturer = nullptr;
    }
    return capturer;
}

void QAutoCapturer::setScreenRect(const QRect &rect)
{
    if (m_current)
        m_current->setScreenRect(rect);
}

void QAutoCapturer::selectCapturer()
{
    // The composite capturer serves windows on any screen, so there is no screen test; a region keeps the
    // current capturer and, when that cannot serve it, the fallback below finds one that can.
    if (m_windowId == 0)
        return;
    for (QBaseCapturer *capturer : qAsConst(m_capturers)) {
        if (capturer->isPrimaryScreenCapturer() == 1) {
            m_current = capturer;
            return;
        }
    }
}

bool QAutoCapturer::ensureUsable()
{
    if (!m_current)
        return false;
    // A candidate's first answer still reflects its earlier target, so the loop condition asks
    // again once it has the present one. For a region with [composite, plain], composite turns
    // unusable, i = 0 is skipped as the current one and i = 1 tries plain.
    for (int i = 0; i < m_capturers.size() && !m_current->isUsable(); ++i) {
        QBaseCapturer *candidate = m_capturers.at(i);
        if (candidate == m_current || !candidate->isUsable())
            continue;
        m_current = candidate;
        m_current->setCaptureTarget(m_windowId, m_captureRect);
    }
    return m_current->isUsable();
}

bool QAutoCapturer::setCaptureTarget(qint64 windowId, const QRect &rect)
{
    m_windowId = windowId;
    m_captureRect = rect;
    selectCapturer();
    if (!m_current)
        return false;
    m_current->setCaptureTarget(windowId, rect);
    return ensureUsable();
}

bool QAutoCapturer::setExcludeWindows(const QList<qint64> &windows, bool apply)
{
    return m_current ? m_current->setExcludeWindows(windows, apply) : false;
}

void QAutoCapturer::setKeepWindows(const QList<qint64> &windows)
{
    if (m_current)
        m_current->setKeepWindows(windows);
}

void QAutoCapturer::setOpaquePixels(bool opaque)
{
    for (QBaseCapturer *capturer : qAsConst(m_capturers))
        capturer->setOpaquePixels(opaque);
}

QImage QAutoCapturer::capture()
{
    if (m_capturers.isEmpty() || !m_current)
        return QImage();
    ensureUsable();
    return m_current->capture();
}

bool QAutoCapturer::screenCoversTarget() const
{
    return !m_current || m_current->screenCoversTarget();
}
