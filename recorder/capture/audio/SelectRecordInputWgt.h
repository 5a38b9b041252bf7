#pragma once

// The audio panel of the recorder's main window: a "System Audio" card and a microphone card, each with an
// on/off button, a switch, a level meter, a volume slider and a source selector. The on/off choices go into
// the recording-area model's audio-source masks (which the recording session reads) and are saved between
// runs; the microphone list, the current microphone and the sliders follow the sound server (read again after
// each change the server reports, and again while it answers late, so nothing is asked while nothing changes),
// choosing a microphone makes it the system's default, and the sliders set the volume of the chosen microphone
// and of the default output.
// GUI thread only.

#include "widgets/QGMWidget.h"

#include <QList>
#include <QMetaType>
#include <QStringList>

class QAction;
class QGMBaseButton;
class QGMCheckBox;
class QGMComboBox;
class QGMMenu;
class QLabel;
class QLumpProgress;
class QSliderDisabled;
class QAudioDeviceWatch;
class QTimer;
class VLAudioDev;

// The microphone selector's texts and its current index, for the other views of the list.
struct MicCmbListInfo
{
    QStringList texts;
    int currentIndex = -1;
};
Q_DECLARE_METATYPE(MicCmbListInfo)

class SelectRecordInputWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit SelectRecordInputWgt(QWidget *parent = nullptr);
    ~SelectRecordInputWgt() override;

    // Starts following the server's devices (with one refresh, for what changed meanwhile) or stops it.
    void enableDeviceRefresh(bool on);
    bool isDeviceRefreshOn() const;
    // Whether the system sound's meter has anything to show: something plays into the default output, or it is
    // not known (the server has not answered).
    bool isSystemSoundPlaying() const;
    // Switches the microphone source from outside; emits nothing.
    void setMicOn(bool on);
    // The default output's volume: 100.0 without a device control or an output, 0.0 when muted.
    double systemVolumePercent();
    // The device control (null when no sound server answered).
    VLAudioDev *device() const { return m_device; }

    void updateDrawLayout() override;

    // The controls, by their object names.
    QGMBaseButton *m_btnSystemAudio;
    QGMBaseButton *m_btnMicDevice;
    QLabel *m_labSystemAudio;
    QSliderDisabled *m_sliderVolume;
    QGMComboBox *m_cmbMicDevice;
    QLabel *m_labMicDevice;
    QSliderDisabled *m_sliderSysVolume;
    QLumpProgress *m_SystemVolumePro;
    QLumpProgress *m_MicVolumePro;
    QGMBaseButton *m_btnDevice;
    QGMComboBox *m_cmbSystemAudio;
    QGMCheckBox *m_btnSwitchSystem;
    QGMCheckBox *m_btnSwitchMic;
    QGMMenu *deviceMenu() const { return m_deviceMenu; }

signals:
    void emitMicDeviceChange(bool micOn);
    void emitMicDeviceList(MicCmbListInfo info);
    void emitSetVolumeValue(int volume);
    void emitVolumeDeviceStateChanged();
    void emitSystemSoundPlayingChanged();

public slots:
    void OnBtnSystemAudio();
    void OnBtnMicAudio();
    void SystemAudioChange();
    void MicAudioChange();
    void MicDeviceChange(int index);
    void RefreshRecDevTimer();
    void refreshRecordVolume();
    void recorderVulumeChange(double value);
    void systemAudioVolume(int level);
    void MicrophoneAudioVolume(int level);
    void OnSendMicDeviceList();
    void OnSetCtrlEnabled(bool enabled);
    void OnRecorderVolumeChange(double value);
    void OnActDeviceChange();
    void OnShowDeviceMenu();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Every capture line as "line (device)" with its data, device × 65536 + line.
    struct MicEntry
    {
        QString text;
        int data;
    };
    QList<MicEntry> micEntries() const;
    void buildMicList();
    void buildDeviceMenu();
    void updateToolTips();
    void setSliderTrack(QSliderDisabled *slider, bool on);
    void applyMicVolume(int volume);
    void applySystemVolume(int volume);
    // Shows a line's mute and volume on its slider; the volume, or -1 when it is not known.
    int showLineVolume(QSliderDisabled *slider, bool lineFound, int volume, int muted, bool sourceOn);

    VLAudioDev *m_device = nullptr;
    // The server's change events; the timer gathers a burst of them into one refresh.
    QAudioDeviceWatch *m_watch = nullptr;
    QTimer *m_refreshTimer = nullptr;
    int m_systemLevel = 0;
    int m_micLevel = 0;
    QGMMenu *m_deviceMenu = nullptr;
    QList<QAction *> m_menuActions;
    bool m_firstMenu = true;
    int m_menuChoice = 0;
};
