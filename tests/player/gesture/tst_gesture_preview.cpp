// The transform handles over the editor's real preview: pointer and keys on the overlay of the edit
// window that a timeline play widget keeps over its picture, with picture and text clips on a real
// timeline whose play manager builds the preview composition. Each drag is checked in the clip's
// settings records, in the rendered frame and on the undo stack.
#include "GesturePreviewFixture.h"

#include "engine/QKeyframingMotions.h"
#include "timeline/edit/QTLKeyframeEventFilter.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QTrackView.h"
#include "tests/vidloom/MediaSamples.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

constexpr double kEps = 1e-9;

// The picture clip: 100 x 54 overlay pixels with its top-left at (70, 81), centre (120, 108).
constexpr double kCx = -0.2, kCy = -0.02, kW = 0.25, kH = 0.24;
const QPoint kBody(95, 100);
const QPoint kBottomRight(170, 135);
const QPoint kLeftMiddle(70, 108);
const QPoint kRotateHandle(135, 108);

bool near(double a, double b) { return qAbs(a - b) < kEps; }

// Pixels of a yellow or red guide line in a column of the overlay (the handles' orange is neither).
int guidePixels(const QImage &img, int x)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const QColor c = img.pixelColor(x, y);
        n += c.alpha() > 240 && c.red() > 240 && c.blue() < 20 && (c.green() > 240 || c.green() < 20);
    }
    return n;
}

} // namespace

class TestGesturePreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(-1);
        registerMediaInfoType();
        m_red = m_dir.filePath(QStringLiteral("red.png"));
        QVERIFY(samples::make(m_red, {"-f", "lavfi", "-i", "color=c=red:s=80x60", "-frames:v", "1"}));
    }

    void init()
    {
        m_fx = std::make_unique<GesturePreviewFixture>();
        m_track = m_fx->addTrack();
        m_clip = m_fx->addPicture(m_track, m_red, kCx, kCy, kW, kH, [](QVideoSettingData &v) { v.gestureAngle = 30; });
        m_fx->showPreview();
    }

    void cleanup()
    {
        m_fx.reset();
        m_clip = nullptr;
    }

    void bodyDragMovesThePictureInOneUndoStep()
    {
        const QRect before = m_fx->frame().redBox();
        QCOMPARE(before, QRect(140, 162, 200, 108)); // in project pixels
        QSignalSpy paused(&m_fx->subject, &QBaseGestureSubject::emitOpeareteChange);

        m_fx->drag(kBody, kBody + QPoint(16, 20));

        // The press picked the clip and selected it on the timeline.
        QCOMPARE(m_clip->checkState(), 2);
        const QVideoSettingData v = GesturePreviewFixture::video(m_clip);
        QVERIFY(near(v.xpos, kCx + 16.0 / 400));
        QVERIFY(near(v.ypos, kCy + 20.0 / 225));
        QVERIFY(near(v.width, kW) && near(v.height, kH));
        QCOMPARE(v.gestureAngle, 0); // a drag stores no gesture angle
        QCOMPARE(paused.count(), 30);
        QCOMPARE(m_fx->frame().redBox(), before.translated(32, 40));

        // Thirty moves, one undo step.
        QCOMPARE(m_fx->stack.count(), 1);
        QCOMPARE(m_fx->stack.text(0), QStringLiteral("QGestrue Undo Commans"));
        m_fx->stack.undo();
        QVERIFY(near(GesturePreviewFixture::video(m_clip).xpos, kCx));
        QVERIFY(near(GesturePreviewFixture::video(m_clip).ypos, kCy));
        QCOMPARE(m_fx->frame().redBox(), before);
        // The frame on the preview follows the undo.
        QVERIFY(near(m_fx->manager()->selectedItems().value(0).setting.x, 0.175));
        m_fx->stack.redo();
        QVERIFY(near(GesturePreviewFixture::video(m_clip).xpos, kCx + 16.0 / 400));
        QCOMPARE(m_fx->frame().redBox(), before.translated(32, 40));
    }

    void cornerResizeKeepsTheAspect()
    {
        // Bottom-right by (+40, +10): the width's ratio 1.4 wins, the top-left corner stays.
        m_fx->drag(kBottomRight, kBottomRight + QPoint(40, 10));
        const QVideoSettingData v = GesturePreviewFixture::video(m_clip);
        QVERIFY2(near(v.width, 140.0 / 400), qPrintable(QString::number(v.width * 400)));
        QVERIFY2(near(v.height, 54 * 1.4 / 225), qPrintable(QString::number(v.height * 225)));
        QVERIFY(near(v.xpos - v.width / 2, kCx - kW / 2));
        QVERIFY(near(v.ypos - v.height / 2, kCy - kH / 2));
        QVERIFY(!v.mirror && !v.vFlip);
        const QRect box = m_fx->frame().redBox();
        QCOMPARE(box.topLeft(), QPoint(140, 162));
        QVERIFY(qAbs(box.width() - 280) <= 1 && qAbs(box.height() - 151) <= 1);
        QCOMPARE(m_fx->stack.count(), 1);
    }

    void crossedEdgeFlipsAndUndoRestoresTheFlip()
    {
        // The left edge dragged 150 pixels right passes the right edge: a 50-pixel frame from the old
        // right edge on, mirrored.
        m_fx->drag(kLeftMiddle, kLeftMiddle + QPoint(150, 0));
        QVideoSettingData v = GesturePreviewFixture::video(m_clip);
        QVERIFY(v.mirror);
        QVERIFY(!v.vFlip);
        QVERIFY(near(v.width, 50.0 / 400));
        QVERIFY(near(v.xpos - v.width / 2 + 0.5, 170.0 / 400));
        QCOMPARE(m_fx->frame().redBox(), QRect(340, 162, 100, 108));

        m_fx->stack.undo();
        v = GesturePreviewFixture::video(m_clip);
        QVERIFY(!v.mirror);
        QVERIFY(near(v.width, kW) && near(v.xpos, kCx));
        m_fx->stack.redo();
        v = GesturePreviewFixture::video(m_clip);
        QVERIFY(v.mirror);
        QVERIFY(near(v.width, 50.0 / 400));
    }

    void rotateHandleTurnsThePicture()
    {
        // From straight right of the centre to straight below it: a quarter turn clockwise.
        const QPoint centre(120, 108);
        m_fx->press(kRotateHandle);
        for (int i = 1; i <= 10; ++i) {
            const double a = 1.5707963 * i / 10;
            m_fx->moveTo(centre + QPoint(int(std::lround(15 * std::cos(a))), int(std::lround(15 * std::sin(a)))));
        }
        m_fx->release(centre + QPoint(0, 15));
        const QVideoSettingData v = GesturePreviewFixture::video(m_clip);
        QCOMPARE(v.angle, 90);
        QVERIFY(near(v.xpos, kCx) && near(v.width, kW));
        // The 200 x 108 box now stands upright about the same centre.
        const QRect box = m_fx->frame().redBox();
        QVERIFY2(qAbs(box.width() - 108) <= 2 && qAbs(box.height() - 200) <= 2,
                 qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
        QVERIFY(qAbs(box.center().x() - 240) <= 1 && qAbs(box.center().y() - 216) <= 1);
        m_fx->stack.undo();
        QCOMPARE(GesturePreviewFixture::video(m_clip).angle, 0);
    }

    void snapsToTheCanvasEdgeUnlessCtrlIsHeld_data()
    {
        QTest::addColumn<bool>("ctrl");
        QTest::newRow("snapping") << false;
        QTest::newRow("Ctrl held") << true;
    }
    void snapsToTheCanvasEdgeUnlessCtrlIsHeld()
    {
        QFETCH(bool, ctrl);
        const Qt::KeyboardModifiers mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
        // As X reports them: the state before the key, which Qt's key event turns into the state after it.
        if (ctrl)
            QTest::keyPress(m_fx->overlay(), Qt::Key_Control, Qt::NoModifier);
        // The left edge ends 6 pixels right of the canvas's left edge.
        m_fx->drag(kBody, kBody + QPoint(-64, 20), 30, mods, false);
        const QImage during = m_fx->overlay()->grab().toImage();
        m_fx->release(kBody + QPoint(-64, 20), mods);
        if (ctrl)
            QTest::keyRelease(m_fx->overlay(), Qt::Key_Control, Qt::ControlModifier);

        const QVideoSettingData v = GesturePreviewFixture::video(m_clip);
        const double left = v.xpos - v.width / 2 + 0.5;
        // A snap lands on the guide to the 1e-7 steps in which offsets are compared.
        QVERIFY2(qAbs(left - (ctrl ? 6.0 / 400 : 0.0)) < 1e-6, qPrintable(QString::number(left * 400)));
        QVERIFY(near(v.ypos, kCy + 20.0 / 225));
        // The guide line on the canvas edge is drawn only while snapping.
        QCOMPARE(guidePixels(during, 0) == m_fx->overlay()->height(), !ctrl);
        QCOMPARE(guidePixels(during, 0) == 0, ctrl);
        QCOMPARE(guidePixels(during, 6), 0);

        // Released Ctrl snaps again at the next drag.
        m_fx->drag(kBody + QPoint(-64, 20), kBody + QPoint(-62, 20));
        QVERIFY(qAbs(GesturePreviewFixture::video(m_clip).xpos - kW / 2 + 0.5) < 1e-6);
    }

    void arrowKeysMoveOneProjectPixel()
    {
        // A click without a move selects the clip; the arrows then move it by project pixels (half an
        // overlay pixel here) and merge into one undo step with the click.
        m_fx->press(kBody);
        m_fx->release(kBody);
        QTest::keyClick(m_fx->overlay(), Qt::Key_Right);
        QTest::keyClick(m_fx->overlay(), Qt::Key_Right);
        QTest::keyClick(m_fx->overlay(), Qt::Key_Right);
        QTest::keyClick(m_fx->overlay(), Qt::Key_Down);
        QTest::keyClick(m_fx->overlay(), Qt::Key_Up);
        QTest::keyClick(m_fx->overlay(), Qt::Key_Up);
        QTest::keyClick(m_fx->overlay(), Qt::Key_Left);
        QVideoSettingData v = GesturePreviewFixture::video(m_clip);
        QVERIFY(near(v.xpos, kCx + 2.0 / 800));
        QVERIFY(near(v.ypos, kCy - 1.0 / 450));
        QCOMPARE(m_fx->frame().redBox(), QRect(142, 161, 200, 108));
        QCOMPARE(m_fx->stack.count(), 1);

        // Until the next press the step is the parent of what the timeline records meanwhile: a track
        // inserted now goes and comes back with it.
        const int tracks = m_fx->timeline.tracks->trackCount();
        {
            QGMTLUndoGroup group(m_fx->timeline.timeline->undoManager(), QStringLiteral("Insert Track"));
            m_fx->addTrack();
        }
        QCOMPARE(m_fx->timeline.tracks->trackCount(), tracks + 1);
        while (m_fx->stack.canUndo())
            m_fx->stack.undo();
        QVERIFY(near(GesturePreviewFixture::video(m_clip).xpos, kCx));
        QCOMPARE(m_fx->timeline.tracks->trackCount(), tracks);
        while (m_fx->stack.canRedo())
            m_fx->stack.redo();
        QCOMPARE(m_fx->timeline.tracks->trackCount(), tracks + 1);
        QVERIFY(near(GesturePreviewFixture::video(m_clip).xpos, kCx + 2.0 / 800));
    }

    void formatChangeDuringADragRefitsTheOverlay()
    {
        m_fx->press(kBody);
        m_fx->moveTo(kBody + QPoint(8, 10));
        QMediaFormatInfo format;
        format.width = 800;
        format.height = 600;
        m_fx->timeline.manager->setMediaFormatInfo(format);
        QCOMPARE(m_fx->overlay()->geometry(), QRect(50, 0, 300, 225));
        QCOMPARE(m_fx->manager()->canvasResolution(), QSize(800, 600));
        // The drag goes on from the same press point, measured on the new overlay.
        m_fx->moveTo(kBody + QPoint(40, 20));
        m_fx->release(kBody + QPoint(40, 20));
        const QVideoSettingData v = GesturePreviewFixture::video(m_clip);
        QVERIFY2(near(v.xpos, kCx + 40.0 / 300), qPrintable(QString::number((v.xpos - kCx) * 300)));
        QVERIFY(near(v.ypos, kCy + 20.0 / 225));
        QCOMPARE(m_fx->stack.count(), 1);
    }

    void escapeDoesNothingAndCtrlZYAreUndoAndRedo()
    {
        QSignalSpy undo(m_fx->window.get(), &QGestureEditWindow::emitUndo);
        QSignalSpy redo(m_fx->window.get(), &QGestureEditWindow::emitRedo);
        m_fx->press(kBody);
        m_fx->release(kBody);
        QTest::keyClick(m_fx->overlay(), Qt::Key_Escape);
        QVERIFY(m_fx->window->isVisible());
        QCOMPARE(m_clip->checkState(), 2);
        QVERIFY(near(GesturePreviewFixture::video(m_clip).xpos, kCx));
        QTest::keyClick(m_fx->overlay(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(m_fx->overlay(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(undo.count(), 1);
        QCOMPARE(redo.count(), 1);
    }

    void deleteRemovesTheSelectedClipAndLaterKeysAreIgnored()
    {
        m_fx->press(kBody);
        m_fx->release(kBody);
        QTest::keyClick(m_fx->overlay(), Qt::Key_Delete);
        QVERIFY(m_track->children().isEmpty());
        const int steps = m_fx->stack.count();
        QVERIFY(steps >= 1);
        // The manager still holds the deleted clip's key: an arrow key must not reach the clip.
        QTest::keyClick(m_fx->overlay(), Qt::Key_Right);
        QCOMPARE(m_fx->stack.count(), steps);
        QVERIFY(m_fx->frame().redBox().isEmpty());
        // Undoing the delete brings the clip back where it was.
        m_fx->stack.undo();
        QCOMPARE(m_track->children().size(), 1);
        auto *restored = dynamic_cast<QMediaBlockChunk *>(m_track->children().first());
        QVERIFY(restored);
        QVERIFY(near(GesturePreviewFixture::video(restored).xpos, kCx));
    }

    void deleteKeepsTheClipWhileAKeyframeIsSelected()
    {
        QTLKeyframeEventFilter *filter = m_fx->timeline.timeline->trackView()->keyframeEventFilter();
        QKeyframeDataController values; // the keyframe takes a copy
        QKeyframeChunk *keyframe = filter->createKeyframe(m_clip, 0, &values, false);
        QVERIFY(keyframe);
        m_fx->timeline.timeline->trackView()->setBlockSelected(m_clip, true);
        QVERIFY(filter->changeKeyframeCheck(keyframe, 2));
        QVERIFY(filter->selectedKeyframe());
        m_fx->overlay()->setFocus();
        QTest::keyClick(m_fx->overlay(), Qt::Key_Delete);
        QCOMPARE(m_track->children().size(), 1);
    }

    void keyframeModeChangesOnlyTheActiveKeyframe()
    {
        QTLKeyframeEventFilter *filter = m_fx->timeline.timeline->trackView()->keyframeEventFilter();
        QKeyframeDataController values; // each keyframe takes a copy
        QKeyframeChunk *first = filter->createKeyframe(m_clip, 0, &values, false);
        QKeyframeChunk *second = filter->createKeyframe(m_clip, GesturePreviewFixture::kSecond, &values, false);
        QVERIFY(first && second);
        QVERIFY(filter->changeKeyframeCheck(first, 2));
        m_fx->settings.setKeyframeMode(true);
        const QVideoSettingData recordBefore = GesturePreviewFixture::video(m_clip);
        const QRect before = m_fx->frame(0).redBox();

        m_fx->drag(kBody, kBody + QPoint(16, 20));
        // At the keyframe's time the preview shows the picture moved.
        QCOMPARE(m_fx->frame(0).redBox(), before.translated(32, 40));
        m_fx->drag(kRotateHandle + QPoint(16, 20), QPoint(136, 143));

        // The press left the timeline's selection alone: the keyframe stays the active one.
        QCOMPARE(m_clip->checkState(), 0);
        QCOMPARE(activeKeyframeItem(m_clip), first);
        const QKeyframeValueData *value = blockKeyframeValue(first);
        QVERIFY(near(value->xpos, 16.0 / 400));
        QVERIFY(near(value->ypos, 20.0 / 225));
        QCOMPARE(value->angle, 90);
        QVERIFY(near(value->scaleW, 100) && near(value->scaleH, 100));
        QCOMPARE(*blockKeyframeValue(second), QKeyframeValueData());
        const QVideoSettingData recordAfter = GesturePreviewFixture::video(m_clip);
        QVERIFY(near(recordAfter.xpos, recordBefore.xpos) && recordAfter.angle == recordBefore.angle);
        QCOMPARE(m_fx->stack.count(), 2);
        QVERIFY(m_fx->stack.text(1).endsWith(QStringLiteral("keyframe")));

        // A corner drag scales the keyframe, not the clip.
        const QPoint corner = kBottomRight + QPoint(16, 20);
        m_fx->stack.undo();
        QCOMPARE(blockKeyframeValue(first)->angle, 0);
        m_fx->drag(corner, corner + QPoint(40, 10));
        QVERIFY2(near(blockKeyframeValue(first)->scaleW, 140), qPrintable(QString::number(blockKeyframeValue(first)->scaleW)));
        QVERIFY(near(GesturePreviewFixture::video(m_clip).width, kW));
        m_fx->stack.undo();
        m_fx->stack.undo();
        QCOMPARE(*blockKeyframeValue(first), QKeyframeValueData());
    }

    void clipsOnLockedTracksAreNeitherPickedNorGuides()
    {
        // A second picture on a locked track, its left edge at 330 overlay pixels.
        QTrackItemChunk *lockedTrack = m_fx->addTrack();
        QMediaBlockChunk *locked = m_fx->addPicture(lockedTrack, m_red, 0.45 - 0.5 + 0.125, kCy, kW, kH);
        m_fx->timeline.tracks->setTrackLocked(lockedTrack, true);
        QSignalSpy picked(m_fx->manager(), &QGMGOGestureManager::emitCurrentGestureDataChange);

        m_fx->press(QPoint(380, 100));
        m_fx->release(QPoint(380, 100));
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.at(0).at(0).value<QGMGOGestureSetting>().key, quintptr(0));
        QCOMPARE(locked->checkState(), 0);
        QVERIFY(m_fx->manager()->selectedItems().isEmpty());

        // The picture's right edge brought 6 pixels short of the locked clip's left edge stays there.
        m_fx->drag(kBody, kBody + QPoint(154, 20));
        const QVideoSettingData v = GesturePreviewFixture::video(m_clip);
        QVERIFY2(near(v.xpos, kCx + 154.0 / 400), qPrintable(QString::number((v.xpos - kCx) * 400)));
        QVERIFY(near(GesturePreviewFixture::video(locked).xpos, 0.45 - 0.5 + 0.125));
    }

    void aSelectionChangeDuringTheDragKeepsMovingThePressedClip()
    {
        QMediaBlockChunk *other = m_fx->addPicture(m_fx->addTrack(), m_red, 0.25, 0.25, 0.1, 0.1);
        m_fx->press(kBody);
        m_fx->moveTo(kBody + QPoint(4, 20));
        QTrackView *view = m_fx->timeline.timeline->trackView();
        view->deselectAllBlocks();
        view->setBlockSelected(other, true);
        QCOMPARE(m_fx->manager()->selectedItems().size(), 1);
        QCOMPARE(m_fx->manager()->selectedItems().at(0).setting.key, reinterpret_cast<quintptr>(other));
        m_fx->moveTo(kBody + QPoint(16, 20));
        m_fx->release(kBody + QPoint(16, 20));
        QVERIFY(near(GesturePreviewFixture::video(m_clip).xpos, kCx + 16.0 / 400));
        QVERIFY(near(GesturePreviewFixture::video(other).xpos, 0.25));
    }

    void hiddenHandlesDrawNothingYetTheDragMoves()
    {
        m_fx->press(kBody);
        m_fx->release(kBody);
        // Shown: the selected frame's handles are drawn at the corners.
        const QImage shown = m_fx->overlay()->grab().toImage();
        QVERIFY(shown.pixelColor(kBottomRight + QPoint(4, 0)).alpha() > 0);

        emit m_fx->subject.emitPlayState(true);
        const QImage hidden = m_fx->overlay()->grab().toImage();
        for (int y = 0; y < hidden.height(); ++y)
            for (int x = 0; x < hidden.width(); ++x)
                QVERIFY(qAlpha(hidden.pixel(x, y)) == 0);
        m_fx->drag(kBody, kBody + QPoint(16, 20));
        QVERIFY(near(GesturePreviewFixture::video(m_clip).xpos, kCx + 16.0 / 400));
    }

    void textClipScalesWithItsFrame()
    {
        cleanup();
        m_fx = std::make_unique<GesturePreviewFixture>();
        QMediaBlockChunk *text = m_fx->addText(m_fx->addTrack(), 0.0, 0.0);
        m_fx->showPreview();
        const QTextSettingData t0 = GesturePreviewFixture::text(text);
        QVERIFY(t0.box_width > 0 && t0.box_height > 0);
        // The text's frame, centred on the canvas.
        const double w = t0.box_width * 400, h = t0.box_height * 225;
        const QPoint bottomRight(int(200 + w / 2 + 0.5), int(112.5 + h / 2 + 0.5));
        m_fx->drag(bottomRight - QPoint(1, 1), bottomRight + QPoint(int(w / 2), 2));
        const QTextSettingData t = GesturePreviewFixture::text(text);
        const double k = t.box_width / t0.box_width;
        QVERIFY2(k > 1.3 && k < 1.7, qPrintable(QString::number(k)));
        QVERIFY(qAbs(t.box_height / t0.box_height - k) < 1e-6);
        QVERIFY(qAbs(t.scale_x - 100 * k) < 1e-6 && qAbs(t.scale_y - 100 * k) < 1e-6);
        m_fx->stack.undo();
        QCOMPARE(GesturePreviewFixture::text(text).scale_x, 100.0);
    }

private:
    QTemporaryDir m_dir;
    QString m_red;
    std::unique_ptr<GesturePreviewFixture> m_fx;
    QTrackItemChunk *m_track = nullptr;
    QMediaBlockChunk *m_clip = nullptr;
};

QTEST_MAIN(TestGesturePreview)
#include "tst_gesture_preview.moc"
