// The recording session's timer ticks: the picture of every frame tick, the recorded time and the sound wave.

#include "recorder/capture/QRecordObject.h"

#include "platform/system/X11Window.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/camera/CapturePictures.h"
#include "recorder/capture/camera/QRecordCameraObject.h"
#include "recorder/capture/devices/CurrentScreen.h"
#include "recorder/capture/devices/X11Connection.h"
#include "recorder/capture/screen/QAutoCapturer.h"
#include "recorder/capture/screen/QCursorEffectPainter.h"
#include "recorder/settings/QRecordAreaInfo.h"
#include "recorder/settings/RecorderSettings.h"
#include "recorder/watermark/QWatermarkPainter.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

#include <cstdlib>

namespace {

// The frame timer's period (see QRecordObject.cpp), and how long before a slot's time its picture may be taken.
constexpr double FrameIntervalUs = 10000;
constexpr double FrameLeadUs = 5000;

qreal pixelRatio()
{
    return qApp ? qApp->devicePixelRatio() : 1.0;
}

// Mapped and shown: a withdrawn or iconified client window is unmapped.
bool isWindowViewable(qint64 windowId)
{
    xcb_connection_t *connection = devicesConnection();
    if (!connection || windowId <= 0)
        return false;
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, xcb_window_t(windowId)), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

} // namespace

void QRecordObject::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == m_frameTimerId)
        frameTick();
    else if (id == m_timeTimerId)
        timeTick();
    else if (id == m_waveTimerId)
        waveTick();
    else
        QObject::timerEvent(event);
}

qint64 QRecordObject::frameSlotNow() const
{
    const quint64 t = vlRecorderRecordedTime(m_recorder);
    if (!t || m_frameRateNum <= 0)
        return -1;
    // The slot the engine gives a picture arriving now: its time in frame periods, rounded to the nearest.
    return qint64((double(t) * m_frameRateNum / m_frameRateDen + 500000.0) / 1000000.0);
}

bool QRecordObject::frameDue() const
{
    if (m_lastPushedSlot < 0 || m_frameRateNum <= 0)
        return true;
    const double t = double(vlRecorderRecordedTime(m_recorder));
    const double period = 1e6 * m_frameRateDen / m_frameRateNum;
    // The next slot's picture is taken about at the slot's own time, so that the time the engine gives it (its
    // arrival to the nearest slot) is the time it shows; a picture taken half a slot early would show the
    // screen that much late.
    if (t <= 0 || t < double(m_lastPushedSlot + 1) * period - FrameLeadUs)
        return false;
    const qint64 slot = qint64(t / period + 0.5);
    if (slot <= m_lastPushedSlot)
        return false;
    // Pictures keep their distance: one taken late in its slot is not followed at once by the next (which
    // would show next to nothing new), unless waiting for the next tick would leave this slot empty.
    return t - double(m_lastPushedTime) >= 0.6 * period || t + FrameIntervalUs >= (double(slot) + 0.5) * period;
}

void QRecordObject::frameTick()
{
    if (!frameDue())
        return;
    const bool follow = m_recordMode == GameMode || m_recordMode == WindowMode;
    int x = m_captureX, y = m_captureY, w = m_captureWidth, h = m_captureHeight;
    if (follow) {
        if (!targetWindowRect(x, y, w, h)) {
            emit emitAccidentStop();
            return;
        }
        const QRect now(x, y, w, h);
        if (now != m_windowRect) {
            m_windowRect = now;
            const QRect s = currentScreenRect();
            const qreal r = pixelRatio();
            emit emitWindowRectChanged(QRect(int((x - s.x()) / r), int((y - s.y()) / r), int(w / r), int(h / r)));
        }
    }

    m_capturer->setExcludeWindows(exclusionList(), false);
    const QImage captured = m_capturer->capture();
    if (captured.isNull())
        return;

    const QSize recorded = follow ? QSize(m_captureWidth, m_captureHeight) : captured.size();
    QImage view;
    if (captured.size() == recorded && captured.format() == QImage::Format_RGB32) {
        // The capturers draw their whole picture anew at every capture and nothing else holds it: the frame is
        // drawn on in the capturer's own buffer, through a view of it, and copied only by the engine.
        view = QImage(const_cast<uchar *>(captured.constBits()), captured.width(), captured.height(),
                      captured.bytesPerLine(), QImage::Format_RGB32);
    } else {
        // The recorded size stays the one fixed at the start: cut at the right and bottom, or padded black. The
        // picture is kept from tick to tick: a fresh frame-sized buffer for every tick costs more than the fill.
        if (m_frame.size() != recorded || m_frame.format() != QImage::Format_RGB32)
            m_frame = QImage(recorded, QImage::Format_RGB32);
        m_frame.fill(Qt::black);
        QPainter painter(&m_frame);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, captured);
    }
    QImage &picture = view.isNull() ? m_frame : view;

    drawCameraOverlay(picture);
    // A watermark without text or picture draws nothing: the frame is not even touched then.
    const WatermarkSettings *watermark = RecorderSettings::getInstance()->watermark;
    if (m_watermarkPainter && watermark && (!watermark->text.text.isEmpty() || !watermark->image.imagePath.isEmpty())) {
        m_watermarkPainter->setTargetImage(&picture);
        m_watermarkPainter->OnDrawWatermarkEx();
    }
    m_cursorEffects->drawCursorEffects(picture, x, y);

    if (m_snapshotPending)
        saveSnapshot(picture);
    if (m_thumbnailPath.isEmpty())
        saveThumbnail(picture);
    pushPictureToRecorder(m_recorder, picture, false);
    m_lastPushedSlot = frameSlotNow();
    m_lastPushedTime = vlRecorderRecordedTime(m_recorder);
}

void QRecordObject::saveSnapshot(const QImage &picture)
{
    m_snapshotPending = false;
    const QByteArray format = RecorderSettings::getInstance()->general->snapshotFormat.toUtf8();
    if (picture.save(m_snapshotPath, format.constData(), -1))
        emit emitSnapshot(m_snapshotPath);
}

void QRecordObject::saveThumbnail(const QImage &picture)
{
    const QString path = recordingThumbnailPath(m_outputPath);
    if (!QFile::exists(path))
        picture.scaled(120, 120, Qt::KeepAspectRatio, Qt::FastTransformation).save(path, "JPG", -1);
    m_thumbnailPath = path;
}

bool QRecordObject::targetWindowRect(int &x, int &y, int &w, int &h) const
{
    QRecordAreaInfo *area = QRecordAreaInfo::getInstance();
    const qint64 id = m_recordMode == WindowMode ? area->windowTarget().windowId() : area->gameTarget().windowId();
    X11WindowGeometry geometry;
    if (!x11WindowGeometry(quint64(id), &geometry) || geometry.minimised || !isWindowViewable(id))
        return false;
    const QRect window = windowRectOf(id);
    const QRect s = currentScreenRect();
    if (!window.intersects(s))
        return false;
    const int left = qMax(window.left(), s.left());
    const int top = qMax(window.top(), s.top());
    const int width = qMin(s.right() + 1, window.right() + 1) - left;
    const int height = qMin(s.bottom() + 1, window.bottom() + 1) - top;
    const qreal r = pixelRatio();
    x = int(r * left + 0.5);
    y = int(r * top + 0.5);
    w = int(r * width + 0.5);
    h = int(r * height + 0.5);
    return true;
}

void QRecordObject::drawCameraOverlay(QImage &picture) const
{
    if (m_recordMode != AreaMode && m_recordMode != GameMode)
        return;
    if (!m_camera || !m_camera->isWorkerAlive())
        return;
    const RecorderSettings *settings = RecorderSettings::getInstance();
    const WebcamSettings *webcam = settings->webcam;
    // A floating preview on the screen is recorded with it; only a hidden one is drawn here.
    if (!webcam->previewHidden && !settings->general->hideWebcam)
        return;
    const QImage *frame = m_camera->lastImage();
    if (!frame || frame->isNull())
        return;

    const int cw = frame->width(), ch = frame->height();
    const QRect target(int(picture.width() * webcam->previewX), int(picture.height() * webcam->previewY),
                       int(cw * webcam->previewWidth), int(ch * webcam->previewHeight));
    if (target.isEmpty())
        return;
    QImage shown;
    if (webcam->angle == 90 || webcam->angle == 270) {
        const QRect part = fitRectInSize(QRect(QPoint(0, 0), target.size()), QSize(ch, cw));
        shown = mirroredAndTurned(*frame, webcam->flipH, webcam->flipV, webcam->angle)
                    .copy(part)
                    .convertToFormat(QImage::Format_RGB888);
    } else {
        shown = mirroredAndTurned(frame->scaled(target.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation),
                                  webcam->flipH, webcam->flipV, webcam->angle);
    }

    QPainter painter(&picture);
    if (webcam->shape == 0) {
        painter.drawImage(target, shown);
    } else if (webcam->shape == 1) {
        // The circle inscribed in the centred square of the picture drawn (which has the overlay's aspect).
        const int d = qMin(shown.width(), shown.height());
        QImage round(shown.size(), QImage::Format_ARGB32_Premultiplied);
        round.fill(Qt::transparent);
        QPainter clip(&round);
        clip.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath circle;
        circle.addEllipse(QRectF((shown.width() - d) / 2, (shown.height() - d) / 2, d, d));
        clip.setClipPath(circle);
        clip.drawImage(0, 0, shown);
        clip.end();
        painter.drawImage(target, round);
    }
}

void QRecordObject::timeTick()
{
    if (!m_recorder)
        return;
    const quint64 t = vlRecorderRecordedTime(m_recorder);
    if (t) {
        m_recordedTime = t;
        emit emitRecordTime(t);
    }
}

void QRecordObject::waveTick()
{
    if (!m_recorder)
        return;
    vl_handle block = vlRecorderTakeSoundBlock(m_recorder, 1);
    if (!block)
        return;
    const intptr_t offset = vlBlockDataOffset(block);
    const int channels = vlBlockChannels(block);
    const int count = vlBlockCount(block);
    emit sigAudioWaveData(reinterpret_cast<uint16_t *>(reinterpret_cast<char *>(block) + offset), uint32_t(count),
                          uint32_t(channels), true);
    vlRecorderReturnSoundBlock(m_recorder, block);
}
