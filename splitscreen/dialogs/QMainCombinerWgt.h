#pragma once

#include "engine/records/QBaseMediaInfo.h"
#include "engine/QMediaObservers.h"
#include "widgets/QGMWidget.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class QAttributeEditor;
struct QBaseGMBlockInfo;
class QBaseMediaInfo;
class QCombinedEditor;
class QCombinerPlayControlWgt;
class QDialog;
class QEffectHeadTailChunk;
class QGestureEditWindow;
class QGestureSubject;
class QGMBaseButton;
class QGMBaseSlider;
class QGMHaedTailMediaPreviewWgt;
class QGMMenu;
class QGMTimeLineWgt;
class QGMTMIObjectData;
class QGMTMIResources;
class QGMTMLoadingMediaData;
class QGMTMTemplateModule;
class QMediaBlockChunk;
class QMimeData;
class QMotionBlockChunk;
class QPlayAreaWgt;
class QTLPlayManager;
class QTLPlayWidget;
class QUndoManager;
class QUndoStack;

// The body of "Advanced Text Edit": a mini timeline holding the inner tracks of one combined text clip, its own
// preview with a small control bar and the floating transform handles, and the attribute panel. Every edit goes
// straight into the clip's inner content; the combined editor keeps the snapshot that a discard puts back. All
// edits made here share one undo stack.
class QMainCombinerWgt : public QGMWidget, public QMediaSettingObserver
{
    Q_OBJECT
public:
    explicit QMainCombinerWgt(QWidget *parent = nullptr);
    ~QMainCombinerWgt() override;

    // The work area's library: source of the default text and of the custom-template folder.
    void setResourceManager(QGMTMTemplateModule *library);
    QGMTMTemplateModule *resourceManager() const { return m_library; }
    // Copies the main timeline's look into the mini timeline (nothing unless both exist).
    static void copyTimelineLook(QGMTimeLineWgt *mini, QGMTimeLineWgt *main);
    // The mini timeline's compact rows and header; run again after copyTimelineLook.
    void applyCompactLook();
    // Names the text blocks after their texts, then starts editing the clip against a snapshot.
    void setCombinedClip(QTLPlayManager *mainManager, QMediaBlockChunk *clip);
    // True when the dialog may close: a clean stack finishes unchanged; otherwise the user is asked to keep
    // (Yes), discard (No) or go on editing (Cancel).
    bool closeCheck();
    // OK: the edits stay and the snapshot goes.
    void applyEdits();

    // A text block's name: its text with every line break as a blank.
    static QString textBlockName(QMediaBlockChunk *clip);
    static void renameTextBlock(QMediaBlockChunk *clip);

    QGMTimeLineWgt *timeline() const { return m_timeline; }
    QTLPlayWidget *player() const { return m_player; }
    QCombinerPlayControlWgt *playControl() const { return m_playControl; }
    QAttributeEditor *attributeEditor() const { return m_attributes; }
    QCombinedEditor *combinedEditor() const { return m_editor; }
    QTLPlayManager *playManager() const;
    QMediaBlockChunk *combinedClip() const;
    QUndoStack *undoStack() const { return m_stack; }
    QUndoManager *undoManager() const { return m_undoManager; }
    QGMBaseSlider *zoomSlider() const { return m_zoomSlider; }
    QMediaBlockChunk *currentClip() const { return m_current; }
    QGestureEditWindow *gestureWindow() const { return m_gestureWindow; }
    QMediaSettingsSubject *settingsSubject() const { return m_subject; }
    QGMBaseButton *addTextButton() const { return m_btnAddText; }
    QGMBaseButton *addMenuButton() const { return m_btnAddMenu; }
    QGMMenu *addMenu() const { return m_addMenu; }
    QGMHaedTailMediaPreviewWgt *libraryColumn() const { return m_column; }

    // Settings observer: a text clip whose text changed is renamed.
    void textContentChanged() override;
    void update() override {}

    void updateDrawLayout() override;

signals:
    void emitThreadFinishedClose();

public slots:
    void blockSelectChange();
    void headTailSelectChange();
    void deletedBlockChunk(QMediaBlockChunk *clip, bool stopRefresh);
    void blockRefreshMediaData(QMediaBlockChunk *clip);
    void trackViewDragAddHeadTail(QMimeData *data);
    void drapAddHeadTailForResources(QGMTMIResources *resource);
    void loadingStartFileInfo();
    void addFileToList(void *resource);
    void loadingThreadFinished(const QStringList &rejected);
    void trackViewDragEnter();
    void trackViewDragLeave();
    void trackViewDropFinish();
    void doubleClickChunk(QMediaBlockChunk *clip);
    void OnPlayChange();
    void PlayStateChange(bool playing);
    void OnPausePlay();
    void updatePlayerGestureOperatingPos();
    void beginMoveChange();
    void tickMoveChange(int a, int b, int c);
    void OnZoomIn();
    void OnZoomOut();
    void SliderValueChanged(double value);
    void motionSettingRefrsh(QMotionBlockChunk *motion);
    void keyframeSettingRefrsh(QMediaBlockChunk *clip);
    void headTailSettingRefrsh(QEffectHeadTailChunk *item);
    void settingChangedRefresh();
    void UiSynchrRefreshData(QMediaBlockChunk *clip);
    void OnBtnAddText();
    void OnBtnAddMenu();
    void OnBtnAddImage();
    void OnBtnAddVideo();
    // Adds the files through the loader as the image and video choices do (also for a caller that has paths).
    void addFiles(const QStringList &paths);
    bool addMediaChunk(QGMTMIResources *resource);
    bool addInitCombinedMediaInfo(QMediaBlockChunk *clip, QBaseMediaInfo *mediaInfo, QBaseGMBlockInfo *blockInfo,
                                  QGMTMIObjectData *instance);
    void OnUndo();
    void OnRedo();
    void saveAsCustom();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void initTimeline();
    void initPlayer();
    void initAttributes();
    void initSubject();
    void initUndo();
    void initGesture();
    void connectTrackManager();
    // Format of a new inner clip: the play manager's, sized to the combined clip's own box.
    QMediaFormatInfo innerFormat() const;
    void syncZoomSlider();
    // Asks for a template name; empty when the user cancelled.
    QString askTemplateName(const QString &proposed);
    void notice(const QString &text);
    void saveThumbnail(const QString &folder);

    QGMTimeLineWgt *m_timeline = nullptr;
    QGMMenu *m_addMenu = nullptr;
    QGMBaseButton *m_btnAddText = nullptr;
    QGMBaseButton *m_btnAddMenu = nullptr;
    QCombinerPlayControlWgt *m_playControl = nullptr;
    QTLPlayWidget *m_player = nullptr;
    QPlayAreaWgt *m_playArea = nullptr;
    QCombinedEditor *m_editor = nullptr;
    QUndoStack *m_stack = nullptr;
    QUndoManager *m_undoManager = nullptr;
    QMediaBlockChunk *m_current = nullptr;
    QAttributeEditor *m_attributes = nullptr;
    QGMTMTemplateModule *m_library = nullptr;
    QGMHaedTailMediaPreviewWgt *m_column = nullptr;
    QList<QGMTMIResources *> m_pending;
    QGMTMLoadingMediaData *m_loader = nullptr;
    QPointer<QDialog> m_busy;
    QMediaSettingsSubject *m_subject = nullptr;
    double m_zoomAtDragStart = 1.0;
    QGMBaseSlider *m_zoomSlider = nullptr;
    QGestureEditWindow *m_gestureWindow = nullptr;
    QGestureSubject *m_gestureSubject = nullptr;
    QTLPlayManager *m_mainManager = nullptr;
};
