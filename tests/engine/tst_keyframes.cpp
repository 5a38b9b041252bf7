// Keyframe values on keyframe items, the interpolation between a clip's keyframes at a frame time,
// and its application to picture records and overlay placements.
#include "attributes/QMediaGeometryController.h"
#include "engine/QTLPlayManager.h"
#include "effects/OverlayState.h"
#include "engine/QKeyframingMotions.h"
#include "engine/QMediaSettingClasses.h"
#include "library/data/QGMTMKeyframeRes.h"
#include "timeline/model/QMediaBlockChunk.h"

#include <QtTest>

// Checks how keyframe values are found and applied, working on objects built in memory. A table of
// rows drives the interpolation between keyframes at a given time. Further tests apply the
// resulting offsets, percentages and angles to a picture record and to an overlay placement,
// comparing with values worked out by hand. The rest cover comparing and cloning the
// reference-counted value holders, finding keyframe items on a clip, and turning a library motion
// point into a keyframe value. Times are in microseconds.
Q_DECLARE_METATYPE(QVector<QKeyframeEntry>)

namespace {

// One scale argument fills both width and height. The defaults of 100 are percentages that leave
// opacity and size unchanged, so a row has to spell out just the values it is about.
QKeyframeEntry entry(qint64 t, double x, int opacity = 100, double scale = 100.0)
{
    QKeyframeEntry e;
    e.time = t;
    e.value.xpos = x;
    e.value.opacity = opacity;
    e.value.scaleW = e.value.scaleH = scale;
    return e;
}

} // namespace

class TestKeyframes : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with interpolation() by the _data suffix and runs it first to fill
    // the table.
    void interpolation_data();
    void interpolation();
    void videoRecordTakesTheKeyframes();
    void overlayScalesAboutItsCentre();
    void controllersCompareWithinTolerance();
    void keyframeItemLookups();
    void motionPointOffsetsFollowTheClipSize();
};

void TestKeyframes::interpolation_data()
{
    // The column type must match the QFETCH type exactly, which is why the vector type is
    // registered as a metatype above and the times in the rows are written as 0LL rather than 0.
    QTest::addColumn<QVector<QKeyframeEntry>>("list");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("trimLeft");
    QTest::addColumn<int>("num");
    QTest::addColumn<int>("den");
    QTest::addColumn<qint64>("t");
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("opacity");

    const QVector<QKeyframeEntry> two = {entry(0, 0.0), entry(1000000, 1.0)};
    const QVector<QKeyframeEntry> one = {entry(400000, 0.3, 40)};
    QTest::newRow("empty: neutral") << QVector<QKeyframeEntry>() << 0LL << 0LL << 25 << 1 << 500000LL << 0.0 << 100;
    QTest::newRow("one keyframe before it") << one << 0LL << 0LL << 25 << 1 << 0LL << 0.3 << 40;
    QTest::newRow("one keyframe after it") << one << 0LL << 0LL << 25 << 1 << 900000LL << 0.3 << 40;
    // At 25/1 a frame lasts 40000, so 20000 still belongs to the first keyframe and gives 0.0, not
    // 0.02.
    QTest::newRow("inside the first frame") << two << 0LL << 0LL << 25 << 1 << 20000LL << 0.0 << 100;
    QTest::newRow("half way") << two << 0LL << 0LL << 25 << 1 << 500000LL << 0.5 << 100;
    // Only 30000 remains before the second keyframe, less than one frame, so its value 1.0 is
    // taken instead of 0.97.
    QTest::newRow("last frame before the next") << two << 0LL << 0LL << 25 << 1 << 970000LL << 1.0 << 100;
    QTest::newRow("after the last") << two << 0LL << 0LL << 25 << 1 << 1500000LL << 1.0 << 100;
    // The clip starts at 2 s with 0.5 s trimmed off: keyframe times count from 1.5 s.
    QTest::newRow("trimmed clip half way") << two << 2000000LL << 500000LL << 25 << 1 << 2000000LL << 0.5 << 100;
    // Time 1000000 lies 500000 before the origin at 1500000, so the first keyframe's value holds.
    QTest::newRow("before the trimmed origin") << two << 2000000LL << 500000LL << 25 << 1 << 1000000LL << 0.0 << 100;
    // A third of the way from 100 to 0 gives 100 - 33.3 = 66.7, which is cut to 66, not rounded to
    // 67.
    QTest::newRow("opacity truncates") << QVector<QKeyframeEntry>{entry(0, 0.0, 100), entry(3000000, 0.0, 0)} << 0LL
                                       << 0LL << 25 << 1 << 999000LL << 0.0 << 66;
    // A rate of 0/0 gives no frame length: no snapping, no division by zero.
    QTest::newRow("rate 0/0") << two << 0LL << 0LL << 0 << 0 << 20000LL << 0.02 << 100;
    // A frame lasts about 33367 here, so 30000 still snaps to the first keyframe.
    QTest::newRow("rate 30000/1001") << two << 0LL << 0LL << 30000 << 1001 << 30000LL << 0.0 << 100;
    // Of two keyframes at the same time the later in the list starts the segment: half way from
    // 1.0 to 2.0 is 1.5.
    QTest::newRow("two keyframes at one time") << QVector<QKeyframeEntry>{entry(0, 0.0), entry(0, 1.0), entry(1000000, 2.0)}
                                               << 0LL << 0LL << 25 << 1 << 500000LL << 1.5 << 100;
    QTest::newRow("middle segment of three") << QVector<QKeyframeEntry>{entry(0, 0.0), entry(1000000, 1.0), entry(2000000, 3.0)}
                                             << 0LL << 0LL << 25 << 1 << 1500000LL << 2.0 << 100;
}

void TestKeyframes::interpolation()
{
    QFETCH(QVector<QKeyframeEntry>, list);
    QFETCH(qint64, start);
    QFETCH(qint64, trimLeft);
    QFETCH(int, num);
    QFETCH(int, den);
    QFETCH(qint64, t);
    QFETCH(double, x);
    QFETCH(int, opacity);
    // The fourth argument is the same 3000000 for every row; the rows vary the time, start, trim
    // and rate around it.
    const QKeyframeValueData v = interpolateKeyframes(list, t, start, 3000000, trimLeft, num, den);
    QVERIFY2(qAbs(v.xpos - x) < 1e-9, qPrintable(QString::number(v.xpos)));
    QCOMPARE(v.opacity, opacity);
}

void TestKeyframes::videoRecordTakesTheKeyframes()
{
    // Declared before the motion objects that point to it, so it outlives them.
    QMutex mutex(QMutex::Recursive);
    QKeyframingMotions k(&mutex, nullptr);
    QVideoSettingData r;
    r.alpha = 200;
    r.width = 0.5;
    r.height = 0.4;
    r.xpos = 0.1;
    r.angle = 10;
    const QVideoSettingData before = r;
    QVERIFY(!k.applyToVideoRecord(r, 0)); // no keyframes yet
    QKeyframeEntry a = entry(0, 0.2, 50, 200.0);
    a.value.angle = 30;
    a.value.blur_variance = 2.0;
    k.setKeyframes({a});
    k.setEnabled(false);
    QVERIFY(!k.applyToVideoRecord(r, 0));
    QCOMPARE(r.alpha, before.alpha);
    QCOMPARE(r.xpos, before.xpos);
    k.setEnabled(true);
    QVERIFY(k.applyToVideoRecord(r, 0));
    // Opacity and scale multiply as percentages while angle and position add: 200 * 50% = 100, 10
    // + 30 = 40, 0.5 * 200% = 1.0 and 0.1 + 0.2 = 0.3.
    QCOMPARE(r.alpha, 100);
    QCOMPARE(r.angle, 40);
    QCOMPARE(r.blur_variance, 2.0);
    QCOMPARE(r.width, 1.0);
    QCOMPARE(r.height, 0.8);
    QVERIFY(qAbs(r.xpos - 0.3) < 1e-12);

    // A combined clip's keyframes reach an inner clip only through its motion object.
    QKeyframingMotions inner(&mutex, nullptr);
    // Starts from the saved record because r has already been changed; a second pass over r would
    // halve its alpha again.
    QVideoSettingData p = before;
    QVERIFY(!inner.applyMotionObject(p, 0));
    inner.setMotionObject(&k);
    QVERIFY(inner.applyMotionObject(p, 0));
    QCOMPARE(p.alpha, 100);
}

void TestKeyframes::overlayScalesAboutItsCentre()
{
    QMediaGeometryController *geometry = QMediaGeometryController::instance();
    // The converter's canvas is the project format of a play manager.
    QTLPlayManager manager(nullptr);
    QMediaFormatInfo format;
    format.width = 1280;
    format.height = 720;
    manager.setMediaFormatInfo(format);
    // The controller is a shared instance and the manager is a local, so the pointer is cleared
    // again at the end of the test.
    geometry->setPlayManager(&manager);
    QTLImageSetting picture;
    picture.setAgileSettings(geometry);
    QMutex mutex(QMutex::Recursive);
    QKeyframingMotions k(&mutex, &picture);
    k.setKeyframes({entry(0, 0.1, 50, 50.0)});

    OverlayState s;
    s.x = 0.2;
    s.y = 0.2;
    s.width = 0.4;
    s.height = 0.4;
    s.alpha = 255;
    QVERIFY(k.applyToOverlay(s, 0, false));
    // Centre (0.4, 0.4) moved by 0.1 to the right; half size about it.
    QVERIFY(qAbs(s.x - 0.4) < 1e-12);
    QVERIFY(qAbs(s.y - 0.3) < 1e-12);
    QVERIFY(qAbs(s.width - 0.2) < 1e-12);
    // 255 * 50% is 127.5, cut to 127.
    QCOMPARE(s.alpha, 127);

    OverlayState m;
    m.x = 0.2;
    m.width = 0.4;
    QVERIFY(k.applyToOverlay(m, 0, true)); // already mapped: the offset as it is
    QVERIFY(qAbs(m.x - 0.3) < 1e-12);
    QVERIFY(qAbs(m.width - 0.2) < 1e-12);

    k.setKeyframes({});
    OverlayState untouched = s;
    QVERIFY(!k.applyToOverlay(untouched, 0, false));
    QCOMPARE(untouched.x, s.x);
    geometry->setPlayManager(nullptr);
}

void TestKeyframes::controllersCompareWithinTolerance()
{
    auto *a = new QKeyframeDataController;
    a->value()->xpos = 0.5;
    QBaseMediaDataController *b = a->clone();
    QVERIFY(b && b != a);
    // A difference of 1e-7 counts as equal and 1e-5 does not, so the tolerance lies between them.
    static_cast<QKeyframeDataController *>(b)->value()->xpos = 0.5 + 1e-7;
    QVERIFY(a->isEqual(b));
    static_cast<QKeyframeDataController *>(b)->value()->xpos = 0.5 + 1e-5;
    QVERIFY(!a->isEqual(b));
    QCOMPARE(a->value()->xpos, 0.5); // the clone holds its own copy
    // A controller built on a null value has nothing to clone and equals no filled controller,
    // whichever side asks.
    auto *empty = new QKeyframeDataController(nullptr);
    QVERIFY(!empty->clone());
    QVERIFY(!empty->isEqual(a));
    QVERIFY(!a->isEqual(empty));
    empty->release();
    b->release();
    a->release();
}

void TestKeyframes::keyframeItemLookups()
{
    QMediaBlockChunk clip;
    clip.setMediaType(TLMediaVideo);
    QTLKeyframeController *k = clip.keyframeController();
    QVERIFY(k && k->isSupported());
    QVERIFY(!activeKeyframeItem(&clip));
    auto *first = new QKeyframeChunk;
    first->setStartTime(0);
    auto *second = new QKeyframeChunk;
    second->setStartTime(500000);
    auto *values = new QKeyframeDataController;
    values->value()->angle = 45;
    second->setMediaDataController(values);
    values->release(); // the item holds its own reference
    k->appendKeyframe(first);
    k->appendKeyframe(second);
    // Being on the clip is not enough: an item becomes the active one through its check state, set
    // to 2 below.
    QVERIFY(!activeKeyframeItem(&clip));
    second->setCheckState(2);
    QCOMPARE(activeKeyframeItem(&clip), second);
    QCOMPARE(keyframeItemAt(&clip, 500000), second);
    // The lookup needs the exact time; being one microsecond off finds nothing.
    QVERIFY(!keyframeItemAt(&clip, 499999));
    QVERIFY(blockKeyframeValue(second));
    QCOMPARE(blockKeyframeValue(second)->angle, 45);
    // The first item was never given a data controller, so there is no value to return.
    QVERIFY(!blockKeyframeValue(first));
}

void TestKeyframes::motionPointOffsetsFollowTheClipSize()
{
    QTLImageSetting picture;
    QVideoSettingData v;
    v.width = 0.5;
    v.height = 0.25;
    picture.setVideoSetting(v);
    QMediaBlockChunk clip;
    clip.setMediaSettings(&picture);
    KeyframeMotionPoint p;
    p.xOffestW = 1.0;
    p.yOffestH = -2.0;
    p.xpos = 0.1;
    p.ypos = 0.2;
    p.opacity = 30;
    p.scaleW = 150.0;
    QKeyframeValueData out;
    QVERIFY(keyframeValueFromMotionPoint(&p, &out, &clip));
    // Offsets count in clip sizes: 0.1 + 1.0 * 0.5 = 0.6 across, and 0.2 - 2.0 * 0.25 = -0.3 down.
    // Opacity and scale are taken over as they are.
    QVERIFY(qAbs(out.xpos - 0.6) < 1e-12);
    QVERIFY(qAbs(out.ypos - (-0.3)) < 1e-12);
    QCOMPARE(out.opacity, 30);
    QCOMPARE(out.scaleW, 150.0);
    // Without settings the offsets count for nothing.
    QMediaBlockChunk bare;
    QVERIFY(keyframeValueFromMotionPoint(&p, &out, &bare));
    QVERIFY(qAbs(out.xpos - 0.1) < 1e-12);
    QVERIFY(!keyframeValueFromMotionPoint(nullptr, &out, &clip));
    QVERIFY(!keyframeValueFromMotionPoint(&p, nullptr, &clip));
    // The settings are a local object the clip merely points to, so they are detached before both
    // go out of scope.
    clip.setMediaSettings(nullptr);
}

QTEST_MAIN(TestKeyframes)
#include "tst_keyframes.moc"
