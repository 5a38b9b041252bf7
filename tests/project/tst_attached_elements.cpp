// What hangs on the timeline and its clips in a project file: saved, opened on the reading thread and saved again
// under a German locale, and the damaged forms of each element.

#include "ProjectFixture.h"

#include "project/QTLMarkerInfoFile.h"
#include "project/QTLHeadTailCombinerFile.h"
#include "project/QTLMotionCombinerFile.h"
#include "project/QTLTrackTransitionFile.h"
#include "timeline/model/QProjectTrackSearch.h"
#include "library/data/QGMTMTextRes.h"
#include "engine/QHeadTailTextManager.h"
#include "engine/QMotionSettings.h"
#include "engine/QThirdEffectManager.h"
#include "library/data/QGMTMTransitionsRes.h"
#include "timeline/view/QTimeSignView.h"

using namespace projecttest;
using namespace itemtest;

namespace {

// Gives one text line per marker in the order of the view's list. The quotes keep an empty name or
// comment visible, and a ruler without markers gives an empty string. Name and comment go in
// through one arg call, so a percent sign in the name is not taken for a place to fill.
QString dumpRuler(QGMTimeLineWgt *timeline)
{
    QStringList lines;
    for (const QTimeSignInfo *sign : timeline->timeSignView()->signList())
        lines << QStringLiteral("marker %1 '%2' '%3'").arg(sign->time).arg(sign->name, sign->comment);
    return lines.join(QLatin1Char('\n'));
}

// Clips made from this resource are 1000000 long, which the start times and lengths in the
// expected texts rest on. The name carries a letter outside ASCII and comes back in the list of
// unread items, as in: Motion "Jump" of Straße.
QGMTMIObjectData *videoResource()
{
    auto *d = new QGMTMVideoData;
    d->setFilePath(userMedia().video);
    d->setName(QString::fromUtf8("Straße"));
    d->setThumbnail(userMedia().thumbnail);
    d->setDuration(1000000);
    d->setSize(160, 120);
    return d;
}

// The title is what the dump prints as the bridge's name, while the motion name picks the effect,
// so a bridge called Wipe can play Fade. The acceleration starts at 0.5 so that the 0.75 set later
// in bridgesRoundTrip can be told from it.
QGMTMIObjectData *transitionResource(const QString &title, const char *motion)
{
    QGMTMTransitionsInfo info;
    info.setTitle(title);
    info.motionName = motion;
    info.motionDuration = 1000000;
    info.acceleration = 0.5;
    return info.createData();
}

// A bridge added as an opened project adds it: through the element's own relay on the GUI thread.
void addBridge(Editor &editor, QMediaBlockChunk *left, QMediaBlockChunk *right, qint64 leftLength,
               qint64 rightLength, QGMTMIObjectData *resource)
{
    QTLBridgeRecord record;
    // A one-sided bridge has a null clip on its open side, so the track comes from whichever clip
    // is there. At least one of the two must be given.
    record.track = (left ? left : right)->ownerTrack();
    record.leftClip = left;
    record.rightClip = right;
    record.leftDuration = leftLength;
    record.rightDuration = rightLength;
    record.resource = resource;
    const QMediaFormatInfo format = editor.format();
    // Fills the record's media and block info from the resource in the editor's format. It has to
    // come before the relay call, which hands the finished record over.
    QVERIFY(initTransitionBlockInfo(resource, &format, &record.mediaInfo, &record.blockInfo));
    QTLTransBridgeFile relay;
    relay.setSourceData(editor.timeline.get());
    // The action is chosen by a string, so the compiler notices neither a misspelt name nor a
    // record of the wrong type; here the name goes with a QTLBridgeRecord.
    relay.fileDelegate()->refreshUi("addBridgeChunk", &record);
}

// builtIn: a text style's own motion rather than a preset the user dropped.
QGMTMIObjectData *behaviourResource(const QString &title, const char *motion, qint64 duration, bool builtIn = false)
{
    QGMTMBehaviourAniInfo info;
    info.setTitle(title);
    info.motionName = motion;
    info.motionDuration = duration;
    auto *d = static_cast<QGMTMBehaviourAniData *>(info.createData());
    // The info object is given no such flag here, so it is set on the finished data. The dumps
    // show its effect: a motion made with it is printed as hidden.
    d->bBuiltIn = builtIn;
    return d;
}

// The effect name is fixed, so a test can look for "effect=Fly In" in the dump to see that an item
// plays with settings of its own. Title and duration are the parts that differ between callers.
QGMTMIObjectData *titleResource(const QString &title, qint64 duration)
{
    QGMTMTextHeadTailInfo info;
    info.setTitle(title);
    info.setDuration(duration);
    info.titleEffect.effectName = "Fly In";
    return info.createData();
}

// A motion added as an opened project adds it.
void addMotion(Editor &editor, QMediaBlockChunk *clip, QGMTMIObjectData *resource)
{
    QTLMotionRecord record;
    record.track = clip->ownerTrack();
    record.clip = clip;
    record.resource = resource;
    const QMediaFormatInfo format = editor.format();
    // Motions are prepared by the same function as transitions; what tells them apart is the
    // resource and the relay that receives the record.
    QVERIFY(initTransitionBlockInfo(resource, &format, &record.mediaInfo, &record.blockInfo));
    QTLMotionFile relay;
    relay.setSourceData(editor.timeline.get());
    relay.fileDelegate()->refreshUi("addMotionChunk", &record);
}

// An opening or closing item added as an opened project adds it; the clip is refreshed as the reader does.
void addTitle(Editor &editor, QMediaBlockChunk *clip, bool head, QGMTMIObjectData *resource)
{
    QTLHeadTailRecord record;
    record.clip = clip;
    record.head = head;
    record.resource = resource;
    const QMediaFormatInfo format = editor.format();
    QVERIFY(initHeadTailBlockInfo(resource, &format, &record.mediaInfo, &record.blockInfo));
    // The length is read from the block info that the call above has just filled in. Copied any
    // earlier, it would be the record's initial value and not the length for this resource.
    record.duration = record.blockInfo.duration;
    QTLHeadTailEffectFile relay;
    relay.fileDelegate()->refreshUi("addHeadTailChunk", &record);
    editor.timeline->refreshBlock(clip);
}

// The motions and the opening and closing items of every clip, with the values their settings play with.
QString dumpClipItems(Editor &editor)
{
    QStringList lines;
    for (QTrackItemChunk *track : editor.userTracks()) {
        std::vector<QBaseTrackChunk *> items;
        track->collectChunks(items, true);
        for (QBaseTrackChunk *item : items) {
            // The collected chunks need not be media clips; those that are not are passed over,
            // since the controllers used below belong to clips.
            auto *clip = dynamic_cast<QMediaBlockChunk *>(item);
            if (!clip)
                continue;
            QTLMotionController *motions = clip->motionController();
            for (int i = 0; i < motions->motionCount(); ++i) {
                QMotionBlockChunk *motion = motions->motionAt(i);
                QMotionSettingData record;
                // The cast gives null where a motion has no video settings, as on an audio clip.
                // The line then ends in "no settings" and the effect stays empty, so such a motion
                // is still listed.
                auto *settings = dynamic_cast<QVideoMotionSetting *>(motion->mediaSettings());
                QString effect;
                if (settings && settings->thirdEffectManager())
                    settings->thirdEffectManager()->effectName(effect);
                // The condition of the last argument runs first and fills the record, so the
                // start, length and loop count after it are the values just read. A full line
                // reads: 1000000 motion 'Jump' effect=Jump start=0 dur=1000000 loop=1.
                lines << QStringLiteral("%1 motion '%2'%3 effect=%4 %5").arg(clip->startTime())
                             .arg(QString::fromStdString(motion->chunkName()),
                                  motion->isHidden() ? QStringLiteral(" hidden") : QString(), effect)
                             .arg(settings && settings->motionData(record, false)
                                      ? QStringLiteral("start=%1 dur=%2 loop=%3").arg(record.startTime)
                                            .arg(record.duration).arg(record.nLoopCount)
                                      : QStringLiteral("no settings"));
            }
            // Opening before closing, whatever order the items were added in or stand in the file.
            // Two editors with the same items therefore give the same text.
            for (bool head : {true, false}) {
                QEffectHeadTailChunk *title = clip->effectController()->headTailChunk(head);
                if (!title)
                    continue;
                auto *settings = dynamic_cast<QHeadTailMediaSetting *>(title->mediaSettings());
                // An item without settings is marked as such, which differs from settings whose
                // effect name is empty. Settings appear once the play manager has made the engine
                // objects, so tests that care about the effect turn the preview on first.
                QString effect = settings ? QString() : QStringLiteral("(no settings)");
                if (settings && settings->thirdEffectManager())
                    settings->thirdEffectManager()->effectName(effect);
                // The last two values are the media type and whether the item still has a library
                // resource, printed as 1 or 0. The edge tests cut the line from " type=" on when
                // only the side, name and length matter.
                lines << QStringLiteral("%1 %2 '%3' dur=%4 type=%5 effect=%6 resource=%7").arg(clip->startTime())
                             .arg(head ? "opening" : "closing").arg(QString::fromStdString(title->chunkName()))
                             .arg(title->duration()).arg(title->mediaType()).arg(effect)
                             .arg(blockResource(title) != nullptr);
            }
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// Every bridge with its clips' starts, half lengths, name and whether its halves play with settings.
QString dumpBridges(QGMTimeLineWgt *timeline)
{
    QStringList lines;
    for (QTreeNode *node : timeline->trackView()->transitionManager()->bridgeNode()->children()) {
        auto *bridge = static_cast<QTransitionBridgeChunk *>(node);
        QStringList halves;
        for (bool left : {true, false}) {
            // Either half may be missing, and a missing one is printed as "-". A bridge whose left
            // clip was not found thus reads: - | 1000000+250000 'Wipe'.
            QTransitionBlockChunk *half = bridge->transitionChunk(left);
            QMotionSettingData motion;
            auto *settings = half ? dynamic_cast<QVideoMotionSetting *>(half->mediaSettings()) : nullptr;
            const bool hasMotion = settings && settings->motionData(motion, false);
            // A half is written as the start of its clip, a plus sign and the half's own length,
            // so 1000000+250000 is a half of 250000 on the clip at 1000000. The acceleration
            // follows only if the half has motion settings.
            halves << (half ? QStringLiteral("%1+%2%3").arg(half->mediaChunk()->startTime()).arg(half->duration())
                                  .arg(hasMotion ? QStringLiteral(" acc=%1").arg(motion.acceleration) : QString())
                            : QStringLiteral("-"));
        }
        lines << QStringLiteral("%1 | %2 '%3'").arg(halves[0], halves[1])
                     .arg(QString::fromStdString(bridge->chunkName()));
    }
    // The order of the bridge nodes may depend on how they were added, so the lines are sorted
    // before two timelines are compared. The sort is by text and not by time, which is enough for
    // comparing.
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}

// A file that cannot be opened gives an empty array. The tests that insert text into a saved
// project notice this because the tag they search for is then not found.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content, so nothing of a longer old file stays behind. The file object is
// closed on return, and with that the bytes are written out before a caller opens the project.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// The tests come in two kinds. The round trips build a timeline with the helpers above and compare
// it with its reopened copy. The edge tests save a small project, put an element written by hand
// into its text and compare a dump of the opened result with a fixed string. The test functions
// share one temporary folder, so files that must last within a test need names of their own; the
// edge tests simply write over their file for each row.
class TestAttachedElements : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Kept as a member so that a test can look at the reopened project after the helper has
    // returned. Being declared after the folder, it is destroyed before the folder is removed.
    std::unique_ptr<Editor> m_opened;

    // Saves the editor, opens the file in a second editor (m_opened), saves that, and checks the two files and
    // timelines. The second editor is made after the first save: the project context is the latest editor's.
    // With a preview the play manager makes the engine objects, and with them the settings of opening and closing
    // items.
    void saveOpenSave(Editor &source, const QString &name, bool withPreview = false)
    {
        // The caller's name goes into both file names; "titles" gives titles-1.qvproj and
        // titles-2.qvproj, and titlesRoundTrip reads the first of them again afterwards.
        const QString first = m_dir.filePath(name + "-1.qvproj"), second = m_dir.filePath(name + "-2.qvproj");
        QVERIFY(source.manager.save(first));
        m_opened.reset(new Editor);
        // Set before the file is opened, so that the preview is already on while the clips and
        // their items arrive.
        if (withPreview)
            m_opened->play->setPlayType(2, false);
        Editor &opened = *m_opened;
        bool ok = false;
        QVERIFY(opened.openToFinish(first, &ok));
        QVERIFY2(ok, qPrintable(opened.manager.lastReadError()));
        QVERIFY(opened.manager.save(second));
        // The two kinds of check find different losses. Something the reader drops is missing from
        // the second file, so the bytes differ. Something the writer leaves out is missing from
        // both files, which then agree, and only the dumps of the two timelines show it.
        COMPARE_DUMP(QString::fromUtf8(fileBytes(second)), QString::fromUtf8(fileBytes(first)));
        COMPARE_DUMP(dumpProject(opened), dumpProject(source));
        COMPARE_DUMP(dumpRuler(opened.timeline.get()), dumpRuler(source.timeline.get()));
        COMPARE_DUMP(dumpBridges(opened.timeline.get()), dumpBridges(source.timeline.get()));
        COMPARE_DUMP(dumpClipItems(opened), dumpClipItems(source));
    }

    // Opens a project file in a new editor (m_opened), saves it and opens that again: both editors and both
    // saved files agree.
    void saveOpenSaveFile(const QString &path, const QString &name)
    {
        // The file given here may have been edited by hand and need not look as the writer would
        // write it, so it is not compared itself. The first save brings it into the writer's form,
        // and from there a further open and save must change nothing.
        m_opened.reset(new Editor);
        bool ok = false;
        QVERIFY(m_opened->openToFinish(path, &ok));
        QVERIFY(ok);
        const QString first = m_dir.filePath(name + "-a.qvproj"), second = m_dir.filePath(name + "-b.qvproj");
        QVERIFY(m_opened->manager.save(first));
        // Made after the save: the project context is the latest editor's.
        Editor again;
        QVERIFY(again.openToFinish(first, &ok));
        QVERIFY(ok);
        QVERIFY(again.manager.save(second));
        COMPARE_DUMP(QString::fromUtf8(fileBytes(second)), QString::fromUtf8(fileBytes(first)));
        COMPARE_DUMP(dumpClipItems(again), dumpClipItems(*m_opened));
    }

    // A saved project of one text clip at 2 s, with the text in place of the clip's end tag's start.
    QString textClipWith(const QByteArray &inside)
    {
        // QVERIFY returns without a value and so cannot be used in a function that returns a
        // string. Failures are reported as an empty path instead, which the callers check.
        Editor editor;
        QMediaBlockChunk *text = editor.place(editor.userTracks(1).first(), made<QGMTMCommonTextData>("Text", "text.basic.box"), 2 * S);
        const QString path = m_dir.filePath("text-edge.qvproj");
        if (!text || !editor.manager.save(path))
            return QString();
        QByteArray bytes = fileBytes(path);
        // The project holds a single clip, so the first closing tag is that clip's. The text goes
        // in just before it and becomes the last content of the clip's element.
        const int end = bytes.indexOf("</Media>");
        if (end < 0)
            return QString();
        bytes.insert(end, inside);
        writeBytes(path, bytes);
        return path;
    }

    // Clips of one length touching at 0, d, 2d, ... on the first track; d is the clip length.
    QList<QMediaBlockChunk *> touchingClips(Editor &editor, int count, qint64 *length)
    {
        // A clip that cannot be placed gives an empty list, so callers check the size. The length
        // is written only after a clip has been placed, which is why they start it at 0.
        QList<QMediaBlockChunk *> clips;
        QTrackItemChunk *track = editor.userTracks(1).first();
        qint64 at = 0;
        for (int i = 0; i < count; ++i) {
            QMediaBlockChunk *clip = editor.place(track, videoResource(), at);
            if (!clip)
                return {};
            clips << clip;
            // The next start is taken from the length the placed clip really has, so the clips
            // touch without a gap whatever the resource says. Three clips of 1000000 start at 0,
            // 1000000 and 2000000.
            at += clip->duration();
            *length = clip->duration();
        }
        return clips;
    }

    // An empty project's file with the given text in place of its empty marker element.
    QString projectWithMarkers(const QByteArray &markerElement)
    {
        Editor empty;
        const QString path = m_dir.filePath("markers-edge.qvproj");
        if (!empty.manager.save(path))
            return QString();
        QByteArray bytes = fileBytes(path);
        // Replacing a text that is not there would change nothing, and the test would then run on
        // an untouched project. The check turns this case into an empty path.
        if (!bytes.contains("<MarkerInfo/>"))
            return QString();
        bytes.replace("<MarkerInfo/>", markerElement);
        writeBytes(path, bytes);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(0);
        // The default locale holds for the whole process and so for the tests that follow. German
        // writes a decimal comma, so a number formatted through the default locale would appear as
        // 0,75 and not as 0.75, and would not read back as the same value.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void markersRoundTrip()
    {
        Editor source;
        QTimeSignView *ruler = source.timeline->timeSignView();
        // The first marker has characters that XML must escape and others outside ASCII, and lies
        // at 0; the second has neither name nor comment; the third has a time far beyond 32 bits.
        // They are the cases in which text or time could be cut or altered on the way.
        for (const QTimeSignInfo &sign :
             {QTimeSignInfo{QString::fromUtf8("Anfang – ä"), 0, QString::fromUtf8("<b>\"wichtig\" & 日本</b>")},
              QTimeSignInfo{QString(), 2500000, QString()},
              QTimeSignInfo{"Ende", 1234567890123, "x,y;z"}})
            QVERIFY(ruler->addSignWithInfo(sign));
        saveOpenSave(source, "markers");
        Editor &opened = *m_opened;
        QCOMPARE(opened.timeline->timeSignView()->markerCount(), 3);
        // The markers of an opened project are not an undo step.
        QUndoStack *stack = opened.timeline->undoManager()->undoStack();
        // The undo texts are collected and searched for "Sign", so other steps on the stack do no
        // harm. Without a stack the loop does not run and the list stays empty.
        QStringList texts;
        for (int i = 0; stack && i < stack->count(); ++i)
            texts << stack->text(i);
        QVERIFY2(texts.filter("Sign").isEmpty(), qPrintable(texts.join(',')));
    }

    void bridgesRoundTrip()
    {
        Editor source;
        qint64 d = 0;
        const QList<QMediaBlockChunk *> clips = touchingClips(source, 3, &d);
        QCOMPARE(clips.size(), 3);
        // The second of two tracks, since touchingClips has filled the first. This clip has no
        // neighbour, so its bridge can have only a right half.
        QTrackItemChunk *second = source.userTracks(2).at(1);
        QMediaBlockChunk *alone = source.place(second, videoResource(), 5 * S);
        QVERIFY(alone);
        // Two-sided at a clip that starts at 0, two-sided in the middle, one half at the last clip's end and one
        // half at the start of a clip on another track.
        addBridge(source, clips[0], clips[1], d / 4, d / 4, transitionResource(QString::fromUtf8("Überblende"), "Fade"));
        // The bridges get different lengths, a fourth, a fifth, a third and a half of a clip, so
        // halves that were mixed up on reading would show in the dump. With clips of 1000000 these
        // are 250000, 200000, 333333 and 500000.
        addBridge(source, clips[1], clips[2], d / 5, d / 5, transitionResource("Push", "Push Left"));
        addBridge(source, clips[2], nullptr, d / 3, 0, transitionResource("Out", "Fade"));
        addBridge(source, nullptr, alone, 0, d / 2, transitionResource("In", "Zoom"));
        // A setting the user changed on a bridge is what the file keeps (written from its left half).
        QTransitionBridgeChunk *changed = clips[1]->transitionController()->transitionChunk(true)->bridgeChunk();
        // Both halves get the same value because the dump prints the acceleration of each, while
        // the file takes it from the left one. Halves set differently could not both come back as
        // they were.
        for (bool left : {true, false}) {
            auto *settings = dynamic_cast<QVideoMotionSetting *>(changed->transitionChunk(left)->mediaSettings());
            QVERIFY2(settings, "the play manager made no settings for the half");
            // The whole record is read first and only the acceleration changed, so the other
            // values are set back as they were.
            QMotionSettingData motion;
            QVERIFY(settings->motionData(motion, false));
            motion.acceleration = 0.75;
            settings->setMotionData(motion, false);
        }
        const QString bridges = dumpBridges(source.timeline.get());
        // Four bridges give three line breaks, as the last line has none after it.
        QCOMPARE(bridges.count('\n'), 3);
        // Makes sure the change has reached the source. Otherwise the round trip could pass with
        // the old value on both sides.
        QVERIFY2(bridges.contains("acc=0.75"), qPrintable(bridges));
        saveOpenSave(source, "bridges");
    }

    void motionsRoundTrip()
    {
        Editor source;
        qint64 d = 0;
        const QList<QMediaBlockChunk *> clips = touchingClips(source, 2, &d);
        QCOMPARE(clips.size(), 2);
        // The motions hang on the second clip, whose start is not 0, so the file has to name the
        // right clip; the first clip must still be without motions at the end.
        addMotion(source, clips[1], behaviourResource("Radar", "Radar", 400000));
        addMotion(source, clips[1], behaviourResource(QString::fromUtf8("Sprung ü"), "Jump", 600000));
        addMotion(source, clips[1], behaviourResource("Warp", "Warp", 0, true));
        QCOMPARE(clips[1]->motionController()->motionCount(), 3);
        QVERIFY(!dumpClipItems(source).contains("no settings"));
        // A changed loop count on the second motion is what the file keeps.
        auto *settings = dynamic_cast<QVideoMotionSetting *>(clips[1]->motionController()->motionAt(1)->mediaSettings());
        QVERIFY(settings);
        QMotionSettingData record;
        QVERIFY(settings->motionData(record, false));
        // An untouched motion is printed with loop=1, so 4 can only come from this change.
        record.nLoopCount = 4;
        settings->setMotionData(record, false);
        saveOpenSave(source, "motions");
        const QString items = dumpClipItems(*m_opened);
        QCOMPARE(items.count(" motion "), 3);
        QVERIFY2(items.contains("'Sprung ü' effect=Jump start=0 dur=600000 loop=4"), qPrintable(items));
        // The user's presets come back visible (the clip shows its motion indicator); the style's own stays hidden.
        QVERIFY2(items.contains("motion 'Radar' effect=") && items.contains("motion 'Warp' hidden effect="),
                 qPrintable(items));
        // The clips in the list belong to the source editor. The matching clip of the opened
        // project is a different object and is found by its start time.
        QMediaBlockChunk *reopened = dynamic_cast<QMediaBlockChunk *>(
            findTrackBlockByStart(m_opened->userTracks(1).first(), clips[1]->startTime()));
        QVERIFY(reopened && reopened->motionController()->hasVisibleMotions());
        QCOMPARE(clips[0]->motionController()->motionCount(), 0);
    }

    void motionEdges_data()
    {
        // The first column holds the attributes of the motion element. The test puts the identity
        // of the first track in place of %1, so the row with TrackId 55 keeps its fixed number and
        // names a track that is not there.
        QTest::addColumn<QString>("motion");
        QTest::addColumn<bool>("builtIn");
        QTest::addColumn<QString>("expected");
        QTest::newRow("as written") << "TrackId=\"%1\" MediaStart=\"1000000\"" << false
                                    << "1000000 motion 'Jump' effect=Jump";
        QTest::newRow("a style's own motion: hidden") << "TrackId=\"%1\" MediaStart=\"1000000\"" << true
                                                      << "1000000 motion 'Jump' hidden effect=Jump";
        QTest::newRow("start matches no clip") << "TrackId=\"%1\" MediaStart=\"999\"" << false << "";
        QTest::newRow("no track of that id") << "TrackId=\"55\" MediaStart=\"1000000\"" << false << "";
        // A missing start is read as 0 and therefore does name a clip, the one that starts at 0. A
        // start of 999 is not rounded to a near clip, and the motion is left out.
        QTest::newRow("clip at 0 named by a missing start") << "TrackId=\"%1\"" << false
                                                            << "0 motion 'Jump' effect=Jump";
    }
    void motionEdges()
    {
        QFETCH(QString, motion);
        QFETCH(bool, builtIn);
        QFETCH(QString, expected);
        Editor empty;
        qint64 d = 0;
        QCOMPARE(touchingClips(empty, 2, &d).size(), 2);
        const QString path = m_dir.filePath("motion-edge.qvproj");
        QVERIFY(empty.manager.save(path));
        // The resource is only turned into text and not given to a timeline, so the test owns it
        // and frees it.
        std::unique_ptr<QGMTMIObjectData> resource(behaviourResource("Jump", "Jump", 500000, builtIn));
        QString source = write(resource.get());
        // An XML declaration may stand only at the very start of a document. Left in, it would
        // make the project unreadable at the place where the element is inserted.
        source.remove(QRegularExpression("<\\?xml[^>]*>"));
        const QByteArray element = QStringLiteral("<MotionCombiner><MotionMedia %1>%2</MotionMedia></MotionCombiner>")
                                       .arg(motion.arg(empty.userTracks().first()->index()), source).toUtf8();
        // Into the last clip's element: a motion is read once the clip it names exists.
        QByteArray bytes = fileBytes(path);
        const int end = bytes.lastIndexOf("</Media>");
        QVERIFY(end > 0);
        bytes.insert(end, element);
        writeBytes(path, bytes);
        Editor opened;
        bool ok = false;
        QVERIFY(opened.openToFinish(path, &ok));
        QVERIFY(ok);
        // Only the clip, name, hidden mark and effect are compared here; the cut takes off the
        // settings at the end. With one motion the dump is a single line, so the end of the text
        // is the end of that line.
        QCOMPARE(dumpClipItems(opened).remove(QRegularExpression(" (start=.*|no settings)$")), expected);
    }

    // A motion's length as saved reads back: 0 is a length of its own (the writer leaves out what equals the
    // initial record), and a length that is no number is refused at read: the motion is left out and named.
    void motionLengthReadsBackAsSaved_data()
    {
        QTest::addColumn<QString>("length"); // over the saved file's; empty: as saved
        QTest::addColumn<qint64>("set");     // the length set before the save
        QTest::addColumn<QString>("expected");
        // A length of 0 must come back as 0 and not as the 500000 of the resource the motion was
        // made from.
        QTest::newRow("0") << QString() << qint64(0) << "1000000 motion 'Jump' effect=Jump start=0 dur=0 loop=1";
        QTest::newRow("a second") << QString() << qint64(1000000)
                                  << "1000000 motion 'Jump' effect=Jump start=0 dur=1000000 loop=1";
        QTest::newRow("1e308") << "1e308" << qint64(0) << "";
        QTest::newRow("abc") << "abc" << qint64(0) << "";
        // This is the largest value a qint64 can hold, so it does read as a whole number. It is
        // refused for its size, unlike the row with letters.
        QTest::newRow("beyond a file's time") << "9223372036854775807" << qint64(0) << "";
    }
    void motionLengthReadsBackAsSaved()
    {
        QFETCH(QString, length);
        QFETCH(qint64, set);
        QFETCH(QString, expected);
        Editor source;
        qint64 d = 0;
        const QList<QMediaBlockChunk *> clips = touchingClips(source, 2, &d);
        QCOMPARE(clips.size(), 2);
        addMotion(source, clips[1], behaviourResource("Jump", "Jump", 500000));
        auto *settings = dynamic_cast<QVideoMotionSetting *>(clips[1]->motionController()->motionAt(0)->mediaSettings());
        QVERIFY(settings);
        QMotionSettingData record;
        QVERIFY(settings->motionData(record, false));
        record.duration = set;
        settings->setMotionData(record, false);
        const QString path = m_dir.filePath("motion-length.qvproj");
        QVERIFY(source.manager.save(path));
        // The rows with a damaged length set 0 before the save and count on the writer leaving
        // that attribute out. XML allows an attribute only once in a tag, so a second duration
        // would make the whole file unreadable.
        if (!length.isEmpty()) {
            QByteArray bytes = fileBytes(path);
            const int at = bytes.indexOf("<motionInfo");
            QVERIFY(at > 0);
            // sizeof also counts the zero at the end of the literal, hence the minus one: 12 less
            // 1 is the 11 characters of the tag's start. The attribute brings its own leading
            // space and so lands right behind the tag name.
            bytes.insert(at + int(sizeof("<motionInfo")) - 1, " duration=\"" + length.toUtf8() + "\"");
            writeBytes(path, bytes);
        }
        Editor opened;
        bool ok = false;
        QVERIFY(opened.openToFinish(path, &ok));
        QVERIFY(ok);
        QCOMPARE(dumpClipItems(opened), expected);
        const QStringList unread = opened.manager.lastReadUnreadClips();
        // A refused motion does not fail the opening: the project still opens with ok set, and the
        // list tells the user which motion of which clip is gone. The rows that read back report
        // nothing.
        QCOMPARE(unread, expected.isEmpty() ? QStringList{QString::fromUtf8("Motion \"Jump\" of Straße")} : QStringList());
    }

    void motionOnAClipThatTakesNone()
    {
        // An audio clip takes no motions by its kind; one the file gives it is read all the same and kept.
        Editor source;
        auto *tone = new QGMTMAudioData;
        tone->setFilePath(userMedia().audio);
        tone->setDuration(1000000);
        QMediaBlockChunk *clip = source.place(source.userTracks(1).first(), tone, 0);
        QVERIFY(clip);
        // Checks what the test is built on. If audio clips supported motions, the rest would show
        // nothing special.
        QVERIFY(!clip->motionController()->isSupported());
        const QString path = m_dir.filePath("audio-motion.qvproj");
        QVERIFY(source.manager.save(path));
        std::unique_ptr<QGMTMIObjectData> resource(behaviourResource("Jump", "Jump", 500000));
        QString motion = write(resource.get());
        motion.remove(QRegularExpression("<\\?xml[^>]*>"));
        QByteArray bytes = fileBytes(path);
        const int end = bytes.lastIndexOf("</Media>");
        QVERIFY(end > 0);
        // The motion is put in as text and names the clip by its track and start 0, in the same
        // form as in motionEdges.
        bytes.insert(end, QStringLiteral("<MotionCombiner><MotionMedia TrackId=\"%1\" MediaStart=\"0\">%2</MotionMedia></MotionCombiner>")
                              .arg(source.userTracks().first()->index()).arg(motion).toUtf8());
        writeBytes(path, bytes);
        saveOpenSaveFile(path, "audio-motion");
        // The motion stays on the clip through two saves; an audio clip plays no motion, so it has no settings.
        QCOMPARE(dumpClipItems(*m_opened), QString("0 motion 'Jump' effect= no settings"));
    }

    void titlesRoundTrip()
    {
        Editor source;
        // The preview goes on before the clips are placed, so that the play manager makes the
        // settings that the dump reads the effect from.
        source.play->setPlayType(2, false);
        QTrackItemChunk *track = source.userTracks(1).first();
        QMediaBlockChunk *both = source.place(track, made<QGMTMCommonTextData>("Text", "text.basic.box"), 0);
        QMediaBlockChunk *closing = source.place(track, made<QGMTMCommonTextData>("Text", "text.basic.box"), 8 * S);
        QVERIFY(both && closing);
        for (QMediaBlockChunk *clip : {both, closing}) {
            QTextSettingData text;
            QVERIFY(source.settings(clip) && source.settings(clip)->textSetting(text, false));
            text.text = "Grüße";
            source.settings(clip)->setTextSetting(text, false);
        }
        // Added closing first: the file still writes the opening item first.
        addTitle(source, both, false, titleResource("Ende", 1000000));
        addTitle(source, both, true, titleResource(QString::fromUtf8("Anfang – ä"), 1500000));
        addTitle(source, closing, false, titleResource("Nur Ende", 500000));
        const QString items = dumpClipItems(source);
        // All three items must show their effect before the round trip starts. With "(no
        // settings)" in the source, equal dumps would say little about the effects.
        QVERIFY2(items.count("effect=Fly In") == 3, qPrintable(items));
        saveOpenSave(source, "titles", true);
        const QByteArray file = fileBytes(m_dir.filePath("titles-1.qvproj"));
        // The file spells the attribute IsHaed, and the search has to use the same spelling. An
        // opening item has 1 and a closing one 0.
        QVERIFY(file.indexOf("IsHaed=\"1\"") < file.indexOf("IsHaed=\"0\""));
    }

    void titleEdges_data()
    {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QString>("expected");
        // The dump lists the opening item first even though the file has it second. Neither item
        // has a name or a resource, hence the empty quotes.
        QTest::newRow("closing before opening")
            << QByteArray("<HeadTailArray><HeadTail IsHaed=\"0\" Duration=\"400000\"/><HeadTail IsHaed=\"1\" Duration=\"300000\"/></HeadTailArray>")
            << "2000000 opening '' dur=300000\n2000000 closing '' dur=400000";
        QTest::newRow("no IsHaed: closing") << QByteArray("<HeadTailArray><HeadTail Duration=\"400000\"/></HeadTailArray>")
                                            << "2000000 closing '' dur=400000";
        // A value of 7 counts as an opening like 1. A clip has one opening, so the later element
        // replaces the earlier and its 600000 stands in place of 400000.
        QTest::newRow("two openings: the second wins")
            << QByteArray("<HeadTailArray><HeadTail IsHaed=\"1\" Duration=\"400000\"/><HeadTail IsHaed=\"7\" Duration=\"600000\"/></HeadTailArray>")
            << "2000000 opening '' dur=600000";
        // Inside HeadTailArray the tag name matters, in contrast to the markers, where an element
        // of another name is read too.
        QTest::newRow("other tags are no item")
            << QByteArray("<HeadTailArray><Other IsHaed=\"1\" Duration=\"400000\"/><!-- c --></HeadTailArray>") << "";
    }
    void titleEdges()
    {
        QFETCH(QByteArray, items);
        QFETCH(QString, expected);
        const QString path = textClipWith(items);
        QVERIFY(!path.isEmpty());
        Editor opened;
        bool ok = false;
        QVERIFY(opened.openToFinish(path, &ok));
        QVERIFY(ok);
        // The first row gives two lines, and with the multiline option the cut is made at the end
        // of both. Without it only the last line would lose its type, effect and resource.
        QCOMPARE(dumpClipItems(opened).remove(QRegularExpression(" type=.*$", QRegularExpression::MultilineOption)),
                 expected);
    }

    void titleFromLibraryResource()
    {
        // With its resource the item is named by the library, whatever "Name" says, and plays with its effect.
        std::unique_ptr<QGMTMIObjectData> resource(titleResource("Bibliothek", 900000));
        QString source = write(resource.get());
        source.remove(QRegularExpression("<\\?xml[^>]*>"));
        const QString path = textClipWith(
            QStringLiteral("<HeadTailArray><HeadTail IsHaed=\"1\" Name=\"anders\" Duration=\"700000\">%1</HeadTail></HeadTailArray>")
                .arg(source).toUtf8());
        QVERIFY(!path.isEmpty());
        Editor opened;
        opened.play->setPlayType(2, false);
        bool ok = false;
        QVERIFY(opened.openToFinish(path, &ok));
        // The attribute's 700000 wins over the resource's own 900000, while for the name it is the
        // other way round: the resource's title is shown and "anders" is not.
        QCOMPARE(dumpClipItems(opened), QString("2000000 opening 'Bibliothek' dur=700000 type=4 effect=Fly In resource=1"));
    }

    void bridgeEdges_data()
    {
        // A "|twice" or "|broken" at the end of this column is a switch for the test and does not
        // get into the file. The first writes the element two times, the second puts in an empty
        // MediaSource.
        QTest::addColumn<QString>("bridge");
        QTest::addColumn<bool>("withSource");
        QTest::addColumn<QString>("expected");
        // d is 1000000: the clips lie at 0 and 1000000 on the first track, whose identity is %1.
        const QString both = "0+250000 | 1000000+250000 'Wipe'";
        QTest::newRow("as written") << "TrackId=\"%1\" MediaL=\"0\" MediaR=\"1000000\" DurationL=\"250000\" DurationR=\"250000\""
                                    << true << both;
        QTest::newRow("written twice: one bridge")
            << "TrackId=\"%1\" MediaL=\"0\" MediaR=\"1000000\" DurationL=\"250000\" DurationR=\"250000\"|twice" << true
            << both;
        QTest::newRow("no track of that id") << "TrackId=\"77\" MediaL=\"0\" MediaR=\"1000000\" DurationL=\"250000\" DurationR=\"250000\""
                                             << true << "";
        QTest::newRow("both durations 0") << "TrackId=\"%1\" MediaL=\"0\" MediaR=\"1000000\" DurationL=\"0\" DurationR=\"0\""
                                          << true << "";
        QTest::newRow("halves of different lengths")
            << "TrackId=\"%1\" MediaL=\"0\" MediaR=\"1000000\" DurationL=\"250000\" DurationR=\"400000\"" << true
            << "0+250000 | 1000000+400000 'Wipe'";
        // Each side is looked up by itself, so a start of 123 costs only the left half. If neither
        // side is found, as in the next row, there is no bridge.
        QTest::newRow("left start matches no clip: the right half alone")
            << "TrackId=\"%1\" MediaL=\"123\" MediaR=\"1000000\" DurationL=\"250000\" DurationR=\"250000\"" << true
            << "- | 1000000+250000 'Wipe'";
        QTest::newRow("no start matches: none")
            << "TrackId=\"%1\" MediaL=\"5\" MediaR=\"6\" DurationL=\"250000\" DurationR=\"250000\"" << true << "";
        QTest::newRow("no attributes at all") << "" << true << "";
        // A missing MediaSource and an unreadable one are treated differently: without one the
        // bridge is made but has no name, while an empty one leaves the bridge out.
        QTest::newRow("no MediaSource: a bridge without resource")
            << "TrackId=\"%1\" MediaL=\"0\" MediaR=\"1000000\" DurationL=\"250000\" DurationR=\"250000\"" << false
            << "0+250000 | 1000000+250000 ''";
        QTest::newRow("a MediaSource that cannot be read: none")
            << "TrackId=\"%1\" MediaL=\"0\" MediaR=\"1000000\" DurationL=\"250000\" DurationR=\"250000\"|broken"
            << false << "";
    }
    void bridgeEdges()
    {
        QFETCH(QString, bridge);
        QFETCH(bool, withSource);
        QFETCH(QString, expected);
        Editor empty;
        qint64 d = 0;
        QCOMPARE(touchingClips(empty, 2, &d).size(), 2);
        // The rows name the clips by fixed numbers, 0 and 1000000, and these hold only for this
        // clip length.
        QCOMPARE(d, qint64(1000000));
        const QString path = m_dir.filePath("bridge-edge.qvproj");
        QVERIFY(empty.manager.save(path));
        QByteArray bytes = fileBytes(path);
        // The switches are read before they are removed, and both are gone before the text becomes
        // part of an XML tag.
        const bool twice = bridge.endsWith("|twice");
        const bool broken = bridge.endsWith("|broken");
        bridge.remove("|twice");
        bridge.remove("|broken");
        // Qt prints a warning when arg finds no place to fill, so the rows without %1 are left as
        // they are.
        if (bridge.contains("%1"))
            bridge = bridge.arg(empty.userTracks().first()->index());
        std::unique_ptr<QGMTMIObjectData> resource(transitionResource("Wipe", "Fade"));
        QString source = withSource ? write(resource.get()) : broken ? QStringLiteral("<MediaSource/>") : QString();
        source.remove(QRegularExpression("<\\?xml[^>]*>"));
        QByteArray element = QStringLiteral("<TransitionBridge %1>%2</TransitionBridge>").arg(bridge, source).toUtf8();
        if (twice)
            element += element;
        // The first closing track tag in the file. The bridge finds its track through TrackId, and
        // by then the clips it joins have already been written to the file.
        const int end = bytes.indexOf("</Track>");
        QVERIFY(end > 0);
        bytes.insert(end, "<TrackTransitionInfo>" + element + "</TrackTransitionInfo>");
        writeBytes(path, bytes);
        Editor opened;
        bool ok = false;
        QVERIFY(opened.openToFinish(path, &ok));
        QVERIFY(ok);
        // The acceleration is cut out because these rows are about which halves exist and how long
        // they are; bridgesRoundTrip checks its value.
        QCOMPARE(dumpBridges(opened.timeline.get()).remove(QRegularExpression(" acc=[0-9.]+")), expected);
        // A bridge of no length is left out with a word, where it stood; the others say nothing.
        const QStringList told = QString::fromUtf8(QTest::currentDataTag()) == "both durations 0"
                                     ? QStringList{QStringLiteral("Transition \"Wipe\" on track %1 at 1.00 s")
                                                       .arg(empty.userTracks().first()->index())}
                                     : QStringList();
        QCOMPARE(opened.manager.lastReadUnreadClips(), told);
    }

    void markerEdges_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no Time: at 0") << QByteArray("<MarkerInfo><MarkerItem Name=\"a\" Comment=\"c\"/></MarkerInfo>")
                                       << "marker 0 'a' 'c'";
        // An element of another name counts as a marker here, while the XML comment between the
        // two is passed over. A missing name or comment is read as empty.
        QTest::newRow("any tag is a marker")
            << QByteArray("<MarkerInfo><Other Name=\"o\" Time=\"5\"/><!-- note --><MarkerItem Time=\"7\"/></MarkerInfo>")
            << "marker 5 'o' ''\nmarker 7 '' ''";
        // A marker before 0 is dropped without failing the read, and the ones after it are still
        // taken.
        QTest::newRow("negative time: none")
            << QByteArray("<MarkerInfo><MarkerItem Name=\"n\" Time=\"-3\"/><MarkerItem Name=\"p\" Time=\"3\"/></MarkerInfo>")
            << "marker 3 'p' ''";
        // The leading digits are not used: "12abc" is no number as a whole, so the time is 0 and
        // not 12.
        QTest::newRow("letters in Time: at 0") << QByteArray("<MarkerInfo><MarkerItem Time=\"12abc\"/></MarkerInfo>")
                                               << "marker 0 '' ''";
        // Empty text in place of the marker element removes it altogether, and the project must
        // still open.
        QTest::newRow("no marker element") << QByteArray("") << "";
    }
    void markerEdges()
    {
        QFETCH(QByteArray, element);
        QFETCH(QString, expected);
        const QString path = projectWithMarkers(element);
        QVERIFY(!path.isEmpty());
        Editor opened;
        bool ok = false;
        QVERIFY(opened.openToFinish(path, &ok));
        QVERIFY(ok);
        QCOMPARE(dumpRuler(opened.timeline.get()), expected);
    }
};

// Supplies main and runs the private slots. The moc file is included below because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestAttachedElements)
#include "tst_attached_elements.moc"
