// The keyframe, speed, transition, opening/closing and motion painters, on
// grabs of the work-area timeline and on their own drawing into images at the
// places where pixels are fixed.

#include "PainterFixture.h"
#include "tests/support/ClipItems.h"

#include "../model/SyntheticWaveform.h"
#include "timeline/model/QTrackManager.h"

#include "timeline/edit/QTLAttachedItemFilters.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/model/QTLTransitionController.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "widgets/QBaseDrawWidget.h"

#include <QPainter>
#include <QTemporaryDir>

namespace {

// Appends a keyframe to the clip; time counts from the clip's start, so at 100 px per second a
// time of S puts the mark 100 px right of the clip's left edge. The value matters only in
// comparison: links are drawn between neighbours whose values differ.
QKeyframeChunk *addKeyframe(QMediaBlockChunk *clip, qint64 time, int value)
{
    auto *keyframe = new QKeyframeChunk;
    keyframe->setStartTime(time);
    auto *values = new NumberKeyframeValues(value);
    keyframe->setMediaDataController(values);
    // Gives up the creator's reference, after the keyframe has been handed the values; the
    // painters still read them later.
    values->release();
    clip->keyframeController()->appendKeyframe(keyframe);
    return keyframe;
}

// A new QImage holds undefined pixels, so the fill is what lets later checks read alpha 0 as
// "nothing was drawn here".
QImage transparentCanvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

QStyleOptionViewItem optionAt(const QRect &rect)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    return option;
}

// Half a second of transition on each side of the cut between two clips.
QTransitionBridgeChunk *joinWithBridge(PainterScene &scene, QMediaBlockChunk *left, QMediaBlockChunk *right)
{
    QTLTransitionManager *transitions = scene.view->transitionManager();
    QTransitionBridgeChunk *bridge = transitions->createBridge();
    // The last argument picks the side: false places the transition at the end of the left clip,
    // true at the start of the right one. At 100 px per second each S / 2 is 50 px, so the whole
    // band is 100 px wide around the cut.
    transitions->attachTransitionToBridge(bridge, transitions->createTransition(left, S / 2, 0, false));
    transitions->attachTransitionToBridge(bridge, transitions->createTransition(right, S / 2, 0, true));
    transitions->addBridge(bridge);
    return bridge;
}

// Columns from the left edge of a row of the canvas that carry more than the faint middle of a drop hint.
int hintEdge(const QImage &canvas, int y)
{
    // Stops at the first column with alpha 0 or 1, so it gives 0 when nothing is drawn at the left
    // edge, and the full width when the row has no faint middle.
    int x = 0;
    while (x < canvas.width() && qAlpha(canvas.pixel(x, y)) > 1)
        ++x;
    return x;
}

// Rows of column x that something was drawn on.
int paintedRows(const QImage &canvas, int x)
{
    int n = 0;
    for (int y = 0; y < canvas.height(); ++y)
        n += qAlpha(canvas.pixel(x, y)) > 0;
    return n;
}

} // namespace

// Qt Test runs the private slots in the order declared, initTestCase first, and repeats a test for
// each row of its _data slot. Tests that draw make a PainterScene of their own, so no clip or
// painter setting passes from one to the next; only the mark image written by initTestCase is made
// once for the class.
class TestItemPainters : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void keyframeLinks_data();
    void keyframeLinks();
    void selectedKeyframeShowsFrameTwo();
    void keyframeStripPlace();
    void keyframeDropMarkOnlyDuringADrag();

    void speedLabels_data();
    void speedLabels();
    void speedStripSegmentsAndSeparators();
    void speedLabelElidedToItsSegment();
    void noStripWithoutSpeedChange();
    void nameBelowSpeedStrip();

    void transitionBandRadius_data();
    void transitionBandRadius();
    void transitionDropHintEdges_data();
    void transitionDropHintEdges();
    void bridgeWhoseClipsNoLongerMeetIsNotDrawn();
    void bandsInALowRow();

    void gripLines_data();
    void gripLines();
    void clipItemsMatchTheirOwnLayers_data();
    void clipItemsMatchTheirOwnLayers();
    void itemsHiddenDuringAResize();

    void motionButtonPlacement();
    void motionButtonOnNarrowClips();
    void motionCountText();

    void screenshotOfClipsWithEveryItem();

private:
    QTemporaryDir m_dir;
    QString m_marks;
};

void TestItemPainters::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Mark frames in four plain colours, so the grab tells which frame is drawn.
    QImage marks(60, 15, QImage::Format_ARGB32);
    QPainter p(&marks);
    // Frame i starts at x = 15 * i: red is frame 0, green 1, blue 2 and yellow 3. A mark drawn
    // from the wrong frame therefore shows as a wrong colour at its centre.
    const QColor frames[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int i = 0; i < 4; ++i)
        p.fillRect(i * 15, 0, 15, 15, frames[i]);
    p.end();
    m_marks = m_dir.filePath("marks.png");
    QVERIFY(marks.save(m_marks));
}

// ---- keyframes ----

void TestItemPainters::keyframeLinks_data()
{
    QTest::addColumn<qint64>("gap");  // between the last two keyframes
    QTest::addColumn<bool>("linked"); // an arrow and wedge between them
    QTest::newRow("A, A, B 50 px apart: linked") << qint64(S / 2) << true;
    QTest::newRow("17 px: 3 px between the marks, linked") << qint64(170000) << true;
    QTest::newRow("16 px: marks closer than 3 px, no link") << qint64(160000) << false;
}

// The first grab has three equal values, the second a different last one, so the difference
// between them is the link alone. The first two keyframes stay equal in both grabs and add nothing
// to it.
void TestItemPainters::keyframeLinks()
{
    QFETCH(qint64, gap);
    QFETCH(bool, linked);
    PainterScene scene;
    QMediaBlockChunk *clip = scene.add(S, 3 * S, TLMediaVideo);
    QTLKeyframeDelegate *painter = scene.blocks->keyframeDelegate();
    addKeyframe(clip, S / 2, 1);
    addKeyframe(clip, S, 1);
    QKeyframeChunk *last = addKeyframe(clip, S + gap, 1);
    const QImage same = scene.grab();
    last->setMediaDataController(new NumberKeyframeValues(2));
    last->mediaDataController()->release();
    const QImage differing = scene.grab();
    const QRect strip = painter->keyframeStripRect(scene.clipRect(clip), clip);
    const QRect changed = changedArea(same, differing);
    if (!linked) {
        QVERIFY(changed.isEmpty());
        return;
    }
    // The link lies between the second and the third mark only.
    const int second = scene.clipRect(clip).left() + 100;
    // The second mark is centred 100 px into the clip, its time being S; a gap of 170000 puts the
    // third 17 px further. The changed pixels must stay between the inner edges of both marks,
    // half a mark width from each centre.
    const int third = second + scene.info->timeToPos(gap);
    QVERIFY(!changed.isEmpty());
    QVERIFY(strip.contains(changed));
    QVERIFY(changed.left() >= second + painter->markWidth() / 2);
    QVERIFY(changed.right() < third - painter->markWidth() / 2);
}

// With the four-colour strip as mark image, the pixel at a mark's centre tells the frame: red for
// an idle keyframe, blue for a selected one, which is check state 2.
void TestItemPainters::selectedKeyframeShowsFrameTwo()
{
    PainterScene scene;
    QMediaBlockChunk *clip = scene.add(S, 3 * S, TLMediaVideo);
    QTLKeyframeDelegate *painter = scene.blocks->keyframeDelegate();
    painter->setMarkImage(m_marks);
    QKeyframeChunk *keyframe = addKeyframe(clip, S, 1);
    const QRect strip = painter->keyframeStripRect(scene.clipRect(clip), clip);
    const QPoint mark(scene.clipRect(clip).left() + 100, strip.center().y());
    const QPoint plain(strip.left() + 30, strip.center().y());
    QImage image = scene.grab();
    QCOMPARE(image.pixelColor(mark), QColor(Qt::red));
    const QColor idleStrip = image.pixelColor(plain);
    keyframe->setCheckState(2);
    image = scene.grab();
    QCOMPARE(image.pixelColor(mark), QColor(Qt::blue));
    // The strip turns to the darker background of a clip with a selected keyframe.
    QVERIFY(image.pixelColor(plain).lightness() < idleStrip.lightness());
    // Cut by the clip's left edge: only the mark's right part shows, from frame 0's right half.
    keyframe->setCheckState(0);
    // Time 0 centres the mark on the clip's left edge, so its left half has to be cut off: 3 px
    // inside shows red, 3 px outside does not.
    keyframe->setStartTime(0);
    image = scene.grab();
    const int left = scene.clipRect(clip).left();
    QCOMPARE(image.pixelColor(left + 3, strip.center().y()), QColor(Qt::red));
    QVERIFY(image.pixelColor(left - 3, strip.center().y()) != QColor(Qt::red));
}

void TestItemPainters::keyframeStripPlace()
{
    PainterScene scene;
    QMediaBlockChunk *withSound = scene.add(S, 2 * S, TLMediaVideo);
    QMediaBlockChunk *silent = scene.add(4 * S, 2 * S, TLMediaVideo, false);
    const QImage before = scene.grab();
    addKeyframe(withSound, S / 2, 1);
    addKeyframe(silent, S / 2, 1);
    const QImage after = scene.grab();
    QTLKeyframeDelegate *painter = scene.blocks->keyframeDelegate();
    const int h = painter->markWidth(); // the built-in and the skin strip are square frames
    // Without sound: the strip's bottom row is the clip's bottom - 1.
    const QRect silentRect = scene.clipRect(silent);
    // changedArea counts from the corner of the crop, hence the shift back to view coordinates.
    // The expected top and bottom span h + 4 rows: marks of 15 px would give 19, from bottom - 19
    // to bottom - 1.
    QRect changed = changedArea(before.copy(silentRect), after.copy(silentRect)).translated(silentRect.topLeft());
    QCOMPARE(changed.bottom(), silentRect.bottom() - 1);
    QCOMPARE(changed.top(), silentRect.bottom() - h - 4);
    // With sound: its bottom row is the audio area's top row.
    const QRect soundRect = scene.clipRect(withSound);
    const QRect area = scene.blocks->audioDelegate()->audioRect(soundRect, withSound);
    changed = changedArea(before.copy(soundRect), after.copy(soundRect)).translated(soundRect.topLeft());
    QCOMPARE(changed.bottom(), area.top());
}

// The drop mark needs both the flag and a preview keyframe: the preview without the flag gives the
// same image as the flag without the preview, and only the two together draw the mark.
void TestItemPainters::keyframeDropMarkOnlyDuringADrag()
{
    PainterScene scene;
    QMediaBlockChunk *clip = scene.add(S, 2 * S, TLMediaVideo);
    // Lives on the stack and the controller gets just its address, so the preview has to be
    // cleared before the test ends.
    QKeyframeChunk drop;
    drop.setStartTime(S / 2);
    clip->keyframeController()->setDropPreview(&drop);
    const QImage idle = scene.grab();
    scene.blocks->keyframeDelegate()->setFlag(true);
    const QImage dragging = scene.grab();
    const QRect c = scene.clipRect(clip);
    QCOMPARE(changedArea(idle, dragging), QRect(QPoint(c.left() + 50, c.top()), QPoint(c.left() + 51, c.bottom())));
    QCOMPARE(dragging.pixelColor(c.left() + 50, c.center().y()), QColor(221, 221, 221));
    clip->keyframeController()->setDropPreview(nullptr);
    QCOMPARE(scene.grab(), idle);
}

// ---- speed ----

void TestItemPainters::speedLabels_data()
{
    // Each row is source time and time on the track; the rate is the first divided by the second,
    // so S over 3 * S reads 0.33x. A source of 0 has no rate and is a held frame.
    QTest::addColumn<qint64>("source");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QString>("label");
    QTest::newRow("normal") << S << S << "Normal 1.00x";
    QTest::newRow("freeze frame") << qint64(0) << S << "Freeze Frame";
    QTest::newRow("twice as fast") << 2 * S << S << "Fast 2.00x";
    QTest::newRow("slow") << S << 3 * S << "Slow 0.33x";
}

void TestItemPainters::speedLabels()
{
    QFETCH(qint64, source);
    QFETCH(qint64, length);
    QFETCH(QString, label);
    QCOMPARE(QTLSpeedRateDelegate::speedLabel(source, length), label);
}

void TestItemPainters::speedStripSegmentsAndSeparators()
{
    PainterScene scene;
    QTLSpeedRateDelegate *painter = scene.blocks->speedRateDelegate();
    QCOMPARE(scene.view->speedRateEventFilter()->speedRateDelegate(), painter);
    QPalette pal = painter->palette();
    // Magenta is neither of the band colours, so a separator can be told from the strip by its
    // exact colour.
    pal.setColor(QPalette::Active, QPalette::LinkVisited, QColor(255, 0, 255)); // visible separators
    painter->setPalette(pal);
    // Normal 1 s, freeze 0.5 s, fast 1 s: list positions 0, 1, 1.5, 2.5 s.
    QMediaBlockChunk *clip = scene.add(S, 2500000, TLMediaVideo);
    clip->setFileDuration(3 * S);
    // Each pair is source time and time on the track. The sources add up to the 3 * S of the file
    // and the lengths to the 2500000 of the clip; at 100 px per second the segments start at 0,
    // 100 and 150 px.
    clip->speedRateController()->setSpeedList({{S, S}, {0, S / 2}, {2 * S, S}});
    const QRect c = scene.clipRect(clip);
    // Draws just the segments onto an empty canvas, reading the clip at the time of the call; the
    // second call thus shows the trimmed clip, still in the rectangle c measured before the trim.
    auto strip = [&]() {
        QImage canvas = transparentCanvas(scene.view->viewport()->width(), c.bottom() + 1);
        QPainter p(&canvas);
        painter->drawSpeedSegments(&p, optionAt(c), QModelIndex(), clip);
        return canvas;
    };
    QImage canvas = strip();
    const int y = c.top() + 10;
    // Beside the centred labels: the band of each segment by its kind.
    QCOMPARE(canvas.pixelColor(c.left() + 2, y), QColor(220, 142, 6)); // with source
    QCOMPARE(canvas.pixelColor(c.left() + 102, y), QColor(123, 78, 0)); // freeze frame
    QCOMPARE(canvas.pixelColor(c.left() + 152, y), QColor(220, 142, 6));
    QCOMPARE(qAlpha(canvas.pixel(c.left() + 2, c.top() + painter->barHeight())), 0); // 20 rows only
    // Separators before the second and third segments, never before the first.
    QCOMPARE(canvas.pixelColor(c.left() + 100, c.top() + 2), QColor(255, 0, 255));
    QCOMPARE(canvas.pixelColor(c.left() + 150, c.top() + 2), QColor(255, 0, 255));
    QVERIFY(canvas.pixelColor(c.left(), c.top() + 2) != QColor(255, 0, 255));
    // Trimmed into the freeze frame: its separator moves onto the clip's left edge.
    clip->setTrimLeft(1200000);
    // 2500000 less the 1200000 trimmed off leaves 1300000. The freeze frame started at 1000000,
    // before the cut, so its separator is held at the edge; the third segment starts at 1500000,
    // which is 300000 or 30 px into the clip.
    clip->setDuration(1300000);
    canvas = strip();
    QCOMPARE(canvas.pixelColor(c.left(), c.top() + 2), QColor(255, 0, 255));
    QCOMPARE(canvas.pixelColor(c.left() + 30, c.top() + 2), QColor(255, 0, 255)); // at 1.5 s
    // The selected segment is outlined exactly over its rectangle.
    clip->speedRateController()->setActivePoint(1600000);
    QImage outline = transparentCanvas(canvas.width(), canvas.height());
    {
        QPainter p(&outline);
        painter->drawSelectedSegment(&p, optionAt(c), QModelIndex(), clip);
    }
    // The active point 1600000 counts from the untrimmed start and falls into the third segment,
    // 1500000 to 2500000. Less the trim that is 300000 to 1300000, so 100 columns from 30 to 129.
    const QRect segment = painter->segmentRect(clip, painter->speedBarRect(c), 1600000);
    QCOMPARE(segment, QRect(QPoint(c.left() + 30, c.top()), QPoint(c.left() + 129, c.top() + 19)));
    QCOMPARE(outline.pixelColor(segment.topLeft()), QColor(255, 203, 45));
    QCOMPARE(outline.pixelColor(segment.bottomRight()), QColor(255, 203, 45));
    QCOMPARE(qAlpha(outline.pixel(segment.right() + 1, segment.top())), 0);
    QCOMPARE(qAlpha(outline.pixel(segment.center())), 0);
}

void TestItemPainters::speedLabelElidedToItsSegment()
{
    PainterScene scene;
    QTLSpeedRateDelegate *painter = scene.blocks->speedRateDelegate();
    QMediaBlockChunk *clip = scene.add(S, S, TLMediaVideo);
    clip->setFileDuration(2 * S);
    // Fast 4.00x over 40 px, then a long normal segment.
    clip->speedRateController()->setSpeedList({{1600000, 400000}, {S, 600000}});
    const QRect c = scene.clipRect(clip);
    const QRect segment = painter->segmentRect(clip, painter->speedBarRect(c), 0);
    QCOMPARE(segment.width(), 40);
    const QTLSpeedSegment fast{1600000, 400000};
    QCOMPARE(painter->labelRect(segment, fast), segment);
    // The text stays inside its segment; a wide segment shows the whole label.
    QImage canvas = transparentCanvas(c.right() + 20, c.bottom() + 1);
    {
        QPainter p(&canvas);
        painter->drawSegmentLabel(&p, segment, fast);
    }
    // Compared with an empty canvas, changedArea gives the bounds of what was drawn. With nothing
    // drawn its right would be -1 and pass, so the next check asks for text pixels; the tolerance
    // of 60 takes in their softened edges.
    QVERIFY(changedArea(canvas, transparentCanvas(canvas.width(), canvas.height())).right() <= segment.right());
    QVERIFY(countColour(canvas, segment, QColor(240, 240, 240), 60) > 0);
    const QRect wide(c.left(), c.top(), 400, 20);
    const QRect box = painter->labelRect(wide, fast);
    QVERIFY(box.width() < 400);
    QCOMPARE(box.left() - wide.left(), (400 - box.width()) / 2);
    QCOMPARE(painter->iconRect(box).right(), box.right());
}

void TestItemPainters::noStripWithoutSpeedChange()
{
    PainterScene scene;
    QMediaBlockChunk *clip = scene.add(S, 2 * S, TLMediaVideo);
    QVERIFY(!hasSpeedBar(clip)); // one segment at rate 1
    const QRect c = scene.clipRect(clip);
    const QImage image = scene.grab();
    QCOMPARE(countColour(image, c, QColor(220, 142, 6), 3), 0);
    // 4 * S of source in the clip's 2 * S is rate 2. The length on the track stays 2 * S, so the
    // rectangle measured above still fits.
    clip->speedRateController()->setSpeedList({{4 * S, 2 * S}});
    QVERIFY(hasSpeedBar(clip));
    QVERIFY(countColour(scene.grab(), c, QColor(220, 142, 6), 3) > 0);
}

// The name's place is found by difference: a grab without a name against one with it. Both are
// cropped to the clip, so the result counts from the clip's top and can be held directly against
// the height of the strip.
void TestItemPainters::nameBelowSpeedStrip()
{
    PainterScene scene;
    QMediaBlockChunk *clip = scene.add(S, 3 * S, TLMediaVideo, true, "");
    const QRect c = scene.clipRect(clip);
    // Where the name shows: what changes when the clip gets one.
    auto nameArea = [&]() {
        clip->setChunkName("");
        scene.view->viewport()->update();
        const QImage without = scene.grab();
        clip->setChunkName("Highway jam");
        scene.view->viewport()->update();
        return changedArea(scene.grab().copy(c), without.copy(c));
    };
    const QRect plain = nameArea();
    QVERIFY(!plain.isEmpty());
    clip->speedRateController()->setSpeedList({{6 * S, 3 * S}}); // Fast 2.00x
    QVERIFY(hasSpeedBar(clip));
    const QRect fast = nameArea();
    // Whole, and below the strip rather than under it.
    QVERIFY2(fast.top() >= scene.blocks->speedRateDelegate()->barHeight(),
             qPrintable(QStringLiteral("name top %1").arg(fast.top())));
    QCOMPARE(fast.height(), plain.height());
    QCOMPARE(fast.width(), plain.width());
}

// ---- transitions ----

void TestItemPainters::transitionBandRadius_data()
{
    // The radius asked for by the style and the one expected in the image: at 4 and 6 px of width
    // a band gets no more than 3, at 7 px a radius of 4 fits.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("expected");
    QTest::newRow("4 px wide, radius 4") << 4 << 4 << 3;
    QTest::newRow("6 px wide, radius 3") << 6 << 3 << 3;
    QTest::newRow("6 px wide, radius 4") << 6 << 4 << 3;
    QTest::newRow("7 px wide keeps 4") << 7 << 4 << 4;
}

void TestItemPainters::transitionBandRadius()
{
    QFETCH(int, width);
    QFETCH(int, radius);
    QFETCH(int, expected);
    PainterScene scene;
    QTransitionBridgeChunk bridge;
    QTransitionBlockChunk half;
    half.setBridgeChunk(&bridge);
    QTLBlockDrawStyle style;
    style.cornerRadius = radius;
    // A negative r asks for the painter's own band, any other value for a reference badge with
    // that corner radius, stretched over a canvas of the same size, so that the two can be
    // compared pixel by pixel.
    auto band = [&](int r) {
        QImage canvas = transparentCanvas(width, 35);
        QPainter p(&canvas);
        if (r < 0) {
            scene.blocks->transitionDelegate()->paintTransitionBody(&p, 0, 0, width - 1, 34, style, &half);
        } else {
            const QImage badge = makeBadgeImage(QRect(0, 0, 20, 20), r, 1, QColor(255, 255, 255, 120),
                                                Qt::transparent, QColor(30, 30, 25, 120), true);
            drawImageNinePatch(&p, canvas.rect(), &badge, true);
        }
        return canvas;
    };
    const QImage drawn = band(-1);
    QVERIFY(sameWithin(drawn, band(expected), 2));
    // A radius one larger has to fail, which shows that a tolerance of 2 is still narrow enough to
    // tell the radii apart.
    QVERIFY(!sameWithin(drawn, band(expected + 1), 2));
}

void TestItemPainters::transitionDropHintEdges_data()
{
    QTest::addColumn<int>("clipWidth");
    QTest::addColumn<int>("edge");
    // The edge is a fifth of the clip but at most 50 px: 300 / 5 would be 60 and is held to 50,
    // 200 / 5 gives 40.
    QTest::newRow("300 px clip: 50 px edges") << 300 << 50;
    QTest::newRow("200 px clip: a fifth, 40 px") << 200 << 40;
}

void TestItemPainters::transitionDropHintEdges()
{
    QFETCH(int, clipWidth);
    QFETCH(int, edge);
    PainterScene scene;
    QMediaBlockChunk *clip = scene.add(S, clipWidth * S / 100, TLMediaVideo);
    QMediaBlockChunk *sound = scene.add(S + clipWidth * S / 100, S, TLMediaAudio);
    QTLTransitionDelegate *painter = scene.blocks->transitionDelegate();
    const QTLBlockDrawStyle style;
    // Drawn over the clip's inner rectangle, as the clip painter does.
    auto hint = [&](QMediaBlockChunk *on) {
        QImage canvas = transparentCanvas(clipWidth - 2, 10);
        QPainter p(&canvas);
        painter->paintDropHint(&p, 0, 0, clipWidth - 3, 9, style, on);
        return canvas;
    };
    QCOMPARE(hintEdge(hint(clip), 5), 0); // no drag, no hint
    painter->setFlag(true);
    const QImage canvas = hint(clip);
    QVERIFY2(qAbs(hintEdge(canvas, 5) - edge) <= 1, qPrintable(QString::number(hintEdge(canvas, 5))));
    for (int x : {0, canvas.width() - 1}) {
        QVERIFY(near(canvas.pixelColor(x, 5), QColor(127, 127, 33)));
        // near() looks at red, green and blue only, so the opacity needs a check of its own.
        QVERIFY(qAlpha(canvas.pixel(x, 5)) > 240);
    }
    // An audio clip takes no transition.
    QCOMPARE(hintEdge(hint(sound), 5), 0);
}

void TestItemPainters::bridgeWhoseClipsNoLongerMeetIsNotDrawn()
{
    PainterScene scene;
    QMediaBlockChunk *left = scene.add(S, 2 * S, TLMediaVideo);
    QMediaBlockChunk *right = scene.add(3 * S, 2 * S, TLMediaVideo);
    QTransitionBridgeChunk *bridge = joinWithBridge(scene, left, right);
    QTLTransitionDelegate *painter = scene.blocks->transitionDelegate();
    // Paints both clips in track order onto one canvas. A bridge belongs to two clips, so this
    // also shows whether it gets painted twice.
    auto paintRow = [&]() {
        QImage canvas = transparentCanvas(scene.view->viewport()->width(), scene.view->viewport()->height());
        QPainter p(&canvas);
        for (QMediaBlockChunk *clip : {left, right})
            painter->paintClipTransitions(&p, optionAt(scene.clipRect(clip)), QTLBlockDrawStyle(), clip);
        return canvas;
    };
    // Drawn once, 50 px on each side of the cut, centred 35 px high.
    QImage canvas = paintRow();
    const int cut = scene.clipRect(right).left();
    const QRect drawn = changedArea(canvas, transparentCanvas(canvas.width(), canvas.height()));
    QCOMPARE(drawn.left(), cut - 50);
    QCOMPARE(drawn.right(), cut + 49);
    QCOMPARE(drawn.height(), 35);
    // Alpha 120 is a single layer; the same fill laid over itself would come to about 183, as 120
    // + 120 * (255 - 120) / 255.
    QCOMPARE(qAlpha(canvas.pixel(cut, drawn.center().y())), 120); // one layer of the fill
    // The right clip moved away: the bridge is not drawn.
    right->setStartTime(3 * S + S / 10);
    canvas = paintRow();
    QVERIFY(changedArea(canvas, transparentCanvas(canvas.width(), canvas.height())).isEmpty());
}

// A row of 20 px is lower than the 35 rows of a band. The band is cut to the row, while the
// thumbnail keeps its own height and reaches past it.
void TestItemPainters::bandsInALowRow()
{
    PainterScene scene;
    QMediaBlockChunk *left = scene.add(S, 2 * S, TLMediaVideo);
    QMediaBlockChunk *right = scene.add(3 * S, 2 * S, TLMediaVideo);
    QTransitionBridgeChunk *bridge = joinWithBridge(scene, left, right);
    QImage thumb(64, 32, QImage::Format_RGB32);
    thumb.fill(Qt::red);
    bridge->setThumbnail(thumb, false);
    QTLTransitionDelegate *painter = scene.blocks->transitionDelegate();
    const QRect low(QPoint(scene.clipRect(right).left(), 40), QPoint(scene.clipRect(right).right(), 59)); // 20 rows
    QImage canvas = transparentCanvas(900, 100);
    {
        QPainter p(&canvas);
        painter->paintClipTransitions(&p, optionAt(low), QTLBlockDrawStyle(), right);
    }
    const int cut = low.left();
    // 45 px left of the cut lies beyond the thumbnail, which reaches 25 px to each side, so this
    // column holds band only. Just the right clip was painted, yet its neighbour's half is there:
    // one clip draws the whole bridge.
    QCOMPARE(paintedRows(canvas, cut - 45), 20);
    // The thumbnail keeps its 25 rows: grey behind a red picture 50 px wide (64 x 25 / 32).
    int red = 0;
    for (int y = 0; y < canvas.height(); ++y)
        red += canvas.pixelColor(cut, y) == QColor(Qt::red);
    QCOMPARE(red, 25);

    // A transition dragged from the library: its preview band is 8 rows lower.
    QDragTransitionBridgeChunk drag;
    drag.setBridgeDuration(S);
    QTransitionBlockChunk *previewLeft = drag.transitionChunk(true);
    QTransitionBlockChunk *previewRight = drag.transitionChunk(false);
    previewLeft->setBridgeDuration(S / 2);
    previewLeft->setMediaChunk(left);
    previewRight->setBridgeDuration(S / 2);
    previewRight->setMediaChunk(right);
    right->transitionController()->setDragTransitionChunk(previewRight, true);
    canvas = transparentCanvas(900, 100);
    {
        QPainter p(&canvas);
        painter->paintTransitionHalf(&p, optionAt(low), QTLBlockDrawStyle(), previewRight);
    }
    // Starting 8 rows lower within the same 20 leaves 12, on both sides of the cut.
    QCOMPARE(paintedRows(canvas, cut - 45), 12);
    QCOMPARE(paintedRows(canvas, cut + 45), 12);
    QCOMPARE(canvas.pixelColor(cut, 50).red(), 40); // the preview fill, no thumbnail
    // drag is a local object, so the clip must let go of its half before the test returns.
    right->transitionController()->setDragTransitionChunk(nullptr, true);
}

// ---- opening and closing items ----

void TestItemPainters::gripLines_data()
{
    // The closing item needs one pixel less than the opening one: it has three lines at 8 px
    // against 9, and at 4 px it still has one where the opening item has none.
    QTest::addColumn<bool>("opening");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("lines");
    QTest::newRow("opening, 4 px: none") << true << 4 << 0;
    QTest::newRow("closing, 4 px: one") << false << 4 << 1;
    QTest::newRow("opening, 8 px: two") << true << 8 << 2;
    QTest::newRow("opening, 9 px: three") << true << 9 << 3;
    QTest::newRow("closing, 7 px: two") << false << 7 << 2;
    QTest::newRow("closing, 8 px: three") << false << 8 << 3;
    QTest::newRow("opening, 40 px: three") << true << 40 << 3;
}

void TestItemPainters::gripLines()
{
    QFETCH(bool, opening);
    QFETCH(int, width);
    QFETCH(int, lines);
    PainterScene scene;
    QMediaBlockChunk *clip = scene.add(S, 2 * S, TLMediaVideo);
    QEffectController *effects = clip->effectController();
    QEffectHeadTailChunk *item = opening ? effects->createHeadChunk(width * S / 100)
                                         : effects->createTailChunk(width * S / 100);
    const QRect c = scene.clipRect(clip);
    QImage canvas = transparentCanvas(c.right() + 10, c.bottom() + 1);
    {
        QPainter p(&canvas);
        scene.blocks->headTailDelegate()->paintEffectItem(&p, optionAt(c), QTLBlockDrawStyle(), item);
    }
    const QRect band = changedArea(canvas, transparentCanvas(canvas.width(), canvas.height()));
    QCOMPARE(band.width(), width);
    QCOMPARE(opening ? band.left() : band.right(), opening ? c.left() : c.right());
    QCOMPARE(band.height(), c.height());
    // Grip lines: opaque white, 6 rows centred in the band.
    const int y = c.top() + (c.bottom() - c.top() - 4) / 2;
    // For a clip 50 rows high y is top + (49 - 4) / 2 = top + 22, so rows 22 to 27 are white with
    // 22 rows free above and below. A column is taken for a line by its third row; the loop then
    // checks the first and last rows and the one below.
    int found = 0;
    for (int x = band.left(); x <= band.right(); ++x) {
        if (canvas.pixel(x, y + 2) == qRgba(255, 255, 255, 255)) {
            ++found;
            QCOMPARE(canvas.pixel(x, y), qRgba(255, 255, 255, 255));
            QCOMPARE(canvas.pixel(x, y + 5), qRgba(255, 255, 255, 255));
            QVERIFY(canvas.pixel(x, y + 6) != qRgba(255, 255, 255, 255));
        }
    }
    QCOMPARE(found, lines);
}

void TestItemPainters::clipItemsMatchTheirOwnLayers_data()
{
    // Widths in pixels, 0 for no item. The clip is 200 px wide, so 100 and 100 touch, while 150
    // and 120 share 70 px.
    QTest::addColumn<int>("opening");
    QTest::addColumn<int>("closing");
    QTest::addColumn<bool>("selected");
    QTest::newRow("both") << 30 << 50 << false;
    QTest::newRow("opening alone, selected") << 40 << 0 << true;
    QTest::newRow("closing alone") << 0 << 9 << false;
    QTest::newRow("meeting") << 100 << 100 << false;
    QTest::newRow("overlapping") << 150 << 120 << false;
}

// The opening and closing items of a clip, drawn together, give the pixels
// of drawing each item on its own, also after items of other sizes were drawn.
void TestItemPainters::clipItemsMatchTheirOwnLayers()
{
    QFETCH(int, opening);
    QFETCH(int, closing);
    QFETCH(bool, selected);
    PainterScene scene;
    QMediaBlockChunk *clip = scene.add(S, 2 * S, TLMediaText);
    QEffectController *effects = clip->effectController();
    QTLHeadTailDelegate *painter = scene.blocks->headTailDelegate();
    const QRect c = scene.clipRect(clip);
    QTLBlockDrawStyle style;
    style.cornerRadius = 4;
    // Brings the clip's items to the given widths and paints them together. A width of 0 has to
    // remove what the previous call left behind, or the rows with a single item would be painted
    // with two.
    auto paintWith = [&](int head, int tail) {
        for (bool side : {true, false}) {
            const int width = side ? head : tail;
            if (width > 0) {
                side ? effects->createHeadChunk(width * S / 100) : effects->createTailChunk(width * S / 100);
            } else if (QEffectHeadTailChunk *item = effects->headTailChunk(side)) {
                effects->removeHeadTailChunk(item);
                // Once removed from the controller the item is the caller's to delete.
                delete item;
            }
        }
        if (QEffectHeadTailChunk *item = effects->headTailChunk(true))
            item->setCheckState(selected ? 2 : 0);
        QImage canvas(c.right() + 10, c.bottom() + 1, QImage::Format_ARGB32_Premultiplied);
        // An opaque ground instead of the transparent canvas, so blending with what lies below
        // takes part in the comparison.
        canvas.fill(QColor(42, 49, 55));
        QPainter p(&canvas);
        painter->paintClipEffects(&p, optionAt(c), style, clip);
        return canvas;
    };
    paintWith(20, 20); // other sizes first
    // An opening item 5 px wider than wanted, drawn just before: an image kept from it and used
    // again for the final size would show up as a difference. With an opening of 0 this makes a 5
    // px item that the next call removes.
    paintWith(opening + 5, closing);
    const QImage together = paintWith(opening, closing);
    QImage apart(together.size(), QImage::Format_ARGB32_Premultiplied);
    apart.fill(QColor(42, 49, 55));
    {
        QPainter p(&apart);
        for (QEffectHeadTailChunk *item : {effects->headTailChunk(true), effects->headTailChunk(false)}) {
            if (item)
                painter->paintEffectItem(&p, optionAt(c), style, item);
        }
    }
    // Rules out that the two images agree because both are empty.
    QVERIFY(together.pixel(c.left() + 1, c.center().y()) != qRgb(42, 49, 55)
            || together.pixel(c.right() - 1, c.center().y()) != qRgb(42, 49, 55));
    QCOMPARE(together, apart);
}

void TestItemPainters::itemsHiddenDuringAResize()
{
    PainterScene scene;
    QMediaBlockChunk *selected = scene.add(S, 2 * S, TLMediaVideo);
    QMediaBlockChunk *other = scene.add(4 * S, 2 * S, TLMediaVideo);
    selected->effectController()->createHeadChunk(S / 2);
    other->effectController()->createTailChunk(S / 2);
    selected->setCheckState(2);
    const QImage shown = scene.grab();
    QTLHeadTailDelegate *painter = scene.blocks->headTailDelegate();
    painter->setResizeMode(true);
    const QImage resizing = scene.grab();
    const QRect gone = changedArea(shown, resizing);
    QVERIFY(!gone.isEmpty());
    QVERIFY(scene.clipRect(selected).contains(gone)); // the other clip keeps its item
    painter->setResizeMode(false);
    QCOMPARE(scene.grab(), shown);
    // While a text effect is dragged, text clips show drop hints and video clips do not.
    QMediaBlockChunk *text = scene.add(7 * S, 2 * S, TLMediaText);
    const QImage idle = scene.grab();
    painter->setDragMediaType(TLMediaText);
    const QRect hinted = changedArea(idle, scene.grab());
    QVERIFY(!hinted.isEmpty());
    QVERIFY(scene.clipRect(text).contains(hinted));
}

// ---- motion button ----

void TestItemPainters::motionButtonPlacement()
{
    PainterScene scene;
    scene.track->setHeight(80);
    scene.view->setRowHeight(scene.timeline->rowOfTrack(scene.track), 80);
    QMediaBlockChunk *clip = scene.add(S, 2 * S, TLMediaVideo);
    const QImage without = scene.grab();
    clip->motionController()->appendMotion(new QMotionBlockChunk);
    const QRect row = scene.rowRect(clip->ownerTrack());
    QCOMPARE(row.height(), 80);
    const QRect button = changedArea(without, scene.grab());
    // The 20 px button is centred in the row: (80 - 20) / 2 = 30 rows down, and 5 px in from the
    // clip's left edge.
    QCOMPARE(button, QRect(scene.clipRect(clip).left() + 5, row.top() + 30, 20, 20));
    QCOMPARE(scene.blocks->motionDelegate()->buttonRect(scene.clipRect(clip)), button);
    // Hidden motions show no button.
    static_cast<QMotionBlockChunk *>(clip->motionController()->motionAt(0))->setHidden(true);
    QCOMPARE(scene.grab(), without);
}

void TestItemPainters::motionButtonOnNarrowClips()
{
    PainterScene scene;
    QMediaBlockChunk *narrow = scene.add(S, 150000, TLMediaVideo); // 15 px
    QMediaBlockChunk *tiny = scene.add(2 * S, 40000, TLMediaVideo); // 4 px: the button would start past it
    const QImage without = scene.grab();
    narrow->motionController()->appendMotion(new QMotionBlockChunk);
    tiny->motionController()->appendMotion(new QMotionBlockChunk);
    const QImage with = scene.grab();
    const QRect n = scene.clipRect(narrow);
    const QRect cut = changedArea(without.copy(n), with.copy(n));
    // Measured within the crop: the button starts at column 5 and, on a clip of 15 px, must end by
    // column 14 instead of 24.
    QCOMPARE(cut.left(), 5);
    QVERIFY(cut.right() <= n.width() - 1 && cut.width() < 20);
    // The tiny clip lies right of the narrow one, so a button painted for it would push this edge
    // beyond n.right().
    QCOMPARE(changedArea(without, with).right(), n.right());
}

void TestItemPainters::motionCountText()
{
    PainterScene scene;
    QMediaBlockChunk *clip = scene.add(S, 2 * S, TLMediaVideo);
    for (int i = 0; i < 3; ++i)
        clip->motionController()->appendMotion(new QMotionBlockChunk);
    QTLMotionDelegate *painter = scene.blocks->motionDelegate();
    const QRect button = painter->buttonRect(scene.clipRect(clip));
    const QImage counted = scene.grab().copy(button);
    painter->setShowCount(0);
    const QImage bare = scene.grab().copy(button);
    QVERIFY(counted != bare);
    QCOMPARE(countColour(bare, bare.rect(), QColor(100, 255, 100), 40), 0);
    // The count is the letter f and the number of motions, centred in the count colour.
    QImage expected(bare.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(painter->font());
        p.setPen(QColor(100, 255, 100));
        p.drawText(expected.rect(), Qt::AlignCenter, QStringLiteral("f3"));
    }
    // The strokes of the text (nearly opaque) fall on the same pixels.
    int strokes = 0;
    for (int y = 0; y < bare.height(); ++y)
        for (int x = 0; x < bare.width(); ++x) {
            // Three kinds of pixels: nearly opaque text must have the count colour, pixels the
            // text does not touch must equal the bare button, and those in between, the softened
            // edges, are left out because they blend with the button below.
            const bool inText = qAlpha(expected.pixel(x, y)) > 200;
            strokes += inText;
            if (inText)
                QVERIFY(near(counted.pixelColor(x, y), QColor(100, 255, 100), 40));
            else if (qAlpha(expected.pixel(x, y)) == 0)
                QCOMPARE(counted.pixel(x, y), bare.pixel(x, y));
        }
    // Without this a text that drew no strokes would pass the loop unseen.
    QVERIFY(strokes > 5);
}

// ---- all together ----

void TestItemPainters::screenshotOfClipsWithEveryItem()
{
    // The EngineWaveform of the audio test needs ffmpeg; here a steady synthetic level does.
    PainterScene scene(QSize(1100, 330), 100);
    QTrackManager *manager = scene.timeline->trackManager(false);
    manager->mediaDataRefresh()->setCreator(new SyntheticCreator(0, [](qint64 t) {
        return float(0.35 + 0.3 * std::fabs(std::sin(double(t) / 170000.0)));
    }), true);
    const QImage frame = gradientThumbnail(QImage::Format_RGB32);
    // Only appended here; scene.track still points to the lower track, which add() drops on.
    QTrackItemChunk *top = scene.timeline->appendTrack();
    // Lower track: a video clip with sound, fades and keyframes, a transition to a second clip with a speed change.
    QMediaBlockChunk *video = scene.add(S / 2, 3 * S, TLMediaVideo, true, "Beach.mp4");
    video->setThumbnail(frame, false);
    video->audioController()->setFadeIn(S / 2);
    video->audioController()->setFadeOut(S);
    video->audioController()->setFadeHandlesShown(true);
    addKeyframe(video, S / 2, 1);
    addKeyframe(video, S, 1);
    addKeyframe(video, 2 * S, 2)->setCheckState(2);
    // Starts at 3.5 s, exactly where the first clip ends (0.5 s plus 3 s); a bridge is drawn only
    // between clips that meet.
    QMediaBlockChunk *fast = scene.add(3 * S + S / 2, 3 * S, TLMediaVideo, true, "Waves.mp4");
    fast->setThumbnail(frame, false);
    fast->setFileDuration(4 * S);
    // The lengths add up to the clip's 3 * S and the sources to the 4 * S set as file duration.
    // The second segment, with no source, gives the freeze frame colour checked at the end.
    fast->speedRateController()->setSpeedList({{S, S}, {0, S / 2}, {2 * S, S}, {S, S / 2}});
    QTLTransitionManager *transitions = scene.view->transitionManager();
    QTransitionBridgeChunk *bridge = transitions->createBridge();
    transitions->attachTransitionToBridge(bridge, transitions->createTransition(video, S / 2, 0, false));
    transitions->attachTransitionToBridge(bridge, transitions->createTransition(fast, S / 2, 0, true));
    transitions->addBridge(bridge);
    QImage thumb(48, 27, QImage::Format_RGB32);
    thumb.fill(QColor(200, 60, 120));
    bridge->setThumbnail(thumb, false);
    for (int i = 0; i < 3; ++i)
        video->motionController()->appendMotion(new QMotionBlockChunk);
    // Upper track: a text clip with opening and closing items, and music.
    scene.track = top;
    QMediaBlockChunk *text = scene.add(S, 4 * S, TLMediaText, false, "Title");
    text->effectController()->createHeadChunk(S / 2);
    text->effectController()->createTailChunk(S * 3 / 4)->setCheckState(2);
    QMediaBlockChunk *music = scene.add(6 * S, 4 * S, TLMediaAudio, true, "Song.mp3");
    music->audioController()->setVolume(0.7);
    music->audioController()->setFadeOut(2 * S);
    for (QMediaBlockChunk *clip : {video, fast, music}) {
        // Painting is what asks for the points, so the grab has to come before the refresh object
        // is fetched and waited for.
        scene.grab();
        QBaseAudioRefreshObject *wave = clip->audioController()->audioRefreshObject();
        QVERIFY(wave);
        QTRY_VERIFY_WITH_TIMEOUT(!wave->isRunning() && wave->computedCount() == wave->pointCount(), 10000);
    }
    const QImage shot = scene.timeline->grab().toImage();
    QVERIFY(shot.save(QStringLiteral("/tmp/painters_screenshot.png")));
    // Every painter left its colour: waveform, speed strip, keyframe links, motion count.
    const QImage view = scene.grab();
    // The checks use the grab of the track area, not the screenshot: clipRect() counts from the
    // viewport, whereas the shot takes in the whole timeline widget.
    QVERIFY(countColour(view, scene.clipRect(music), QColor(53, 167, 149), 3) > 100);
    QVERIFY(countColour(view, scene.clipRect(fast), QColor(220, 142, 6), 3) > 100);
    QVERIFY(countColour(view, scene.clipRect(fast), QColor(123, 78, 0), 3) > 20);
    QVERIFY(countColour(view, scene.clipRect(video), QColor(100, 255, 100), 60) > 0);
    QVERIFY(countColour(view, scene.clipRect(text), QColor(255, 255, 255), 0) > 0); // grip lines
}

// QTEST_MAIN creates the application object that widgets and fonts need before the tests run. The
// class is declared in a .cpp file, so the code moc generates for it must be included below.
QTEST_MAIN(TestItemPainters)
#include "tst_item_painters.moc"
