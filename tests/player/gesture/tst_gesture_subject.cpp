// The editor's gesture subject on its own, over real clips of a real timeline and play manager: how a
// clip becomes an element, how keyframe geometry enters it, what happens to keys whose clip is gone,
// sizes of zero, and the changes that come back from the other settings observers.
#include "GesturePreviewFixture.h"

#include "engine/QKeyframingMotions.h"
#include "player/gesture/QGestrueUndoCommans.h"
#include "timeline/edit/QTLKeyframeEventFilter.h"
#include "timeline/model/GMTLMediaCommands.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QTrackView.h"
#include "tests/vidloom/MediaSamples.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Notes the hooks another view received.
struct PanelObserver : QMediaSettingObserver
{
    // One counter per hook, so a test can tell a targeted notification such as geometryChanged()
    // from a full update().
    int updates = 0, geometry = 0, rotate = 0, flip = 0, keyframe = 0;
    void update() override { ++updates; }
    void geometryChanged() override { ++geometry; }
    void rotateChanged() override { ++rotate; }
    void mirrorFlipChanged() override { ++flip; }
    void keyframeGeometryChanged() override { ++keyframe; }
};

// Places a clip of the given kind on a track of its own. The record is the same for each kind, so
// a difference between the resulting elements comes from mType and from the media type passed to
// place().
QMediaBlockChunk *placeKind(GesturePreviewFixture &fx, int kind, const QString &source)
{
    QBaseMediaInfo info;
    info.mType = kind;
    info.mHasVideo = true;
    info.mSourcePath = source.toUtf8();
    info.mText = "Hello";
    QVideoSettingData v;
    v.source_path = source;
    v.xpos = 0.1;
    v.ypos = -0.1;
    v.width = 0.5;
    v.height = 0.4;
    info.setVideoData(v);
    // Kinds 4 and 9 go in as text media, whatever else is passed goes in as a photo. A new text
    // kind has to be added to this test.
    return fx.place(fx.addTrack(), info, kind == 4 || kind == 9 ? TLMediaText : TLMediaPhoto);
}

} // namespace

// Each test gets a fresh fixture from init(), so undo counts and selections can be checked as
// absolute numbers. The picture file made in initTestCase() is shared by the tests.
class TestGestureSubject : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(-1);
        registerMediaInfoType();
        m_red = m_dir.filePath(QStringLiteral("red.png"));
        // One frame of plain red, 80x60. The tests set clip sizes themselves as fractions, so the
        // picture's own size does not enter the expected values.
        QVERIFY(samples::make(m_red, {"-f", "lavfi", "-i", "color=c=red:s=80x60", "-frames:v", "1"}));
    }

    // Builds the timeline, play manager, settings and subject anew. A clip pointer from one test
    // must not be kept for the next, because cleanup() destroys its owner.
    void init() { m_fx = std::make_unique<GesturePreviewFixture>(); }
    void cleanup() { m_fx.reset(); }

    void clipKindsAsElements_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("isText");
        QTest::addColumn<bool>("rotatable");
        QTest::newRow("picture") << 3 << false << true;
        QTest::newRow("text") << 4 << true << true;
        QTest::newRow("image text") << 9 << true << true;
        QTest::newRow("tool media") << 13 << false << false;
    }
    void clipKindsAsElements()
    {
        QFETCH(int, kind);
        QFETCH(bool, isText);
        QFETCH(bool, rotatable);
        QMediaBlockChunk *clip = placeKind(*m_fx, kind, m_red);
        GestureItem item;
        QVERIFY(m_fx->subject.gestureItemFromBlock(item, clip));
        QCOMPARE(item.isText, isText);
        QCOMPARE(item.rotatable, rotatable);
        // The key is the clip's address as an integer. It carries no ownership, so the subject has
        // to look it up before following it, as keysOfGoneClipsAreIgnored() checks.
        QCOMPARE(item.key, reinterpret_cast<quintptr>(clip));
        QVERIFY(!item.onKeyframe);
        // Worked through for the picture: x = 0.1 - 0.5 / 2 + 0.5 = 0.35 and y = -0.1 - 0.4 / 2 +
        // 0.5 = 0.2, in fractions of the frame. For texts only the flags and the key are checked.
        if (!isText) {
            // The stored centre offset becomes the top-left corner.
            QVERIFY(qAbs(item.x - (0.1 - 0.25 + 0.5)) < 1e-9);
            QVERIFY(qAbs(item.y - (-0.1 - 0.2 + 0.5)) < 1e-9);
            QCOMPARE(item.width, 0.5);
        }
    }

    void soundClipsAndMissingContextGiveNoElement()
    {
        QMediaBlockChunk *sound = m_fx->timeline.addSound(m_fx->addTrack(), m_red, 0, GesturePreviewFixture::kSecond,
                                                           GesturePreviewFixture::kSecond);
        GestureItem item;
        QVERIFY(!m_fx->subject.gestureItemFromBlock(item, sound));
        QVERIFY(!m_fx->subject.gestureItemFromBlock(item, nullptr));
        // A subject that was never connected to a play manager or timeline. It must refuse each
        // call and report a width of 0.
        QGestureSubject unbound;
        QMediaBlockChunk *picture = m_fx->addPicture(m_fx->addTrack(), m_red, 0, 0, 0.5, 0.5);
        QVERIFY(!unbound.gestureItemFromBlock(item, picture));
        QCOMPARE(unbound.resolutionWidth(), 0);
        QList<GestureItem> items;
        QVERIFY(!unbound.playTimeGestureItems(items));
        // The key names a living clip, so the two refusals below can only come from the missing
        // context and not from an unknown key.
        item.key = reinterpret_cast<quintptr>(picture);
        QVERIFY(!unbound.pressGestureItem(item));
        QVERIFY(!unbound.updateGestureItem(item));
        QCOMPARE(m_fx->subject.resolutionWidth(), GesturePreviewFixture::kProjectW);
        QCOMPARE(m_fx->subject.resolutionHeight(), GesturePreviewFixture::kProjectH);
    }

    void theActiveKeyframeEntersTheElement()
    {
        // The clip's own values are the base that the keyframe modifies: centre offset 0.1, size
        // 0.4 x 0.2, angle 350.
        QMediaBlockChunk *clip = m_fx->addPicture(m_fx->addTrack(), m_red, 0.1, 0.0, 0.4, 0.2,
                                                  [](QVideoSettingData &v) { v.angle = 350; });
        // Keyframe values are relative to the clip: angle and position are added to it, and the
        // scales are percentages of its size.
        QKeyframeValueData start;
        start.angle = 30;
        start.xpos = 0.05;
        start.scaleW = 50;
        start.scaleH = 200;
        QKeyframeChunk *keyframe = addKeyframe(clip, 400000, start);
        QVERIFY(keyframe);
        // Points at the keyframe's live values, so the checks further down see what
        // updateGestureItem() wrote without fetching them again.
        const QKeyframeValueData *values = blockKeyframeValue(keyframe);
        // Checking the keyframe is not enough to bring it into the element. While keyframe mode is
        // off, the plain element below still has the clip's own angle of 350.
        keyframe->setCheckState(2);

        GestureItem plain;
        QVERIFY(m_fx->subject.gestureItemFromBlock(plain, clip));
        QVERIFY(!plain.onKeyframe);
        QCOMPARE(plain.angle, 350);

        m_fx->settings.setKeyframeMode(true);
        GestureItem item;
        QVERIFY(m_fx->subject.gestureItemFromBlock(item, clip));
        QVERIFY(item.onKeyframe);
        QCOMPARE(item.keyframeTime, keyframe->startTime());
        // 350 from the clip plus 30 from the keyframe, not reduced to 20.
        QCOMPARE(item.angle, 380); // kept unfolded for the handles
        // 50 % of the width 0.4 is 0.2, and 200 % of the height 0.2 is 0.4.
        QVERIFY(qAbs(item.width - 0.2) < 1e-9 && qAbs(item.height - 0.4) < 1e-9);
        // The corner is computed from the scaled size: the centre offset is 0.1 + 0.05 = 0.15 and
        // half the new width is 0.1, which gives x = 0.55. In the same way y is 0.0 - 0.2 + 0.5 =
        // 0.3.
        QVERIFY(qAbs(item.x - (0.15 - 0.1 + 0.5)) < 1e-9);
        QVERIFY(qAbs(item.y - (0.0 - 0.2 + 0.5)) < 1e-9);

        // Written back unchanged, the keyframe keeps its values (rotation folded into 0..359).
        m_fx->subject.updateGestureItem(item);
        // The way back subtracts the clip's share: 380 - 350 = 30. The clip's angle itself must
        // not be counted into the keyframe.
        QCOMPARE(values->angle, 30);
        QVERIFY(qAbs(values->xpos - 0.05) < 1e-9);
        QVERIFY(qAbs(values->scaleW - 50) < 1e-9 && qAbs(values->scaleH - 200) < 1e-9);
        item.angle = 20; // 20 - 350 + 360
        m_fx->subject.updateGestureItem(item);
        QCOMPARE(values->angle, 30);
        // 340 - 350 = -10, which folds to 350.
        item.angle = 340;
        m_fx->subject.updateGestureItem(item);
        QCOMPARE(values->angle, 350);
    }

    void aZeroSizedRecordMakesNoKeyframeStep_data()
    {
        QTest::addColumn<bool>("text");
        QTest::newRow("picture of no width") << false;
        QTest::newRow("text of no scale") << true;
    }
    void aZeroSizedRecordMakesNoKeyframeStep()
    {
        // Covers the two ways a base size can be zero: a picture with width 0.0 and a text with
        // scale_x 0. A keyframe scale is a percentage of that base, so no meaningful percentage
        // exists here.
        QFETCH(bool, text);
        QMediaBlockChunk *clip = text ? m_fx->addText(m_fx->addTrack(), 0, 0)
                                      : m_fx->addPicture(m_fx->addTrack(), m_red, 0, 0, 0.0, 0.2);
        // The zero scale is written after placing, through the text settings, since addText()
        // takes only a track and a position here.
        if (text) {
            QTextSettingData t = GesturePreviewFixture::text(clip);
            t.scale_x = 0;
            clip->mediaSettings()->setTextSetting(t);
        }
        clip->keyframeController()->setSupportMode(2); // texts animate like pictures
        // The keyframe starts with default values, so the comparison at the end shows whether
        // anything at all was written to it.
        QKeyframeChunk *keyframe = addKeyframe(clip, 0, QKeyframeValueData());
        QVERIFY(keyframe);
        keyframe->setCheckState(2);
        m_fx->settings.setKeyframeMode(true);
        GestureItem item;
        QVERIFY(m_fx->subject.gestureItemFromBlock(item, clip));
        QVERIFY(m_fx->subject.pressGestureItem(item));
        // Changes position, width and text scale together, so both rows carry a real change. The
        // refusal below can't be put down to an unchanged element.
        item.x += 0.1;
        item.width = 0.3;
        item.scaleX = 150;
        QVERIFY(!m_fx->subject.updateGestureItem(item));
        const QKeyframeValueData *value = blockKeyframeValue(keyframe);
        // The whole record is compared. The move in x alone would have been possible, but a
        // refused update must not be applied in part.
        QCOMPARE(*value, QKeyframeValueData());
        QVERIFY(std::isfinite(value->scaleW) && std::isfinite(value->scaleH));
        // The press was accepted, yet without a successful update it must leave no undo step
        // behind.
        QCOMPARE(m_fx->stack.count(), 0);
    }

    // Two gestures, one straight after the other (within one millisecond): two undo steps, each undone alone.
    void backToBackGesturesAreTwoSteps()
    {
        QMediaBlockChunk *clip = m_fx->addPicture(m_fx->addTrack(), m_red, 0, 0, 0.5, 0.5);
        GestureItem item;
        QVERIFY(m_fx->subject.gestureItemFromBlock(item, clip));
        // Collects the position before the first gesture and after each one, which gives three
        // entries to compare the undos against.
        QList<double> places{GesturePreviewFixture::video(clip).xpos};
        // Each pass is a complete gesture: press, update, end. The element is reused, so the
        // second gesture continues from the first and the offsets run 0, 0.1, 0.2.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(m_fx->subject.pressGestureItem(item));
            item.x += 0.1;
            QVERIFY(m_fx->subject.updateGestureItem(item));
            m_fx->subject.endGestureOperate();
            places << GesturePreviewFixture::video(clip).xpos;
        }
        // Without this check the undo comparisons would also pass if a gesture had moved nothing.
        QVERIFY(places[0] != places[1] && places[1] != places[2]);
        QCOMPARE(m_fx->stack.count(), 2);
        m_fx->stack.undo();
        QCOMPARE(GesturePreviewFixture::video(clip).xpos, places[1]);
        m_fx->stack.undo();
        QCOMPARE(GesturePreviewFixture::video(clip).xpos, places[0]);
    }

    void keysOfGoneClipsAreIgnored()
    {
        QTrackItemChunk *track = m_fx->addTrack();
        QGMTLUndoManager *undo = m_fx->timeline.timeline->undoManager();
        QMediaBlockChunk *clip = nullptr;
        {
            // Placed as the timeline places a dropped clip: one undoable step.
            QGMTLUndoGroup group(undo, QStringLiteral("add"));
            clip = m_fx->addPicture(track, m_red, 0, 0, 0.5, 0.5);
            // The command is recorded while the group is open. The group closes with this block,
            // so the clip's creation is a finished step before the gesture starts.
            recordUndoCommand<GMTLAddMediaCommand>(undo, m_fx->timeline.timeline.get(), clip);
        }
        GestureItem item;
        QVERIFY(m_fx->subject.gestureItemFromBlock(item, clip));
        QVERIFY(m_fx->subject.pressGestureItem(item));
        item.x += 0.1;
        QVERIFY(m_fx->subject.updateGestureItem(item));
        m_fx->subject.endGestureOperate();
        // One step for adding the clip and one for the move, which shows that the timeline and the
        // gesture record on the same stack.
        QCOMPARE(m_fx->stack.count(), 2);

        // Undo of the move and of the clip's creation: the key now names nothing and is never followed.
        auto keyIsIgnored = [&](const GestureItem &gone) {
            // The spies are created on each call, so only signals caused by the stale key are
            // counted. They are also the only check on restoreGestureItem(), whose outcome is not
            // returned.
            QSignalSpy paused(&m_fx->subject, &QBaseGestureSubject::emitOpeareteChange);
            QSignalSpy moved(&m_fx->subject, &QBaseGestureSubject::emitUptateItemGeometry);
            QVERIFY(!m_fx->subject.clipOfKey(gone.key));
            QVERIFY(!m_fx->subject.pressGestureItem(gone));
            QVERIFY(!m_fx->subject.updateGestureItem(gone));
            m_fx->subject.restoreGestureItem(gone);
            QCOMPARE(paused.count(), 0);
            QCOMPARE(moved.count(), 0);
        };
        // The order matters: the first undo takes back the move while the clip still exists, the
        // second removes the clip.
        m_fx->stack.undo();
        m_fx->stack.undo();
        QVERIFY(track->children().isEmpty());
        keyIsIgnored(item);
        // Undone steps stay on the stack, and the ignored calls must not add any. The redos below
        // need both steps to be still there.
        QCOMPARE(m_fx->stack.count(), 2);
        QCOMPARE(m_fx->stack.index(), 0);

        // Redo makes the clip again; the gesture's step finds it by its track and start.
        m_fx->stack.redo();
        m_fx->stack.redo();
        // The clip is fetched from the track again because the old pointer is stale. value(0)
        // gives null on an empty list, and the cast passes that on to the check.
        auto *again = dynamic_cast<QMediaBlockChunk *>(track->children().value(0));
        QVERIFY(again);
        // The move was recorded against the earlier clip object, yet its redo reached the new one.
        QVERIFY(qAbs(GesturePreviewFixture::video(again).xpos - 0.1) < 1e-9);

        // Deleted on the timeline: the same.
        GestureItem current;
        QVERIFY(m_fx->subject.gestureItemFromBlock(current, again));
        QTrackView *view = m_fx->timeline.timeline->trackView();
        // Deletion works on the selection, so the clip has to be selected first.
        view->setBlockSelected(again, true);
        view->deleteSelectedBlocks();
        QVERIFY(track->children().isEmpty());
        keyIsIgnored(current);
        // The deletion is the third step, after the add and the move that were redone.
        QCOMPARE(m_fx->stack.count(), 3);
    }

    void aCommandForAnUnknownClipStaysEmpty()
    {
        QMediaBlockChunk *clip = m_fx->addPicture(m_fx->addTrack(), m_red, 0, 0, 0.5, 0.5);
        GestureItem a, b;
        a.key = b.key = reinterpret_cast<quintptr>(clip);
        // Both elements have default geometry and differ in nothing, and the command still isn't
        // empty. What counts here is that the keys name the same known clip.
        QVERIFY(!QGestrueUndoCommans(&m_fx->subject, a, b).isEmpty());
        // Only the second key is unknown now, and that is enough to make the command empty.
        b.key = 1;
        QVERIFY(QGestrueUndoCommans(&m_fx->subject, a, b).isEmpty());
        a.key = b.key = 1; // no clip of the timeline has it
        QGestrueUndoCommans unknown(&m_fx->subject, a, b);
        QVERIFY(unknown.isEmpty());
        // Called directly and not through a stack. An empty command must do nothing in either
        // direction, and the real clip's position shows that it did not fall back to another one.
        unknown.undo();
        unknown.redo();
        unknown.redo();
        QVERIFY(qAbs(GesturePreviewFixture::video(clip).xpos) < 1e-9);
    }

    void otherObserversHearOfTheDragAndTheDragHearsOfThem()
    {
        QMediaBlockChunk *clip = m_fx->addPicture(m_fx->addTrack(), m_red, 0, 0, 0.5, 0.5);
        PanelObserver panel;
        m_fx->settings.attach(&panel);
        panel.setSubject(&m_fx->settings);
        GestureItem item;
        QVERIFY(m_fx->subject.gestureItemFromBlock(item, clip));
        QVERIFY(m_fx->subject.pressGestureItem(item));
        // The element keeps its earlier changes, but each update adds just one: first position,
        // then angle, then flip. So each hook is expected to fire once, for its own kind of
        // change.
        item.x += 0.1;
        m_fx->subject.updateGestureItem(item);
        item.angle = 45;
        m_fx->subject.updateGestureItem(item);
        item.flipVertical = true;
        m_fx->subject.updateGestureItem(item);
        QCOMPARE(panel.geometry, 1);
        QCOMPARE(panel.rotate, 1);
        QCOMPARE(panel.flip, 1);
        // Three updates after one press form a single undo step, even though the gesture has not
        // been ended yet.
        QCOMPARE(m_fx->stack.count(), 1);

        // A change made in the panel moves the frame on the preview.
        QSignalSpy geometry(&m_fx->subject, &QBaseGestureSubject::emitUptateItemGeometry);
        QSignalSpy rotate(&m_fx->subject, &QBaseGestureSubject::emitUptateItemRotate);
        m_fx->settings.setCurrentBlock(clip);
        QVideoSettingData v = GesturePreviewFixture::video(clip);
        v.xpos = -0.2;
        // The clip is written before anyone is notified. The signal carries an element built from
        // the clip's current values, here x = -0.2 - 0.25 + 0.5 = 0.05.
        clip->mediaSettings()->setVideoSetting(v);
        m_fx->settings.notifyGeometryChanged(&panel);
        m_fx->settings.notifyRotateChanged(&panel);
        QCOMPARE(geometry.count(), 1);
        QCOMPARE(rotate.count(), 1);
        const GestureItem moved = geometry.at(0).at(0).value<GestureItem>();
        QVERIFY(qAbs(moved.x - (-0.2 - 0.25 + 0.5)) < 1e-9);
        QCOMPARE(moved.key, reinterpret_cast<quintptr>(clip));

        // Undo writes the clip and has every observer of the current clip reload it.
        const int updates = panel.updates;
        m_fx->subject.endGestureOperate();
        m_fx->stack.undo();
        QCOMPARE(panel.updates, updates + 2);
        QCOMPARE(m_fx->settings.currentBlock(), clip);
        QCOMPARE(geometry.count(), 2);
        // Undo returns to the state before the press, x = 0 - 0.25 + 0.5 = 0.25, and not to the
        // offset -0.2 that the panel wrote in between.
        QVERIFY(qAbs(geometry.last().at(0).value<GestureItem>().x - 0.25) < 1e-9);
    }

    void selectionIsAnnouncedLastFirst()
    {
        QMediaBlockChunk *a = m_fx->addPicture(m_fx->addTrack(), m_red, 0, 0, 0.5, 0.5);
        QMediaBlockChunk *b = m_fx->addPicture(m_fx->addTrack(), m_red, 0.1, 0, 0.5, 0.5);
        QSignalSpy selected(&m_fx->subject, &QBaseGestureSubject::emitItemSelectChanged);
        QTrackView *view = m_fx->timeline.timeline->trackView();
        view->setBlockSelected(a, true);
        view->setBlockSelected(b, true);
        QCOMPARE(selected.count(), 2);
        // Each selection change announces the complete list, so the second signal holds both
        // clips, with the one selected last in front.
        const QList<GestureItem> items = selected.last().at(0).value<QList<GestureItem>>();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).key, reinterpret_cast<quintptr>(b));
        QCOMPARE(items.at(1).key, reinterpret_cast<quintptr>(a));
    }

private:
    // Creates a keyframe through the same filter object the track view uses. The values must be
    // filled in before createKeyframe(), because later changes to this local object would not
    // reach the keyframe's copy. Callers check the result for null.
    QKeyframeChunk *addKeyframe(QMediaBlockChunk *clip, qint64 time, const QKeyframeValueData &value)
    {
        auto *values = new QKeyframeDataController;
        *values->value() = value;
        QKeyframeChunk *keyframe =
            m_fx->timeline.timeline->trackView()->keyframeEventFilter()->createKeyframe(clip, time, values, false);
        values->release(); // the keyframe holds its own copy
        return keyframe;
    }

    QTemporaryDir m_dir;
    QString m_red;
    // Owns the timeline and with it the clips, so the raw clip pointers in a test are valid only
    // until cleanup().
    std::unique_ptr<GesturePreviewFixture> m_fx;
};

// The test class with Q_OBJECT is defined in this source file, so the .moc include has to follow
// it here.
QTEST_MAIN(TestGestureSubject)
#include "tst_gesture_subject.moc"
