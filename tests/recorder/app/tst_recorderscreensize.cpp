// The screen made smaller while the recorder's main window records it whole, on a private 1920 x 1080 display
// whose size is changed through RandR as a display settings tool would: pictures keep coming at the recording's
// rate, of the recorded size, showing what the screen still shows and black beyond it; the user is told once.

#include "recorder/app/MainWindow.h"
#include "recorder/capture/QRecordObject.h"
#include "recorder/settings/SelectRecordAreaWgt.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMComboBox.h"

#include "tests/support/RunDelay.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "AppTestSetup.h"
#include "tests/recorder/common/RecorderDesktop.h"
#include "tests/recorder/common/WaitLog.h"

#include <X11/extensions/Xrandr.h>

using namespace recorder;
using namespace apptest;

namespace {

const QSize FullSize(1920, 1080);
const QSize SmallSize(1280, 720);
qint64 g_displayServer = 0; // the display server's process id

// Sets the screen's size as a display settings tool does: the output off, the screen resized, the output on again
// in a mode of that size (made when the server has none). False when the server refuses.
bool setScreenSize(const QSize &size)
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    const Window root = DefaultRootWindow(dpy);
    XRRScreenResources *resources = XRRGetScreenResources(dpy, root);
    bool ok = resources && resources->ncrtc > 0 && resources->noutput > 0;
    if (ok) {
        RRCrtc crtc = resources->crtcs[0];
        RROutput output = resources->outputs[0];
        RRMode mode = None;
        for (int i = 0; i < resources->nmode; ++i)
            if (int(resources->modes[i].width) == size.width() && int(resources->modes[i].height) == size.height())
                mode = resources->modes[i].id;
        ok = XRRSetCrtcConfig(dpy, resources, crtc, CurrentTime, 0, 0, None, RR_Rotate_0, nullptr, 0) == Success;
        // 96 dots an inch.
        XRRSetScreenSize(dpy, root, size.width(), size.height(), size.width() * 254 / 960, size.height() * 254 / 960);
        if (ok && mode == None) {
            char name[] = "test";
            XRRModeInfo *info = XRRAllocModeInfo(name, int(sizeof name) - 1);
            info->width = unsigned(size.width());
            info->height = unsigned(size.height());
            info->hTotal = unsigned(size.width());
            info->vTotal = unsigned(size.height());
            info->dotClock = 60ul * info->hTotal * info->vTotal;
            mode = XRRCreateMode(dpy, root, info);
            XRRFreeModeInfo(info);
            XRRAddOutputMode(dpy, output, mode);
        }
        ok = ok && XRRSetCrtcConfig(dpy, resources, crtc, CurrentTime, 0, 0, mode, RR_Rotate_0, &output, 1) == Success;
    }
    if (resources)
        XRRFreeScreenResources(resources);
    XSync(dpy, False);
    XWindowAttributes attributes;
    ok = ok && XGetWindowAttributes(dpy, root, &attributes) && QSize(attributes.width, attributes.height) == size;
    XCloseDisplay(dpy);
    return ok;
}

// The payload of a recording (the packed header dropped), for ffmpeg and ffprobe.
bool writePayload(const QString &path, QTemporaryFile &plain)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = in.readAll();
    if (data.startsWith(VL_PACKED_MAGIC))
        data.remove(0, VL_PACKED_HEADER_SIZE);
    return plain.open() && plain.write(data) == data.size() && plain.flush();
}

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(120000);
    return p.readAllStandardOutput();
}

} // namespace

class RecorderScreenSizeTest : public QObject
{
    Q_OBJECT

private:
    // Records until the recording's clock is past the time, noting the waits for a core; false when it never gets
    // there.
    bool recordUntil(quint64 micros)
    {
        QElapsedTimer waited, sampled;
        waited.start();
        sampled.start();
        while (m_window->recordObject()->recordedTime() <= micros && waited.elapsed() < 60000) {
            QTest::qWait(5);
            if (sampled.elapsed() >= 20) {
                noteWaits();
                sampled.restart();
            }
        }
        noteWaits();
        return m_window->recordObject()->recordedTime() > micros;
    }
    void noteWaits()
    {
        if (!m_guiThread)
            return; // a test that does not note them
        m_waits.samples.append(
            {qint64(m_window->recordObject()->recordedTime()), m_guiThread->waited() + m_server->waited()});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        RecorderSettings *settings = RecorderSettings::getInstance();
        settings->general->remindGameRecording = false;
        settings->general->openHistory = false;
        settings->general->showCountDown = false;
        settings->general->toolMessage = false; // the tip about the recording bar on a full-screen area
        settings->outputPaths->videoFolder = m_home.path() + "/Recorded";
        settings->areaInfo->setAudioSourceOn(QRecordAreaInfo::SystemSound, false);
        settings->areaInfo->setAudioSourceOn(QRecordAreaInfo::Microphone, false);
        m_window = new MainWindow;
        m_window->setEditorSocket(QString());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_window->modeBox()->setCurrentIndex(m_window->modeBox()->findData(0));
        QCOMPARE(m_window->recordMode(), 0);
        m_window->areaPanel()->OnBtnFullScreen();
        QCOMPARE(QRecordAreaInfo::getInstance()->areaSize(), FullSize);
        // A green window in the part of the screen that stays and a magenta one in the part that goes, over
        // everything and left where they are by the window manager.
        const auto mark = [](QWidget &window, const QColor &colour, const QRect &rect) {
            window.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
            window.setAutoFillBackground(true);
            QPalette palette = window.palette();
            palette.setColor(QPalette::Window, colour);
            window.setPalette(palette);
            window.setGeometry(rect);
            window.show();
            return QTest::qWaitForWindowExposed(&window);
        };
        QVERIFY(mark(m_stays, QColor(0, 200, 0), QRect(100, 100, 400, 250)));
        QVERIFY(mark(m_goes, QColor(220, 0, 220), QRect(700, 800, 1100, 200)));
    }
    void cleanupTestCase()
    {
        delete m_window;
        setScreenSize(FullSize);
    }
    void cleanup()
    {
        if (m_window->isRecording())
            m_window->StopRecord(false);
        setScreenSize(FullSize);
        m_guiThread = m_server = nullptr;
    }

    // 1920 x 1080 made 1280 x 720 for 3 s mid-recording: every picture slot of the recording is filled (no step
    // between two pictures longer than a few frame periods but what waiting for a core explains), the pictures
    // keep the recorded size and show the screen's part that stays with black beyond it, and the user is told once.
    void screenMadeSmaller()
    {
        BoxCloser closer;
        QSignalSpy short_(m_window->recordObject(), &QRecordObject::emitScreenShort);
        m_window->StartRecord(false);
        QVERIFY(m_window->isRecording());
        const QString path = m_window->lastOutputPath();
        const testsupport::RunDelay guiThread = testsupport::RunDelay::thisThread();
        const testsupport::RunDelay server({pid_t(g_displayServer)});
        m_guiThread = &guiThread;
        m_server = &server;
        m_waits = WaitLog();
        QVERIFY(recordUntil(1000000));

        QVERIFY(setScreenSize(SmallSize));
        const quint64 shrunkAt = m_window->recordObject()->recordedTime();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->lastBalloonText().startsWith("The screen is now smaller"), 10000);
        QVERIFY2(m_window->lastBalloonText().contains("1920 x 1080"), qPrintable(m_window->lastBalloonText()));
        QVERIFY(recordUntil(shrunkAt + 3000000));
        QVERIFY(setScreenSize(FullSize));
        const quint64 restoredAt = m_window->recordObject()->recordedTime();
        QVERIFY(recordUntil(restoredAt + 1000000));
        m_window->StopRecord(false);
        QVERIFY(closer.texts.isEmpty());
        QCOMPARE(short_.count(), 1);

        QTemporaryFile plain;
        QVERIFY(writePayload(path, plain));
        const QList<QByteArray> size = run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                       "stream=width,height", "-of", "csv=p=0", plain.fileName()})
                                           .trimmed()
                                           .split(',');
        QCOMPARE(size.size(), 2);
        QCOMPARE(QSize(size.at(0).toInt(), size.at(1).toInt()), FullSize);
        QList<double> times;
        for (const QByteArray &line : run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                      "frame=pts_time", "-of", "csv=p=0", plain.fileName()})
                                          .split('\n'))
            if (!line.trimmed().isEmpty())
                times << line.trimmed().split(',').first().toDouble();
        QVERIFY(times.size() > 30);
        QVERIFY2(times.last() > double(restoredAt) / 1e6 + 0.5, qPrintable(QString::number(times.last())));

        // The rate of the recording: the most common step.
        QMap<qint64, int> steps;
        for (int i = 1; i < times.size(); ++i)
            ++steps[qRound64((times[i] - times[i - 1]) * 1e6)];
        qint64 period = 0;
        for (auto it = steps.cbegin(); it != steps.cend(); ++it)
            if (!period || it.value() > steps.value(period))
                period = it.key();
        QVERIFY2(period > 10000 && period < 100000, qPrintable(QString::number(period)));
        for (int i = 1; i < times.size(); ++i) {
            const qint64 from = qint64(times[i - 1] * 1e6), to = qint64(times[i] * 1e6);
            const qint64 waited = m_waits.between(from, to);
            QVERIFY2(to - from <= 4 * period + waited,
                     qPrintable(QString("%1 us between pictures at %2 s and %3 s (screen small from %4 s to %5 s), "
                                        "%6 us waited for a core")
                                    .arg(to - from)
                                    .arg(times[i - 1])
                                    .arg(times[i])
                                    .arg(shrunkAt / 1e6)
                                    .arg(restoredAt / 1e6)
                                    .arg(waited)));
        }

        // Every picture at a tenth of its size: the green window always; the magenta one before and after, and
        // black where it was while the screen was small, below 720 and right of 1280.
        const QByteArray raw = run("ffmpeg", {"-v", "error", "-i", plain.fileName(), "-vf", "scale=192:108", "-vsync",
                                              "passthrough", "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
        const int bytes = 192 * 108 * 4;
        QCOMPARE(raw.size(), times.size() * bytes);
        const double shrunk = shrunkAt / 1e6, restored = restoredAt / 1e6;
        int small = 0;
        for (int i = 0; i < times.size(); ++i) {
            const QImage picture(reinterpret_cast<const uchar *>(raw.constData() + i * bytes), 192, 108,
                                 QImage::Format_RGB32);
            const QColor stays(picture.pixel(30, 22)), below(picture.pixel(100, 90)), beyond(picture.pixel(160, 90));
            const QString seen = QString("picture at %1 s (screen small from %2 s to %3 s): %4 %5 %6")
                                     .arg(times[i]).arg(shrunk).arg(restored)
                                     .arg(stays.name(), below.name(), beyond.name());
            QVERIFY2(stays.green() > 150 && stays.red() < 60, qPrintable(seen));
            const auto magenta = [](const QColor &c) { return c.red() > 150 && c.blue() > 150 && c.green() < 60; };
            const auto black = [](const QColor &c) { return qMax(c.red(), qMax(c.green(), c.blue())) < 30; };
            if (times[i] < shrunk - 0.1 || times[i] > restored + 0.5)
                QVERIFY2(magenta(below) && magenta(beyond), qPrintable(seen));
            if (times[i] > shrunk + 0.3 && times[i] < restored - 0.1) {
                QVERIFY2(black(below) && black(beyond), qPrintable(seen));
                ++small;
            }
        }
        QVERIFY2(small >= 10, qPrintable(QString::number(small)));
    }

    // A recording started while the screen is smaller than its area (the full screen of before, or a region
    // partly beyond the screen now): the user is told at once.
    void startedOnSmallerScreen_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::newRow("full screen") << QRect(QPoint(0, 0), FullSize);
        QTest::newRow("region partly off") << QRect(1000, 500, 800, 500);
    }
    void startedOnSmallerScreen()
    {
        QFETCH(QRect, area);
        BoxCloser closer;
        QRecordAreaInfo::getInstance()->setAreaPos(area.x(), area.y());
        QRecordAreaInfo::getInstance()->setAreaSize(area.width(), area.height());
        QVERIFY(setScreenSize(SmallSize));
        QSignalSpy short_(m_window->recordObject(), &QRecordObject::emitScreenShort);
        m_window->StartRecord(false);
        QVERIFY(m_window->isRecording());
        QTRY_COMPARE_WITH_TIMEOUT(short_.count(), 1, 10000);
        QVERIFY(m_window->lastBalloonText().startsWith("The screen is now smaller"));
        const QString size = QString("%1 x %2").arg(area.width()).arg(area.height());
        QVERIFY2(m_window->lastBalloonText().contains(size), qPrintable(m_window->lastBalloonText()));
        QVERIFY(recordUntil(1000000));
        m_window->StopRecord(false);
        QCOMPARE(short_.count(), 1);
    }

private:
    QTemporaryDir m_home;
    MainWindow *m_window = nullptr;
    QWidget m_stays, m_goes;
    WaitLog m_waits;
    const testsupport::RunDelay *m_guiThread = nullptr;
    const testsupport::RunDelay *m_server = nullptr;
};

int main(int argc, char **argv)
{
    RecorderDesktop desktop;
    if (!desktop.start(RecorderDesktop::Sound, "1920x1080x24"))
        return 77;
    g_displayServer = desktop.displayServerId();
    QApplication app(argc, argv);
    RecorderScreenSizeTest test;
    return QTest::qExec(&test, argc, argv);
}

// The X11 headers' macros would break the generated code.
#undef Bool
#include "tst_recorderscreensize.moc"
