/*
 * Lets a player and the window around it drive one set of media controls and hear what the user
 * asks for. State goes in through the setters and the overridden slots, requests come out as
 * signals, and the class declares no pointer to a media or resource of its own. QMediaPlayerDlg
 * hands the bar to its player with setPlayControl, connects the trim signals to itself and answers
 * them with new tips and ranges. Units differ by direction: trim ranges go in as percent, while
 * the dialog reads the trim signals as fractions of the duration.
 */
#pragma once

// Control bar under every preview: transport buttons, progress or trim
// slider, time label or editable time code, volume pop-up, snapshot, playback
// quality, canvas detach/attach and full screen.

#include "player/QBasePlayControl.h"

// Only pointers to these types appear below, so the declarations are enough here; code that calls
// into a returned button, slider or pop-up must include that type's own header.
class QDownWgt;
class QDualSlider;
class QGMBaseButton;
class QGMBaseSlider;
class QGMSDComboBox;
class QLabel;
class QMouseEvent;
class QTLPlayTimeEdit;
class QTrimControlWgt;

// QMediaPlayerDlg creates the bar inside its play area but deletes it itself, after the player
// that was given a pointer to it.
class QMediaPlayControlWgt : public QBasePlayControl
{
    Q_OBJECT
public:
    explicit QMediaPlayControlWgt(QWidget *parent = nullptr);

    void setControlsEnabled(bool enabled);
    void setDetachButtonsVisible(bool visible);
    void setDetached(bool detached);
    void setQualityVisible(bool visible);
    void setTimeEditVisible(bool visible);
    void setSnapshotEnabled(bool enabled);
    // Off by default. QMediaPlayerDlg switches it on for the two resource types it can trim and
    // off again for others.
    void setTrimAvailable(bool available);
    // Both values are percent of the whole media, so 0 and 100 select all of it. A fraction
    // received from emitTrimValue has to be multiplied by 100 before it is passed back here.
    void setTrimRange(double inPercent, double outPercent);
    void setTrimStartTip(const QString &text);
    void setTrimEndTip(const QString &text);
    void setTwoRowLayout(bool twoRows);
    void retranslate();
    QGMSDComboBox *qualityComboBox() const { return m_quality; }

    bool trimMode() const;
    QString volumeImageName() const { return m_volumeImage; }
    QGMBaseSlider *progressSlider() const { return m_progress; }
    QGMBaseSlider *volumeSlider() const { return m_volumeSlider; }
    QDownWgt *volumePopup() const { return m_volumePopup; }
    QDualSlider *dualSlider() const { return m_dual; }
    QTrimControlWgt *trimControl() const { return m_trimControl; }
    QTLPlayTimeEdit *timeEdit() const { return m_timeEdit; }
    QLabel *timeLabel() const { return m_timeLabel; }
    QGMBaseButton *playButton() const { return m_play; }
    QGMBaseButton *pauseButton() const { return m_pause; }
    QGMBaseButton *stopButton() const { return m_stop; }
    QGMBaseButton *backwardButton() const { return m_backward; }
    QGMBaseButton *forwardButton() const { return m_forward; }
    QGMBaseButton *separateButton() const { return m_separate; }
    QGMBaseButton *attachButton() const { return m_attach; }
    QGMBaseButton *fullScreenButton() const { return m_fullScreen; }
    QGMBaseButton *restoreButton() const { return m_restore; }
    QGMBaseButton *volumeButton() const { return m_volume; }
    QGMBaseButton *snapshotButton() const { return m_snapshot; }
    QGMBaseButton *trimButton() const { return m_trim; }

signals:
    void emitSeparate(bool separate);
    void emitPlayState(bool playing);
    void emitPlayQuality(int divisor);
    void emitPlayTimeChanged(qlonglong time);
    // QMediaPlayerDlg multiplies both by the duration: 0.25 and 0.75 of a 60 s media become a
    // start of 15 s and a length of 30 s. It then closes its window.
    void emitTrimValue(double in, double out);
    // The dialog answers this and the next signal with setTrimStartTip and setTrimEndTip, because
    // it knows the duration needed to turn a fraction into a time.
    void emitStartProgressValue(double fraction);
    void emitEndProgressValue(double fraction);
    // More than a layout notice: on false, QMediaPlayerDlg clears the trim stored in the resource.
    void emitTrimUnfold(bool unfolded);

public slots:
    void showPlayOrPause(bool playing) override;
    void setPlayProSlider(double percent) override;
    void setPlayLabelTime(qulonglong position, qulonglong duration) override;
    void setPlayVolumeSlider(uint volume) override;
    void setPlayRendererVolumeSlider(uint volume) override;
    // Tells the bar which state to show; the window change itself is done by QPlayAreaWgt. The
    // declaration also hides QWidget::showFullScreen() for calls made through this type.
    void showFullScreen(bool fullScreen) override;
    void setFrameBtnEnable(bool disable) override;
    void onBtnSeparate();
    void onBtnAttach();
    void onBtnVolume();
    void OnCmbPlayQuality(int index);
    void setCmbPlayQuality(int index);
    int indexToQualityRatio(int index);
    int qualityRatioToIndex(int ratio);
    void setPlayQuality(int ratio);
    void OnVolumeChange(double fraction);
    void ChangeBtnVolImage(double fraction);
    void sliderSendPressEvent(QMouseEvent *event);
    void sliderSendReleseEvent(QMouseEvent *event);
    void OnRenderVolumeChange(double fraction);
    void OnTrim();
    void OnTrimStart();
    void OnTrimEnd();
    void OnTrimAdd();
    virtual void updateLayout();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void initForm();
    QGMBaseButton *makeButton(const char *image);

    QGMBaseSlider *m_progress = nullptr;
    QTLPlayTimeEdit *m_timeEdit = nullptr;
    QLabel *m_timeLabel = nullptr;
    QGMBaseButton *m_play = nullptr;
    QGMBaseButton *m_pause = nullptr;
    QGMBaseButton *m_stop = nullptr;
    QGMBaseButton *m_backward = nullptr;
    QGMBaseButton *m_forward = nullptr;
    QGMBaseButton *m_separate = nullptr;
    QGMBaseButton *m_attach = nullptr;
    QGMBaseButton *m_fullScreen = nullptr;
    QGMBaseButton *m_restore = nullptr;
    QGMBaseButton *m_volume = nullptr;
    QGMBaseButton *m_snapshot = nullptr;
    QDownWgt *m_volumePopup = nullptr;
    QGMBaseSlider *m_volumeSlider = nullptr;
    QGMSDComboBox *m_quality = nullptr;
    QDualSlider *m_dual = nullptr;
    QGMBaseButton *m_trim = nullptr;
    QTrimControlWgt *m_trimControl = nullptr;
    QString m_volumeImage;
    bool m_detachButtons = true;
    bool m_trimAvailable = false;
    bool m_twoRows = false;
    // A checkable button flips its own check before clicked(); the mode is kept here.
    bool m_trimOn = false;
    // Trim points kept while the trim slider is too narrow to hold them.
    double m_trimIn = 0;
    // Same percent scale as setTrimRange, so the defaults 0 and 100 stand for an untrimmed media.
    double m_trimOut = 100;
};
