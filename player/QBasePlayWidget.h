// The media player widget of both programs: owns one engine player, shows its picture in a video
// window (or a level display for media without video), polls it on 50 ms timers on the GUI thread and
// keeps a control bar in step.
#pragma once

#include "platform/vidloom/vidloom.h"
#include "widgets/QGMWidget.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QMargins>
#include <QSize>
#include <QString>

#include <memory>

class QBaseAudioDataWidget;
class QBasePlayControl;
class QBaseVideoWindow;
class QPlayerOpenThread;

// Overlay values handed to the engine with the overlay picture.
struct OverlayParams {
    int opacity = 255;
    int blend = 32;
    double value = 0.0;
    int scaleX = 100;
    int scaleY = 100;
};

class QBasePlayWidget : public QGMWidget
{
    Q_OBJECT
public:
    explicit QBasePlayWidget(QWidget *parent = nullptr, bool stopAtEnd = true);
    ~QBasePlayWidget() override;

    QMargins videoMargins() const;

signals:
    void emitAudioData(unsigned char *block, int rate);
    void emitScreenShotsPath(const QString &path);
    void emitPlayerOpenStart();
    void emitPlayerOpenFinish();

public slots:
    virtual void setPlayControl(QBasePlayControl *control);
    virtual void attachPlayer(void *player, qint64 time);
    virtual bool openFile(const QString &path, int width = 0, int height = 0, const int *option = nullptr);
    virtual bool openFileWithMode(const QString &path, int mode, int width = 0, int height = 0,
                                  const int *option = nullptr);
    virtual vl_handle player() const;
    virtual bool hasStream(bool video) const;
    virtual void setVideoWindow(QWidget *window);
    virtual QWidget *videoWindow() const;
    virtual void setSecondVideoWindow(QWidget *window);
    virtual QWidget *secondVideoWindow() const;
    virtual void createSecondVideoWindow();
    virtual void setSecondAudioDataWidget(QBaseAudioDataWidget *widget);
    virtual QBaseAudioDataWidget *secondAudioDataWidget() const;
    virtual void setAudioDataWidget(QBaseAudioDataWidget *widget);
    virtual QBaseAudioDataWidget *audioDataWidget() const;
    virtual void setAudioMargins(int left, int top, int right, int bottom);
    virtual bool renderFrame(vl_handle frame, QBaseVideoWindow *window);
    virtual bool renderMainFrame(vl_handle frame);
    virtual bool renderSecondFrame(vl_handle frame);
    virtual bool isPlaying() const;
    virtual qint64 duration() const;
    virtual void setVideoMargins(int left, int top, int right, int bottom);
    virtual void setOverlayData(const char *data, int length, int mode);
    virtual void setOverlayParams(const OverlayParams &params);
    virtual bool saveSnapshot(const QString &path);
    virtual void setSnapshotSettings(const QString &folder, const QString &name, const QString &format);
    virtual qint64 sectionStart() const;
    virtual qint64 sectionEnd() const;
    virtual bool hasSection() const;
    virtual bool seekTo(qint64 t);
    virtual qint64 position() const;
    virtual uint rendererVolume() const;
    virtual uint volume() const;
    virtual void attachWindows();
    virtual void setOpener(QPlayerOpenThread *opener, bool owned);
    virtual QPlayerOpenThread *opener() const;
    virtual void setRefreshOnLayout(bool refresh);
    virtual QSize videoSize(vl_handle player = nullptr) const;
    virtual void updateTimeLabel(qint64 position);
    virtual void fitVideoWindows();
    virtual void showPlayOrPause(bool playing);
    virtual void playFinished();
    virtual void playObjChange(void *player, qlonglong time);
    void playObjChange(void *player) { playObjChange(player, 0); }
    virtual void playUpdataTimer();
    virtual void updataScreenTimer();
    virtual void updataAudioDataTime();
    virtual void playPosChange(qlonglong position, qlonglong duration);
    virtual void setPlaySection(qlonglong start, qlonglong end);
    virtual void OnPlay();
    virtual void OnPause();
    virtual void OnStop();
    virtual void OnClose();
    virtual void OnSnapshot();
    virtual void progressValueChange(double ratio);
    virtual void volumeValueChange(uint volume);
    virtual void frameStepUp();
    virtual void frameStepDown();
    virtual void BeginAsyncSeek();
    virtual void EndAsyncSeek();
    virtual void rendererVolumeValueChange(uint volume);
    virtual void setCtrlProgress(double percent);
    virtual void setCtrlVolume(uint volume);
    virtual void setCtrlRendererVolume(uint volume);
    virtual void setFrameBtnEnable(bool disable);
    virtual void onStartOpenPlayer();
    virtual void onFinishOpenPlayer();
    virtual void registerFrameCallbacks();
    virtual void updateDisplayMode();
    virtual void setAudioOnlyView(bool audio);
    virtual bool initOpenedPlayer();

protected:
    void timerEvent(QTimerEvent *event) override;
    void updateDrawLayout() override;

    void applyOverlay();
    // Detaches the windows and frame callbacks of the engine player, stops and releases it: another
    // reference (a composition kept by its play manager) must not draw into windows that may go.
    void releasePlayer();
    // The redraw of a picture that is not playing. It rests once the program has been left alone for a while
    // (nothing it could change the picture with happened: no input, no signal from another thread) and comes back
    // with the next such event; noteScreenActivity counts as user input. stopScreenTimer ends it for good until the
    // next start.
    void startScreenTimer();
    void stopScreenTimer();
    // While held, nothing starts the redraw (a pause or a new player during a long job included).
    void holdScreenRedraw(bool held);
    bool isScreenRefreshOn() const { return m_screenWanted; }
    void noteScreenActivity();
    void repaintVideoWindow();
    // Shows the end reached (the bar at shown of d) and pauses there; then either finishes or waits to start over.
    void showPlayEnd(qint64 shown, qint64 d);
    void connectOpener();
    void deleteWindow(QWidget *window, bool external);
    // Puts window in the main or second place; the old one is detached from the player first and
    // deleted unless it came from outside.
    void replaceVideoWindow(bool second, QWidget *window, bool external);
    // Takes widget (null: none) as a level display in slot, owned from now on.
    void adoptAudioDataWidget(QBaseAudioDataWidget *&slot, QBaseAudioDataWidget *widget);

    QBasicTimer m_progressTimer;
    QBasicTimer m_audioDataTimer;
    QBasicTimer m_screenTimer;
    vl_handle m_player = nullptr;
    bool m_videoWindowExternal = false;
    bool m_secondWindowExternal = false;
    QWidget *m_videoWindow = nullptr;
    QWidget *m_secondVideoWindow = nullptr;
    QBasePlayControl *m_control = nullptr;
    uint m_volume = 100;
    uint m_rendererVolume = 100;
    bool m_useRendererVolume = false;
    int m_videoMargins[4] = {10, 10, 10, 10};
    QBaseAudioDataWidget *m_audioDataWidget = nullptr;
    int m_audioMargins[4] = {20, 30, 20, 30};
    QBaseAudioDataWidget *m_secondAudioDataWidget = nullptr;
    QString m_snapshotFolder;
    QString m_snapshotName = QStringLiteral("snapshot");
    QString m_snapshotFormat = QStringLiteral("png");
    QByteArray m_overlayData;
    int m_overlayMode = 0;
    OverlayParams m_overlayParams;
    bool m_stopAtEnd = true;
    bool m_endedFlag = false;
    qint64 m_sectionStart = 0;
    qint64 m_sectionEnd = 0;
    bool m_openerOwned = true;
    QPlayerOpenThread *m_opener = nullptr;
    bool m_openInBackground = false;
    std::unique_ptr<int> m_openOption;
    bool m_refreshOnLayout = false;
    QSize m_requestedSize = QSize(0, 0);
    bool m_callbacksRegistered = false;

private:
    friend class ScreenActivityFilter;
    void screenTick();

    // Keeps the redraw going for at least that many more ticks.
    void extendScreenRedraw(int ticks);

    bool m_screenWanted = false;
    bool m_screenHeld = false;
    int m_screenTicksLeft = 0;
    QObject *m_screenActivityFilter = nullptr;

    static void onMainFrame(void *context, vl_handle frame);
    static void onSecondFrame(void *context, vl_handle frame);
};
