// The capturers on an X server without Composite and without MIT-SHM (as on a remote display): only the plain
// capturer exists and serves window targets too, with plain GetImage replies; its pictures are still right.

#include "recorder/capture/devices/X11Connection.h"
#include "recorder/capture/screen/QAutoCapturer.h"
#include "recorder/capture/screen/QPlainCapturer.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <QtTest>

#include <xcb/composite.h>
#include <xcb/shm.h>

// X11 headers last: their macros clash with Qt names.
#include "tests/recorder/common/X11TestDisplay.h"

class Painted : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(200, 40, 90));
        painter.fillRect(QRect(0, 0, 10, 10), QColor(20, 220, 30));
    }
};

class TestCaptureWithoutComposite : public QObject
{
    Q_OBJECT

private slots:
    void plainCapturerServesEverything();
};

void TestCaptureWithoutComposite::plainCapturerServesEverything()
{
    xcb_connection_t *c = devicesConnection();
    QVERIFY(!xcb_get_extension_data(c, &xcb_composite_id)->present);
    QVERIFY(!xcb_get_extension_data(c, &xcb_shm_id)->present);

    Painted window;
    window.setGeometry(50, 60, 200, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QAutoCapturer capturer;
    QCOMPARE(capturer.capturers().size(), 1);
    QVERIFY(qobject_cast<QPlainCapturer *>(capturer.currentCapturer()));

    // A window target: the plain capturer takes it, and cannot keep other windows out.
    QVERIFY(capturer.setCaptureTarget(qint64(window.winId()), QRect(0, 0, 200, 120)));
    QVERIFY(!capturer.setExcludeWindows({qint64(window.winId())}, false));
    QTRY_COMPARE(capturer.capture().pixel(100, 60), qRgb(200, 40, 90));
    const QImage frame = capturer.capture();
    QCOMPARE(frame.size(), QSize(200, 120));
    QCOMPARE(frame.pixel(5, 5), qRgb(20, 220, 30));

    // A region at an odd offset, read through plain replies.
    QVERIFY(capturer.setCaptureTarget(0, QRect(45, 55, 101, 61)));
    const QImage region = capturer.capture();
    QCOMPARE(region.size(), QSize(101, 61));
    QCOMPARE(region.pixel(5 + 5, 5 + 5), qRgb(20, 220, 30));
    QCOMPARE(region.pixel(100, 60), qRgb(200, 40, 90));
    QVERIFY(region.pixel(2, 2) != qRgb(200, 40, 90)); // the root window around it

    // Without shared memory there is nothing to read in place: the pictures are copied as before.
    capturer.setOpaquePixels(false);
    QCOMPARE(capturer.capture().pixel(100, 60), qRgb(200, 40, 90));
}

int main(int argc, char **argv)
{
    X11TestDisplay display;
    if (!display.start(false, "640x480x24",
                       {QStringLiteral("-extension"), QStringLiteral("Composite"), QStringLiteral("-extension"),
                        QStringLiteral("MIT-SHM")})) {
        qWarning("No X server for the capture tests (Xvfb missing)");
        return 0;
    }
    QApplication app(argc, argv);
    TestCaptureWithoutComposite test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_capture_nocomposite.moc"
