/*
 * Covers a text edit with its own placeholder and focus signals, the frame that holds such an edit
 * inside margins, and a date-time edit with image step buttons. The images are written to a
 * temporary directory first, because the widgets load them by file name. Key, wheel and button
 * input all end in the same kind of check: the time moves by whole steps in the current section,
 * and the edited signal carries the new text. Tests that depend on focus use a line edit as the
 * second place for it to go.
 */
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMDateTimeEdit.h"
#include "widgets/QGMTextEdit.h"

#include "WidgetTestUtil.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class tst_QGMTextEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void placeholderOnlyWhenEmptyAndUnfocused();
    void focusSignalsInOrder();
    void frameHoldsEditInsideMargins();
    void dateTimeKeysReportText();
    void holdingStepButtonRepeats();
    void downButtonSteps();
    void wheelOnlyWithFocus();
    void missingUpImageLeavesNoButtons();

private:
    bool showSecondsEdit(QGMDateTimeEdit &edit, const QTime &time, bool pinButtons);

    // Deletes the directory with its images when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_strip;
    QString m_frame;
};

// A 120 x 24 edit on its seconds section with both step buttons, shown; false
// when it never got exposed.
bool tst_QGMTextEdit::showSecondsEdit(QGMDateTimeEdit &edit, const QTime &time, bool pinButtons)
{
    edit.setDisplayFormat("HH:mm:ss");
    edit.setTime(time);
    edit.setCurrentSection(QDateTimeEdit::SecondSection);
    edit.resize(120, 24);
    edit.setStepButtonImageFiles(m_strip, m_strip, pinButtons);
    edit.show();
    return QTest::qWaitForWindowExposed(&edit);
}

// Runs once, before the other tests, which all read the file names set here.
void tst_QGMTextEdit::initTestCase()
{
    m_strip = m_dir.filePath("step.png");
    QVERIFY(wtest::solidImage(40, 10, QColor(120, 120, 120)).save(m_strip));
    m_frame = m_dir.filePath("frame.png");
    QVERIFY(wtest::solidImage(30, 30, QColor(0, 90, 0)).save(m_frame));
}

void tst_QGMTextEdit::placeholderOnlyWhenEmptyAndUnfocused()
{
    QWidget window;
    auto other = new QLineEdit(&window);
    auto edit = new QGMBaseTextEdit(&window);
    edit->setGeometry(0, 30, 200, 80);
    edit->setPlaceholder("Describe the problem");
    edit->setPlaceholderColor(QColor(230, 0, 0));
    window.resize(220, 120);
    window.show();
    // Qt gives keyboard focus to widgets of the active window, so setFocus() would have no effect
    // without this.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();

    // Antialiased text has few pixels of the pure colour, so the count allows a wide tolerance and
    // asks for just over 10.
    QVERIFY(wtest::countColor(edit->viewport()->grab().toImage(), QColor(230, 0, 0), 60) > 10);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(wtest::countColor(edit->viewport()->grab().toImage(), QColor(230, 0, 0), 60), 0);
    other->setFocus();
    QTRY_VERIFY(!edit->hasFocus());
    edit->setPlainText("typed");
    // Now the focus is elsewhere and the text alone has to hide the placeholder; before, it was
    // the focus alone.
    QCOMPARE(wtest::countColor(edit->viewport()->grab().toImage(), QColor(230, 0, 0), 60), 0);
}

void tst_QGMTextEdit::focusSignalsInOrder()
{
    QWidget window;
    auto other = new QLineEdit(&window);
    auto edit = new QGMBaseTextEdit(&window);
    edit->move(0, 30);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QStringList log;
    connect(edit, &QGMBaseTextEdit::emitStartEditing, [&] { log << "start"; });
    connect(edit, &QGMBaseTextEdit::editingFinished, [&] { log << "finished"; });
    edit->setFocus();
    other->setFocus();
    // Nothing was typed, so the finished signal follows the loss of focus and not a change of
    // text.
    QCOMPARE(log, QStringList({"start", "finished"}));
}

void tst_QGMTextEdit::frameHoldsEditInsideMargins()
{
    QGMTextEdit frame;
    frame.resize(200, 100);
    frame.setTextMargins(4, 5, 6, 7);
    frame.show();
    // The corners are inclusive: right is 200 - 6 - 1 = 193 and bottom 100 - 7 - 1 = 92, for
    // margins in the order left, top, right, bottom.
    QCOMPARE(frame.textEdit()->geometry(), QRect(QPoint(4, 5), QPoint(193, 92)));
    frame.resize(300, 120);
    QCOMPARE(frame.textEdit()->geometry(), QRect(QPoint(4, 5), QPoint(293, 112)));
    // QTextEdit accepts drops by default, so the frame has to turn this off.
    QVERIFY(frame.textEdit()->acceptDrops() == false);

    QSignalSpy changed(&frame, &QGMTextEdit::textChanged);
    frame.textEdit()->setPlainText("feedback");
    // The frame's signal carries the text, unlike QTextEdit's own textChanged().
    QCOMPARE(changed.last().first().toString(), QString("feedback"));

    QVERIFY(!frame.setBackgroundImageFile(m_dir.filePath("missing.png")));
    // A failed load must leave the edit as it was; making it transparent with no image behind it
    // would lose its background.
    QVERIFY(frame.textEdit()->styleSheet().isEmpty());
    QVERIFY(frame.setBackgroundImageFile(m_frame));
    QCOMPARE(frame.textEdit()->styleSheet(), QString("QTextEdit {background-color:transparent;border:none}"));
    // The frame image shows in the margin around the transparent edit.
    QCOMPARE(frame.grab().toImage().pixelColor(1, 1), QColor(0, 90, 0));
}

void tst_QGMTextEdit::dateTimeKeysReportText()
{
    QGMDateTimeEdit edit;
    edit.setDisplayFormat("HH:mm:ss");
    edit.setTime(QTime(0, 1, 30));
    edit.setCurrentSection(QDateTimeEdit::SecondSection);
    QSignalSpy edited(&edit, &QGMDateTimeEdit::emitTimeEdited);
    QTest::keyClick(&edit, Qt::Key_Up);
    QCOMPARE(edit.time(), QTime(0, 1, 31));
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.last().first().toString(), QString("00:01:31"));
    // Called without a key event: the signal is tied to stepping, and one call of two steps
    // reports just the final text.
    edit.stepBy(-2);
    QCOMPARE(edited.last().first().toString(), QString("00:01:29"));
}

void tst_QGMTextEdit::holdingStepButtonRepeats()
{
    QGMDateTimeEdit edit;
    QVERIFY(showSecondsEdit(edit, QTime(0, 0, 0), true));
    QGMBaseButton *up = edit.upButton();
    QVERIFY(up && edit.downButton());
    // Without this, pressing the button would take the focus from the edit and end the editing.
    QCOMPARE(up->focusPolicy(), Qt::NoFocus);
    // Pinned: up at the top right, down at the bottom right.
    QCOMPARE(up->geometry().topRight(), QPoint(119, 0));
    QCOMPARE(edit.downButton()->geometry().bottom(), 23);
    // Showing selects the first section again.
    edit.setCurrentSection(QDateTimeEdit::SecondSection);

    QSignalSpy edited(&edit, &QGMDateTimeEdit::emitTimeEdited);
    QElapsedTimer clock;
    // Started before the press, so the measured time cannot come out shorter than the real delay.
    clock.start();
    QTest::mousePress(up, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(edited.count() >= 1, 2000);
    // Six silent ticks of 100 ms before the first repeat.
    QVERIFY2(clock.elapsed() >= 600, qPrintable(QString::number(clock.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(edited.count() >= 3, 2000);
    QTest::mouseRelease(up, Qt::LeftButton);
    const int held = edit.time().second();
    // Three repeats and the step made by the release give at least 4.
    QVERIFY(held >= 4);
    // The release is the button's click: one step more, and then nothing.
    QCOMPARE(edited.count(), held);
    QCOMPARE(edited.last().first().toString(), edit.text());
    // Longer than two 100 ms ticks, so a timer still running after the release would show up.
    QTest::qWait(250);
    QCOMPARE(edit.time().second(), held);
}

void tst_QGMTextEdit::downButtonSteps()
{
    QGMDateTimeEdit edit;
    QVERIFY(showSecondsEdit(edit, QTime(0, 0, 10), false));
    // The helper's show() went back to the hours, and the click would step those instead.
    edit.setCurrentSection(QDateTimeEdit::SecondSection);
    QTest::mouseClick(edit.downButton(), Qt::LeftButton);
    QCOMPARE(edit.time(), QTime(0, 0, 9));
    // Not pinned: the up button spans the upper half.
    QCOMPARE(edit.upButton()->geometry().top(), 0);
    // Half of the 24 px height: rows 0 to 11.
    QCOMPARE(edit.upButton()->geometry().bottom(), 11);
}

void tst_QGMTextEdit::wheelOnlyWithFocus()
{
    QWidget window;
    auto other = new QLineEdit(&window);
    auto edit = new QGMDateTimeEdit(&window);
    edit->move(0, 30);
    edit->setDisplayFormat("HH:mm:ss");
    edit->setCurrentSection(QDateTimeEdit::SecondSection);
    edit->setWheelMode(QGMBaseRectImageDraw::WheelWhenFocused);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    // Sends one notch upwards, 120 units of angle, straight to the edit, so the position of the
    // real mouse plays no part.
    auto wheel = [&] {
        QWheelEvent e(QPointF(5, 5), QPointF(edit->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(edit, &e);
    };
    wheel();
    QCOMPARE(edit->time().second(), 0);
    QSignalSpy start(edit, &QGMDateTimeEdit::emitStartEditing);
    edit->setFocus();
    QCOMPARE(start.count(), 1);
    // Set before show(), the section was lost again; the wheel must act on the seconds.
    edit->setCurrentSection(QDateTimeEdit::SecondSection);
    wheel();
    QCOMPARE(edit->time().second(), 1);
    edit->setWheelMode(QGMBaseRectImageDraw::WheelIgnored);
    wheel();
    // The edit still has the focus, so it is the mode alone that stops the wheel.
    QCOMPARE(edit->time().second(), 1);
}

void tst_QGMTextEdit::missingUpImageLeavesNoButtons()
{
    QGMDateTimeEdit edit;
    edit.setStepButtonImageFiles(m_strip, m_strip, true);
    QVERIFY(edit.upButton());
    edit.setStepButtonImageFiles(m_dir.filePath("none.png"), m_strip, true);
    // The buttons from the first call must go as well, and a good down image does not save the
    // down button: there are both or none.
    QVERIFY(!edit.upButton());
    QVERIFY(!edit.downButton());
    // Asks for the children too, since null getters would not show buttons that were merely hidden
    // or waiting for deletion.
    QCOMPARE(edit.findChildren<QGMBaseButton *>().size(), 0);
}

QTEST_MAIN(tst_QGMTextEdit)
#include "tst_QGMTextEdit.moc"
