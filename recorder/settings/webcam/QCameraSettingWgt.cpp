/*
 * Builds the webcam settings page and keeps a working copy of the chosen camera, mode, flips,
 * angle and shape. Camera list, supported modes, current mode and frames arrive through
 * setCameraList and the OnUpdate and OnRecieve slots; picks in the boxes go out as signals
 * carrying the camera index or the whole mode. The resolutions depend on the pixel format and the
 * frame rates on the resolution, so a change of the first refills the second. Flips, angle and
 * shape act only on the preview until apply() copies everything into the shared WebcamSettings
 * record.
 */
#include "recorder/settings/webcam/QCameraSettingWgt.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/capture/devices/QGMCameraManager.h"
#include "recorder/capture/panels/CameraPicture.h"
#include "recorder/capture/panels/QCameraDeviceWgt.h"
#include "recorder/capture/panels/QCameraViewWgt.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMSDComboBox.h"

#include <QDebug>
#include <QLabel>

#include <algorithm>

namespace {

const QColor PageColour(24, 24, 24);

// A function rather than a constant, so that tr() looks the text up in the language installed at
// the time of each call.
QString noCameraText() { return QCameraSettingWgt::tr("No Camera"); }

} // namespace

QCameraSettingWgt::QCameraSettingWgt(QWidget *parent) : QBaseSettingWgt(parent)
{
    setupUi();
    setBackgroundColor(PageColour);
    for (QLabel *label : {m_labCamera, m_labRes, m_labFramerate, m_labShape, m_labRotate})
        setLabelStyle(label, 0, 24, 12, QString(), false);
    for (QGMSDComboBox *box : {m_cmbCamera, m_cmbResolution, m_cmbFrameRate, m_cmbShape})
        setComboBoxListStyle(box, 180, 24);
    m_btnFlipH->setToolTip(tr("Flip Horizontally"));
    m_btnFlipH->setStateImageFile(recorderResDir() + QStringLiteral("/image/CameraPreviewWgt/btn_mirror_h.png"), 0);
    m_btnRotate->setToolTip(tr("Rotate"));
    m_btnRotate->setStateImageFile(recorderResDir() + QStringLiteral("/image/CameraPreviewWgt/btn_rotate.png"), 0);

    // The page edits its own copies of these values; the shared record stays as it is until
    // apply().
    const WebcamSettings *webcam = RecorderSettings::getInstance()->webcam;
    m_flipH = webcam->flipH;
    m_flipV = webcam->flipV;
    m_angle = webcam->angle;
    m_cmbShape->addItem(tr("Rectangle"), 0);
    m_cmbShape->addItem(tr("Circle"), 1);
    // A stored shape that is neither 0 nor 1 gives index -1 and an empty box; apply() then reads
    // an invalid value, which toInt() turns into 0, the rectangle.
    m_cmbShape->setCurrentIndex(m_cmbShape->findData(webcam->shape));
    m_wgtPreview->setViewBackgroundColor(PageColour);
    m_wgtPreview->setBackgroundColor(PageColour);
    m_wgtPreview->setMirror(m_flipH, m_flipV);
    m_wgtPreview->setAngle(m_angle);
    m_wgtPreview->setShape(webcam->shape);

    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so
    // refilling the boxes in code sends no change signals. It is also emitted when the current
    // item is picked again, which is why the slots compare the index with the stored one.
    connect(m_cmbCamera, QOverload<int>::of(&QComboBox::activated), this, &QCameraSettingWgt::OnCameraActivated);
    connect(m_cmbResolution, QOverload<int>::of(&QComboBox::activated), this, &QCameraSettingWgt::OnResolutionActivated);
    connect(m_cmbFrameRate, QOverload<int>::of(&QComboBox::activated), this, &QCameraSettingWgt::OnFrameRateActivated);
    connect(m_cmbShape, QOverload<int>::of(&QComboBox::activated), this, &QCameraSettingWgt::OnShapeActivated);
    connect(m_btnFlipH, &QAbstractButton::clicked, this, &QCameraSettingWgt::OnBtnFlipH);
    connect(m_btnRotate, &QAbstractButton::clicked, this, &QCameraSettingWgt::OnBtnRotate);
    connect(resetButton(), &QAbstractButton::clicked, this, &QCameraSettingWgt::ResetDefault);
    m_btnProperty->hide();

    for (const CameraInfo &camera : QGMCameraManager::availableCameras(true))
        m_cmbCamera->addItem(camera.description(), QVariant::fromValue(camera));
    // Adding the first item to an empty box selects it, so the selection is cleared again: no
    // camera counts as chosen until setCameraList or OnUpdateCameraList delivers an index.
    m_cmbCamera->setCurrentIndex(-1);
    retranslate();
}

QCameraSettingWgt::~QCameraSettingWgt() = default;

// Must run before anything else in the constructor touches a control. Each control is a child of
// the page, so Qt deletes it along with the page. The labels' placeholder texts last until
// retranslate().
void QCameraSettingWgt::setupUi()
{
    setObjectName(QStringLiteral("QCameraSettingWgt"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("Form"));
    const auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setText(QStringLiteral("TextLabel"));
        return l;
    };
    const auto combo = [this](const char *name) {
        auto *c = new QGMSDComboBox(this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    const auto button = [this](const char *name) {
        auto *b = new QGMBaseButton(this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    m_labCamera = label("m_labCamera");
    m_labRes = label("m_labRes");
    m_labFramerate = label("m_labFramerate");
    m_labShape = label("m_labShape");
    m_labRotate = label("m_labRotate");
    m_cmbCamera = combo("m_cmbCamera");
    m_cmbResolution = combo("m_cmbResolution");
    m_cmbFrameRate = combo("m_cmbFrameRate");
    m_cmbShape = combo("m_cmbShape");
    m_wgtPreview = new QCameraViewWgt(this);
    m_wgtPreview->setObjectName(QStringLiteral("m_wgtPreview"));
    m_btnFlipH = button("m_btnFlipH");
    m_btnRotate = button("m_btnRotate");
    m_btnProperty = button("m_btnProperty");
    m_btnProperty->setText(QStringLiteral("PushButton"));
}

QString QCameraSettingWgt::title() const
{
    return tr("Webcam");
}

void QCameraSettingWgt::retranslate()
{
    QBaseSettingWgt::retranslate();
    const QList<QPair<QLabel *, QString>> captions{{m_labCamera, tr("Webcam:")},
                                                  {m_labRes, tr("Resolution:")},
                                                  {m_labFramerate, tr("Frame Rate:")},
                                                  {m_labShape, tr("Shape:")},
                                                  {m_labRotate, tr("Rotation:")}};
    // The width of a caption changes with the language, so each label is fitted to its new text.
    for (const auto &caption : captions) {
        caption.first->setText(caption.second);
        caption.first->adjustSize();
    }
}

// Stacks the boxes from the title downwards, each placed from the geometry of the one before, so
// the order of the moves matters.
void QCameraSettingWgt::updateDrawLayout()
{
    QBaseSettingWgt::updateDrawLayout();
    // Without the boxes, which setupUi creates, there is nothing to place.
    if (!m_cmbCamera)
        return;
    m_cmbCamera->move(138, titleLabel()->geometry().bottom() + 30);
    m_btnProperty->move(m_cmbCamera->geometry().right() + 8,
                        m_cmbCamera->y() + (m_cmbCamera->height() - m_btnProperty->height()) / 2);
    QWidget *previous = m_cmbCamera;
    for (QGMSDComboBox *box : {m_cmbResolution, m_cmbFrameRate, m_cmbShape}) {
        // QRect::bottom() is the last row inside the box: one at y 100 with height 24 ends at 123,
        // and the next starts at 135.
        box->move(138, previous->geometry().bottom() + 12);
        previous = box;
    }
    const auto centreOn = [](QLabel *label, QWidget *control) {
        // Centres the label on its control: a label 14 high beside a box at y 100 with height 24
        // goes to y 105.
        label->move(60, control->y() + (control->height() - label->height()) / 2);
    };
    centreOn(m_labCamera, m_cmbCamera);
    centreOn(m_labRes, m_cmbResolution);
    centreOn(m_labFramerate, m_cmbFrameRate);
    centreOn(m_labShape, m_cmbShape);
    m_btnFlipH->move(138, m_cmbShape->geometry().bottom() + 20);
    m_btnRotate->move(m_btnFlipH->geometry().right() + 20, m_btnFlipH->y());
    centreOn(m_labRotate, m_btnFlipH);
    // The preview stands to the right of the boxes and spans them from the top of the camera box
    // to the bottom of the shape box.
    m_wgtPreview->setGeometry(m_cmbCamera->geometry().right() + 60, m_cmbCamera->y(), 170,
                              m_cmbShape->geometry().bottom() - m_cmbCamera->y());
}

// What is switched on and off together; the preview and the hidden property button are left out.
QList<QWidget *> QCameraSettingWgt::controls() const
{
    return {m_labCamera, m_labRes,        m_labFramerate, m_labShape, m_labRotate, m_cmbCamera,   m_cmbResolution,
            m_cmbFrameRate, m_cmbShape, m_btnFlipH,     m_btnRotate, resetButton()};
}

void QCameraSettingWgt::setControlsEnabled(bool on)
{
    for (QWidget *control : controls())
        control->setEnabled(on);
}

void QCameraSettingWgt::setCameraList(const QList<CameraInfo> &cameras, int index)
{
    m_cmbCamera->clear();
    m_cameraList = cameras;
    for (const CameraInfo &camera : cameras)
        m_cmbCamera->addItem(camera.description());
    m_cmbCamera->setCurrentIndex(index);
    m_cameraIndex = index;
    if (cameras.isEmpty()) {
        // Added after setCurrentIndex: as the first item of an empty box it becomes the current
        // one by itself, so the text shows.
        m_cmbCamera->addItem(noCameraText());
        setControlsEnabled(false);
    }
}

void QCameraSettingWgt::OnUpdateCameraList(const QList<CameraInfo> &cameras, int index)
{
    if (cameras.isEmpty()) {
        m_cmbResolution->clear();
        m_cmbFrameRate->clear();
        m_resolutionIndex = -1;
        m_frameRateIndex = -1;
        // Back to an empty mode, so that a camera reporting the earlier mode again is not taken
        // for unchanged by setCurrentSettings.
        m_currentSettings = CameraSettings();
        m_receivedSettings = CameraSettings();
        m_supportedSettings.clear();
        m_cmbCamera->clear();
        m_cmbCamera->addItem(noCameraText());
        setControlsEnabled(false);
        m_frame = QImage();
        // The null image replaces the last picture in the preview.
        OnUpdateFrame(m_frame);
        return;
    }
    // Taken before the list is replaced below; the request to open a camera goes out only if the
    // list kept so far was empty.
    const bool wasEmpty = m_cameraList.isEmpty();
    m_cameraList = cameras;
    setControlsEnabled(m_cameraStarted);
    m_cmbCamera->clear();
    for (const CameraInfo &camera : cameras)
        m_cmbCamera->addItem(camera.description(), QVariant::fromValue(camera));
    m_cmbCamera->setCurrentIndex(index);
    m_cameraIndex = index;
    if (wasEmpty)
        emit emitOpenCamera(true);
}

// A mode equal to the current one, such as the user's own pick reported back, changes nothing.
// m_receivedSettings therefore keeps the last mode that differed on arrival, and ResetDefault
// returns to it.
void QCameraSettingWgt::setCurrentSettings(const CameraSettings &settings)
{
    if (settings == m_currentSettings)
        return;
    m_receivedSettings = settings;
    m_currentSettings = settings;
    refillResolutions();
}

void QCameraSettingWgt::OnRecieveCameraSettings(const CameraSettings &settings)
{
    setCurrentSettings(settings);
}

void QCameraSettingWgt::OnRecieveSupportedSettings(const QList<CameraSettings> &settings)
{
    m_supportedSettings = settings;
    refillResolutions();
}

void QCameraSettingWgt::refillResolutions()
{
    m_cmbResolution->clear();
    for (const QSize &size : resolutionsOfFormat(m_supportedSettings, m_currentSettings.pixelFormat()))
        m_cmbResolution->addItem(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), size);
    // -1 when the current resolution is not in the list; the box then shows no selection.
    m_resolutionIndex = m_cmbResolution->findData(m_currentSettings.resolution());
    m_cmbResolution->setCurrentIndex(m_resolutionIndex);
    refillFrameRates();
}

// Lists the distinct rates offered at the current resolution and pixel format, in ascending order;
// format 0 accepts modes of every format. May change the rate in m_currentSettings, so callers
// that emit the mode do so afterwards.
void QCameraSettingWgt::refillFrameRates()
{
    m_cmbFrameRate->clear();
    const int format = m_currentSettings.pixelFormat();
    QList<int> rates;
    for (const CameraSettings &mode : qAsConst(m_supportedSettings)) {
        if (mode.resolution() == m_currentSettings.resolution() && (format == 0 || mode.pixelFormat() == format)
            && !rates.contains(mode.frameRate()))
            rates.append(mode.frameRate());
    }
    std::sort(rates.begin(), rates.end());
    for (int rate : qAsConst(rates))
        m_cmbFrameRate->addItem(QString::number(rate), rate);
    m_frameRateIndex = rates.indexOf(m_currentSettings.frameRate());
    // A rate not offered here gives way to the lowest one: with 15 and 30 listed and 60 current,
    // the mode becomes 15.
    if (m_frameRateIndex < 0 && !rates.isEmpty()) {
        m_frameRateIndex = 0;
        m_currentSettings.setFrameRate(rates.first());
    }
    m_cmbFrameRate->setCurrentIndex(m_frameRateIndex);
}

void QCameraSettingWgt::OnResolutionActivated(int index)
{
    if (index < 0 || index >= m_cmbResolution->count() || index == m_resolutionIndex)
        return;
    m_resolutionIndex = index;
    // Set before the refill, which reads the resolution and may correct the rate; the signal then
    // carries a mode that fits together.
    m_currentSettings.setResolution(m_cmbResolution->itemData(index).toSize());
    refillFrameRates();
    emit emitCurSettingsChanged(m_currentSettings);
}

void QCameraSettingWgt::OnFrameRateActivated(int index)
{
    if (index < 0 || index >= m_cmbFrameRate->count() || index == m_frameRateIndex)
        return;
    m_frameRateIndex = index;
    m_currentSettings.setFrameRate(m_cmbFrameRate->itemData(index).toInt());
    emit emitCurSettingsChanged(m_currentSettings);
}

void QCameraSettingWgt::OnCameraActivated(int index)
{
    if (index < 0 || index >= m_cmbCamera->count() || index == m_cameraIndex)
        return;
    // Only the index is kept and sent; the modes of the new camera come in later through the
    // OnRecieve slots.
    m_cameraIndex = index;
    emit emitCurCameraChanged(index);
}

void QCameraSettingWgt::OnShapeActivated(int index)
{
    // The choice itself is not stored in a member; apply() reads it from the box.
    m_wgtPreview->setShape(m_cmbShape->itemData(index).toInt());
}

void QCameraSettingWgt::OnBtnFlipH()
{
    toggleVisibleFlip(m_flipH, m_flipV, m_angle, true);
    m_wgtPreview->setMirror(m_flipH, m_flipV);
}

void QCameraSettingWgt::OnBtnRotate()
{
    // Quarter turns that wrap round: 270 + 90 = 360 becomes 0.
    m_angle = (m_angle + 90) % 360;
    m_wgtPreview->setAngle(m_angle);
}

void QCameraSettingWgt::OnUpdateFrame(const QImage &frame)
{
    m_wgtPreview->setFrame(frame);
    update();
}

void QCameraSettingWgt::OnCameraStartResult(bool ok)
{
    // Remembered for OnUpdateCameraList, which enables the controls only if the camera has
    // started.
    m_cameraStarted = ok;
    if (!ok)
        m_wgtPreview->setFramePointer(nullptr);
}

// Copies the page's values into the shared record in memory; writing them to the settings file is
// a separate step.
void QCameraSettingWgt::apply()
{
    WebcamSettings *webcam = RecorderSettings::getInstance()->webcam;
    webcam->flipH = m_flipH;
    webcam->flipV = m_flipV;
    webcam->angle = m_angle;
    webcam->shape = m_cmbShape->currentData().toInt();
    // An index outside the list, such as -1 with nothing chosen, stores an empty CameraInfo.
    webcam->device = (m_cameraIndex >= 0 && m_cameraIndex < m_cameraList.size()) ? m_cameraList.at(m_cameraIndex)
                                                                                  : CameraInfo();
    webcam->settings = m_currentSettings;
}

// Resets the flips, angle and shape, then either switches to the default camera or, if that is
// already chosen or there is no second one, returns to the last received mode. As setCurrentIndex
// does not emit activated, the slots are called by hand.
void QCameraSettingWgt::ResetDefault()
{
    if (m_cmbCamera->count() == 0)
        return;
    m_flipH = false;
    m_flipV = true;
    m_angle = 0;
    if (m_cmbShape->currentIndex() != 0) {
        m_cmbShape->setCurrentIndex(0);
        OnShapeActivated(0);
    }
    int index = m_cameraList.indexOf(QGMCameraManager::defaultCamera());
    if (index < 0) {
        qDebug() << "ResetDefault: has no DefaultCameraInfo";
        // The default camera is not in the list, so the first one stands in.
        index = 0;
    }
    if (m_cameraList.size() >= 2 && index != m_cameraIndex) {
        m_cmbCamera->setCurrentIndex(index);
        OnCameraActivated(index);
    } else if (m_currentSettings != m_receivedSettings) {
        // The resolution goes first because its slot refills the rate list searched below. From
        // 1920x1080 at 15 back to 1280x720 at 30, with both rates offered, the first slot emits
        // 1280x720 at 15 and the second 1280x720 at 30. A value not found gives -1, which the
        // slots ignore.
        const int resolution = m_cmbResolution->findData(m_receivedSettings.resolution());
        m_cmbResolution->setCurrentIndex(resolution);
        OnResolutionActivated(resolution);
        const int rate = m_cmbFrameRate->findData(m_receivedSettings.frameRate());
        m_cmbFrameRate->setCurrentIndex(rate);
        OnFrameRateActivated(rate);
    }
    m_wgtPreview->setAngle(m_angle);
    m_wgtPreview->setMirror(m_flipH, m_flipV);
}
