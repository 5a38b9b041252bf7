#pragma once

// The editor's gesture subject: the bridge between the preview's transform handles and the timeline.
// It turns the clips under the play head into elements for the edit window, writes the elements that
// come back from a drag or an arrow key into the clip's picture or text record (or its active
// keyframe), refreshes the preview, tells the other settings observers and records one merged undo
// step per gesture. As a settings observer it moves the frames when the attribute panel changes them.
//
// Element keys are clip addresses, but a key is only ever compared: it is resolved to a clip of this
// subject's timeline before any use, so a key whose clip has gone is ignored.

#include "engine/QMediaObservers.h"
#include "player/QBaseGestureSubject.h"

#include <QPointer>

class QGMTimeLineWgt;
class QGMTLUndoManager;
class QMediaBlockChunk;
class QMediaSettingsSubject;
class QTLPlayManager;

class QGestureSubject : public QBaseGestureSubject, public QMediaSettingObserver
{
    Q_OBJECT
public:
    // The work area's subject, made on first use (GUI thread only) and kept until exit.
    static QGestureSubject *instance();

    explicit QGestureSubject(QObject *parent = nullptr);

    void connectFormatChange(QTLPlayManager *manager);
    void connectBlockSelect(QGMTimeLineWgt *timeline);
    void setUndoManager(QGMTLUndoManager *manager);

    QTLPlayManager *playManager() const;
    QGMTimeLineWgt *timeline() const;
    QGMTLUndoManager *undoManager() const;
    qint64 pressStamp() const { return m_pressStamp; }

    int resolutionWidth() override;
    int resolutionHeight() override;
    bool playTimeGestureItems(QList<GestureItem> &items) override;
    bool allGestureItems(QList<GestureItem> &items) override;
    bool pressGestureItem(GestureItem item) override;
    bool clearGestureSelection() override;
    bool updateGestureItem(GestureItem item) override;
    bool deleteGestureSelection() override;
    bool endGestureOperate() override;

    // Undo and redo of a gesture: the item (key already resolved) is written to its clip again.
    void restoreGestureItem(GestureItem item);

    // The clip of a track of this subject's timeline whose address is the key; null when no clip
    // there has it (0, a deleted clip, a clip of another timeline).
    QMediaBlockChunk *clipOfKey(quintptr key) const;
    // The element of a clip as the handles show it; false when the clip has neither a picture nor a
    // text record (or there is no play manager).
    bool gestureItemFromBlock(GestureItem &item, QMediaBlockChunk *clip);

    // Settings observer hooks.
    void update() override {}
    void geometryChanged() override { refreshGeometry(); }
    void rotateChanged() override { refreshRotate(); }
    void textGeometryChanged() override { refreshGeometry(); }
    void mirrorFlipChanged() override { refreshGeometry(); }
    void textContentChanged() override {}
    void keyframeGeometryChanged() override { refreshGeometry(); }

public slots:
    void blockSelectChange();

private:
    // False when nothing was written (no records, or a keyframe scale against a zero size).
    bool applyGestureItem(const GestureItem &item, QMediaBlockChunk *clip);
    bool pushGestureUndo(const GestureItem &item);
    bool isKeyframeEditing(QMediaBlockChunk *clip) const;
    QMediaSettingsSubject *settingsSubject() const;
    void collectItems(QList<GestureItem> &items, bool atPlayTime);
    void refreshGeometry();
    void refreshRotate();

    qint64 m_pressStamp = -1;
    GestureItem m_pressItem;
    // The process-wide subject outlives the views it was bound to.
    QPointer<QTLPlayManager> m_playManager;
    QPointer<QGMTimeLineWgt> m_timeline;
    QPointer<QGMTLUndoManager> m_undoManager;
};
