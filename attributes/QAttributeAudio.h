// The audio module: volume, pitch, fade-in, fade-out and denoise of a clip with sound.
#pragma once

#include "attributes/QAttributeModuleWgt.h"
#include "attributes/QAudioController.h"
#include "attributes/QValueTable.h"

class QMutualSliderCtrl;
class QSliderCtrl;

// Several slots identify their row by sender(), so they have to be triggered by the control's
// signal; a plain call from outside a slot ends without effect.
class QAttributeAudio : public QAttributeModuleWgt
{
    Q_OBJECT
public:
    explicit QAttributeAudio(QWidget *parent = nullptr);

    void retranslate() override;
    QAudioController *audioController();

    QSliderCtrl *volumeControl() const { return m_volume; }
    QSliderCtrl *pitchControl() const { return m_pitch; }
    QMutualSliderCtrl *fadeInControl() const { return m_fadeIn; }
    QMutualSliderCtrl *fadeOutControl() const { return m_fadeOut; }
    QSliderCtrl *denoiseControl() const { return m_denoise; }

public slots:
    void mediaAttributeRefresh() override;
    void OnChangeToDefault(QBaseMediaControl *control) override;

    void sourceChangeVolume(uint volume);
    // The level is zero or negative when it comes from the slider; the control shows its absolute
    // value.
    void sourceChangeDenoise(int level);
    void sourceChangePitch(uint pitch);
    // Microseconds, as for the fade-out.
    void sourceChangeFadeIn(qlonglong length);
    void sourceChangeFadeOut(qlonglong length);
    void updataMediaDurtion();
    void sliderChange(double value);
    // A share of the slider's span, from which the time is worked out; the box's slot below gets
    // seconds.
    void FadeSliderEditChanged(double fraction);
    void FadeSpinChanged(double seconds);
    void mediaDurationChangedRefresh();
    void undoRefrshMediaToUi();
    void sliderEditStarted(double value);
    void sliderEditFinished(double value);
    void mutualSliderEditStarted(double value);

protected:
    QBaseMediaInfoController *createController() override;

private:
    void pushCommand(const QAudioValueData &before, const QAudioValueData &after, const QString &text);
    // Both lengths are microseconds; the default only decides whether the reset button shows.
    void showFade(QMutualSliderCtrl *row, qint64 length, qint64 defaultLength);

    QSliderCtrl *m_volume = nullptr;
    QSliderCtrl *m_pitch = nullptr;
    QMutualSliderCtrl *m_fadeIn = nullptr;
    QMutualSliderCtrl *m_fadeOut = nullptr;
    QSliderCtrl *m_denoise = nullptr;
    // Its callback and the fade rows hold a pointer to this module, so the table must not outlive
    // it.
    QValueTable<QAudioValueData, QAudioController> m_values;
    // Read when a fade's starting state is rebuilt, and renewed after an edit the table accepted.
    double m_otherValue = 0; // the other fade's seconds when a fade edit started
};
