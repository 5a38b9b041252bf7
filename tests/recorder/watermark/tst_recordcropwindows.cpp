// The crop overlay and the shade on a private X server with a window manager and test windows of a second
// process: the window under the pointer is proposed (never our own windows or ones under 50 x 50), right
// and plain left clicks accept it, a drag accepts the rectangle, and a click on the shade reaches the window
// below. The pointer is moved and clicked with xdotool.

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/devices/CurrentScreen.h"
#include "recorder/capture/devices/QWindowEnumerator.h"
#include "recorder/watermark/QRecordCropDlg.h"
#include "recorder/watermark/QTransparentWidget.h"
#include "recorder/watermark/WindowSearch.h"
#include "widgets/QBaseDrawWidget.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QWidget>
#include <QtTest>

// X11 headers last: their macros clash with Qt names.
#include "tests/recorder/common/X11TestDisplay.h"

class TestRecordCropWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowListIsStackedTopFirst();
    void hoverProposesTheWindowUnderThePointer();
    void rightClickAcceptsTheWindow();
    void plainLeftClickAcceptsTheWindow();
    void escapeOrARightClickWithoutAWindowCancels_data();
    void escapeOrARightClickWithoutAWindowCancels();
    void dragAcceptsTheRectangle();
    void clickOnTheShadeReachesTheWindowBelow();
    void frameAndShadeLeaveTheDesktopInSightWithoutCompositor();
    void selectingDimsTheDesktopWithoutCompositor();

private:
    bool xdotool(const QStringList &arguments);
    bool startSelecting();
    QRect windowRect(const QString &name) const { return windowRectOf(qint64(m_ids.value(name))); }

    QProcess m_helper;
    QStringList m_lines;
    QHash<QString, quint64> m_ids;
    QWidget *m_own = nullptr;
    QRecordCropDlg *m_overlay = nullptr;
};

bool TestRecordCropWindows::xdotool(const QStringList &arguments)
{
    // Our own requests (a window's new shape, for one) reach the X server before the other client acts.
    QCoreApplication::processEvents();
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

// Where windows cannot be see-through the overlay first takes a picture of the screen and takes the pointer
// only then.
bool TestRecordCropWindows::startSelecting()
{
    m_overlay->setSelectMode(true);
    if (!translucentWindowsNeedShape())
        return true;
    return QTest::qWaitFor([this] { return !m_overlay->selectBackdrop().isNull(); }, 5000);
}

void TestRecordCropWindows::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed");
    setCurrentScreenRect(QGuiApplication::primaryScreen()->geometry());
    connect(&m_helper, &QProcess::readyReadStandardOutput, this, [this] {
        while (m_helper.canReadLine())
            m_lines << QString::fromUtf8(m_helper.readLine()).trimmed();
    });
    m_helper.setProcessChannelMode(QProcess::SeparateChannels);
    m_helper.start(QStringLiteral(CROP_TEST_WINDOWS),
                   {"big:100,100,500,400", "small:150,150,40,40", "side:700,150,300,300"});
    QVERIFY(m_helper.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(m_lines.filter(QStringLiteral("ready ")).size() == 3, 20000);
    for (const QString &line : m_lines.filter(QStringLiteral("ready ")))
        m_ids.insert(line.section(QLatin1Char(' '), 1, 1), line.section(QLatin1Char(' '), 2, 2).toULongLong());

    // A window of our own over part of "side".
    m_own = new QWidget;
    m_own->setWindowTitle(QStringLiteral("own"));
    m_own->setGeometry(750, 200, 150, 150);
    m_own->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_own));
    // The manager has framed every window once its frame extents are there.
    QTRY_VERIFY_WITH_TIMEOUT(windowRect(QStringLiteral("big")).top() < 100 &&
                                 windowRect(QStringLiteral("side")).top() < 150, 10000);

    m_overlay = new QRecordCropDlg;
    m_overlay->setColor(QColor(253, 94, 105, 255));
    m_overlay->setArea(QPoint(0, 0), currentScreenRect().size());
    m_overlay->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_overlay));
}

void TestRecordCropWindows::cleanupTestCase()
{
    delete m_overlay;
    delete m_own;
    if (m_helper.state() != QProcess::NotRunning) {
        m_helper.terminate();
        if (!m_helper.waitForFinished(5000))
            m_helper.kill();
    }
}

void TestRecordCropWindows::windowListIsStackedTopFirst()
{
    const QList<EnumeratedWindow> windows = QWindowEnumerator::topLevelWindows();
    QVector<quint64> order;
    for (const EnumeratedWindow &window : windows) {
        if (m_ids.values().contains(window.id)) {
            order.append(window.id);
            QCOMPARE(window.processId, m_helper.processId());
            QVERIFY(window.visible);
        } else if (window.id == m_own->winId()) {
            QCOMPARE(window.processId, QCoreApplication::applicationPid());
        }
    }
    QCOMPARE(order, (QVector<quint64>{m_ids.value("side"), m_ids.value("small"), m_ids.value("big")}));
    for (const EnumeratedWindow &window : windows) {
        if (window.id == m_ids.value("big")) {
            // The frame rectangle holds the decoration around the 500 x 400 client.
            QVERIFY(window.frameRect.contains(QRect(100, 100, 500, 400)));
            QVERIFY(window.frameRect.height() > 400);
        }
    }
}

void TestRecordCropWindows::hoverProposesTheWindowUnderThePointer()
{
    QSignalSpy selecting(m_overlay, &QRecordCropDlg::emitSelectingAreaRect);
    QVERIFY(startSelecting());
    const QRect big = windowRect(QStringLiteral("big")), side = windowRect(QStringLiteral("side"));
    QVERIFY(big.contains(300, 300) && side.contains(800, 250));

    QVERIFY(xdotool({"mousemove", "300", "300"}));
    QTRY_VERIFY(!selecting.isEmpty() && selecting.last().at(0).toRect() == big);
    // Over the 40 x 40 window: the one below it.
    QVERIFY(xdotool({"mousemove", "160", "160"}));
    QTRY_COMPARE(m_overlay->selectionRect(), big);
    // Over our own window: the one below it.
    QVERIFY(xdotool({"mousemove", "800", "250"}));
    QTRY_VERIFY(selecting.last().at(0).toRect() == side);
    // Over the bare desktop: nothing.
    QVERIFY(xdotool({"mousemove", "40", "700"}));
    QTRY_COMPARE(m_overlay->selectionRect(), QRect(0, 0, 0, 0));

    QVERIFY(xdotool({"mousemove", "320", "320"}));
    QTRY_COMPARE(m_overlay->selectionRect(), big);
    m_overlay->repaint();
    m_overlay->grab().save(QStringLiteral("/tmp/watermark_select_overlay.png"));
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("/tmp/watermark_select_screen.png"));
}

void TestRecordCropWindows::rightClickAcceptsTheWindow()
{
    QVERIFY(startSelecting());
    QSignalSpy accepted(m_overlay, &QRecordCropDlg::emitSelectAreaRect);
    QVERIFY(xdotool({"mousemove", "820", "420"}));
    QTRY_COMPARE(m_overlay->selectionRect(), windowRect(QStringLiteral("side")));
    QVERIFY(xdotool({"click", "3"}));
    QTRY_COMPARE(accepted.size(), 1);
    QCOMPARE(accepted.first().at(0).toRect(), windowRect(QStringLiteral("side")));
    QVERIFY(!m_overlay->isSelectMode());
}

void TestRecordCropWindows::plainLeftClickAcceptsTheWindow()
{
    QVERIFY(startSelecting());
    QSignalSpy accepted(m_overlay, &QRecordCropDlg::emitSelectAreaRect);
    QVERIFY(xdotool({"mousemove", "310", "330"}));
    QTRY_COMPARE(m_overlay->selectionRect(), windowRect(QStringLiteral("big")));
    QVERIFY(xdotool({"click", "1"}));
    QTRY_COMPARE(accepted.size(), 1);
    QCOMPARE(accepted.first().at(0).toRect(), windowRect(QStringLiteral("big")));
    QVERIFY(!m_overlay->isSelectMode());
}

void TestRecordCropWindows::escapeOrARightClickWithoutAWindowCancels_data()
{
    QTest::addColumn<QStringList>("action");
    QTest::newRow("Escape") << QStringList{"key", "Escape"};
    QTest::newRow("right click on the bare desktop") << QStringList{"click", "3"};
}

void TestRecordCropWindows::escapeOrARightClickWithoutAWindowCancels()
{
    QFETCH(QStringList, action);
    QVERIFY(startSelecting());
    QSignalSpy accepted(m_overlay, &QRecordCropDlg::emitSelectAreaRect);
    QSignalSpy cancelled(m_overlay, &QRecordCropDlg::emitSelectCancelled);
    // Below and right of every test window: nothing is proposed there.
    QVERIFY(xdotool({"mousemove", "900", "700"}));
    QTRY_VERIFY(m_overlay->selectionRect().isEmpty());
    QVERIFY(xdotool(action));
    QTRY_COMPARE(cancelled.size(), 1);
    QVERIFY(accepted.isEmpty());
    QVERIFY(!m_overlay->isSelectMode());
}

void TestRecordCropWindows::dragAcceptsTheRectangle()
{
    QVERIFY(startSelecting());
    QSignalSpy accepted(m_overlay, &QRecordCropDlg::emitSelectAreaRect);
    QVERIFY(xdotool({"mousemove", "50", "60"}));
    QVERIFY(xdotool({"mousedown", "1"}));
    QVERIFY(xdotool({"mousemove", "200", "120"}));
    QVERIFY(xdotool({"mousemove", "260", "190"}));
    QVERIFY(xdotool({"mouseup", "1"}));
    QTRY_COMPARE(accepted.size(), 1);
    QCOMPARE(accepted.first().at(0).toRect(), QRect(50, 60, 210, 130));
}

void TestRecordCropWindows::clickOnTheShadeReachesTheWindowBelow()
{
    m_overlay->hide();
    QTransparentWidget shade;
    shade.setAreaRect(QRect(100, 100, 300, 200));
    shade.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shade));
    QCOMPARE(shade.areaRect(), QRect(100, 100, 300, 200));
    const int before = m_lines.filter(QStringLiteral("press ")).size();
    // Outside the cleared rectangle, over "side", and inside it, over "big".
    QVERIFY(xdotool({"mousemove", "850", "380", "click", "1"}));
    QTRY_VERIFY(m_lines.contains(QStringLiteral("press side 1 850 380")));
    QVERIFY(xdotool({"mousemove", "200", "200", "click", "1"}));
    QTRY_VERIFY(m_lines.contains(QStringLiteral("press big 1 200 200")));
    QCOMPARE(m_lines.filter(QStringLiteral("press ")).size(), before + 2);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("/tmp/watermark_shade_screen.png"));
}

static QColor screenPixel(const QPoint &point)
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(point);
}

// This display runs no compositing manager: the transparent parts of the screen-sized frame window and of the
// shade would come out black there and hide the whole desktop, the area included.
void TestRecordCropWindows::frameAndShadeLeaveTheDesktopInSightWithoutCompositor()
{
    const QColor bigColour(200, 60, 60), sideColour(60, 60, 200), frameColour(253, 94, 105);
    const QPoint insideArea(320, 270), besideArea(850, 400), onFrame(298, 325);
    QVERIFY(windowRect(QStringLiteral("big")).contains(insideArea));
    QVERIFY(windowRect(QStringLiteral("side")).contains(besideArea));

    QTransparentWidget shade;
    shade.setAreaRect(QRect(300, 250, 200, 150));
    shade.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shade));
    m_overlay->setArea(QPoint(300, 250), QSize(200, 150));
    m_overlay->setFlicker(false);
    m_overlay->show();
    m_overlay->raise();
    QVERIFY(QTest::qWaitForWindowExposed(m_overlay));

    QTRY_COMPARE(screenPixel(insideArea), bigColour);
    QTRY_COMPARE(screenPixel(besideArea), sideColour);
    QTRY_COMPARE(screenPixel(onFrame), frameColour);
    // The frame still takes the pointer on its edge: a drag there resizes the area.
    QVERIFY(xdotool({"mousemove", "501", "300"}));
    QVERIFY(xdotool({"mousedown", "1"}));
    QVERIFY(xdotool({"mousemove", "521", "300"}));
    QVERIFY(xdotool({"mousemove", "541", "300"}));
    QVERIFY(xdotool({"mouseup", "1"}));
    QTRY_VERIFY(m_overlay->areaRect().width() > 220);
    QCOMPARE(m_overlay->areaRect().left(), 300);
    // Beside the area a click reaches the window below.
    const int before = m_lines.filter(QStringLiteral("press side")).size();
    QVERIFY(xdotool({"mousemove", "850", "400", "click", "1"}));
    QTRY_COMPARE(m_lines.filter(QStringLiteral("press side")).size(), before + 1);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("/tmp/watermark_frame_nocompositor.png"));

    // Recording: the dashed border alone, outside the area.
    m_overlay->setArea(QPoint(300, 250), QSize(200, 150));
    shade.hide();
    m_overlay->setFlicker(true);
    QTRY_COMPARE(screenPixel(insideArea), bigColour);
    QTRY_COMPARE(screenPixel(QPoint(301, 251)), bigColour);
    QTRY_COMPARE(screenPixel(besideArea), sideColour);
    m_overlay->setFlicker(false);
    m_overlay->hide();
}

static bool near(const QColor &seen, const QColor &wanted)
{
    return qAbs(seen.red() - wanted.red()) <= 4 && qAbs(seen.green() - wanted.green()) <= 4 &&
           qAbs(seen.blue() - wanted.blue()) <= 4;
}

// Without a compositing manager the half-black fill of the selecting overlay would come out solid black over
// the whole screen: the user could not see which window or where to drag. There the desktop shows dimmed, the
// proposed window undimmed, and it can be accepted.
void TestRecordCropWindows::selectingDimsTheDesktopWithoutCompositor()
{
    const QColor bigColour(200, 60, 60), sideColour(60, 60, 200);
    const QColor dimmedSide(30, 30, 100);
    // Off the pointer's cross-hair lines.
    const QPoint insideBig(420, 330), besideBig(900, 420);
    QVERIFY(xdotool({"mousemove", "320", "270"}));
    m_overlay->setArea(QPoint(300, 250), QSize(200, 150));
    m_overlay->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_overlay));
    QSignalSpy selecting(m_overlay, &QRecordCropDlg::emitSelectingAreaRect);
    m_overlay->setSelectMode(true);

    // The pointer has not moved since selecting began: the window under it is proposed all the same.
    QTRY_COMPARE(m_overlay->selectionRect(), windowRect(QStringLiteral("big")));
    QVERIFY(!m_overlay->selectBackdrop().isNull());
    QVERIFY(!m_overlay->selectBackdrop().rect().isEmpty());
    QTRY_VERIFY2(near(screenPixel(besideBig), dimmedSide), qPrintable(screenPixel(besideBig).name()));
    QTRY_VERIFY2(near(screenPixel(insideBig), bigColour), qPrintable(screenPixel(insideBig).name()));
    // The outline of the proposed window in the frame colour.
    const QRect big = windowRect(QStringLiteral("big"));
    QTRY_VERIFY(near(screenPixel(QPoint(big.left(), big.center().y())), QColor(253, 94, 105)));
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("/tmp/watermark_select_nocompositor.png"));

    // Over the other window it is that one that shows undimmed.
    QVERIFY(xdotool({"mousemove", "850", "400"}));
    QTRY_COMPARE(m_overlay->selectionRect(), windowRect(QStringLiteral("side")));
    QTRY_VERIFY2(near(screenPixel(besideBig), sideColour), qPrintable(screenPixel(besideBig).name()));
    QTRY_VERIFY2(near(screenPixel(insideBig), QColor(100, 30, 30)), qPrintable(screenPixel(insideBig).name()));

    QSignalSpy accepted(m_overlay, &QRecordCropDlg::emitSelectAreaRect);
    QVERIFY(xdotool({"click", "1"}));
    QTRY_COMPARE(accepted.size(), 1);
    QCOMPARE(accepted.first().at(0).toRect(), windowRect(QStringLiteral("side")));
    QVERIFY(!m_overlay->isSelectMode());
    // Back to the frame: the picture is let go and the desktop shows as it is.
    m_overlay->setArea(QPoint(300, 250), QSize(200, 150));
    QTRY_VERIFY(m_overlay->selectBackdrop().isNull());
    QTRY_COMPARE(screenPixel(besideBig), sideColour);
    m_overlay->hide();
}

int main(int argc, char **argv)
{
    X11TestDisplay display;
    if (!display.start(true)) {
        qWarning("No X server with a window manager for the crop overlay tests (Xvfb or openbox missing)");
        return 0;
    }
    QApplication app(argc, argv);
    TestRecordCropWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recordcropwindows.moc"
