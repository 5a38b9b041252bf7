// The row controls of the split-screen attribute form and the cell list's header, on real widgets.

#include "splitscreen/QGMSSBaseMediaControl.h"
#include "splitscreen/QGMSSViewControl.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMSSDateTimeEdit.h"
#include "widgets/QGMSpinBox.h"
#include "widgets/QGMWidget.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

// Each test run builds its own controls, drives them through setters, mouse and key events or the
// slider's own signal, and compares what they show with what they emit. Signal spies record the
// emissions, and the helpers in the unnamed namespace flatten a spy into a plain list that can be
// held against the expected list of a data row. A slot ending in _data supplies the rows for the
// test of the same name, and list types travel through those rows as metatypes. Tests that click
// or need focus first wait until their window is exposed or active. No state passes from one test
// to the next.
Q_DECLARE_METATYPE(QList<int>)
Q_DECLARE_METATYPE(QList<double>)

class TestSplitScreenControls : public QObject
{
    Q_OBJECT

private slots:
    void sliderControl_data();
    void sliderControl();
    void sliderFollowsRealDrag();
    void captionElision_data();
    void captionElision();
    void flipAndTimeRows();
    void headerButtons();
    void headerIconAndTitle();
};

namespace {

// Reads the first argument of each recorded emission, in the order of emission, so a comparison
// checks count, order and values at once.
QList<int> ints(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &call : spy)
        out << call.at(0).toInt();
    return out;
}

QList<double> doubles(const QSignalSpy &spy)
{
    QList<double> out;
    for (const QList<QVariant> &call : spy)
        out << call.at(0).toDouble();
    return out;
}

// Compares with a tolerance because the offset is subtracted in binary floating point: 150.7 - 100
// need not equal the literal 50.7 bit for bit. The size check comes first, so b is never indexed
// past its end.
bool sameDoubles(const QList<double> &a, const QList<double> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > 1e-9)
            return false;
    return true;
}

// A string whose width in font is exactly pixels, from wide and narrow letters; empty when none is found.
QString textOfWidth(const QFont &font, int pixels)
{
    // Tries each length up to 59 letters with each mix of wide and narrow ones, measuring the
    // whole string in the real font. If 'm' were 11 px and 'i' 4 px, a target of 80 would be met
    // by 4 wide and 9 narrow letters, 44 + 36.
    const QFontMetrics metrics(font);
    for (int n = 1; n < 60; ++n)
        for (int wide = 0; wide <= n; ++wide) {
            const QString text = QString(wide, QLatin1Char('m')) + QString(n - wide, QLatin1Char('i'));
            if (metrics.horizontalAdvance(text) == pixels)
                return text;
        }
    return QString();
}

} // namespace

// For a range that starts below 0 the slider runs from 0 to end - start, and its position is the
// value minus start: in -100..100 the value 30 sits at 130 of 200. The expected sliderValue is not
// compared in the handle rows.
void TestSplitScreenControls::sliderControl_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("action"); // set: setValue without focus; setFocused: setValue while the box has
                                         // focus; handle: the slider reports the handle; type: keys into the box
    QTest::addColumn<double>("input");
    QTest::addColumn<double>("sliderMax");
    QTest::addColumn<double>("sliderValue");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QList<int>>("intSignals");
    QTest::addColumn<QList<double>>("doubleSignals");

    QTest::newRow("-100..100, set -100: handle at 0") << -100 << 100 << "set" << -100.0 << 200.0 << 0.0 << -100
                                                      << QList<int>() << QList<double>();
    QTest::newRow("-100..100, set 30 without focus: silent") << -100 << 100 << "set" << 30.0 << 200.0 << 130.0 << 30
                                                              << QList<int>() << QList<double>();
    // Focus in the box must not turn a programmatic change into a user edit: the same call stays
    // silent with and without it.
    QTest::newRow("-100..100, set 30 while the box has focus: silent") << -100 << 100 << "setFocused" << 30.0
                                                                        << 200.0 << 130.0 << 30 << QList<int>()
                                                                        << QList<double>();
    QTest::newRow("-100..100, handle at 150.7") << -100 << 100 << "handle" << 150.7 << 200.0 << 150.7 << 50
                                                << QList<int>{50} << QList<double>{50.7};
    // The handle stands for 20.3 - 100 = -79.7. The box and the int signal drop the fraction and
    // give -79, where rounding down would give -80; the double signal keeps -79.7.
    QTest::newRow("-100..100, handle at 20.3 truncates toward 0") << -100 << 100 << "handle" << 20.3 << 200.0
                                                                  << 20.3 << -79 << QList<int>{-79}
                                                                  << QList<double>{-79.7};
    // Each key counts as an edit of its own, so the signals pass through 3 on the way to 30.
    QTest::newRow("-100..100, typing 30") << -100 << 100 << "type" << 30.0 << 200.0 << 130.0 << 30
                                          << QList<int>{3, 30} << QList<double>{3.0, 30.0};
    // A range starting at 0 or above is not shifted, so position and value are the same number.
    QTest::newRow("0..360, handle at 90.5: no offset") << 0 << 360 << "handle" << 90.5 << 360.0 << 90.5 << 90
                                                       << QList<int>{90} << QList<double>{90.5};
    QTest::newRow("0..400, set 500 is clamped") << 0 << 400 << "set" << 500.0 << 400.0 << 400.0 << 400
                                                << QList<int>() << QList<double>();
    // The value is clamped to -100 before it becomes a position, which gives 0 rather than -150.
    QTest::newRow("-100..100, set -250 is clamped") << -100 << 100 << "set" << -250.0 << 200.0 << 0.0 << -100
                                                    << QList<int>() << QList<double>();
    // A range not symmetric about 0 still puts its start at the slider's start.
    QTest::newRow("-10..30, set -10: handle at 0") << -10 << 30 << "set" << -10.0 << 40.0 << 0.0 << -10
                                                   << QList<int>() << QList<double>();
    // 30 - (-10) = 40, the slider's last position. Shifting by half the span, 20, would give 50
    // and overshoot; only a range symmetric about 0 hides that difference.
    QTest::newRow("-10..30, set 30: handle at the end") << -10 << 30 << "set" << 30.0 << 40.0 << 40.0 << 30
                                                        << QList<int>() << QList<double>();
}

void TestSplitScreenControls::sliderControl()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, action);
    QFETCH(double, input);
    QFETCH(double, sliderMax);
    QFETCH(double, sliderValue);
    QFETCH(int, shown);
    QFETCH(QList<int>, intSignals);
    QFETCH(QList<double>, doubleSignals);

    QWidget window;
    window.resize(400, 60);
    // The window owns the control and deletes it when the test function returns.
    auto *ctrl = new QGMSSSliderCtrl(&window);
    ctrl->setGeometry(0, 10, 400, 40);
    ctrl->setRange(start, end);
    window.show();
    window.activateWindow();
    // Keyboard focus is only granted inside an active window, so the focus checks below depend on
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(ctrl->height(), 40);
    // Adding 0.0 makes the expected value a double, since QCOMPARE needs the same type on both
    // sides.
    QCOMPARE(ctrl->slider()->minimum(), 0.0 + (start < 0 ? 0 : start));
    QCOMPARE(ctrl->slider()->maximum(), sliderMax);

    // The spies are attached after setRange, so signals from the setup are not counted. The signal
    // is overloaded on int and double, and each overload needs its own spy.
    QSignalSpy intSpy(ctrl, QOverload<int>::of(&QGMSSSliderCtrl::emitSliderChange));
    QSignalSpy doubleSpy(ctrl, QOverload<double>::of(&QGMSSSliderCtrl::emitSliderChange));
    if (action == QLatin1String("set")) {
        ctrl->spinBox()->clearFocus();
        QVERIFY(!ctrl->spinBox()->hasFocus());
        ctrl->setValue(int(input));
    } else if (action == QLatin1String("setFocused")) {
        ctrl->spinBox()->setFocus();
        // Focus may arrive through the event loop, so the check is repeated until it holds or
        // times out.
        QTRY_VERIFY(ctrl->spinBox()->hasFocus());
        ctrl->setValue(int(input));
    } else if (action == QLatin1String("handle")) {
        // Raises the slider's signal by hand with an exact fraction, which a mouse position could
        // not guarantee. The handle itself is not moved by this, which is why the slider's value
        // is left out of the comparison below for this action.
        emit ctrl->slider()->sendActiveValue(input);
    } else {
        ctrl->spinBox()->setFocus();
        QTRY_VERIFY(ctrl->spinBox()->hasFocus());
        // With the old number selected, the first digit replaces it instead of being added to it.
        ctrl->spinBox()->selectAll();
        QTest::keyClicks(ctrl->spinBox(), QString::number(int(input)));
    }

    if (action != QLatin1String("handle"))
        QCOMPARE(ctrl->slider()->value(), sliderValue);
    QCOMPARE(ctrl->spinBox()->value(), shown);
    QCOMPARE(ints(intSpy), intSignals);
    QVERIFY2(sameDoubles(doubles(doubleSpy), doubleSignals), qPrintable(QString::number(doubleSpy.size())));
}

// A real press and drag on the track: the box shows the truncated value, the signals carry the exact one.
void TestSplitScreenControls::sliderFollowsRealDrag()
{
    QGMSSSliderCtrl ctrl;
    ctrl.resize(420, 40);
    ctrl.setRange(-100, 100);
    ctrl.setValue(0);
    ctrl.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ctrl));
    QSignalSpy intSpy(&ctrl, QOverload<int>::of(&QGMSSSliderCtrl::emitSliderChange));
    QSignalSpy doubleSpy(&ctrl, QOverload<double>::of(&QGMSSSliderCtrl::emitSliderChange));

    QGMBaseSlider *slider = ctrl.slider();
    // Guards the target below: on a slider not laid out to a useful width, a fifth of the width
    // would be too close to the start to mean anything.
    QVERIFY(slider->width() > 100);
    const QPoint target(slider->width() / 5, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, target);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, target);

    QVERIFY(!doubleSpy.isEmpty());
    // The two overloads are emitted in pairs, one int for each double.
    QCOMPARE(intSpy.size(), doubleSpy.size());
    const double exact = doubleSpy.last().at(0).toDouble();
    // The exact value depends on the slider's geometry, so it is checked against the slider's own
    // position less the offset of 100, not against a fixed number.
    QVERIFY(std::abs(exact - (slider->value() - 100.0)) < 1e-9);
    QVERIFY(exact < 0); // left of the middle of -100..100
    // Truncation goes toward 0, so -59.6 would be shown and sent as -59.
    QCOMPARE(intSpy.last().at(0).toInt(), int(std::trunc(exact)));
    QCOMPARE(ctrl.spinBox()->value(), int(std::trunc(exact)));
}

void TestSplitScreenControls::captionElision_data()
{
    QTest::addColumn<int>("width"); // 0: a short caption, -1: a long one
    QTest::addColumn<bool>("elided");
    QTest::newRow("short caption") << 0 << false;
    QTest::newRow("80 px is shown whole") << 80 << false;
    QTest::newRow("81 px is elided") << 81 << true;
    QTest::newRow("long caption") << -1 << true;
}

// A caption wider than 80 px is shortened in the middle and its full text moves to the tooltip,
// while labelText() still returns the full text.
void TestSplitScreenControls::captionElision()
{
    QFETCH(int, width);
    QFETCH(bool, elided);
    QGMSSBaseMediaControl ctrl;
    ctrl.resize(300, 30);
    const QFont font = ctrl.captionLabel()->font();
    // Elision is measured in this font, so its pixel size is fixed here before widths are
    // compared.
    QCOMPARE(font.pixelSize(), 13);
    QString text = width == 0 ? QStringLiteral("Hue:")
                   : width < 0 ? QStringLiteral("Purple-Green balance of the cell picture:")
                               : textOfWidth(font, width);
    // Letter widths differ between systems, and the exact 80 or 81 px may not be reachable; the
    // row is then skipped rather than failed.
    if (text.isEmpty())
        QSKIP("no caption of that width in this font");

    ctrl.setLabelText(text);
    QCOMPARE(ctrl.labelText(), text);
    if (elided) {
        QCOMPARE(ctrl.captionLabel()->toolTip(), text);
        QCOMPARE(ctrl.captionLabel()->text(), QFontMetrics(font).elidedText(text, Qt::ElideMiddle, 80));
        QVERIFY(ctrl.captionLabel()->text() != text);
        QVERIFY(QFontMetrics(font).horizontalAdvance(ctrl.captionLabel()->text()) <= 80);
    } else {
        QCOMPARE(ctrl.captionLabel()->text(), text);
        QVERIFY(ctrl.captionLabel()->toolTip().isEmpty());
    }
    // A later short caption drops the tooltip of a long one.
    ctrl.setLabelText(QStringLiteral("X"));
    QVERIFY(ctrl.captionLabel()->toolTip().isEmpty());
}

void TestSplitScreenControls::flipAndTimeRows()
{
    QGMSSFilpCtrl flip;
    flip.resize(300, 30);
    flip.setLabelText(QStringLiteral("Flip:"));
    flip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&flip));
    QSignalSpy hor(&flip, &QGMSSFilpCtrl::emitHorFilp);
    QSignalSpy ver(&flip, &QGMSSFilpCtrl::emitVerFilp);
    QTest::mouseClick(flip.horizontalButton(), Qt::LeftButton);
    // Both counts are read after each click, so a button that raised the other's signal as well
    // would be caught.
    QCOMPARE(hor.size(), 1);
    QCOMPARE(ver.size(), 0);
    QTest::mouseClick(flip.verticalButton(), Qt::LeftButton);
    QCOMPARE(ver.size(), 1);
    QCOMPARE(hor.size(), 1);
    // Placed right of the caption, never under it.
    QVERIFY(flip.horizontalButton()->x() > flip.captionLabel()->geometry().right());
    // QRect::right() is the last pixel inside the rectangle, so a greater x means that the two do
    // not overlap.
    QVERIFY(flip.verticalButton()->x() > flip.horizontalButton()->geometry().right());

    QGMSSDateTimeEditCtrl time;
    time.timeEdit()->setTime(QTime(1, 2, 3, 456));
    QCOMPARE(time.timeEdit()->text(), QStringLiteral("01:02:03.456"));
    QCOMPARE(time.timeEdit()->size(), QSize(120, 22));

    QGMSSPointCtrl point;
    // The boxes clamp and round: 20000 stops at the upper limit of 10000, and -3.24 is shown with
    // one decimal as -3.2.
    point.xBox()->setValue(20000.0);
    point.yBox()->setValue(-3.24);
    QCOMPARE(point.xBox()->value(), 10000.0);
    QCOMPARE(point.yBox()->text(), QStringLiteral("-3.2"));
}

void TestSplitScreenControls::headerButtons()
{
    QGMSSViewControl header;
    header.resize(400, 30);
    header.show();
    QVERIFY(QTest::qWaitForWindowExposed(&header));
    QSignalSpy edit(&header, &QGMSSViewControl::emitEdit);
    QSignalSpy del(&header, &QGMSSViewControl::emitDelete);

    // Hidden buttons: clicks where they would be raise nothing.
    QVERIFY(header.editButton()->isHidden());
    QVERIFY(header.deleteButton()->isHidden());
    QTest::mouseClick(&header, Qt::LeftButton, Qt::NoModifier, header.editButton()->geometry().center());
    QTest::mouseClick(&header, Qt::LeftButton, Qt::NoModifier, header.deleteButton()->geometry().center());
    QCOMPARE(edit.size() + del.size(), 0);

    // Places: Edit 12 px from the right end, Delete one Edit width and 12 px further left.
    const QGMBaseButton *e = header.editButton();
    // With an Edit button 24 px wide, Edit would start at 400 - 24 - 12 = 364 and Delete at 364 -
    // 24 - 12 = 328.
    QCOMPARE(e->x(), 400 - e->width() - 12);
    QCOMPARE(header.deleteButton()->x(), e->x() - e->width() - 12);

    header.setEditShow(true);
    QTest::mouseClick(header.editButton(), Qt::LeftButton);
    QCOMPARE(edit.size(), 1);
    QCOMPARE(del.size(), 0);
    header.setDeleteShow(true);
    QTest::mouseClick(header.deleteButton(), Qt::LeftButton);
    QCOMPARE(del.size(), 1);
    QCOMPARE(edit.size(), 1);
    header.setEditShow(false);
    QVERIFY(header.editButton()->isHidden());
    QCOMPARE(header.editButton()->toolTip(), QStringLiteral("Edit"));
    QCOMPARE(header.deleteButton()->toolTip(), QStringLiteral("Delete"));
}

// Only the upper half of the icon may be shown: a 40 x 40 picture gives a 40 x 20 area. The two
// colours tell the halves apart, so any blue pixel means that the wrong part was drawn.
void TestSplitScreenControls::headerIconAndTitle()
{
    // A 40 x 40 icon, red above and blue below, below the program folder.
    QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/iconXXXXXX"));
    QVERIFY(dir.isValid());
    QImage icon(40, 40, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            icon.setPixel(x, y, qRgb(255, 0, 0));
    QVERIFY(icon.save(dir.path() + QStringLiteral("/icon.png")));
    // setIcon is given a path that starts with a slash but is resolved below the program folder,
    // so the temporary folder is created there and its path made relative.
    const QString relative = QDir(QCoreApplication::applicationDirPath()).relativeFilePath(dir.path() + "/icon.png");

    QGMSSViewControl header;
    header.resize(400, 40);
    header.setIcon(QStringLiteral("/") + relative);
    header.setTitle(QString());
    header.show();
    QVERIFY(QTest::qWaitForWindowExposed(&header));

    QCOMPARE(header.iconArea()->size(), QSize(40, 20));
    const QImage shot = header.iconArea()->grab().toImage();
    int red = 0, blue = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            red += c.red() > 200 && c.blue() < 50;
            blue += c.blue() > 200 && c.red() < 50;
        }
    // More than half of the 800 pixels must be red, which leaves room for smoothing at the edges.
    QVERIFY(red > 40 * 20 / 2);
    QCOMPARE(blue, 0);

    // An empty title: the label stays, empty and visible; a later title shows.
    QVERIFY(header.titleLabel()->isVisible());
    QVERIFY(header.titleLabel()->text().isEmpty());
    header.setTitle(QStringLiteral("Layout 4"));
    QCOMPARE(header.titleLabel()->text(), QStringLiteral("Layout 4"));
    // right() + 1 is the first pixel past the icon, and the title starts 12 px after it.
    QCOMPARE(header.titleLabel()->x(), header.iconArea()->geometry().right() + 1 + 12);

    // A missing picture keeps the icon it has.
    header.setIcon(QStringLiteral("/no/such/icon.png"));
    QCOMPARE(header.iconArea()->size(), QSize(40, 20));
}

// Real widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestSplitScreenControls)
#include "tst_splitscreen_controls.moc"
