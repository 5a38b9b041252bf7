// The gesture manager behind a real window on a real X display (Xvfb with openbox), driven by real pointer and
// key input from xdotool and checked on grabs of the screen.

#include "GestureFixture.h"
#include "tests/editor/XSession.h"

#include <QScreen>
#include <QtTest>

namespace {

QString xdotool(const QStringList &arguments)
{
    QProcess p;
    p.start("xdotool", arguments);
    p.waitForFinished(10000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

bool isColour(const QColor &c, int r, int g, int b, int tolerance = 0)
{
    return qAbs(c.red() - r) <= tolerance && qAbs(c.green() - g) <= tolerance && qAbs(c.blue() - b) <= tolerance;
}

} // namespace

class TestGestureManagerScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void realPointerAndKeys();
};

void TestGestureManagerScreen::initTestCase()
{
    qRegisterMetaType<QGMGOGestureSetting>();
}

void TestGestureManagerScreen::realPointerAndKeys()
{
    const QSize size(640, 360);
    GestureFixture f(size);
    f.manager.setSnapEnabled(true);
    f.manager.setCanvasResolution(QSize(1280, 720));
    f.overlay.setWindowTitle("gesture overlay");
    f.overlay.move(200, 150);
    f.overlay.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.overlay));
    f.overlay.activateWindow();
    QTRY_VERIFY(f.overlay.isActiveWindow());

    // 300 x 100 at (150.5, 100.5): a drag of +6 puts its centre on the canvas's centre line.
    QGMGOGestureItem item;
    item.setting = elementAt(QRectF(164.5, 100.5, 300, 100), size, 1);
    f.manager.setSelectedGestureDatas({item});
    f.manager.setGestureDatas({item});
    auto global = [&](const QPoint &p) { return f.overlay.mapToGlobal(p); };
    // The screen as the X server has it; polled, since the repaint arrives after the event.
    auto onScreen = [&](const QPoint &p) {
        return f.overlay.screen()->grabWindow(0).toImage().pixelColor(global(p));
    };
    auto pointer = [&](const QPoint &p) {
        const QPoint g = global(p);
        xdotool({"mousemove", "--sync", QString::number(g.x()), QString::number(g.y())});
    };

    // Hover: the handle under the real pointer lights up and the cursor follows the frame.
    // The pointer is put there again until the handle lights up: the window manager may still be moving the
    // window when the first move is sent.
    QVERIFY(QTest::qWaitFor([&] {
        pointer(QPoint(464, 200));
        QTest::qWait(50);
        return f.manager.selectedItems().value(0).highlightedHandle == 5;
    }, 10000));
    QCOMPARE(f.overlay.cursor().shape(), Qt::SizeFDiagCursor);
    QTRY_VERIFY(isColour(onScreen(QPoint(464, 200)), 255, 203, 45));
    QImage screen = f.overlay.screen()->grabWindow(0).toImage();
    screen.save(QStringLiteral(CB_BINARY_DIR "/gesture_screen_hover.png"));
    int white = 0, black = 0;
    for (int x = 180; x < 300; ++x) {
        const QColor c = screen.pixelColor(global(QPoint(x, 100)));
        QVERIFY(isColour(c, 255, 255, 255) || isColour(c, 0, 0, 0));
        (c.red() == 255 ? white : black)++;
    }
    QVERIFY(white > 30 && black > 15);

    // A body drag with the real button: guides on screen while it is held, one step per motion. Snapped
    // offsets are compared in steps of 1e-7 of the canvas, so the landing is exact to that.
    pointer(QPoint(300, 150));
    xdotool({"mousedown", "1"});
    QTRY_COMPARE(f.starts.count(), 1);
    pointer(QPoint(303, 151));
    pointer(QPoint(306, 150));
    QTRY_VERIFY2(!f.updates.isEmpty() && qAbs(f.lastUpdate().x * 640 - 170) < 1e-3,
                 qPrintable(QStringLiteral("%1 steps, x %2").arg(f.updates.count()).arg(f.lastUpdate().x * 640)));
    QTRY_VERIFY(isColour(onScreen(QPoint(320, 20)), 255, 0, 0));
    screen = f.overlay.screen()->grabWindow(0).toImage();
    screen.save(QStringLiteral(CB_BINARY_DIR "/gesture_screen_drag.png"));
    QVERIFY(isColour(screen.pixelColor(global(QPoint(320, 340))), 255, 0, 0));
    QVERIFY(isColour(screen.pixelColor(global(QPoint(322, 20))), 0, 0, 0));

    // Ctrl pressed on the real keyboard frees the element from the guide and hides the lines.
    xdotool({"keydown", "ctrl"});
    QTRY_VERIFY(f.manager.isCtrlHeld());
    pointer(QPoint(307, 150));
    QTRY_VERIFY(qAbs(f.lastUpdate().x * 640 - 171.5) < 1e-6);
    QTRY_VERIFY(isColour(onScreen(QPoint(320, 20)), 0, 0, 0));
    xdotool({"keyup", "ctrl"});
    QTRY_VERIFY(!f.manager.isCtrlHeld());
    xdotool({"mouseup", "1"});
    QTRY_COMPARE(f.ends.count(), 1);

    // Arrow keys: one project pixel (1/1280 of the width) each.
    const double before = f.lastUpdate().x;
    xdotool({"key", "Right", "Right", "Right"});
    QTRY_VERIFY(qAbs(f.lastUpdate().x - (before + 3.0 / 1280)) < 1e-12);
    xdotool({"key", "Down"});
    QTRY_VERIFY(qAbs(f.lastUpdate().y - (item.setting.y + 1.0 / 720)) < 1e-12);
}

int main(int argc, char **argv)
{
    XSession x;
    if (!x.start()) {
        qWarning("cannot start Xvfb and openbox");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestGestureManagerScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gesture_manager_screen.moc"
#include "moc_GestureFixture.cpp"
