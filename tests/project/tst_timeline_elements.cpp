// The timeline part of a project file without media: tracks with their names, visibility and lock, clips with
// their times, speed, keyframes, markers and groups written and read back into a fresh timeline; the text forms
// and the bounds that hostile values meet; the track list's progress.

#include "../timeline/model/AttachedFixture.h"

#include "engine/QKeyframingMotions.h"
#include "project/QTimelineFile.h"
#include "project/QTrackBlockFile.h"
#include "project/QUIFileDelegate.h"
#include "timeline/view/QTLBasePrivateCommonApi.h"
#include "tests/support/SpeedRoom.h"
#include "tests/support/WorkTime.h"

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QUndoStack>
#include <QtTest>

#include <memory>

using attached::S;

namespace {

using Segments = QList<QPair<qint64, qint64>>;

// Turns speed segments into plain pairs, so that the parsed list can be compared with the Segments
// column that speedList_data fills.
Segments pairs(const QList<QTLSpeedSegment> &list)
{
    Segments out;
    for (const QTLSpeedSegment &s : list)
        out << qMakePair(s.first, s.second);
    return out;
}

// Gives one text line for each keyframe, row by row and clip by clip, so that two timelines can be
// compared as strings and a failure shows which keyframe differs. The row and the clip's start
// time open each line, since a keyframe's own time does not tell which clip it belongs to.
QString keyframeLines(QGMTimeLineWgt *timeline)
{
    QStringList lines;
    QTrackManager *manager = timeline->trackManager(false);
    for (int row = 0; row < manager->trackCount(); ++row) {
        std::vector<QBaseTrackChunk *> items;
        manager->trackAt(row)->collectChunks(items, true);
        for (QBaseTrackChunk *item : items) {
            auto *clip = dynamic_cast<QMediaBlockChunk *>(item);
            std::vector<QKeyframeChunk *> keyframes;
            clip->keyframeController()->sortedKeyframes(keyframes, true);
            for (QKeyframeChunk *k : keyframes) {
                auto *c = dynamic_cast<QKeyframeDataController *>(k->mediaDataController());
                // A keyframe that lost its values still gets a line. If it were skipped, the
                // comparison could not tell it from a keyframe that is not there.
                if (!c || !c->value()) {
                    lines << QStringLiteral("keyframe without values");
                    continue;
                }
                const QKeyframeValueData &v = *c->value();
                // 17 significant digits are enough to tell any two doubles apart, so a value such
                // as 1/3 that lost its last digit on the way through the file shows up here.
                lines << QStringLiteral("%1@%2 kf %3 a=%4 x=%5 y=%6 o=%7 w=%8 h=%9 b=%10")
                             .arg(row).arg(clip->startTime()).arg(k->startTime()).arg(v.angle)
                             .arg(v.xpos, 0, 'g', 17).arg(v.ypos, 0, 'g', 17).arg(v.opacity)
                             .arg(v.scaleW, 0, 'g', 17).arg(v.scaleH, 0, 'g', 17).arg(v.blur_variance, 0, 'g', 17);
            }
        }
    }
    return lines.join('\n');
}

// The caller passes the document in because the returned element lives in its tree and must not
// outlast it. Malformed text only logs a warning here, and the caller goes on with whatever root
// element the document then has.
QDomElement parse(QDomDocument &document, const QString &xml)
{
    const bool ok = document.setContent(xml);
    if (!ok)
        qWarning("not XML: %s", qPrintable(xml));
    return document.documentElement();
}

// A timeline as reading finds it after a reset.
std::unique_ptr<QGMTimeLineWgt> freshTimeline()
{
    auto timeline = std::make_unique<QGMTimeLineWgt>();
    timeline->resetTimeline();
    return timeline;
}

// Writes the timeline as a project file would hold it. writeXml fills an element that it is given,
// so the root is made here under the name the file object asks for. The indented text is also what
// timelineRoundTrip compares character by character.
QString writeTimeline(QGMTimeLineWgt *timeline)
{
    QTimelineFile file;
    file.setSourceData(timeline);
    QDomDocument document;
    QDomElement element = document.createElement(file.elementName());
    document.appendChild(element);
    file.writeXml(document, element);
    return document.toString(4);
}

// Reads the text into a timeline that the caller has prepared. The document is a local of this
// function, so the parsed tree stays alive until readXml has returned.
bool readTimeline(QGMTimeLineWgt *timeline, const QString &xml)
{
    QTimelineFile file;
    file.setSourceData(timeline);
    QDomDocument document;
    return file.readXml(parse(document, xml));
}

// Clips without media: their names and their sound come from their resource, so they have neither.
QMediaBlockChunk *clipOn(QGMTimeLineWgt *timeline, QTrackItemChunk *track, qint64 start, qint64 duration, int type)
{
    // addStoredBlock takes the duration before the start, the other way round from clipOn's own
    // parameters.
    QMediaBlockChunk *clip = timeline->addStoredBlock(track, duration, start, type, S / 4, S / 2);
    clip->setHaveAudioEnable(false);
    return clip;
}

// Track list progress as seen each time a track is applied, then at the end.
QList<int> g_progress;
// The refresh callback makes no use of its two arguments, so the object whose progress it notes is
// reached through this pointer. It has to be set before readXml starts, because noteProgress
// dereferences it unchecked.
QTLTrackInfoFile *g_trackInfo = nullptr;
void noteProgress(void *, void *) { g_progress << g_trackInfo->progress(); }

// Clips of the timeline that carry a marker list: one is made only for markers, and a track of clips without
// one keeps the quick summary its presses use.
int clipsWithMarkerLists(QGMTimeLineWgt *timeline)
{
    int count = 0;
    for (int row = 0; row < timeline->trackCount(); ++row) {
        QTrackItemChunk *track = timeline->trackAtRow(row);
        if (!track)
            continue;
        for (QTreeNode *node : track->children()) {
            auto *clip = dynamic_cast<QTLMediaChunk *>(node);
            // Asks only whether a list is there. Going through mediaSignController() is how
            // timelineRoundTrip gets a list for a clip that had none, so calling it here could
            // change the number being counted.
            count += clip && clip->hasMediaSignController() ? 1 : 0;
        }
    }
    return count;
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to fill the rows
// of the test it is named after. Tests that need a timeline build their own with freshTimeline(),
// so none relies on tracks or clips left by another.
class TestTimelineElements : public QObject
{
    Q_OBJECT

private slots:
    // The switch is static and not part of a timeline, so setting it once before the first test
    // covers all the timelines made later.
    void initTestCase() { QTLBasePrivateCommonApi::setSpeedRateEnabled(true); }

    // Builds a timeline that uses each stored feature, writes it, reads it into a fresh one and
    // compares the two in three ways: the model dump, the keyframe values, and the text that the
    // copy writes in turn.
    void timelineRoundTrip()
    {
        auto source = freshTimeline();
        QGMTimeLineWgt *timeline = source.get();
        {
            QGMTLRecordingOff off(timeline->undoManager());
            // The count includes the timeline's own rows, which take no part in the file. Five
            // rows are therefore not five user tracks, which is why the loop below filters them
            // and the check asks for at least three.
            while (timeline->trackManager(false)->trackCount() < 5)
                timeline->appendTrack();
        }
        QList<QTrackItemChunk *> tracks;
        for (int row = 0; row < timeline->trackCount(); ++row) {
            QTrackItemChunk *t = timeline->trackAtRow(row);
            if (t && !t->isEmptyTrack() && !t->isReverseTrack())
                tracks << t;
        }
        QVERIFY(tracks.size() >= 3);
        // The name holds characters of two and three UTF-8 bytes, so a wrong conversion between
        // the model's std::string, QString and the XML would garble it.
        tracks[0]->setTrackName("Straße – Ton ♪");
        // Hidden and locked are set on different tracks, so that swapping the two flags, or
        // applying one to the wrong row, makes the dumps differ.
        timeline->setRowTrackVisible(timeline->rowOfTrack(tracks[1]), false);
        timeline->setRowTrackLocked(timeline->rowOfTrack(tracks[2]), true);

        QMediaBlockChunk *a = clipOn(timeline, tracks[0], 0, 2 * S, TLMediaVideo);
        QMediaBlockChunk *b = clipOn(timeline, tracks[0], 3 * S, S, TLMediaAudio);
        QMediaBlockChunk *c = clipOn(timeline, tracks[1], S, 4 * S, TLMediaPhoto);
        clipOn(timeline, tracks[2], 0, S, TLMediaVideo);
        // The two clips of the group lie on different tracks, so the group has to be put together
        // again across tracks when the file is read.
        a->setGroupIndex(3);
        c->setGroupIndex(3);
        timeline->blockGroupManager()->reloadGroupInfo();
        a->setTrimRightAppend(1234);
        a->setSrcLoopDuration(777);
        // S is 1000000, as the text checked below shows. The segments {S, 2 * S} and {3 * S / 4, S
        // / 4} thus become "1000000-2000000" and "750000-250000", joined by a semicolon.
        QList<QTLSpeedSegment> speed{{S, 2 * S}, {3 * S / 4, S / 4}};
        QVERIFY(timeline->trackView()->speedRateEventFilter()->initMediaSpeedData(a, speed));
        // The first keyframe keeps to the default values, the second departs from them. 1/3 and
        // 0.1 have no exact binary form, so they come back equal only if enough digits are
        // written.
        for (auto [time, angle, x] : {std::tuple<qint64, int, double>{0, 0, 0.0}, {S / 2, -45, 1.0 / 3.0}}) {
            auto *values = new QKeyframeDataController(new QKeyframeValueData);
            values->value()->angle = angle;
            values->value()->xpos = x;
            values->value()->opacity = time ? 55 : 100;
            values->value()->scaleH = time ? 0.1 : 100.0;
            auto *keyframe = new QKeyframeChunk;
            keyframe->setStartTime(time);
            keyframe->setMediaDataController(values);
            // Gives up the reference held since the controller was created. This has to come after
            // the keyframe has been handed the controller, which it goes on using.
            values->release();
            a->keyframeController()->appendKeyframe(keyframe);
        }
        QTimeSignInfo sign;
        sign.name = "Mitte";
        sign.time = S / 2;
        sign.comment = "ä, \"quoted\" <tag>";
        // One marker has quotes, angle brackets and an umlaut that must survive XML escaping; the
        // other is default-constructed, so a marker with nothing set must not be lost either.
        b->mediaSignController()->signList().push_back(new QTimeSignInfo(sign));
        b->mediaSignController()->signList().push_back(new QTimeSignInfo);

        const QString xml = writeTimeline(timeline);
        QVERIFY2(xml.contains("SpeedList=\"1000000-2000000;750000-250000\""), qPrintable(xml));
        // The default keyframe is written without a single attribute.
        QVERIFY2(xml.contains("<KeyframeItem/>"), qPrintable(xml));

        auto copy = freshTimeline();
        QVERIFY(readTimeline(copy.get(), xml));
        COMPARE_DUMP(attached::dumpAll(copy.get()), attached::dumpAll(timeline));
        QCOMPARE(keyframeLines(copy.get()), keyframeLines(timeline));
        // Writing the copy again must give the very same text. This also catches a change in
        // stored values or their order that the dumps do not print.
        QCOMPARE(writeTimeline(copy.get()), xml);
        // Nothing in this test calls reloadGroupInfo() on the copy, so reading itself must have
        // filled the group map.
        QVERIFY(!copy->blockGroupManager()->groupMap().value(3).isEmpty());
        // Writing and reading give no marker list to a clip without markers.
        QCOMPARE(clipsWithMarkerLists(timeline), 1);
        QCOMPARE(clipsWithMarkerLists(copy.get()), 1);
    }

    // Opening is no edit: the tracks, clips, groups, visibility and locks it sets leave the undo stack as it was.
    void readingLeavesTheUndoStackAsItWas()
    {
        auto source = freshTimeline();
        QGMTimeLineWgt *timeline = source.get();
        QList<QTrackItemChunk *> tracks;
        {
            // Recording is off while the source is built. What is measured below is the stack of
            // the reader, a separate timeline whose recording stays on.
            QGMTLRecordingOff off(timeline->undoManager());
            while (timeline->trackManager(false)->trackCount() < 5)
                timeline->appendTrack();
            for (int row = 0; row < timeline->trackCount(); ++row) {
                QTrackItemChunk *t = timeline->trackAtRow(row);
                if (t && !t->isEmptyTrack() && !t->isReverseTrack())
                    tracks << t;
            }
            QVERIFY(tracks.size() >= 3);
            timeline->setRowTrackVisible(timeline->rowOfTrack(tracks[1]), false);
            timeline->setRowTrackLocked(timeline->rowOfTrack(tracks[2]), true);
            clipOn(timeline, tracks[0], 0, S, TLMediaVideo)->setGroupIndex(1);
            clipOn(timeline, tracks[1], 0, S, TLMediaPhoto)->setGroupIndex(1);
            timeline->blockGroupManager()->reloadGroupInfo();
        }
        const QString xml = writeTimeline(timeline);

        auto reader = freshTimeline();
        QUndoStack *stack = reader->undoManager()->undoStack();
        QVERIFY(stack);
        // One edit of the user's before the open.
        reader->setRowTrackLocked(reader->rowOfTrack(reader->trackManager(false)->trackAt(1)), true);
        // The baseline: one entry, already applied. The checks after reading are only meaningful
        // against a stack that is not empty, since a stack cleared by the read would otherwise go
        // unnoticed.
        QCOMPARE(stack->count(), 1);
        const QString before = stack->text(0);
        QVERIFY(readTimeline(reader.get(), xml));
        COMPARE_DUMP(attached::dumpAll(reader.get()), attached::dumpAll(timeline));
        // Count, index and text are checked together: the count shows added or dropped entries,
        // the index an entry that was undone, and the text an entry that was replaced by another.
        QCOMPARE(stack->count(), 1);
        QCOMPARE(stack->index(), 1);
        QCOMPARE(stack->text(0), before);
        // Reading must also leave recording switched on, or the user's next edits could not be
        // undone.
        QVERIFY(reader->undoManager()->isUndoRecording());
    }

    // The timeline's own rows are never written; a user track without clips is an empty "Track".
    void onlyUserTracksAreWritten()
    {
        auto timeline = freshTimeline();
        QDomDocument document;
        QDomElement trackInfo = parse(document, writeTimeline(timeline.get())).firstChildElement("trackInfo");
        QCOMPARE(trackInfo.childNodes().count(), 1);
        QCOMPARE(trackInfo.firstChildElement("Track").childNodes().count(), 0);
        // Marks the remaining rows as empty tracks, which leaves no user track to write.
        for (int row = 0; row < timeline->trackCount(); ++row)
            if (!timeline->trackAtRow(row)->isReverseTrack())
                timeline->trackAtRow(row)->setEmptyTrack(true);
        trackInfo = parse(document, writeTimeline(timeline.get())).firstChildElement("trackInfo");
        // childNodes() of a null element is empty too, so without this check a missing trackInfo
        // would pass for an empty one.
        QVERIFY(!trackInfo.isNull());
        QCOMPARE(trackInfo.childNodes().count(), 0);
    }

    // The rows fix the rules of the text form: parts are separated by semicolons, a part without a
    // dash is dropped, and a side that is not a number counts as 0 while its part is kept.
    void speedList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Segments>("segments");
        QTest::newRow("empty and broken parts") << "0-5000000;;7-x" << Segments{{0, 5000000}, {7, 0}};
        QTest::newRow("nothing") << "" << Segments{};
        QTest::newRow("no dash") << "12;34" << Segments{};
        QTest::newRow("only separators") << ";;;" << Segments{};
        // "5-6-7" splits into "5" and "6-7"; the latter is not a number, so the segment is {5, 0}.
        // The semicolon at the end adds no further segment.
        QTest::newRow("split at the first dash") << "5-6-7;1-2;" << Segments{{5, 0}, {1, 2}};
        QTest::newRow("letters") << "a-b" << Segments{{0, 0}};
    }

    void speedList()
    {
        QFETCH(QString, text);
        QTEST(pairs(parseSpeedList(text)), "segments");
    }

    // Feeds ten million valid segments of four characters each. The text is built before the clock
    // starts, so only the parsing is timed.
    void hostileSpeedListIsBounded()
    {
        QString text;
        text.reserve(10000000 * 4);
        for (int i = 0; i < 10000000; ++i)
            text += QLatin1String("1-2;");
        // Counted in this thread's time on a core: the work done, which a busy machine does not add to.
        const testsupport::WorkTime work;
        const QList<QTLSpeedSegment> list = parseSpeedList(text);
        // An overlong list is cut at the bound and not refused: the first kMaxSpeedSegments
        // segments are kept.
        QCOMPARE(list.size(), kMaxSpeedSegments);
        QVERIFY2(work.elapsedMs() < 2000, "the bound must stop the walk, not trim a full split");
    }

    // A 32-bit value may be stored signed or unsigned. 4294967295 is 2^32 - 1 and wraps to -1,
    // while 4294967296 no longer fits and yields the default. The default of 99 equals no stored
    // value here, so a fallback cannot be mistaken for a parsed number.
    void int32Attributes_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("value");
        QTest::newRow("unsigned form of -1") << "<a v=\"4294967295\"/>" << -1;
        QTest::newRow("signed") << "<a v=\"-7\"/>" << -7;
        QTest::newRow("plain") << "<a v=\"12\"/>" << 12;
        QTest::newRow("absent") << "<a/>" << 99;
        QTest::newRow("empty") << "<a v=\"\"/>" << 99;
        QTest::newRow("letters") << "<a v=\"1x\"/>" << 99;
        QTest::newRow("too large") << "<a v=\"4294967296\"/>" << 99;
    }

    void int32Attributes()
    {
        QFETCH(QString, xml);
        QDomDocument document;
        QTEST(readInt32Attribute(parse(document, xml), "v", 99), "value");
    }

    // The values a clip element reads when attributes are absent, doubled or odd.
    void clipAttributeEdges_data()
    {
        QTest::addColumn<QString>("media");
        QTest::addColumn<QString>("expected");
        // %1 stays open because no timeline exists yet when the rows are made; the test fills in
        // the id of a real track. The start time of 1000000 equals S, where the test looks for the
        // clip.
        const QString base = QStringLiteral("TrackId=\"%1\" StartTime=\"1000000\" Duration=\"2000000\" Type=\"1\"");
        QTest::newRow("group absent, ratio absent")
            << "<Media " + base + "/>" << "group=-1 start=0 kf= marks=";
        QTest::newRow("group in unsigned form")
            << "<Media " + base + " GroupIndex=\"4294967295\"/>" << "group=-1 start=0 kf= marks=";
        QTest::newRow("group") << "<Media " + base + " GroupIndex=\"6\"/>" << "group=6 start=0 kf= marks=";
        // Children of Keyframing count as keyframes whatever their name, so <x/> gives one at time
        // 0 with angle 0, shown as "0:0". The time 6 and the marker n come from the second
        // elements and must not appear.
        QTest::newRow("first Keyframing and MarkerInfo only")
            << "<Media " + base + "><Keyframing><KeyframeItem keyframeTime=\"5\" angle=\"9\"/><x/></Keyframing>"
                                  "<Keyframing><KeyframeItem keyframeTime=\"6\"/></Keyframing>"
                                  "<MarkerInfo><MarkerItem Name=\"m\" Time=\"7\" Comment=\"c\"/></MarkerInfo>"
                                  "<MarkerInfo><MarkerItem Name=\"n\" Time=\"8\"/></MarkerInfo></Media>"
            << "group=-1 start=0 kf=5:9,0:0 marks=m@7";
        // An unreadable GroupIndex becomes 0, unlike an absent one, which becomes -1. "1e3" is not
        // taken as 1000: the keyframe lands at time 0.
        QTest::newRow("letters in numbers")
            << "<Media " + base + " GroupIndex=\"x\"><Keyframing><KeyframeItem keyframeTime=\"1e3\" opacity=\"hi\"/>"
                                  "</Keyframing></Media>"
            << "group=0 start=0 kf=0:0 marks=";
    }

    void clipAttributeEdges()
    {
        QFETCH(QString, media);
        auto timeline = freshTimeline();
        QTrackItemChunk *track = timeline->trackAtRow(0);
        // Stops at the first row that is neither a reverse nor an empty track, as the clip needs a
        // user track to land on.
        for (int row = 0; row < timeline->trackCount() && (track->isReverseTrack() || track->isEmptyTrack()); ++row)
            track = timeline->trackAtRow(row);
        QTrackBlockFile block(false);
        block.setSourceData(timeline.get());
        QDomDocument document;
        // The Media element is read on its own, without a surrounding Track. The clip reaches its
        // track through the TrackId attribute, looked up in the timeline set as source data.
        QVERIFY(block.readXml(parse(document, media.arg(track->index()))));
        auto *clip = dynamic_cast<QMediaBlockChunk *>(track->chunkAtStart(S));
        QVERIFY(clip);
        QStringList kf, marks;
        std::vector<QKeyframeChunk *> keyframes;
        clip->keyframeController()->sortedKeyframes(keyframes, false);
        for (QKeyframeChunk *k : keyframes)
            kf << QStringLiteral("%1:%2").arg(k->startTime())
                      .arg(static_cast<QKeyframeDataController *>(k->mediaDataController())->value()->angle);
        for (QTimeSignInfo *s : clip->mediaSignController()->signList())
            marks << QStringLiteral("%1@%2").arg(s->name).arg(s->time);
        QTEST(QStringLiteral("group=%1 start=%2 kf=%3 marks=%4").arg(clip->groupIndex()).arg(clip->startRatio())
                  .arg(kf.join(',')).arg(marks.join(',')),
              "expected");
    }

    // Entries that point to no existing track are passed over without failing the read, and the
    // rest of the file is still applied.
    void clipOnMissingTrackIsSkipped()
    {
        auto timeline = freshTimeline();
        const int tracksBefore = timeline->trackManager(false)->trackCount();
        // The clip with TrackId 77 has no track, although it stands inside the entry for track 1,
        // so TrackId decides and not the nesting. Track 99 matches no row of the timeline.
        const QString xml = QStringLiteral(
            "<TimelineFile><baseInfo Reverse=\"1\"/><trackInfo>"
            "<Track id=\"1\" Name=\"kept\" Visible=\"2\" Locked=\"0\">"
            "<Media TrackId=\"77\" StartTime=\"0\" Duration=\"1000000\" Type=\"1\"/>"
            "<Media TrackId=\"1\" StartTime=\"2000000\" Duration=\"1000000\" Type=\"1\"/>"
            "</Track>"
            "<Track id=\"99\" Name=\"nowhere\" Visible=\"1\" Locked=\"1\"/>"
            "</trackInfo></TimelineFile>");
        QVERIFY(readTimeline(timeline.get(), xml));
        QTrackManager *manager = timeline->trackManager(false);
        // A fresh timeline has one user track and the file has two entries, so one row is added.
        // The unknown id 99 does not prevent that.
        QCOMPARE(manager->trackCount(), tracksBefore + 1);
        QCOMPARE(manager->totalBlockCount(), 1);
        QTrackItemChunk *track = nullptr;
        for (int row = 0; row < timeline->trackCount(); ++row)
            if (timeline->trackAtRow(row)->index() == 1)
                track = timeline->trackAtRow(row);
        QVERIFY(track);
        QVERIFY(track->chunkAtStart(2 * S));
        QCOMPARE(QString::fromStdString(track->trackName()), QString("kept"));
        QVERIFY(track->isVisibleKey()); // "2" is set
        // Only the entry for track 99 asks for a lock. No row may be locked, which shows that its
        // attributes were not applied to some other track.
        for (int row = 0; row < timeline->trackCount(); ++row)
            QVERIFY(!timeline->trackAtRow(row)->isLockedKey());
    }

    // A missing Visible attribute reads as not set, so the track ends up hidden even though the
    // file never says so.
    void absentVisibleHidesTrack()
    {
        auto timeline = freshTimeline();
        int id = -1;
        // Keeps the id and not the pointer, because the track object does not outlive the read.
        for (int row = 0; row < timeline->trackCount(); ++row)
            if (!timeline->trackAtRow(row)->isReverseTrack() && !timeline->trackAtRow(row)->isEmptyTrack())
                id = timeline->trackAtRow(row)->index();
        QVERIFY(id >= 0);
        QVERIFY(readTimeline(timeline.get(), QStringLiteral("<TimelineFile><trackInfo><Track id=\"%1\"/></trackInfo>"
                                                            "</TimelineFile>").arg(id)));
        // Reading builds the tracks anew: the one read is looked up again.
        QTrackItemChunk *track = nullptr;
        for (int row = 0; row < timeline->trackCount(); ++row)
            if (timeline->trackAtRow(row)->index() == id)
                track = timeline->trackAtRow(row);
        QVERIFY(track);
        QVERIFY(!track->isVisibleKey());
    }

    void trackListProgress()
    {
        auto timeline = freshTimeline();
        QTLTrackInfoFile trackInfo;
        trackInfo.setSourceData(timeline.get());
        // Registers noteProgress under the name that is called as each track is applied, so
        // g_progress collects the values in between and not just the final one.
        trackInfo.fileDelegate()->registerRefresh("refreshTrackInfo", noteProgress);
        g_trackInfo = &trackInfo;
        g_progress.clear();
        QDomDocument document;
        QVERIFY(trackInfo.readXml(parse(document, "<trackInfo><Track id=\"1\"/><Track id=\"2\"/><Track id=\"3\"/>"
                                                  "<Track id=\"4\"/></trackInfo>")));
        g_progress << trackInfo.progress();
        // With four tracks the callback sees 10, 30, 50 and 70, a step of 20 for each track. The
        // 100 is the value taken after readXml has returned.
        QCOMPARE(g_progress, (QList<int>{10, 30, 50, 70, 100}));

        QTLTrackInfoFile empty;
        empty.setSourceData(timeline.get());
        QVERIFY(empty.readXml(parse(document, "<trackInfo/>")));
        // With no tracks there are no steps to count, yet progress must still reach 100, or a
        // caller waiting for the end would never see it.
        QCOMPARE(empty.progress(), 100);
    }

    // Tracks come from the track entries alone: comments add none, and a flood of entries adds no more rows than
    // the bound.
    void tracksAdded_data()
    {
        QTest::addColumn<QString>("entries");
        QTest::addColumn<int>("added");
        // The fresh timeline's one user track takes the first entry, so n entries add n - 1 rows:
        // none here.
        QTest::newRow("one entry per user track") << "<Track id=\"1\"/>" << 0;
        QTest::newRow("comments and text are no tracks")
            << "<!-- a -->text<!-- b --><Track id=\"1\"/><?pi x?><!-- c -->" << 0;
        // Any element counts as an entry, including <Other/>. That makes three entries and two
        // added rows.
        QTest::newRow("three entries") << "<Track/><Other/><Track/>" << 2;
        // The bound covers the user track that was already there, so at most kMaxTracks - 1 rows
        // are added, however many entries follow.
        QTest::newRow("a flood of entries") << QString("<Track/>").repeated(200000) << kMaxTracks - 1;
    }

    void tracksAdded()
    {
        QFETCH(QString, entries);
        auto timeline = freshTimeline();
        const int before = timeline->trackManager(false)->trackCount();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(readTimeline(timeline.get(), "<TimelineFile><trackInfo>" + entries + "</trackInfo></TimelineFile>"));
        QTEST(timeline->trackManager(false)->trackCount() - before, "added");
        // This is elapsed time and includes parsing the XML. The generous limit, scaled by
        // speedRoom, is meant to catch only work that grows out of hand with the number of
        // entries.
        QVERIFY2(clock.elapsed() < 60000 * testsupport::speedRoom, qPrintable(QString::number(clock.elapsed())));
    }

    void hostileKeyframeCountIsBounded()
    {
        auto timeline = freshTimeline();
        QTrackItemChunk *track = nullptr;
        for (int row = 0; row < timeline->trackCount(); ++row)
            if (!timeline->trackAtRow(row)->isReverseTrack() && !timeline->trackAtRow(row)->isEmptyTrack())
                track = timeline->trackAtRow(row);
        QString items;
        // Goes 500 past the bound. Each keyframe has its own time, so none can drop out as a
        // duplicate and the final count reflects the bound alone.
        for (int i = 0; i < kMaxClipKeyframes + 500; ++i)
            items += QStringLiteral("<K keyframeTime=\"%1\"/>").arg(i);
        QTrackBlockFile block(false);
        block.setSourceData(timeline.get());
        QDomDocument document;
        // StartTime is left out, which puts the clip at 0, where it is looked up next. The
        // keyframes are inserted last, so the first arg() call does not have to search through
        // them.
        QVERIFY(block.readXml(parse(document, QStringLiteral("<Media TrackId=\"%1\" Duration=\"1000000\" Type=\"1\">"
                                                             "<Keyframing>%2</Keyframing></Media>")
                                                  .arg(track->index()).arg(items))));
        auto *clip = dynamic_cast<QMediaBlockChunk *>(track->chunkAtStart(0));
        QVERIFY(clip);
        // The surplus keyframes are dropped, while the clip itself and the keyframes up to the
        // bound are kept.
        QCOMPARE(clip->keyframeController()->keyframeCount(), kMaxClipKeyframes);
    }
};

int main(int argc, char **argv)
{
    // The timelines under test are widgets, so the application object must exist before any test
    // creates one.
    QApplication app(argc, argv);
    TestTimelineElements test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_timeline_elements.moc"
