// The text page's transform module through its real widgets on a text clip of the preview composition:
// the record it writes, where and how large the engine draws the text, undo, and moves made on the canvas.

#include "attributes/QAttributeTextTransform.h"
#include "attributes/QBaseMediaControl.h"
#include "attributes/QTextUndoCommans.h"
#include "tests/attributes/TextPageFixture.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMSpinBox.h"

#include <cmath>

namespace {

// Types and drags in the transform module's widgets and checks each change in the controller's
// values, the clip's record and the lit pixels of the rendered frame. A position has a different
// unit at each stage: pixels in the spin box, tenths of a pixel in the controller and a fraction
// of the canvas in the record. Undo has to bring the record, the widgets and the picture back
// together. Each test calls m_page.select() first, because the module and its controller are
// reached through the page, and cleanup() drops that page again.
void dragMove(QWidget *widget, const QPoint &pos)
{
    // No button is named as the cause, but the left one is passed as held; that is what makes this
    // a drag step and not a hover.
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers before it returns and does not take ownership, so an event on the stack
    // will do.
    QApplication::sendEvent(widget, &move);
}

} // namespace

class TestTextTransform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void typedPositionMovesTheText();
    void rotationReadBack_data();
    void rotationReadBack();
    void rotateTurnsTheText();
    void scale_data();
    void scale();
    void scaleWithoutCanvasChangesNothing();
    void opacitySliderAndUndo();
    void canvasMovesSpareTheFocusedBox();

private:
    // Neither getter checks for null, so both need the page that select() builds.
    QAttributeTextTransform *module() const { return m_page.page()->transformModule(); }
    QTextTransformController *controller() const { return module()->transformController(); }
    // Presses the slider where its value comes nearest to target, drags there and releases.
    int dragSliderTo(QSliderCtrl *ctrl, int target);

    TextPageFixture m_page;
};

void TestTextTransform::initTestCase()
{
    vlEngineInit(-1);
    registerMediaInfoType();
}

void TestTextTransform::cleanup()
{
    m_page.reset();
}

// Returns the value the control ends up with, so the caller can see whether the slider reached the
// target.
int TestTextTransform::dragSliderTo(QSliderCtrl *ctrl, int target)
{
    QGMBaseSlider *slider = ctrl->slider();
    const int usable = slider->usableLength();
    const double span = slider->maximum() - slider->minimum();
    // Maps a pixel offset along the groove to a value, kept as a fraction so that truncation can
    // be judged separately.
    auto valueAt = [&](int o) { return slider->minimum() + span * o / usable; };
    // A position whose value truncates to the target, else the nearest one.
    int best = 0;
    // An offset that truncates to the target beats one that is merely closer; among equals the
    // closer wins, and on a tie the earlier one stays. With a range of 0 to 100 on 120 pixels and
    // a target of 51, offset 61 gives 50.83 and shows 50, so 62 with 51.67 is taken.
    for (int o = 0; o <= usable; ++o) {
        const bool exact = int(valueAt(o)) == target, bestExact = int(valueAt(best)) == target;
        if ((exact && !bestExact) || (exact == bestExact && qAbs(valueAt(o) - target) < qAbs(valueAt(best) - target)))
            best = o;
    }
    // The offset counts from the start of the groove, so the margin is added to get widget
    // coordinates.
    const QPoint at(slider->startMargin() + best, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, {}, at);
    dragMove(slider, at);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
    return ctrl->value();
}

// Follows a typed position through all three units and into the picture, then undoes both steps.
void TestTextTransform::typedPositionMovesTheText()
{
    m_page.select();
    const QRect start = m_page.frame().litBox();
    QVERIFY(!start.isEmpty());
    QGMDoubleSpinBox *x = module()->pointControl()->xSpinBox();
    QGMDoubleSpinBox *y = module()->pointControl()->ySpinBox();
    QCOMPARE(x->value(), 0.0);

    m_page.type(x, QStringLiteral("12.3"));
    // 12.3 pixels are held as 123 tenths, and the record gets 12.3 divided by the canvas width.
    QCOMPARE(controller()->currentData().x, 123);
    QVERIFY(qAbs(m_page.record().xpos - 12.3 / TextPageFixture::kCanvasW) < 1e-6);
    m_page.type(y, QStringLiteral("-20"));
    QCOMPARE(controller()->currentData().y, -200);
    const QRect moved = m_page.frame().litBox();
    // The text is to move 12 pixels right and 20 up; one pixel of slack absorbs the 0.3 that falls
    // between pixels.
    QVERIFY2(qAbs(moved.left() - start.left() - 12) <= 1 && qAbs(moved.top() - start.top() + 20) <= 1,
             qPrintable(QString("%1,%2 from %3,%4").arg(moved.left()).arg(moved.top()).arg(start.left()).arg(start.top())));
    QCOMPARE(m_page.stack().count(), 2);
    QCOMPARE(m_page.stack().text(0), QStringLiteral("Undo Commans:Text Transform point"));
    QVERIFY(module()->pointControl()->resetButton()->isVisible());

    m_page.stack().undo();
    m_page.stack().undo();
    QCOMPARE(m_page.record().xpos, 0.0);
    QCOMPARE(m_page.record().ypos, 0.0);
    QCOMPARE(x->value(), 0.0);
    QCOMPARE(m_page.frame().litBox(), start);
    // Undoing moves the stack's index and does not remove commands, so both are still there to
    // redo.
    QCOMPARE(m_page.stack().count(), 2);
}

// One full turn is kept as 360, while larger angles lose their full turns. A plain remainder would
// turn 360 into 0 as well.
void TestTextTransform::rotationReadBack_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    QTest::newRow("360 stays") << 360 << 360;
    QTest::newRow("370 is 10") << 370 << 10;
    QTest::newRow("720 is 0") << 720 << 0;
}

void TestTextTransform::rotationReadBack()
{
    QFETCH(int, stored);
    QFETCH(int, shown);
    m_page.select([&](QTextSettingData &t) { t.text_angle = stored; });
    QCOMPARE(controller()->currentData().rotation, shown);
    QCOMPARE(module()->rotateControl()->value(), shown);
    // The default is taken as stored.
    QCOMPARE(controller()->defaultData().rotation, stored);
    // Reading normalises the shown value and leaves the record alone: a stored 370 shows as 10 and
    // remains 370.
    QCOMPARE(m_page.record().text_angle, stored);
}

void TestTextTransform::rotateTurnsTheText()
{
    m_page.select();
    const QRect level = m_page.frame().litBox();
    // The quarter turn is recognised by height and width changing places, which needs a text that
    // starts wider than tall.
    QVERIFY(level.width() > level.height());
    m_page.type(module()->rotateControl()->spinBox(), QStringLiteral("90"));
    QCOMPARE(m_page.record().text_angle, 90);
    const QRect turned = m_page.frame().litBox();
    m_page.frame().save(QStringLiteral("texttransform_turned.png"));
    QVERIFY2(turned.height() > turned.width(), qPrintable(QString("%1x%2").arg(turned.width()).arg(turned.height())));
    QVERIFY(module()->rotateControl()->resetButton()->isVisible());
    // The canvas turns it back: the row follows.
    emit m_page.editor->dataChanger()->emitUpdataTextRatate(370);
    QCOMPARE(module()->rotateControl()->value(), 10);
}

// The control shows the larger of the two scales, and a new value is reached by multiplying both
// by the same factor. For 50/100 set to 200 the factor is 200 / 100 = 2, giving 100/200. A scale
// of 0 is raised to 0.01.
void TestTextTransform::scale_data()
{
    QTest::addColumn<double>("scaleX");
    QTest::addColumn<double>("scaleY");
    QTest::addColumn<double>("set");
    QTest::addColumn<double>("newX");
    QTest::addColumn<double>("newY");
    QTest::newRow("uniform 200") << 100.0 << 100.0 << 200.0 << 200.0 << 200.0;
    QTest::newRow("50/100 set to 200") << 50.0 << 100.0 << 200.0 << 100.0 << 200.0;
    QTest::newRow("0 is 0.01") << 100.0 << 100.0 << 0.0 << 0.01 << 0.01;
}

void TestTextTransform::scale()
{
    QFETCH(double, scaleX);
    QFETCH(double, scaleY);
    QFETCH(double, set);
    QFETCH(double, newX);
    QFETCH(double, newY);
    m_page.select([&](QTextSettingData &t) { t.scale_x = scaleX, t.scale_y = scaleY, t.text_size = TextPageFixture::kLargeSize; });
    QCOMPARE(controller()->scaleValue(), qMax(scaleX, scaleY));
    QCOMPARE(module()->scaleControl()->spinBox()->value(), qMax(scaleX, scaleY));
    const QRect before = m_page.frame().litBox();

    // The row below 1 goes straight to the controller instead of through the spin box, and the
    // test leaves before the pictures are compared.
    if (set >= 1) {
        m_page.type(module()->scaleControl()->spinBox(), QString::number(set));
        QCOMPARE(m_page.stack().count(), 1);
        QCOMPARE(m_page.stack().text(0), QStringLiteral("Undo Commans:Text Transform Scale"));
    } else {
        controller()->setScaleWh(set);
    }
    QVERIFY(qAbs(m_page.record().scale_x - newX) < 1e-6);
    QVERIFY(qAbs(m_page.record().scale_y - newY) < 1e-6);
    QVERIFY(module()->scaleControl()->resetButton()->isVisible());
    if (set < 1)
        return;
    const QRect after = m_page.frame().litBox();
    m_page.frame().save(QStringLiteral("texttransform_scaled.png"));
    // The text grows with its scale on each axis (clipped by the canvas at most).
    QVERIFY2(after.height() >= qMin(TextPageFixture::kCanvasH, int(before.height() * newY / scaleY * 0.8)),
             qPrintable(QString("%1 -> %2").arg(before.height()).arg(after.height())));
    QVERIFY(after.width() > before.width());

    m_page.stack().undo();
    QVERIFY(qAbs(m_page.record().scale_x - scaleX) < 1e-6);
    QVERIFY(qAbs(m_page.record().scale_y - scaleY) < 1e-6);
    // Back at its size and place; the glyphs laid out again after the larger size may land a pixel apart.
    const QRect undone = m_page.frame().litBox();
    QVERIFY2(qAbs(undone.left() - before.left()) <= 1 && qAbs(undone.right() - before.right()) <= 1
                 && qAbs(undone.top() - before.top()) <= 1 && qAbs(undone.bottom() - before.bottom()) <= 1,
             qPrintable(QString("%1,%2 %3x%4").arg(undone.x()).arg(undone.y()).arg(undone.width()).arg(undone.height())));
}

// Takes away what the scaling measures against, first the play manager and then the text's own
// size, and checks that no NaN gets into the record.
void TestTextTransform::scaleWithoutCanvasChangesNothing()
{
    m_page.select([](QTextSettingData &t) { t.box_width = t.box_height = 0; });
    QTextSettingData start = m_page.record();
    // Before the work area hands over its play manager there is no canvas to scale against.
    QMediaGeometryController::instance()->setPlayManager(nullptr);
    m_page.type(module()->scaleControl()->spinBox(), QStringLiteral("150"));
    QTextSettingData t = m_page.record();
    // Checked apart from the comparison because a division of zero by zero gives NaN, which would
    // then stay in the clip.
    QVERIFY(!std::isnan(t.scale_x) && !std::isnan(t.scale_y));
    QCOMPARE(t.scale_x, start.scale_x);
    QCOMPARE(t.scale_y, start.scale_y);
    QCOMPARE(controller()->currentData().scaleX, 100.0);
    // Whether the attempt pushes a command is left open; if it did, undoing it must not bring in a
    // NaN either.
    if (m_page.stack().count())
        m_page.stack().undo();
    t = m_page.record();
    QVERIFY(!std::isnan(t.scale_x) && !std::isnan(t.scale_y));
    QCOMPARE(t.scale_x, start.scale_x);
    // The geometry controller is a shared instance, so the manager is handed back for whatever
    // runs next.
    QMediaGeometryController::instance()->setPlayManager(m_page.fx->timeline.manager.get());

    // A text measured as nothing scales all the same: its size counts as 0.00001.
    QTextSettingData empty = m_page.record();
    empty.box_width = empty.box_height = 0;
    QTextTransformValueData values;
    QTextTransformController::recordToValues(empty, values, false);
    QCOMPARE(values.renderedWidth, 0.00001);
    QCOMPARE(values.renderedHeight, 0.00001);
    double sx = 0, sy = 0;
    // With both sides at the same tiny size the ratio still works out, and going from 100 to 150
    // gives 150 on both axes.
    QVERIFY(controller()->rescaledPair(values, 100, 150, sx, sy));
    QVERIFY(qAbs(sx - 150) < 1e-6 && qAbs(sy - 150) < 1e-6);
}

// Halves the opacity with the slider, then checks the record, the brightness of the picture, undo
// and redo.
void TestTextTransform::opacitySliderAndUndo()
{
    m_page.select([](QTextSettingData &t) { t.text_size = TextPageFixture::kLargeSize; });
    int startLit = 0;
    const QRect box = m_page.frame().litBox(&startLit);
    const QRgb brightest = [&] {
        const TextFrame f = m_page.frame();
        int best = 0;
        // The predicate refuses every pixel, so box() serves purely as a walk over the frame while
        // the lambda notes the brightest grey.
        f.box([&](QRgb p) { best = qMax(best, qGray(p)); return false; });
        return qRgb(best, best, best);
    }();
    QVERIFY(qGray(brightest) > 240);

    QCOMPARE(dragSliderTo(module()->opacityControl(), 50), 50);
    // Half of 255 is 127.5, which the slider's path stores as 128. Redo further down stores 127,
    // and both show as 50.
    QCOMPARE(m_page.record().alpha, 128);
    QCOMPARE(m_page.stack().count(), 1);
    QCOMPARE(m_page.stack().text(0), QStringLiteral("Undo Commans:Text Transform Opacity"));
    int peak = 0;
    m_page.frame().box([&](QRgb p) { peak = qMax(peak, qGray(p)); return false; });
    // Near-white text at half opacity lands around 128, so a peak between 100 and 160 shows that
    // the blending took place.
    QVERIFY2(peak > 100 && peak < 160, qPrintable(QString::number(peak)));

    m_page.stack().undo();
    QCOMPARE(m_page.record().alpha, 255);
    QCOMPARE(m_page.frame().litBox(), box);
    // The same value set through the command's own conversion.
    m_page.stack().redo();
    QCOMPARE(m_page.record().alpha, 127);
    QCOMPARE(module()->opacityControl()->value(), 50);
}

// A box the user is typing in keeps its text when the canvas moves the clip, while the other box
// and the controller take the new position.
void TestTextTransform::canvasMovesSpareTheFocusedBox()
{
    m_page.select();
    QGMDoubleSpinBox *x = module()->pointControl()->xSpinBox();
    QGMDoubleSpinBox *y = module()->pointControl()->ySpinBox();
    x->setFocus();
    QTRY_VERIFY(x->hasFocus());
    x->selectAll();
    // Typed without Enter, so the 7 is text in the box and not yet a value that was entered.
    QTest::keyClicks(x, QStringLiteral("7"));
    // The user drags the text on the canvas meanwhile.
    QTextSettingData t = m_page.record();
    t.xpos = 30.0 / TextPageFixture::kCanvasW;
    t.ypos = 15.0 / TextPageFixture::kCanvasH;
    m_page.clip->mediaSettings()->setTextSetting(t);
    // Sent after the record is written, so a listener that reads the clip in response finds the
    // new position.
    m_page.fx->subject.notifyTextGeometryChanged(&m_page.fx->canvas);
    QCOMPARE(x->text().left(1), QStringLiteral("7"));
    QCOMPARE(y->value(), 15.0);
    // The controller holds the canvas position, 30 pixels as 300 tenths, even though the focused
    // box still shows the typed 7.
    QCOMPARE(controller()->currentData().x, 300);
}

QTEST_MAIN(TestTextTransform)
#include "tst_texttransform.moc"
