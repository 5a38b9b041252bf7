// Recording the screen, a region and a window on a private X display: the real session, capturers and engine
// record a test window of a second process that paints a 60 Hz counter while it moves. The payload behind the
// packed header is read back: its size, its number of pictures, the counter in each picture (strictly
// increasing; after the first 0.1 s no more large jumps than the engine's missed slots), the window's own
// picture in window mode (a terminal over it is absent; a grown window is cut, a shrunk one padded with black).

#include "SessionFixture.h"

#include "CounterPattern.h"
#include "CounterWindowProcess.h"

#include "recorder/capture/QRecordObject.h"
#include "recorder/capture/devices/CurrentScreen.h"
#include "recorder/capture/devices/QWndInfo.h"
#include "tests/recorder/common/WaitLog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

#include "tests/recorder/common/X11TestDisplay.h"
#include "tests/support/RunDelay.h"

namespace {

const int Rate = 30;
// The pictures of a recording's first 0.1 s.
const int StartPictures = 3;
const QRect CounterWindowStart(301, 201, 400, 300);

// Records until the engine's clock has gone on by the given time; false when it never gets there. With a log,
// the waiting for a core is written to it every 20 ms or so.
bool recordFor(QRecordObject &recording, quint64 microseconds, const testsupport::RunDelay *load = nullptr,
               WaitLog *log = nullptr)
{
    QElapsedTimer waited, sampled;
    waited.start();
    sampled.start();
    while (vlRecorderRecordedTime(recording.recorder()) < microseconds && waited.elapsed() < 60000) {
        QTest::qWait(2);
        if (log && sampled.elapsed() >= 20) {
            log->samples.append({qint64(vlRecorderRecordedTime(recording.recorder())), load->waited()});
            sampled.restart();
        }
    }
    if (log)
        log->samples.append({qint64(vlRecorderRecordedTime(recording.recorder())), load->waited()});
    return vlRecorderRecordedTime(recording.recorder()) >= microseconds;
}

// The pictures of a payload cut to a band (x, y, w, h of the recorded picture), decoded by ffmpeg.
QList<QImage> band(const QString &path, const QRect &rect)
{
    QStringList args = QStringList{"-v", "error"} + session::payloadInput(true)
                       + QStringList{"-i", path, "-vsync", "passthrough", "-vf",
                     QStringLiteral("crop=%1:%2:%3:%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y()),
                     "-f", "rawvideo", "-pix_fmt", "bgra", "-"};
    const QByteArray raw = session::run(QStringLiteral("ffmpeg"), args);
    const int bytes = rect.width() * rect.height() * 4;
    QList<QImage> out;
    for (int at = 0; at + bytes <= raw.size(); at += bytes)
        out << QImage(reinterpret_cast<const uchar *>(raw.constData() + at), rect.width(), rect.height(),
                      QImage::Format_RGB32)
                   .copy();
    return out;
}

// The payload's size, its number of pictures (within 2 % of the recorded time's slots at 30 a second, the
// missed slots the engine reports included) and the counter in each picture: strictly increasing, and no more
// jumps by over one extra painter period (two per picture) than missed slots. Waiting for a core (the log's)
// excuses a short count and the painter's catching-up jumps by as many slots as it lasted, and a run of one counter
// value seen again in k pictures when at least k half slots were waited during that run (the painter could not
// paint): those are reported, not failed. A stall of their own is no such waiting and still fails. Empty when all
// holds, else what did not.
QString checkRecording(const QString &path, const QSize &size, const QRect &counterBand, qint64 timeSlots,
                       qint64 missed, const WaitLog &waits)
{
    const qint64 slot = 1000000 / Rate, waitedSlots = waits.total() / slot;
    const session::Probe probed = session::probe(path);
    if (QSize(probed.width, probed.height) != size)
        return QStringLiteral("recorded %1 x %2").arg(probed.width).arg(probed.height);
    // The recording stops a little after 5 s, later on a busy machine: its own clock says how long it ran.
    const qint64 expected = timeSlots, tolerance = qMax<qint64>(3, timeSlots * 2 / 100);
    if (qAbs(probed.frames + missed - expected) > tolerance)
        return QStringLiteral("%1 pictures and %2 missed slots of %3").arg(probed.frames).arg(missed).arg(timeSlots);
    if (qAbs(probed.frames - expected) > tolerance) {
        // The engine says which slots it could not fill: when it waited for a core that long, that is no fault
        // of the recorder's.
        const QString shortBy = QStringLiteral("%1 pictures, %2 missed slots of %3, %4 slots waited for a core")
                                    .arg(probed.frames).arg(missed).arg(timeSlots).arg(waitedSlots);
        if (expected - probed.frames > tolerance + waitedSlots)
            return shortBy;
        qWarning("%s", qPrintable(shortBy));
    }
    const QList<QImage> pictures = band(path, counterBand);
    if (pictures.size() != probed.frames || probed.frameTimes.size() != probed.frames)
        return QStringLiteral("%1 pictures decoded of %2").arg(pictures.size()).arg(probed.frames);
    qint64 previous = -1;
    int jumps = 0, repeats = 0, run = 0;
    for (int i = 0; i < pictures.size(); ++i) {
        const qint64 value = CounterPattern::read(pictures[i], nullptr, 40);
        if (value < 0)
            return QStringLiteral("no counter in picture %1").arg(i);
        if (previous >= 0 && value < previous)
            return QStringLiteral("picture %1: %2 after %3").arg(i).arg(value).arg(previous);
        // A value seen again is a painter that did not get to paint between two pictures, which only its (or the
        // X server's, or the recorder's) waiting for a core over that run excuses.
        run = value == previous ? run + 1 : 0;
        if (run > 0) {
            const qint64 at = qint64(probed.frameTimes[i] * 1e6);
            const qint64 waited = waits.between(at - (run + 2) * slot, at + slot);
            if (waited < run * slot / 2)
                return QStringLiteral("picture %1: %2 after %3, seen %4 times (%5 us waited for a core then)")
                    .arg(i).arg(value).arg(previous).arg(run + 1).arg(waited);
            ++repeats;
        }
        // Two painter periods per picture at 30 pictures a second; a tick's delay may add one.
        // The encoder's start takes the cores for a moment, and on a small machine the painter or the first
        // grab may wait for it: the smoothness counted is that of the recording once it runs (from 0.1 s on).
        if (previous >= 0 && value - previous > 3 && i > StartPictures)
            ++jumps;
        previous = value;
    }
    // A starved painter catches up with a jump after it stood still (or slowed down without standing still).
    const qint64 excused = qMin<qint64>(waitedSlots, repeats + 2);
    if (jumps > missed + excused)
        return QStringLiteral("%1 jumps, %2 missed slots, %3 slots waited for a core").arg(jumps).arg(missed).arg(waitedSlots);
    if (jumps > missed || repeats > 0)
        qWarning("%d jumps, %lld missed slots, %d counter values seen again, %lld slots waited for a core", jumps,
                 static_cast<long long>(missed), repeats, static_cast<long long>(waitedSlots));
    return QString();
}

} // namespace

class tst_RecordScreen : public QObject
{
    Q_OBJECT
public:
    explicit tst_RecordScreen(X11TestDisplay *display) : m_display(display) {}

private slots:
    void initTestCase();
    void records_data();
    void records();
    void windowKeepsItsSize();

private:
    X11TestDisplay *m_display;
    QTemporaryDir m_home, m_plugins, m_out;
    CounterWindowProcess m_counter;
};

void tst_RecordScreen::initTestCase()
{
    QVERIFY(m_display);
    QVERIFY(session::setUp(m_home.path(), m_plugins.path()));
    setCurrentScreenRect(QRect(0, 0, 1920, 1080));
    QVERIFY(m_counter.start(CounterWindowStart));
    QVERIFY(m_counter.command(QStringLiteral("slide 2")));
}

void tst_RecordScreen::records_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QRect>("area");
    // The band of the recorded picture the counter moves in.
    QTest::addColumn<QRect>("counterBand");
    QTest::newRow("screen") << 0 << QRect(0, 0, 1920, 1080) << QRect(290, 180, 520, 60);
    // An odd offset and an odd size; the engine records an even size.
    QTest::newRow("region at an odd offset") << 0 << QRect(151, 101, 901, 601) << QRect(140, 80, 520, 60);
    QTest::newRow("window") << 4 << QRect() << QRect(0, 0, 300, 60);
}

void tst_RecordScreen::records()
{
    QFETCH(int, mode);
    QFETCH(QRect, area);
    QFETCH(QRect, counterBand);
    QRecordAreaInfo *info = RecorderSettings::getInstance()->areaInfo;
    QProcess terminal;
    if (mode == QRecordObject::WindowMode) {
        QVERIFY(m_counter.command(QStringLiteral("slide 0")));
        QWndInfo target;
        target.setWindowId(m_counter.window());
        info->setWindowTarget(target);
        area = windowRectOf(m_counter.window());
        QVERIFY(area.isValid());
        // A terminal over the lower half of the window: the window's own picture shows nothing of it.
        terminal.start(QStringLiteral("xterm"), {"-bg", "white", "-geometry",
                                                 QStringLiteral("30x8+%1+%2").arg(area.x() + 60).arg(area.y() + 150)});
        QVERIFY(terminal.waitForStarted(10000));
        QTest::qWait(1000);
    }
    info->setAreaPos(area.x(), area.y());
    info->setAreaSize(area.width(), area.height());

    // A timing check may meet a moment when the machine is busy elsewhere: two more recordings are allowed.
    const QString path = m_out.filePath(QStringLiteral("REC_%1.mp4").arg(QTest::currentDataTag()).replace(' ', '_'));
    QString failure;
    for (int attempt = 0; attempt < 3; ++attempt) {
        QRecordObject recording;
        recording.setRecordMode(mode);
        recording.prepareCapture();
        QVERIFY(recording.startRecord(path, 100.0f, true));
        const testsupport::RunDelay load(
            {::getpid(), pid_t(m_counter.processId()), pid_t(m_display->serverProcessId())});
        WaitLog waits;
        const bool reached = recordFor(recording, 5000000, &load, &waits);
        recording.stop();
        // Missed slots: the recorded time's slots less the pictures the engine wrote.
        const qint64 timeSlots = qint64(std::llround(double(recording.recordedTime()) * Rate / 1e6));
        const qint64 missed = qMax<qint64>(0, timeSlots - vlRecorderFramesWritten(recording.recorder()));
        QVERIFY(reached);
        failure = checkRecording(path, QSize(area.width() & ~1, area.height() & ~1), counterBand, timeSlots, missed, waits);
        if (failure.isEmpty())
            break;
        qWarning("%s", qPrintable(failure));
    }
    if (terminal.state() != QProcess::NotRunning) {
        terminal.kill();
        terminal.waitForFinished(5000);
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    if (mode == QRecordObject::WindowMode) {
        const QList<QImage> lower = band(path, QRect(0, area.height() / 2, area.width() & ~1, 40));
        QVERIFY(!lower.isEmpty());
        const QColor seen(lower.last().pixel(120, 20));
        QVERIFY2(seen.green() > 120 && seen.red() < 80 && seen.blue() < 80, qPrintable(seen.name()));
    }
}

void tst_RecordScreen::windowKeepsItsSize()
{
    QVERIFY(m_counter.command(QStringLiteral("slide 0")));
    QVERIFY(m_counter.command(QStringLiteral("resize 400 300")));
    QRecordAreaInfo *info = RecorderSettings::getInstance()->areaInfo;
    QWndInfo target;
    target.setWindowId(m_counter.window());
    info->setWindowTarget(target);
    const QRect area = windowRectOf(m_counter.window());
    info->setAreaPos(area.x(), area.y());
    info->setAreaSize(area.width(), area.height());

    QRecordObject recording;
    QSignalSpy moved(&recording, &QRecordObject::emitWindowRectChanged);
    recording.setRecordMode(QRecordObject::WindowMode);
    recording.prepareCapture();
    const QString path = m_out.filePath(QStringLiteral("REC_resized.mp4"));
    QVERIFY(recording.startRecord(path, 100.0f, true));
    QVERIFY(recordFor(recording, 700000));
    QVERIFY(m_counter.command(QStringLiteral("resize 520 380"))); // grown: cut at the start size
    const quint64 grown = vlRecorderRecordedTime(recording.recorder());
    QVERIFY(recordFor(recording, grown + 700000));
    QVERIFY(m_counter.command(QStringLiteral("resize 250 180"))); // shrunk: black at the right and bottom
    const quint64 shrunk = vlRecorderRecordedTime(recording.recorder());
    QVERIFY(recordFor(recording, shrunk + 700000));
    recording.stop();
    QVERIFY(moved.count() >= 2);

    const QSize size(area.width() & ~1, area.height() & ~1);
    const QList<QImage> pictures = session::pictures(path, size);
    QVERIFY(pictures.size() > 30);
    // Pictures are found by their times: a busy machine drops some, so counting at the frame rate would drift.
    const session::Probe probed = session::probe(path);
    QCOMPARE(pictures.size(), probed.frameTimes.size());
    const auto pictureAfter = [&](quint64 micros) {
        const double at = micros / 1e6 + 8.0 / Rate;
        for (int i = 0; i < probed.frameTimes.size(); ++i)
            if (probed.frameTimes[i] >= at)
                return i;
        return int(probed.frameTimes.size());
    };
    const int grownAt = pictureAfter(grown), shrunkAt = pictureAfter(shrunk);
    QVERIFY(shrunkAt < pictures.size());
    // Grown: the green client area reaches the picture's right and bottom edges (the blue edges are cut off).
    const QColor edge(pictures[grownAt].pixel(size.width() - 2, size.height() / 2));
    QVERIFY2(edge.green() > 120 && edge.blue() < 80, qPrintable(edge.name()));
    // Shrunk: black beyond the window.
    const QColor padding(pictures.last().pixel(size.width() - 10, size.height() - 10));
    QVERIFY2(padding.red() < 30 && padding.green() < 30 && padding.blue() < 30, qPrintable(padding.name()));
    const QColor inside(pictures.last().pixel(100, 100));
    QVERIFY2(inside.green() > 120, qPrintable(inside.name()));
}

int main(int argc, char **argv)
{
    X11TestDisplay display;
    const bool started = display.start(true, "1920x1080x24");
    QApplication app(argc, argv);
    tst_RecordScreen test(started ? &display : nullptr);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recordscreen.moc"
