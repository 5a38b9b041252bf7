// The property controls of the attribute rows, driven through their real widgets.

#include "attributes/QBaseMediaControl.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMSDComboBox.h"
#include "widgets/QGMSpinBox.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// Drives each kind of property row through its child widgets and checks that slider, box, label,
// dialog and signals agree. The tests build their own controls on the stack, so a row's state does
// not carry over from one test to the next. Rows are shown and exposed first where focus, clicks
// or label geometry matter, because layout and input depend on a real window. The elision and
// scaling tests compare against pixel or value sums worked out by hand, and the last test renders
// a whole column of rows to an image.
class TestPropertyControls : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in this order. A slot ending in _data is not a test itself:
    // it fills the table for the slot of the same name, which then runs once per row.
    void sliderWithNegativeRange();
    void sliderFollowsSpinBox();
    void labelElision_data();
    void labelElision();
    void labelsOfThePanel_data();
    void labelsOfThePanel();
    void doubleSliderScalesBySpans_data();
    void doubleSliderScalesBySpans();
    void colourDialog_data();
    void colourDialog();
    void resetButtonPlacesAndReserves();
    void grabColumn();

private:
    // Turns a fraction of the track into a click position at mid height. The start margin is added
    // because the usable track begins inside the widget: 0.0 gives the first usable pixel and 1.0
    // the far end, with the product cut to a whole pixel.
    static QPoint sliderPoint(QGMBaseSlider *slider, double fraction)
    {
        const int x = slider->startMargin() + int(fraction * slider->usableLength());
        return QPoint(x, slider->height() / 2);
    }
};

void TestPropertyControls::sliderWithNegativeRange()
{
    QSliderCtrl ctrl;
    ctrl.resize(300, 34);
    ctrl.setRange(-180, 180);
    // With a minimum of -180 the slider holds value minus minimum: 30 - (-180) = 210 on a scale of
    // 0 to 360, while the spin box keeps the plain 30.
    ctrl.setValue(30);
    ctrl.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ctrl));

    // The slider runs from 0: the value sits at its offset.
    QCOMPARE(ctrl.slider()->minimum(), 0.0);
    QCOMPARE(ctrl.slider()->maximum(), 360.0);
    QCOMPARE(ctrl.slider()->value(), 210.0);
    QCOMPARE(ctrl.spinBox()->value(), 30);

    // The spies are attached after the range and value are set, so the signals of the setup do not
    // count.
    QSignalSpy start(&ctrl, &QSliderCtrl::emitSliderEditStart);
    QSignalSpy finished(&ctrl, &QSliderCtrl::emitSliderEditFinished);
    // emitSliderChange exists for int and double, so the overload must be named for the spy to
    // compile. Both have to report the same edit.
    QSignalSpy changedInt(&ctrl, QOverload<int>::of(&QSliderCtrl::emitSliderChange));
    QSignalSpy changedDouble(&ctrl, QOverload<double>::of(&QSliderCtrl::emitSliderChange));

    QGMBaseSlider *slider = ctrl.slider();
    // A press at the start of the track moves the slider to 0, which is 0 + (-180) = -180 in the
    // row's own range.
    QTest::mousePress(slider, Qt::LeftButton, {}, sliderPoint(slider, 0.0));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, sliderPoint(slider, 0.0));

    QCOMPARE(start.count(), 1);
    QCOMPARE(start.at(0).at(0).toDouble(), 30.0); // the press reports where the edit started
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toDouble(), -180.0);
    QCOMPARE(ctrl.spinBox()->value(), -180);
    // Only the last change is compared; how many change signals one click may produce is left
    // open.
    QVERIFY(!changedInt.isEmpty());
    QCOMPARE(changedInt.last().at(0).toInt(), -180);
    QCOMPARE(changedDouble.last().at(0).toDouble(), -180.0);

    // The right end is the range's end.
    QTest::mousePress(slider, Qt::LeftButton, {}, sliderPoint(slider, 1.0));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, sliderPoint(slider, 1.0));
    // The spy still holds the first edit, so the newest entry is read with last().
    QCOMPARE(finished.last().at(0).toDouble(), 180.0);
    QCOMPARE(ctrl.value(), 180);

    // A positive range needs no offset.
    ctrl.setRange(0, 100);
    ctrl.setValue(40);
    QCOMPARE(ctrl.slider()->value(), 40.0);
}

void TestPropertyControls::sliderFollowsSpinBox()
{
    QSliderCtrl ctrl;
    ctrl.resize(300, 34);
    // The offset is 100 here, so the -25 typed below must put the slider at -25 + 100 = 75.
    ctrl.setRange(-100, 100);
    ctrl.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ctrl));
    QSignalSpy changed(&ctrl, QOverload<int>::of(&QSliderCtrl::emitSliderChange));
    QSignalSpy spinStart(&ctrl, &QSliderCtrl::emitSpinEditStart);
    QSignalSpy spinEnd(&ctrl, &QSliderCtrl::emitSpinEditFinished);

    QGMSpinBox *spin = ctrl.spinBox();
    spin->setFocus();
    // Focus can arrive only after the window system has answered, so it is polled. The edit start
    // signal hangs on it and is counted right after.
    QTRY_VERIFY(spin->hasFocus());
    QCOMPARE(spinStart.count(), 1);
    // Selecting everything makes the typed text replace the old number instead of being inserted
    // into it.
    spin->selectAll();
    QTest::keyClicks(spin, "-25");
    // Return commits the entry. The checks below read the last signal, since typing may already
    // have reported values in between.
    QTest::keyClick(spin, Qt::Key_Return);

    QCOMPARE(ctrl.slider()->value(), 75.0);
    QCOMPARE(changed.last().at(0).toInt(), -25);
    QVERIFY(!spinEnd.isEmpty());
    QCOMPARE(spinEnd.last().at(0).toDouble(), -25.0);
}

void TestPropertyControls::labelElision_data()
{
    QTest::addColumn<int>("narrow");
    QTest::addColumn<int>("wide");
    // Room for the label is the width less the editor width (170) and 15.
    QTest::newRow("too narrow, then wide") << 230 << 600;
    // 190 leaves only 5 pixels, where even the ellipsis may not fit; that is why the test also
    // accepts an empty label.
    QTest::newRow("hardly any room, then wide") << 190 << 500;
}

void TestPropertyControls::labelElision()
{
    QFETCH(int, narrow);
    QFETCH(int, wide);
    const QString text = QStringLiteral("A rather long label for a property row:");

    QSliderCtrl ctrl;
    ctrl.resize(narrow, 34);
    ctrl.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ctrl));
    // The text is set once the row is on screen at its narrow width, so this is the width it has
    // to be cut for.
    ctrl.setLabelText(text);

    QLabel *label = ctrl.label();
    // The tooltip carries the full text only while the label is cut, and it must be empty again
    // once everything fits.
    QCOMPARE(label->toolTip(), text);
    QVERIFY(label->text() != text);
    QVERIFY(label->text().contains(QChar(0x2026)) || label->text().isEmpty());
    if (!label->text().isEmpty()) {
        // Middle elision keeps both ends.
        QVERIFY(label->text().startsWith(text.left(1)));
        QVERIFY(label->text().endsWith(text.right(1)));
    }
    QVERIFY(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= narrow - 170 - 15);
    // The row has to remember the uncut text apart from what the label shows, or widening could
    // not bring it back.
    QCOMPARE(ctrl.labelText(), text);

    // Widening lays out again and shows the whole text.
    ctrl.resize(wide, 34);
    QTRY_COMPARE(label->text(), text);
    QCOMPARE(label->toolTip(), QString());
    QCOMPARE(label->geometry(), QRect(10, 7, wide - 170 - 15, 20));
}

void TestPropertyControls::labelsOfThePanel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("checkBox"); // else a slider row
    QTest::addColumn<int>("lines");     // 0: elided
    // The chroma key rows as the 285-pixel panel lays them out, in the program's own font.
    QTest::newRow("edge thickness") << "Edge Thickness:" << false << 2;
    QTest::newRow("alpha channel") << "Alpha Channel:" << true << 2;
    QTest::newRow("tolerance") << "Tolerance:" << false << 1;
    // A single word offers no place to break, so a second line cannot help and it is cut.
    QTest::newRow("one long word") << "Transparencythreshold:" << false << 0;
    QTest::newRow("three lines' worth") << "A rather long label for a property row:" << true << 0;
}

// A label of a few words that is too wide for its room is shown whole on two lines, clear of the editing widgets;
// only what two lines cannot hold is cut in the middle.
void TestPropertyControls::labelsOfThePanel()
{
    QFETCH(QString, text);
    QFETCH(bool, checkBox);
    QFETCH(int, lines);
    // The expected line counts hold only for this face. If loading fails the id is -1 and the
    // family list is empty, so the test stops here instead of measuring another font.
    const int face = QFontDatabase::addApplicationFont(QStringLiteral(CB_INSTALL_DIR "/recorder_res/TDefault.dat"));
    QVERIFY2(QFontDatabase::applicationFontFamilies(face).contains(QStringLiteral("Tahoma")), "no Tahoma face");

    // The owning pointer frees the row on every way out, including the early return for cut labels
    // and a failed check.
    std::unique_ptr<QBaseMediaControl> ctrl;
    if (checkBox)
        ctrl = std::make_unique<QCheckboxCtrl>();
    else
        ctrl = std::make_unique<QSliderCtrl>();
    // A 255 pixel row leaves 255 - 170 - 15 = 70 pixels for the label.
    ctrl->resize(255, 34);
    ctrl->show();
    QVERIFY(QTest::qWaitForWindowExposed(ctrl.get()));
    ctrl->setLabelText(text);
    QLabel *label = ctrl->label();
    const QFontMetrics metrics(label->font());
    // Guards the table itself: every text except the one-line case must really be wider than 70
    // pixels, or wrapping would not be tested.
    QVERIFY(metrics.horizontalAdvance(text) > 255 - 170 - 15 || lines == 1);
    if (lines == 0) {
        QCOMPARE(label->toolTip(), text);
        QVERIFY(label->text().contains(QChar(0x2026)));
        QVERIFY(!label->wordWrap());
        return;
    }
    QCOMPARE(label->text(), text);
    QCOMPARE(label->toolTip(), QString());
    QCOMPARE(label->wordWrap(), lines == 2);
    // Measures the text as the label lays it out, with the same font, wrapping and alignment. The
    // result can grow beyond the given rectangle when the text does not fit, which the next check
    // catches.
    const QRect drawn = metrics.boundingRect(label->contentsRect(), Qt::TextWordWrap | label->alignment(), text);
    QVERIFY2(label->contentsRect().contains(drawn), qPrintable(QStringLiteral("%1x%2").arg(drawn.width()).arg(drawn.height())));
    QCOMPARE(drawn.height() > metrics.height(), lines == 2);
    // The text is clear of the editing widgets and inside the row.
    QWidget *editor = checkBox ? static_cast<QWidget *>(static_cast<QCheckboxCtrl *>(ctrl.get())->checkBox())
                               : static_cast<QWidget *>(static_cast<QSliderCtrl *>(ctrl.get())->slider());
    // The measured rectangle is in label coordinates, so it is mapped into the row before it is
    // compared with the editor's position.
    QVERIFY(label->mapToParent(drawn.topRight()).x() < editor->geometry().left());
    QVERIFY(ctrl->rect().contains(label->geometry()));
}

void TestPropertyControls::doubleSliderScalesBySpans_data()
{
    QTest::addColumn<double>("spinMin");
    QTest::addColumn<double>("spinMax");
    QTest::addColumn<double>("spinValue");
    QTest::addColumn<double>("sliderValue");
    QTest::newRow("0..1 at 0.5") << 0.0 << 1.0 << 0.5 << 50.0;
    // Slider value = 100 * (value - minimum) / span, so 0.5 in a span of 2 gives 25.
    QTest::newRow("0..2 at 0.5") << 0.0 << 2.0 << 0.5 << 25.0;
    // A zero span would turn that ratio into 0 / 0, which is not a number; the slider has to stay
    // at 0 instead.
    QTest::newRow("zero span stays at minimum") << 0.25 << 0.25 << 0.25 << 0.0;
}

void TestPropertyControls::doubleSliderScalesBySpans()
{
    QFETCH(double, spinMin);
    QFETCH(double, spinMax);
    QFETCH(double, spinValue);
    QFETCH(double, sliderValue);

    QDoubleSliderCtrl ctrl;
    QCOMPARE(ctrl.editorWidth(), 150);
    ctrl.setSpinRange(spinMin, spinMax);
    QSignalSpy changed(&ctrl, &QDoubleSliderCtrl::emitValueChange);
    // Start away from the value so that the box emits a change.
    ctrl.setSpinValue(spinMin == spinMax ? spinMin : spinMax);
    ctrl.setSpinValue(spinValue);

    QCOMPARE(ctrl.slider()->value(), sliderValue);
    QVERIFY(!qIsNaN(ctrl.slider()->value()));
    QCOMPARE(ctrl.spinBox()->value(), spinValue);
    // With a zero span the box has nowhere to move, so there may be no signal and last() must not
    // be called on an empty list.
    if (spinMin != spinMax) {
        QCOMPARE(changed.last().at(0).toDouble(), spinValue);
        // Moving the slider sets the box by the ratio of the spans.
        ctrl.slider()->setValue(100.0);
        QCOMPARE(ctrl.spinBox()->value(), spinMax);
    }
}

void TestPropertyControls::colourDialog_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("cancelled") << false;
    QTest::newRow("chosen") << true;
}

void TestPropertyControls::colourDialog()
{
    QFETCH(bool, accept);
    QColorCtrl ctrl;
    QCOMPARE(quint32(ctrl.color()), 0xffffffffu); // starts white
    // Colours travel as an int in ARGB order, here alpha 0x80. The high bit makes the int
    // negative, so the comparisons cast back to quint32.
    ctrl.setColor(int(0x80102030u));
    QSignalSpy changed(&ctrl, &QColorCtrl::emitColorChange);

    bool seen = false;
    QColor startColour;
    // The click below opens a modal dialog and does not return until it closes. The timer is
    // queued beforehand so that it fires inside the dialog's own event loop and can answer it.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        startColour = dialog->currentColor();
        if (accept) {
            // QColor takes red, green, blue, alpha, so this is 0x70405060 in the ARGB form checked
            // below.
            dialog->setCurrentColor(QColor(0x40, 0x50, 0x60, 0x70));
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    QTest::mouseClick(ctrl.colorButton(), Qt::LeftButton);
    QVERIFY(seen);
    QCOMPARE(startColour.rgba(), 0x80102030u); // the dialog opens on the current colour, alpha included

    if (accept) {
        QCOMPARE(changed.count(), 1);
        QCOMPARE(quint32(changed.at(0).at(0).toInt()), 0x70405060u);
        QCOMPARE(quint32(ctrl.color()), 0x70405060u);
    } else {
        // Cancelling must neither emit a change nor touch the stored colour.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(quint32(ctrl.color()), 0x80102030u);
    }
}

void TestPropertyControls::resetButtonPlacesAndReserves()
{
    QComboboxCtrl ctrl;
    ctrl.resize(260, 34);
    ctrl.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ctrl));
    QGMBaseButton *reset = ctrl.resetButton();
    QVERIFY(reset->isHidden());
    // The button is placed even while hidden, one pixel short of the right edge, and the combo's
    // width is later worked out from this position.
    QCOMPARE(reset->x(), 260 - reset->width() - 1);

    // Without the reset button the combo keeps 20 pixels free at the right; with it, the button's room plus 5.
    ctrl.updateLayout();
    QGMSDComboBox *combo = ctrl.comboBox();
    QCOMPARE(combo->width(), 170 - 20);
    QCOMPARE(combo->x(), 260 - 170);
    ctrl.showResetButton(true);
    ctrl.updateLayout();
    // With a button 20 wide, x is 239 and the combo gets 170 - 26 = 144. Starting at 90 it ends at
    // 234, which leaves 5 pixels before the button.
    QCOMPARE(combo->width(), 170 - (260 + 5 - reset->x()));
    QVERIFY(combo->geometry().right() < reset->x());
}

void TestPropertyControls::grabColumn()
{
    QWidget column;
    column.setAutoFillBackground(true);
    QPalette pal = column.palette();
    pal.setColor(QPalette::Window, QColor(49, 49, 49));
    column.setPalette(pal);
    auto *layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // The rows are children of the column, which lives on the stack and deletes them with itself.
    auto *slider = new QSliderCtrl(&column);
    slider->setRange(-180, 180);
    slider->setValue(90);
    auto *doubleSlider = new QDoubleSliderCtrl(&column);
    doubleSlider->setSpinValue(0.4);
    auto *colour = new QColorPickerCtrl(&column);
    colour->setColor(int(0xffff8000u));
    auto *combo = new QComboboxCtrl(&column);
    combo->showResetButton(true);
    auto *point = new QPointCtrl(&column);
    point->xLabel()->setText(QStringLiteral("X"));
    point->yLabel()->setText(QStringLiteral("Y"));
    auto *time = new QDateTimeCtrl(&column);
    auto *text = new QTextEditCtrl(&column);
    const QList<QBaseMediaControl *> rows{slider, doubleSlider, colour, combo, point, time, text};
    for (QBaseMediaControl *row : rows)
        layout->addWidget(row);
    column.resize(320, 320);
    column.show();
    QVERIFY(QTest::qWaitForWindowExposed(&column));
    // Labels are set after the column is laid out, so they are cut for their final widths. The
    // text row gets none, and its label is expected to be hidden at the end.
    slider->setLabelText(QStringLiteral("Rotate:"));
    doubleSlider->setLabelText(QStringLiteral("Strength:"));
    colour->setLabelText(QStringLiteral("A colour row whose label is far too long:"));
    combo->setLabelText(QStringLiteral("Preset:"));
    point->setLabelText(QStringLiteral("Position:"));
    time->setLabelText(QStringLiteral("Time:"));

    const QImage image = column.grab().toImage();
    const QString dir = QStringLiteral(CB_BINARY_DIR "/test-output");
    // Saving an image does not create missing directories, so the path is made first.
    QDir().mkpath(dir);
    QVERIFY(image.save(dir + QStringLiteral("/propertycontrols.png")));

    // The colour swatch shows the colour inside the button.
    const QPoint swatchCentre = colour->colorButton()->geometry().center() + colour->pos();
    QCOMPARE(image.pixelColor(swatchCentre), QColor(255, 128, 0));
    // Rows keep their fixed heights.
    QCOMPARE(slider->height(), 34);
    QCOMPARE(text->height(), 70);
    QVERIFY(text->label()->isHidden());
}

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestPropertyControls)
#include "tst_propertycontrols.moc"
