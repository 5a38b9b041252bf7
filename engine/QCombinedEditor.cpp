/*
 * Runs an editing session on the inner timeline of a combined clip, using a play manager separate
 * from the main one. setEditBlock copies the clip's tracks into a snapshot, loads the clip into
 * the timeline and enters the combiner view. From there restoreEdit writes the copy back,
 * finishEdit drops it, and cancelEdit leaves both tracks and copy alone. The timeline has to be
 * set first, because the edited container is looked up through it on each call and not stored.
 */
#include "engine/QCombinedEditor.h"

#include "engine/QTLPlayManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLCombinedData.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"

QCombinedEditor::QCombinedEditor(QObject *parent) : QObject(parent), m_player(std::make_unique<QTLPlayManager>(nullptr)) {}

QCombinedEditor::~QCombinedEditor()
{
    releaseSnapshot();
    m_player.reset();
}

void QCombinedEditor::setTimeline(QGMTimeLineWgt *timeline)
{
    m_timeline = timeline;
    m_player->setTimeLineWidget(timeline);
}

QMediaBlockChunk *QCombinedEditor::editedBlock() const
{
    QTrackManager *tm = m_timeline ? m_timeline->trackManager(false) : nullptr;
    return tm ? tm->ownerChunk() : nullptr;
}

void QCombinedEditor::releaseSnapshot()
{
    if (!m_snapshot)
        return;
    m_snapshot->destroy();
    delete m_snapshot;
    m_snapshot = nullptr;
}

void QCombinedEditor::setEditBlock(QTLPlayManager *mainManager, QMediaBlockChunk *block)
{
    if (!m_timeline)
        return;
    m_source = mainManager;
    m_player->shareEngineOf(mainManager);
    // A null block or one of another type skips the snapshot and the loading, yet startEdit still
    // runs on whatever container the timeline already has.
    if (block && block->mediaType() == TLMediaCombined) {
        // The snapshot is a raw owning pointer, so one left from an earlier session must be freed
        // before the pointer is overwritten.
        releaseSnapshot();
        m_snapshot = new QTLCombinedData(block);
        copyCombinedData(m_snapshot, block->combinedData());
        if (QTrackManager *tm = m_timeline->trackManager(false))
            tm->setFixedPlayDuration(block->duration());
        m_timeline->loadCombinedClip(block);
    }
    startEdit();
}

void QCombinedEditor::startEdit()
{
    // Keyframes stay off for the container during the session; restoreEdit, finishEdit and
    // cancelEdit each turn them on again.
    if (QMediaBlockChunk *block = editedBlock())
        m_player->setKeyframeEnable(block, false);
    m_player->setCombinerViewMode(1);
}

void QCombinedEditor::rebindInnerTracks(QMediaBlockChunk *block)
{
    QCombinerTrackManger inner;
    inner.setMediaChunk(block);
    inner.attachInnerItems();
}

void QCombinedEditor::restoreEdit()
{
    m_player->releaseCombinedMediaObject();
    QMediaBlockChunk *block = editedBlock();
    // The snapshot is kept after being copied back, so a second restore returns to the same state.
    // After finishEdit there is none and the tracks stay as edited.
    if (block && m_snapshot) {
        QTLCombinedData *data = block->combinedData();
        data->clear();
        copyCombinedData(data, m_snapshot);
        // The inner timeline shows the block's tree again (its rows pointed at the tracks just deleted).
        m_timeline->loadCombinedClip(block);
    }
    if (m_source)
        m_source->copyFormatState(m_player.get());
    if (block) {
        m_player->setKeyframeEnable(block, true);
        if (m_source)
            m_source->refreshBlockData(block);
    }
    if (m_player->isCombinerViewActive())
        m_player->restoreTrackVisibility();
}

void QCombinedEditor::finishEdit()
{
    releaseSnapshot();
    if (m_source)
        m_source->copyFormatState(m_player.get());
    QMediaBlockChunk *block = editedBlock();
    if (!block)
        return;
    QCombinerTrackManger inner;
    inner.setMediaChunk(block);
    inner.attachInnerItems();
    // An emptied container is only logged; the session still ends normally.
    if (!inner.isValidCombined())
        qDebug("combined clip left without inner clips");
    m_player->setKeyframeEnable(block, true);
    if (m_player->isCombinerViewActive())
        m_player->restoreTrackVisibility();
}

// True only when a container was being edited and the combiner view was active.
bool QCombinedEditor::cancelEdit()
{
    if (m_source)
        m_source->copyFormatState(m_player.get());
    QMediaBlockChunk *block = editedBlock();
    if (!block)
        return false;
    rebindInnerTracks(block);
    m_player->setKeyframeEnable(block, true);
    if (m_player->isCombinerViewActive()) {
        m_player->restoreTrackVisibility();
        return true;
    }
    return false;
}
