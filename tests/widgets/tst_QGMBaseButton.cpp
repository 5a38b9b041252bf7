/*
 * Checks buttons that draw themselves from a strip of four equal frames, where frame 0 is normal,
 * 1 hover, 2 pressed and 3 disabled. A test loads a strip with one flat colour per frame, drives
 * the button with mouse, key or state calls, and then compares both the reported state and a
 * rendered pixel with the colour of the expected frame. The last two tests send the same kind of
 * strip through style drawing, where the frame follows the option's state flags instead of the
 * button's own state.
 */
#include "widgets/QDelegateStyleWidget.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMStyleButton.h"

#include "WidgetTestUtil.h"

#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QtTest>

using namespace wtest;

class tst_QGMBaseButton : public QObject
{
    Q_OBJECT

private slots:
    void stripSetsSizeAndFrames();
    void hoverPressReleaseFrames();
    void checkedShowsPressedFrame();
    void disabledShowsDisabledFrame();
    void rightClickChangesNothing();
    void mouseMoveCarriesPressOffset();
    void spaceDoesNotClick();
    void textColourFollowsState();
    void countBadge_data();
    void countBadge();
    void iconPlacementIsKept();
    void undecodableStripFallsBack();
    void blinkSwitchesFaces();

    void delegateFrameForState_data();
    void delegateFrameForState();
    void styleButtonStrips();
};

// Renders the button through pixel() and samples its middle, for example (20, 10) on a 40 x 20
// button, where a flat frame colour tells which frame was drawn.
static QColor centre(QWidget *w)
{
    return pixel(w, w->width() / 2, w->height() / 2);
}

void tst_QGMBaseButton::stripSetsSizeAndFrames()
{
    QGMBaseButton b;
    // 203 px wide: frames of 50 px, the last 3 columns are never shown.
    QVERIFY(b.setStateImage(stateStrip(50, 30, stripColors(), 3), 0));
    QCOMPARE(b.size(), QSize(50, 30));
    QVERIFY(sameColor(centre(&b), stripColors()[0]));
    // Column 49 is the last one of the button. It must still have the first colour, which shows
    // that the 203 px strip was cut at multiples of 50 without bleeding into the next frame.
    QVERIFY(sameColor(pixel(&b, 49, 15), stripColors()[0]));
    // A file that does not exist is refused and the strip set before stays in use. A file that
    // exists but cannot be decoded behaves differently, see undecodableStripFallsBack().
    QVERIFY(!b.setStateImageFile(QStringLiteral("/nonexistent/strip.png"), 1));
    QVERIFY(b.hasStateImage());
}

void tst_QGMBaseButton::blinkSwitchesFaces()
{
    QGMBaseButton b;
    b.setStateImage(stateStrip(40, 20, stripColors()), 0);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    b.stopBlink(); // nothing runs yet
    b.startBlink(30);
    QVERIFY(b.isBlinking());
    // The frame changes from the event loop, so these checks poll until the colour appears.
    // Waiting for the hover frame first and the normal frame second proves a full cycle.
    QTRY_VERIFY(sameColor(centre(&b), stripColors()[1]));
    QTRY_VERIFY(sameColor(centre(&b), stripColors()[0]));
    b.stopBlink();
    QVERIFY(!b.isBlinking());
    // Stopping has to reset the phase as well; otherwise a button stopped in the middle of a cycle
    // would keep showing the hover frame.
    QVERIFY(!b.blinkPhase());
    QVERIFY(sameColor(centre(&b), stripColors()[0]));
}

void tst_QGMBaseButton::hoverPressReleaseFrames()
{
    QGMBaseButton b;
    b.setStateImage(stateStrip(40, 20, stripColors()), 0);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    sendEnter(&b);
    QCOMPARE(b.state(), 1);
    QVERIFY(sameColor(centre(&b), stripColors()[1]));
    QTest::mousePress(&b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(b.state(), 2);
    QVERIFY(sameColor(centre(&b), stripColors()[2]));
    // The spy is created between press and release, so the single click it counts comes from the
    // release.
    QSignalSpy clicked(&b, &QAbstractButton::clicked);
    QTest::mouseRelease(&b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(clicked.count(), 1);
    // A plain button returns to normal although the cursor is still over it.
    QCOMPARE(b.state(), 0);
    QVERIFY(sameColor(centre(&b), stripColors()[0]));
    sendEnter(&b);
    sendLeave(&b);
    QCOMPARE(b.state(), 0);
}

void tst_QGMBaseButton::checkedShowsPressedFrame()
{
    QGMBaseButton b;
    b.setStateImage(stateStrip(40, 20, stripColors()), 0);
    b.setCheckable(true);
    b.show();
    sendEnter(&b);
    QTest::mouseClick(&b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(b.isChecked());
    QCOMPARE(b.state(), 0); // was unchecked at release time
    QVERIFY(sameColor(centre(&b), stripColors()[2]));
    sendEnter(&b);
    // A checked button draws frame 2 whatever state() says, so colour and state are checked
    // separately in this test.
    QVERIFY(sameColor(centre(&b), stripColors()[2])); // checked wins over hover
    QTest::mouseClick(&b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(!b.isChecked());
    QCOMPARE(b.state(), 1); // was checked at release time: hover frame
    QVERIFY(sameColor(centre(&b), stripColors()[1]));
}

void tst_QGMBaseButton::disabledShowsDisabledFrame()
{
    QGMBaseButton b;
    b.setStateImage(stateStrip(40, 20, stripColors()), 0);
    b.setEnabled(false);
    QCOMPARE(b.state(), 3);
    QVERIFY(sameColor(centre(&b), stripColors()[3]));
    // An enter event must not lift a disabled button out of state 3. Enabling it then leads to 0
    // and not to hover, although the enter event came before.
    sendEnter(&b);
    QCOMPARE(b.state(), 3);
    b.setEnabled(true);
    QCOMPARE(b.state(), 0);
}

void tst_QGMBaseButton::rightClickChangesNothing()
{
    QGMBaseButton b;
    b.setStateImage(stateStrip(40, 20, stripColors()), 0);
    b.show();
    // Both spies are in place before the press, so a signal from either half of the right click
    // would be counted.
    QSignalSpy down(&b, &QGMBaseButton::mouseDown);
    QSignalSpy up(&b, &QGMBaseButton::mouseRelease);
    QTest::mousePress(&b, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(b.state(), 0);
    QTest::mouseRelease(&b, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(down.count(), 0);
    QCOMPARE(up.count(), 0);
    QVERIFY(sameColor(centre(&b), stripColors()[0]));
}

void tst_QGMBaseButton::mouseMoveCarriesPressOffset()
{
    QWidget host;
    host.setGeometry(50, 60, 200, 100);
    auto *b = new QGMBaseButton(&host);
    b->setStateImage(stateStrip(40, 20, stripColors()), 0);
    b->move(20, 30);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QSignalSpy moved(b, &QGMBaseButton::mouseMove);
    QSignalSpy down(b, &QGMBaseButton::mouseDown);
    // Positions are global and mapped from the button, since the host window sits at an offset of
    // its own and the button at (20, 30) inside it.
    move(b, b->mapToGlobal(QPoint(3, 3)));
    QCOMPARE(moved.count(), 0); // not pressed
    press(b, b->mapToGlobal(QPoint(7, 9)));
    QCOMPARE(down.count(), 1);
    QCOMPARE(down.at(0).at(1).toInt(), 7);
    QCOMPARE(b->pressOffsetY(), 9);
    move(b, b->mapToGlobal(QPoint(30, 15)), Qt::LeftButton);
    QCOMPARE(moved.count(), 1);
    // The second signal argument is the x at which the button was pressed, 7, and not the current
    // x of 30. A receiver can subtract it to keep the grabbed point under the cursor, as the
    // slider handle needs.
    QCOMPARE(moved.at(0).at(1).toInt(), 7);
    release(b, b->mapToGlobal(QPoint(30, 15)));
    // After the release, moves are silent again, so the count stays at 1.
    move(b, b->mapToGlobal(QPoint(31, 15)));
    QCOMPARE(moved.count(), 1);
}

void tst_QGMBaseButton::spaceDoesNotClick()
{
    QGMBaseButton b;
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    b.setFocus();
    QSignalSpy clicked(&b, &QAbstractButton::clicked);
    // QAbstractButton normally turns Space into a click, so a count of zero shows that this class
    // suppresses that.
    QTest::keyClick(&b, Qt::Key_Space);
    QCOMPARE(clicked.count(), 0);
}

void tst_QGMBaseButton::textColourFollowsState()
{
    QGMBaseButton b;
    b.setStateImage(stateStrip(40, 20, stripColors()), 0);
    // The four colours follow the state numbers: state 0 gives white and state 2 gives cyan. The
    // button is grabbed before each reading, so the colour checked is the one left by a paint.
    b.setTextColors(Qt::white, Qt::yellow, Qt::cyan, Qt::gray);
    b.setText(QStringLiteral("x"));
    b.grab();
    QCOMPARE(b.currentTextColor(), QColor(Qt::white));
    b.setState(2);
    b.grab();
    QCOMPARE(b.currentTextColor(), QColor(Qt::cyan));
    b.setState(7); // outside 0..3: whole strip, colour kept
    b.grab();
    QCOMPARE(b.currentTextColor(), QColor(Qt::cyan));
}

void tst_QGMBaseButton::countBadge_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("badge");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("one") << 1 << true;
    QTest::newRow("many") << 150 << true;
}

void tst_QGMBaseButton::countBadge()
{
    QFETCH(int, count);
    QFETCH(bool, badge);
    QGMBaseButton b;
    b.setStateImage(stateStrip(60, 30, stripColors()), 0);
    // Each call raises the count by one, so the last row makes 150 calls and also covers a number
    // of three digits.
    for (int i = 0; i < count; ++i)
        b.addItemCount();
    QCOMPARE(b.itemCount(), count);
    // The badge circle touches the right edge at the top; (w - 10, 3) lies on its rim fill.
    const QColor c = pixel(&b, b.width() - 10, 2);
    QCOMPARE(sameColor(c, QColor(255, 120, 0), 40), badge);
}

void tst_QGMBaseButton::iconPlacementIsKept()
{
    QGMBaseButton b;
    b.setStateImage(stateStrip(40, 30, stripColors()), 0);
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::white);
    b.setIconImage(icon);
    // For the position -1 means centred, and for the size -2 means the image's own size. In a 40 x
    // 30 button the 16 x 16 icon lands at ((40 - 16) / 2, (30 - 16) / 2) = (12, 7).
    b.setIconRect(-1, -1, -2, -2);
    QVERIFY(sameColor(pixel(&b, 20, 15), Qt::white));
    QCOMPARE(b.iconRect(), QRect(12, 7, 16, 16));
    b.resize(80, 60);
    b.grab();
    // The resolved rectangle is kept when the button grows. Centring again in 80 x 60 would give
    // (32, 22) instead.
    QCOMPARE(b.iconRect(), QRect(12, 7, 16, 16));
    // As a size, -1 is no request for the image's own size: it ends as a 1 x 1 rectangle.
    b.setIconRect(-1, -1, -1, -1);
    b.grab();
    QCOMPARE(b.iconRect().size(), QSize(1, 1));
}

void tst_QGMBaseButton::undecodableStripFallsBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.png"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not an image");
    f.close();
    QGMBaseButton b;
    b.setStateImage(stateStrip(40, 20, stripColors()), 0);
    // The file exists, so the call reports success, yet its content is no image and the strip
    // loaded earlier is dropped. A true result therefore does not mean that a strip is available.
    QVERIFY(b.setStateImageFile(path, 1));
    QVERIFY(!b.hasStateImage());
}

void tst_QGMBaseButton::delegateFrameForState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("frame");
    const int en = QStyle::State_Enabled;
    QTest::newRow("normal") << en << 0;
    QTest::newRow("hover") << (en | int(QStyle::State_MouseOver)) << 1;
    QTest::newRow("pressed") << (en | int(QStyle::State_Sunken)) << 2;
    QTest::newRow("hover and pressed") << (en | int(QStyle::State_MouseOver | QStyle::State_Sunken)) << 1;
    QTest::newRow("disabled") << 0 << 3;
    // Hover is decided first: it wins over pressed and even over disabled. Frame 3 appears only
    // when State_Enabled is missing and the mouse is not over the button.
    QTest::newRow("disabled and hovered") << int(QStyle::State_MouseOver) << 1;
}

void tst_QGMBaseButton::delegateFrameForState()
{
    QFETCH(int, state);
    QFETCH(int, frame);
    // Width 90: frames of 22 px at 0, 22, 44, 66; columns 88 and 89 never shown.
    QDelegateStyleWidget style;
    style.setStateImage(stateStrip(22, 10, stripColors(), 2));
    QStyleOptionButton opt;
    opt.state = QStyle::State(state);
    opt.rect = QRect(0, 0, 44, 20);
    QImage out(44, 20, QImage::Format_ARGB32);
    out.fill(Qt::black);
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&out);
        style.drawControl(QStyle::CE_PushButton, &opt, &p, nullptr);
    }
    // A 22 x 10 frame is stretched to the 44 x 20 rectangle. The middle and the last pixel (43,
    // 19) must match, so the frame fills the whole rectangle and no neighbouring frame shows at
    // its edge.
    QVERIFY(sameColor(out.pixelColor(22, 10), stripColors()[frame]));
    QVERIFY(sameColor(out.pixelColor(43, 19), stripColors()[frame]));
}

void tst_QGMBaseButton::styleButtonStrips()
{
    const QColor other[4] = {Qt::white, Qt::yellow, Qt::cyan, Qt::darkGray};
    QGMStyleButton b;
    QVERIFY(!b.setStateImages(QImage(), QImage(), false));
    QVERIFY(b.setStateImages(stateStrip(30, 20, stripColors()), stateStrip(30, 20, other), false));
    QCOMPARE(b.size(), QSize(30, 20));
    QStyleOptionButton opt;
    opt.initFrom(&b);
    opt.state = QStyle::State_Enabled | QStyle::State_Sunken;
    // Draws through the button's own style with the pressed option into a fresh image, so a change
    // between two calls can come only from useSecondImage(), which swaps the strip while frame 2
    // stays selected.
    auto render = [&]() {
        QImage out(30, 20, QImage::Format_ARGB32);
        out.fill(Qt::black);
        QPainter p(&out);
        b.style()->drawControl(QStyle::CE_PushButton, &opt, &p, &b);
        return out.pixelColor(15, 10);
    };
    b.useSecondImage(false);
    QVERIFY(sameColor(render(), stripColors()[2]));
    b.useSecondImage(true);
    QVERIFY(sameColor(render(), other[2]));
    // A missing selected-row file falls back to the first strip.
    QVERIFY(!b.setStateImageFiles(QStringLiteral("/nonexistent/a.png"), QString(), true));
    QSignalSpy spy(&b, &QGMStyleButton::emitClickIndex);
    // An invalid index is passed on too, so receivers of the signal have to check the index
    // themselves.
    b.sendClickIndex(QModelIndex());
    QCOMPARE(spy.count(), 1);
}

QTEST_MAIN(tst_QGMBaseButton)
#include "tst_QGMBaseButton.moc"
