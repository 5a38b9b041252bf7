// The window list on an X server without the Composite extension and without a window manager: windows are
// still listed (the root window's children), but no thumbnail can be registered or placed.

#include "recorder/capture/devices/QWindowEnumerator.h"
#include "recorder/capture/devices/QWndInfo.h"
#include "recorder/capture/devices/X11Connection.h"

#include <QApplication>
#include <QWidget>
#include <QtTest>

#include <xcb/composite.h>

// X11 headers last: their macros clash with Qt names.
#include "tests/recorder/common/X11TestDisplay.h"

class TestWindowListWithoutComposite : public QObject
{
    Q_OBJECT

private slots:
    void listedButNoThumbnail();
};

void TestWindowListWithoutComposite::listedButNoThumbnail()
{
    const xcb_query_extension_reply_t *composite = xcb_get_extension_data(devicesConnection(), &xcb_composite_id);
    QVERIFY(composite && !composite->present);

    QWidget window;
    window.setWindowTitle(QStringLiteral("plain"));
    window.setGeometry(50, 50, 200, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QWindowEnumerator enumerator;
    enumerator.setSkipFlags(0);
    QList<QWndInfo *> windows = enumerator.enumerate();
    QWndInfo *plain = nullptr;
    for (QWndInfo *info : windows) {
        if (info->windowId() == qint64(window.winId()))
            plain = info;
    }
    QVERIFY(plain);
    QCOMPARE(plain->title(), QStringLiteral("plain"));

    QWidget destination;
    QVERIFY(!plain->registerThumbnail(&destination));
    QVERIFY(!plain->isThumbnailRegistered());
    QVERIFY(!plain->updateThumbnail(QRect(0, 0, 100, 100)));
    qDeleteAll(windows);
}

int main(int argc, char **argv)
{
    X11TestDisplay display;
    if (!display.start(false, "640x480x24", {QStringLiteral("-extension"), QStringLiteral("Composite")})) {
        qWarning("No X server for the window list tests (Xvfb missing)");
        return 0;
    }
    QApplication app(argc, argv);
    TestWindowListWithoutComposite test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowlist_nocomposite.moc"
