/*
 * Writes and reads the timeline part of a project: its order flag, its tracks with their clips and
 * transitions, and its markers. Saving walks the rows of the timeline widget and builds an element
 * for each user track. Reading first adds the tracks that lack, then takes the entries in turn:
 * clips, then transitions, then name and flags. Track and clip changes go through named refresh
 * steps registered with the file delegate. A reset of the timeline comes before the whole read and
 * a reload of the clip groups after it. The elements share the timeline widget as their untyped
 * source data.
 */
#include "project/QTimelineFile.h"

#include "project/QProjectFileThread.h"
#include "project/QTLMarkerInfoFile.h"
#include "project/QTLTrackTransitionFile.h"
#include "project/QTrackBlockFile.h"
#include "project/QUIFileDelegate.h"
#include "timeline/model/QTLMediaChunk.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QTLBlockGroupManager.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/view/QGMTimeLineWgt.h"

#include <QDomDocument>
#include <QDomElement>

#include <vector>

namespace {

QGMTimeLineWgt *timelineWidgetOf(void *data) { return static_cast<QGMTimeLineWgt *>(data); }

void resetTimelineUi(void *source, void *)
{
    if (QGMTimeLineWgt *timeline = timelineWidgetOf(source))
        timeline->resetTimeline();
}

void reloadGroupInfoUi(void *source, void *)
{
    QGMTimeLineWgt *timeline = timelineWidgetOf(source);
    if (!timeline || !timeline->blockGroupManager())
        return;
    // Undo recording is off while this guard lives, so regrouping after a load leaves no step on
    // the undo stack.
    QGMTLRecordingOff off(timeline->undoManager());
    timeline->blockGroupManager()->reloadGroupInfo();
}

void addTracksUi(void *source, void *param)
{
    QGMTimeLineWgt *timeline = timelineWidgetOf(source);
    const int *count = static_cast<const int *>(param);
    if (!timeline || !count)
        return;
    // Opening a project is no edit: it leaves the undo stack as it was.
    QGMTLRecordingOff off(timeline->undoManager());
    // A count of zero or below adds nothing, which is the case when the timeline already has
    // enough rows.
    for (int i = 0; i < *count; ++i)
        timeline->appendTrack();
}

// Puts the saved name and flags on one track. The record belongs to the caller, so its pointer
// must not be kept beyond this call.
void refreshTrackInfoUi(void *source, void *param)
{
    QGMTimeLineWgt *timeline = timelineWidgetOf(source);
    auto *record = static_cast<QTLTrackRecord *>(param);
    if (!timeline || !record || !record->track)
        return;
    QGMTLRecordingOff off(timeline->undoManager());
    record->track->setTrackName(record->name.toUtf8().toStdString());
    timeline->setRowTrackVisible(record->row, record->visible);
    timeline->setRowTrackLocked(record->row, record->locked);
    // Comes last so that the redraw shows the new name, visibility and lock together.
    timeline->refreshTrack(record->track);
}

// Flags are written as 1 and 0; anything but 0 reads as set.
bool flagAttribute(const QDomElement &element, const QString &name)
{
    return element.attribute(name).toInt() != 0;
}

} // namespace

// ---- baseInfo --------------------------------------------------------------------------------------

QTLBaseInfoFile::QTLBaseInfoFile() { setElementName(QStringLiteral("baseInfo")); }

bool QTLBaseInfoFile::writeXml(QDomDocument &, QDomElement &element)
{
    QGMTimeLineWgt *timeline = timelineWidgetOf(sourceData());
    if (!timeline)
        return false;
    element.setAttribute(QStringLiteral("Reverse"), timeline->isReverseOrder() ? 1 : 0);
    return true;
}

// ---- trackInfo -------------------------------------------------------------------------------------

QTLTrackInfoFile::QTLTrackInfoFile()
    : m_block(new QTrackBlockFile(false)), m_transitions(new QTLTrackTransitionFile)
{
    setElementName(QStringLiteral("trackInfo"));
    fileDelegate()->registerRefresh(QStringLiteral("AddTracks"), addTracksUi);
    fileDelegate()->registerRefresh(QStringLiteral("refreshTrackInfo"), refreshTrackInfoUi);
}

// The two helpers were never added as children of this element, so it has to delete them itself.
QTLTrackInfoFile::~QTLTrackInfoFile()
{
    delete m_block;
    delete m_transitions;
}

// The clip reader is no child of this element, so its progress has to be reset by hand along with
// the element's own.
void QTLTrackInfoFile::resetProgress()
{
    QMacroFileObject::resetProgress();
    m_block->resetProgress();
}

bool QTLTrackInfoFile::writeXml(QDomDocument &document, QDomElement &element)
{
    QMacroFileObject::writeXml(document, element);
    QGMTimeLineWgt *timeline = timelineWidgetOf(sourceData());
    if (!timeline)
        return false;
    // Saving uses writers of its own, so the clip, track and batch state held by the reading
    // members is left untouched.
    QTrackBlockFile block(false);
    block.setSourceData(timeline);
    QTLTrackTransitionFile transitions;
    transitions.setSourceData(timeline);
    for (int row = 0; row < timeline->trackCount(); ++row) {
        QTrackItemChunk *track = timeline->trackAtRow(row);
        // The working track of reversing and the drop track are the timeline's own, never the user's.
        if (!track || track->isReverseTrack() || track->isEmptyTrack())
            continue;
        QDomElement trackElement = document.createElement(QStringLiteral("Track"));
        // The id is the track's index, not its row: readXml() finds the track again by comparing
        // this value with index(), and the clips name the same number in "TrackId".
        trackElement.setAttribute(QStringLiteral("id"), track->index());
        trackElement.setAttribute(QStringLiteral("Name"), QString::fromUtf8(track->trackName().c_str()));
        trackElement.setAttribute(QStringLiteral("Visible"), track->isVisibleKey() ? 1 : 0);
        trackElement.setAttribute(QStringLiteral("Locked"), track->isLockedKey() ? 1 : 0);
        std::vector<QBaseTrackChunk *> items;
        track->collectChunks(items, true);
        for (QBaseTrackChunk *item : items) {
            // Items of the track that are no media clips are passed over.
            auto *clip = dynamic_cast<QTLMediaChunk *>(item);
            if (!clip)
                continue;
            block.setClip(clip);
            QDomElement clipElement = document.createElement(block.elementName());
            // A clip that cannot be written completely still keeps what it wrote.
            block.writeXml(document, clipElement);
            trackElement.appendChild(clipElement);
        }
        transitions.setTrack(track);
        QDomElement transitionElement = document.createElement(transitions.elementName());
        // Unlike a clip element, a transition element is dropped when its writer reports false.
        if (transitions.writeXml(document, transitionElement))
            trackElement.appendChild(transitionElement);
        element.appendChild(trackElement);
    }
    return true;
}

// Progress goes to 10 once the tracks exist, climbs towards 90 over the entries and ends at 100. A
// clip or transition that cannot be read is logged and does not fail the whole read; a missing
// element, a missing timeline or a stop request does.
bool QTLTrackInfoFile::readXml(const QDomElement &element)
{
    QGMTimeLineWgt *timeline = timelineWidgetOf(sourceData());
    if (element.isNull() || !timeline)
        return false;
    m_block->setSourceData(timeline);

    // The track entries: child elements only (a comment is no track), and no more than a timeline can hold.
    QList<QDomElement> entries;
    for (QDomElement child = element.firstChildElement(); !child.isNull() && entries.size() < kMaxTracks;
         child = child.nextSiblingElement())
        entries << child;
    const int nodeCount = entries.size();
    // The timeline's own rows do not count as room for entries: one row, and a second in reverse
    // order. With 5 entries and 3 rows in normal order, 5 - (3 - 1) = 3 tracks are added; in
    // reverse order it is 5 - (3 - 2) = 4.
    int toAdd = nodeCount - (timeline->trackCount() - (1 + (timeline->isReverseOrder() ? 1 : 0)));
    if (fileDelegate())
        fileDelegate()->refreshUi(QStringLiteral("AddTracks"), &toAdd);
    setProgress(10);

    // Counted again after the adding, so that the search by id below also covers the new rows.
    const int trackCount = timeline->trackCount();
    if (nodeCount > 0) {
        // Whole-number division: 3 entries give steps of 26, so progress runs 36, 62, 88. With
        // more than 80 entries the step is 0 and progress rests at 10 until the end.
        const int step = 80 / nodeCount;
        int running = 10;
        for (int i = 0; i < nodeCount; ++i) {
            const QDomElement &trackElement = entries.at(i);
            const int id = readInt32Attribute(trackElement, QStringLiteral("id"));
            const QString name = trackElement.attribute(QStringLiteral("Name"));
            const bool visible = flagAttribute(trackElement, QStringLiteral("Visible"));
            const bool locked = flagAttribute(trackElement, QStringLiteral("Locked"));

            // Every clip of the track is built before anything reads the track again (the transitions below).
            struct Batch
            {
                QTrackBlockFile *block;
                // Closes the batch on the early return below too. On the normal path it runs after
                // the explicit endBatch() and finds the track map already empty.
                ~Batch() { block->endBatch(); }
            } batch{m_block};
            // Needs the source data set above: the batch takes its tracks from that timeline.
            m_block->beginBatch();
            for (QDomElement child = trackElement.firstChildElement(); !child.isNull();
                 child = child.nextSiblingElement()) {
                if (QProjectFileThread::stopRequested())
                    return false; // the read is being abandoned: no more clips
                // The transition element sits among the clips and is skipped here.
                if (child.tagName() != m_block->elementName())
                    continue;
                // One bad clip does not cost the track. The user is told its name and its place,
                // taken from the raw attributes because no clip exists to ask.
                if (!m_block->readXml(child)) {
                    logFileError(QStringLiteral("read"), fileObjectClassName(m_block));
                    QProjectFileThread::noteUnreadClip(
                        clipNameForUser(child),
                        QProjectFileThread::clipPlace(readInt32Attribute(child, QStringLiteral("TrackId")),
                                                      child.attribute(QStringLiteral("StartTime")).toLongLong()));
                }
            }
            // Ends the batch here rather than at the end of the scope, because the transitions
            // look up clips that may still be waiting to be built.
            m_block->endBatch();
            // Bridges name their clips by start time: read once every clip of the track exists.
            const QDomElement transitionElement = trackElement.firstChildElement(m_transitions->elementName());
            if (!transitionElement.isNull()) {
                m_transitions->setSourceData(timeline);
                if (!m_transitions->readXml(transitionElement))
                    logFileError(QStringLiteral("read trackTrans"), fileObjectClassName(m_transitions));
            }

            for (int row = 0; row < trackCount; ++row) {
                QTrackItemChunk *track = timeline->trackAtRow(row);
                // The first row with the saved id wins. When no row has it, the name and flags of
                // this entry are not applied.
                if (!track || track->isReverseTrack() || track->index() != id)
                    continue;
                if (fileDelegate()) {
                    QTLTrackRecord record;
                    record.track = track;
                    record.name = name;
                    record.row = row;
                    record.visible = visible;
                    record.locked = locked;
                    fileDelegate()->refreshUi(QStringLiteral("refreshTrackInfo"), &record);
                }
                break;
            }
            running += step;
            setProgress(running);
        }
    }
    // Makes up for what the rounding of the steps left out, and covers a list without entries.
    setProgress(100);
    return true;
}

// ---- TimelineFile ----------------------------------------------------------------------------------

QTimelineFile::QTimelineFile()
    : m_baseInfo(new QTLBaseInfoFile), m_trackInfo(new QTLTrackInfoFile), m_markerInfo(new QTLMarkerInfoFile)
{
    setElementName(QStringLiteral("TimelineFile"));
    fileDelegate()->registerRefresh(QStringLiteral("resetTimeline"), resetTimelineUi);
    fileDelegate()->registerRefresh(QStringLiteral("reloadGroupInfo"), reloadGroupInfoUi);
    addChild(m_baseInfo);
    addChild(m_trackInfo);
    addChild(m_markerInfo);
}

QTimelineFile::~QTimelineFile()
{
    // The destructor deletes the three parts although they are also registered as children; they
    // must not be deleted through the child list as well.
    delete m_baseInfo;
    delete m_trackInfo;
    delete m_markerInfo;
}

// Hands the timeline on to the three parts, which each read it from their own source data. The
// clip reader inside the track list gets it later, in QTLTrackInfoFile::readXml().
void QTimelineFile::setSourceData(void *data)
{
    QMacroFileObject::setSourceData(data);
    m_baseInfo->setSourceData(data);
    m_trackInfo->setSourceData(data);
    m_markerInfo->setSourceData(data);
}

bool QTimelineFile::writeXml(QDomDocument &document, QDomElement &element)
{
    // Without a timeline the project is still saved, only without tracks.
    QMacroFileObject::writeXml(document, element);
    return true;
}

// The reset has to come first, or the file's tracks would be added to those of the timeline
// before. Groups are reloaded last, when the clips carry their group indexes, and this happens
// even after a failed read.
bool QTimelineFile::readXml(const QDomElement &element)
{
    if (fileDelegate())
        fileDelegate()->refreshUi(QStringLiteral("resetTimeline"));
    const bool ok = QMacroFileObject::readXml(element);
    // A timeline without markers (or saved without a ruler) has nothing more to read for them.
    if (ok)
        m_markerInfo->setProgress(100);
    if (fileDelegate())
        fileDelegate()->refreshUi(QStringLiteral("reloadGroupInfo"));
    return ok;
}
