/*
 * Runs the webcam panel: camera and resolution lists, an on/off button with a matching check box,
 * and the pop-up for the preview's position. While cameras are listed, m_cameraList and the camera
 * combo box hold the same entries in the same order, and m_cameraIndex points into both. Device
 * changes enter through OnCameraListChanged and user picks through the button and combo slots; the
 * panel writes the choice to the shared webcam settings and announces it by signals. Supported
 * modes and current settings come in through the OnRecieve slots and fill the resolution list.
 */
#include "recorder/capture/panels/QCameraDeviceWgt.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/capture/devices/QGMCameraManager.h"
#include "recorder/capture/devices/pickers/QCameraAlignWgt.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMComboBox.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

void sortSizesByArea(QList<QSize> &sizes)
{
    // The area is taken in 64 bits so that large sizes cannot overflow, and the stable sort keeps
    // sizes of equal area in the order they came. 640 x 480 (307200) goes before 1280 x 720
    // (921600).
    std::stable_sort(sizes.begin(), sizes.end(), [](const QSize &a, const QSize &b) {
        return qint64(a.width()) * a.height() < qint64(b.width()) * b.height();
    });
}

// Format 0 accepts every mode. A size offered at several frame rates, say 15 and 30, is listed
// once.
QList<QSize> resolutionsOfFormat(const QList<CameraSettings> &modes, int pixelFormat)
{
    QList<QSize> sizes;
    for (const CameraSettings &mode : modes) {
        if ((pixelFormat == 0 || mode.pixelFormat() == pixelFormat) && !sizes.contains(mode.resolution()))
            sizes.append(mode.resolution());
    }
    sortSizesByArea(sizes);
    return sizes;
}

namespace {

WebcamSettings *webcam() { return RecorderSettings::getInstance()->webcam; }

// Also the mark by which OnCameraListChanged tells the placeholder entry from a real camera, so
// the entry's text and the comparison must both come from here.
QString noCameraText() { return QCameraDeviceWgt::tr("No Camera"); }

} // namespace

QCameraDeviceWgt::QCameraDeviceWgt(QWidget *parent) : QGMWidget(parent)
{
    setupUi();
    m_btnCamera->setStateImageFile(recorderResDir() + QStringLiteral("/image/camera_enabled.png"), 0);
    m_btnCamera->setToolTip(tr("Camera Off"));
    m_btnAlign->setStateImageFile(recorderResDir() + QStringLiteral("/image/btn_bottomright.png"), 0);
    m_btnAlign->setToolTip(QString());
    // Made without a parent as a window of its own, so the destructor has to delete it.
    m_alignWgt = new QCameraAlignWgt(nullptr);
    m_alignWgt->setBackgroundColor(QColor(24, 24, 24, 255));
    m_alignWgt->hide();
    setMainComboBoxStyle(m_cmbCamera, 128, 22);
    setMainComboBoxStyle(m_cmbResolution, 128, 22);
    setSmallCheckBoxStyle(m_btnSwitchCamera);
    m_btnSwitchCamera->setChecked(QRecordAreaInfo::getInstance()->isCameraOn());
    m_btnSwitchCamera->hide();
    m_btnShowVideoPreview->setStateImageFile(recorderResDir() + QStringLiteral("/image/btn_showCamera.png"), 0);
    m_btnShowVideoPreview->setToolTip(tr("Show"));
    m_btnShowVideoPreview->hide();

    connect(m_btnCamera, &QAbstractButton::clicked, this, &QCameraDeviceWgt::OnBtnCamera);
    connect(m_btnSwitchCamera, &QAbstractButton::clicked, this, &QCameraDeviceWgt::OnBtnCamera);
    connect(m_btnAlign, &QAbstractButton::clicked, this, &QCameraDeviceWgt::OnBtnAlignment);
    connect(m_btnShowVideoPreview, &QAbstractButton::clicked, this, &QCameraDeviceWgt::OnBtnShowVideoCameraPreview);
    // activated fires only when the user picks an entry. The setCurrentIndex calls in this class
    // therefore do not come back as picks.
    connect(m_cmbCamera, QOverload<int>::of(&QComboBox::activated), this, &QCameraDeviceWgt::OnActivateCamera);
    connect(m_cmbResolution, QOverload<int>::of(&QComboBox::activated), this,
            &QCameraDeviceWgt::OnActivateResolution);
    connect(QGMCameraManager::getInstance(), &QGMCameraManager::emitDevicesChanged, this,
            &QCameraDeviceWgt::OnCameraListChanged);
    connect(m_alignWgt, &QCameraAlignWgt::emitCameraPreviewAlignmentChanged, this,
            &QCameraDeviceWgt::emitCameraAlignChanged);
    connect(m_alignWgt, &QCameraAlignWgt::emitOpenCameraSetting, this, &QCameraDeviceWgt::emitOpenCameraSetting);
}

QCameraDeviceWgt::~QCameraDeviceWgt()
{
    QGMCameraManager::releaseInstance();
    delete m_alignWgt;
}

void QCameraDeviceWgt::setupUi()
{
    setObjectName(QStringLiteral("QCameraDeviceWgt"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("Form"));
    m_cmbCamera = new QGMComboBox(this);
    m_cmbCamera->setObjectName(QStringLiteral("m_cmbCamera"));
    m_cmbResolution = new QGMComboBox(this);
    m_cmbResolution->setObjectName(QStringLiteral("m_cmbResolution"));
    m_btnCamera = new QGMBaseButton(this);
    m_btnCamera->setObjectName(QStringLiteral("m_btnCamera"));
    m_btnShowVideoPreview = new QGMBaseButton(this);
    m_btnShowVideoPreview->setObjectName(QStringLiteral("m_btnShowVideoPreview"));
    m_btnAlign = new QGMBaseButton(this);
    m_btnAlign->setObjectName(QStringLiteral("m_btnAlign"));
    m_btnSwitchCamera = new QGMCheckBox(this);
    m_btnSwitchCamera->setObjectName(QStringLiteral("m_btnSwitchCamera"));
    m_btnSwitchCamera->setText(QStringLiteral("CheckBox"));
}

// Falls back to a default CameraInfo when the index is -1 or past the list.
CameraInfo QCameraDeviceWgt::currentCamera() const
{
    if (m_cameraIndex >= 0 && m_cameraIndex < m_cameraList.size())
        return m_cameraList.at(m_cameraIndex);
    return CameraInfo();
}

// Hands out list and index together, so that the index fits the list the caller gets.
QList<CameraInfo> QCameraDeviceWgt::cameraList(int &index) const
{
    index = m_cameraIndex;
    return m_cameraList;
}

void QCameraDeviceWgt::setDeviceWatchEnabled(bool on)
{
    if (on)
        QGMCameraManager::getInstance()->startMonitoring();
    else
        QGMCameraManager::getInstance()->stopMonitoring();
}

// Fills the list at start and picks a camera: the one whose device name was saved, else the
// default one. It appends without clearing, so list and combo box must be empty when it is called.
// Without a camera it leaves only the placeholder entry and returns false.
bool QCameraDeviceWgt::loadInitialCameraList()
{
    const QList<CameraInfo> cameras = QGMCameraManager::availableCameras(true);
    if (cameras.isEmpty()) {
        m_cmbCamera->addItem(noCameraText(), QVariant());
        return false;
    }
    const QString savedName = webcam()->deviceName;
    CameraInfo choice;
    bool named = false;
    for (const CameraInfo &camera : cameras) {
        m_cameraList.append(camera);
        m_cmbCamera->addItem(camera.description(), QVariant::fromValue(camera));
        if (!savedName.isEmpty() && camera.deviceName() == savedName) {
            choice = camera;
            named = true;
        }
    }
    if (!named)
        choice = QGMCameraManager::defaultCamera();
    emit emitSetCamera(choice, true);
    webcam()->device = choice;
    m_cameraIndex = m_cameraList.indexOf(choice);
    m_cmbCamera->setCurrentIndex(m_cameraIndex);
    // The camera is chosen and announced here, but video is reported as off until it is switched
    // on.
    emit emitVideoCameraOn(false);
    return true;
}

// Takes over a new device list, keeping the chosen camera if it is still there. First the switches
// are matched to whether a camera exists, then either everything is emptied or the combo box is
// refilled and a choice made.
void QCameraDeviceWgt::OnCameraListChanged(const QList<CameraInfo> &cameras)
{
    const bool has = !cameras.isEmpty();
    // The stored on/off wish is only read here, not changed. After the last camera goes, the panel
    // switches off; when one comes back the wish still says on and the panel follows it.
    const bool want = QRecordAreaInfo::getInstance()->isCameraOn() && has;
    if (m_controlsActive) {
        m_btnSwitchCamera->setEnabled(has);
        m_btnCamera->setEnabled(has);
        m_btnShowVideoPreview->setVisible(has && !m_previewShown);
        if (m_btnSwitchCamera->isChecked() != want) {
            // setChecked does not emit clicked, so OnBtnCamera is not run and the stored wish is
            // not inverted.
            m_btnSwitchCamera->setChecked(want);
            setCameraOn(want);
        }
    }
    // Done again after setCameraOn, which judges by m_cameraList, at this point still the old
    // list.
    setCameraControlsEnabled(m_cameraOn && has);

    // Index, modes and current settings go together with the list, so nothing keeps pointing at a
    // camera that is gone.
    if (!has) {
        m_cameraList.clear();
        m_cmbCamera->clear();
        m_cmbResolution->clear();
        m_cameraIndex = -1;
        m_resolutionIndex = -1;
        m_currentSettings = CameraSettings();
        m_supportedSettings.clear();
        emit emitVideoCameraOn(false);
        emit emitCameraDevicesChanged(false);
        emit emitUpdateCameraList(QList<CameraInfo>(), -1);
        m_cmbCamera->addItem(noCameraText(), QVariant());
        return;
    }

    // The old choice lives in the combo box's item data, so it has to be read before clear().
    CameraInfo previous;
    bool hadChoice = false;
    if (!m_cameraList.isEmpty() && m_cmbCamera->currentText() != noCameraText()) {
        previous = m_cmbCamera->currentData().value<CameraInfo>();
        hadChoice = true;
    }
    m_cameraList = cameras;
    m_cmbCamera->clear();
    for (const CameraInfo &camera : cameras)
        m_cmbCamera->addItem(camera.description(), QVariant::fromValue(camera));

    // Looked up by value because positions shift: with A and B listed and B chosen, removing A
    // gives index 0 for B. The camera is the same, so no emitSetCamera follows.
    int index = hadChoice ? m_cameraList.indexOf(previous) : -1;
    if (index < 0) {
        // With no earlier choice, or when it has vanished, the default camera is taken; if that is
        // null, the first entry that is not null, else entry 0.
        CameraInfo chosen = QGMCameraManager::defaultCamera();
        if (!chosen.isNull()) {
            index = m_cameraList.indexOf(chosen);
        } else {
            index = 0;
            for (int i = 0; i < m_cameraList.size(); ++i) {
                if (!m_cameraList.at(i).isNull()) {
                    index = i;
                    break;
                }
            }
            chosen = m_cameraList.at(index);
        }
        emit emitSetCamera(chosen, true);
        webcam()->device = chosen;
    }
    m_cmbCamera->setCurrentIndex(index);
    m_cameraIndex = index;
    emit emitCameraDevicesChanged(true);
    emit emitUpdateCameraList(m_cameraList, m_cameraIndex);
}

// The shared path of all camera picks. Picking the current camera again does nothing, so it is not
// announced twice. The panel's own combo box opens the camera only if it is switched on and stores
// the choice; the settings dialog's slots ask to open it in any case and leave the storing out.
void QCameraDeviceWgt::chooseCamera(int index, bool open, bool store)
{
    if (index < 0 || index >= m_cmbCamera->count() || index == m_cameraIndex)
        return;
    m_cameraIndex = index;
    const CameraInfo info = m_cmbCamera->itemData(index).value<CameraInfo>();
    emit emitSetCamera(info, open);
    if (store)
        webcam()->device = info;
    // Needed when the pick came from outside the combo box; it already shows a pick of its own.
    if (m_cmbCamera->currentIndex() != index)
        m_cmbCamera->setCurrentIndex(index);
}

void QCameraDeviceWgt::OnActivateCamera(int index)
{
    chooseCamera(index, m_cameraOn, true);
}

void QCameraDeviceWgt::OnSettingDlgCameraChanged(int index)
{
    chooseCamera(index, true, false);
}

void QCameraDeviceWgt::OnSettingDlgCameraChanged(const CameraInfo &camera)
{
    // A camera that is not in the list is ignored.
    const int index = m_cameraList.indexOf(camera);
    if (index >= 0)
        OnSettingDlgCameraChanged(index);
}

void QCameraDeviceWgt::setCameraControlsEnabled(bool on)
{
    m_cmbCamera->setEnabled(on);
    m_cmbResolution->setEnabled(on);
    m_btnAlign->setEnabled(on);
}

// Serves both the button and the check box. The new state is the inverse of the stored one, not
// the check box's own state, so both controls act alike.
void QCameraDeviceWgt::OnBtnCamera()
{
    if (!m_controlsActive)
        return;
    QRecordAreaInfo *area = QRecordAreaInfo::getInstance();
    const bool on = !area->isCameraOn();
    area->setCameraOn(on);
    // A clicked check box has already toggled itself; only a click elsewhere has to be carried
    // over to it.
    if (sender() != m_btnSwitchCamera)
        m_btnSwitchCamera->setChecked(on);
    m_btnShowVideoPreview->setVisible(on && !m_previewShown);
    setCameraOn(on);
}

// Brings the panel to the given state without touching the stored wish, which OnBtnCamera writes.
// That is what lets OnCameraListChanged switch off for a missing camera without forgetting what
// the user wanted.
void QCameraDeviceWgt::setCameraOn(bool on)
{
    m_cameraOn = on;
    m_btnCamera->setStateImageFile(
        recorderResDir() + (on ? QStringLiteral("/image/camera_enabled.png") : QStringLiteral("/image/camera_disabled.png")),
        0);
    m_btnCamera->setToolTip(on ? tr("Camera On") : tr("Camera Off"));
    m_btnCamera->update();
    setCameraControlsEnabled(on && !m_cameraList.isEmpty());
    if (!m_cameraList.isEmpty())
        emit emitVideoCameraOn(on);
    // The preview shows only if it is wanted, the camera is on and the controls are active; if one
    // fails, it is told to hide.
    emit emitSetVideoPreviewHidden(!(m_previewShown && m_cameraOn && m_controlsActive));
}

void QCameraDeviceWgt::setCameraControlsActive(bool active)
{
    m_controlsActive = active;
    m_btnSwitchCamera->setVisible(active);
    m_btnShowVideoPreview->setVisible(active && !m_previewShown);
    // Deactivating hides the preview at once; activating sends no signal to show it again.
    if (!active)
        emit emitSetVideoPreviewHidden(true);
    m_alignWgt->setCompact(!active);
}

// Sets each control on its own, since each has further conditions: the switches need a listed
// camera and active controls, the lists need a listed camera that is on.
void QCameraDeviceWgt::setEnabled(bool enabled)
{
    const bool listed = enabled && !m_cameraList.isEmpty();
    m_btnSwitchCamera->setEnabled(listed && m_controlsActive);
    m_btnCamera->setEnabled(listed && m_controlsActive);
    m_btnShowVideoPreview->setVisible(listed && m_controlsActive && m_cameraOn && !m_previewShown);
    setCameraControlsEnabled(listed && m_cameraOn);
}

// Lists only sizes of the current pixel format. Each entry carries its QSize as data, so the
// current size is found by value and not by its text; if it is missing the index is -1 and nothing
// is selected.
void QCameraDeviceWgt::refillResolutions()
{
    m_cmbResolution->clear();
    for (const QSize &size : resolutionsOfFormat(m_supportedSettings, m_currentSettings.pixelFormat()))
        m_cmbResolution->addItem(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), size);
    m_resolutionIndex = m_cmbResolution->findData(m_currentSettings.resolution());
    m_cmbResolution->setCurrentIndex(m_resolutionIndex);
}

// Modes and current settings may arrive in either order: both slots refill the list from what is
// known so far, and the later one completes it.
void QCameraDeviceWgt::OnRecieveSupportedSettings(const QList<CameraSettings> &settings)
{
    m_supportedSettings = settings;
    refillResolutions();
}

void QCameraDeviceWgt::OnRecieveCameraSettings(const CameraSettings &settings)
{
    webcam()->settings = settings;
    m_currentSettings = settings;
    refillResolutions();
}

// Switches to the picked size within the current pixel format. The frame rate stays if the new
// size offers it, else the highest offered is taken: coming from 30 to a size with 5 and 15 gives
// 15.
void QCameraDeviceWgt::OnActivateResolution(int index)
{
    if (index == m_resolutionIndex || index < 0 || index >= m_cmbResolution->count())
        return;
    m_resolutionIndex = index;
    if (m_cmbResolution->currentIndex() != index)
        m_cmbResolution->setCurrentIndex(index);
    const QSize size = m_cmbResolution->itemData(index).toSize();
    m_currentSettings.setResolution(size);
    bool keep = false;
    int highest = -1;
    for (const CameraSettings &mode : qAsConst(m_supportedSettings)) {
        if (mode.resolution() != size || mode.pixelFormat() != m_currentSettings.pixelFormat())
            continue;
        keep = keep || mode.frameRate() == m_currentSettings.frameRate();
        highest = qMax(highest, mode.frameRate());
    }
    // With no matching mode, highest is still -1 and the old rate is kept.
    if (!keep && highest >= 0)
        m_currentSettings.setFrameRate(highest);
    webcam()->settings = m_currentSettings;
    emit emitSettingsChanged(m_currentSettings);
}

// Follows a change made elsewhere without emitting or storing it. The list is not refilled, so a
// size it does not hold leaves the box without a selection.
void QCameraDeviceWgt::OnCurSettingsChanged(const CameraSettings &settings)
{
    if (settings == m_currentSettings)
        return;
    m_currentSettings = settings;
    m_resolutionIndex = m_cmbResolution->findData(settings.resolution());
    m_cmbResolution->setCurrentIndex(m_resolutionIndex);
}

void QCameraDeviceWgt::applySavedSettingsOnce()
{
    if (m_savedSettingsApplied)
        return;
    // Set before the checks, so a first call that finds nothing usable also uses up the one try.
    m_savedSettingsApplied = true;
    const WebcamSettings *settings = webcam();
    const CameraSettings saved = settings->savedSettings;
    // The name check keeps a mode saved for one camera from being applied to another that was
    // picked in its place.
    if (saved.frameRate() > 0 && saved.resolution().isValid()
        && settings->deviceName == settings->device.deviceName()) {
        emit emitSettingsChanged(saved);
        OnCurSettingsChanged(saved);
    }
}

// Records that the preview was closed and offers the button that brings it back;
// OnBtnShowVideoCameraPreview undoes both. m_previewShown and the stored previewHidden are set as
// opposites in these two slots.
void QCameraDeviceWgt::OnShowVideoCameraPreviewBtn()
{
    webcam()->previewHidden = true;
    m_previewShown = false;
    m_btnShowVideoPreview->show();
}

void QCameraDeviceWgt::OnBtnShowVideoCameraPreview()
{
    webcam()->previewHidden = false;
    m_previewShown = true;
    m_btnShowVideoPreview->hide();
    emit emitSetVideoPreviewHidden(false);
}

void QCameraDeviceWgt::OnBtnAlignment()
{
    const QRect align = m_btnAlign->geometry();
    // The pop-up is a window of its own, so the spot just below the button is converted to screen
    // coordinates.
    m_alignWgt->move(mapToGlobal(QPoint(align.left(), align.bottom() + 1)));
    setWindowTopMost(m_alignWgt, true);
    // The stored place may have changed since (a dragged or resized overlay sits in no cell).
    m_alignWgt->alignWidget()->setAlignment(webcam()->alignment);
    m_alignWgt->show();
}

void QCameraDeviceWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    if (!m_cmbResolution)
        return;
    // Placed from the bottom up, each step using the one before, so the order matters. With height
    // 150 and boxes 22 high, the resolution box gets y = 150 - 22 - 13 = 115 and the camera box
    // 115 - 22 - 5 = 88; the camera button is then centred in the 88 pixels above.
    const int w = width(), h = height();
    m_cmbResolution->move((w - m_cmbResolution->width()) / 2, h - m_cmbResolution->height() - 13);
    m_cmbCamera->move(m_cmbResolution->x(), m_cmbResolution->y() - m_cmbCamera->height() - 5);
    m_btnCamera->move((w - m_btnCamera->width()) / 2, (m_cmbCamera->y() - m_btnCamera->height()) / 2);
    m_btnSwitchCamera->move(w - m_btnSwitchCamera->width() - 3, 3);
    const QRect camera = m_btnCamera->geometry();
    m_btnAlign->move(camera.right() + 1, camera.bottom() - m_btnAlign->height());
    m_btnShowVideoPreview->move(3, m_btnSwitchCamera->y()
                                       + (m_btnSwitchCamera->height() - m_btnShowVideoPreview->height()) / 2);
}

void QCameraDeviceWgt::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The darker fill stays visible in the corners that the rounded card leaves free.
    painter.fillRect(rect(), QColor(24, 24, 24));
    QPainterPath card;
    // Relative radii are percentages of half the width and height: a panel of 160 x 150 gets
    // corners of 4 x 3.75 pixels.
    card.addRoundedRect(QRectF(rect()), 5, 5, Qt::RelativeSize);
    painter.fillPath(card, QColor(49, 49, 49));
}
