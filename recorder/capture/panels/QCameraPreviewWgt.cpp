/*
 * Turns each camera frame into a ready picture and paints it above a strip of buttons.
 * OnUpdateFrame takes flips and angle from the shared webcam settings and bakes them into m_frame;
 * paintEvent later fits, shapes and draws that picture. The flip and rotate slots write to the
 * same settings object and touch no pixels, so their effect arrives with the next frame. Two
 * flags, one for a camera being present and one for it having started, decide together whether the
 * buttons work and whether the picture or the placeholder is painted.
 */
#include "recorder/capture/panels/QCameraPreviewWgt.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/camera/CapturePictures.h"
#include "recorder/capture/devices/FitSizeInRect.h"
#include "recorder/capture/panels/CameraPicture.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMBaseButton.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

// The picture area is a fixed band at the top and the tool bar a fixed band at the bottom. At the
// initial height of 161 this leaves 161 - 98 - 30 = 33 pixels of plain card between them.
const int PictureHeight = 98;
const int ToolBarHeight = 30;
const QColor CardColour(24, 24, 24);

QGMBaseButton *makeButton(QWidget *parent, const char *name, const QString &toolTip, const char *image)
{
    auto *button = new QGMBaseButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(QString());
    button->setToolTip(toolTip);
    button->setStateImageFile(recorderResDir() + QLatin1String(image), 0);
    return button;
}

} // namespace

QCameraPreviewWgt::QCameraPreviewWgt(QWidget *parent) : QGMWidget(parent)
{
    setupUi();
    // Owned through a raw pointer and freed in the destructor. If the file can't be loaded the
    // image is null, which paintEvent checks before drawing it.
    m_noCameraImage = new QImage(recorderResDir() + QStringLiteral("/image/CameraPreviewWgt/icon_no_camera.png"));
    // Changing a child's flags re-parents and hides it; the frameless hint matters only to a window.
    if (isWindow())
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground, false);

    connect(m_btnCameraDlg, &QAbstractButton::clicked, this, &QCameraPreviewWgt::emitCameraSettingDlg);
    connect(m_btnMirrorH, &QAbstractButton::clicked, this, &QCameraPreviewWgt::OnBtnMirrorHorizon);
    connect(m_btnMirrorV, &QAbstractButton::clicked, this, &QCameraPreviewWgt::OnBtnMirrorVertical);
    connect(m_btnRotate, &QAbstractButton::clicked, this, &QCameraPreviewWgt::OnBtnRotate);
    connect(m_btnSnapshot, &QAbstractButton::clicked, this, &QCameraPreviewWgt::OnBtnSnapshot);
    // The vertical flip button stays hidden although it is wired up and updateButtons enables it
    // with the others; updateDrawLayout gives it no position, so showing it would need one there.
    m_btnMirrorV->hide();
    // The picture is painted by this card; the view area only reserves its place.
    m_wgtView->setAttribute(Qt::WA_NativeWindow);
    m_wgtView->setUpdatesEnabled(false);
    m_wgtView->hide();
}

QCameraPreviewWgt::~QCameraPreviewWgt()
{
    delete m_noCameraImage;
}

void QCameraPreviewWgt::setupUi()
{
    setObjectName(QStringLiteral("QCameraPreviewWgt"));
    resize(235, 161);
    setWindowTitle(QStringLiteral("Form"));
    m_btnCameraDlg = makeButton(this, "m_btnCameraDlg", tr("Preview"), "/image/CameraPreviewWgt/btn_settingDlg.png");
    m_btnMirrorH = makeButton(this, "m_btnMirrorH", tr("Flip Horizontally"), "/image/CameraPreviewWgt/btn_mirror_h.png");
    m_btnMirrorV = makeButton(this, "m_btnMirrorV", tr("Flip Vertically"), "/image/CameraPreviewWgt/btn_mirror_v.png");
    m_wgtView = new QWidget(this);
    m_wgtView->setObjectName(QStringLiteral("m_wgtView"));
    m_btnRotate = makeButton(this, "m_btnRotate", tr("Rotate"), "/image/CameraPreviewWgt/btn_rotate.png");
    m_btnSnapshot = makeButton(this, "m_btnSnapshot", tr("Snapshot"), "/image/CameraPreviewWgt/btn_snapshot.png");
    // These start disabled even though both state flags start as true. The first camera report
    // runs updateButtons, which then puts all five buttons in the same state.
    m_btnCameraDlg->setEnabled(false);
    m_btnMirrorH->setEnabled(false);
    m_btnMirrorV->setEnabled(false);
}

// Null frames and frames for a hidden card are dropped before any image work, and m_frame keeps
// the previous picture. isHidden() concerns this widget's own hidden state, so a hidden parent
// alone doesn't stop the processing.
void QCameraPreviewWgt::OnUpdateFrame(const QImage &frame)
{
    if (frame.isNull() || isHidden())
        return;
    const WebcamSettings *webcam = RecorderSettings::getInstance()->webcam;
    const int angle = webcam->angle;
    if (angle == 90 || angle == 270) {
        // For a quarter turn the full-size frame is flipped and turned first, then cropped. The
        // crop comes from the configured resolution and the same size with its sides swapped: at
        // 1280x720, a 1280x720 rectangle is fitted against 720x1280. Nothing is scaled here; that
        // is left to the drawing.
        const QSize r = webcam->settings.resolution();
        // A null crop (no mode reported yet) keeps the whole turned frame.
        const QRect crop = fitRectInSize(QRect(0, 0, r.width(), r.height()), QSize(r.height(), r.width()));
        m_frame = mirroredAndTurned(frame, webcam->flipH, webcam->flipV, angle)
                      .copy(crop)
                      .convertToFormat(QImage::Format_RGB888);
    } else {
        // Without a quarter turn the sides keep their roles, so the frame can be scaled to the
        // picture area first and the flip and turn then handle far fewer pixels.
        const QRect target = fitSizeInRect(QRect(0, 0, width(), PictureHeight), frame.size());
        const QImage scaled = frame.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                  .convertToFormat(QImage::Format_RGB888);
        m_frame = mirroredAndTurned(scaled, webcam->flipH, webcam->flipV, angle);
    }
    update();
}

void QCameraPreviewWgt::updateButtons()
{
    // Both conditions are needed, and the two reports may come in either order, so each slot
    // stores its flag and lets this method combine them.
    const bool on = m_hasCamera && m_cameraStarted;
    for (QGMBaseButton *button : {m_btnCameraDlg, m_btnMirrorH, m_btnMirrorV, m_btnRotate, m_btnSnapshot})
        button->setEnabled(on);
}

void QCameraPreviewWgt::OnCameraDeviceChanged(bool hasCamera)
{
    m_hasCamera = hasCamera;
    updateButtons();
    if (!hasCamera) {
        // Dropping the old picture keeps a stale image from reappearing when a camera comes back.
        // In the opposite case no repaint is requested here, since the next frame does that.
        m_frame = QImage();
        update();
    }
}

void QCameraPreviewWgt::OnCameraStartResult(bool ok)
{
    m_cameraStarted = ok;
    updateButtons();
    if (!ok) {
        m_frame = QImage();
        update();
    }
}

void QCameraPreviewWgt::OnBtnMirrorHorizon()
{
    WebcamSettings *webcam = RecorderSettings::getInstance()->webcam;
    // The angle goes in with both flags because after a quarter turn the screen's left-right axis
    // is the frame's up-down axis. The current m_frame is already flipped the old way, so the
    // change shows from the next frame on.
    toggleVisibleFlip(webcam->flipH, webcam->flipV, webcam->angle, true);
}

void QCameraPreviewWgt::OnBtnMirrorVertical()
{
    WebcamSettings *webcam = RecorderSettings::getInstance()->webcam;
    toggleVisibleFlip(webcam->flipH, webcam->flipV, webcam->angle, false);
}

void QCameraPreviewWgt::OnBtnRotate()
{
    WebcamSettings *webcam = RecorderSettings::getInstance()->webcam;
    // Steps through 0, 90, 180 and 270; from 270 the sum 360 wraps to 0.
    webcam->angle = (webcam->angle + 90) % 360;
}

void QCameraPreviewWgt::OnBtnSnapshot()
{
    emit emitSnapshot();
}

void QCameraPreviewWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    // m_btnCameraDlg is null until setupUi creates it, so a layout pass before that point stops
    // here.
    if (!m_btnCameraDlg)
        return;
    const int w = width(), h = height();
    // Centres the button in the bottom strip. With h = 161 and a button 20 high, y = 161 - 25 =
    // 136, five pixels below the strip's top at 131 and five above the card's end.
    m_btnCameraDlg->move(w - m_btnCameraDlg->width() - 10, h - (m_btnCameraDlg->height() + ToolBarHeight) / 2);
    m_btnMirrorH->move(8, h - (m_btnMirrorH->height() + ToolBarHeight) / 2);
    m_btnRotate->move(m_btnMirrorH->geometry().right() + 18, m_btnMirrorH->y());
    m_btnSnapshot->move(m_btnRotate->geometry().right() + 18, m_btnMirrorH->y());
    m_wgtView->setGeometry(0, 0, w, PictureHeight);
}

void QCameraPreviewWgt::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    const int w = width(), h = height();
    const QRect view(0, 0, w, PictureHeight);
    QPainter painter(this);
    painter.save();
    painter.fillRect(rect(), CardColour);
    QPainterPath card;
    // Relative radii are percentages of half the side, so the vertical one is scaled by height. At
    // h = 161 it is 8 percent of 49 here and 26 percent of 15 for the tool bar, about 4 pixels in
    // both cases.
    card.addRoundedRect(view, 5, h * 5 / PictureHeight, Qt::RelativeSize);
    painter.fillPath(card, Qt::black);

    if (m_hasCamera && m_cameraStarted && !m_frame.isNull()) {
        // The fit is repeated at paint time because a quarter-turned picture was not scaled to the
        // area and the card may have been resized since the frame came.
        const QRect target = fitSizeInRect(view, m_frame.size());
        if (target.isValid()) {
            if (RecorderSettings::getInstance()->webcam->shape == 1) {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
            }
            drawCameraPicture(painter, target, m_frame, RecorderSettings::getInstance()->webcam->shape);
        }
    } else {
        // This branch also covers a camera that is present but has not started or has not
        // delivered a frame yet.
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(10);
        painter.setFont(font);
        painter.setPen(QColor(102, 102, 102));
        const QString text = tr("No cameras detected!");
        const QSize textSize = QFontMetrics(font).size(Qt::TextSingleLine, text);
        // The text ends about 10 pixels above the picture area's bottom and the icon is centred in
        // the space above it. With text 12 high its top is 97 - 12 - 10 = 75, so an icon 40 high
        // starts at (75 - 40) / 2 = 17.
        const QRect textRect((w - textSize.width()) / 2, view.bottom() - textSize.height() - 10, textSize.width(),
                             textSize.height());
        painter.drawText(textRect, Qt::AlignCenter, text);
        if (m_noCameraImage && !m_noCameraImage->isNull())
            painter.drawImage((w - m_noCameraImage->width()) / 2,
                              view.top() + (textRect.top() - view.top() - m_noCameraImage->height()) / 2,
                              *m_noCameraImage);
    }

    const QRect strip(0, h - ToolBarHeight, w, ToolBarHeight);
    QPainterPath bar;
    bar.addRoundedRect(strip, 5, h * 5 / ToolBarHeight, Qt::RelativeSize);
    painter.fillPath(bar, Qt::black);
    painter.setPen(QColor(40, 40, 40));
    // The divider takes its place from the large view button, so it follows wherever
    // updateDrawLayout puts that button.
    const int x = m_btnCameraDlg->x() - 10;
    painter.drawLine(x, strip.top() + 5, x, strip.bottom() - 5);
    painter.restore();
}
