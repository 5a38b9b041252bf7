#pragma once

// The history window's preview player and its control bar. The bar plays, pauses, seeks, takes snapshots,
// sets the volume and toggles full screen; in trim mode a dual slider and two time edits choose a range of
// the recording that is written straight into the item's edit settings, and Export asks for confirmation and
// hands the export to the history list. Times are microseconds. GUI thread.

#include "player/QBasePlayControl.h"
#include "player/QBasePlayWidget.h"
#include "recorder/playback/VEEditConfig.h"
#include "widgets/QGMWidget.h"

#include <QTime>

class QLabel;
class QMouseEvent;
class QGMBaseButton;
class QGMBaseSlider;
class QGMTimeEdit;
class QHistoryPlayControlWgt;
class QVEDualSlider;
class QVideoEditingSettings;

class QHistoryPlayWgt : public QBasePlayWidget
{
    Q_OBJECT

public:
    explicit QHistoryPlayWgt(QWidget *parent = nullptr);

    // Opens the file; on success the bar's progress goes to 0. Either way the bar learns the duration of
    // this file (0 when it did not open), so that its trim range is never scaled by another file's length.
    virtual bool openFile(const QString &path);
    // Closes the engine player; the bar's duration becomes 0.
    void closeFile();

signals:
    void emitFullScreen();

public slots:
    void OnSetPlayFile(const QString &path);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QHistoryPlayControlWgt *historyControl() const;
};

class QVolumeWidget : public QGMWidget
{
    Q_OBJECT

public:
    explicit QVolumeWidget(QWidget *parent = nullptr);
    QGMBaseSlider *slider() const { return m_slider; }

public slots:
    void OnSetVolume(double volume);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void updateDrawLayout() override;

private:
    QGMBaseSlider *m_slider;
};

class QHistoryPlayControlWgt : public QBasePlayControl
{
    Q_OBJECT

public:
    explicit QHistoryPlayControlWgt(QWidget *parent = nullptr);
    ~QHistoryPlayControlWgt() override;

    void setTrimMode(bool on);
    bool isTrimMode() const { return m_trimMode; }
    void setMaximized(bool on);
    void setStartTime(quint64 position);
    void setSnapshotEnabled(bool on);
    void setFloating(bool on);
    bool isCursorOver(const QPoint &screenPoint) const;
    void setFullScreenLook(bool on);
    bool isFullScreenLook() const { return m_fullScreenLook; }
    // The open file's duration; the player sets it whenever it opens or closes a file.
    void setDuration(quint64 duration);
    quint64 duration() const { return m_duration; }

    // "Duration:" and the length of the range as hh:mm:ss.zzz; Export enabled only for a real part of the file.
    void updateTrimDuration();

    QGMBaseButton *playButton() const { return m_btnPlay; }
    QGMBaseButton *pauseButton() const { return m_btnPause; }
    QGMBaseButton *trimButton() const { return m_btnTrim; }
    QGMBaseButton *snapshotButton() const { return m_btnSnapshot; }
    QGMBaseButton *volumeButton() const { return m_btnVolume; }
    QGMBaseButton *fullScreenButton() const { return m_btnFullScreen; }
    QGMBaseButton *exportButton() const { return m_btnExport; }
    QGMBaseButton *cancelButton() const { return m_btnCancel; }
    QGMBaseSlider *progressSlider() const { return m_sliderProgress; }
    QVEDualSlider *trimSlider() const { return m_sliderTrim; }
    QGMTimeEdit *startEdit() const { return m_teStart; }
    QGMTimeEdit *endEdit() const { return m_teEnd; }
    QLabel *timeLabel() const { return m_labTime; }
    QLabel *durationLabel() const { return m_labDuration; }
    QVolumeWidget *volumeWidget() const { return m_volume; }

    static QTime timeOfMicros(quint64 micros);
    static quint64 microsOfTime(const QTime &time);

signals:
    void emitTrimMode(bool on);
    void emitExport(bool replace);

public slots:
    void showPlayOrPause(bool playing) override;
    void setPlayProSlider(double percent) override;
    void setPlayLabelTime(qulonglong position, qulonglong duration) override;
    void setPlayVolumeSlider(uint volume) override;
    void showFullScreen(bool fullScreen) override;
    void OnSetEditSettings(QVideoEditingSettings *settings);

    void on_m_btnPlay_clicked();
    void on_m_btnPause_clicked();
    void on_m_btnTrim_clicked();
    void on_m_btnSnapshot_clicked();
    void on_m_btnExport_clicked();
    void on_m_btnCancel_clicked();
    void on_m_btnVolume_clicked();
    void on_m_btnFullScreen_clicked();
    void on_m_teStart_timeChanged(const QTime &time);
    void on_m_teEnd_timeChanged(const QTime &time);
    void OnSliderChanged(double fraction);
    void OnSliderTrimStartChanged(double fraction);
    void OnSliderTrimEndChanged(double fraction);
    void OnVolumeChange(double fraction);
    void OnSliderMousePressed(QMouseEvent *event);
    void OnSliderMouseReleased(QMouseEvent *event);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateTrimControls();
    void updateLayout();
    // Handles and time edits from the settings' range (the whole file at duration 0).
    void loadRange();
    void setStartEditMicros(quint64 micros);
    void setEndEditMicros(quint64 micros);
    quint64 roundedOf(double fraction) const;

    QGMBaseButton *m_btnPlay;
    QGMBaseSlider *m_sliderProgress;
    QGMBaseButton *m_btnTrim;
    QGMBaseButton *m_btnSnapshot;
    QGMBaseButton *m_btnVolume;
    QGMBaseButton *m_btnFullScreen;
    QGMBaseButton *m_btnExport;
    QGMBaseButton *m_btnCancel;
    QVEDualSlider *m_sliderTrim;
    QLabel *m_labTime;
    QLabel *m_labStart;
    QLabel *m_labDuration;
    QLabel *m_labEnd;
    QGMTimeEdit *m_teStart;
    QGMTimeEdit *m_teEnd;
    QGMBaseButton *m_btnPause;

    bool m_trimMode = false;
    bool m_fullScreenLook = false;
    bool m_maximized = false;
    quint64 m_duration = 0;
    QVolumeWidget *m_volume;
    QVideoEditingSettings *m_settings = nullptr;
    VEEditConfig m_restore;
};
