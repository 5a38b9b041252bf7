// The screen capturers and the cursor on a private 1920 x 1080 X server with openbox, against a test window of
// a second process that paints a 60 Hz counter: the whole screen, regions (odd offsets, partly off the
// desktop), a window through both capturers (moving, grown and shrunk after the start), an xterm over the
// window (absent through the composite capturer unless kept), the exclusion answers, and the cursor and the
// click effect at the pointer that XTest moves and presses. Pictures are read back and checked pixel by pixel.

#include "CounterPattern.h"
#include "CounterWindowProcess.h"
#include "PictureChecks.h"

#include "platform/system/X11Window.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/screen/QAutoCapturer.h"
#include "recorder/capture/screen/QCompositeCapturer.h"
#include "recorder/capture/screen/QCursorEffectPainter.h"
#include "recorder/capture/screen/QPlainCapturer.h"
#include "recorder/capture/screen/X11CaptureSource.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "tests/recorder/settings/RecorderTestHome.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

// X11 headers last: their macros clash with Qt names.
#include "tests/recorder/common/X11TestDisplay.h"
#include <X11/extensions/XTest.h>

namespace {

const QRgb Green = qRgb(0, 160, 0);
const QRgb Blue = qRgb(0, 0, 255);

QRect clientRect(qint64 window)
{
    X11WindowGeometry geometry;
    return x11WindowGeometry(quint64(window), &geometry) ? geometry.client : QRect();
}

// Share of the pixels in area (picture coordinates) that have the colour.
double shareOf(const QImage &picture, const QRect &area, QRgb colour)
{
    int hits = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            hits += (picture.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return area.isEmpty() ? 0.0 : double(hits) / (area.width() * area.height());
}

} // namespace

class TestScreenCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void targetsPickTheirCapturer();
    void screenShowsTheCounter();
    void regionFrames_data();
    void regionFrames();
    void movingWindowIsFollowed();
    void windowPartlyOffTheDesktop();
    void windowGrownIsCutShrunkIsPadded_data();
    void windowGrownIsCutShrunkIsPadded();
    void xtermOverTheWindow();
    void excludeAnswers_data();
    void excludeAnswers();
    void cursorIsDrawnAtThePointer();
    void heldLeftButtonDrawsTheClickEffect();
    void clickBetweenTwoFramesDrawsTheRing();

private:
    void movePointer(int x, int y);

    QTemporaryDir m_home;
    CounterWindowProcess m_counter;
    CounterWindowProcess m_round;
    QRect m_start{300, 200, 400, 300};
    Display *m_display = nullptr;
};

void TestScreenCapture::initTestCase()
{
    QVERIFY(useTestHomeWithResources(m_home));
    m_display = XOpenDisplay(nullptr);
    QVERIFY(m_display);
    QVERIFY(m_counter.start(m_start));
    QVERIFY(m_round.start(QRect(1200, 600, 300, 300), {QStringLiteral("round")}));
    QTRY_COMPARE_WITH_TIMEOUT(clientRect(m_counter.window()), m_start, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(clientRect(m_round.window()), QRect(1200, 600, 300, 300), 10000);
}

// Every test starts with the window still, at its place and size.
void TestScreenCapture::init()
{
    QVERIFY(m_counter.command(QStringLiteral("slide 0")));
    if (clientRect(m_counter.window()) == m_start)
        return;
    QVERIFY(m_counter.command(QStringLiteral("resize %1 %2").arg(m_start.width()).arg(m_start.height())));
    QVERIFY(m_counter.command(QStringLiteral("move %1 %2").arg(m_start.x()).arg(m_start.y())));
    QTRY_COMPARE(clientRect(m_counter.window()), m_start);
}

// The window's frame rectangle on the desktop.
static QRect frameRectOf(qint64 window)
{
    X11TopLevel topLevel;
    QRect frame;
    return x11WindowFrame(xcb_window_t(window), &topLevel, &frame) ? frame : QRect();
}

void TestScreenCapture::cleanupTestCase()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void TestScreenCapture::movePointer(int x, int y)
{
    XTestFakeMotionEvent(m_display, 0, x, y, CurrentTime);
    XSync(m_display, False);
    QPoint at;
    int buttons = 0;
    QTRY_VERIFY(QCursorEffectPainter::queryPointer(&at, &buttons) && at == QPoint(x, y));
}

void TestScreenCapture::targetsPickTheirCapturer()
{
    QAutoCapturer capturer;
    QCOMPARE(capturer.capturers().size(), 2); // Xvfb offers Composite
    QVERIFY(qobject_cast<QCompositeCapturer *>(capturer.capturers().at(0)));

    QVERIFY(capturer.setCaptureTarget(m_counter.window(), QRect(0, 0, 200, 100)));
    QVERIFY(qobject_cast<QCompositeCapturer *>(capturer.currentCapturer()));
    // A region: the composite capturer cannot serve it, the plain one takes over.
    QVERIFY(capturer.setCaptureTarget(0, QRect(10, 10, 300, 200)));
    QVERIFY(qobject_cast<QPlainCapturer *>(capturer.currentCapturer()));
    QCOMPARE(capturer.capture().size(), QSize(300, 200));
    // A window again: back to the composite capturer.
    QVERIFY(capturer.setCaptureTarget(m_counter.window(), QRect(0, 0, 200, 100)));
    QVERIFY(qobject_cast<QCompositeCapturer *>(capturer.currentCapturer()));
    QCOMPARE(capturer.capture().size(), QSize(200, 100));
    // A window that does not exist: nothing serves it as a window, the plain capturer gives null frames.
    QVERIFY(capturer.setCaptureTarget(0x7ffff0, QRect(0, 0, 200, 100)));
    QVERIFY(qobject_cast<QPlainCapturer *>(capturer.currentCapturer()));
    QVERIFY(capturer.capture().isNull());
}

void TestScreenCapture::screenShowsTheCounter()
{
    QPlainCapturer capturer;
    QVERIFY(capturer.initialize());
    QVERIFY(capturer.capture().isNull()); // no target yet
    QVERIFY(capturer.setCaptureTarget(0, QRect(0, 0, 1920, 1080)));
    const QImage first = capturer.capture();
    QCOMPARE(first.size(), QSize(1920, 1080));
    QCOMPARE(first.format(), QImage::Format_RGB32);
    QCOMPARE(qAlpha(first.pixel(5, 5)), 255);
    QPoint at;
    const qint64 a = CounterPattern::read(first, &at);
    QVERIFY(a >= 0);
    QCOMPARE(at, m_start.topLeft() + QPoint(8, 8));
    QCOMPARE(first.pixel(m_start.x() + 200, m_start.y() + 150), Green);
    // The counter window draws a new value every few milliseconds, as soon as it gets a core: a later capture
    // shows one.
    QImage second;
    qint64 b = a;
    QElapsedTimer waited;
    waited.start();
    do {
        QTest::qWait(20);
        second = capturer.capture();
        b = CounterPattern::read(second);
    } while (b == a && waited.elapsed() < 20000);
    // The first picture is the caller's: the next capture does not write into it.
    QCOMPARE(CounterPattern::read(first), a);
    QVERIFY2(b > a, qPrintable(QStringLiteral("%1 then %2").arg(a).arg(b)));
}

void TestScreenCapture::regionFrames_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<bool>("counterInside");
    // Opaque: every pixel's fourth byte is 0xff; else the picture may be the server's shared memory itself.
    QTest::addColumn<bool>("opaque");
    QTest::newRow("odd offset") << QRect(251, 157, 641, 479) << QSize(641, 479) << true << true;
    QTest::newRow("past the bottom right") << QRect(1701, 901, 400, 300) << QSize(219, 179) << false << true;
    QTest::newRow("past the top left") << QRect(-51, -33, 641, 401) << QSize(590, 368) << true << true;
    QTest::newRow("odd offset, in place") << QRect(251, 157, 641, 479) << QSize(641, 479) << true << false;
    QTest::newRow("past the top left, in place") << QRect(-51, -33, 641, 401) << QSize(590, 368) << true << false;
}

void TestScreenCapture::regionFrames()
{
    QFETCH(QRect, region);
    QFETCH(QSize, frameSize);
    QFETCH(bool, counterInside);
    QFETCH(bool, opaque);
    QAutoCapturer capturer;
    capturer.setOpaquePixels(opaque);
    QVERIFY(capturer.setCaptureTarget(0, region));
    const QImage frame = capturer.capture();
    QCOMPARE(frame.format(), QImage::Format_RGB32);
    // The desktop part of the region, fixed when the target is set.
    QCOMPARE(frame.size(), frameSize);
    const QPoint origin = region.intersected(QRect(0, 0, 1920, 1080)).topLeft();
    QPoint at;
    const qint64 value = CounterPattern::read(frame, &at);
    QCOMPARE(value >= 0, counterInside);
    if (counterInside)
        QCOMPARE(at, m_start.topLeft() + QPoint(8, 8) - origin);
    const QPoint green = m_start.topLeft() + QPoint(200, 150) - origin;
    if (frame.rect().contains(green))
        QCOMPARE(frame.pixel(green) | (opaque ? 0u : 0xff000000u), Green);
    if (opaque)
        QCOMPARE(qAlpha(frame.pixel(0, 0)), 255);
}

void TestScreenCapture::movingWindowIsFollowed()
{
    QAutoCapturer capturer;
    QVERIFY(capturer.setCaptureTarget(m_counter.window(), QRect(0, 0, 420, 330)));
    QVERIFY(m_counter.command(QStringLiteral("slide 7")));
    QPoint first;
    qint64 last = -1;
    QSet<int> positions;
    // Looked at every 40 ms until the window was seen at four places (the slide moves it as soon as the counter
    // window and the window manager get a core).
    QElapsedTimer sliding;
    sliding.start();
    for (int i = 0; i < 12 || (positions.size() <= 3 && sliding.elapsed() < 20000); ++i) {
        QTest::qWait(40);
        positions << clientRect(m_counter.window()).x();
        const QImage frame = capturer.capture();
        QCOMPARE(frame.size(), QSize(420, 330));
        QPoint at;
        const qint64 value = CounterPattern::read(frame, &at);
        QVERIFY(value >= 0);
        // The counter stays where it is in the window while the window slides over the desktop.
        if (i == 0)
            first = at;
        QCOMPARE(at, first);
        QVERIFY2(value >= last, qPrintable(QStringLiteral("%1 after %2").arg(value).arg(last)));
        last = value;
    }
    QVERIFY(positions.size() > 3);
}

void TestScreenCapture::windowPartlyOffTheDesktop()
{
    QVERIFY(m_counter.command(QStringLiteral("move -150 %1").arg(m_start.y())));
    QTRY_COMPARE(clientRect(m_counter.window()).x(), -150);
    const QRect frameRect = frameRectOf(m_counter.window());
    QAutoCapturer capturer;
    QVERIFY(capturer.setCaptureTarget(m_counter.window(), QRect(QPoint(0, 0), frameRect.size())));
    // The window's own picture holds the part off the desktop too: the counter there stays readable.
    QPoint at;
    QTRY_VERIFY(CounterPattern::read(capturer.capture(), &at) >= 0);
    QCOMPARE(at, QPoint(8, 8) + clientRect(m_counter.window()).topLeft() - frameRect.topLeft());
    // The screen shows only the part on the desktop.
    std::unique_ptr<QBaseCapturer> plain(QAutoCapturer::createCapturer(0));
    QVERIFY(plain->setCaptureTarget(m_counter.window(), QRect(QPoint(0, 0), frameRect.size())));
    const QImage screen = plain->capture();
    QCOMPARE(screen.width(), frameRect.right() + 1);
    QCOMPARE(CounterPattern::read(screen), qint64(-1));
}

void TestScreenCapture::windowGrownIsCutShrunkIsPadded_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("composite") << 1;
    QTest::newRow("plain") << 0;
}

void TestScreenCapture::windowGrownIsCutShrunkIsPadded()
{
    QFETCH(int, kind);
    std::unique_ptr<QBaseCapturer> capturer(QAutoCapturer::createCapturer(kind));
    QVERIFY(capturer);
    const QRect frameRect = frameRectOf(m_counter.window());
    const QRect client = clientRect(m_counter.window());
    QVERIFY(frameRect.contains(client));
    const QSize size = frameRect.size();
    QVERIFY(capturer->setCaptureTarget(m_counter.window(), QRect(QPoint(0, 0), size)));
    const QPoint clientAt = client.topLeft() - frameRect.topLeft();
    const int right = clientAt.x() + client.width() - 1; // the client's blue right edge, in frame pixels
    const int bottom = clientAt.y() + client.height() - 1;

    const QImage before = capturer->capture();
    QCOMPARE(before.size(), size);
    QCOMPARE(before.pixel(right, clientAt.y() + 100), Blue);
    QCOMPARE(before.pixel(clientAt.x() + 100, bottom), Blue);

    QVERIFY(m_counter.command(QStringLiteral("resize %1 %2").arg(client.width() + 120).arg(client.height() + 90)));
    QTRY_COMPARE(clientRect(m_counter.window()).width(), client.width() + 120);
    QTRY_COMPARE(capturer->capture().pixel(right, clientAt.y() + 100), Green);
    const QImage grown = capturer->capture();
    QCOMPARE(grown.size(), size);
    QCOMPARE(grown.pixel(clientAt.x() + 100, bottom), Green); // cut: the blue edges lie outside now
    QVERIFY(CounterPattern::read(grown) >= 0);

    QVERIFY(m_counter.command(QStringLiteral("resize %1 %2").arg(client.width() - 150).arg(client.height() - 100)));
    QTRY_COMPARE(clientRect(m_counter.window()).width(), client.width() - 150);
    QTRY_COMPARE(capturer->capture().pixel(right, clientAt.y() + 100), qRgb(0, 0, 0));
    const QImage shrunk = capturer->capture();
    QCOMPARE(shrunk.size(), size);
    // Black at the right and the bottom, the window's own edges where it now ends.
    QCOMPARE(shrunk.pixel(right - 100, clientAt.y() + 100), qRgb(0, 0, 0));
    QCOMPARE(shrunk.pixel(clientAt.x() + 10, bottom - 50), qRgb(0, 0, 0));
    QCOMPARE(shrunk.pixel(right - 150, clientAt.y() + 100), Blue);
    QCOMPARE(shrunk.pixel(clientAt.x() + 10, bottom - 100), Blue);
    QVERIFY(CounterPattern::read(shrunk) >= 0);

}

void TestScreenCapture::xtermOverTheWindow()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xterm")).isEmpty())
        QSKIP("xterm is not installed");
    QTemporaryDir dir;
    const QString idFile = dir.filePath(QStringLiteral("windowid"));
    QProcess xterm;
    xterm.start(QStringLiteral("xterm"), {"-geometry", "40x12+420+320", "-bg", "white", "-fg", "black", "-e", "sh",
                                          "-c", "echo $WINDOWID > \"$0\"; exec sleep 600", idFile});
    QVERIFY(xterm.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile(idFile).size() > 0, 20000);
    QFile file(idFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const qint64 xtermWindow = file.readAll().trimmed().toLongLong();
    QVERIFY(xtermWindow != 0);

    const QRect frameRect = frameRectOf(m_counter.window());
    X11TopLevel xtermTop;
    QTRY_VERIFY(x11TopLevelOf(xcb_window_t(xtermWindow), &xtermTop) && xtermTop.viewable);
    const QRect overlap = xtermTop.outer.intersected(clientRect(m_counter.window()))
                              .adjusted(0, 0, -8, -8) // clear of the blue edges
                              .translated(-frameRect.topLeft());
    QVERIFY(overlap.width() > 100 && overlap.height() > 60);

    QAutoCapturer capturer;
    QVERIFY(capturer.setCaptureTarget(m_counter.window(), QRect(QPoint(0, 0), frameRect.size())));
    QVERIFY(capturer.setExcludeWindows({}, false));
    // The window repaints the part it gets back at once; every frame from then on is clean.
    QTRY_COMPARE(shareOf(capturer.capture(), overlap, Green), 1.0);
    for (int i = 0; i < 8; ++i) {
        QTest::qWait(25);
        QCOMPARE(shareOf(capturer.capture(), overlap, Green), 1.0);
    }

    // The plain capturer shows the screen as it is: the xterm covers the window.
    std::unique_ptr<QBaseCapturer> plain(QAutoCapturer::createCapturer(0));
    QVERIFY(plain->setCaptureTarget(m_counter.window(), QRect(QPoint(0, 0), frameRect.size())));
    const QImage screen = plain->capture();
    QVERIFY(shareOf(screen, overlap, Green) < 0.01);

    // Kept, the xterm is drawn over the window from its own picture, as the screen shows it.
    capturer.setKeepWindows({xtermWindow});
    const QImage kept = capturer.capture();
    QCOMPARE(kept.copy(overlap), screen.copy(overlap));
    // Kept wins over excluded.
    QVERIFY(capturer.setExcludeWindows({xtermWindow}, false));
    QCOMPARE(capturer.capture().copy(overlap), screen.copy(overlap));

    xterm.kill();
    xterm.waitForFinished(5000);
}

void TestScreenCapture::excludeAnswers_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<bool>("round");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("answer");
    QTest::newRow("over the window") << QRect(500, 400, 50, 50) << false << false << false;
    QTest::newRow("elsewhere") << QRect(900, 100, 50, 50) << false << false << true;
    QTest::newRow("over the window, unmapped") << QRect(500, 400, 50, 50) << false << true << true;
    QTest::newRow("round window's centre") << QRect(1330, 730, 40, 40) << true << false << false;
    QTest::newRow("round window's empty corner") << QRect(1200, 600, 40, 40) << true << false << true;
}

void TestScreenCapture::excludeAnswers()
{
    QFETCH(QRect, region);
    QFETCH(bool, round);
    QFETCH(bool, hidden);
    QFETCH(bool, answer);
    CounterWindowProcess &window = round ? m_round : m_counter;
    if (hidden)
        QVERIFY(window.command(QStringLiteral("hide")));
    QAutoCapturer capturer;
    QVERIFY(capturer.setCaptureTarget(0, region));
    QCOMPARE(capturer.setExcludeWindows({window.window()}, false), answer);
    if (hidden) {
        QVERIFY(window.command(QStringLiteral("show")));
        QTRY_VERIFY(x11IsViewable(xcb_window_t(window.window())));
    }
    // Through the composite capturer nothing but the target shows, whatever lies over it.
    QVERIFY(capturer.setCaptureTarget(m_counter.window(), QRect(0, 0, 100, 100)));
    QVERIFY(capturer.setExcludeWindows({m_round.window(), m_counter.window() + 1}, false));
}

void TestScreenCapture::cursorIsDrawnAtThePointer()
{
    QRecordAreaInfo *options = QRecordAreaInfo::getInstance();
    options->setCursorOptionOn(QRecordAreaInfo::ShowCursor, true);
    options->setCursorOptionOn(QRecordAreaInfo::Highlight, false);
    QCursorEffectPainter painter;
    painter.loadCursorImages();
    QImage cursor;
    QPoint hotSpot;
    QVERIFY(x11CursorImage(&cursor, &hotSpot));

    // A picture of the desktop from (800, 350): the pointer at (1000, 500) lies at (200, 150) in it.
    movePointer(1000, 500);
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::black);
    painter.drawCursorEffects(picture, 800, 350);
    const QRect drawn = drawnArea(picture);
    QVERIFY(!drawn.isNull());
    QVERIFY(QRect(QPoint(200, 150) - hotSpot, cursor.size()).contains(drawn));

    movePointer(1037, 521);
    picture.fill(Qt::black);
    painter.drawCursorEffects(picture, 800, 350);
    QCOMPARE(drawnArea(picture), drawn.translated(37, 21));

    // Switched off, the cursor is not drawn.
    options->setCursorOptionOn(QRecordAreaInfo::ShowCursor, false);
    picture.fill(Qt::black);
    painter.drawCursorEffects(picture, 800, 350);
    QVERIFY(drawnArea(picture).isNull());
}

void TestScreenCapture::heldLeftButtonDrawsTheClickEffect()
{
    QRecordAreaInfo *options = QRecordAreaInfo::getInstance();
    options->setCursorOptionOn(QRecordAreaInfo::ShowCursor, false);
    options->setCursorOptionOn(QRecordAreaInfo::Highlight, false);
    options->setCursorOptionOn(QRecordAreaInfo::LeftClick, true);
    options->setLeftClickStyle(1);
    options->setCursorImageIndex(QRecordAreaInfo::LeftClick, 0);
    QCursorEffectPainter painter;
    painter.loadCursorImages();

    // Over the bare desktop, where a press starts nothing in the window manager.
    movePointer(1000, 950);
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::black);
    painter.drawCursorEffects(picture, 800, 800);
    QVERIFY(drawnArea(picture).isNull()); // no button: nothing to draw

    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XSync(m_display, False);
    QPoint at;
    int buttons = 0;
    QTRY_VERIFY(QCursorEffectPainter::queryPointer(&at, &buttons) && buttons == QCursorEffectPainter::LeftButton);
    painter.drawCursorEffects(picture, 800, 800);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XSync(m_display, False);
    QCOMPARE(painter.clickKind(), 1);
    QCOMPARE(painter.clickFrame(), 0);
    // The click picture, fitted into 48 x 48 and centred on the pointer at (200, 150).
    const QRect drawn = drawnArea(picture);
    QVERIFY(!drawn.isNull());
    QVERIFY(QRect(200 - 24, 150 - 24, 48, 48).contains(drawn));
    QVERIFY(drawn.width() > 20 && drawn.height() > 20);

    // Released: the release effect starts.
    QTRY_VERIFY(QCursorEffectPainter::queryPointer(&at, &buttons) && buttons == 0);
    picture.fill(Qt::black);
    painter.drawCursorEffects(picture, 800, 800);
    QCOMPARE(painter.releaseFrame(), 0);
    QVERIFY(!drawnArea(picture).isNull());
    options->setCursorOptionOn(QRecordAreaInfo::LeftClick, false);
}

// A click pressed and released between two frames (as a quick tap is): the next frame counts it as pressed, the
// ones after draw its release ring.
void TestScreenCapture::clickBetweenTwoFramesDrawsTheRing()
{
    QRecordAreaInfo *options = QRecordAreaInfo::getInstance();
    options->setCursorOptionOn(QRecordAreaInfo::ShowCursor, false);
    options->setCursorOptionOn(QRecordAreaInfo::Highlight, false);
    options->setCursorOptionOn(QRecordAreaInfo::LeftClick, true);
    options->setLeftClickStyle(0);
    options->setLeftClickColor(QColor(255, 0, 0));
    QCursorEffectPainter painter;
    painter.loadCursorImages();
    movePointer(1000, 950);
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::black);
    painter.drawCursorEffects(picture, 800, 800);
    QCOMPARE(painter.clickFrame(), -1);

    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XSync(m_display, False);
    QPoint at;
    int buttons = -1;
    QVERIFY(QCursorEffectPainter::queryPointer(&at, &buttons));
    QCOMPARE(buttons, 0);
    // The watch's own connection hears of the press a moment after the server took it.
    QElapsedTimer waited;
    waited.start();
    while (painter.clickFrame() < 0 && waited.elapsed() < 5000) {
        painter.drawCursorEffects(picture, 800, 800);
        if (painter.clickFrame() < 0)
            QTest::qWait(10);
    }
    QCOMPARE(painter.clickFrame(), 0);
    QCOMPARE(painter.clickKind(), 1);
    painter.drawCursorEffects(picture, 800, 800);
    QCOMPARE(painter.releaseFrame(), 0);
    // A moment later the ring has grown around the pointer at (200, 150).
    QTest::qWait(150);
    picture.fill(Qt::black);
    painter.drawCursorEffects(picture, 800, 800);
    const QRect drawn = drawnArea(picture);
    QVERIFY(!drawn.isNull());
    QVERIFY(QRect(200 - 17, 150 - 17, 34, 34).contains(drawn));
    options->setCursorOptionOn(QRecordAreaInfo::LeftClick, false);
}

int main(int argc, char **argv)
{
    X11TestDisplay display;
    if (!display.start(true, "1920x1080x24")) {
        qWarning("No X server with a window manager for the capture tests (Xvfb or openbox missing)");
        return 0;
    }
    QApplication app(argc, argv);
    TestScreenCapture test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screencapture.moc"
