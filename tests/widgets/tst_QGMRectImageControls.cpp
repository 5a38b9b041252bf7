/*
 * Checks the line edit and spin boxes that draw their background from an image, including state
 * frames, hint text, wheel handling and step buttons. The images come from a four-frame strip
 * written once in initTestCase, and the tests identify the frame drawn by the colour of a pixel
 * near the corner. Tests that depend on focus place the control beside a plain line edit in one
 * host window and move the focus between them once the window is active. Timer and wheel events
 * are built by hand, so the results do not depend on real time or a real mouse.
 */
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMSpinBox.h"

#include "WidgetTestUtil.h"

#include <QTemporaryDir>
#include <QValidator>
#include <QtTest>

using namespace wtest;

class tst_QGMRectImageControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void positiveIntegerValidator_data();
    void positiveIntegerValidator();
    void multiStateFrameFollowsMouse();
    void pressedFrameWhileFocused();
    void missingBackgroundKeepsPlatformLook();
    void placeholderMode();
    void hintOnlyWhenUnfocusedAndEmpty();
    void secondImageAndDisplayText();
    void wheelModes_data();
    void wheelModes();
    void stepButtonsRepeat();
    void stepButtonLayout();

private:
    QTemporaryDir m_dir;
    // Path of the strip, which stays valid only while m_dir exists.
    QString m_strip;
};

void tst_QGMRectImageControls::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_strip = m_dir.filePath(QStringLiteral("edit_strip.png"));
    // Four frames of 30 x 24 make an image of 120 x 24, the size the edits in the frame tests
    // have.
    QVERIFY(stateStrip(30, 24, stripColors()).save(m_strip));
}

void tst_QGMRectImageControls::positiveIntegerValidator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::newRow("10") << "10" << int(QValidator::Acceptable);
    QTest::newRow("0010") << "0010" << int(QValidator::Acceptable);
    QTest::newRow("7") << "7" << int(QValidator::Acceptable);
    // Zero is Intermediate and not Invalid, because more typing can still make it valid: "0" may
    // become "010". The same holds for an empty field, while no further typing mends "-5" or
    // "1.5".
    QTest::newRow("0") << "0" << int(QValidator::Intermediate);
    QTest::newRow("000") << "000" << int(QValidator::Intermediate);
    QTest::newRow("empty") << "" << int(QValidator::Intermediate);
    QTest::newRow("-5") << "-5" << int(QValidator::Invalid);
    QTest::newRow("1.5") << "1.5" << int(QValidator::Invalid);
}

void tst_QGMRectImageControls::positiveIntegerValidator()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    QLineEdit edit;
    setPositiveIntegerValidator(&edit);
    QVERIFY(edit.validator());
    // The edit owns the validator, so the two are destroyed together and the caller has nothing to
    // free.
    QCOMPARE(edit.validator()->parent(), &edit);
    // validate() takes the text and the position by non-const reference, so both have to be
    // variables.
    int pos = 0;
    QCOMPARE(int(edit.validator()->validate(text, pos)), state);
}

void tst_QGMRectImageControls::multiStateFrameFollowsMouse()
{
    QGMLineEdit edit;
    edit.resize(120, 24);
    QVERIFY(edit.setBackgroundImageFile(m_strip));
    // The style sheet makes the native background transparent, as it would otherwise cover the
    // image.
    QVERIFY(edit.styleSheet().contains(QStringLiteral("transparent")));
    edit.setBackgroundMultiState(true);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QVERIFY(sameColor(pixel(&edit, 1, 1), stripColors()[0]));
    // The frame index equals the state: 0 normal, 1 under the mouse, 2 pressed. Frame 3 is used
    // for a disabled control.
    sendEnter(&edit);
    QCOMPARE(edit.state(), 1);
    QVERIFY(sameColor(pixel(&edit, 1, 1), stripColors()[1]));
    QTest::mousePress(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(60, 12));
    QCOMPARE(edit.state(), 2);
    QVERIFY(sameColor(pixel(&edit, 1, 1), stripColors()[2]));
    // A release returns to normal even with the cursor still over the control.
    QTest::mouseRelease(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(60, 12));
    QCOMPARE(edit.state(), 0);
    edit.setEnabled(false);
    QVERIFY(sameColor(pixel(&edit, 1, 1), stripColors()[3]));
    edit.setBackgroundMultiState(false); // whole image: the normal frame is at the left
    QVERIFY(sameColor(pixel(&edit, 1, 1), stripColors()[0]));
}

void tst_QGMRectImageControls::pressedFrameWhileFocused()
{
    QWidget host;
    auto *other = new QLineEdit(&host);
    auto *edit = new QGMLineEdit(&host);
    edit->setGeometry(0, 30, 120, 24);
    edit->setBackgroundImageFile(m_strip);
    // In this mode keyboard focus alone selects the pressed frame and the pressed text colour,
    // with no mouse button down.
    edit->setMultiStateFrame(true);
    // The colours follow the frame order: normal, under the mouse, pressed, disabled. The focused
    // edit therefore turns red, the third one.
    edit->setStateColors(Qt::black, Qt::green, Qt::red, Qt::gray);
    host.show();
    // A widget has the keyboard focus only in an active window, so being exposed is not enough for
    // the hasFocus() check below.
    QVERIFY(QTest::qWaitForWindowActive(&host));
    other->setFocus();
    QVERIFY(sameColor(pixel(edit, 1, 1), stripColors()[0]));
    QCOMPARE(edit->currentTextColor(), QColor(Qt::black));
    edit->setFocus();
    QVERIFY(edit->hasFocus());
    QVERIFY(sameColor(pixel(edit, 1, 1), stripColors()[2]));
    QCOMPARE(edit->currentTextColor(), QColor(Qt::red));
}

void tst_QGMRectImageControls::missingBackgroundKeepsPlatformLook()
{
    QGMLineEdit edit;
    QVERIFY(edit.setBackgroundImageFile(m_strip));
    QVERIFY(edit.hasBackground());
    // A failed load returns false and also drops the image set before, so the control does not go
    // on showing an outdated one.
    QVERIFY(!edit.setBackgroundImageFile(m_dir.filePath(QStringLiteral("missing.png"))));
    QVERIFY(!edit.hasBackground()); // the old image is gone too

    QGMSpinBox spin;
    QVERIFY(!spin.setBackgroundImageFile(m_dir.filePath(QStringLiteral("missing.png"))));
    // The style sheet is set only after a successful load; setting it on failure would take away
    // the platform look with nothing to replace it.
    QVERIFY(spin.styleSheet().isEmpty());
    QGMDoubleSpinBox dspin;
    QVERIFY(dspin.setBackgroundImageFile(m_strip));
    // The rule names Qt's own class, and a type selector in a style sheet also matches derived
    // classes.
    QVERIFY(dspin.styleSheet().startsWith(QStringLiteral("QDoubleSpinBox")));
}

void tst_QGMRectImageControls::placeholderMode()
{
    QWidget host;
    auto *other = new QLineEdit(&host);
    auto *edit = new QGMLineEdit(&host);
    edit->move(0, 30);
    // Read before the placeholder style is set, because that call changes the text colour in the
    // palette at once while the edit is empty.
    const QColor normal = edit->palette().color(QPalette::Text);
    edit->setPlaceholder(QStringLiteral("Search"));
    edit->setPlaceholderStyle(QColor(150, 150, 150), true);
    QCOMPARE(edit->palette().color(QPalette::Text), QColor(150, 150, 150));
    host.show();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    // Takes the focus away first, so that the next line is a real change of focus and delivers the
    // event that clears the placeholder.
    other->setFocus();
    edit->setFocus();
    QVERIFY(edit->placeholderText().isEmpty());
    QCOMPARE(edit->palette().color(QPalette::Text), normal);
    other->setFocus();
    QCOMPARE(edit->placeholderText(), QStringLiteral("Search"));
    QCOMPARE(edit->palette().color(QPalette::Text), QColor(150, 150, 150));
    edit->setFocus();
    // With text in the field, losing the focus must not bring back the grey, or the user's own
    // text would look like a placeholder.
    QTest::keyClicks(edit, QStringLiteral("abc"));
    other->setFocus();
    QCOMPARE(edit->palette().color(QPalette::Text), normal); // not empty: stays normal
}

void tst_QGMRectImageControls::hintOnlyWhenUnfocusedAndEmpty()
{
    QWidget host;
    auto *other = new QLineEdit(&host);
    auto *edit = new QGMLineEdit(&host);
    edit->setGeometry(0, 30, 150, 30);
    QFont f = edit->font();
    // Large letters leave enough clearly red pixels to count despite smoothed edges.
    f.setPixelSize(20);
    edit->setFont(f);
    edit->setHintText(QStringLiteral("HHHH"));
    edit->setHintColor(QColor(255, 0, 0));
    host.show();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    other->setFocus();
    // The hint needs both conditions, no focus and no text. The checks after this one break first
    // the one and then the other, and expect no red pixel.
    QVERIFY(countColor(edit->grab().toImage(), QColor(255, 0, 0), 10) > 0);
    edit->setFocus();
    QCOMPARE(countColor(edit->grab().toImage(), QColor(255, 0, 0), 10), 0);
    other->setFocus();
    edit->setText(QStringLiteral("x"));
    QCOMPARE(countColor(edit->grab().toImage(), QColor(255, 0, 0), 10), 0);
}

void tst_QGMRectImageControls::secondImageAndDisplayText()
{
    QGMSpinBox spin;
    spin.resize(100, 40);
    QVERIFY(spin.setBackgroundImageFile(m_strip));
    QImage arrow(10, 8, QImage::Format_ARGB32);
    arrow.fill(QColor(255, 255, 0));
    QVERIFY(spin.setSecondImage(arrow));
    // A null image is refused with false. The arrow is set again afterwards so that the drawing
    // checks start from a known image.
    QVERIFY(!spin.setSecondImage(QImage()));
    QVERIFY(spin.setSecondImage(arrow));
    // Forces a paint before the rectangle is read, as the expected placement is the one used for
    // drawing.
    spin.grab();
    // Default placement: left edge, own size, centred vertically.
    QCOMPARE(spin.secondImageRect(), QRect(0, 16, 10, 8));
    QVERIFY(sameColor(pixel(&spin, 5, 20), QColor(255, 255, 0)));

    // Reaches the control through the drawing base class, whose colour and state functions work
    // without knowing which control it is.
    QGMBaseRectImageDraw *draw = &spin;
    draw->setStateColors(Qt::blue, Qt::green, Qt::red, Qt::gray);
    QCOMPARE(draw->currentTextColor(), QColor(Qt::blue));
    draw->setForcePressed(true);
    QCOMPARE(draw->currentTextColor(), QColor(Qt::blue)); // single-state: normal colour
    // Forcing the pressed state has an effect on the colour only once several states are switched
    // on; until then the normal colour stays.
    draw->setBackgroundMultiState(true);
    QCOMPARE(draw->currentTextColor(), QColor(Qt::red));
}

void tst_QGMRectImageControls::wheelModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<int>("expected");
    // The value starts at 5 and one wheel step adds 1, so 6 means handled and 5 means left alone.
    QTest::newRow("base handles") << 0 << false << 6;
    QTest::newRow("ignored") << 1 << true << 5;
    QTest::newRow("focus only, unfocused") << 2 << false << 5;
    QTest::newRow("focus only, focused") << 2 << true << 6;
}

void tst_QGMRectImageControls::wheelModes()
{
    QFETCH(int, mode);
    QFETCH(bool, focused);
    QFETCH(int, expected);
    QWidget host;
    auto *other = new QLineEdit(&host);
    auto *spin = new QGMSpinBox(&host);
    spin->move(0, 30);
    spin->setRange(0, 100);
    spin->setValue(5);
    spin->setWheelMode(mode);
    host.show();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    if (focused)
        spin->setFocus();
    else
        other->setFocus();
    const QPoint pos(10, 10);
    // An angle of 120 is one notch of a common mouse wheel, which steps the spin box once.
    QWheelEvent wheel(pos, spin->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(spin, &wheel);
    QCOMPARE(spin->value(), expected);
}

void tst_QGMRectImageControls::stepButtonsRepeat()
{
    QGMSpinBox spin;
    spin.setRange(0, 100);
    spin.setValue(10);
    auto *up = new QGMBaseButton(&spin);
    auto *down = new QGMBaseButton(&spin);
    up->resize(12, 10);
    down->resize(12, 10);
    spin.stepButtons().setButtons(up, down);
    // The test makes the connections itself: clicked does the single step, while pressed and
    // released start and stop the repeat timer.
    QObject::connect(up, &QAbstractButton::clicked, &spin, &QSpinBox::stepUp);
    QObject::connect(down, &QAbstractButton::clicked, &spin, &QSpinBox::stepDown);
    QObject::connect(up, &QAbstractButton::pressed, &spin, &QGMSpinBox::pressBtn);
    QObject::connect(down, &QAbstractButton::pressed, &spin, &QGMSpinBox::pressBtn);
    QObject::connect(up, &QAbstractButton::released, &spin, &QGMSpinBox::releseBtn);
    QObject::connect(down, &QAbstractButton::released, &spin, &QGMSpinBox::releseBtn);
    spin.show();

    QTest::mousePress(up, Qt::LeftButton);
    // Kept in a variable so that the events below carry the id of the running timer.
    const int timer = spin.repeatTimerId();
    QVERIFY(timer != 0);
    // Ten ticks of 100 ms: nothing for ticks 0..5, then one step per tick.
    for (int i = 0; i < 10; ++i) {
        // Sent directly, without an event loop in between, so the real timer cannot add ticks of
        // its own.
        QTimerEvent tick(timer);
        QApplication::sendEvent(&spin, &tick);
        // The delay lets a short press step only once. Tick 5 still leaves 10, tick 6 gives 11 and
        // tick 9 gives 14.
        QCOMPARE(spin.value(), 10 + qMax(0, i - 5));
    }
    QTest::mouseRelease(up, Qt::LeftButton);
    // Qt emits released before clicked, so the repeat has already stopped when the click adds the
    // last step, 14 to 15.
    QCOMPARE(spin.value(), 15); // four repeats and the click step
    QCOMPARE(spin.repeatTimerId(), 0);

    QTest::mousePress(down, Qt::LeftButton);
    // A new press counts its quiet ticks from the start: of seven ticks only the last one steps,
    // 15 to 14, and the click on release makes it 13.
    for (int i = 0; i < 7; ++i) {
        QTimerEvent tick(spin.repeatTimerId());
        QApplication::sendEvent(&spin, &tick);
    }
    QTest::mouseRelease(down, Qt::LeftButton);
    QCOMPARE(spin.value(), 13);
}

void tst_QGMRectImageControls::stepButtonLayout()
{
    QGMDoubleSpinBox spin;
    spin.resize(100, 40);
    auto *up = new QGMBaseButton(&spin);
    auto *down = new QGMBaseButton(&spin);
    up->resize(15, 12);
    down->resize(15, 12);
    QGMStepButtons &steps = spin.stepButtons();
    steps.setButtons(up, down);
    // The expected rectangles show the order: top 2, right 3, bottom 4.
    steps.setMargins(2, 3, 4);
    spin.show(); // the first layout fixes the column at 100 - 15 - 3
    QCOMPARE(up->geometry(), QRect(82, 2, 15, 12));
    QCOMPARE(down->geometry(), QRect(82, 40 - 12 - 4, 15, 12));
    // Unpinned buttons are stretched to fill the column instead of keeping their own size. The
    // free height is 40 - 2 - 4 = 34, so each gets 17.
    steps.pinButtons = false;
    spin.resize(120, 40);
    // The column x stays; the up button takes the top half of the column.
    QCOMPARE(up->geometry(), QRect(QPoint(82, 2), QPoint(116, 2 + 17 - 1)));
    QCOMPARE(down->geometry(), QRect(82, 40 - 17 - 4, 35, 40 - 17 - 2 - 4));
    // Without an up button the spin box paints its platform look as well.
    QGMDoubleSpinBoxEx plain;
    QVERIFY(plain.stepButtons().upButton == nullptr);
}

QTEST_MAIN(tst_QGMRectImageControls)
#include "tst_QGMRectImageControls.moc"
