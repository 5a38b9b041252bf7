// The media geometry controller against the project canvas of a real play manager: every conversion
// as a table of cases, and zero everywhere before the play manager is set.
#include "attributes/QMediaGeometryController.h"
#include "engine/QTLPlayManager.h"

#include <QtTest>

namespace {

// An absolute tolerance, enough for the rounding in values such as 480.0 / 720, which a double
// can't hold exactly.
bool near(double a, double b) { return qAbs(a - b) < 1e-9; }

} // namespace

// The controller is a single shared instance, so whichever play manager one test sets is still
// there for the next. Each test therefore sets or clears the manager itself before it converts
// anything.
class TestGeometryController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // The play manager is a child of this test object and dies with it, so the shared controller
    // must let go of it first.
    void cleanupTestCase() { QMediaGeometryController::instance()->setPlayManager(nullptr); }
    void conversions_data();
    void conversions();
    void zeroBeforeThePlayManager();
    void canvasPointRoundTrip_data();
    void canvasPointRoundTrip();

private:
    QTLPlayManager *m_manager = nullptr;
};

void TestGeometryController::initTestCase()
{
    vlEngineInit(-1);
    m_manager = new QTLPlayManager(nullptr, this);
}

// Each row: an operation, its arguments, the canvas (W, H, extra width, extra height) and the result.
void TestGeometryController::conversions_data()
{
    QTest::addColumn<QString>("op");
    // Arguments are doubles for every operation; conversions() casts those that are whole numbers
    // or flags, such as the factor or the last argument of fitSize.
    QTest::addColumn<QList<double>>("args");
    QTest::addColumn<QList<double>>("canvas");
    QTest::addColumn<QList<double>>("expected");
    const QList<double> hd = {1280, 720, 0, 0};
    using L = QList<double>;
    // A record holds the offset of the clip's centre from the canvas centre, as a fraction of the
    // canvas. The top-left is 0.5 + offset - size / 2, here 0.5 + 0 - 0.5 = 0.
    QTest::newRow("centred full clip starts at the corner") << "recordToTopLeft" << L{0, 0, 1, 1} << hd << L{0, 0};
    QTest::newRow("corner back to the centre") << "topLeftToRecord" << L{0, 0, 1, 1} << hd << L{0, 0};
    // Across, 0.5 - 0.25 - 0.25 = 0; down, 0.5 + 0.25 - 0.25 = 0.5. The next row runs the same
    // numbers backwards.
    QTest::newRow("offset quarter clip") << "recordToTopLeft" << L{-0.25, 0.25, 0.5, 0.5} << hd << L{0, 0.5};
    QTest::newRow("quarter clip back") << "topLeftToRecord" << L{0, 0.5, 0.5, 0.5} << hd << L{-0.25, 0.25};
    // One missing side is enough for both results to be 0, although the height is a valid 720.
    QTest::newRow("zero-width canvas: no top-left") << "recordToTopLeft" << L{0.1, 0.1, 0.5, 0.5} << L{0, 720, 0, 0} << L{0, 0};
    // Here the centre is measured from the canvas corner, not from its middle: 0 + 0.25 and 0.5 +
    // 0.25.
    QTest::newRow("top-left to centre") << "topLeftToCentre" << L{0, 0.5, 0.5, 0.5} << hd << L{0.25, 0.75};
    QTest::newRow("centre to top-left") << "centreToTopLeft" << L{0.25, 0.75, 0.5, 0.5} << hd << L{0, 0.5};
    QTest::newRow("canvas point") << "toCanvasPoint" << L{0.5, 0.25, 1} << hd << L{640, 180};
    QTest::newRow("canvas point, factor 0 is 1") << "toCanvasPoint" << L{0.5, 0.25, 0} << hd << L{640, 180};
    // The factor multiplies the pixels, giving finer steps than one pixel: 0.5 * 1280 * 2 = 1280
    // and 0.25 * 720 * 2 = 360.
    QTest::newRow("canvas point, factor 2") << "toCanvasPoint" << L{0.5, 0.25, 2} << hd << L{1280, 360};
    // -0.0009 * 1280 is -1.152 and becomes -1, where rounding down would give -2; 0.0019 * 720 is
    // 1.368 and becomes 1.
    QTest::newRow("canvas point rounds to the nearest") << "toCanvasPoint" << L{-0.0009, 0.0019, 1} << hd << L{-1, 1};
    QTest::newRow("canvas point rounds up past the half") << "toCanvasPoint" << L{-0.0011, 0.0029, 1} << hd << L{-1, 2};
    QTest::newRow("point from the canvas") << "fromCanvasPoint" << L{640, 180, 1} << hd << L{0.5, 0.25};
    // The factor divides on the way back: 640 / (1280 * 2) = 0.25 and 180 / (720 * 2) = 0.125.
    QTest::newRow("point from the canvas, factor 2") << "fromCanvasPoint" << L{640, 180, 2} << hd << L{0.25, 0.125};
    QTest::newRow("canvas size") << "toCanvasSize" << L{0.5, 0.5, 1} << hd << L{640, 360};
    QTest::newRow("canvas size, factor 0 is 1") << "toCanvasSize" << L{0.75, 1, 0} << hd << L{960, 720};
    QTest::newRow("size from the canvas") << "fromCanvasSize" << L{320, 720, 1} << hd << L{0.25, 1};
    // The arguments are the size, the old scale, the new scale and a canvas, where 0, 0 stands for
    // the project's. The size is multiplied by new / old: 0.5 * 50 / 100 = 0.25.
    QTest::newRow("rescale 100 to 50 halves") << "rescaleSize" << L{0.5, 0.4, 100, 50, 0, 0} << hd << L{0.25, 0.2};
    QTest::newRow("rescale from scale 0 counts as 1") << "rescaleSize" << L{0.5, 0.4, 0, 2, 0, 0} << hd << L{1.0, 0.8};
    // With one side at zero the whole size comes back unchanged, so the height stays 0.4 and isn't
    // halved.
    QTest::newRow("rescale a zero size keeps it") << "rescaleSize" << L{0, 0.4, 100, 50, 0, 0} << hd << L{0, 0.4};
    QTest::newRow("rescale on a given canvas") << "rescaleSize" << L{0.5, 0.5, 50, 100, 100, 100} << hd << L{1, 1};
    // The smaller of 1280 / 640 = 2 and 720 / 480 = 1.5 wins, so the picture becomes 960 x 720,
    // and 960 / 1280 = 0.75.
    QTest::newRow("fit 4:3 on 16:9") << "fitSize" << L{640, 480, 0, 0, 0} << hd << L{0.75, 1};
    // The last argument keeps a picture smaller than the canvas at its own pixels: 640 / 1280 =
    // 0.5 instead of growing to 0.75.
    QTest::newRow("fit 4:3 on 16:9 keeping small") << "fitSize" << L{640, 480, 0, 0, 1} << hd << L{0.5, 480.0 / 720};
    QTest::newRow("fit a wide picture fills the width") << "fitSize" << L{1920, 480, 1280, 720, 0} << hd << L{1, 480.0 * 1280 / 1920 / 720};
    // The height limits the scale: 720 / 900 = 0.8, so the width is 300 * 0.8 = 240 pixels.
    QTest::newRow("fit a tall picture fills the height") << "fitSize" << L{300, 900, 1280, 720, 0} << hd << L{240.0 / 1280, 1};
    QTest::newRow("fit a large picture keepSmall has no effect") << "fitSize" << L{2560, 1440, 0, 0, 1} << hd << L{1, 1};
    QTest::newRow("fit an empty picture") << "fitSize" << L{0, 480, 1280, 720, 0} << hd << L{0, 0};
    // The extra width counts towards the canvas here: 1280 + 320 = 1600. The picture still grows
    // to 960 x 720, and 960 / 1600 = 0.6.
    QTest::newRow("fit uses the canvas extent") << "fitSize" << L{640, 480, 0, 0, 0} << L{1280, 720, 320, 0} << L{0.6, 1};
    QTest::newRow("scale of a fitted 4:3 picture") << "scalePercent" << L{0.75, 1, 640, 480, 0, 0} << hd << L{150};
    // The width gives 0.5 * 1280 / 640 = 1 and the height 720 / 480 = 1.5; the larger one is the
    // answer, as a percentage.
    QTest::newRow("scale takes the larger ratio") << "scalePercent" << L{0.5, 1, 640, 480, 0, 0} << hd << L{150};
    // A zero side gives 0, although the height alone would give 150.
    QTest::newRow("scale of a zero size") << "scalePercent" << L{0, 1, 640, 480, 0, 0} << hd << L{0};
    QTest::newRow("scale of an empty picture") << "scalePercent" << L{1, 1, 0, 480, 0, 0} << hd << L{0};
    // Unlike fitSize, canvasSize leaves the extra width and height out.
    QTest::newRow("canvas size of the format") << "canvasSize" << L{} << L{1920, 1080, 5, 5} << L{1920, 1080};
}

void TestGeometryController::conversions()
{
    QFETCH(QString, op);
    QFETCH(QList<double>, args);
    QFETCH(QList<double>, canvas);
    QFETCH(QList<double>, expected);
    QMediaFormatInfo f;
    f.width = int(canvas[0]);
    f.height = int(canvas[1]);
    f.extraWidth = canvas[2];
    f.extraHeight = canvas[3];
    m_manager->setMediaFormatInfo(f);
    QMediaGeometryController *g = QMediaGeometryController::instance();
    // Set again for each row, as the manager may have been cleared by another test.
    g->setPlayManager(m_manager);

    QList<double> got;
    // Most operations return a pair; this puts it into the same list form as the expected values.
    auto pair = [&got](const QPair<double, double> &p) { got = {p.first, p.second}; };
    const QList<double> &a = args;
    if (op == "recordToTopLeft")
        pair(g->recordToTopLeft(a[0], a[1], a[2], a[3]));
    else if (op == "topLeftToRecord")
        pair(g->topLeftToRecord(a[0], a[1], a[2], a[3]));
    else if (op == "topLeftToCentre")
        pair(g->topLeftToCentre(a[0], a[1], a[2], a[3]));
    else if (op == "centreToTopLeft")
        pair(g->centreToTopLeft(a[0], a[1], a[2], a[3]));
    else if (op == "toCanvasPoint") {
        const QPoint p = g->toCanvasPoint(a[0], a[1], int(a[2]));
        got = {double(p.x()), double(p.y())};
    } else if (op == "fromCanvasPoint")
        pair(g->fromCanvasPoint(int(a[0]), int(a[1]), int(a[2])));
    else if (op == "toCanvasSize") {
        const QSize s = g->toCanvasSize(a[0], a[1], int(a[2]));
        got = {double(s.width()), double(s.height())};
    } else if (op == "fromCanvasSize")
        pair(g->fromCanvasSize(int(a[0]), int(a[1]), int(a[2])));
    else if (op == "rescaleSize")
        pair(g->rescaleSize(a[0], a[1], a[2], a[3], a[4], a[5]));
    else if (op == "fitSize")
        pair(g->fitSize(int(a[0]), int(a[1]), a[2], a[3], a[4] != 0));
    else if (op == "scalePercent")
        got = {g->scalePercent(a[0], a[1], int(a[2]), int(a[3]), a[4], a[5])};
    else if (op == "canvasSize")
        got = {double(g->canvasSize().width()), double(g->canvasSize().height())};
    else
        QFAIL("unknown operation");
    // Checked before the loop, which indexes expected by the length of got.
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(near(got[i], expected[i]), qPrintable(QString("%1: %2 != %3").arg(i).arg(got[i]).arg(expected[i])));
}

void TestGeometryController::zeroBeforeThePlayManager()
{
    QMediaGeometryController *g = QMediaGeometryController::instance();
    // Cleared explicitly, as the tests before this one leave a manager set.
    g->setPlayManager(nullptr);
    // An invalid size is not the same as 0 x 0, for which QSize::isValid() returns true.
    QVERIFY(!g->canvasSize().isValid());
    QCOMPARE(g->recordToTopLeft(0.1, 0.1, 0.5, 0.5), qMakePair(0.0, 0.0));
    QCOMPARE(g->topLeftToRecord(0.1, 0.1, 0.5, 0.5), qMakePair(0.0, 0.0));
    QCOMPARE(g->toCanvasPoint(0.5, 0.5, 1), QPoint(0, 0));
    QCOMPARE(g->fromCanvasPoint(100, 100, 1), qMakePair(0.0, 0.0));
    QCOMPARE(g->toCanvasSize(0.5, 0.5, 1), QSize(0, 0));
    QCOMPARE(g->fromCanvasSize(100, 100, 1), qMakePair(0.0, 0.0));
    QCOMPARE(g->fitSize(640, 480, 0, 0, false), qMakePair(0.0, 0.0));
    QCOMPARE(g->scalePercent(0.5, 0.5, 640, 480, 0, 0), 0.0);
    // Without a canvas a rescale keeps the size as it is.
    QCOMPARE(g->rescaleSize(0.5, 0.4, 100, 50, 0, 0), qMakePair(0.5, 0.4));
    // Given canvases still work.
    QCOMPARE(g->fitSize(640, 480, 1280, 720, false), qMakePair(0.75, 1.0));
}


// Every position a control can show (tenths of a pixel across the canvas and beyond it on both sides)
// must come back as itself after being stored as canvas units.
void TestGeometryController::canvasPointRoundTrip_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // A landscape, a portrait and a full HD canvas, so that width and height each get to be the
    // longer side.
    QTest::newRow("160 x 120") << 160 << 120;
    QTest::newRow("120 x 160") << 120 << 160;
    QTest::newRow("1920 x 1080") << 1920 << 1080;
}

void TestGeometryController::canvasPointRoundTrip()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QMediaFormatInfo f;
    f.width = width;
    f.height = height;
    m_manager->setMediaFormatInfo(f);
    QMediaGeometryController *g = QMediaGeometryController::instance();
    g->setPlayManager(m_manager);
    const int factor = 10;
    // In tenths of a pixel, two canvas widths to either side: for 160 x 120 that is -3200 to 3200,
    // or 320 pixels each way. The portrait canvas reaches 240 pixels, still beyond its height of
    // 160.
    const int limit = 2 * width * factor;
    int wrong = 0;
    QString first;
    for (int v = -limit; v <= limit; ++v) {
        // The same number goes through both axes, so one pass tests the width and the height. On a
        // width of 160, v = 1 is stored as 1 / 1600 and must come back as exactly 1.
        const QPair<double, double> units = g->fromCanvasPoint(v, v, factor);
        const QPoint back = g->toCanvasPoint(units.first, units.second, factor);
        if (back != QPoint(v, v)) {
            // Counts the failures and keeps the first one, so that the message shows how
            // widespread a problem is instead of stopping at one value.
            if (!wrong++)
                first = QString("%1 came back as (%2, %3)").arg(v).arg(back.x()).arg(back.y());
        }
    }
    QVERIFY2(wrong == 0, qPrintable(QString("%1 values changed, first: %2").arg(wrong).arg(first)));
}

// Nothing here uses widgets, so a QCoreApplication is enough and the tests need no display.
QTEST_GUILESS_MAIN(TestGeometryController)
#include "tst_geometry_controller.moc"
