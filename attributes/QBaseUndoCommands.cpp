/*
 * Lets undo steps find their clip again and replay an edit on it. A command notes the track row
 * and start time when it is constructed and searches for the clip each time it runs; if the search
 * fails, it leaves everything as it is. Attribute commands then hand the values to their module's
 * controller, while the reverse command writes the clip's records itself and brings the engine and
 * the timeline view up to date.
 */
#include "attributes/QBaseUndoCommands.h"

#include "attributes/QAttributeModuleWgt.h"
#include "attributes/QBaseMediaInfoController.h"
#include "attributes/QMediaDataChanger.h"
#include "attributes/QUndoManager.h"

#include "engine/QBaseMediaSettings.h"
#include "engine/QTLPlayManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"

#include <QDateTime>

QMediaBlockChunk *QBaseUndoCommands::findMediaChunk(QGMTimeLineWgt *timeline, int trackRow, qint64 startTime)
{
    if (!timeline || trackRow < 0)
        return nullptr;
    // The stored row counts tracks in the model, but the timeline looks them up by view row, so it
    // has to be converted first.
    QTrackItemChunk *track = timeline->trackAtRow(timeline->viewRowOfModelRow(trackRow));
    if (!track)
        return nullptr;
    for (QTreeNode *node : track->children()) {
        auto *clip = dynamic_cast<QMediaBlockChunk *>(node);
        // The start must match exactly. A clip that now begins even one unit later is not found,
        // and the command does nothing.
        if (clip && clip->getStartTime() == startTime)
            return clip;
    }
    return nullptr;
}

int QBaseUndoCommands::trackRowOf(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip)
{
    QTrackManager *tracks = timeline ? timeline->trackManager(false) : nullptr;
    QTrackItemChunk *track = clip ? clip->ownerTrack() : nullptr;
    return tracks && track ? tracks->trackIndex(track) : -1;
}

QBaseAttributeUndoCommands::QBaseAttributeUndoCommands(QAttributeModuleWgt *module, QUndoCommand *parent)
    : QBaseUndoCommands(parent), m_module(module)
{
    QGMTimeLineWgt *timeline = undoContext()->timeline;
    // Construct the command while the edited clip is still the current one, since its place is
    // read here. Without a timeline or clip the row stays -1, which findMediaChunk rejects. In a
    // constructor this call runs this class's editBlock, not an override in a derived command.
    if (QMediaBlockChunk *clip = timeline ? editBlock() : nullptr) {
        m_row = trackRowOf(timeline, clip);
        m_start = clip->getStartTime();
    }
}

QMediaBlockChunk *QBaseAttributeUndoCommands::editBlock() const
{
    QBaseMediaInfoController *controller = m_module ? m_module->controller() : nullptr;
    QMediaDataChanger *changer = controller ? controller->dataChanger() : nullptr;
    return changer ? changer->editBlock() : nullptr;
}

bool QBaseAttributeUndoCommands::applyValues(bool undo)
{
    QGMTimeLineWgt *timeline = undoContext()->timeline;
    QAttributeModuleWgt *owner = module();
    if (!timeline || !owner)
        return false;
    QMediaBlockChunk *clip = findMediaChunk(timeline, m_row, m_start);
    if (!clip)
        return false;
    QBaseMediaInfoController *controller = owner->controller();
    if (!controller)
        return false;
    // The controller's writes replay the edit: they must not be recorded again.
    QGMTLRecordingOff off(undoContext()->undoManager);
    // The recording guard is a local object, so it lasts until the function returns and covers
    // everything apply writes.
    apply(controller, clip, undo);
    return true;
}

qint64 currentMSecsSinceEpoch()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QMediaReverseCommands::QMediaReverseCommands(QTLPlayManager *playManager, QGMTimeLineWgt *timeline,
                                             QMediaBlockChunk *clip, bool reversed, QUndoCommand *parent)
    : QBaseUndoCommands(parent), m_timeline(timeline), m_reversed(reversed), m_playManager(playManager)
{
    if (clip) {
        m_row = trackRowOf(timeline, clip);
        m_start = clip->getStartTime();
    }
}

void QMediaReverseCommands::redo()
{
    // QUndoStack::push calls redo at once; passFirstRedo decides whether a call goes on to change
    // the clip.
    if (!passFirstRedo())
        return;
    apply(m_reversed);
}

void QMediaReverseCommands::undo()
{
    // Undo sets the opposite flag instead of a saved one, so the command fits only an edit that
    // really switched the direction.
    apply(!m_reversed);
}

void QMediaReverseCommands::apply(bool reversed)
{
    QMediaBlockChunk *clip = findMediaChunk(m_timeline, m_row, m_start);
    if (!clip)
        return;
    if (QBaseMediaSettings *settings = clip->mediaSettings()) {
        QVideoSettingData v;
        // Picture and sound are handled separately, so a clip with just one of the records still
        // gets its flag. Each record is read whole and written back, which keeps its other fields.
        if (settings->videoSetting(v, false)) {
            v.bReverse = reversed;
            settings->setVideoSetting(v, false);
        }
        QAudioSettingData a;
        if (settings->audioSetting(a, false)) {
            a.bReverse = reversed;
            settings->setAudioSetting(a, false);
        }
    }
    // The engine comes after the records, so that the clip already carries the new flag when its
    // data is reopened.
    if (m_playManager) {
        m_playManager->reopenBlockData(clip);
        m_playManager->refreshBlockData(clip);
    }
    // m_timeline needs no check here: with a null timeline no clip would have been found above.
    if (QTrackView *view = m_timeline->trackView())
        view->setBlockReversed(clip, reversed);
}
