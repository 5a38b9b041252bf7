/*
 * Shows live camera frames in a frameless window that can be dragged and stretched, and adds a
 * smaller preview with buttons that change how the picture looks. Frames pass through
 * OnUpdateFrame to a child view, while mirror, angle and shape live in the shared webcam settings
 * and reach the view when OnUpdateCameraView runs. The button handlers therefore write the
 * settings first and call it next. A snapshot request waits for a usable frame and repeats the
 * same look on it before saving. The preview also stores its own geometry in those settings as
 * fractions.
 */
#include "recorder/capture/panels/QFloatingCameraViewWgt.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/camera/CapturePictures.h"
#include "recorder/capture/devices/CurrentScreen.h"
#include "recorder/capture/panels/CameraPicture.h"
#include "recorder/capture/panels/QCameraViewWgt.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMBaseButton.h"

#include <QDebug>
#include <QEvent>
#include <QMouseEvent>

namespace {

WebcamSettings *webcamSettings() { return RecorderSettings::getInstance()->webcam; }

} // namespace

QFloatingCameraViewWgt::QFloatingCameraViewWgt(QWidget *parent) : QMoveStretchWidget(parent)
{
    m_view = new QCameraViewWgt(this);
    // The view covers the whole window and would take the presses that the inherited move and
    // stretch handlers need.
    m_view->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_view->setBackgroundColor(QColor(0, 0, 0, 0));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // The window filters its own events so that eventFilter sees its WindowActivate.
    installEventFilter(this);
    OnUpdateCameraView();
}

QFloatingCameraViewWgt::~QFloatingCameraViewWgt()
{
    delete m_view;
}

void QFloatingCameraViewWgt::clearView()
{
    m_view->setFramePointer(nullptr);
}

void QFloatingCameraViewWgt::updateDrawLayout()
{
    QMoveStretchWidget::updateDrawLayout();
    // A layout pass can come before the constructor has made the view.
    if (m_view)
        m_view->setGeometry(rect());
}

void QFloatingCameraViewWgt::OnUpdateFrame(const QImage &frame)
{
    m_view->setFrame(frame);
    // A null frame leaves the request standing. The flag is cleared before saving, so a failed
    // save is logged and not tried again with later frames. The pointer overload does not look at
    // the flag.
    if (m_snapshotPending && !frame.isNull()) {
        m_snapshotPending = false;
        saveSnapshot(frame);
    }
}

void QFloatingCameraViewWgt::OnUpdateFrame(QImage *frame)
{
    m_view->setFramePointer(frame);
}

void QFloatingCameraViewWgt::OnUpdateCameraView()
{
    const WebcamSettings *settings = webcamSettings();
    m_view->setMirror(settings->flipH, settings->flipV);
    m_view->setAngle(settings->angle);
    m_view->setShape(settings->shape);
}

void QFloatingCameraViewWgt::OnSnapshot()
{
    // A flag and not a count: several requests before the next frame give one picture.
    m_snapshotPending = true;
}

// The frame is the same one the view was handed, without its look, so flips, angle and rounding
// are applied here from the settings as they are at this moment.
void QFloatingCameraViewWgt::saveSnapshot(const QImage &frame)
{
    RecorderSettings *settings = RecorderSettings::getInstance();
    const WebcamSettings *look = settings->webcam;
    const QString format = settings->general->snapshotFormat;
    const QString path = snapshotFilePath(settings->outputPaths->snapshotFolder, QStringLiteral("ScreenCapture"), format);
    QImage picture = mirroredAndTurned(frame, look->flipH, look->flipV, look->angle);
    if (look->shape == 1)
        picture = roundCameraPicture(picture).toImage();
    // An empty path ends in the failure message like a save that returns false; emitSnapshot goes
    // out once the file is written.
    if (!path.isEmpty() && picture.save(path, format.toUtf8().constData())) {
        emit emitSnapshot(path);
        return;
    }
    qDebug() << "===================CameraPreview snapshot failed!" << path << format;
}

void QFloatingCameraViewWgt::showEvent(QShowEvent *event)
{
    // The settings may have changed while the window was hidden, so the look is read again before
    // the window is shown.
    OnUpdateCameraView();
    QMoveStretchWidget::showEvent(event);
}

bool QFloatingCameraViewWgt::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::WindowActivate)
        emit emitCameraLargeViewActivated();
    return QMoveStretchWidget::eventFilter(watched, event);
}

QFloatingCameraBtnWgt::QFloatingCameraBtnWgt(QWidget *parent) : QGMWidget(parent)
{
    const auto make = [this](const char *name, const char *image, const QString &tip) {
        auto *button = new QGMBaseButton(this);
        button->setObjectName(QLatin1String(name));
        button->setStateImageFile(recorderResDir() + QLatin1String(image), 0);
        button->setToolTip(tip);
        return button;
    };
    m_btnFlipH = make("m_btnFlipH", "/image/record_tool_dlg/btn_mirror_h.png", tr("Flip Horizontally"));
    m_btnFlipV = make("m_btnFlipV", "/image/record_tool_dlg/btn_mirror_v.png", tr("Flip Vertically"));
    m_btnRotate = make("m_btnRotate", "/image/record_tool_dlg/btn_rotate.png", tr("Rotate"));
    m_btnHide = make("m_btnHide", "/image/CameraPreviewWgt/btn_hideCamera.png", tr("Hide"));
    m_btnFlipV->hide();
    connect(m_btnFlipH, &QAbstractButton::clicked, this, &QFloatingCameraBtnWgt::emitFlipH);
    connect(m_btnFlipV, &QAbstractButton::clicked, this, &QFloatingCameraBtnWgt::emitFilpV);
    connect(m_btnRotate, &QAbstractButton::clicked, this, &QFloatingCameraBtnWgt::emitRotate);
    connect(m_btnHide, &QAbstractButton::clicked, this, &QFloatingCameraBtnWgt::emitHide);
}

QFloatingCameraBtnWgt::~QFloatingCameraBtnWgt() = default;

void QFloatingCameraBtnWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    // m_btnHide is created last, so once it is set the other buttons exist too.
    if (!m_btnHide)
        return;
    // Three visible buttons share the width with four equal gaps of g. With a width of 135 and
    // buttons 25 wide, g is (135 - 75) / 4 = 15 and the buttons start at 15, 55 and 95. The hidden
    // vertical flip button takes no part.
    const int h = height();
    const int flip = m_btnFlipH->width(), rotate = m_btnRotate->width();
    const int g = (width() - rotate - flip - m_btnHide->width()) / 4;
    m_btnFlipH->move(g, (h - m_btnFlipH->height()) / 2);
    m_btnRotate->move(flip + 2 * g, (h - m_btnRotate->height()) / 2);
    m_btnHide->move(rotate + flip + 3 * g, (h - m_btnHide->height()) / 2);
}

QVideoModePreviewWgt::QVideoModePreviewWgt(QWidget *parent) : QFloatingCameraViewWgt(parent)
{
    // setWindowFlags replaces the flags from the base constructor, so the tool and frameless flags
    // are repeated here.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

QVideoModePreviewWgt::~QVideoModePreviewWgt()
{
    delete m_btnWgt;
}

void QVideoModePreviewWgt::setButtonsShown(bool shown)
{
    // The pointer itself records whether the bar exists; asking for the present state again
    // neither rebuilds nor leaks it.
    if (shown == (m_btnWgt != nullptr))
        return;
    if (!shown) {
        delete m_btnWgt;
        m_btnWgt = nullptr;
        return;
    }
    m_btnWgt = new QFloatingCameraBtnWgt(this);
    m_btnWgt->setBackgroundColor(QColor(0, 0, 0, 20));
    connect(m_btnWgt, &QFloatingCameraBtnWgt::emitFlipH, this, &QVideoModePreviewWgt::OnBtnMirrorH);
    connect(m_btnWgt, &QFloatingCameraBtnWgt::emitRotate, this, &QVideoModePreviewWgt::OnBtnRotate);
    connect(m_btnWgt, &QFloatingCameraBtnWgt::emitHide, this, &QVideoModePreviewWgt::OnBtnHide);
    // A bar made after setCameraHidden(true) must start hidden as well, which is why that state is
    // kept in m_buttonsHidden and not read from the bar.
    m_btnWgt->setVisible(!m_buttonsHidden);
    // The new bar has no place yet, and no resize is due that would give it one.
    updateDrawLayout();
}

void QVideoModePreviewWgt::setCameraHidden(bool hidden)
{
    m_buttonsHidden = hidden;
    if (m_btnWgt)
        m_btnWgt->setVisible(!hidden);
    repaint();
}

void QVideoModePreviewWgt::updateDrawLayout()
{
    QFloatingCameraViewWgt::updateDrawLayout();
    // The bar sits in the top right corner: in a window 320 wide it starts at x = 185.
    if (m_btnWgt)
        m_btnWgt->setGeometry(width() - 135, 0, 135, 45);
}

void QVideoModePreviewWgt::OnBtnMirrorH()
{
    WebcamSettings *settings = webcamSettings();
    toggleVisibleFlip(settings->flipH, settings->flipV, settings->angle, true);
    OnUpdateCameraView();
}

void QVideoModePreviewWgt::OnBtnMirrorV()
{
    WebcamSettings *settings = webcamSettings();
    toggleVisibleFlip(settings->flipH, settings->flipV, settings->angle, false);
    OnUpdateCameraView();
}

void QVideoModePreviewWgt::OnBtnRotate()
{
    // Wraps after a full turn: 270 + 90 = 360 becomes 0.
    webcamSettings()->angle = (webcamSettings()->angle + 90) % 360;
    OnUpdateCameraView();
}

void QVideoModePreviewWgt::OnBtnHide()
{
    // Hidden first, so slots of the signal already find the window invisible.
    hide();
    emit emitHideCameraPreview();
}

// Position is measured against the record area, size against the camera resolution. With an area
// of 1920x1080 at the screen origin and a 1280x720 camera, a 320x180 window at (1440, 810) stores
// 0.75, 0.75, 0.25 and 0.25. A window left of or above the area gives negative positions.
void QVideoModePreviewWgt::updatePreviewFractions()
{
    WebcamSettings *settings = webcamSettings();
    const QRecordAreaInfo *area = QRecordAreaInfo::getInstance();
    const QSize r = settings->settings.resolution();
    const QSize s = area->areaSize();
    const QPoint o = currentScreenRect().topLeft() + area->areaPos();
    const QRect g = geometry();
    // A side of 0 (no area, no camera mode yet) leaves its fraction as it was rather than storing infinity.
    if (s.width() > 0)
        settings->previewX = double(g.x() - o.x()) / s.width();
    if (s.height() > 0)
        settings->previewY = double(g.y() - o.y()) / s.height();
    if (r.width() > 0)
        settings->previewWidth = double(g.width()) / r.width();
    if (r.height() > 0)
        settings->previewHeight = double(g.height()) / r.height();
}

void QVideoModePreviewWgt::mouseMoveEvent(QMouseEvent *event)
{
    QFloatingCameraViewWgt::mouseMoveEvent(event);
    // The base has already applied the new geometry. Only stretching, zones 0 to 7, is stored on
    // the way; a move has zone Inside, which is -1, and is stored at release.
    if (isPressed() && hitZone() >= TopLeft && hitZone() <= BottomEdge)
        updatePreviewFractions();
}

void QVideoModePreviewWgt::mouseReleaseEvent(QMouseEvent *event)
{
    // Has to run before the base handler, which clears the pressed state and the zone read here. A
    // click inside without any motion also counts as moved.
    if (isPressed()) {
        const bool moved = hitZone() == Inside;
        webcamSettings()->alignment = -1;
        updatePreviewFractions();
        if (moved)
            emit emitMovePos();
    }
    QFloatingCameraViewWgt::mouseReleaseEvent(event);
}
