/*
 * Holds the settings the capturers share, with defaults that merely store what they are given; the
 * picture comes from a subclass's capture(). m_usable starts false and nothing here raises it, so
 * a subclass must do so before isUsable() lets QAutoCapturer fall back to it.
 */
#include "recorder/capture/screen/QBaseCapturer.h"

#include <QGuiApplication>
#include <QScreen>

QBaseCapturer::QBaseCapturer(QObject *parent) : QObject(parent)
{
    if (QScreen *primary = QGuiApplication::primaryScreen())
        m_screenRect = primary->geometry();
}

bool QBaseCapturer::initialize()
{
    return true;
}

bool QBaseCapturer::isUsable() const
{
    return m_usable;
}

bool QBaseCapturer::setExcludeWindows(const QList<qint64> &windows, bool)
{
    m_excludeWindows = windows;
    return true;
}

void QBaseCapturer::setKeepWindows(const QList<qint64> &windows)
{
    m_keepWindows = windows;
}

bool QBaseCapturer::setCaptureTarget(qint64 windowId, const QRect &rect)
{
    m_windowId = windowId;
    m_captureRect = rect;
    return true;
}

void QBaseCapturer::setExcludeCursor(bool exclude)
{
    m_excludeCursor = exclude;
}

bool QBaseCapturer::excludeCursor() const
{
    return m_excludeCursor;
}
