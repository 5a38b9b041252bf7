// The eight item editors see a viewport event in a fixed order (cut, clip
// marker, transition, keyframe, motion, audio, speed, opening/closing) and
// the first that takes it ends its way. For pairs of items drawn over each
// other at the start of a clip, a press where both are hit reaches only the
// earlier editor; with the earlier item gone the same press reaches the
// later one, so the two really overlap there.

#include "ItemDragFixture.h"

#include "timeline/edit/QTLKeyframeEventFilter.h"
#include "timeline/edit/QTLMediaSignEventFilter.h"
#include "timeline/edit/QTLMotionEventFilter.h"
#include "timeline/edit/QTLTransitionEventFilter.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QTLMediaSignController.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/model/QTLMotionManager.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/view/QTLKeyframeDelegate.h"
#include "timeline/view/QTLMediaSignDelegate.h"
#include "timeline/view/QTLMotionDelegate.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QTrackDelegate.h"

#include <QSignalSpy>
#include <functional>

class TestFilterOrder : public QObject
{
    Q_OBJECT
private slots:
    void overlapReachesTheEarlierOnly_data();
    void overlapReachesTheEarlierOnly();
};

namespace {

enum Item { Marker, Transition, Keyframe, Motion };

// A with B after it at 4 s; the items sit at B's start.
struct Scene
{
    EditTimeline t{1, 2};
    QTrackItemChunk *track = t.track(1);
    QMediaBlockChunk *a = t.clip(track, 0, 4 * S);
    QMediaBlockChunk *b = t.clip(track, 4 * S, 4 * S);
    QTransitionBridgeChunk *bridge = nullptr;
    QTimeSignInfo *marker = nullptr;
    QKeyframeChunk *keyframe = nullptr;

    void add(Item item)
    {
        QGMTLRecordingOff off(t.timeline->undoManager());
        QTrackView *v = t.view;
        switch (item) {
        case Marker:
            marker = v->mediaSignEventFilter()->addMediaSign(b, 300 * MS);
            break;
        case Transition: {
            QTLTransitionManager *m = v->transitionManager();
            bridge = m->createBridge();
            m->attachTransitionToBridge(bridge, m->createTransition(b, 1 * S, 0, true));
            m->addBridge(bridge);
            break;
        }
        case Keyframe:
            keyframe = v->keyframeEventFilter()->addKeyframe(b, 100 * MS, nullptr, true);
            break;
        case Motion: {
            QMotionBlockChunk *motion = v->motionManager()->createMotionChunk();
            b->motionController()->allowedKinds() = {1};
            motion->setEffectParam(1);
            v->motionManager()->addMotion(b, motion, -1);
            break;
        }
        }
    }

    QRect row() { return t.view->visualRect(t.view->model()->index(t.rowOf(track), 0)); }

    // Whether the item's editor would take a press at p.
    bool hits(Item item, const QPoint &p)
    {
        QTrackView *v = t.view;
        switch (item) {
        case Marker: {
            QMediaBlockChunk *clip = nullptr;
            return marker && v->mediaSignEventFilter()->signUnderPoint(p, &clip) == marker;
        }
        case Transition: {
            int zone = 0;
            return bridge && v->transitionEventFilter()->hitTest(p, &zone);
        }
        case Keyframe: {
            if (!keyframe)
                return false;
            QTLKeyframeEventFilter *f = v->keyframeEventFilter();
            QTLKeyframeDelegate *painter = v->trackDelegate()->blockDelegate()->keyframeDelegate();
            const QModelIndex index = v->model()->index(t.rowOf(track), 0);
            const QRect strip = painter->keyframeStripRect(f->blockRect(f->trackRowRect(index), b), b);
            const int x = t.at(track, b->startTime() + keyframe->startTime() - b->trimLeft()).x();
            const int m = painter->markWidth();
            return QRect(QPoint(x - m / 2, strip.top()), QPoint(x - m / 2 + m - 1, strip.bottom()))
                .intersected(strip)
                .contains(p);
        }
        case Motion:
            return v->motionEventFilter()->motionButtonAt(p) == b;
        }
        return false;
    }

    // Whether the item's editor took the press just made.
    bool took(Item item)
    {
        switch (item) {
        case Marker:
            return t.view->mediaSignEventFilter()->pressedSign() == marker;
        case Transition:
            return bridge->checkState() == 2;
        case Keyframe:
            return keyframe->checkState() == 2;
        case Motion:
            return b->motionController()->indicatorState() == 2;
        }
        return false;
    }
};

} // namespace

Q_DECLARE_METATYPE(Item)

void TestFilterOrder::overlapReachesTheEarlierOnly_data()
{
    QTest::addColumn<Item>("earlier");
    QTest::addColumn<Item>("later");
    QTest::newRow("clip marker over a transition") << Marker << Transition;
    QTest::newRow("transition over a keyframe") << Transition << Keyframe;
    QTest::newRow("transition over the motion button") << Transition << Motion;
    QTest::newRow("keyframe over the motion button") << Keyframe << Motion;
}

void TestFilterOrder::overlapReachesTheEarlierOnly()
{
    QFETCH(Item, earlier);
    QFETCH(Item, later);
    QPoint where(-1, -1);
    {
        Scene scene;
        scene.add(earlier);
        scene.add(later);
        // A point of B's first second where both editors would take a press.
        const QRect row = scene.row();
        const int left = scene.t.at(scene.track, 4 * S).x();
        for (int x = left; x < left + 100 && where.x() < 0; ++x)
            for (int y = row.top(); y <= row.bottom() && where.x() < 0; ++y)
                if (scene.hits(earlier, QPoint(x, y)) && scene.hits(later, QPoint(x, y)))
                    where = QPoint(x, y);
        QVERIFY2(where.x() >= 0, "the two items are not drawn over each other");
        QSignalSpy motionClick(scene.t.view->motionEventFilter(), &QTLMotionEventFilter::emitPressMotionCtrl);
        scene.t.press(where);
        QVERIFY(scene.took(earlier));
        QVERIFY(!scene.took(later));
        scene.t.release(where);
        QCOMPARE(motionClick.count(), 0);
    }
    // Alone, the later item takes the same press.
    Scene scene;
    scene.add(later);
    QVERIFY(scene.hits(later, where));
    scene.t.press(where);
    QVERIFY(scene.took(later));
    scene.t.release(where);
}

QTEST_MAIN(TestFilterOrder)
#include "tst_filter_order.moc"
