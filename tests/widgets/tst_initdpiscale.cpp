/*
 * Checks how the Xft.dpi entry of the X resources becomes the QT_SCALE_FACTOR variable. A table
 * test covers the conversion from text to factor. The second test starts a private Xvfb display,
 * writes the resource to its root window, calls initDpiScale() and reads the variable back, then
 * repeats this with another value to show that the first result stays.
 */
#include "widgets/QGMHelpers.h"
#include "tests/support/XvfbServer.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <dlfcn.h>

class TestDpiScale : public QObject
{
    Q_OBJECT

private slots:
    void scaleFromResources_data();
    void scaleFromResources();
    void scaleFromTheDisplayOnce();
};

void TestDpiScale::scaleFromResources_data()
{
    QTest::addColumn<QByteArray>("resources");
    QTest::addColumn<QByteArray>("scale");
    // The factor is the dpi value divided by 96: 120 / 96 = 1.25.
    QTest::newRow("120 dpi") << QByteArray("Xft.dpi:\t120\n") << QByteArray("1.25");
    QTest::newRow("96 dpi") << QByteArray("Xft.dpi: 96") << QByteArray("1");
    QTest::newRow("144 among others") << QByteArray("Xcursor.size:\t24\nXft.dpi:\t144\nXft.hinting:\t1\n")
                                      << QByteArray("1.5");
    // 100 / 96 = 1.041666..., which is written with six significant digits.
    QTest::newRow("six digits") << QByteArray("Xft.dpi:\t100\n") << QByteArray("1.04167");
    // With the entry missing, zero or not a number, the result is empty rather than a factor of 0
    // or 1.
    QTest::newRow("none") << QByteArray("Xft.antialias:\t1\n") << QByteArray();
    QTest::newRow("zero") << QByteArray("Xft.dpi:\t0\n") << QByteArray();
    QTest::newRow("garbage") << QByteArray("Xft.dpi:\tlots\n") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestDpiScale::scaleFromResources()
{
    QFETCH(QByteArray, resources);
    QFETCH(QByteArray, scale);
    QCOMPARE(scaleFactorFromResources(resources), scale);
}

namespace {

// Writes the resource database of a display, as xrdb would, through libX11.
bool setDisplayResources(const QByteArray &display, const QByteArray &resources)
{
    void *x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!x11)
        return false;
    // The casts must match Xlib's C prototypes by hand, as no header is included to check them.
    // Window and Atom are unsigned long, and the display stays an opaque pointer.
    auto open = reinterpret_cast<void *(*)(const char *)>(dlsym(x11, "XOpenDisplay"));
    auto root = reinterpret_cast<unsigned long (*)(void *)>(dlsym(x11, "XDefaultRootWindow"));
    auto atom = reinterpret_cast<unsigned long (*)(void *, const char *, int)>(dlsym(x11, "XInternAtom"));
    auto change = reinterpret_cast<int (*)(void *, unsigned long, unsigned long, unsigned long, int, int,
                                           const unsigned char *, int)>(dlsym(x11, "XChangeProperty"));
    auto sync = reinterpret_cast<int (*)(void *, int)>(dlsym(x11, "XSync"));
    auto close = reinterpret_cast<int (*)(void *)>(dlsym(x11, "XCloseDisplay"));
    bool ok = false;
    if (open && root && atom && change && sync && close) {
        if (void *d = open(display.constData())) {
            const unsigned long xaString = 31;
            // Format 8 means that the data are bytes, and mode 0 replaces the old property, so a
            // second call overwrites the first value.
            change(d, root(d), atom(d, "RESOURCE_MANAGER", 0), xaString, 8, 0,
                   reinterpret_cast<const unsigned char *>(resources.constData()), resources.size());
            // Waits until the server has handled the change, so that the next client to connect
            // sees it.
            sync(d, 0);
            close(d);
            ok = true;
        }
    }
    dlclose(x11);
    return ok;
}

} // namespace

void TestDpiScale::scaleFromTheDisplayOnce()
{
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty())
        QSKIP("Xvfb is not installed");
    // It does not reset when a client leaves: the resources outlive the connection that wrote them.
    testsupport::BoundProcess server;
    const QByteArray display =
        testsupport::startXvfb(server, xvfb, {"-nolisten", "tcp", "-screen", "0", "640x480x24"});
    QVERIFY(!display.isEmpty());

    QVERIFY(setDisplayResources(display, "Xft.dpi:\t120\n"));
    qputenv("DISPLAY", display);
    // An inherited factor must not be mistaken for the one that initDpiScale() sets.
    qunsetenv("QT_SCALE_FACTOR");
    initDpiScale();
    const QByteArray first = qgetenv("QT_SCALE_FACTOR");

    // Once per process: a later change of the display is not picked up.
    QVERIFY(setDisplayResources(display, "Xft.dpi:\t192\n"));
    initDpiScale();
    const QByteArray second = qgetenv("QT_SCALE_FACTOR");

    // The server is ended before the comparisons, since a failing QCOMPARE leaves the function at
    // once. Reading 192 dpi the second time would have given 2.
    server.terminate();
    server.waitForFinished(3000);
    QCOMPARE(first, QByteArray("1.25"));
    QCOMPARE(second, QByteArray("1.25"));
}

// No application object is created, so the variable is handled before any QGuiApplication could
// read it.
QTEST_APPLESS_MAIN(TestDpiScale)
#include "tst_initdpiscale.moc"
