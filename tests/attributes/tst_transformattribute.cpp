// The transform module driven through its real widgets on a picture clip of the preview composition: the
// record it writes, the pixels the engine renders from it, and one undo step per finished edit.

#include "attributes/QAttributeEditor.h"
#include "attributes/QAttributeSetPanels.h"
#include "attributes/QAttributeTransform.h"
#include "attributes/QBaseMediaControl.h"
#include "attributes/QMediaDataChanger.h"
#include "tests/attributes/AttributePanelFixture.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMSpinBox.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

namespace {

struct Pixel
{
    int b = 0, g = 0, r = 0, a = 0;
};

// A rendered preview frame of packed B, G, R, A rows.
struct Frame
{
    QByteArray data;
    int width = 0;
    int height = 0;
    Pixel at(int x, int y) const
    {
        const auto *p = reinterpret_cast<const uchar *>(data.constData()) + (y * width + x) * 4;
        return Pixel{p[0], p[1], p[2], p[3]};
    }
    // Bounding box of the pixels whose red is above the threshold.
    QRect redBox(int threshold = 100) const
    {
        QRect box;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y).r > threshold)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    // Kept under test-output for a look.
    bool save(const QString &name) const
    {
        QImage image(reinterpret_cast<const uchar *>(data.constData()), width, height, width * 4,
                     QImage::Format_ARGB32);
        const QString dir = QStringLiteral(CB_BINARY_DIR "/test-output");
        QDir().mkpath(dir);
        return image.copy().save(dir + QLatin1Char('/') + name);
    }
};

// A drag step with the left button held (QTest's move only places the cursor).
void dragMove(QWidget *widget, const QPoint &pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

class TestTransformAttribute : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opacityFromTheSlider();
    void typedRotateScaleAndPosition();
    void flipButtons();
    void rotationReadBack();
    void editEndingOnItsStartRecordsNothing();
    void undoFindsRebuiltClipButNotMovedOne();
    void resetRecordsItsRowOnly();
    void geometryOnlyAndFilterStrength();
    void closingMidEditIsSafe();

private:
    Frame frame() const;
    void select(const QString &picture);
    void type(QAbstractSpinBox *box, const QString &text);
    // Presses on the slider at the position whose value comes nearest to target, drags there and releases.
    // Returns the value reached: the slider's pixels may not land on the target exactly.
    int dragSliderTo(QSliderCtrl *ctrl, int target, QPoint *where = nullptr);

    QTemporaryDir m_dir;
    QString m_red;
    QString m_gradient;
    std::unique_ptr<AttributePanelFixture> m_fx;
    std::unique_ptr<QAttributeEditor> m_editor;
    QMediaBlockChunk *m_clip = nullptr;
    QAttributeTransform *m_module = nullptr;
};

void TestTransformAttribute::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    registerMediaInfoType();
    m_red = m_dir.filePath(QStringLiteral("red.png"));
    QVERIFY(samples::make(m_red, {"-f", "lavfi", "-i", "color=c=red:s=80x60", "-frames:v", "1"}));
    // Red grows to the right, green downwards.
    m_gradient = m_dir.filePath(QStringLiteral("gradient.png"));
    QVERIFY(samples::make(m_gradient, {"-f", "lavfi", "-i", "nullsrc=s=80x60,geq=r='X*255/W':g='Y*255/H':b=0",
                                       "-frames:v", "1", "-pix_fmt", "rgb24"}));
}

void TestTransformAttribute::init()
{
    m_fx = std::make_unique<AttributePanelFixture>();
}

void TestTransformAttribute::cleanup()
{
    m_editor.reset();
    m_fx.reset();
    m_clip = nullptr;
    m_module = nullptr;
}

void TestTransformAttribute::select(const QString &picture)
{
    // An 80 x 60 picture at its own size, centred on the 160 x 120 canvas.
    m_clip = m_fx->addClip(m_fx->timeline.addTrack(), 3, TLMediaPhoto, 0, picture, false, 0.5, 0.5, 80, 60);
    m_editor = std::make_unique<QAttributeEditor>();
    // The work area's part: every write and every undo refreshes the clip in the preview.
    QTLPlayManager *manager = m_fx->timeline.manager.get();
    QAttributeEditor *editor = m_editor.get();
    connect(editor, &QAttributeEditor::emitSettingChangedRefresh, manager,
            [manager, editor] { manager->refreshBlockData(editor->dataChanger()->editBlock()); });
    connect(editor, &QAttributeEditor::emitUiSynchrRefreshData, manager, &QTLPlayManager::refreshBlockData);
    m_editor->resize(320, 600);
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    m_fx->attach(m_editor.get());
    m_fx->subject.setCurrentBlock(m_clip);
    auto *panel = qobject_cast<QImageWaterSetWgt *>(m_editor->page(QAB::ImageAttribute));
    QVERIFY(panel);
    m_module = panel->transformModule();
    QVERIFY(m_module->isVisible());
}

Frame TestTransformAttribute::frame() const
{
    Frame f;
    f.data = m_fx->timeline.picture(AttributePanelFixture::kSecond / 2, f.width, f.height);
    return f;
}

void TestTransformAttribute::type(QAbstractSpinBox *box, const QString &text)
{
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
    // Leaving the box ends the edit like the user's next click elsewhere.
    m_editor->setFocus();
    QTRY_VERIFY(!box->hasFocus());
}

int TestTransformAttribute::dragSliderTo(QSliderCtrl *ctrl, int target, QPoint *where)
{
    QGMBaseSlider *slider = ctrl->slider();
    const int usable = slider->usableLength();
    const double span = slider->maximum() - slider->minimum();
    auto valueAt = [&](int o) { return slider->minimum() + span * o / usable; };
    int offset = 0;
    for (int o = 0; o <= usable; ++o) {
        const bool exact = int(valueAt(o)) == target;
        if ((exact && int(valueAt(offset)) != target) || (exact == (int(valueAt(offset)) == target) &&
                                                         qAbs(valueAt(o) - target) < qAbs(valueAt(offset) - target)))
            offset = o;
    }
    const QPoint at(slider->startMargin() + offset, slider->height() / 2);
    if (where)
        *where = at;
    QTest::mousePress(slider, Qt::LeftButton, {}, at);
    dragMove(slider, at);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
    return ctrl->value();
}

void TestTransformAttribute::opacityFromTheSlider()
{
    select(m_red);
    const Frame before = frame();
    before.save(QStringLiteral("transform_before.png"));
    QCOMPARE(before.width, AttributePanelFixture::kCanvasW);
    QVERIFY(before.at(80, 60).r >= 250);

    QCOMPARE(dragSliderTo(m_module->opacityControl(), 50), 50);
    QCOMPARE(m_fx->video(m_clip).alpha, 128);
    QCOMPARE(m_module->transformController()->currentData().opacity, 50);
    QCOMPARE(m_fx->stack.count(), 1);
    QCOMPARE(m_fx->stack.text(0), QStringLiteral("Undo Commans:Transform Opacity"));
    // Half of the red over the black canvas at the clip's centre.
    const Pixel half = frame().at(80, 60);
    QVERIFY2(qAbs(half.r - 128) <= 3, qPrintable(QString::number(half.r)));

    // Read back from the record it shows 50 again.
    m_editor->refreshEditBlock();
    QCOMPARE(m_module->opacityControl()->value(), 50);

    m_fx->stack.undo();
    QCOMPARE(m_fx->video(m_clip).alpha, 255);
    QCOMPARE(m_module->opacityControl()->value(), 100);
    QVERIFY(frame().at(80, 60).r >= 250);
    QCOMPARE(m_fx->stack.count(), 1); // undoing pushed nothing
    m_fx->stack.redo();
    QCOMPARE(m_fx->video(m_clip).alpha, 128);
    QVERIFY(qAbs(frame().at(80, 60).r - 128) <= 3);
}

void TestTransformAttribute::typedRotateScaleAndPosition()
{
    select(m_red);
    QCOMPARE(m_module->scaleControl()->spinBox()->value(), 100.0);

    // Rotate 90: the 80 x 60 picture stands 60 wide and 80 high.
    type(m_module->rotateControl()->spinBox(), QStringLiteral("90"));
    QCOMPARE(m_fx->video(m_clip).angle, 90);
    frame().save(QStringLiteral("transform_rotate90.png"));
    QRect box = frame().redBox();
    QVERIFY2(qAbs(box.width() - 60) <= 2 && qAbs(box.height() - 80) <= 2, qPrintable(QStringLiteral("%1x%2").arg(box.width()).arg(box.height())));
    type(m_module->rotateControl()->spinBox(), QStringLiteral("0"));

    // Scale 50: both sides halve.
    type(m_module->scaleControl()->spinBox(), QStringLiteral("50"));
    QCOMPARE(m_fx->video(m_clip).width, 0.25);
    QCOMPARE(m_fx->video(m_clip).height, 0.25);
    box = frame().redBox();
    QVERIFY2(qAbs(box.width() - 40) <= 2 && qAbs(box.height() - 30) <= 2, qPrintable(QStringLiteral("%1x%2").arg(box.width()).arg(box.height())));
    QVERIFY(m_module->scaleControl()->resetButton()->isVisible());

    // Position X 4.5, then 12.3 tenths-exact; the picture moves right by that much.
    type(m_module->pointControl()->xSpinBox(), QStringLiteral("4.5"));
    type(m_module->pointControl()->xSpinBox(), QStringLiteral("12.3"));
    QCOMPARE(m_module->transformController()->currentData().x, 123);
    QCOMPARE(m_fx->video(m_clip).xpos, 123.0 / AttributePanelFixture::kCanvasW / 10);
    const QRect moved = frame().redBox();
    QVERIFY2(qAbs(moved.left() - (box.left() + 12)) <= 1, qPrintable(QString::number(moved.left())));

    // One step per edit: rotate 90, rotate 0, scale, X 4.5, X 12.3.
    QCOMPARE(m_fx->stack.count(), 5);
    QCOMPARE(m_fx->stack.text(4), QStringLiteral("Undo Commans:Transform point"));
    m_fx->stack.undo();
    QCOMPARE(m_module->pointControl()->xSpinBox()->value(), 4.5);
    QCOMPARE(m_fx->video(m_clip).xpos, 45.0 / AttributePanelFixture::kCanvasW / 10);
    m_fx->stack.undo();
    m_fx->stack.undo();
    QCOMPARE(m_fx->video(m_clip).width, 0.5);
    QCOMPARE(m_module->scaleControl()->spinBox()->value(), 100.0);
    box = frame().redBox();
    QCOMPARE(box.size(), QSize(80, 60));
    QCOMPARE(m_fx->stack.count(), 5);
}

void TestTransformAttribute::flipButtons()
{
    select(m_gradient);
    const Frame plain = frame();
    plain.save(QStringLiteral("transform_gradient.png"));
    // Left and right inside the picture (it spans x 40..119, y 30..89).
    const int leftRed = plain.at(42, 60).r;
    const int rightRed = plain.at(117, 60).r;
    const int topGreen = plain.at(80, 32).g;
    const int bottomGreen = plain.at(80, 87).g;
    QVERIFY(leftRed < 30 && rightRed > 220);
    QVERIFY(topGreen < 30 && bottomGreen > 220);

    // "Flip Vertical" changes both flags; the engine turns a picture with vFlip alone upside down, so
    // together with the mirror flag the picture shows flipped top to bottom only.
    QTest::mouseClick(m_module->flipControl()->verButton(), Qt::LeftButton);
    QVideoSettingData v = m_fx->video(m_clip);
    QVERIFY(v.mirror && v.vFlip);
    Frame f = frame();
    f.save(QStringLiteral("transform_flipvertical.png"));
    QVERIFY(f.at(42, 60).r < 30 && f.at(117, 60).r > 220);
    QVERIFY(f.at(80, 32).g > 220 && f.at(80, 87).g < 30);
    // Twice returns both flags to their first state.
    QTest::mouseClick(m_module->flipControl()->verButton(), Qt::LeftButton);
    v = m_fx->video(m_clip);
    QVERIFY(!v.mirror && !v.vFlip);
    QCOMPARE(frame().at(117, 60).r, rightRed);

    QTest::mouseClick(m_module->flipControl()->horButton(), Qt::LeftButton);
    v = m_fx->video(m_clip);
    QVERIFY(v.mirror && !v.vFlip);
    f = frame();
    f.save(QStringLiteral("transform_fliphorizontal.png"));
    QVERIFY(f.at(42, 60).r > 220 && f.at(117, 60).r < 30);
    QVERIFY(f.at(80, 32).g < 30 && f.at(80, 87).g > 220);

    QCOMPARE(m_fx->stack.count(), 3);
    QCOMPARE(m_fx->stack.text(0), QStringLiteral("Undo Commans:Transform VerFilp"));
    QCOMPARE(m_fx->stack.text(2), QStringLiteral("Undo Commans:Transform HorFilp"));
    m_fx->stack.setIndex(0);
    v = m_fx->video(m_clip);
    QVERIFY(!v.mirror && !v.vFlip);
    QCOMPARE(frame().at(42, 60).r, leftRed);
}

void TestTransformAttribute::rotationReadBack()
{
    select(m_red);
    type(m_module->rotateControl()->spinBox(), QStringLiteral("360"));
    QCOMPARE(m_fx->video(m_clip).angle, 360);
    m_editor->refreshEditBlock();
    QCOMPARE(m_module->transformController()->currentData().rotate, 360);
    QCOMPARE(m_module->rotateControl()->value(), 360);

    // The canvas reports two full turns: a stored full turn is the same angle and stays.
    QVideoSettingData v = m_fx->video(m_clip);
    v.angle = 720;
    m_clip->mediaSettings()->setVideoSetting(v);
    m_fx->subject.notifyRotateChanged(&m_fx->canvas);
    QCOMPARE(m_module->transformController()->currentData().rotate, 360);
    // From another angle, 720 from the canvas shows as 0; read back from the record it is 0 too.
    type(m_module->rotateControl()->spinBox(), QStringLiteral("30"));
    v = m_fx->video(m_clip);
    v.angle = 720;
    m_clip->mediaSettings()->setVideoSetting(v);
    m_fx->subject.notifyRotateChanged(&m_fx->canvas);
    QCOMPARE(m_module->transformController()->currentData().rotate, 0);
    QCOMPARE(m_module->rotateControl()->value(), 0);
    m_editor->refreshEditBlock();
    QCOMPARE(m_module->transformController()->currentData().rotate, 0);
}

void TestTransformAttribute::editEndingOnItsStartRecordsNothing()
{
    select(m_red);
    QPoint at;
    const int angle = dragSliderTo(m_module->rotateControl(), 120, &at);
    QCOMPARE(m_fx->stack.count(), 1);
    QCOMPARE(m_fx->video(m_clip).angle, angle);
    QVERIFY(angle > 100);

    // Press where the last drag ended, wander off and come back before releasing.
    QGMBaseSlider *slider = m_module->rotateControl()->slider();
    QTest::mousePress(slider, Qt::LeftButton, {}, at);
    dragMove(slider, at + QPoint(20, 0));
    QVERIFY(m_fx->video(m_clip).angle != angle); // the drag writes as it goes
    dragMove(slider, at);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
    QCOMPARE(m_fx->video(m_clip).angle, angle);
    QCOMPARE(m_fx->stack.count(), 1);

    // A typed position equal to the start records nothing either.
    type(m_module->pointControl()->ySpinBox(), QStringLiteral("0"));
    QCOMPARE(m_fx->stack.count(), 1);
}

void TestTransformAttribute::undoFindsRebuiltClipButNotMovedOne()
{
    select(m_red);
    type(m_module->rotateControl()->spinBox(), QStringLiteral("30"));
    QCOMPARE(m_fx->stack.count(), 1);

    // The timeline rebuilds the clip: a new object at the same row and start with the same settings.
    QTrackItemChunk *track = m_clip->ownerTrack();
    QMediaBlockChunk *rebuilt = m_fx->addClip(track, 3, TLMediaPhoto, 4 * AttributePanelFixture::kSecond, m_red,
                                              false, 0.5, 0.5, 80, 60);
    rebuilt->mediaSettings()->setVideoSetting(m_fx->video(m_clip));
    m_fx->subject.setCurrentBlock(nullptr);
    m_fx->timeline.tracks->removeBlockChunk(track, m_clip, true);
    const std::unique_ptr<QMediaBlockChunk> removed(m_clip); // taken off its track, it is the remover's
    rebuilt->setStartTime(0);
    m_clip = rebuilt;
    QCOMPARE(m_fx->video(rebuilt).angle, 30);
    m_fx->stack.undo();
    QCOMPARE(m_fx->video(rebuilt).angle, 0);
    m_fx->stack.redo();
    QCOMPARE(m_fx->video(rebuilt).angle, 30);

    // Moved in time, the clip is no longer the one the command names.
    rebuilt->setStartTime(AttributePanelFixture::kSecond);
    m_fx->stack.undo();
    QCOMPARE(m_fx->video(rebuilt).angle, 30);
}

void TestTransformAttribute::resetRecordsItsRowOnly()
{
    select(m_red);
    type(m_module->rotateControl()->spinBox(), QStringLiteral("90"));
    QCOMPARE(dragSliderTo(m_module->opacityControl(), 40), 40);
    QVERIFY(m_module->opacityControl()->resetButton()->isVisible());
    QCOMPARE(m_fx->stack.count(), 2);

    QTest::mouseClick(m_module->opacityControl()->resetButton(), Qt::LeftButton);
    QCOMPARE(m_fx->video(m_clip).alpha, 255);
    QCOMPARE(m_fx->video(m_clip).angle, 90);
    QVERIFY(!m_module->opacityControl()->resetButton()->isVisible());
    QCOMPARE(m_fx->stack.count(), 3);
    QCOMPARE(m_fx->stack.text(2), QStringLiteral("Undo Commans:Transform reset Opacity"));

    m_fx->stack.undo();
    QCOMPARE(m_fx->video(m_clip).alpha, QTransformController::opacityToAlpha(40));
    QCOMPARE(m_fx->video(m_clip).angle, 90);
    m_fx->stack.redo();
    QCOMPARE(m_fx->video(m_clip).alpha, 255);
    QCOMPARE(m_fx->video(m_clip).angle, 90); // the rotation the reset did not touch stays
}

void TestTransformAttribute::geometryOnlyAndFilterStrength()
{
    m_clip = m_fx->addClip(m_fx->timeline.addTrack(), 12, TLMediaPhoto, 0, m_red, false, 0.5, 0.5, 80, 60);
    m_editor = std::make_unique<QAttributeEditor>();
    m_editor->resize(320, 600);
    m_editor->show();
    m_editor->setEditBlock(m_clip);
    auto *panel = qobject_cast<QImageWaterFilterSetWgt *>(m_editor->page(QAB::FilterAttribute));
    QVERIFY(panel && panel->isVisible());
    QAttributeTransform *geometry = panel->geometryModule();
    QAttributeTransform *strength = panel->strengthModule();
    QCOMPARE(geometry->rows().size(), 2);
    QVERIFY(!geometry->rotateControl()->isVisible());
    QCOMPARE(strength->rows().size(), 1);
    QCOMPARE(strength->title(), QStringLiteral("Effect"));
    QCOMPARE(strength->opacityControl()->labelText(), QStringLiteral("Strength:"));
    QVERIFY(strength->opacityControl()->isVisible());
    QVERIFY(!strength->pointControl()->isVisible());

    // Undo of a strength edit writes the opacity only, of a geometry edit never the opacity.
    QVideoSettingData v = m_fx->video(m_clip);
    QTransformValueData values = strength->transformController()->currentData();
    values.opacity = 40;
    values.rotate = 77;
    values.x = 500;
    QVERIFY(strength->transformController()->applyTransformData(m_clip, values));
    QCOMPARE(m_fx->video(m_clip).alpha, QTransformController::opacityToAlpha(40));
    QCOMPARE(m_fx->video(m_clip).angle, v.angle);
    QCOMPARE(m_fx->video(m_clip).xpos, v.xpos);
    values.opacity = 10;
    QVERIFY(geometry->transformController()->applyTransformData(m_clip, values));
    QCOMPARE(m_fx->video(m_clip).alpha, QTransformController::opacityToAlpha(40));
    QCOMPARE(m_fx->video(m_clip).angle, v.angle);
    QCOMPARE(m_fx->video(m_clip).xpos, 500.0 / AttributePanelFixture::kCanvasW / 10);
}

void TestTransformAttribute::closingMidEditIsSafe()
{
    select(m_red);
    QGMDoubleSpinBox *x = m_module->pointControl()->xSpinBox();
    x->setFocus();
    QTRY_VERIFY(x->hasFocus());
    x->selectAll();
    QTest::keyClicks(x, "7");
    QCOMPARE(m_module->transformController()->currentData().x, 70); // written as typed
    // The panel goes while the box still has the focus: its last end-of-edit reaches no half-destroyed module.
    m_editor.reset();
    QCOMPARE(m_fx->stack.count(), 0);
    QCOMPARE(m_fx->video(m_clip).xpos, 70.0 / AttributePanelFixture::kCanvasW / 10);
}

QTEST_MAIN(TestTransformAttribute)
#include "tst_transformattribute.moc"
