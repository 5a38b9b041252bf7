// The outline and shadow modules of the text page through their real widgets on a text clip of the preview
// composition: the record they write, the pixels the engine draws round the letters, and undo.

#include "attributes/QAttributeTextDecoration.h"
#include "attributes/QBaseMediaControl.h"
#include "attributes/QTextUndoCommans.h"
#include "tests/attributes/TextPageFixture.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMSpinBox.h"

#include <QColorDialog>
#include <QSignalSpy>
#include <QTimer>

namespace {

// The event is built by hand so that it carries the left button as held, which makes the move a
// drag and not a hover. sendEvent() delivers it synchronously, so the widget has handled it when
// this returns.
void dragMove(QWidget *widget, const QPoint &pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

// Each test has the fixture select a text clip, with changes to its record where the test needs
// them, then drives the module's own controls and compares the record, the controller, the undo
// stack and the drawn frame. The fixture is shared, so cleanup() has to reset it: the expected
// command counts and the texts at fixed stack positions assume that a test starts without
// commands.
class TestTextDecoration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void alphaSliderKeepsTheColour();
    void colourAlphaMovesTheSlider();
    void shadowAngles_data();
    void shadowAngles();
    void outlineDrawsRoundTheLetters();
    void shadowFallsInItsDirection();
    void undoOfAResetRestoresTheOldValues();

private:
    QAttributeTextOutline *outline() const { return m_page.page()->outlineModule(); }
    QAttributeTextShadow *shadow() const { return m_page.page()->shadowModule(); }
    int dragSliderTo(QSliderCtrl *ctrl, int target);
    void pickColour(QColorCtrl *control, const QColor &colour);

    TextPageFixture m_page;
};

void TestTextDecoration::initTestCase()
{
    // Qt Test runs this function once before the first test, so the engine is initialised before
    // any clip is selected.
    vlEngineInit(-1);
    registerMediaInfoType();
}

void TestTextDecoration::cleanup()
{
    // Runs after every test function and also after every data row, so each angle row below can
    // look for its command at position 0.
    m_page.reset();
}

// Returns the value the control ends on, which can miss the target because a slider has only as
// many positions as pixels. Callers therefore allow a tolerance, compare the record with the
// returned value, or require the exact value themselves.
int TestTextDecoration::dragSliderTo(QSliderCtrl *ctrl, int target)
{
    // The target is shifted by the difference between control and slider as read before the drag.
    // If a control shows -45 while its slider stands at 135, the difference is -180 and a target
    // of 30 becomes 210 on the slider.
    QGMBaseSlider *slider = ctrl->slider();
    // A range that starts below 0 runs on a slider from 0: the control's value is shifted.
    target -= ctrl->value() - int(qRound(slider->value()));
    const int usable = slider->usableLength();
    const double span = slider->maximum() - slider->minimum();
    // Linear map from a pixel offset to a slider value. With a range of 0 to 255 over 100 pixels,
    // offset 50 gives 127.5 and offset 51 gives 130.05, so 128 cannot be hit and offset 50, which
    // truncates to 127, is taken.
    auto valueAt = [&](int o) { return slider->minimum() + span * o / usable; };
    // A position whose value truncates to the target, else the nearest one.
    int best = 0;
    for (int o = 0; o <= usable; ++o) {
        const bool exact = int(valueAt(o)) == target, bestExact = int(valueAt(best)) == target;
        // An exact position beats a nearer one that is not: for target 30, 29.9 is closer than
        // 30.5 but truncates to 29. Between two of the same kind the smaller distance wins, and a
        // tie keeps the leftmost.
        if ((exact && !bestExact) || (exact == bestExact && qAbs(valueAt(o) - target) < qAbs(valueAt(best) - target)))
            best = o;
    }
    const QPoint at(slider->startMargin() + best, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, {}, at);
    // The move repeats the press position, so the gesture stays on the chosen pixel from press to
    // release.
    dragMove(slider, at);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
    return ctrl->value();
}

void TestTextDecoration::pickColour(QColorCtrl *control, const QColor &colour)
{
    bool answered = false;
    // Queued before the click, because the click does not return until the dialog is closed. The
    // timer fires inside the dialog's own event loop and answers it from there.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QColorDialog *>(w); dialog && dialog->isVisible()) {
                dialog->setCurrentColor(colour);
                dialog->accept();
                answered = true;
            }
        }
    });
    QTest::mouseClick(control->colorButton(), Qt::LeftButton);
    // A failed check here marks the test as failed but returns from this helper only; the calling
    // test runs on.
    QVERIFY(answered);
}

void TestTextDecoration::alphaSliderKeepsTheColour()
{
    m_page.select([](QTextSettingData &t) { t.outline_color = 0xff123456u; });
    QTextOutlineController *c = outline()->outlineController();
    QCOMPARE(outline()->alphaControl()->value(), 255);
    QSignalSpy colours(c, &QTextOutlineController::emitColor);
    QSignalSpy alphas(c, &QTextOutlineController::emitAplha);

    const int reached = dragSliderTo(outline()->alphaControl(), 128);
    QVERIFY(qAbs(reached - 128) <= 1);
    // The alpha sits in the top byte, above the colour: a reached value of 128 must give
    // 0x80123456, with the lower 24 bits as they were.
    QCOMPARE(m_page.record().outline_color, (quint32(reached) << 24) | 0x123456u);
    QVERIFY(colours.count() >= 1 && alphas.count() >= 1);
    // The argument is read as a signed int. From an alpha of 128 up the top bit is set and the
    // number is negative, hence the cast on the expected side.
    QCOMPARE(colours.last().first().toInt(), int((quint32(reached) << 24) | 0x123456u));
    QCOMPARE(alphas.last().first().toInt(), reached);
    // Press, move and release together make one undo step.
    QCOMPARE(m_page.stack().count(), 1);
    QCOMPARE(m_page.stack().text(0), QStringLiteral("Undo Commans:Text Outline Alpha"));
    m_page.stack().undo();
    QCOMPARE(m_page.record().outline_color, 0xff123456u);
    QCOMPARE(outline()->alphaControl()->value(), 255);
}

void TestTextDecoration::colourAlphaMovesTheSlider()
{
    m_page.select();
    pickColour(shadow()->colorControl(), QColor(0x20, 0x40, 0x80, 0x40));
    // QColor takes red, green, blue, alpha, while the record holds the alpha first: 0x40 moves to
    // the top byte, and the slider shows it as 64.
    QCOMPARE(m_page.record().shadow_color, 0x40204080u);
    QCOMPARE(shadow()->alphaControl()->value(), 64);
    QCOMPARE(shadow()->shadowController()->currentData().alpha, 64);
    QCOMPARE(m_page.stack().count(), 1);
    QCOMPARE(m_page.stack().text(0), QStringLiteral("Undo Commans:Text Shadow color"));
    // The same colour again still records a choice.
    pickColour(shadow()->colorControl(), QColor(0x20, 0x40, 0x80, 0x40));
    QCOMPARE(m_page.stack().count(), 2);
}

// The shown angle is the stored one negated, then brought back by a full turn where it leaves the
// half circle on either side: 390 becomes -390 and then -30, -200 becomes 200 and then -160, 270
// becomes -270 and then 90.
void TestTextDecoration::shadowAngles_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    QTest::newRow("a new record's 45") << 45 << -45;
    QTest::newRow("-30 shows 30") << -30 << 30;
    QTest::newRow("390 wraps") << 390 << -30;
    QTest::newRow("-200 wraps") << -200 << -160;
    QTest::newRow("270 keeps its direction") << 270 << 90;
}

void TestTextDecoration::shadowAngles()
{
    QFETCH(int, stored);
    QFETCH(int, shown);
    m_page.select([&](QTextSettingData &t) { t.shadow_angle = stored; });
    QCOMPARE(shadow()->angleControl()->value(), shown);
    QCOMPARE(shadow()->shadowController()->currentData().angle, shown);
    // The slider at 30 stores -30.
    const int reached = dragSliderTo(shadow()->angleControl(), 30);
    QCOMPARE(reached, 30);
    QCOMPARE(m_page.record().shadow_angle, -30);
    QCOMPARE(m_page.stack().text(0), QStringLiteral("Undo Commans:Text Shadow shadow_Angle"));
    m_page.stack().undo();
    // Undo has to bring back the angle the row started with, after the same conversion as on
    // loading.
    QCOMPARE(shadow()->angleControl()->value(), shown);
}

void TestTextDecoration::outlineDrawsRoundTheLetters()
{
    m_page.select([](QTextSettingData &t) { t.outline_color = 0xffff0000u; });
    int redBefore = 0;
    m_page.frame().colourBox(qRgb(255, 0, 0), &redBefore);
    // The outline colour is already red, but with a size of 0 none of it may be drawn.
    QCOMPARE(redBefore, 0);
    const QRect letters = m_page.frame().colourBox(qRgb(255, 255, 255));
    const double width = m_page.renderedBox().width();

    // The size box writes only while it has the focus.
    outline()->sizeControl()->spinBox()->setValue(1.0);
    QCOMPARE(m_page.record().outline_size, 0.0);
    // Reloading from the record drops the 1.0 that was set without focus, so the typed value below
    // starts from the stored 0.
    outline()->mediaAttributeRefresh();
    QCOMPARE(outline()->sizeControl()->spinBox()->value(), 0.0);
    m_page.type(outline()->sizeControl()->spinBox(), QStringLiteral("2.3"));
    QCOMPARE(m_page.record().outline_size, 2.3);
    // The controller counts the size in hundredths: 2.3 must become 230, not the 229 that
    // truncating 2.3 * 100 gives.
    QCOMPARE(outline()->outlineController()->currentData().size, 230);
    QVERIFY(m_page.renderedBox().width() > width);
    const TextFrame framed = m_page.frame();
    framed.save(QStringLiteral("textdecoration_outline.png"));
    int red = 0;
    const QRect redBox = framed.colourBox(qRgb(255, 0, 0), &red);
    QVERIFY2(red > 50, qPrintable(QString::number(red)));
    // Round the letters: red reaches past the white on every side.
    const QRect white = framed.colourBox(qRgb(255, 255, 255));
    QVERIFY2(redBox.contains(white) && redBox.width() > white.width() && redBox.height() > white.height(),
             qPrintable(QString("red %1,%2 %3x%4 white %5,%6 %7x%8").arg(redBox.x()).arg(redBox.y()).arg(redBox.width())
                            .arg(redBox.height()).arg(white.x()).arg(white.y()).arg(white.width()).arg(white.height())));
    // The outline may take at most two pixels off the width of the white fill; it has to grow
    // outwards.
    QVERIFY(white.width() >= letters.width() - 2);
    QCOMPARE(m_page.stack().count(), 1);
    QCOMPARE(m_page.stack().text(0), QStringLiteral("Undo Commans:Text Outline Size"));

    m_page.stack().undo();
    QCOMPARE(m_page.record().outline_size, 0.0);
    m_page.frame().colourBox(qRgb(255, 0, 0), &red);
    QCOMPARE(red, 0);
}

void TestTextDecoration::shadowFallsInItsDirection()
{
    m_page.select([](QTextSettingData &t) { t.shadow_color = 0xff00ff00u, t.text_size = TextPageFixture::kLargeSize; });
    const QRect white = m_page.frame().colourBox(qRgb(255, 255, 255));
    m_page.type(shadow()->offsetControl()->spinBox(), QStringLiteral("6"));
    QCOMPARE(m_page.record().shadow_offset, 6.0);
    TextFrame f = m_page.frame();
    f.save(QStringLiteral("textdecoration_shadow.png"));
    int green = 0;
    QRect greenBox = f.colourBox(qRgb(0, 255, 0), &green, 60);
    QVERIFY2(green > 30, qPrintable(QString::number(green)));
    // The vector between the two box centres stands for the shadow's direction.
    const QPoint first = greenBox.center() - white.center();

    // The opposite direction: the shadow moves to the other side of the letters.
    const int reached = dragSliderTo(shadow()->angleControl(), 135);
    // 135 lies 180 degrees from the -45 that a new record's angle shows.
    QCOMPARE(reached, 135);
    f = m_page.frame();
    greenBox = f.colourBox(qRgb(0, 255, 0), &green, 60);
    // The white box is measured again in the new frame, so a shift of the text itself does not
    // count as a shift of the shadow.
    const QPoint second = greenBox.center() - m_page.frame().colourBox(qRgb(255, 255, 255)).center();
    // On each axis the signs must differ or one side be 0. The last condition rules out two equal
    // offsets, such as both being zero.
    QVERIFY2(first.x() * second.x() <= 0 && first.y() * second.y() <= 0 && first != second,
             qPrintable(QString("%1,%2 then %3,%4").arg(first.x()).arg(first.y()).arg(second.x()).arg(second.y())));
    QVERIFY(qAbs(first.x()) + qAbs(first.y()) >= 3);
}

void TestTextDecoration::undoOfAResetRestoresTheOldValues()
{
    m_page.select();
    m_page.type(shadow()->offsetControl()->spinBox(), QStringLiteral("3"));
    dragSliderTo(shadow()->blurControl(), 20);
    QVERIFY(shadow()->offsetControl()->resetButton()->isVisible());
    // Kept because the blur slider may stop beside 20; later checks use the blur that was really
    // reached.
    const QTextShadowValueData edited = shadow()->shadowController()->currentData();
    QCOMPARE(m_page.stack().count(), 2);

    QTest::mouseClick(shadow()->offsetControl()->resetButton(), Qt::LeftButton);
    QCOMPARE(m_page.record().shadow_offset, 0.0);
    // The click on the reset button changes the offset alone, and the blur stays as edited. Only
    // the redo at the end clears both.
    QCOMPARE(m_page.record().shadow_blur, edited.blur);
    QCOMPARE(m_page.stack().text(2), QStringLiteral("Undo Commans:Text Shadow reset shadow_offset"));
    m_page.stack().undo();
    QCOMPARE(m_page.record().shadow_offset, 3.0);
    QCOMPARE(m_page.record().shadow_blur, edited.blur);
    QCOMPARE(shadow()->offsetControl()->spinBox()->value(), 3.0);
    // Redo writes the whole default set.
    m_page.stack().redo();
    QCOMPARE(m_page.record().shadow_offset, 0.0);
    QCOMPARE(m_page.record().shadow_blur, 0);
}

QTEST_MAIN(TestTextDecoration)
#include "tst_textdecoration.moc"
