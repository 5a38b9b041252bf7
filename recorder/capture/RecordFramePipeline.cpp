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
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "recorder/watermark/QWatermarkPainter.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

#include <cmath>
#include <cstdlib>

namespace {

// Without a known frame rate a picture is taken at this pace.
constexpr double UnknownRatePeriodUs = 10000;

qreal screenPixelRatio()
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
    else if (id == m_followTimerId)
        followOutputFile(false);
    else
        QObject::timerEvent(event);
}

double QRecordObject::slotPeriodUs() const
{
    return m_frameRateNum > 0 ? 1e6 * m_frameRateDen / m_frameRateNum : UnknownRatePeriodUs;
}

void QRecordObject::scheduleFrame(qint64 slot)
{
    // One shot aimed at the slot's own time: a picture taken then shows what the slot stands for, and the
    // engine, which places it at that time, gives it that slot. A coarse periodic tick would take it up to a
    // tick late or early, and two neighbouring pictures might then show the same moment or skip one.
    qint64 waitMs = 0;
    if (slot >= 0) {
        const double due = double(slot) * slotPeriodUs() - double(vlRecorderRecordedTime(m_recorder));
        waitMs = qBound<qint64>(0, qint64(std::ceil(due / 1000.0)), 1000);
    }
    if (m_frameTimerId)
        killTimer(m_frameTimerId);
    m_frameTimerId = startTimer(int(waitMs), Qt::PreciseTimer);
}

void QRecordObject::frameTick()
{
    const double period = slotPeriodUs();
    // The time the picture is taken at, read before taking it: the slot it fills.
    const quint64 takenAt = vlRecorderRecordedTime(m_recorder);
    const qint64 slot = qint64(double(takenAt) / period + 0.5);
    if (m_lastPushedSlot >= 0 && slot <= m_lastPushedSlot) {
        scheduleFrame(m_lastPushedSlot + 1); // woken before the next slot's time
        return;
    }
    // Whatever happens below, the next picture is due at the next slot. A slot whose time passed while this
    // thread was busy stays empty: the engine counts it as missed.
    scheduleFrame(slot + 1);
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
            const qreal r = screenPixelRatio();
            emit emitWindowRectChanged(QRect(int((x - s.x()) / r), int((y - s.y()) / r), int(w / r), int(h / r)));
        }
    }

    m_capturer->setExcludeWindows(exclusionList(), false);
    const QImage captured = m_capturer->capture();
    if (captured.isNull())
        return;
    // Told once each time the screen stops covering the area; a recording starts with the area on the screen.
    const bool covered = m_capturer->screenCoversTarget();
    if (!covered && (m_screenCovered || m_lastPushedSlot < 0))
        emit emitScreenShort(captureRect());
    m_screenCovered = covered;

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

    pushPictureToRecorder(m_recorder, picture, false, qint64(takenAt));
    m_lastPushedSlot = slot;
    // Files are written after the push: the first push starts the recording's clock, and the picture it
    // carries shows the moment the clock starts only if nothing slow comes between.
    if (m_snapshotPending)
        saveSnapshot(picture);
    if (m_thumbnailPath.isEmpty())
        saveThumbnail(picture);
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
    const qreal r = screenPixelRatio();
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
    const int running = vlRecorderIsRunning(m_recorder);
    if (running < 0) {
        // The engine takes nothing more once a write failed: the ticks end here, the caller stops.
        killTimers();
        m_recordedTime = vlRecorderRecordedTime(m_recorder);
        emit emitWriteFail(-running);
        return;
    }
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
    // The engine's samples are offset binary, 32768 being silence, while the level meters take a larger value
    // for a louder sound: they get each sample's distance from silence (silence showed as a full meter).
    const auto *samples = reinterpret_cast<const uint16_t *>(reinterpret_cast<const char *>(block) + offset);
    const size_t total = channels > 0 && count > 0 ? size_t(channels) * size_t(count) : 0;
    m_waveLevels.resize(total);
    for (size_t i = 0; i < total; ++i)
        m_waveLevels[i] = uint16_t(std::abs(int(samples[i]) - 32768));
    vlRecorderReturnSoundBlock(m_recorder, block);
    if (total)
        emit sigAudioWaveData(m_waveLevels.data(), uint32_t(count), uint32_t(channels), true);
}
