#pragma once

// The editor's right-click menus of the timeline: installed by the work area as the delegate of the
// timeline's own menu manager, so that the track area and the track headers show these menus instead
// of the built-in ones. The menus are built once and refilled on every right-click; their actions
// persist and carry the default shortcuts of the clip commands (eight of them follow the user's own).

#include "timeline/view/QTLMenuManager.h"
#include "widgets/QGMMenu.h"

#include <QPoint>
#include <QPointer>
#include <Qt>

class QAction;
class QGMMenu;
class QGMTimeLineWgt;
class QMainWorkWgt;
class QMediaBlockChunk;
class QMediaSettingsSubject;
class QMenu;
class QTLMediaChunk;
class QTrackItemChunk;
class QTrackMediaDelegate;
class QTrackView;
class QWidget;

class QTimelineMenuMgr : public QTLMenuManagerDelegate
{
    Q_OBJECT
public:
    explicit QTimelineMenuMgr(QGMTimeLineWgt *timeline, QObject *parent = nullptr);
    ~QTimelineMenuMgr() override;

    void setWorkArea(QMainWorkWgt *workArea) { m_workArea = workArea; }
    void setMediaDelegate(QTrackMediaDelegate *delegate) { m_mediaDelegate = delegate; }
    void setSettingsSubject(QMediaSettingsSubject *subject) { m_settingsSubject = subject; }
    QMainWorkWgt *workArea() const { return m_workArea; }
    QTrackMediaDelegate *mediaDelegate() const { return m_mediaDelegate; }
    QMediaSettingsSubject *settingsSubject() const { return m_settingsSubject; }

    void retranslate();

    // The menus for a right-click in the track view (clip null: the track menu; track null: below the
    // last track), on a track header, and of a transition (flag 0: none).
    QMenu *trackViewMenu(const QPoint &point, QTrackItemChunk *track, QMediaBlockChunk *clip, int reserved = 0);
    QMenu *transitionMenuAt(const QPoint &point, int flag, int reserved = 0);
    // The hooks the timeline's menu manager calls.
    QMenu *trackMenu(const QPoint &point, QTrackItemChunk *track, QTLMediaChunk *clip, int reserved) override;
    QMenu *headerMenu(const QPoint &point, QTrackItemChunk *track, int reserved) override;
    QMenu *areaMenu(const QPoint &point, int flag, int reserved) override;

    // The speed menu of the tool bar's speed button, built with the first parent given.
    QMenu *speedMenuFor(QMediaBlockChunk *clip, QWidget *parent);
    // Whether the play time falls on a freeze-frame segment of the clip.
    bool isFreezeFrameAt(QMediaBlockChunk *clip, qint64 time) const;

    QPoint menuPoint() const { return m_menuPoint; }
    QGMMenu *trackContextMenu() const { return m_trackMenu; }
    QGMMenu *clipContextMenu() const { return m_clipMenu; }
    QGMMenu *transitionContextMenu() const { return m_transitionMenu; }
    QGMMenu *speedContextMenu() const { return m_speedMenu; }
    // A track, clip or transition action by its object name (the member's name without "action").
    QAction *action(const char *name) const;

signals:
    void emitShowAudioAdjust();
    void emitVideoCrop();
    void emitAdvancedEdit();
    void emitReverse();

public slots:
    void setKeybordShortcut(int id, Qt::Key key, Qt::KeyboardModifiers modifiers);
    void actTrackPasteBkChunk();
    void actAddTrack();
    void actInsetTrackTop();
    void actInsetTrackBottom();
    void actDelectEmptyTrack();
    void actDelectThisTrack();
    void actTrackRename();
    void actTrackSelectAll();
    void actChangeTrackDisable();
    void actChangeTrackLocked();
    void actSeekNextMedia();
    void actSeekPreMedia();
    void actMinTrack();
    void actMaxTrack();
    void actOnTimelineSnap();
    void copySelectBkChunk();
    void pasteBkChunk();
    void shearBkChunk();
    void deleteSelectBkChunk();
    void rippleDeleteSelectBkChunk();
    void splitBkChunk();
    void trimStartBkChunk();
    void trimEndBkChunk();
    void videoCrop();
    void OnGroup();
    void OnUnGroup();
    void audioAdjust();
    void audioDetach();
    void audioMute();
    void actRotate90CW();
    void actRotate90CCW();
    void actDuration();
    void actSpeedDuration();
    void actSpeedNormal();
    void actAddFreezeFrame();
    void actSpeedRateChange();
    void speedCustomChange(QMediaBlockChunk *clip, qlonglong segmentStart, qlonglong baseDuration,
                           qlonglong duration);
    void frameDurationChange(QMediaBlockChunk *clip, qlonglong segmentStart, qlonglong duration);
    void deleteTransMedia();

private:
    QAction *makeAction(const char *name, bool checkable = false);
    void buildTrackMenu();
    void buildClipMenu();
    void fillTrackMenu(QTrackItemChunk *track);
    void fillClipMenu(QTrackItemChunk *track, QMediaBlockChunk *clip);
    void buildSpeedMenu(QWidget *parent);
    // The one selected clip, or null for none or several.
    QMediaBlockChunk *singleSelectedClip() const;
    void rotateSelected(int degrees);
    qint64 playTime() const;
    // Gives the whole clip one speed and tells the user when the timeline took less than the rate asked for.
    void applyWholeSpeed(QMediaBlockChunk *clip, QTrackView *view, double rate);

    QGMTimeLineWgt *m_timeline = nullptr;
    QTrackMediaDelegate *m_mediaDelegate = nullptr;
    QPoint m_menuPoint;

    QGMMenu *m_trackMenu = nullptr;
    QGMMenu *m_insertTrackMenu = nullptr;
    QAction *m_actionTrackPaste = nullptr, *m_actionInsertAbove = nullptr, *m_actionInsertBottom = nullptr,
            *m_actionAddTrack = nullptr, *m_actionRemoveEmptyTracks = nullptr, *m_actionDeleteTrack = nullptr,
            *m_actionRenameTrack = nullptr, *m_actionSelectTrackMedia = nullptr, *m_actionTrackOnOff = nullptr,
            *m_actionTrackLock = nullptr, *m_actionNextMedia = nullptr, *m_actionPreviousMedia = nullptr,
            *m_actionMinimizeTrack = nullptr, *m_actionMaximizeTrack = nullptr, *m_actionTimelineSnap = nullptr;

    QGMMenu *m_clipMenu = nullptr;
    QAction *m_actionUndo = nullptr, *m_actionRedo = nullptr;
    QAction *m_actionCut = nullptr, *m_actionCopy = nullptr, *m_actionPaste = nullptr, *m_actionDelete = nullptr,
            *m_actionRippleDelete = nullptr, *m_actionSplit = nullptr, *m_actionTrimStart = nullptr,
            *m_actionTrimEnd = nullptr, *m_actionCrop = nullptr, *m_actionGroup = nullptr,
            *m_actionUngroup = nullptr, *m_actionRotateCW = nullptr, *m_actionRotateCCW = nullptr;
    QAction *m_actionAdjustAudio = nullptr;
    QAction *m_actionDetachAudio = nullptr, *m_actionMute = nullptr;
    QAction *m_actionDuration = nullptr, *m_actionSpeedDuration = nullptr, *m_actionNormalSpeed = nullptr,
            *m_actionFreezeFrame = nullptr, *m_actionAdvancedEdit = nullptr, *m_actionReverse = nullptr;

    QGMMenu *m_transitionMenu = nullptr;
    QAction *m_actionDeleteTransition = nullptr;

    QMediaSettingsSubject *m_settingsSubject = nullptr;
    QMainWorkWgt *m_workArea = nullptr;

    // The speed button may own it and delete it first.
    QPointer<QGMMenu> m_speedMenu;
    QAction *m_actionSpeedCustom = nullptr, *m_actionSpeedMenuNormal = nullptr, *m_actionSpeedMenuFreeze = nullptr;
    QGMMenu *m_slowMenu = nullptr, *m_fastMenu = nullptr;
    QAction *m_actionSpeedMenuReverse = nullptr;
};
