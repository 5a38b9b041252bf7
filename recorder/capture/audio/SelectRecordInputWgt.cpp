/*
 * Keeps the two sound cards in step with three sources of truth: the on/off masks in the
 * recording-area model, the saved settings, and the sound server as the device control reports it.
 * User actions write to the model first, and the widgets are then redrawn from the model. Server
 * events go through a single-shot timer to a refresh that rereads the devices, rebuilds the
 * microphone list only when needed and tells listeners afterwards. Microphone rows and menu
 * entries carry a packed device and line number, which the volume, mute and default-device calls
 * unpack again.
 */
#include "recorder/capture/audio/SelectRecordInputWgt.h"

#include "recorder/app/common/QLumpProgress.h"
#include "recorder/app/common/QSliderDisabled.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/capture/audio/QAudioDeviceWatch.h"
#include "recorder/capture/audio/VLAudioDev.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderXmlStore.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMMenu.h"

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QTimer>

namespace {

// A server reports a change as several events (the device, its port, the server's default).
constexpr int kSettleMs = 50;
// A server that answered late is asked again after this, with no event of its own to come.
constexpr int kAskAgainMs = 2000;
constexpr int kLineFactor = 65536;
// Cannot be mistaken for a microphone, because packed values are built from loop indices that
// start at 0 and so are not negative.
constexpr int kSystemEntry = -1;
const QColor kGrey153(153, 153, 153);
const QColor kOffColor(253, 94, 105);
const QColor kCardColor(49, 49, 49);
const char *const kSection = "XML_AUDIO_RECORD_TYPE";
const char *const kSystemKey = "BOOL_SYSTEM_AUDIO_";
const char *const kMicKey = "BOOL_MIC_AUDIO_";

QString image(const char *name)
{
    return recorderResDir() + QLatin1String(name);
}

QRecordAreaInfo *model()
{
    return QRecordAreaInfo::getInstance();
}

// The model, not a button, holds the on/off state. Handlers must therefore change the model before
// they call anything that redraws from it.
bool systemOn()
{
    return model()->isAudioSourceOn(QRecordAreaInfo::SystemSound);
}

bool micOn()
{
    return model()->isAudioSourceOn(QRecordAreaInfo::Microphone);
}

void styleMeter(QLumpProgress *meter)
{
    meter->setOrientation(QLumpProgress::Vertical);
    meter->setBackImageFile(image("/image/lunp_bottom.png"));
    meter->setLumpImageFile(image("/image/lunp_top.png"));
    meter->setValue(0);
    meter->resize(meter->width(), 36);
}

void styleGreyLabel(QLabel *label, const QString &text)
{
    label->setText(text);
    setWidgetFont(label, 12);
    setTextColor(label, QPalette::WindowText, kGrey153);
    label->hide();
}

// The next shown meter value of a raw level: divided down, capped at 100 and smoothed over eight steps.
int smoothedLevel(int raw, int divisor, int previous, bool neverZero)
{
    // The end-of-capture level of -10000 stays negative after the division and drops the meter to
    // 0 at once, with no slow fall.
    const int level = raw / divisor;
    if (level < 0)
        return 0;
    // Each call moves the value an eighth of the way. With a steady level of 100 the meter goes 0,
    // 12, 23 and so on, and integer division lets it settle at 93. With level 0 it falls all the
    // way, since 7 * 1 / 8 is 0.
    int shown = (std::min(level, 100) + 7 * previous) / 8;
    // Levels 1 to 7 would otherwise never lift a meter from 0: 5 / 8 is 0 at every call. With
    // neverZero such a quiet sound shows as 1.
    if (neverZero && level > 0 && shown == 0)
        shown = 1;
    return shown;
}

} // namespace

SelectRecordInputWgt::SelectRecordInputWgt(QWidget *parent) : QGMWidget(parent)
{
    // Lets the list information travel as a signal argument through queued connections, which need
    // the type registered at run time.
    qRegisterMetaType<MicCmbListInfo>("MicCmbListInfo");
    setObjectName(QStringLiteral("SelectRecordInputWgt"));
    resize(583, 141);

    m_btnSystemAudio = new QGMBaseButton(this);
    m_btnSystemAudio->setObjectName(QStringLiteral("m_btnSystemAudio"));
    m_btnMicDevice = new QGMBaseButton(this);
    m_btnMicDevice->setObjectName(QStringLiteral("m_btnMicDevice"));
    m_labSystemAudio = new QLabel(this);
    m_labSystemAudio->setObjectName(QStringLiteral("m_labSystemAudio"));
    m_sliderVolume = new QSliderDisabled(this);
    m_sliderVolume->setObjectName(QStringLiteral("m_sliderVolume"));
    m_cmbMicDevice = new QGMComboBox(this);
    m_cmbMicDevice->setObjectName(QStringLiteral("m_cmbMicDevice"));
    m_labMicDevice = new QLabel(this);
    m_labMicDevice->setObjectName(QStringLiteral("m_labMicDevice"));
    m_sliderSysVolume = new QSliderDisabled(this);
    m_sliderSysVolume->setObjectName(QStringLiteral("m_sliderSysVolume"));
    m_SystemVolumePro = new QLumpProgress(this);
    m_SystemVolumePro->setObjectName(QStringLiteral("m_SystemVolumePro"));
    m_MicVolumePro = new QLumpProgress(this);
    m_MicVolumePro->setObjectName(QStringLiteral("m_MicVolumePro"));
    m_btnDevice = new QGMBaseButton(this);
    m_btnDevice->setObjectName(QStringLiteral("m_btnDevice"));
    m_cmbSystemAudio = new QGMComboBox(this);
    m_cmbSystemAudio->setObjectName(QStringLiteral("m_cmbSystemAudio"));
    m_btnSwitchSystem = new QGMCheckBox(this);
    m_btnSwitchSystem->setObjectName(QStringLiteral("m_btnSwitchSystem"));
    m_btnSwitchMic = new QGMCheckBox(this);
    m_btnSwitchMic->setObjectName(QStringLiteral("m_btnSwitchMic"));

    // 1. Looks.
    m_btnSystemAudio->resize(48, 48);
    m_btnMicDevice->resize(48, 48);
    m_SystemVolumePro->resize(8, 36);
    m_MicVolumePro->resize(8, 36);
    styleMeter(m_SystemVolumePro);
    styleMeter(m_MicVolumePro);
    setSmallCheckBoxStyle(m_btnSwitchSystem);
    setSmallCheckBoxStyle(m_btnSwitchMic);
    for (QSliderDisabled *slider : {m_sliderVolume, m_sliderSysVolume}) {
        slider->setOrientation(QGMBaseProgress::HorizontalBar);
        slider->setRange(0, 100);
        slider->setBackgroundImageFile(image("/image/slider_bottom.png"));
        slider->createHandleButton(image("/image/slider_btn.png"));
        slider->clearFormat();
        slider->resize(128, 22);
        slider->setMargins(5, 0);
    }
    setComboBoxStyle(m_cmbSystemAudio, 140, 24);
    setComboBoxStyle(m_cmbMicDevice, 140, 24);
    setWidgetFont(m_cmbMicDevice, 12);
    m_cmbMicDevice->setMaxVisibleItems(20);
    m_cmbSystemAudio->addItem(tr("System Audio"));
    styleGreyLabel(m_labSystemAudio, tr("System Audio"));
    styleGreyLabel(m_labMicDevice, tr("No Mic Device"));
    m_btnDevice->hide();

    // 2. The saved choices.
    const bool systemWanted = readSettingValue(kSection, kSystemKey, QStringLiteral("Y")) == QLatin1String("Y");
    const bool micWanted = readSettingValue(kSection, kMicKey, QStringLiteral("N")) == QLatin1String("Y");
    // setChecked does not emit clicked, the signal the handlers are connected to, so setting a
    // switch from code never toggles the source a second time.
    m_btnSwitchSystem->setChecked(systemWanted);
    m_btnSwitchMic->setChecked(micWanted);
    // The model must have both choices before the two calls below, which read the state back from
    // it to pick pictures and enable controls.
    model()->setAudioSourceOn(QRecordAreaInfo::SystemSound, systemWanted);
    model()->setAudioSourceOn(QRecordAreaInfo::Microphone, micWanted);
    SystemAudioChange();
    MicAudioChange();

    // 3. Connections.
    connect(m_btnSystemAudio, &QAbstractButton::clicked, this, &SelectRecordInputWgt::OnBtnSystemAudio);
    connect(m_btnSwitchSystem, &QAbstractButton::clicked, this, &SelectRecordInputWgt::OnBtnSystemAudio);
    connect(m_btnMicDevice, &QAbstractButton::clicked, this, &SelectRecordInputWgt::OnBtnMicAudio);
    connect(m_btnSwitchMic, &QAbstractButton::clicked, this, &SelectRecordInputWgt::OnBtnMicAudio);
    // Both sliders share one slot, which tells them apart by the sender.
    connect(m_sliderVolume, &QGMBaseSlider::sendProgressValue, this, &SelectRecordInputWgt::recorderVulumeChange);
    connect(m_sliderSysVolume, &QGMBaseSlider::sendProgressValue, this, &SelectRecordInputWgt::recorderVulumeChange);
    // activated comes only from a choice by the user. The setCurrentIndex call in buildMicList
    // therefore does not lead back into MicDeviceChange, which itself rebuilds the list.
    connect(m_cmbMicDevice, QOverload<int>::of(&QComboBox::activated), this, &SelectRecordInputWgt::MicDeviceChange);

    // 4./5. The device control and the microphone list.
    m_device = VLAudioDev::CreateDevice();
    // Also needed without a device control: it then marks the microphone invalid in the model and
    // puts the placeholder row into the selector.
    buildMicList();

    // 6. Following the server.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    connect(m_refreshTimer, &QTimer::timeout, this, &SelectRecordInputWgt::RefreshRecDevTimer);
    m_watch = new QAudioDeviceWatch(this);
    // Starting a running timer begins its wait again, so events at 0, 20 and 40 ms lead to one
    // refresh at about 90 ms. It also replaces a longer wait set by RefreshRecDevTimer.
    connect(m_watch, &QAudioDeviceWatch::changed, this, [this] { m_refreshTimer->start(kSettleMs); });
    connect(m_watch, &QAudioDeviceWatch::outputStateChanged, this, &SelectRecordInputWgt::emitSystemSoundPlayingChanged);
    // Comes last because it uses both the watch and the timer.
    enableDeviceRefresh(true);

    // 7.
    updateToolTips();
}

SelectRecordInputWgt::~SelectRecordInputWgt()
{
    // The button handlers save at once, but setMicOn and the device menu change only the model.
    // Their result reaches the settings here.
    writeSettingValue(kSection, kSystemKey, yesNoText(systemOn()));
    writeSettingValue(kSection, kMicKey, yesNoText(micOn()));
    // The watch goes first, since its change signal starts the timer that is deleted below.
    m_watch->stop();
    VLAudioDev::DestroyDevice(m_device);
    m_device = nullptr;
    m_refreshTimer->stop();
    delete m_refreshTimer;
    m_refreshTimer = nullptr;
}

void SelectRecordInputWgt::updateToolTips()
{
    m_btnSystemAudio->setToolTip(systemOn() ? tr("System Audio On") : tr("System Audio Off"));
    m_btnMicDevice->setToolTip(micOn() ? tr("Microphone Audio On") : tr("Microphone Audio Off"));
}

void SelectRecordInputWgt::enableDeviceRefresh(bool on)
{
    // Without a device control there is nothing to follow.
    if (on && m_device) {
        // A repeated call while already watching does nothing, so it does not cause another
        // refresh.
        if (!m_watch->isWatching()) {
            m_watch->start();
            // A delay of 0 runs the refresh from the event loop, not inside this call. After
            // construction, the creator thus has time to connect to the signals the refresh may
            // emit.
            m_refreshTimer->start(0);
        }
    } else {
        m_watch->stop();
        m_refreshTimer->stop();
    }
}

bool SelectRecordInputWgt::isDeviceRefreshOn() const
{
    return m_watch->isWatching();
}

bool SelectRecordInputWgt::isSystemSoundPlaying() const
{
    return !m_watch->isOutputStateKnown() || m_watch->isOutputPlaying();
}

// The model is set first because the tool tips and the card are drawn from it. The settings are
// not written here; the destructor does that.
void SelectRecordInputWgt::setMicOn(bool on)
{
    model()->setAudioSourceOn(QRecordAreaInfo::Microphone, on);
    updateToolTips();
    MicAudioChange();
    if (m_btnSwitchMic->isChecked() != on)
        m_btnSwitchMic->setChecked(on);
}

double SelectRecordInputWgt::systemVolumePercent()
{
    int device = 0, line = 0;
    if (!m_device || m_device->defaultOutputLine(&device, &line) < 0)
        return 100.0;
    // Only an answer of 1 counts as muted. Any other answer falls through to the volume, and a
    // negative volume counts as unknown and gives 100.
    if (m_device->isOutputMuted(device, line) == 1)
        return 0.0;
    const int volume = m_device->outputVolume(device, line);
    return volume < 0 ? 100.0 : double(volume);
}

// The data hold positions in the device control's list, not names. After that list is read again
// an old value may mean another device, so the views are refilled instead of patched. A device
// without lines adds no entry.
QList<SelectRecordInputWgt::MicEntry> SelectRecordInputWgt::micEntries() const
{
    QList<MicEntry> entries;
    if (!m_device)
        return entries;
    for (int i = 0; i < m_device->captureDeviceCount(); ++i) {
        QString deviceName = m_device->captureDeviceName(i);
        if (deviceName.isEmpty())
            deviceName = QStringLiteral("Noname Device");
        for (int j = 0; j < m_device->lineCount(i); ++j) {
            QString lineName = m_device->lineName(i, j);
            if (lineName.isEmpty())
                lineName = QStringLiteral("Noname Recorder");
            entries << MicEntry{lineName + QStringLiteral(" (") + deviceName + QStringLiteral(")"), i * kLineFactor + j};
        }
    }
    return entries;
}

// Refills the selector, picks the row to show, and passes the matching validity and device name to
// the model. The row is chosen before the placeholder is added, so that the model never takes the
// placeholder for a microphone.
void SelectRecordInputWgt::buildMicList()
{
    m_cmbMicDevice->clear();
    int current = -1;
    if (m_device) {
        int defaultDevice = -1, defaultLine = -1;
        const bool haveDefault = m_device->defaultCaptureLine(&defaultDevice, &defaultLine) == 0;
        for (const MicEntry &entry : micEntries()) {
            m_cmbMicDevice->addItem(entry.text, entry.data);
            if (haveDefault && entry.data == defaultDevice * kLineFactor + defaultLine)
                current = m_cmbMicDevice->count() - 1;
        }
        // A default input that is no microphone (the monitor of an output) or none: the first microphone is the one
        // shown and recorded.
        if (current < 0 && m_cmbMicDevice->count() > 0)
            current = 0;
    }
    m_cmbMicDevice->setCurrentIndex(current);
    model()->setAudioSourceValid(QRecordAreaInfo::SystemSound, true);
    model()->setAudioSourceValid(QRecordAreaInfo::Microphone, current >= 0);
    // The recording takes the device by its server name, so only the device part of the packed
    // data is used. A row of 0 or more exists only with a device control, which makes the pointer
    // valid in that branch.
    model()->setMicrophoneName(current >= 0 ? m_device->captureDeviceId(m_cmbMicDevice->itemData(current).toInt()
                                                                        / kLineFactor)
                                            : QByteArray());
    // Adding a row to an empty combo box makes Qt select it, so the current index becomes 0 even
    // though there is no microphone. Code that must tell the two cases apart asks the model
    // whether the source is valid.
    if (m_cmbMicDevice->count() == 0)
        m_cmbMicDevice->addItem(tr("No Mic Device"), 0);
    // Runs last, as it relies on the current row and on the validity just stored.
    refreshRecordVolume();
}

void SelectRecordInputWgt::RefreshRecDevTimer()
{
    if (!m_device)
        return;
    // The guard runs at every return below, the early ones included. If the server left a question
    // open, the refresh is tried again later, but only while watching is on, so switching it off
    // also ends the retries.
    const auto askAgain = qScopeGuard([this] {
        if (m_watch->isWatching() && m_device->leftUnanswered())
            m_refreshTimer->start(kAskAgainMs);
    });
    // Read before the rebuild, so the signal carries the state the user had when the change
    // arrived.
    const bool micWasOn = micOn();
    // A changed device list always leads to a rebuild. Otherwise only the sliders are refreshed,
    // and the list is rebuilt just when the row shown no longer matches the default input.
    if (m_device->devicesChanged()) {
        m_device->refreshDevices();
    } else {
        refreshRecordVolume();
        int device = -1, line = -1;
        const int index = m_cmbMicDevice->currentIndex();
        // With no microphone as the default input the list shows its first one, and is still right.
        const bool noDefault = m_device->defaultCaptureLine(&device, &line) != 0;
        // The validity test keeps the placeholder, which also sits at row 0, from passing as the
        // first microphone.
        if (noDefault && index == 0 && model()->isAudioSourceValid(QRecordAreaInfo::Microphone))
            return;
        if (!noDefault && index >= 0 && m_cmbMicDevice->itemData(index).toInt() == device * kLineFactor + line)
            return;
        // The default microphone was changed outside the recorder.
    }
    buildMicList();
    // Emitted after the rebuild, when the model already names the new microphone, so a receiver
    // that restarts its capture reads the right device.
    emit emitMicDeviceChange(micWasOn);
    OnSendMicDeviceList();
}

// Three cases: no line gives 0 and a disabled slider, an unknown volume gives 100 and a disabled
// slider, and a known one is shown. A muted line at 70 shows 0 but still returns 70, so the caller
// gets the real volume.
int SelectRecordInputWgt::showLineVolume(QSliderDisabled *slider, bool lineFound, int volume, int muted, bool sourceOn)
{
    if (!lineFound) {
        slider->setValue(0);
        slider->setEnabled(false);
        return -1;
    }
    if (volume < 0) {
        slider->setValue(100);
        slider->setEnabled(false);
        return -1;
    }
    slider->setValue(muted == 1 ? 0 : volume);
    slider->setEnabled(sourceOn);
    return volume;
}

// Updates both sliders from the server and then reports at most one volume to listeners. A source
// that is off, or whose volume is unknown, does not take part.
void SelectRecordInputWgt::refreshRecordVolume()
{
    if (!m_device)
        return;
    int result = -1;
    int device = 0, line = 0;
    bool found = m_device->defaultCaptureLine(&device, &line) == 0;
    if (!found && m_cmbMicDevice->currentIndex() >= 0 && model()->isAudioSourceValid(QRecordAreaInfo::Microphone)) {
        // The microphone shown in place of a default input that is none.
        const int data = m_cmbMicDevice->currentData().toInt();
        device = data / kLineFactor;
        line = data % kLineFactor;
        found = true;
    }
    int volume = found ? m_device->captureVolume(device, line) : -1;
    // Mute is asked for only when the volume is known, because showLineVolume does not look at it
    // otherwise.
    int muted = found && volume >= 0 ? m_device->isCaptureMuted(device, line) : 0;
    const int micVolume = showLineVolume(m_sliderVolume, found, volume, muted, micOn());
    if (micOn() && micVolume >= 0)
        result = micVolume;

    // Reuses the variables of the microphone part, so that part must be finished before this line.
    found = m_device->defaultOutputLine(&device, &line) >= 0;
    volume = found ? m_device->outputVolume(device, line) : -1;
    muted = found && volume >= 0 ? m_device->isOutputMuted(device, line) : 0;
    const int systemVolume = showLineVolume(m_sliderSysVolume, found, volume, muted, systemOn());
    // Overrides the microphone's value when both sources are on: with the microphone at 40 and the
    // system at 80, 80 is emitted.
    if (systemOn() && systemVolume >= 0)
        result = systemVolume;

    if (result >= 0)
        emit emitSetVolumeValue(result);
}

// Acts on the microphone shown in the selector, which need not be the server's default input.
void SelectRecordInputWgt::applyMicVolume(int volume)
{
    const int index = m_cmbMicDevice->currentIndex();
    if (!m_device || index < 0)
        return;
    const int data = m_cmbMicDevice->itemData(index).toInt();
    // Moving the slider also lifts a mute; otherwise the new volume would be set on a line that
    // stays silent.
    m_device->setCaptureMute(data / kLineFactor, data % kLineFactor, 0);
    m_device->setCaptureVolume(data / kLineFactor, data % kLineFactor, volume);
}

// Asks for the default output at each change, so the volume goes to the output in use at that
// moment. As with the microphone, a mute is lifted first.
void SelectRecordInputWgt::applySystemVolume(int volume)
{
    int device = 0, line = 0;
    if (!m_device || m_device->defaultOutputLine(&device, &line) < 0)
        return;
    m_device->setOutputMute(device, line, 0);
    m_device->setOutputVolume(device, line, volume);
}

void SelectRecordInputWgt::recorderVulumeChange(double value)
{
    // The slider sends a fraction. Adding 0.5 rounds to the nearest percent: 0.29 * 100 comes out
    // just under 29 in floating point and would be cut to 28 without it.
    const int volume = int(value * 100 + 0.5);
    // Works only when a slider's signal is behind the call; a plain call finds no matching sender
    // and changes nothing.
    if (sender() == m_sliderVolume)
        applyMicVolume(volume);
    else if (sender() == m_sliderSysVolume)
        applySystemVolume(volume);
}

// For a volume control outside the two cards: the target follows from which source is on, not from
// the sender. With both sources off nothing is set.
void SelectRecordInputWgt::OnRecorderVolumeChange(double value)
{
    const int volume = int(value * 100 + 0.5);
    if (micOn())
        applyMicVolume(volume);
    else if (systemOn())
        applySystemVolume(volume);
}

void SelectRecordInputWgt::OnBtnSystemAudio()
{
    // The new state comes from the model, not from the clicked control, so the picture button and
    // the switch can share this handler.
    const bool on = !systemOn();
    model()->setAudioSourceOn(QRecordAreaInfo::SystemSound, on);
    writeSettingValue(kSection, kSystemKey, yesNoText(on));
    updateToolTips();
    SystemAudioChange();
    // The switch has already flipped itself when it sends clicked; only a click from elsewhere has
    // to be carried over to it.
    if (sender() != m_btnSwitchSystem)
        m_btnSwitchSystem->setChecked(on);
    emit emitVolumeDeviceStateChanged();
}

void SelectRecordInputWgt::OnBtnMicAudio()
{
    const bool on = !micOn();
    model()->setAudioSourceOn(QRecordAreaInfo::Microphone, on);
    // Kept at once: an unclean end must not forget the user's choice.
    writeSettingValue(kSection, kMicKey, yesNoText(on));
    updateToolTips();
    MicAudioChange();
    if (sender() != m_btnSwitchMic)
        m_btnSwitchMic->setChecked(on);
    // Emitted last, when the model, the settings and the widgets agree.
    emit emitVolumeDeviceStateChanged();
}

void SelectRecordInputWgt::setSliderTrack(QSliderDisabled *slider, bool on)
{
    slider->setFillImageFile(image(on ? "/image/slider_top.png" : "/image/slider_top_dis.png"));
    slider->setEnabled(on);
}

// Only draws what the model says and changes no state, so it can be called again at any time after
// the model was changed.
void SelectRecordInputWgt::SystemAudioChange()
{
    const bool on = systemOn();
    m_btnSystemAudio->setStateImageFile(image(on ? "/image/btn_system_on.png" : "/image/btn_system_off.png"), 0);
    m_SystemVolumePro->setColors(kCardColor, on ? QColor(Qt::white) : kOffColor);
    setSliderTrack(m_sliderSysVolume, on);
    m_cmbSystemAudio->setEnabled(on);
    m_btnSystemAudio->update();
}

void SelectRecordInputWgt::MicAudioChange()
{
    const bool on = micOn();
    m_btnMicDevice->setStateImageFile(image(on ? "/image/btn_mic_on.png" : "/image/btn_mic_off.png"), 0);
    m_MicVolumePro->setColors(kCardColor, on ? QColor(Qt::white) : kOffColor);
    setSliderTrack(m_sliderVolume, on);
    m_cmbMicDevice->setEnabled(on);
    m_btnMicDevice->update();
}

void SelectRecordInputWgt::systemAudioVolume(int level)
{
    if (!isVisible())
        return;
    // The divisor sets the scale: a raw level of 3200 reaches the cap of 100 here, while the
    // microphone meter needs 6400. The last value is kept as the base for the next smoothing step.
    m_systemLevel = smoothedLevel(level, 32, m_systemLevel, true);
    m_SystemVolumePro->setValue(m_systemLevel);
}

void SelectRecordInputWgt::MicrophoneAudioVolume(int level)
{
    // isHidden covers only the panel itself being hidden, not a hidden parent window; isVisible in
    // the system meter's slot covers both.
    if (isHidden())
        return;
    m_micLevel = smoothedLevel(level, 64, m_micLevel, false);
    m_MicVolumePro->setValue(m_micLevel);
}

void SelectRecordInputWgt::MicDeviceChange(int index)
{
    if (m_device && index >= 0) {
        const int data = m_cmbMicDevice->itemData(index).toInt();
        // Set before the rebuild, which selects whatever the device control then reports as the
        // default. The selector thus shows the actual result, not just the row that was clicked.
        m_device->setDefaultCaptureLine(data / kLineFactor, data % kLineFactor);
    }
    buildMicList();
    emit emitMicDeviceChange(micOn());
    OnSendMicDeviceList();
}

// Sends the rows as shown. Without a microphone, listeners get the placeholder text as the only
// entry.
void SelectRecordInputWgt::OnSendMicDeviceList()
{
    MicCmbListInfo info;
    for (int i = 0; i < m_cmbMicDevice->count(); ++i)
        info.texts << m_cmbMicDevice->itemText(i);
    info.currentIndex = m_cmbMicDevice->currentIndex();
    emit emitMicDeviceList(info);
}

void SelectRecordInputWgt::OnSetCtrlEnabled(bool enabled)
{
    m_cmbMicDevice->setEnabled(enabled);
    m_sliderVolume->setEnabled(enabled);
    m_sliderSysVolume->setEnabled(enabled);
    m_btnDevice->setEnabled(enabled);
}

void SelectRecordInputWgt::buildDeviceMenu()
{
    if (m_deviceMenu)
        m_deviceMenu->clear();
    else
        m_deviceMenu = new QGMMenu(this);
    // The actions belong to this panel, not to the menu, so clearing the menu only takes them out
    // and they must be deleted here. They are deleted after the clearing, and the list is emptied
    // so that no dangling pointers stay in it.
    qDeleteAll(m_menuActions);
    m_menuActions.clear();

    auto *system = new QAction(QIcon(image("/image/icon_device_system.png")), tr("System Audio"), this);
    system->setData(kSystemEntry);
    m_menuActions << system;
    for (const MicEntry &entry : micEntries()) {
        auto *action = new QAction(QIcon(image("/image/icon_device_mic.png")), entry.text, this);
        action->setData(entry.data);
        m_menuActions << action;
    }
    for (QAction *action : qAsConst(m_menuActions))
        connect(action, &QAction::triggered, this, &SelectRecordInputWgt::OnActDeviceChange);
    model()->setAudioSourceValid(QRecordAreaInfo::SystemSound, true);
    model()->setAudioSourceValid(QRecordAreaInfo::Microphone, false);
    m_deviceMenu->addActions(m_menuActions);
    // Triggering runs OnActDeviceChange at once, through the connection made above. The system
    // entry is always first in the list, so the first menu built makes system sound the chosen
    // source.
    if (m_firstMenu) {
        m_firstMenu = false;
        m_menuActions.first()->trigger();
    }
}

void SelectRecordInputWgt::OnShowDeviceMenu()
{
    // Built anew at each opening, so the entries match the device control's present list.
    buildDeviceMenu();
    m_deviceMenu->popup(QCursor::pos() + QPoint(-60, 10));
}

void SelectRecordInputWgt::OnActDeviceChange()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const int data = action->data().toInt();
    if (m_device && data != kSystemEntry)
        m_device->setDefaultCaptureLine(data / kLineFactor, data % kLineFactor);
    const bool system = data == kSystemEntry;
    model()->setAudioSourceOn(QRecordAreaInfo::SystemSound, system);
    model()->setAudioSourceValid(QRecordAreaInfo::SystemSound, system);
    model()->setAudioSourceOn(QRecordAreaInfo::Microphone, !system);
    model()->setAudioSourceValid(QRecordAreaInfo::Microphone, !system);
    m_sliderSysVolume->setVisible(system);
    m_sliderVolume->setVisible(!system);
    m_menuChoice = data;
    if (systemOn()) {
        m_btnDevice->setStateImageFile(image("/image/btn_device_system.png"), 0);
    } else if (micOn()) {
        m_btnDevice->setStateImageFile(image("/image/btn_device_mic.png"), 0);
        // Sent only for a microphone, after the default input and the model have been updated.
        emit emitMicDeviceChange(true);
        OnSendMicDeviceList();
    }
    refreshRecordVolume();
}

// Places everything by the two cards that paintEvent draws, each 160 wide, at x 0 and 170. A
// selector 140 wide gets a margin of 10 on both sides, so it starts at 10 and at 180.
void SelectRecordInputWgt::updateDrawLayout()
{
    const int w = width(), h = height();
    m_btnSwitchSystem->move(157 - m_btnSwitchSystem->width(), 3);
    m_btnSwitchMic->move(w - m_btnSwitchMic->width() - 3, 3);

    const int selectorTop = h - 13 - m_cmbSystemAudio->height();
    m_cmbSystemAudio->move((160 - m_cmbSystemAudio->width()) / 2, selectorTop);
    m_cmbMicDevice->move((160 - m_cmbMicDevice->width()) / 2 + 170, h - 13 - m_cmbMicDevice->height());

    // Works upwards from the selector. At a height of 141 with a selector 24 high, the selector is
    // at 104; with a slider 22 high this gives 104 - 23 - 5 = 76.
    const int sliderTop =
        m_cmbSystemAudio->y() - (m_sliderSysVolume->height() + m_cmbSystemAudio->height()) / 2 - 5;
    m_sliderSysVolume->move(m_cmbSystemAudio->x(), sliderTop);
    m_sliderVolume->move(m_cmbMicDevice->x(), sliderTop);

    // Centres button, gap and meter as one group: 145 is the card's 160 less the gap of 15. A
    // button 48 wide and a meter 8 wide give x = 89 / 2 = 44, and the meter starts at 44 + 48 + 15
    // = 107. The meter is then centred on the button's height.
    auto placeCard = [&](QGMBaseButton *button, QLumpProgress *meter, int offset) {
        const int x = (145 - button->width() - meter->width()) / 2 + offset;
        const int y = (sliderTop - button->height()) / 2;
        button->move(x, y);
        meter->move(x + button->width() + 15, y + (button->height() - meter->height()) / 2);
    };
    placeCard(m_btnSystemAudio, m_SystemVolumePro, 0);
    placeCard(m_btnMicDevice, m_MicVolumePro, 170);
}

void SelectRecordInputWgt::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(24, 24, 24));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kCardColor);
    // The card positions and widths are repeated as plain numbers in updateDrawLayout; changing
    // them here means changing them there as well.
    painter.drawRoundedRect(QRect(0, 0, 160, height()), 5, 5);
    painter.drawRoundedRect(QRect(170, 0, 160, height()), 5, 5);
}
