// The transform handles on a real X display (Xvfb with openbox and a compositing manager): the
// preview with a selected, rotated picture clip and its handles while a drag snaps it onto the canvas's
// centre lines, grabbed from the screen as the user sees it.
#include "GesturePreviewFixture.h"

#include "tests/editor/XSession.h"
#include "tests/vidloom/MediaSamples.h"

#include "tests/support/TestCompositor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

namespace {

int countPixels(const QImage &img, const std::function<bool(const QColor &)> &match)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += match(img.pixelColor(x, y));
    return n;
}

} // namespace

class TestGestureScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(-1);
        registerMediaInfoType();
        m_blue = m_dir.filePath(QStringLiteral("blue.png"));
        QVERIFY(samples::make(m_blue, {"-f", "lavfi", "-i", "color=c=0x2060ff:s=80x60", "-frames:v", "1"}));
    }

    void snappedDragOfARotatedClip()
    {
        GesturePreviewFixture fx;
        QMediaBlockChunk *clip = fx.addPicture(fx.addTrack(), m_blue, -0.2, -0.02, 0.25, 0.24,
                                               [](QVideoSettingData &v) { v.angle = 30; });
        fx.showPreview();
        QTRY_VERIFY(fx.player->isVisible());

        // The body of the clip, its centre at (120, 108) on the overlay, pressed and dragged so that the
        // centre comes 6 pixels short of the canvas's vertical centre line.
        const QPoint press(120, 100);
        fx.drag(press, press + QPoint(74, 0), 20, Qt::NoModifier, false);
        QCOMPARE(clip->checkState(), 2);
        const QVideoSettingData v = GesturePreviewFixture::video(clip);
        QVERIFY2(qAbs(v.xpos) < 1e-6, qPrintable(QString::number(v.xpos * 400))); // centred horizontally
        QCOMPARE(v.angle, 30);

        // Grab the player as it is on the screen, once the preview shows the moved picture (its refresh
        // runs on timers).
        const QRect area(fx.player->mapToGlobal(QPoint(0, 0)), fx.player->size());
        const QPoint overlayOrigin = fx.overlay()->mapToGlobal(QPoint(0, 0)) - area.topLeft();
        QImage shot;
        int picture = 0, handles = 0, redOnCentre = 0;
        QElapsedTimer waited;
        waited.start();
        do {
            QTest::qWait(100);
            shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                       .toImage();
            // The picture shows through the translucent window, and on it the handles' orange and the red
            // guide on the canvas centre.
            picture = countPixels(shot, [](const QColor &c) { return c.blue() > 220 && c.red() < 60; });
            handles = countPixels(shot, [](const QColor &c) {
                return c.red() > 230 && qAbs(c.green() - 203) < 25 && c.blue() < 90;
            });
            redOnCentre = 0;
            for (int y = 0; y < fx.overlay()->height(); ++y) {
                const QColor c = shot.pixelColor(overlayOrigin + QPoint(200, y));
                redOnCentre += c.red() > 230 && c.green() < 40 && c.blue() < 40;
            }
        } while ((picture <= 3000 || handles <= 40 || redOnCentre <= 150) && waited.elapsed() < 10000);
        fx.release(press + QPoint(74, 0));
        const QString dir = QStringLiteral(CB_BINARY_DIR "/test-output");
        QDir().mkpath(dir);
        shot.save(dir + QStringLiteral("/gesture_snapped_drag.png"));

        QCOMPARE(shot.size(), area.size());
        QVERIFY2(picture > 3000, qPrintable(QString::number(picture)));
        QVERIFY2(handles > 40, qPrintable(QString::number(handles)));
        QVERIFY2(redOnCentre > 150, qPrintable(QString::number(redOnCentre)));
    }

private:
    QTemporaryDir m_dir;
    QString m_blue;
};

int main(int argc, char **argv)
{
    XSession x;
    if (!x.start()) {
        qWarning("cannot start Xvfb and openbox");
        return 1;
    }
    // A compositing manager, so that the translucent gesture window shows the preview beneath it.
    TestCompositor compositor;
    compositor.start();
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestGestureScreen test;
    const int status = QTest::qExec(&test, argc, argv);
    compositor.stop();
    return status;
}

#include "tst_gesture_screen.moc"
