// The working-screen cache and the monitor list on a private X server: the pointer chooses the first working
// screen, the RandR list matches the toolkit's screen and has no model code (Xvfb has no EDID), and every
// screen notification rebuilds the list and is announced once. Xvfb has one output, and cutting its screen
// into RandR monitors breaks its connections, so the table's limits are checked on the table itself.

#include "recorder/capture/devices/CurrentScreen.h"
#include "recorder/capture/devices/QMultiMonitorEnumerator.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

// X11 headers last: their macros clash with Qt names.
#include "tests/recorder/common/X11TestDisplay.h"
#include <X11/extensions/XTest.h>

namespace {

void movePointer(const QPoint &to)
{
    Display *dpy = XOpenDisplay(nullptr);
    XTestFakeMotionEvent(dpy, 0, to.x(), to.y(), CurrentTime);
    XSync(dpy, False);
    XCloseDisplay(dpy);
}

} // namespace

class TestMonitors : public QObject
{
    Q_OBJECT

private slots:
    void edidModelCode_data();
    void edidModelCode();
    void tableStopsAtTheSecondPrimaryAndAt64();
    void firstWorkingScreenIsUnderThePointerAndStaysCached();
    void theMonitorMatchesTheScreenWithoutModelCode();
    void addedMonitorRebuildsTheListOncePerNotification();
};

void TestMonitors::edidModelCode_data()
{
    QTest::addColumn<QByteArray>("edid");
    QTest::addColumn<QString>("code");
    QByteArray good(128, '\0');
    const char header[8] = {0, char(0xff), char(0xff), char(0xff), char(0xff), char(0xff), char(0xff), 0};
    good.replace(0, 8, QByteArray(header, 8));
    // "ABC": A=1, B=2, C=3 in three 5-bit fields; product 0x1234 stored low byte first.
    good[8] = char((1 << 2) | (2 >> 3));
    good[9] = char(((2 & 7) << 5) | 3);
    good[10] = char(0x34);
    good[11] = char(0x12);
    QTest::newRow("maker and product") << good << QStringLiteral("ABC1234");
    QByteArray lowProduct = good;
    lowProduct[10] = char(0x0a);
    lowProduct[11] = 0;
    QTest::newRow("product padded to four digits") << lowProduct << QStringLiteral("ABC000A");
    QTest::newRow("too short") << good.left(127) << QString();
    QByteArray badHeader = good;
    badHeader[0] = 1;
    QTest::newRow("wrong header") << badHeader << QString();
    QByteArray badLetter = good;
    badLetter[8] = 0;
    badLetter[9] = 0;
    QTest::newRow("no letters") << badLetter << QString();
    QTest::newRow("none") << QByteArray() << QString();
}

void TestMonitors::edidModelCode()
{
    QFETCH(QByteArray, edid);
    QFETCH(QString, code);
    QCOMPARE(modelCodeFromEdid(edid), code);
}

void TestMonitors::tableStopsAtTheSecondPrimaryAndAt64()
{
    CMultiMonitorEnumerator table;
    MonitorEntry plain;
    MonitorEntry primary;
    primary.primary = 1;
    QVERIFY(table.addMonitor(plain));
    QVERIFY(table.addMonitor(primary));
    QVERIFY(!table.addMonitor(primary)); // the primary again: enumeration stops there
    QCOMPARE(table.count(), 2);

    CMultiMonitorEnumerator full;
    int added = 0;
    while (full.addMonitor(plain) && added < 100)
        ++added;
    QCOMPARE(added, 64);
    QCOMPARE(full.count(), 64);
}

void TestMonitors::firstWorkingScreenIsUnderThePointerAndStaysCached()
{
    // main() moved the pointer to (1500, 300) before anything asked.
    QScreen *underPointer = QGuiApplication::screenAt(QPoint(1500, 300));
    QVERIFY(underPointer);
    QCOMPARE(currentScreenRect(), underPointer->geometry());
    QCOMPARE(currentScreenName(), underPointer->name());
    setCurrentScreenRect(QRect(1024, 0, 1024, 768));
    movePointer(QPoint(100, 100));
    QTRY_COMPARE(QCursor::pos(), QPoint(100, 100));
    QCOMPARE(currentScreenRect(), QRect(1024, 0, 1024, 768)); // no new choice once set
    QCOMPARE(currentScreenName(), underPointer->name());
    QCOMPARE(primaryScreenRect(), QGuiApplication::primaryScreen()->geometry());
}

void TestMonitors::theMonitorMatchesTheScreenWithoutModelCode()
{
    QMultiMonitorEnumerator enumerator;
    QVERIFY(enumerator.monitors().isEmpty()); // nothing until refresh
    enumerator.refresh();
    const QList<MonitorInfo *> monitors = enumerator.monitors();
    QCOMPARE(monitors.size(), 1);
    const MonitorInfo *info = monitors.first();
    QVERIFY(info->name.isEmpty()); // Xvfb publishes no EDID
    QCOMPARE(info->rect, QGuiApplication::primaryScreen()->geometry());
    QCOMPARE(info->rect, QRect(0, 0, 2048, 768));
    QCOMPARE(info->pixelRatio, QGuiApplication::primaryScreen()->devicePixelRatio());
    enumerator.refresh(); // a second build replaces the first
    QCOMPARE(enumerator.monitors().size(), 1);
}

void TestMonitors::addedMonitorRebuildsTheListOncePerNotification()
{
    QMultiMonitorEnumerator enumerator;
    QSignalSpy changed(&enumerator, &QMultiMonitorEnumerator::emitMonitorChanged);
    // The toolkit does not follow RandR monitors: deliver its notifications as it would for a screen.
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(QMetaObject::invokeMethod(qApp, "screenAdded", Q_ARG(QScreen *, screen)));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(enumerator.monitors().size(), 1); // built by the notification
    enumerator.ReleaseInfo();
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QDesktopWidget *desktop = QApplication::desktop();
    QT_WARNING_POP
    QVERIFY(QMetaObject::invokeMethod(desktop, "screenCountChanged", Q_ARG(int, 2)));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(enumerator.monitors().size(), 1);
    QVERIFY(QMetaObject::invokeMethod(desktop, "resized", Q_ARG(int, 0)));
    QVERIFY(QMetaObject::invokeMethod(desktop, "primaryScreenChanged"));
    QVERIFY(QMetaObject::invokeMethod(qApp, "screenRemoved", Q_ARG(QScreen *, screen)));
    QCOMPARE(changed.count(), 5);
}

int main(int argc, char **argv)
{
    X11TestDisplay display;
    if (!display.start(false, "2048x768x24")) {
        qWarning("No X server for the monitor tests (Xvfb missing)");
        return 0;
    }
    movePointer(QPoint(1500, 300));
    QApplication app(argc, argv);
    TestMonitors test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_monitors.moc"
