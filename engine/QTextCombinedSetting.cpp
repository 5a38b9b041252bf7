/*
 * Keeps a combined text clip's settings in step with the clips nested inside it. Changing the
 * block chunk or writing a video record runs the base class first and then walks the inner tracks,
 * asking each inner motion manager to refresh its parent record. The media manager for the inner
 * clips is made on first request and owned here.
 */
#include "engine/QCombinedMediaManager.h"
#include "engine/QMediaSettingClasses.h"
#include "engine/QWatermarkMotionManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLCombinedData.h"
#include "timeline/model/QTrackItemChunk.h"

QTextCombinedSetting::QTextCombinedSetting() : QBaseMediaSettings(15)
{
    // The container draws through an overlay manager of its own from the start.
    ensureWatermarkMotionManager();
}

QTextCombinedSetting::~QTextCombinedSetting() = default;

bool QTextCombinedSetting::initFromMediaInfo(const QBaseMediaInfo &constInfo)
{
    auto &info = const_cast<QBaseMediaInfo &>(constInfo);
    QVideoSettingData d;
    if (!info.hasVideoData(false) || !info.videoData(d))
        return false;
    *videoRecord(false) = d;
    // The second record is optional, so its absence still returns true. It goes through
    // setVideoSetting and so refreshes the inner overlays, while the first is written straight
    // into the record.
    if (info.hasVideoData(true) && info.videoData(d, true))
        setVideoSetting(d, true);
    return true;
}

QBaseCombinedMediaManager *QTextCombinedSetting::combinedMediaManager()
{
    if (!m_combined)
        m_combined = std::make_unique<QTextCombinedMediaManager>();
    return m_combined.get();
}

void QTextCombinedSetting::setBlockChunk(QMediaBlockChunk *clip)
{
    QBaseMediaSettings::setBlockChunk(clip);
    refreshInnerOverlays();
}

bool QTextCombinedSetting::setVideoSetting(const QVideoSettingData &in, bool secondary)
{
    const bool ok = QBaseMediaSettings::setVideoSetting(in, secondary);
    // Runs even when the base class reports failure; ok only carries its answer back.
    refreshInnerOverlays();
    return ok;
}

void QTextCombinedSetting::refreshInnerOverlays()
{
    QMediaBlockChunk *clip = blockChunk();
    // Without inner tracks there is nothing to refresh; asking the clip for its tree would make one.
    if (!clip || !clip->existingCombinedData())
        return;
    QCombinerTrackManger inner;
    inner.setMediaChunk(clip);
    QTrackItemChunk *root = inner.rootNode();
    if (!root)
        return;
    for (QTreeNode *track : root->children())
        for (QTreeNode *item : track->children()) {
            // Items that are no block chunk, or have no settings or motion manager, are skipped.
            auto *innerClip = dynamic_cast<QMediaBlockChunk *>(item);
            QBaseMediaSettings *s = innerClip ? innerClip->mediaSettings() : nullptr;
            if (QWatermarkMotionManager *m = s ? s->watermarkMotionManager() : nullptr)
                m->refreshParentRecord();
        }
}
