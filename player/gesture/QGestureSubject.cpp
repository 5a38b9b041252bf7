/*
 * Translates between the stored settings of clips and the GestureItem that the preview's handles
 * move. A gesture runs as pressGestureItem, updateGestureItem for each step, then
 * endGestureOperate: the press keeps the old item and a stamp, and each update writes the clip,
 * refreshes the playback data, notifies the settings subject and pushes an undo command that the
 * stack merges by that stamp. Undo and redo come back through restoreGestureItem. An item names
 * its clip by address, which is looked up on the timeline before it is used.
 */
#include "player/gesture/QGestureSubject.h"

#include "attributes/QMediaGeometryController.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/QKeyframingMotions.h"
#include "engine/QTLPlayManager.h"
#include "engine/QTrackMediaDelegate.h"
#include "player/gesture/QGestrueUndoCommans.h"
#include "timeline/edit/QTLKeyframeEventFilter.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMHelpers.h"

#include <QDateTime>
#include <QUndoStack>

namespace {

QMediaGeometryController *geometry() { return QMediaGeometryController::instance(); }

// The clips of a track in their order on it.
QList<QMediaBlockChunk *> clipsOf(QTrackItemChunk *track)
{
    QList<QMediaBlockChunk *> out;
    for (QTreeNode *node : track->children())
        if (auto *clip = dynamic_cast<QMediaBlockChunk *>(node))
            out << clip;
    return out;
}

// A remainder in 0..359 whatever the signs.
int wrapDegrees(int a)
{
    // The remainder keeps the sign of a: -30 gives -30, which becomes 330.
    const int r = a % 360;
    return r < 0 ? r + 360 : r;
}

// The element's records as the handles see them: the picture record when the clip shows its picture
// transform, else the text record; mapped out of a combined clip onto the canvas.
struct ElementRecords
{
    QBaseMediaSettings *settings = nullptr;
    QVideoSettingData video;
    QTextSettingData text;
    bool picture = false;

    // Loads both records and decides which one the handles work on. False means the clip has no
    // settings or no record to show; otherwise the chosen record is in canvas coordinates, and
    // whoever stores it must map it back first.
    bool read(QTLPlayManager *manager, QMediaBlockChunk *clip)
    {
        QTrackMediaDelegate *delegate = manager ? manager->trackMediaDelegate() : nullptr;
        settings = delegate && clip ? delegate->mediaSettings(clip) : nullptr;
        if (!settings)
            return false;
        const bool hasVideo = settings->videoSetting(video);
        const bool hasText = settings->textSetting(text);
        picture = hasVideo && video.aux_flag_2; // image-text clips clear the picture-transform flag
        if (!picture && !hasText)
            return false;
        // A no-op for a clip that is not inside a combined clip.
        if (picture)
            settings->videoToParent(video);
        else
            settings->textToParent(text);
        return true;
    }

    // The two record kinds name their fields differently; these give the conversions one set of
    // names for both.
    double recordX() const { return picture ? video.xpos : text.xpos; }
    double recordY() const { return picture ? video.ypos : text.ypos; }
    double recordW() const { return picture ? video.width : text.box_width; }
    double recordH() const { return picture ? video.height : text.box_height; }
    int recordAngle() const { return picture ? video.angle : text.text_angle; }
};

} // namespace

// Created at the first call and without a parent; nothing here deletes it, so it stays for the
// rest of the program.
QGestureSubject *QGestureSubject::instance()
{
    static QGestureSubject *subject = nullptr;
    if (!subject)
        subject = new QGestureSubject(nullptr);
    return subject;
}

QGestureSubject::QGestureSubject(QObject *parent)
    : QBaseGestureSubject(parent)
{
    registerGestureItemTypes();
}

void QGestureSubject::connectFormatChange(QTLPlayManager *manager)
{
    // A repeated call with the same manager ends here, since a second connect would deliver each
    // format change twice.
    if (!manager || manager == m_playManager)
        return;
    m_playManager = manager;
    connect(manager, &QTLPlayManager::emitMediaFormatInfoChange, this, &QBaseGestureSubject::emitResolutionChange);
}

void QGestureSubject::connectBlockSelect(QGMTimeLineWgt *timeline)
{
    if (!timeline || timeline == m_timeline)
        return;
    m_timeline = timeline;
    if (QTrackManager *tracks = timeline->trackManager(false))
        connect(tracks, &QTrackManager::emitBlockSelectChange, this, &QGestureSubject::blockSelectChange);
}

void QGestureSubject::setUndoManager(QGMTLUndoManager *manager) { m_undoManager = manager; }
QTLPlayManager *QGestureSubject::playManager() const { return m_playManager; }
QGMTimeLineWgt *QGestureSubject::timeline() const { return m_timeline; }
QGMTLUndoManager *QGestureSubject::undoManager() const { return m_undoManager; }

int QGestureSubject::resolutionWidth() { return m_playManager ? m_playManager->mediaFormatInfo().width : 0; }

int QGestureSubject::resolutionHeight() { return m_playManager ? m_playManager->mediaFormatInfo().height : 0; }

// The key is only compared with the addresses of clips now on the tracks and is not followed, so
// the key of a removed clip can be passed in without touching freed memory. A zero key or a
// missing timeline gives null.
QMediaBlockChunk *QGestureSubject::clipOfKey(quintptr key) const
{
    QTrackManager *tracks = key && m_timeline ? m_timeline->trackManager(false) : nullptr;
    if (!tracks)
        return nullptr;
    for (int row = 0; row < tracks->trackCount(); ++row) {
        QTrackItemChunk *track = tracks->trackAt(row);
        if (!track)
            continue;
        for (QMediaBlockChunk *clip : clipsOf(track))
            if (reinterpret_cast<quintptr>(clip) == key)
                return clip;
    }
    return nullptr;
}

// Null when the observed subject is of another kind, so the result is tested before use.
QMediaSettingsSubject *QGestureSubject::settingsSubject() const
{
    return dynamic_cast<QMediaSettingsSubject *>(subject());
}

// Builds the item from the clip's records and, while a keyframe is being edited, lays that
// keyframe's values over them. applyGestureItem is the way back, and the two must stay exact
// inverses or an element would jump with each drag step. On failure the caller's item is left as
// it was, because reset() comes after the checks.
bool QGestureSubject::gestureItemFromBlock(GestureItem &item, QMediaBlockChunk *clip)
{
    ElementRecords r;
    if (!clip || !r.read(m_playManager, clip))
        return false;
    item.reset();
    const QPair<double, double> topLeft = geometry()->recordToTopLeft(r.recordX(), r.recordY(), r.recordW(), r.recordH());
    item.x = topLeft.first;
    item.y = topLeft.second;
    item.width = r.recordW();
    item.height = r.recordH();
    item.angle = r.recordAngle();
    if (r.picture) {
        item.scaleX = r.video.scale_x;
        item.scaleY = r.video.scale_y;
        item.flipHorizontal = r.video.mirror;
        item.flipVertical = r.video.vFlip;
        item.gestureAngle = r.video.gestureAngle;
        // Tool media (areas of an effect) turn with the picture, never on their own.
        item.rotatable = !(r.settings->settingMask() & SettingMaskTool);
    } else {
        item.scaleX = r.text.scale_x;
        item.scaleY = r.text.scale_y;
        item.isText = true;
    }

    QMediaSettingsSubject *ss = settingsSubject();
    QKeyframeChunk *keyframe = ss && ss->isKeyframeMode() ? activeKeyframeItem(clip) : nullptr;
    if (QKeyframeValueData *value = keyframe ? blockKeyframeValue(keyframe) : nullptr) {
        // A keyframe holds differences from the clip: angle and position are added, sizes are
        // percentages. A record 200 wide with scaleW 150 gives an item 300 wide.
        item.angle += value->angle;
        item.width *= value->scaleW / 100.0;
        item.height *= value->scaleH / 100.0;
        if (item.isText) {
            item.scaleX *= value->scaleW / 100.0;
            item.scaleY *= value->scaleH / 100.0;
        }
        // The corner depends on the size, so it is worked out again from the shifted record
        // position and the scaled size.
        const QPair<double, double> p = geometry()->recordToTopLeft(r.recordX() + value->xpos, r.recordY() + value->ypos,
                                                                    item.width, item.height);
        item.x = p.first;
        item.y = p.second;
        item.onKeyframe = true;
        item.keyframeTime = keyframe->startTime(); // as keyframeItemAt finds it again
    }
    item.key = reinterpret_cast<quintptr>(clip);
    return true;
}

// Writes the item either into its keyframe or into the clip's own records. The records are read
// afresh first, both as the base for the keyframe's differences and to keep the fields that an
// item does not carry.
bool QGestureSubject::applyGestureItem(const GestureItem &item, QMediaBlockChunk *clip)
{
    ElementRecords r;
    if (!m_playManager || !r.read(m_playManager, clip))
        return false;
    const QPair<double, double> stored = geometry()->topLeftToRecord(item.x, item.y, item.width, item.height);

    // The item's own time picks the keyframe, not the one active now, so undo reaches the keyframe
    // the gesture changed even after another was chosen.
    QKeyframeChunk *keyframe = item.onKeyframe ? keyframeItemAt(clip, item.keyframeTime) : nullptr;
    if (QKeyframeValueData *value = keyframe ? blockKeyframeValue(keyframe) : nullptr) {
        // The keyframe keeps scales against the clip's own size: a zero size gives no scale to keep.
        const double wBase = item.isText ? r.text.scale_x : r.recordW();
        const double hBase = item.isText ? r.text.scale_y : r.recordH();
        if (isDoubleEqual(wBase, 0.0) || isDoubleEqual(hBase, 0.0))
            return false;
        // The difference from the clip's angle is stored in 0..359: an item at 10 on a clip at 350
        // gives 10 - 350 + 360 = 20.
        value->angle = wrapDegrees(item.angle - r.recordAngle() + 360);
        value->xpos = stored.first - r.recordX();
        value->ypos = stored.second - r.recordY();
        // Back to percent of the clip: an item 300 wide on a record of 200 stores 150. Text is
        // measured by its scale factors instead of its box. The clip's own records stay unchanged
        // on this path.
        value->scaleW = (item.isText ? item.scaleX : item.width) / wBase * 100.0;
        value->scaleH = (item.isText ? item.scaleY : item.height) / hBase * 100.0;
        return true;
    }

    if (r.picture) {
        QVideoSettingData &v = r.video;
        v.xpos = stored.first;
        v.ypos = stored.second;
        v.angle = item.angle;
        v.mirror = item.flipHorizontal;
        v.vFlip = item.flipVertical;
        v.gestureAngle = item.gestureAngle;
        v.width = item.width;
        v.height = item.height;
        v.scale_x = item.scaleX;
        v.scale_y = item.scaleY;
        // read() mapped the record onto the canvas, so it has to go back into the combined clip's
        // coordinates before it is stored.
        r.settings->videoFromParent(v);
        return r.settings->setVideoSetting(v);
    }
    QTextSettingData &t = r.text;
    t.xpos = stored.first;
    t.ypos = stored.second;
    t.text_angle = item.angle;
    t.scale_x = item.scaleX;
    t.scale_y = item.scaleY;
    t.box_width = item.width;
    t.box_height = item.height;
    r.settings->textFromParent(t);
    return r.settings->setTextSetting(t);
}

// Appends to items without clearing it. Both callers check m_timeline first, since it is used here
// untested.
void QGestureSubject::collectItems(QList<GestureItem> &items, bool atPlayTime)
{
    QTrackView *view = m_timeline->trackView();
    QTLPlayControl *control = m_timeline->playControl();
    const qint64 t = control ? control->playTime() : 0;
    for (int row = 0; row < m_timeline->trackCount(); ++row) {
        QTrackItemChunk *track = m_timeline->trackAtRow(row);
        if (!track || !view || !view->isTrackEditable(track))
            continue;
        for (QMediaBlockChunk *clip : clipsOf(track)) {
            const qint64 start = clip->getStartTime();
            // The end is exclusive: a clip at 0 lasting 100 covers 0 to 99, so at a cut between
            // two clips only the later one counts.
            if (atPlayTime && !(start <= t && t < start + clip->duration()))
                continue;
            GestureItem item;
            if (gestureItemFromBlock(item, clip))
                items << item;
        }
    }
}

// True only says that there is a timeline; the list may still have gained nothing.
bool QGestureSubject::playTimeGestureItems(QList<GestureItem> &items)
{
    if (!m_timeline)
        return false;
    collectItems(items, true);
    return true;
}

bool QGestureSubject::allGestureItems(QList<GestureItem> &items)
{
    if (!m_timeline)
        return false;
    collectItems(items, false);
    return true;
}

// Starts a gesture. It has to come before the updates, because pushGestureUndo records nothing
// without a pressed item and its stamp.
bool QGestureSubject::pressGestureItem(GestureItem item)
{
    QMediaBlockChunk *clip = m_timeline ? clipOfKey(item.key) : nullptr;
    if (!clip)
        return false;
    // While a keyframe of the clip is active the timeline keeps its selection (and so the keyframe).
    if (!activeKeyframeItem(clip)) {
        if (QTrackView *view = m_timeline->trackView()) {
            view->deselectAllBlocks();
            view->setBlockSelected(clip, true);
        }
    }
    // Stays the old item of the whole gesture, whatever the later steps change.
    m_pressItem = item;
    // The stamp tells gestures apart for the undo merge: a second press within the same millisecond still gets
    // its own, or two gestures would become one step.
    static qint64 lastStamp = -1;
    // Two presses at millisecond 1000 get 1000 and max(1000, 1001) = 1001. lastStamp is static, so
    // stamps keep rising across subjects and also when the system clock is set back.
    m_pressStamp = std::max(QDateTime::currentMSecsSinceEpoch(), lastStamp + 1);
    lastStamp = m_pressStamp;
    return true;
}

bool QGestureSubject::clearGestureSelection()
{
    if (!m_timeline)
        return false;
    if (QTrackView *view = m_timeline->trackView())
        view->deselectAllBlocks();
    return true;
}

// The same test by which gestureItemFromBlock marks an item as onKeyframe, so the notifications
// match the place the values were read from.
bool QGestureSubject::isKeyframeEditing(QMediaBlockChunk *clip) const
{
    QMediaSettingsSubject *ss = settingsSubject();
    QKeyframeChunk *keyframe = ss && ss->isKeyframeMode() ? activeKeyframeItem(clip) : nullptr;
    return keyframe && blockKeyframeValue(keyframe);
}

// One drag step: compare, write, refresh, notify, record. The result is that of the undo push, so
// by the time it is known the clip has already changed; an update without a press moves the clip
// but returns false.
bool QGestureSubject::updateGestureItem(GestureItem item)
{
    if (!m_playManager || !item.key)
        return false;
    QMediaBlockChunk *clip = clipOfKey(item.key);
    if (!clip)
        return false;
    emit emitOpeareteChange();

    bool geometryChanged = false, rotationChanged = false, flipChanged = false;
    GestureItem current;
    // The comparison must come before applyGestureItem: afterwards the clip would read back as the
    // new item and no change would be seen.
    if (gestureItemFromBlock(current, clip)) {
        geometryChanged = !isDoubleEqual(current.x, item.x) || !isDoubleEqual(current.y, item.y) ||
                          !isDoubleEqual(current.width, item.width) || !isDoubleEqual(current.height, item.height);
        rotationChanged = current.angle != item.angle;
        flipChanged = current.flipHorizontal != item.flipHorizontal || current.flipVertical != item.flipVertical;
    }
    if (!applyGestureItem(item, clip))
        return false;
    m_playManager->changeCombinerTextRefreshWH(clip);
    m_playManager->refreshBlockData(clip);

    QMediaSettingsSubject *ss = settingsSubject();
    // True only with a settings subject in keyframe mode, which is why ss is used without a test
    // inside.
    if (isKeyframeEditing(clip)) {
        if (geometryChanged || rotationChanged) {
            ss->notifyKeyframeGeometryChanged(this);
            if (QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr)
                view->viewport()->update();
        }
    } else if (ss) {
        // Each kind of change has its own notification, so a pure rotation does not announce new
        // geometry.
        if (geometryChanged) {
            if (item.isText)
                ss->notifyTextGeometryChanged(this);
            else
                ss->notifyGeometryChanged(this);
        }
        if (rotationChanged)
            ss->notifyRotateChanged(this);
        if (flipChanged)
            ss->notifyMirrorFlipChanged(this);
    }
    return pushGestureUndo(item);
}

// Records the step as going from the pressed item to this one. QGestrueUndoCommans::mergeWith
// keeps the first command's old item and takes the newest new item, so the whole drag is undone in
// one step.
bool QGestureSubject::pushGestureUndo(const GestureItem &item)
{
    QUndoStack *stack = m_undoManager ? m_undoManager->undoStack() : nullptr;
    if (!m_playManager || !item.key || m_pressStamp == -1 || !m_pressItem.key || !stack)
        return false;
    auto *command = new QGestrueUndoCommans(this, item, m_pressItem);
    if (command->isEmpty()) {
        // The pressed clip is gone or another one changed: nothing that undo could find again.
        delete command;
        return false;
    }
    // Needed before the push, which is when the stack tries to merge; mergeWith refuses negative
    // serials and unequal ones.
    command->setMergeSerial(m_pressStamp);
    // Kept only to compare addresses, because command may be gone after the push.
    const void *pushed = command;
    stack->push(command); // may merge it into the gesture's command and delete it
    const bool kept = stack->count() > 0 && static_cast<const void *>(stack->command(stack->count() - 1)) == pushed;
    // The gesture's first command stays on the stack and becomes the parent that timeline edits
    // are recorded under. Later steps merge into it and leave the parent alone.
    if (kept && !m_undoManager->parentCommand())
        m_undoManager->setParentCommand(command);
    return true;
}

// True means that there is a timeline, not that something was deleted.
bool QGestureSubject::deleteGestureSelection()
{
    if (!m_timeline)
        return false;
    QTrackView *view = m_timeline->trackView();
    QTLKeyframeEventFilter *filter = view ? view->keyframeEventFilter() : nullptr;
    // With a keyframe selected, Delete belongs to the keyframe, not to its clip.
    if (view && !(filter && filter->selectedKeyframe()))
        view->deleteSelectedBlocks();
    return true;
}

// Ends the undo step: with the stamp at -1 no further update is recorded, and with the parent
// cleared later timeline edits no longer become children of this gesture's command.
bool QGestureSubject::endGestureOperate()
{
    m_pressStamp = -1;
    m_pressItem.key = 0;
    if (m_undoManager)
        m_undoManager->setParentCommand(nullptr);
    return true;
}

// Called by the undo command, which has already put the address of the clip it found again into
// item.key. It writes the item without pushing a command, so undoing does not add a new step.
void QGestureSubject::restoreGestureItem(GestureItem item)
{
    QMediaBlockChunk *clip = clipOfKey(item.key);
    if (!clip || !m_playManager)
        return;
    applyGestureItem(item, clip);
    m_playManager->refreshBlockData(clip);
    // Every observer reloads the clip.
    QMediaSettingsSubject *ss = settingsSubject();
    if (ss && ss->currentBlock() == clip) {
        // Setting the current clip to null first makes setting the same clip again a change of
        // block.
        ss->setCurrentBlock(nullptr);
        ss->setCurrentBlock(clip);
    }
    // Nothing is compared here, so both signals go out whichever part the undo changed.
    emit emitUptateItemGeometry(item);
    emit emitUptateItemRotate(item);
}

// Turns the timeline's selection into items for the preview. An empty selection still emits, with
// an empty list, so that receivers learn of it.
void QGestureSubject::blockSelectChange()
{
    if (!m_timeline)
        return;
    QTrackManager *tracks = m_timeline->trackManager(false);
    if (!tracks)
        return;
    QList<QMediaBlockChunk *> selected;
    tracks->selectedBlocks(selected);
    QList<GestureItem> items;
    // Walks backwards, so the last selected block comes first in the list. Clips without a usable
    // record are left out.
    for (int i = selected.size() - 1; i >= 0; --i) {
        GestureItem item;
        if (gestureItemFromBlock(item, selected.at(i)))
            items << item;
    }
    emit emitItemSelectChanged(items);
}

// Reads the current clip again and announces where it is now; without a current clip, or one that
// gives no item, nothing is emitted.
void QGestureSubject::refreshGeometry()
{
    QMediaSettingsSubject *ss = settingsSubject();
    auto *clip = ss ? dynamic_cast<QMediaBlockChunk *>(ss->currentBlock()) : nullptr;
    GestureItem item;
    if (clip && gestureItemFromBlock(item, clip))
        emit emitUptateItemGeometry(item);
}

// Does the same for the angle through its own signal, so a receiver can update the rotation alone.
void QGestureSubject::refreshRotate()
{
    QMediaSettingsSubject *ss = settingsSubject();
    auto *clip = ss ? dynamic_cast<QMediaBlockChunk *>(ss->currentBlock()) : nullptr;
    GestureItem item;
    if (clip && gestureItemFromBlock(item, clip))
        emit emitUptateItemRotate(item);
}
