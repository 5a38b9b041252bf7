// Combined clips: the geometry mapping of inner clips through their container, the container's
// settings object and the editing bridge of the inner timeline.
#include "engine/QCombinedEditor.h"
#include "engine/QCombinedGeometry.h"
#include "engine/QCombinedMediaManager.h"
#include "engine/QMediaSettingClasses.h"
#include "engine/QWatermarkMotionManager.h"
#include "tests/engine/TimelineFixture.h"
#include "timeline/model/QTLCombinedData.h"

#include <QtTest>

// Checks the arithmetic that places an inner clip relative to its combined container, the settings
// object of that container, and the editor that works on the inner timeline. The mapping tests
// build a container record with a position, size and angle, map a value into it, and compare the
// result with worked numbers or map it out again. The later tests build blocks with inner clips
// and follow container changes and the editor's snapshot through them. Positions and sizes are
// shares of the canvas, so a turned container also needs the canvas size in pixels.
class TestCombinedText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mapsIntoTheContainer_data();
    void mapsIntoTheContainer();
    void mappingOutUndoesMappingIn_data();
    void mappingOutUndoesMappingIn();
    void textScalesFollowTheContainer();
    void refusedMappingsChangeNothing();
    void containerSettings();
    void innerOverlaysFollowTheContainer();
    void editorRestoresTheInnerTracks();
    void cancelWithoutBlock();
};

namespace {

QVideoSettingData container(double x, double y, double w, double h, int angle)
{
    QVideoSettingData p;
    p.xpos = x;
    p.ypos = y;
    p.width = w;
    p.height = h;
    p.angle = angle;
    return p;
}

// An absolute tolerance, because QCOMPARE on doubles compares relative to the values and fails
// when one side is 0 and the other a tiny remainder, as can happen in the row "turned 180".
bool near(double a, double b) { return qAbs(a - b) < 1e-9; }

// The inner clips of a combined clip (the inner timeline adds empty tracks of its own).
QList<QMediaBlockChunk *> innerClips(QMediaBlockChunk *block)
{
    QList<QMediaBlockChunk *> out;
    for (QTreeNode *track : block->combinedData()->rootNode()->children())
        for (QTreeNode *item : track->children())
            if (auto *c = dynamic_cast<QMediaBlockChunk *>(item))
                out << c;
    return out;
}

} // namespace

void TestCombinedText::initTestCase()
{
    vlEngineInit(-1);
    registerMediaInfoType();
}

void TestCombinedText::mapsIntoTheContainer_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("wantX");
    QTest::addColumn<double>("wantY");
    QTest::addColumn<int>("wantAngle");
    // Container at (0.1, 0.2), half the canvas, on 1920 x 1080.
    QTest::newRow("not turned") << 0 << 0.2 << 0.4 << 0.2 << 0.4 << 0;
    // Halved by the container, the offset 0.2 is 0.1 canvas widths, or 192 of 1920 px. The quarter
    // turn moves these pixels from x to y, where they are 192 / 1080, about 0.178, so y ends near
    // 0.378 and x stays at 0.1.
    QTest::newRow("turned 90") << 90 << 0.2 << 0.0 << 0.1 << 0.2 + 0.1 * 1920 / 1080 << 90;
    // (0.1, 0) of the container is 192 px to the right; half a turn puts it 192 px to the left.
    QTest::newRow("turned 180") << 180 << 0.2 << 0.0 << 0.1 - 0.1 << 0.2 << 180;
    // Here the offset runs along y: 0.2 halved is 108 of 1080 px, which the turn moves to x as 108
    // / 1920, or 0.05625, giving 0.15625.
    QTest::newRow("turned 270 (y offset)") << 270 << 0.0 << 0.2 << 0.1 + 0.1 * 1080 / 1920 << 0.2 << 270;
}

void TestCombinedText::mapsIntoTheContainer()
{
    QFETCH(int, angle);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, wantX);
    QFETCH(double, wantY);
    QFETCH(int, wantAngle);
    const QVideoSettingData p = container(0.1, 0.2, 0.5, 0.5, angle);
    QVideoSettingData v;
    v.xpos = x;
    v.ypos = y;
    v.width = v.height = 1.0;
    v.scale_x = v.scale_y = 100.0;
    QVERIFY(combineParentVideoTransform(&v, &p, 1920, 1080));
    QVERIFY2(near(v.xpos, wantX), qPrintable(QString::number(v.xpos)));
    QVERIFY2(near(v.ypos, wantY), qPrintable(QString::number(v.ypos)));
    QCOMPARE(v.angle, wantAngle);
    QVERIFY(near(v.width, 0.5) && near(v.height, 0.5));
}

void TestCombinedText::mappingOutUndoesMappingIn_data()
{
    QTest::addColumn<int>("parentAngle");
    QTest::addColumn<int>("angle");
    QTest::addColumn<bool>("text");
    QTest::newRow("picture, container level") << 0 << 30 << false;
    // 90 + 300 is 390, so the sum passes a full turn on the way in, and the original 300 must
    // still come back; 215 + 200 in the next row does the same.
    QTest::newRow("picture, container turned 90") << 90 << 300 << false;
    QTest::newRow("picture, container turned 215") << 215 << 200 << false;
    QTest::newRow("text, container turned 45") << 45 << 10 << true;
}

void TestCombinedText::mappingOutUndoesMappingIn()
{
    QFETCH(int, parentAngle);
    QFETCH(int, angle);
    QFETCH(bool, text);
    const QVideoSettingData p = container(-0.15, 0.3, 0.6, 0.4, parentAngle);
    QCombinedGeometryTuple t;
    t.angle = angle;
    t.x = 0.23;
    t.y = -0.31;
    t.width = 0.7;
    t.height = 0.2;
    t.text = text;
    const QCombinedGeometryTuple start = t;
    QVERIFY(mapIntoParent(&t, &p, 1280, 720));
    // Without this check, two functions that did nothing would pass the round trip.
    QVERIFY(!near(t.x, start.x));
    QVERIFY(mapOutOfParent(&t, &p, 1280, 720));
    QVERIFY(near(t.x, start.x) && near(t.y, start.y));
    QCOMPARE(t.angle, angle % 360);
    QVERIFY(near(t.width, start.width) && near(t.height, start.height));
    QVERIFY(near(t.scaleW, 100.0) && near(t.scaleH, 100.0));
}

void TestCombinedText::textScalesFollowTheContainer()
{
    const QVideoSettingData p = container(0, 0, 0.8, 0.4, 0);
    QTextSettingData r;
    r.scale_x = r.scale_y = 1.0;
    r.box_width = 0.3;
    r.box_height = 0.1;
    r.scale_pending = true;
    QTextSettingData kept = r;
    QVERIFY(combineParentTextTransform(&kept, &p, 1280, 720));
    // With scale_pending set, both axes take the same factor: 0.4, the container's height share
    // and also the smaller of 0.8 and 0.4. The box keeps its size.
    QVERIFY(near(kept.scale_x, 0.4) && near(kept.scale_y, 0.4));
    QVERIFY(near(kept.box_width, 0.3) && near(kept.box_height, 0.1));

    r.scale_pending = false;
    QVERIFY(combineParentTextTransform(&r, &p, 1280, 720));
    // Without the flag each axis follows its own side of the container, 0.8 and 0.4, and mapping
    // out undoes the same factors to reach 1.0 again.
    QVERIFY(near(r.scale_x, 0.8) && near(r.scale_y, 0.4));
    QVERIFY(separateParentTextTransform(&r, &p, 1280, 720));
    QVERIFY(near(r.scale_x, 1.0) && near(r.scale_y, 1.0));
}

void TestCombinedText::refusedMappingsChangeNothing()
{
    QTextSettingData r;
    r.xpos = 0.3;
    const QTextSettingData before = r;
    QVideoSettingData p = container(0.1, 0.1, 0.5, 0.5, 0);
    QVERIFY(!combineParentTextTransform(&r, &p, 1920, 0));
    QVERIFY(!separateParentTextTransform(&r, &p, 0, 1080));
    QCOMPARE(r.xpos, before.xpos);
    QCOMPARE(r.scale_x, before.scale_x);
    QVERIFY(!combineParentTextTransform(nullptr, &p, 1920, 1080));
    QVERIFY(!combineParentTextTransform(&r, nullptr, 1920, 1080));

    // A container of no width cannot be mapped out of; a turned one needs a canvas.
    QCombinedGeometryTuple t;
    t.x = 0.4;
    p.width = 0.0;
    // Undoing the container's scale means dividing by its width, so 0 has to be refused before t
    // is touched; a half-done mapping would leave t neither inside nor outside.
    QVERIFY(!mapOutOfParent(&t, &p, 1920, 1080));
    QCOMPARE(t.x, 0.4);
    p = container(0.1, 0.1, 0.5, 0.5, 90);
    QVERIFY(!mapIntoParent(&t, &p, 0, 0));
    QCOMPARE(t.x, 0.4);
    QVERIFY(!mapIntoParent(nullptr, &p, 10, 10));
}

void TestCombinedText::containerSettings()
{
    QTextCombinedSetting s;
    QVERIFY(s.watermarkMotionManager()); // made with the object
    QBaseCombinedMediaManager *m = s.combinedMediaManager();
    QVERIFY(dynamic_cast<QTextCombinedMediaManager *>(m));
    // Repeated calls return the same manager, so a caller may keep the pointer while s lives.
    QCOMPARE(s.combinedMediaManager(), m);

    QBaseMediaInfo empty;
    QVERIFY(!s.initFromMediaInfo(empty));

    QBaseMediaInfo info;
    info.setVideoData(container(0.1, 0.2, 0.3, 0.4, 0));
    info.setVideoData(container(0.5, 0.5, 1, 1, 0), true);
    QVERIFY(s.initFromMediaInfo(info));
    QVideoSettingData out;
    QVERIFY(s.videoSetting(out));
    QCOMPARE(out.width, 0.3);
    QVERIFY(s.videoSetting(out, true));
    QCOMPARE(out.xpos, 0.5);
}

void TestCombinedText::innerOverlaysFollowTheContainer()
{
    QMediaBlockChunk block;
    block.setMediaType(TLMediaCombined);
    block.setDuration(4000000);
    QTextCombinedSetting outer;
    block.setMediaSettings(&outer);
    QCombinerTrackManger inner;
    inner.setMediaChunk(&block);
    QMediaBlockChunk *clip = inner.addCombinedClip(TLMediaPhoto, 4000000, 0, 100, 0);
    QVERIFY(clip);
    QVERIFY(inner.isValidCombined());
    QTLImageSetting picture;
    clip->setMediaSettings(&picture);
    picture.setBlockChunk(clip);
    picture.ensureWatermarkMotionManager();
    outer.setBlockChunk(&block);

    outer.setVideoSetting(container(0.25, 0, 0.5, 0.5, 0));
    QVideoSettingData seen;
    QVERIFY(picture.watermarkMotionManager()->parentRecord(seen));
    QCOMPARE(seen.xpos, 0.25);
    // A second move shows that the overlay's manager follows the container's present record and
    // does not stay with the position from the first call.
    outer.setVideoSetting(container(-0.25, 0, 0.5, 0.5, 0));
    QVERIFY(picture.watermarkMotionManager()->parentRecord(seen));
    QCOMPARE(seen.xpos, -0.25);

    // The block is declared first and so destroyed last, after both settings objects; clearing the
    // pointers keeps the block and its clip from referring to objects that are gone.
    clip->setMediaSettings(nullptr);
    block.setMediaSettings(nullptr);
}

void TestCombinedText::editorRestoresTheInnerTracks()
{
    TimelineFixture main(320, 180);
    QTrackItemChunk *track = main.addTrack();
    QBaseMediaInfo info;
    info.mType = 15;
    info.mHasVideo = true;
    info.setVideoData(container(0, 0, 1, 1, 0));
    QMediaBlockChunk *block = TimelineFixture::makeClip(info, TLMediaCombined, 0, 4000000, 0, 4000000);
    block->setHasVideo(true);
    {
        QCombinerTrackManger inner;
        inner.setMediaChunk(block);
        // 25 and 50 are percent of 4000000, so the clip starts at 1000000, the value the restored
        // clip is checked against.
        inner.addCombinedClip(TLMediaPhoto, 4000000, 25, 50, 0);
    }
    main.tracks->addBlockChunk(track, block);

    QGMTimeLineWgt innerTimeline;
    QCombinedEditor editor;
    editor.setTimeline(&innerTimeline);
    QVERIFY(!editor.editedBlock());
    // The editor receives a raw pointer to main's manager and shares its player, so main is
    // declared first and outlives the editor. This call also takes the snapshot that restoreEdit
    // relies on.
    editor.setEditBlock(main.manager.get(), block);
    QCOMPARE(editor.editedBlock(), block);
    QVERIFY(editor.hasSnapshot());
    QVERIFY(editor.playManager()->isShared());
    QCOMPARE(editor.playManager()->player(), main.manager->player());

    // The user empties the inner timeline, then asks for the state at the start back.
    QCOMPARE(innerClips(block).size(), 1);
    block->combinedData()->clear();
    QCOMPARE(innerClips(block).size(), 0);
    editor.restoreEdit();
    const QList<QMediaBlockChunk *> back = innerClips(block);
    QCOMPARE(back.size(), 1);
    QCOMPARE(back.first()->startTime(), qint64(1000000));
    QCOMPARE(back.first()->ownerChunk(), block);
    // Restoring keeps the snapshot, so another restore remains possible; finishEdit is what drops
    // it, leaving the current clips in place.
    QVERIFY(editor.hasSnapshot());

    editor.finishEdit();
    QVERIFY(!editor.hasSnapshot());
    QCOMPARE(innerClips(block).size(), 1);
}

void TestCombinedText::cancelWithoutBlock()
{
    TimelineFixture main(320, 180);
    QMediaFormatInfo f = main.manager->mediaFormatInfo();
    QGMTimeLineWgt innerTimeline;
    QCombinedEditor editor;
    editor.setTimeline(&innerTimeline);
    // Editing nothing only shares the engine; cancelling answers false and copies the format.
    editor.setEditBlock(main.manager.get(), nullptr);
    QVERIFY(!editor.hasSnapshot());
    // The new width is set on the editor's manager, so finding 640 in main's manager afterwards
    // shows that the format was copied even though cancelEdit returned false.
    f.width = 640;
    editor.playManager()->setMediaFormatInfo(f);
    QVERIFY(!editor.cancelEdit());
    QCOMPARE(main.manager->mediaFormatInfo().width, 640);
}

QTEST_MAIN(TestCombinedText)
#include "tst_combined_text.moc"
