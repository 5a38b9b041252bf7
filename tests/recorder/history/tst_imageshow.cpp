// The snapshot viewer and its zoom bar: fitting on load, wheel steps at the limits, the bar's
// buttons and slider driving the view, and the picture cropped around its centre when zoomed.

#include "recorder/history/QImageShowWgt.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMSpinBox.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

// Checks the picture view and its control bar, together and each on its own. The load, wheel and
// bar tests build a new view and bar, join them with setControl, act on one side and compare the
// zoom on both; their cases come from the _data slot of the same name. The crop test grabs the
// painted widget instead and looks at single pixels. Zoom is a factor in the view and a percentage
// in the bar's spin box and label, so 0.2 appears as 20%.
class TestImageShow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void fitOnLoad_data();
    void fitOnLoad();
    void wheel_data();
    void wheel();
    void barDrivesTheView_data();
    void barDrivesTheView();
    void zoomedPictureShowsItsMiddle();
    void fullScreenRequests();

private:
    // The name needs a picture suffix, because QImage::save picks the file format from it. A
    // failed save gives back an empty path.
    QString picture(const QString &name, const QSize &size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = m_dir.filePath(name);
        return image.save(path) ? path : QString();
    }
    QTemporaryDir m_dir;
};

// The expected zoom is the smaller of the two ratios between view and picture, capped at 4.0. In
// the 800 x 600 view a 1600 x 600 picture gives 0.5 and 1.0, so 0.5 is used; 100 x 100 gives 8 and
// 6, and the cap turns the 6 into 4.0.
void TestImageShow::fitOnLoad_data()
{
    QTest::addColumn<QSize>("size"); // invalid: a file that is not a picture
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QString>("label");

    QTest::newRow("large picture reduced") << QSize(4000, 3000) << 0.2 << "20%";
    QTest::newRow("small picture enlarged up to the limit") << QSize(100, 100) << 4.0 << "400%";
    QTest::newRow("wide picture") << QSize(1600, 600) << 0.5 << "50%";
    // A failed load must leave the zoom alone: 1.3 is what the test sets beforehand.
    QTest::newRow("not a picture") << QSize() << 1.3 << "130%";
}

void TestImageShow::fitOnLoad()
{
    QFETCH(QSize, size);
    QFETCH(double, zoom);
    QFETCH(QString, label);

    QImageShowWgt view;
    view.resize(800, 600);
    QImageControlWgt bar;
    // Set before the bar is attached, so in the failing row the bar reaches 130% by taking over a
    // zoom the view already had.
    view.OnSetScale(1.3);
    view.setControl(&bar);
    QString path;
    if (size.isValid()) {
        path = picture(QStringLiteral("fit%1x%2.png").arg(size.width()).arg(size.height()), size);
    } else {
        path = m_dir.filePath("notes.png");
        // The file object ends with this block, which closes it and writes out its buffer before
        // the view opens the path.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    QCOMPARE(view.setImageFile(path), size.isValid());
    QCOMPARE(view.hasImage(), size.isValid());
    QVERIFY(qAbs(view.scale() - zoom) < 1e-9);
    QVERIFY(qAbs(bar.scale() - zoom) < 1e-9);
    QCOMPARE(bar.scaleLabel()->text(), label);
}

// A wheel step is a fixed 0.06, not a share of the zoom: 0.03 - 0.06 falls below zero and is held
// at 0.01, while 6% off 0.03 would give 0.0282. Upwards, 3.98 + 0.06 = 4.04 is held at 4.0.
void TestImageShow::wheel_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<double>("zoom");

    QTest::newRow("down to the lower limit") << 0.03 << -120 << 0.01;
    QTest::newRow("at the lower limit") << 0.01 << -120 << 0.01;
    QTest::newRow("up") << 1.0 << 120 << 1.06;
    QTest::newRow("up to the upper limit") << 3.98 << 120 << 4.0;
    QTest::newRow("at the upper limit") << 4.0 << 120 << 4.0;
    QTest::newRow("no delta lowers") << 1.0 << 0 << 0.94;
}

void TestImageShow::wheel()
{
    QFETCH(double, start);
    QFETCH(int, delta);
    QFETCH(double, zoom);

    QImageShowWgt view;
    view.resize(400, 300);
    QImageControlWgt bar;
    view.setControl(&bar);
    QVERIFY(view.setImageFile(picture("wheel.png", QSize(200, 150))));
    // Has to follow the load, which fits the 200 x 150 picture to the 400 x 300 view and so sets
    // the zoom to 2.0.
    view.OnSetScale(start);
    bar.setScale(start);
    // Created after the set-up, so signals sent while the start zoom is set are not counted.
    QSignalSpy echo(&bar, &QImageControlWgt::emitScale);

    QWheelEvent event(QPointF(50, 50), QPointF(view.mapToGlobal(QPoint(50, 50))), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &event);
    QVERIFY(qAbs(view.scale() - zoom) < 1e-9);
    QVERIFY(qAbs(bar.scale() - zoom) < 1e-9);
    QVERIFY(echo.isEmpty()); // the bar does not send the view's own zoom back

    // Without a picture the wheel does nothing.
    view.OnClose();
    // sendEvent does not take ownership, so the same event can go out again. If the wheel still
    // worked, the "up" row would move on from 1.06 to 1.12.
    QApplication::sendEvent(&view, &event);
    QVERIFY(qAbs(view.scale() - zoom) < 1e-9);
}

// The buttons move by 20 points within 1 to 400: 15 - 20 is held at 1 and 390 + 20 at 400. The
// slider passes a fraction of the upper limit, so 0.5 means 200.
void TestImageShow::barDrivesTheView_data()
{
    QTest::addColumn<int>("start"); // percent
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("percent");

    QTest::newRow("minus below 21") << 15 << "sub" << 1;
    QTest::newRow("minus") << 100 << "sub" << 80;
    QTest::newRow("plus to the limit") << 390 << "add" << 400;
    QTest::newRow("plus") << 100 << "add" << 120;
    QTest::newRow("slider at half") << 100 << "slider" << 200;
}

void TestImageShow::barDrivesTheView()
{
    QFETCH(int, start);
    QFETCH(QString, action);
    QFETCH(int, percent);

    QImageShowWgt view;
    view.resize(400, 300);
    QImageControlWgt bar;
    view.setControl(&bar);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // Going through the spin box also covers the way from a percentage to the view: 15 has to
    // arrive there as 0.15.
    bar.spinBox()->setValue(start);
    QVERIFY(qAbs(view.scale() - start / 100.0) < 1e-9);

    if (action == "sub")
        QTest::mouseClick(bar.subButton(), Qt::LeftButton);
    else if (action == "add")
        QTest::mouseClick(bar.addButton(), Qt::LeftButton);
    else
        bar.OnSliderValChanged(0.5);
    QVERIFY(qAbs(view.scale() - percent / 100.0) < 1e-9);
    QCOMPARE(bar.spinBox()->value(), percent);
    QCOMPARE(bar.scaleLabel()->text(), QString::number(percent) + "%");
}

void TestImageShow::zoomedPictureShowsItsMiddle()
{
    // Red frame around a green middle half: 200 x 200 with green from 50 to 149 in each direction.
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 50; y < 150; ++y)
        for (int x = 50; x < 150; ++x)
            image.setPixel(x, y, qRgb(0, 255, 0));
    // PNG is lossless, which the exact colour comparisons below rely on.
    const QString path = m_dir.filePath("middle.png");
    QVERIFY(image.save(path));

    QImageShowWgt view;
    view.setMargins(8, 8, 8, 8);
    view.resize(216, 216); // an area as large as the picture
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(view.setImageFile(path));

    view.OnSetScale(1.0);
    QImage shot = view.grab().toImage();
    // With the margin of 8 taken off, widget point (12, 12) is picture pixel (4, 4) in the red
    // frame, and (108, 108) is (100, 100) in the green part.
    QCOMPARE(QColor(shot.pixel(12, 12)), QColor(Qt::red));
    QCOMPARE(QColor(shot.pixel(108, 108)), QColor(0, 255, 0));

    // At 2.0 the 200 pixel area has room for 100 picture pixels each way. Cropped around the
    // centre these are 50 to 149, exactly the green square, so red at a corner point means that
    // the crop has shifted.
    view.OnSetScale(2.0);
    shot = view.grab().toImage();
    for (const QPoint &p : {QPoint(10, 10), QPoint(205, 10), QPoint(10, 205), QPoint(205, 205), QPoint(108, 108)})
        QCOMPARE(QColor(shot.pixel(p)), QColor(0, 255, 0));

    view.OnClose();
    QVERIFY(!view.hasImage());
    shot = view.grab().toImage();
    QVERIFY(QColor(shot.pixel(108, 108)) != QColor(0, 255, 0));
}

void TestImageShow::fullScreenRequests()
{
    // The bar is not attached to the view here, so each of the two counts comes from its own
    // widget.
    QImageShowWgt view;
    QImageControlWgt bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy viewSpy(&view, &QImageShowWgt::emitFullScreen);
    QSignalSpy barSpy(&bar, &QImageControlWgt::emitFullScreen);
    QTest::mouseDClick(&view, Qt::LeftButton);
    QTest::mouseClick(bar.fullScreenButton(), Qt::LeftButton);
    QCOMPARE(viewSpy.size(), 1);
    QCOMPARE(barSpy.size(), 1);
}

// Widgets need the QApplication that QTEST_MAIN creates. The moc file is included below because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestImageShow)
#include "tst_imageshow.moc"
