// Narrow clips drawn again from the picture kept for their revision, without
// their painters running: after a change to any one input of the painters,
// with no event in between, the next paint must give the pixels of painting
// every layer, as must its undo and redo. Each test runs twice: with the track
// view's kept rows off (every paint reaches the clip painter, whose pictures are
// counted) and on (a paint with nothing changed but the place comes from them).

#include "ThreeRows.h"

#include "../model/SyntheticWaveform.h"
#include "timeline/model/GMTLAttachCommands.h"
#include "timeline/model/GMTLSignCommands.h"
#include "timeline/edit/QTLMediaSignEventFilter.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/model/QTLMediaSignController.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/view/QTLMotionDelegate.h"
#include "widgets/QWriteCount.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// The loudness of every waveform: changed to make new data arrive.
std::atomic<float> g_level{1.0f};

float levelPoint(qint64 t) { return g_level.load() * syntheticPoint(t); }

} // namespace

class tst_clip_revisions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void init();
    void cleanup();
    void changeShowsWithoutAnEvent_data();
    void changeShowsWithoutAnEvent();
    void newClipAtADeletedOnesAddress();
    void waveformArrival();
    void eventsElsewhereKeepThePictures();

private:
    QTrackBlockDelegate *blocks() const { return m_timeline->trackDelegate()->blockDelegate(); }
    QTLClipPictureCache &pictures() const { return blocks()->clipPictures(); }
    // Paints with nothing changed reach the clip painter and draw its kept pictures.
    bool picturesCounted() const { return !m_timeline->trackView()->keepsFrames(); }
    QImage grabView() { return m_timeline->trackView()->viewport()->grab().toImage(); }
    // The view drawn layer by layer: on a clipped painter no picture stands in, and the kept ones stay as they are.
    QImage grabDirect()
    {
        QWidget *viewport = m_timeline->trackView()->viewport();
        QImage image(viewport->size(), m_format);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setClipRect(image.rect());
        viewport->render(&painter);
        painter.end();
        return image;
    }
    // Until every waveform asked for is computed; no event is handled meanwhile.
    void waitForWaveforms()
    {
        for (QMediaBlockChunk *clip : qAsConst(m_clips)) {
            if (QTLAudioController *audio = clip->existingAudioController()) {
                if (QBaseAudioRefreshObject *wave = audio->audioRefreshObject())
                    QVERIFY(wave->wait(10000));
            }
        }
    }
    // Paints until the picture stays (a paint at a new width asks for a new waveform), then once more: that
    // paint draws the narrow clips from their revision alone.
    QImage paintKept()
    {
        QImage first = grabView();
        for (int i = 0; i < 20; ++i) {
            waitForWaveforms();
            const QImage again = grabView();
            if (again == first)
                break;
            first = again;
        }
        const int hits = pictures().revisionHits();
        const int moved = m_timeline->trackView()->movedFramePaints();
        const QImage second = grabView();
        [&] {
            // Kept rows: that paint came from them.
            if (!picturesCounted())
                QCOMPARE(m_timeline->trackView()->movedFramePaints(), moved + 1);
            if (picturesCounted())
                QVERIFY2(pictures().revisionHits() > hits + 20, qPrintable(QString("%1 hits, %2 recorded").arg(pictures().revisionHits()).arg(pictures().recordedPaints())));
            QVERIFY(second == first);
        }();
        return second;
    }
    // The view painted from kept pictures is what painting every layer gives. A waveform asked for at a new
    // width arrives between the two paints: they are made again until it has.
    bool keptMatchesDirect(QImage *direct)
    {
        QImage kept = grabView();
        for (int i = 0; i < 20; ++i) {
            waitForWaveforms();
            *direct = grabDirect();
            if (kept == *direct)
                return true;
            // Unequal while waveform data still arrives; unequal with the kept paint as it stays, stale.
            waitForWaveforms();
            const QImage again = grabView();
            if (again == kept)
                return false;
            kept = again;
        }
        return false;
    }
    void fitZoom(double extraSeconds) { ::fitZoom(m_timeline.get(), extraSeconds); }
    QUndoStack *stack() const { return m_timeline->undoManager()->undoStack(); }

    std::unique_ptr<QGMTimeLineWgt> m_timeline;
    QList<QMediaBlockChunk *> m_clips; // video, audio, text in turn
    QImage::Format m_format = QImage::Format_ARGB32_Premultiplied;
};

void tst_clip_revisions::initTestCase_data()
{
    QTest::addColumn<bool>("keptRows");
    QTest::newRow("rows painted anew") << false;
    QTest::newRow("rows kept") << true;
}

void tst_clip_revisions::init()
{
    g_level = 1.0f;
    m_timeline.reset(makeTimeline(TimelineOwner::WorkArea, QSize(900, 300)));
    // The clips' kept pictures are counted here: a paint with nothing changed must reach the clip painter, not
    // come from the view's kept rows (tst_paint_spans checks those).
    m_timeline->trackView()->setKeepsFrames(qEnvironmentVariableIsSet("CB_FRAMES_ON"));
    QTrackManager *manager = m_timeline->trackManager(false);
    manager->mediaDataRefresh()->setCreator(new SyntheticCreator(0, levelPoint), true);
    m_clips = buildThreeRows(m_timeline.get(), true);
    fitZoom(0);
    m_format = grabView().format();
    paintKept();
    // Events the change itself sends would make every picture drawn anew and hide a write not noted.
    blocks()->setEventsAreChanges(false);
}

void tst_clip_revisions::cleanup()
{
    m_timeline.reset();
    m_clips.clear();
}

void tst_clip_revisions::changeShowsWithoutAnEvent_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("undoable");
    // The clip's own state.
    QTest::newRow("selected") << "select" << false;
    QTest::newRow("name") << "name" << false;
    QTest::newRow("group") << "group" << false;
    QTest::newRow("longer") << "duration" << false;
    QTest::newRow("moved") << "start" << false;
    QTest::newRow("left trim") << "trimLeft" << false;
    QTest::newRow("tail appended") << "append" << false;
    QTest::newRow("reversed") << "reverse" << false;
    QTest::newRow("thumbnail arrives") << "thumbnail" << false;
    QTest::newRow("linked") << "linked" << false;
    // Its controllers.
    QTest::newRow("speed") << "speed" << false;
    QTest::newRow("fade in") << "fadeIn" << true;
    QTest::newRow("fade out") << "fadeOut" << false;
    QTest::newRow("volume") << "volume" << true;
    QTest::newRow("muted") << "mute" << true;
    QTest::newRow("audio off") << "audioEnable" << false;
    QTest::newRow("keyframe selected") << "keyframeSelect" << false;
    QTest::newRow("keyframe moved") << "keyframeMove" << false;
    QTest::newRow("keyframe removed") << "keyframeRemove" << false;
    QTest::newRow("marker added") << "marker" << true;
    QTest::newRow("motion kind dragged") << "motionDrag" << false;
    QTest::newRow("opening item longer") << "head" << false;
    QTest::newRow("closing item removed") << "tail" << false;
    // The view's.
    QTest::newRow("palette") << "palette" << false;
    QTest::newRow("font") << "font" << false;
    QTest::newRow("thumbnail mode") << "thumbMode" << false;
    QTest::newRow("layout") << "layout" << false;
    QTest::newRow("group highlighted") << "highlight" << false;
    QTest::newRow("audio layer off") << "audioLayer" << false;
    QTest::newRow("audio layout") << "audioInfo" << false;
    QTest::newRow("keyframe link mode") << "linkMode" << false;
    QTest::newRow("motion hovered") << "hover" << false;
    QTest::newRow("zoom") << "zoom" << false;
    QTest::newRow("horizontal scroll") << "hscroll" << false;
    QTest::newRow("rows moved down") << "rowsDown" << false;
    QTest::newRow("row colours") << "rowColours" << false;
    QTest::newRow("track hidden") << "trackHidden" << false;
}

void tst_clip_revisions::changeShowsWithoutAnEvent()
{
    QFETCH(QString, change);
    QFETCH(bool, undoable);
    QMediaBlockChunk *video = m_clips[9];
    QMediaBlockChunk *audio = m_clips[10];
    QMediaBlockChunk *text = m_clips[11];
    // A fifth video carries a speed change: this one does not.
    QMediaBlockChunk *plainVideo = m_clips[6];
    if (change == "zoom" || change == "hscroll") {
        // Room to scroll both ways, with clips still narrow.
        QTimeTickView *ruler = m_timeline->timeTickView();
        ruler->setZoomFactor(ruler->zoomFactor() * 1.3);
        QCoreApplication::processEvents();
    }
    if (change == "motionDrag" || change == "hover") {
        // Clips that take the dragged kind of motion get a border of their own, the hovered one another.
        video->motionController()->appendKind(7);
        blocks()->motionDelegate()->setFlag(true);
        if (change == "hover")
            blocks()->motionDelegate()->setDragKind(7);
        QCoreApplication::processEvents();
    }
    if (change == "linkMode") {
        // Marks far enough apart for the link between the two values to show.
        video->keyframeController()->keyframeAt(1)->setStartTime(S / 5);
        video->keyframeController()->keyframeAt(2)->setStartTime(2 * S + 4 * S / 5);
        QTimeTickView *ruler = m_timeline->timeTickView();
        ruler->setZoomFactor(ruler->zoomFactor() * 1.3);
        QCoreApplication::processEvents();
    }
    if (undoable)
        m_timeline->undoManager()->setUndoRecording(true);
    const QImage before = paintKept();
    if (QTest::currentTestFailed())
        return;
    const QGMTLRecordingOff off(undoable ? nullptr : m_timeline->undoManager());
    // An undoable edit is one step of its own.
    std::unique_ptr<QGMTLUndoGroup> step;
    if (undoable)
        step.reset(new QGMTLUndoGroup(m_timeline->undoManager(), change));
    QImage shown;
    if (change == "select") {
        video->setCheckState(2);
    } else if (change == "name") {
        text->setName("T");
    } else if (change == "group") {
        QVERIFY(blocks()->highlightGroup() == -1);
        video->setGroupIndex(4);
        blocks()->setHighlightGroup(4);
    } else if (change == "duration") {
        text->setDuration(text->duration() + 150000);
    } else if (change == "start") {
        text->setStartTime(text->startTime() + 250000);
    } else if (change == "trimLeft") {
        // The keyframes and waveform are placed by the file offset.
        plainVideo->setTrimLeft(plainVideo->trimLeft() + S / 2);
    } else if (change == "append") {
        video->setTrimRightAppend(S);
    } else if (change == "reverse") {
        QTLBlockLayout layout = blocks()->layout();
        layout.reverseMark = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
        layout.reverseMark.fill(Qt::red);
        blocks()->setLayout(layout);
        // A key the clip's store holds already, written again.
        video->setBool(GMTL_MEDIA_REVERSE_KEY, false);
        QVERIFY(keptMatchesDirect(&shown));
        paintKept();
        video->setBool(GMTL_MEDIA_REVERSE_KEY, true);
    } else if (change == "thumbnail") {
        QImage frame(160, 90, QImage::Format_ARGB32);
        frame.fill(QColor(20, 200, 90));
        video->setThumbnail(frame, false);
    } else if (change == "linked") {
        video->setLinkedChunk(text);
    } else if (change == "speed") {
        plainVideo->speedRateController()->setSpeedList({{S, S}, {0, S / 2}, {4 * S, 2 * S}});
    } else if (change == "fadeIn") {
        // A command is recorded after the edit it undoes.
        const qint64 old = audio->audioController()->fadeIn(false);
        audio->audioController()->setFadeIn(2 * S);
        QVERIFY(recordUndoCommand<GMTLChangeFadeInCommand>(m_timeline->undoManager(), m_timeline.get(), audio, old,
                                                           2 * S));
    } else if (change == "fadeOut") {
        audio->audioController()->setFadeOut(2 * S);
    } else if (change == "volume") {
        const double old = audio->audioController()->volume(false);
        audio->audioController()->setVolume(0.2);
        QVERIFY(recordUndoCommand<GMTLChangeVolumeCommand>(m_timeline->undoManager(), m_timeline.get(), audio, old,
                                                           0.2));
    } else if (change == "mute") {
        const bool old = audio->audioController()->isMuted();
        audio->audioController()->setMuted(true);
        QVERIFY(recordUndoCommand<GMTLChangeAudioMuteCommand>(m_timeline->undoManager(), m_timeline.get(), audio, old,
                                                              true));
    } else if (change == "audioEnable") {
        audio->setHaveAudioEnable(false);
    } else if (change == "keyframeSelect") {
        video->keyframeController()->keyframeAt(2)->setCheckState(2);
    } else if (change == "keyframeMove") {
        video->keyframeController()->keyframeAt(1)->setStartTime(S + S / 2);
    } else if (change == "keyframeRemove") {
        QKeyframeChunk *keyframe = video->keyframeController()->keyframeAt(1);
        video->keyframeController()->removeKeyframe(keyframe);
        delete keyframe;
    } else if (change == "marker") {
        QTimeSignInfo sign;
        sign.time = S;
        sign.name = QStringLiteral("m");
        // The marker editor records its own step.
        step.reset();
        QVERIFY(m_timeline->trackView()->mediaSignEventFilter()->addMediaSignCopy(video, sign));
    } else if (change == "motionDrag") {
        blocks()->motionDelegate()->setDragKind(7);
    } else if (change == "head") {
        text->effectController()->headTailChunk(true)->setDuration(S);
    } else if (change == "tail") {
        QEffectHeadTailChunk *tail = text->effectController()->headTailChunk(false);
        text->effectController()->removeHeadTailChunk(tail);
        delete tail;
    } else if (change == "palette") {
        QPalette pal = blocks()->palette();
        pal.setColor(QPalette::Active, QPalette::Window, QColor(90, 40, 40));
        blocks()->setPalette(pal);
    } else if (change == "font") {
        // A name that fits shows in the font it is drawn in.
        text->setName("T");
        QVERIFY(keptMatchesDirect(&shown));
        paintKept();
        QFont font = blocks()->font();
        font.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() + 4 : 16);
        blocks()->setFont(font);
    } else if (change == "thumbMode") {
        blocks()->setThumbnailMode(blocks()->thumbnailMode() == 2 ? 1 : 2);
    } else if (change == "layout") {
        QTLBlockLayout layout = blocks()->layout();
        layout.thumbBackground = QColor(200, 0, 200);
        layout.thumbMargins[0] = 2;
        layout.thumbMargins[1] = 2;
        blocks()->setLayout(layout);
    } else if (change == "highlight") {
        video->setGroupIndex(3);
        QVERIFY(keptMatchesDirect(&shown));
        paintKept();
        blocks()->setHighlightGroup(3);
    } else if (change == "audioLayer") {
        blocks()->audioDelegate()->setEnabled(false);
    } else if (change == "audioInfo") {
        QTLAudioDrawInfo info = blocks()->audioDelegate()->drawInfo();
        info.fillFades = !info.fillFades;
        blocks()->audioDelegate()->setDrawInfo(info);
    } else if (change == "linkMode") {
        blocks()->keyframeDelegate()->setLinkMode(blocks()->keyframeDelegate()->linkMode() == 1 ? 0 : 1);
    } else if (change == "hover") {
        blocks()->motionDelegate()->setHoverClip(video);
    } else if (change == "zoom") {
        QTimeTickView *ruler = m_timeline->timeTickView();
        ruler->setZoomFactor(ruler->zoomFactor() * 1.1);
    } else if (change == "hscroll") {
        QScrollBar *bar = m_timeline->horizontalScrollBar();
        QVERIFY(bar->maximum() > 40);
        bar->setValue(bar->value() + 37);
    } else if (change == "rowsDown") {
        // Two rows above: every clip lower by two rows, on a row of the same colour.
        m_timeline->insertTrack(0, 0);
        m_timeline->insertTrack(0, 0);
    } else if (change == "rowColours") {
        m_timeline->trackDelegate()->setRowColors(QColor(10, 60, 10), QColor(60, 10, 10));
    } else if (change == "trackHidden") {
        video->ownerTrack()->setVisibleKey(false);
    } else {
        QFAIL(qPrintable("no such change: " + change));
    }
    step.reset();
    QImage changed;
    QVERIFY(keptMatchesDirect(&changed));
    QVERIFY(changed != before);
    if (!undoable)
        return;
    QVERIFY(stack()->canUndo());
    paintKept();
    stack()->undo();
    QImage undone;
    QVERIFY(keptMatchesDirect(&undone));
    QVERIFY(undone == before);
    paintKept();
    stack()->redo();
    QImage redone;
    QVERIFY(keptMatchesDirect(&redone));
    QVERIFY(redone == changed);
}

// A deleted clip's picture is never drawn for a new clip made at its address.
void tst_clip_revisions::newClipAtADeletedOnesAddress()
{
    QTrackItemChunk *track = m_clips[9]->ownerTrack();
    const qint64 start = m_clips[9]->startTime();
    const qint64 duration = m_clips[9]->duration();
    const QImage before = paintKept();
    const void *address = m_clips[9];
    QImage changed;
    {
        QGMTLRecordingOff off(m_timeline->undoManager());
        QVERIFY(m_timeline->removeBlockFromTrack(track, m_clips[9], false));
        delete m_clips[9];
        // The same allocation size, freed last: the allocator hands the same block out again.
        QMediaBlockChunk *clip = dropClip(m_timeline.get(), track, start, duration, TLMediaText, "a clip named 9");
        QCOMPARE(static_cast<const void *>(clip), address);
        m_clips[9] = clip;
    }
    QVERIFY(keptMatchesDirect(&changed));
    QVERIFY(changed != before);
}

// Waveform data computed on a worker thread shows on the next paint, with no event in between.
void tst_clip_revisions::waveformArrival()
{
    QMediaBlockChunk *audio = m_clips[10];
    QBaseAudioRefreshObject *wave = audio->audioController()->audioRefreshObject();
    QVERIFY(wave);
    const QImage before = paintKept();
    g_level = 0.4f;
    wave->restartRefresh();
    QVERIFY(wave->wait(10000));
    QImage changed;
    QVERIFY(keptMatchesDirect(&changed));
    QVERIFY(changed != before);
}

// A clock elsewhere (the player's, while the project plays), a scroll by the wheel or the scroll bar and a result
// handed over to another object leave the kept pictures drawn; an event the track view handles (a hover's move)
// does not.
void tst_clip_revisions::eventsElsewhereKeepThePictures()
{
    blocks()->setEventsAreChanges(true);
    paintKept();
    QObject clock;
    QWidget *viewport = m_timeline->trackView()->viewport();
    const quint64 before = modelwrites::count();
    QTimerEvent tick(1);
    QCoreApplication::sendEvent(&clock, &tick);
    QMetaObject::invokeMethod(&clock, [] {}, Qt::QueuedConnection);
    QCoreApplication::sendPostedEvents(&clock);
    const QPoint at(viewport->width() / 2, viewport->height() / 2);
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &wheel);
    QScrollBar *bar = m_timeline->trackView()->verticalScrollBar();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
    QCoreApplication::sendEvent(bar, &release);
    QCOMPARE(modelwrites::count(), before);
    const int hits = pictures().revisionHits();
    const QImage still = grabView();
    if (picturesCounted())
        QVERIFY2(pictures().revisionHits() > hits + 20, qPrintable(QString::number(pictures().revisionHits() - hits)));
    else
        QVERIFY(still == grabDirect());

    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QVERIFY(modelwrites::count() != before);
    QImage direct;
    QVERIFY(keptMatchesDirect(&direct));
}

QTEST_MAIN(tst_clip_revisions)
#include "tst_clip_revisions.moc"
