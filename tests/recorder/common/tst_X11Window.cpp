// Window geometry, the always-on-top state and the drawn cursor on a private X server with a window manager.

#include "platform/system/X11LostWindowScope.h"
#include "platform/system/X11Window.h"
#include "recorder/app/common/RecorderHelpers.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QWidget>
#include <QX11Info>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>

// X11 headers last: their macros clash with Qt names.
#include "X11TestDisplay.h"

#include <X11/Xlib.h>

class TestX11Window : public QObject
{
    Q_OBJECT

private slots:
    void decoratedWindowKeepsItsTitleBar();
    void minimisedWindowGivesItsRestoredRectangle();
    void goneWindowGivesNothing();
    void topMostIsSeenInTheWindowState();
    void cursorHotSpotLandsOnThePoint();
    void compositingManagerSeenByItsSelection();
    void lostWindowErrorsAreTakenInTheirScopeOnly_data();
    void lostWindowErrorsAreTakenInTheirScopeOnly();
};

namespace {

QRect expectedRect(const QWidget &window)
{
    const QRect client = window.geometry();
    const QRect outer = window.frameGeometry();
    const int border = (outer.width() - client.width()) / 2;
    return QRect(outer.left() + border, outer.top(), outer.width() - 2 * border, outer.height() - border);
}

bool hasFrame(const QWidget &window)
{
    X11WindowGeometry geometry;
    return x11WindowGeometry(quint64(window.winId()), &geometry) && geometry.frame.top() > 0;
}

// The X errors Qt prints as faults, and the notice of a property change made to mark a point of the connection.
QStringList printedErrors;
QtMessageHandler previousHandler = nullptr;

void keepXErrors(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("XCB error")))
        printedErrors << message;
    previousHandler(type, context, message);
}

class MarkerWatch : public QAbstractNativeEventFilter
{
public:
    xcb_atom_t atom = XCB_ATOM_NONE;
    bool seen = false;
    bool nativeEventFilter(const QByteArray &type, void *message, long *) override
    {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if (type == "xcb_generic_event_t" && (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
            && reinterpret_cast<const xcb_property_notify_event_t *>(event)->atom == atom)
            seen = true;
        return false;
    }
};

} // namespace

void TestX11Window::decoratedWindowKeepsItsTitleBar()
{
    QWidget window;
    window.setGeometry(120, 140, 300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(hasFrame(window));
    QTRY_VERIFY(window.frameGeometry() != window.geometry());

    const QRect rect = windowRectOf(qint64(window.winId()));
    QCOMPARE(rect, expectedRect(window));
    // The title bar is kept above the client area; the bottom border is not below it.
    QVERIFY(rect.top() < window.geometry().top());
    QCOMPARE(rect.bottom(), window.frameGeometry().bottom() - (window.frameGeometry().width() - 300) / 2);
    QCOMPARE(rect.width(), window.frameGeometry().width() - 2 * ((window.frameGeometry().width() - 300) / 2));
}

void TestX11Window::minimisedWindowGivesItsRestoredRectangle()
{
    QWidget window;
    window.setGeometry(200, 150, 260, 180);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(hasFrame(window));
    const QRect before = windowRectOf(qint64(window.winId()));
    QVERIFY(before.isValid());

    window.showMinimized();
    QTRY_VERIFY([&window] {
        X11WindowGeometry geometry;
        return x11WindowGeometry(quint64(window.winId()), &geometry) && geometry.minimised;
    }());
    // The window manager's iconify animation moves the frame for a moment.
    QTRY_COMPARE(windowRectOf(qint64(window.winId())), before);
}

void TestX11Window::goneWindowGivesNothing()
{
    QVERIFY(windowRectOf(0).isNull());
    qint64 id = 0;
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        id = qint64(window.winId());
    }
    QTRY_VERIFY(windowRectOf(id).isNull());
}

void TestX11Window::topMostIsSeenInTheWindowState()
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!x11WindowHasState(quint64(window.winId()), "_NET_WM_STATE_ABOVE"));
    setWindowTopMost(&window, true);
    QTRY_VERIFY(x11WindowHasState(quint64(window.winId()), "_NET_WM_STATE_ABOVE"));
    QVERIFY(window.isVisible());
    setWindowTopMost(&window, false);
    QTRY_VERIFY(!x11WindowHasState(quint64(window.winId()), "_NET_WM_STATE_ABOVE"));

    // A hidden window is shown above the others.
    QWidget hidden;
    hidden.resize(120, 80);
    setWindowTopMost(&hidden, true);
    QVERIFY(hidden.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&hidden));
    QTRY_VERIFY(x11WindowHasState(quint64(hidden.winId()), "_NET_WM_STATE_ABOVE"));
}

void TestX11Window::cursorHotSpotLandsOnThePoint()
{
    QCursor::setPos(300, 300);
    QImage cursor;
    QPoint hotSpot;
    QVERIFY(x11CursorImage(&cursor, &hotSpot));
    QVERIFY(!cursor.isNull());
    QVERIFY(QRect(QPoint(0, 0), cursor.size()).contains(hotSpot));

    const QPoint point(50, 60);
    QImage picture(160, 120, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    const QImage blank = picture;
    QVERIFY(drawCurrentCursor(picture, point.x(), point.y()));
    picture.save(QStringLiteral("/tmp/rectk_cursor_drawn.png"));

    // Every changed pixel lies in the cursor's box placed with its hot spot on the point, and each visible
    // cursor pixel changed the picture.
    const QRect box(point - hotSpot, cursor.size());
    int changed = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) == blank.pixel(x, y))
                continue;
            ++changed;
            QVERIFY2(box.contains(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            QVERIFY(qAlpha(cursor.pixel(QPoint(x, y) - box.topLeft())) > 0);
        }
    }
    QVERIFY(changed > 0);
    const QRgb atHotSpot = cursor.pixel(hotSpot);
    if (qAlpha(atHotSpot) == 255)
        QCOMPARE(picture.pixel(point), atHotSpot | 0xff000000u);
}

void TestX11Window::compositingManagerSeenByItsSelection()
{
    // The test server runs none; a client holding the screen's selection is one, until its window goes.
    QVERIFY(!x11CompositingManagerRunning());
    Display *dpy = XOpenDisplay(nullptr);
    QVERIFY(dpy);
    const Window owner = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(dpy));
    XSetSelectionOwner(dpy, XInternAtom(dpy, name.constData(), False), owner, CurrentTime);
    XSync(dpy, False);
    QVERIFY(x11CompositingManagerRunning());
    XDestroyWindow(dpy, owner);
    XSync(dpy, False);
    QVERIFY(!x11CompositingManagerRunning());
    XCloseDisplay(dpy);
}

// Qt's connection asks where another client's window lies after that window has gone (as Qt does when it walks the
// tree under the pointer through a window manager's frame that goes with a closing box). The server's BadWindow
// error is printed as a fault unless the request was sent inside a lost-window scope; one sent after a scope ended
// is printed again.
void TestX11Window::lostWindowErrorsAreTakenInTheirScopeOnly_data()
{
    QTest::addColumn<int>("when"); // 0: no scope, 1: inside a scope, 2: after a scope ended
    QTest::addColumn<bool>("printed");
    QTest::newRow("without a scope") << 0 << true;
    QTest::newRow("inside a scope") << 1 << false;
    QTest::newRow("after a scope ended") << 2 << true;
}

void TestX11Window::lostWindowErrorsAreTakenInTheirScopeOnly()
{
    QFETCH(int, when);
    QFETCH(bool, printed);
    xcb_connection_t *c = QX11Info::connection();
    QVERIFY(c);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Another client's window, known, then gone.
    Display *other = XOpenDisplay(nullptr);
    QVERIFY(other);
    const Window gone = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
    XSync(other, False);
    XDestroyWindow(other, gone);
    XSync(other, False);
    XCloseDisplay(other);

    const auto askWhereItLies = [&] {
        // Unchecked, as Qt asks: the error goes to the connection's events.
        std::free(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates_unchecked(c, xcb_window_t(gone), QX11Info::appRootWindow(), 0, 0), nullptr));
    };
    printedErrors.clear();
    previousHandler = qInstallMessageHandler(keepXErrors);
    if (when == 1) {
        X11LostWindowScope scope;
        askWhereItLies();
    } else if (when == 2) {
        { X11LostWindowScope scope; }
        askWhereItLies();
    } else {
        askWhereItLies();
    }

    // A property of our own window changed: its notice comes after every answer to the requests above.
    MarkerWatch marker;
    const char name[] = "CB_TEST_MARKER";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    QVERIFY(atom);
    marker.atom = atom->atom;
    std::free(atom);
    QAbstractEventDispatcher::instance()->installNativeEventFilter(&marker);
    const quint32 value = 1;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), marker.atom, XCB_ATOM_CARDINAL, 32, 1,
                        &value);
    xcb_flush(c);
    QTRY_VERIFY(marker.seen);
    QAbstractEventDispatcher::instance()->removeNativeEventFilter(&marker);
    qInstallMessageHandler(previousHandler);

    QCOMPARE(printedErrors.size(), printed ? 1 : 0);
    if (printed)
        QVERIFY2(printedErrors.first().contains("BadWindow") && printedErrors.first().contains("TranslateCoords"),
                 qPrintable(printedErrors.first()));
    // Past its last request nothing of a scope is kept.
    QCOMPARE(X11LostWindowScope::pendingScopes(), 0);
}

int main(int argc, char **argv)
{
    X11TestDisplay display;
    if (!display.start(true)) {
        qWarning("No X server with a window manager for the window tests (Xvfb or openbox missing)");
        return 0;
    }
    QApplication app(argc, argv);
    TestX11Window test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_X11Window.moc"
