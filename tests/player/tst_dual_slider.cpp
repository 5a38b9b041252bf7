// Trim slider placement, dragging, groove clicks and keys; trim buttons; and
// the time-code field.

#include "../widgets/WidgetTestUtil.h"

#include "player/QDualSlider.h"
#include "player/QTLPlayTimeEdit.h"
#include "widgets/QGMBaseButton.h"

#include <QSignalSpy>
#include <QTest>

// Fractions are single precision: compare them as such.
static float lastF(const QSignalSpy &spy)
{
    // The last() call needs at least one recorded signal, so a test must have triggered an
    // emission before calling this.
    return float(spy.last().at(0).toDouble());
}

// Each test builds its own slider, trim button bar or time field, so no widget state passes from
// one slot to the next. Qt Test pairs a slot with the _data slot of the same name and runs it once
// per row. Slider positions are on a 0 to 100 scale and ratios on 0 to 1; with U = 100 one pixel
// of travel is also one position unit, which keeps the expected numbers readable.
class DualSliderTest : public QObject
{
    Q_OBJECT

    // Groove 100 wide, in and out handles 10 wide, progress handle 6 wide:
    // W = 120, margin 10, U = 100.
    QDualSlider *makeSlider(QWidget *parent, bool withOut = true)
    {
        auto *s = new QDualSlider(parent);
        s->setBottomImage(wtest::solidImage(100, 8, QColor(60, 60, 60)));
        s->setTopImage(wtest::solidImage(20, 8, QColor(0, 180, 250)));
        s->setStartButtonImage(wtest::stateStrip(10, 16, wtest::stripColors()), 0);
        if (withOut)
            s->setEndButtonImage(wtest::stateStrip(10, 16, wtest::stripColors()));
        s->setProgressButtonImage(wtest::stateStrip(6, 12, wtest::stripColors()), 2);
        s->setRangePainting(true);
        return s;
    }

    // Drags a handle from its centre by dx pixels with explicit global positions.
    static void dragHandle(QWidget *handle, int dx)
    {
        // The start point is taken once, before the press. The handle moves during the drag, so
        // mapping its centre again for the release would add dx a second time.
        const QPoint start = handle->mapToGlobal(QPoint(handle->width() / 2, handle->height() / 2));
        wtest::press(handle, start);
        wtest::move(handle, start + QPoint(dx, 0), Qt::LeftButton);
        wtest::release(handle, start + QPoint(dx, 0));
    }

private slots:
    void geometry()
    {
        QWidget host;
        QDualSlider *s = makeSlider(&host);
        QCOMPARE(s->size(), QSize(120, 40));
        QCOMPARE(s->usableWidth(), 100);
        // The in handle's right edge, not its left, marks the in point: at position 0 it covers x
        // 0 to 9 and the groove starts at 10. The y is 12 + 5 = 17.
        QCOMPARE(s->startButton()->pos(), QPoint(0, (40 - 16) / 2 + 5));
        QCOMPARE(s->endButton()->pos(), QPoint(110, (40 - 16) / 2 + 5));
        QCOMPARE(s->endPosition(), 100.0f);
        // The progress handle is centred on its position, hence half its width of 6 is taken off
        // the margin: 10 - 3 = 7. The y is the 2 given along with its image.
        QCOMPARE(s->progressButton()->pos(), QPoint(10 - 3, 2));
    }

    void placing_data()
    {
        QTest::addColumn<float>("inPct");
        QTest::addColumn<float>("outPct");
        QTest::addColumn<float>("in");
        QTest::addColumn<float>("out");
        QTest::newRow("plain") << 20.0f << 70.0f << 20.0f << 70.0f;
        // A gap of 1 is already too small, and it is the in point that gives way: 30 moves up to
        // 31.
        QTest::newRow("too close joins on out") << 30.0f << 31.0f << 31.0f << 31.0f;
        QTest::newRow("reversed joins on out") << 60.0f << 40.0f << 40.0f << 40.0f;
        // Each end is limited on its own, -10 to 0 and 140 to 100, and the two stay apart.
        QTest::newRow("ends clamp") << -10.0f << 140.0f << 0.0f << 100.0f;
    }
    void placing()
    {
        QFETCH(float, inPct);
        QFETCH(float, outPct);
        QFETCH(float, in);
        QFETCH(float, out);
        QWidget host;
        QDualSlider *s = makeSlider(&host);
        s->setRange(inPct, outPct);
        QCOMPARE(s->startPosition(), in);
        QCOMPARE(s->endPosition(), out);
        QCOMPARE(s->startRatio(), in / 100.0f);
        QCOMPARE(s->endRatio(), out / 100.0f);
        // The handles sit on either side of the selection, so equal positions make them touch
        // instead of overlap. With both at 31, the in handle covers x 31 to 40 and the out handle
        // starts at 41.
        QCOMPARE(s->startButton()->x(), int(in));
        QCOMPARE(s->endButton()->x(), 10 + int(out));
    }

    void singleEnds()
    {
        QWidget host;
        QDualSlider *s = makeSlider(&host);
        s->setRange(10, 50);
        s->setStartPos(80); // beyond the out point: onto it
        QCOMPARE(s->startPosition(), 50.0f);
        // The call above left both points at 50. Restoring the range puts the in point back at 10,
        // which the last check relies on.
        s->setRange(10, 50);
        s->setEndPos(100);
        QCOMPARE(s->endPosition(), 100.0f);
        s->setEndPos(5); // before the in point: onto it
        QCOMPARE(s->endPosition(), 10.0f);
    }

    void progress_data()
    {
        QTest::addColumn<float>("pct");
        QTest::addColumn<float>("ratio");
        QTest::newRow("inside") << 25.0f << 0.25f;
        QTest::newRow("past the end") << 150.0f << 1.0f;
        QTest::newRow("before the start") << -5.0f << 0.0f;
    }
    void progress()
    {
        QFETCH(float, pct);
        QFETCH(float, ratio);
        QWidget host;
        QDualSlider *s = makeSlider(&host);
        QSignalSpy play(s, &QDualSlider::sendPlayProValue);
        // The second argument decides whether the move is announced. The silent call comes first,
        // so the next one asks for a position already held and must still emit.
        s->setProgressPos(pct, false);
        QCOMPARE(play.count(), 0);
        s->setProgressPos(pct, true);
        QCOMPARE(play.count(), 1);
        QCOMPARE(play.at(0).at(0).toDouble(), double(ratio));
        QCOMPARE(s->progressRatio(), ratio);
        // The clamped ratio places the handle: 0.25 gives 10 + 25 - 3 = 32, while 150 % stops at
        // 107 and -5 % at 7.
        QCOMPARE(s->progressButton()->x(), int(10 + ratio * 100 - 3));
    }

    // Too narrow for its handles: every fraction is 0, never a division by zero.
    void narrowSliderHandsOutZero()
    {
        QWidget host;
        QDualSlider *s = makeSlider(&host);
        // The in and out handles take 10 pixels each, so a width of 20 leaves no travel between
        // them.
        s->resize(20, 40); // U = 0
        QSignalSpy play(s, &QDualSlider::sendPlayProValue);
        s->setRange(20, 80);
        s->setProgressPos(50, true);
        QCOMPARE(s->startRatio(), 0.0f);
        QCOMPARE(s->endRatio(), 0.0f);
        QCOMPARE(s->progressRatio(), 0.0f);
        // The signal is still sent when there is no travel; it carries 0, so a listener gets a
        // finite number.
        QCOMPARE(play.at(0).at(0).toDouble(), 0.0);
        // U is now 12 - 20 = -8. A guard that only tested for zero would let a negative ratio
        // through here.
        s->resize(12, 40); // U < 0
        s->setProgressPos(50, true);
        QCOMPARE(play.at(1).at(0).toDouble(), 0.0);
        QCOMPARE(s->endRatio(), 0.0f);
    }

    void dragInHandleStopsAtOut()
    {
        QWidget host;
        host.resize(200, 60);
        QDualSlider *s = makeSlider(&host);
        s->move(20, 10);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        s->setRange(0, 80);
        QSignalSpy in(s, &QDualSlider::sendProgressValue);
        QSignalSpy play(s, &QDualSlider::sendPlayProValue);
        QSignalSpy pressed(s, &QDualSlider::emitMousePress);
        QSignalSpy released(s, &QDualSlider::emitmouseRelease);

        dragHandle(s->startButton(), 30);
        QCOMPARE(s->startPosition(), 30.0f);
        QCOMPARE(lastF(in), 0.3f);
        QCOMPARE(lastF(play), 0.3f);
        // Dragging the in handle takes the progress position along, so both signals report the
        // same ratio.
        QCOMPARE(s->progressRatio(), 0.3f);

        dragHandle(s->startButton(), 200); // into the out handle: stops touching it
        // QRect::right() is the last column inside the rectangle, hence the + 1. Out at 80 puts
        // its handle at x 90, and the in handle stops at x 80, covering 80 to 89.
        QCOMPARE(s->startButton()->geometry().right() + 1, s->endButton()->x());
        QCOMPARE(s->startPosition(), 80.0f);
        QCOMPARE(lastF(in), 0.8f);
        QCOMPARE(s->progressRatio(), 0.8f);
        // Press and release are announced once per drag, however far the handle got. The third
        // drag comes after these counts.
        QCOMPARE(pressed.count(), 2);
        QCOMPARE(released.count(), 2);

        dragHandle(s->startButton(), -500); // past the left end
        QCOMPARE(s->startPosition(), 0.0f);
        QCOMPARE(s->startButton()->x(), 0);
    }

    void dragOutHandle()
    {
        QWidget host;
        host.resize(200, 60);
        QDualSlider *s = makeSlider(&host);
        s->move(20, 10);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        s->setRange(20, 100);
        QSignalSpy out(s, &QDualSlider::sendEndProgressValue);
        // The position expected after this drag is 59, while placing pairs x 70 with position 60.
        // Work out expected values for a dragged out handle separately from those for setRange().
        dragHandle(s->endButton(), -40); // x 110 -> 70
        QCOMPARE(s->endButton()->x(), 70);
        QCOMPARE(s->endPosition(), 59.0f);
        QCOMPARE(out.last().at(0).toDouble(), double(59.0f / 100.0f));
        QCOMPARE(s->progressRatio(), 0.59f);
        // The in handle at position 20 covers x 20 to 29, so the out handle stops at x 30.
        dragHandle(s->endButton(), -500); // onto the in handle's right edge
        QCOMPARE(s->endButton()->x(), s->startButton()->geometry().right() + 1);
        dragHandle(s->endButton(), 500);
        QCOMPARE(s->endButton()->x(), 110);
        QCOMPARE(s->endRatio(), 1.0f);
    }

    void grooveClicksAndProgressDrag()
    {
        QWidget host;
        host.resize(200, 60);
        QDualSlider *s = makeSlider(&host);
        s->move(20, 10);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The slider sits at (20, 10) in the host and the mouse helpers take global points, so
        // slider coordinates are mapped first. Row 5 lies above the in and out handles, which
        // start at y 17.
        const int ox = s->mapToGlobal(QPoint(0, 0)).x();
        const int gy = s->mapToGlobal(QPoint(0, 5)).y();
        QSignalSpy play(s, &QDualSlider::sendPlayProValue);
        QSignalSpy pressed(s, &QDualSlider::emitMousePress);

        wtest::press(s, QPoint(ox + 50, gy));
        QCOMPARE(pressed.count(), 1);
        // The margin comes off before dividing: (50 - 10) / 100 = 0.4. The held moves below give
        // -8 and 109 by the same rule and are limited to 0 and 1.
        QCOMPARE(lastF(play), 0.4f);
        wtest::move(s, QPoint(ox + 2, gy), Qt::LeftButton); // left of the groove while held
        QCOMPARE(lastF(play), 0.0f);
        wtest::move(s, QPoint(ox + 119, gy), Qt::LeftButton);
        QCOMPARE(lastF(play), 1.0f);
        wtest::release(s, QPoint(ox + 119, gy));

        // The groove drag left progress at the far right. This silent reset returns the handle to
        // x 7 without adding a signal to the spy.
        s->setProgressPos(0, false);
        dragHandle(s->progressButton(), 30); // handle x 7 -> 37
        QCOMPARE(s->progressButton()->x(), 37);
        // The handle stays at x 37 and the expected ratio is 0.34. Placing follows x = 10 + 100 *
        // ratio - 3, which pairs 0.34 with x 41, so that formula does not predict this value.
        QCOMPARE(lastF(play), 0.34f);
        QCOMPARE(s->progressRatio(), 0.34f);
    }

    void keysStepFramesOnly()
    {
        QWidget host;
        QDualSlider *s = makeSlider(&host);
        s->setRange(20, 60);
        QSignalSpy prev(s, &QDualSlider::emitPreviousFrame);
        QSignalSpy next(s, &QDualSlider::emitNextFrame);
        QTest::keyClick(s, Qt::Key_Left);
        QTest::keyClick(s, Qt::Key_Right);
        QTest::keyClick(s, Qt::Key_Right);
        QCOMPARE(prev.count(), 1);
        QCOMPARE(next.count(), 2);
        // The arrow keys only ask for a frame step; neither trim point may move with them.
        QCOMPARE(s->startPosition(), 20.0f);
        QCOMPARE(s->endPosition(), 60.0f);
    }

    void rangePaintingShowsSelectionBetweenHandles()
    {
        QWidget host;
        QDualSlider *s = makeSlider(&host);
        s->setRange(20, 70);
        const QImage img = s->grab().toImage();
        const int y = 20;
        // Positions 20 to 70 span x 30 to 80, so x 60 is inside the selection and x 100 outside,
        // both clear of the in and out handles. The top image is only 20 wide; a single copy at
        // the left edge would end before x 60.
        QVERIFY(wtest::sameColor(img.pixelColor(60, y), QColor(0, 180, 250)));
        QVERIFY(wtest::sameColor(img.pixelColor(100, y), QColor(60, 60, 60)));
    }

    void valueMode()
    {
        QWidget host;
        QDualSlider *s = makeSlider(&host);
        s->setValue(50);
        QCOMPARE(s->value(), 50.0f);
        QCOMPARE(s->startPosition(), 55.0f); // (W - left offset) x 50 %
        s->setValue(300);
        QCOMPARE(s->value(), 100.0f);
        // The full value would give 110 * 100 % = 110, past the groove, so the position is held at
        // 100.
        QCOMPARE(s->startPosition(), 100.0f);
    }

    void sliderButtonMissingImage()
    {
        QSliderButton b;
        // A true result does not mean that an image was loaded: the path does not exist, and the
        // button just ends up with no size.
        QVERIFY(b.setImage(QStringLiteral("/nonexistent/handle.png")));
        QCOMPARE(b.size(), QSize(0, 0));
    }

    void trimButtons()
    {
        QTrimControlWgt w;
        QCOMPARE(w.size(), QSize(100, 24));
        QCOMPARE(w.markInButton()->toolTip(), QStringLiteral("Mark In"));
        QCOMPARE(w.markOutButton()->toolTip(), QStringLiteral("Mark Out"));
        QCOMPARE(w.addButton()->toolTip(), QStringLiteral("Add"));
        // The 16 x 16 state images give the buttons the size on which the positions below are
        // based.
        for (QGMBaseButton *b : {w.markInButton(), w.markOutButton(), w.addButton()})
            b->setStateImage(wtest::stateStrip(16, 16, wtest::stripColors()), 0);
        w.resize(100, 24);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.markInButton()->pos(), QPoint(4, 4));
        // 4 + 15 is the last column of the 16 wide first button, and 8 more gives x 27, which
        // leaves 7 free columns between the two.
        QCOMPARE(w.markOutButton()->pos(), QPoint(4 + 15 + 8, 4));
        QCOMPARE(w.addButton()->pos(), QPoint(100 - 16 - 8, 4));
        QSignalSpy start(&w, &QTrimControlWgt::emitTrimStart);
        QSignalSpy end(&w, &QTrimControlWgt::emitTrimEnd);
        QSignalSpy add(&w, &QTrimControlWgt::emitTrimAdd);
        QTest::mouseClick(w.markOutButton(), Qt::LeftButton);
        QTest::mouseClick(w.addButton(), Qt::LeftButton);
        // Mark In is never clicked, so its zero shows that the other two buttons do not trigger
        // its signal.
        QCOMPARE(start.count(), 0);
        QCOMPARE(end.count(), 1);
        QCOMPARE(add.count(), 1);
        const QImage img = w.grab().toImage();
        // Column 69 lies between the mark buttons and the add button at x 76 and has a line colour
        // of its own; the second sample is plain background above the buttons.
        QVERIFY(wtest::sameColor(img.pixelColor(100 - 31, 12), QColor(41, 42, 43)));
        QVERIFY(wtest::sameColor(img.pixelColor(60, 2), QColor(26, 27, 28)));
    }

    // ---- time code ----

    void timeCodeShows_data()
    {
        QTest::addColumn<qlonglong>("time");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qlonglong>("readBack");
        // Times are in microseconds: 3723 s is 1 h 2 min 3 s, and the remaining 4567 shows as 4
        // ms. The 567 below a millisecond is not displayed but must survive in time().
        QTest::newRow("all fields and sub-ms") << 3723004567LL << "01:02:03.004" << 3723004567LL;
        QTest::newRow("padding") << 7007000LL << "00:00:07.007" << 7007000LL;
        QTest::newRow("hundred hours") << 432000000000LL << "120:00:00.000" << 432000000000LL;
        // The LL suffix makes the product 64-bit. The clamp changes the stored time too, not just
        // the text: 1200 hours read back as 999.
        QTest::newRow("hours clamp at 999") << 3600000000LL * 1200 << "999:00:00.000" << 3600000000LL * 999;
        QTest::newRow("negative clamps to 0") << -5000000LL << "00:00:00.000" << 0LL;
    }
    void timeCodeShows()
    {
        QFETCH(qlonglong, time);
        QFETCH(QString, text);
        QFETCH(qlonglong, readBack);
        QTLPlayTimeEdit e;
        e.setTime(time);
        QCOMPARE(e.text(), text);
        QCOMPARE(e.time(), readBack);
    }

    void timeCodeSignals()
    {
        QTLPlayTimeEdit e;
        // Hours and milliseconds are 28 wide, minutes and seconds 22, with three separators of 3,
        // 2 pixels on the left and 1 on the right: 112 in total.
        QCOMPARE(e.width(), 28 + 22 + 22 + 28 + 3 * 3 + 2 + 1);
        QSignalSpy changed(&e, &QTLPlayTimeEdit::emitChangedTime);
        QSignalSpy edited(&e, &QTLPlayTimeEdit::emitEditChangedTime);
        e.setTime(3723004567LL);
        // This time changes all four fields from zero and four signals arrive. Setting the same
        // time again sends none, and the way back to 0 sends four more.
        QCOMPARE(changed.count(), 4);
        QCOMPARE(changed.last().at(0).toLongLong(), 3723004567LL);
        changed.clear();
        e.setTime(3723004567LL);
        QCOMPARE(changed.count(), 0);
        e.setTime(0);
        QCOMPARE(changed.count(), 4);
        // The edit signal is reserved for input by the user; setTime() must not raise it.
        QCOMPARE(edited.count(), 0);
        QCOMPARE(e.time(), 0LL);
    }

    void typingSecondsEmitsBoth()
    {
        QTLPlayTimeEdit e;
        e.resize(e.width(), 22);
        e.show();
        e.activateWindow();
        // A field gets keyboard focus only in an active window, so activation has to be complete
        // before setFocus().
        QVERIFY(QTest::qWaitForWindowActive(&e));
        QCOMPARE(e.secondsField()->geometry(), QRect(2 + 28 + 3 + 22 + 3, 1, 22, 20));
        QSignalSpy changed(&e, &QTLPlayTimeEdit::emitChangedTime);
        QSignalSpy edited(&e, &QTLPlayTimeEdit::emitEditChangedTime);
        e.secondsField()->setFocus();
        QTRY_VERIFY(e.secondsField()->hasFocus());
        // With the old digits selected, the key replaces them, so the field reads 5 and the time
        // is 5 s = 5000000. Both signals come on the keystroke itself, without Enter or a change
        // of focus.
        e.secondsField()->selectAll();
        QTest::keyClick(e.secondsField(), Qt::Key_5);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(edited.count(), 1);
        QCOMPARE(changed.at(0).at(0).toLongLong(), 5000000LL);
        QCOMPARE(edited.at(0).at(0).toLongLong(), 5000000LL);
    }
};

// The .moc include has to follow the class, since the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_MAIN(DualSliderTest)
#include "tst_dual_slider.moc"
