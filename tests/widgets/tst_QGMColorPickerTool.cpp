/*
 * Checks the screen colour picker: starting and stopping a pick, the order of its signals, the
 * colours it reads and the magnifier and panel it paints at the cursor. Before each test init()
 * shows a flat grey window at a known place on the screen, so that the colour under a point is
 * known, and cleanup() removes it. The tests start the tool, send it keys or mouse events, and
 * compare its signals, its colours or a grab of its own painting.
 */
#include "widgets/QGMColorPickerTool.h"

#include <QSignalSpy>
#include <QtTest>

// The offscreen platform grabs the screen from the shown windows' backing
// stores, so a plain grey window stands in for the desktop.
class tst_QGMColorPickerTool : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void colourUnderPointRemovesVeil();
    void failedGrabGivesTransparentWhite();
    void leftClickStopsThenReports();
    void cancelAndIgnoredInput();
    void magnifierAndPanelFollowCursor();

private:
    // Created by init() and deleted by cleanup() around each test function. It has no parent, so
    // nothing else frees it.
    QWidget *m_desk = nullptr;
};

void tst_QGMColorPickerTool::init()
{
    m_desk = new QWidget;
    m_desk->setAutoFillBackground(true);
    QPalette pal;
    pal.setColor(QPalette::Window, QColor(102, 102, 102));
    m_desk->setPalette(pal);
    // The window covers 100..399 on both axes, so the points (150, 150), (160, 170) and (200, 150)
    // used below all lie on the grey.
    m_desk->setGeometry(100, 100, 300, 300);
    m_desk->show();
    // The screen grab needs a painted window, so no test may start before this one is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_desk));
}

void tst_QGMColorPickerTool::cleanup()
{
    delete m_desk;
    m_desk = nullptr;
}

void tst_QGMColorPickerTool::colourUnderPointRemovesVeil()
{
    QGMColorPickerTool tool;
    // An idle tool returns the screen colour as it is. The correction for the veil applies while
    // picking and ends with stopPick().
    QCOMPARE(tool.colorAt(150, 150), QColor(102, 102, 102, 255));
    tool.startPick();
    // ((102 - 1) * 255 + 127) / 254 = 101
    QCOMPARE(tool.colorAt(150, 150), QColor(101, 101, 101, 255));
    tool.stopPick();
    QCOMPARE(tool.colorAt(150, 150), QColor(102, 102, 102, 255));
}

void tst_QGMColorPickerTool::failedGrabGivesTransparentWhite()
{
    QGMColorPickerTool tool;
    // The point is away from the grey window. Zero alpha tells a failed read from a real white
    // pixel, which would have alpha 255.
    QCOMPARE(tool.colorAt(-500, -500), QColor(255, 255, 255, 0));
    QVERIFY(tool.grabZoomSource(-500, -500, 30, 20).isNull());
}

void tst_QGMColorPickerTool::leftClickStopsThenReports()
{
    QGMColorPickerTool tool;
    QStringList log;
    // Both signals write into one list, so their order relative to each other can be compared; two
    // separate spies would give just the counts.
    connect(&tool, &QGMColorPickerTool::emitStartPick, [&](bool on) { log << QString("start %1").arg(on); });
    connect(&tool, &QGMColorPickerTool::emitPickColor, [&](const QColor &c) { log << c.name(QColor::HexArgb); });
    tool.startPick();
    QVERIFY(tool.isVisible());
    QVERIFY(tool.isPicking());
    // A new pick starts from the same value that a failed read gives.
    QCOMPARE(tool.pickedColor(), QColor(255, 255, 255, 0));

    const QPoint global(160, 170);
    // The event carries a matching local and global position, so the press lands on the grey
    // window wherever the tool itself is placed.
    QMouseEvent press(QEvent::MouseButtonPress, tool.mapFromGlobal(global), global, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&tool, &press);
    // Stopped first, so the colour is read without the veil.
    QCOMPARE(log, QStringList({"start 1", "start 0", "#ff666666"}));
    QVERIFY(!tool.isVisible());
    QVERIFY(!tool.isPicking());

    // The tool can be started again.
    tool.startPick();
    QCOMPARE(log.last(), QString("start 1"));
    tool.stopPick();
}

void tst_QGMColorPickerTool::cancelAndIgnoredInput()
{
    QGMColorPickerTool tool;
    // The start signal carries true on a start and false on a stop, so a complete pick counts as
    // two.
    QSignalSpy start(&tool, &QGMColorPickerTool::emitStartPick);
    QSignalSpy picked(&tool, &QGMColorPickerTool::emitPickColor);
    tool.startPick();

    QTest::keyClick(&tool, Qt::Key_A);
    QTest::mouseClick(&tool, Qt::MiddleButton, Qt::NoModifier, QPoint(50, 50));
    // Other keys and the middle button neither end the pick nor emit anything.
    QVERIFY(tool.isPicking());
    QCOMPARE(start.count(), 1);

    QTest::keyClick(&tool, Qt::Key_Escape);
    QVERIFY(!tool.isPicking());
    QCOMPARE(start.count(), 2);
    QCOMPARE(start.last().first().toBool(), false);

    tool.startPick();
    QTest::mouseClick(&tool, Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    QVERIFY(!tool.isPicking());
    // Two rounds of start and cancel give 2 x 2 = 4 signals, and a cancelled pick reports no
    // colour.
    QCOMPARE(start.count(), 4);
    QCOMPARE(picked.count(), 0);
    // Stopping an idle tool reports nothing.
    tool.stopPick();
    QCOMPARE(start.count(), 4);
}

void tst_QGMColorPickerTool::magnifierAndPanelFollowCursor()
{
    QGMColorPickerTool tool;
    // The cursor is placed before the start so that the first sample is taken at a known point.
    QCursor::setPos(200, 150);
    tool.startPick();
    QVERIFY(QTest::qWaitForWindowExposed(&tool));
    const QPoint c = tool.mapFromGlobal(QPoint(200, 150));
    // The magnifier begins 20 px below the cursor and is 86 px high, an 80 px view plus 3 px of
    // rings on both sides. The panel follows at 106, and the extra pixel steps inside it.
    const QPoint panelInside(c.x() + 1, c.y() + 20 + 86 + 1);

    // Before the first sample only the veil is painted.
    QImage img = tool.grab().toImage();
    QCOMPARE(img.pixelColor(panelInside).alpha(), 1);

    // The sample arrives some time after the start, so the test has to poll for it before it grabs
    // the picture again.
    QTRY_COMPARE(tool.pickedColor(), QColor(101, 101, 101, 255));
    img = tool.grab().toImage();
    const QColor panel = img.pixelColor(panelInside);
    QCOMPARE(panel.alpha(), 180);
    QCOMPARE(qMax(panel.red(), qMax(panel.green(), panel.blue())), 0);
    // 17 x 17 swatch from (4, 4) inside the panel.
    const QPoint swatch(c.x() + 4, c.y() + 106 + 4);
    QCOMPARE(img.pixelColor(swatch), QColor(101, 101, 101));
    // The swatch runs from offset 0 to 16, so (16, 16) is its last pixel and column 17 is already
    // outside.
    QCOMPARE(img.pixelColor(swatch + QPoint(16, 16)), QColor(101, 101, 101));
    QVERIFY(img.pixelColor(swatch + QPoint(17, 8)) != QColor(101, 101, 101));
    // Rings: 1 px black, 2 px white, then the 4x view of the grey screen.
    QCOMPARE(img.pixelColor(c.x(), c.y() + 20 + 40), QColor(Qt::black));
    QCOMPARE(img.pixelColor(c.x() + 1, c.y() + 20 + 40), QColor(Qt::white));
    QCOMPARE(img.pixelColor(c.x() + 2, c.y() + 20 + 40), QColor(Qt::white));
    // Ten pixels in from the corner is past the 3 px of rings and well away from the cross-hair.
    QCOMPARE(img.pixelColor(c.x() + 10, c.y() + 20 + 10), QColor(102, 102, 102));
    // The cross-hair crosses the middle of the magnified view.
    const QRect inner(c.x() + 3, c.y() + 23, 120, 80);
    // An 80 px high view has no single middle row: center() gives row 39 of 0..79, and the line
    // may lie on 39 or 40. Twenty pixels to the right avoids the vertical line.
    QVERIFY(img.pixelColor(inner.center().x() + 20, inner.center().y()) != QColor(102, 102, 102)
            || img.pixelColor(inner.center().x() + 20, inner.center().y() + 1) != QColor(102, 102, 102));
    // The panel's text is painted in white over the dark panel.
    bool white = false;
    // The scan starts at column 26, to the right of the swatch, and stops at the first bright
    // pixel, so it does not depend on the font or the exact text.
    for (int x = c.x() + 26; x < c.x() + 126 && !white; ++x)
        for (int y = c.y() + 106; y < c.y() + 131 && !white; ++y)
            white = img.pixelColor(x, y).lightness() > 200;
    QVERIFY(white);
    tool.stopPick();
}

QTEST_MAIN(tst_QGMColorPickerTool)
#include "tst_QGMColorPickerTool.moc"
