/*
 * Builds, copies, lays out and deletes the two-level tree inside a combined clip: a root, its
 * tracks, and their clips. QTLCombinedData owns that tree, while QCombinerTrackManger works on the
 * tree of whichever clip it was last given. Inner positions exist both as times and as
 * percentages: updateInnerRatios derives the percentages after times have changed, and
 * refreshInnerTimes derives the times after the combined clip's length has changed. Both layout
 * and adding clips go through placeInnerClip, which keeps the two forms in step.
 */
#include "timeline/model/QTLCombinedData.h"
#include "widgets/QWriteCount.h"

#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"

#include <algorithm>
#include <cmath>

QTLCombinedData::QTLCombinedData(QMediaBlockChunk *clip)
    : m_clip(clip), m_root(new QTrackItemChunk)
{
}

QTLCombinedData::~QTLCombinedData()
{
    destroy();
}

// Adds copies of the source's tracks behind those already here; call clear first when the content
// should be replaced.
void QTLCombinedData::copyFrom(QTLCombinedData *source)
{
    if (source)
        copyCombinedClip(m_clip, source->clip());
}

void QTLCombinedData::clear()
{
    deleteInnerTracks(this);
}

void QTLCombinedData::destroy()
{
    // A second call does nothing, which lets the destructor follow an explicit destroy.
    if (!m_root)
        return;
    deleteInnerTracks(this);
    delete m_root;
    modelwrites::note();
    m_root = nullptr;
}

QCombinerTrackManger::QCombinerTrackManger(QObject *parent)
    : QObject(parent)
{
}

void QCombinerTrackManger::setMediaChunk(QMediaBlockChunk *clip) { modelwrites::note(); m_clip = clip; }

// Null when no clip is set, so the callers' check of the root also covers their later use of
// m_clip.
QTrackItemChunk *QCombinerTrackManger::rootNode() const
{
    return m_clip ? m_clip->combinedData()->rootNode() : nullptr;
}

namespace {

template <class Fn>
void forEachInnerClip(QTrackItemChunk *root, Fn fn)
{
    for (QTreeNode *trackNode : root->children()) {
        for (QTreeNode *child : trackNode->children()) {
            if (auto *inner = dynamic_cast<QMediaBlockChunk *>(child))
                fn(static_cast<QTrackItemChunk *>(trackNode), inner);
        }
    }
}

} // namespace

// In a combined clip of 10 s, an inner clip that starts at 2 s and lasts 5 s gets the ratios 20
// and 50. If the combined clip then grows to 20 s, refreshInnerTimes turns them into 4 s and 10 s.
bool QCombinerTrackManger::updateInnerRatios()
{
    QTrackItemChunk *root = rootNode();
    if (!root)
        return false;
    const double total = static_cast<double>(m_clip->duration());
    forEachInnerClip(root, [total](QTrackItemChunk *, QMediaBlockChunk *inner) {
        // A combined clip of length 0 leaves its inner ratios as they were.
        if (total <= 0)
            return;
        inner->setStartRatio(inner->startTime() / total * 100.0);
        inner->setDurationRatio(inner->duration() / total * 100.0);
    });
    return true;
}

bool QCombinerTrackManger::attachInnerItems()
{
    QTrackItemChunk *root = rootNode();
    if (!root)
        return false;
    for (QTreeNode *trackNode : root->children())
        static_cast<QTrackItemChunk *>(trackNode)->setOwnerClip(m_clip);
    forEachInnerClip(root, [this](QTrackItemChunk *, QMediaBlockChunk *inner) { inner->setOwnerChunk(m_clip); });
    return true;
}

bool QCombinerTrackManger::isValidCombined() const
{
    QTrackItemChunk *root = rootNode();
    if (!root)
        return false;
    bool found = false;
    forEachInnerClip(root, [&found](QTrackItemChunk *, QMediaBlockChunk *) { found = true; });
    return found;
}

bool QCombinerTrackManger::refreshInnerTimes()
{
    QTrackItemChunk *root = rootNode();
    if (!root)
        return false;
    forEachInnerClip(root, [this](QTrackItemChunk *, QMediaBlockChunk *inner) {
        placeInnerClip(inner, inner->startRatio(), inner->durationRatio());
    });
    return true;
}

void QCombinerTrackManger::placeInnerClip(QMediaBlockChunk *inner, double a, double b)
{
    if (!m_clip || !inner)
        return;
    const qint64 total = m_clip->duration();
    const double dTotal = static_cast<double>(total);
    // Ratios come from the file: NaN, infinity or 1e300 must not reach an integer conversion.
    const auto share = [dTotal](double &ratio) {
        // The ratio is taken by reference, so a non-finite one is also stored as 0 further down
        // and doesn't survive in the clip.
        if (!std::isfinite(ratio))
            ratio = 0;
        // Two values at this bound add up to 9.2e18, still below the qint64 maximum of about
        // 9.22e18, so the sum of start and duration below can't overflow through them.
        constexpr double kFar = 4.6e18; // within qint64
        return static_cast<qint64>(std::clamp(dTotal * ratio / 100.0, -kFar, kFar));
    };
    qint64 start = share(a);
    qint64 duration = share(b);
    const qint64 minimum = inner->minLength();
    // The minimum length wins over the ratio, which is then recomputed to match. With a total of
    // 10,000,000 and a minimum of 500,000, a ratio of 2 gives 200,000, which is raised to 500,000
    // and a ratio of 5.
    if (minimum > duration) {
        duration = minimum;
        if (total > 0)
            b = minimum / dTotal * 100.0;
    }
    // A clip reaching past the end is moved left, not shortened. In the same example a start ratio
    // of 98 gives 9,800,000, which becomes 9,500,000 and a ratio of 95.
    if (start + duration > total) {
        start = total - duration;
        if (total > 0)
            a = start / dTotal * 100.0;
    }
    // Happens when the inner clip is longer than the whole combined clip; it then starts at 0 and
    // sticks out at the end.
    if (start < 0) {
        start = 0;
        a = 0;
    }
    inner->setStartTime(start);
    inner->setStartRatio(a);
    inner->setDurationRatio(b);
    inner->setDuration(duration);
    const int type = inner->mediaType();
    if (type == TLMediaVideo || type == TLMediaAudio) {
        const qint64 file = inner->fileDuration();
        const qint64 used = inner->trimLeft() + duration;
        // What remains of the source after the used part becomes the right trim; any excess over
        // the source goes to the append value. With a file of 8 s and a left trim of 1 s, a
        // duration of 5 s leaves a trim of 2 s, and one of 9 s gives trim 0 and append 2 s.
        if (used <= file) {
            inner->setTrimRight(file - used);
            inner->setTrimRightAppend(0);
        } else {
            inner->setTrimRight(0);
            inner->setTrimRightAppend(used - file);
        }
        QTLSpeedRateController *speed = inner->speedRateController();
        if (speed && speed->isSpeedEnabled() && speed->hasSpeedSegments()) {
            QList<QTLSpeedSegment> list;
            speed->speedList(list);
            list.first().second = file;
            speed->setSpeedList(list);
        }
    }
}

QMediaBlockChunk *QCombinerTrackManger::addCombinedClip(int mediaType, qint64 length, double a, double b,
                                                        qint64 trimLeft)
{
    QTrackItemChunk *root = rootNode();
    if (!root)
        return nullptr;
    QMediaBlockChunk *inner = createInnerClip(mediaType, length, trimLeft);
    placeInnerClip(inner, a, b);
    // A length of 0 means that no source length was given, so the laid-out duration serves as the
    // file duration. It is known only after placeInnerClip.
    if (length == 0)
        inner->setFileDuration(inner->duration());
    inner->setOwnerChunk(m_clip);
    // Each added clip gets a track of its own, and the inner tree owns both from here on.
    auto *track = new QTrackItemChunk;
    track->setOwnerClip(m_clip);
    root->appendChild(track);
    track->appendChild(inner);
    return inner;
}

QMediaBlockChunk *createInnerClip(int mediaType, qint64 length, qint64 trimLeft)
{
    auto *clip = new QMediaBlockChunk;
    clip->setMediaType(mediaType);
    if (length != 0) {
        clip->setDuration(length);
        clip->setFileDuration(length);
        clip->setTrimLeft(trimLeft);
    }
    return clip;
}

void copyCombinedClip(QMediaBlockChunk *destination, QMediaBlockChunk *source)
{
    if (!destination || !source)
        return;
    // Asks for existing data only, so a clip without combined data is skipped and the destination
    // must already have its own.
    QTLCombinedData *to = destination->existingCombinedData();
    QTLCombinedData *from = source->existingCombinedData();
    if (to && from)
        copyCombinedData(to, from);
}

void copyCombinedData(QTLCombinedData *destination, QTLCombinedData *source)
{
    if (!destination || !source || !destination->rootNode() || !source->rootNode())
        return;
    QTrackManager *current = QTrackManager::currentManager();
    for (QTreeNode *sourceNode : source->rootNode()->children()) {
        auto *sourceTrack = static_cast<QTrackItemChunk *>(sourceNode);
        auto *track = new QTrackItemChunk;
        track->copyTrackFrom(sourceTrack);
        track->setOwnerClip(destination->clip());
        for (QTreeNode *child : sourceTrack->children()) {
            auto *sourceClip = dynamic_cast<QMediaBlockChunk *>(child);
            if (!sourceClip)
                continue;
            QVariant data = sourceClip->variantData();
            if (current)
                current->emitBlockChunkCopyDataSignal(sourceClip, data);
            auto *copy = new QMediaBlockChunk;
            copy->copyFrom(sourceClip);
            // Comes after copyFrom, so the data that was passed through the signal is what the
            // copy ends up with.
            copy->setVariantData(data);
            copy->setOwnerChunk(destination->clip());
            track->appendChild(copy);
        }
        destination->rootNode()->appendChild(track);
    }
}

void deleteInnerTracks(QTLCombinedData *data)
{
    if (!data || !data->rootNode())
        return;
    QTrackItemChunk *root = data->rootNode();
    root->setAllChildrenChecked(false);
    // Unlink before deleting: removing a child touches it.
    const QVector<QTreeNode *> tracks = root->children();
    root->removeAllChildren();
    for (QTreeNode *trackNode : tracks) {
        const QVector<QTreeNode *> items = trackNode->children();
        trackNode->removeAllChildren();
        qDeleteAll(items);
        delete trackNode;
    }
}
