// The player widget on the real engine: open, play, pause, stop, seek, step, sections, the end of
// playback, scrubbing, letterboxing, snapshots, audio-only media, background opening and windows
// that go while a player lives on. Sound goes nowhere here: players run on the system clock.
#include "player/QBaseAudioDataWidget.h"
#include "player/QBasePlayWidget.h"
#include "player/MediaStreamHelpers.h"
#include "player/QBaseVideoWindow.h"
#include "player/QPlayerOpenThread.h"
#include "tests/player/TestPlayControl.h"
#include "tests/vidloom/MediaSamples.h"
#include "tests/vidloom/PulseServer.h"
#include "widgets/QGMVideoShowWidget.h"

#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class TestBasePlayWidget : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void playPauseStopSeekAndStep();
    void endOfPlayback_data();
    void endOfPlayback();
    void sectionIsRelativeAndEndsPlayback();
    void noDurationShowsNoProgress();
    void scrubbingShowsKeyFramesThenTheExactOne();
    void pictureIsLetterboxed_data();
    void pictureIsLetterboxed();
    void secondWindowShowsTheWholePicture();
    void unreadableFileLeavesNothing();
    void packedRecordingPlays();
    void snapshotsNeverOverwrite();
    void audioOnlyMediaShowsLevels();
    void opensInTheBackground();
    void windowsOutliveNoPlayer();
    void stillPictureRedrawRests();
    void pictureDrawnByTheProgramRests();
    void cleanupTestCase();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

namespace {

constexpr qint64 kFrame = 40000;

QImage surfaceImage(const QBasePlayWidget &w)
{
    auto *window = qobject_cast<QBaseVideoWindow *>(w.videoWindow());
    return window ? window->renderSurface()->currentFrame() : QImage();
}

// The frame number on the widget's render surface, -1 without a picture.
int shown(const QBasePlayWidget &w)
{
    const QImage img = surfaceImage(w);
    if (img.isNull())
        return -1;
    const QRgb c = img.pixel(img.width() / 2, img.height() / 2);
    return samples::numberOf(qRed(c), qGreen(c));
}

// A video window that records what the frame callbacks hand it.
class RecordingWindow : public QBaseVideoWindow
{
public:
    using QBaseVideoWindow::QBaseVideoWindow;
    void renderPackedFrame(const uchar *plane, int width, int height, int stride) override
    {
        std::lock_guard<std::mutex> lk(lock);
        ++frames;
        size = QSize(width, height);
        const uchar *p = plane + size_t(stride) * (height / 2) + (width / 2) * 4;
        number = samples::numberOf(p[2], p[1]);
    }
    std::mutex lock;
    int frames = 0;
    QSize size;
    int number = -1;
};

// A player widget that counts the redraws of its still picture.
class CountingPlayWidget : public QBasePlayWidget
{
public:
    using QBasePlayWidget::QBasePlayWidget;
    void updataScreenTimer() override
    {
        ++redraws;
        QBasePlayWidget::updataScreenTimer();
    }
    bool redrawing() const { return m_screenTimer.isActive(); }
    int redraws = 0;
};

struct Player {
    TestPlayControl control;
    std::unique_ptr<QBasePlayWidget> widget;
    explicit Player(bool stopAtEnd = true, QSize size = QSize(420, 320))
        : widget(std::make_unique<QBasePlayWidget>(nullptr, stopAtEnd))
    {
        widget->setPlayControl(&control);
        widget->resize(size);
        widget->show();
    }
    QBasePlayWidget *operator->() { return widget.get(); }
    QBasePlayWidget &operator*() { return *widget; }
};

} // namespace

void TestBasePlayWidget::initTestCase()
{
    QVERIFY(m_dir.isValid());
    samples::PulseServer::useNone(m_dir.path());
    QVERIFY(samples::make(path("numbered.mp4"), samples::numberedVideo(8, "h264")));
    QVERIFY(samples::make(path("short.mp4"), samples::numberedVideo(1.2, "h264")));
    QVERIFY(samples::make(path("tone.wav"), {"-f", "lavfi", "-i", "aevalsrc=exprs='0.9*sin(2*PI*220*t)':s=44100:d=3",
                                             "-c:a", "pcm_s16le"}));
    QVERIFY(samples::make(path("still.png"), {"-f", "lavfi", "-i", "color=c=red:s=32x24", "-frames:v", "1"}));
    vlEngineInit(0);
}

void TestBasePlayWidget::playPauseStopSeekAndStep()
{
    Player w;
    TestPlayControl &c = w.control;
    QVERIFY(w->openFile(path("numbered.mp4")));
    QVERIFY(w->player());
    QCOMPARE(c.volume, 100u);
    QCOMPARE(c.frameButtonsDisabled, 0);
    QCOMPARE(c.labelDuration, qulonglong(200 * kFrame));
    QTRY_COMPARE(shown(*w), 0);

    // Seek by ratio: half of 8 s is frame 100.
    emit c.emitProgressChange(0.5);
    QTRY_COMPARE(shown(*w), 100);
    QCOMPARE(c.labelPosition, qulonglong(100 * kFrame));
    QCOMPARE(w->position(), 100 * kFrame);

    // Steps pause and bring progress and label along.
    emit c.emitFrameStepUp();
    QTRY_COMPARE(shown(*w), 101);
    QCOMPARE(c.labelPosition, qulonglong(101 * kFrame));
    QCOMPARE(c.percent, 101 * 100.0 / 200);
    emit c.emitFrameStepDown();
    QTRY_COMPARE(shown(*w), 100);
    QVERIFY2(c.labelPosition >= qulonglong(100 * kFrame) && c.labelPosition < qulonglong(101 * kFrame),
             qPrintable(QString::number(c.labelPosition)));

    emit c.emitPlay();
    QVERIFY(c.playing);
    QVERIFY(w->isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(c.labelPosition > qulonglong(110 * kFrame), 10000);
    QTRY_VERIFY(c.percent > 55);
    QTRY_VERIFY(shown(*w) > 110);

    emit c.emitPause();
    QVERIFY(!c.playing);
    QVERIFY(!w->isPlaying());
    const qint64 paused = w->position();
    QTest::qWait(200);
    QCOMPARE(w->position(), paused);

    emit c.emitStop();
    QCOMPARE(w->position(), 0);
    QTRY_COMPARE(shown(*w), 0);
    QCOMPARE(c.percent, 0.0);
    QCOMPARE(c.labelPosition, 0ull);

    emit c.emitVolumeChange(40);
    QCOMPARE(w->volume(), 40u);
}

void TestBasePlayWidget::endOfPlayback_data()
{
    QTest::addColumn<bool>("stopAtEnd");
    QTest::newRow("stop at end") << true;
    QTest::newRow("stay at the end") << false;
}

void TestBasePlayWidget::endOfPlayback()
{
    QFETCH(bool, stopAtEnd);
    Player w(stopAtEnd);
    TestPlayControl &c = w.control;
    QVERIFY(w->openFile(path("short.mp4")));
    const qint64 d = w->duration();
    QCOMPARE(d, 30 * kFrame);
    emit c.emitPlay();
    QTRY_VERIFY_WITH_TIMEOUT(!c.playing, 15000);
    QVERIFY(!w->isPlaying());
    // The end shows as 100 % and the full duration before anything else happens.
    QVERIFY(c.percents.contains(100.0));
    QVERIFY(c.labelPositions.contains(qulonglong(d)));
    if (stopAtEnd) {
        // The control bar's stop rewinds.
        QCOMPARE(c.finished, 1);
        QCOMPARE(c.percent, 0.0);
        QCOMPARE(w->position(), 0);
        QTRY_COMPARE(shown(*w), 0);
        return;
    }
    QCOMPARE(c.finished, 0);
    QCOMPARE(c.percent, 100.0);
    QTRY_COMPARE(shown(*w), 29);
    // Play again starts from the beginning.
    c.labelPositions.clear();
    emit c.emitPlay();
    QTRY_VERIFY(!c.labelPositions.isEmpty());
    QVERIFY2(c.labelPositions.first() < qulonglong(15 * kFrame), qPrintable(QString::number(c.labelPositions.first())));
    emit c.emitStop();
}

void TestBasePlayWidget::sectionIsRelativeAndEndsPlayback()
{
    Player w(false);
    TestPlayControl &c = w.control;
    QVERIFY(w->openFile(path("numbered.mp4")));
    w->setPlaySection(25 * kFrame, 20 * kFrame);
    QVERIFY(w->hasSection());
    QCOMPARE(w->duration(), 20 * kFrame);
    // Seeks add the start, positions have it taken off.
    emit c.emitProgressChange(0.5);
    QTRY_COMPARE(shown(*w), 35);
    QCOMPARE(w->position(), 10 * kFrame);
    QCOMPARE(c.labelDuration, qulonglong(20 * kFrame));
    // Crossing the section's end ends playback there.
    emit c.emitPlay();
    QTRY_VERIFY_WITH_TIMEOUT(!c.playing, 10000);
    QCOMPARE(c.percent, 100.0);
    QCOMPARE(c.labelPosition, qulonglong(20 * kFrame));
    QTRY_COMPARE(shown(*w), 45);
    // Stop goes back to the section's start.
    emit c.emitStop();
    QTRY_COMPARE(shown(*w), 25);
    QCOMPARE(w->position(), 0);
}

void TestBasePlayWidget::noDurationShowsNoProgress()
{
    Player w;
    TestPlayControl &c = w.control;
    QVERIFY(w->openFile(path("still.png")));
    QVERIFY(w->player());
    QCOMPARE(w->duration(), 0);
    // Playing a picture of no duration ends at once; the progress stays 0 (no division by zero).
    emit c.emitPlay();
    QTRY_VERIFY_WITH_TIMEOUT(!c.playing, 5000);
    for (double p : c.percents)
        QCOMPARE(p, 0.0);
    w->playPosChange(5, 0);
    QCOMPARE(c.percent, 500.0); // a duration of 0 counts as 1
}

void TestBasePlayWidget::scrubbingShowsKeyFramesThenTheExactOne()
{
    Player w;
    TestPlayControl &c = w.control;
    QVERIFY(w->openFile(path("numbered.mp4")));
    emit c.emitBeginSeekAsync();
    // Key frames every 25 pictures: while dragging the one before each position shows.
    for (const auto &[ratio, key] : {std::pair<double, int>{0.3, 50}, {0.61, 100}, {0.9, 175}}) {
        emit c.emitProgressChange(ratio);
        QTRY_COMPARE(shown(*w), key);
    }
    emit c.emitEndSeekAsync();
    QTRY_COMPARE(shown(*w), 180);
}

void TestBasePlayWidget::pictureIsLetterboxed_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRect>("picture");
    // The video is 64 x 48 (4:3); the video window is the widget less 10 px on every side.
    QTest::newRow("wider: bars left and right") << QSize(400, 200) << QRect(67, 0, 266, 200);
    QTest::newRow("taller: bars above and below") << QSize(200, 400) << QRect(0, 125, 200, 150);
    QTest::newRow("same ratio: filled") << QSize(400, 300) << QRect(0, 0, 400, 300);
}

void TestBasePlayWidget::pictureIsLetterboxed()
{
    QFETCH(QSize, window);
    QFETCH(QRect, picture);
    Player w(true, window + QSize(20, 20));
    QVERIFY(w->openFile(path("numbered.mp4")));
    emit w.control.emitProgressChange(0.5);
    QTRY_COMPARE(shown(*w), 100);
    auto *vw = qobject_cast<QBaseVideoWindow *>(w->videoWindow());
    QCOMPARE(vw->geometry(), QRect(QPoint(10, 10), window));
    QCOMPARE(vw->renderRect(), picture);

    QApplication::processEvents();
    const QImage img = w->grab().toImage();
    img.save(QString("/tmp/player_shots/letterbox_%1x%2.png").arg(window.width()).arg(window.height()));
    const QRect inWidget = picture.translated(10, 10);
    // Inside the picture: frame 100 up to its edges; outside it: the window's black.
    for (const QPoint &p : {inWidget.center(), inWidget.topLeft() + QPoint(1, 1), inWidget.bottomRight() - QPoint(1, 1)}) {
        const QRgb c = img.pixel(p);
        QCOMPARE(samples::numberOf(qRed(c), qGreen(c)), 100);
    }
    const QRect all(QPoint(10, 10), window);
    for (const QPoint &p : {QPoint(all.left() + 1, all.center().y()), QPoint(all.center().x(), all.top() + 1)}) {
        const QRgb c = img.pixel(p);
        if (inWidget.contains(p))
            QCOMPARE(samples::numberOf(qRed(c), qGreen(c)), 100);
        else
            QCOMPARE(QColor(c), QColor(Qt::black));
    }
}

void TestBasePlayWidget::secondWindowShowsTheWholePicture()
{
    Player w;
    w->createSecondVideoWindow();
    // Side by side inside the margins, 5 px apart from the middle on.
    QCOMPARE(w->videoWindow()->geometry(), QRect(10, 10, 195, 300));
    QCOMPARE(w->secondVideoWindow()->geometry(), QRect(215, 10, 195, 300));
    QCOMPARE(w->secondAudioDataWidget()->geometry(), QRect(215, 10, 195, 300));
    QVERIFY(w->openFile(path("numbered.mp4")));
    // The main window shows the crop, the second one the whole picture.
    vlPlayerSetCrop(w->player(), 0, 0, 0.5, 1);
    QVERIFY(w->seekTo(100 * kFrame));
    auto *second = qobject_cast<QBaseVideoWindow *>(w->secondVideoWindow());
    QTRY_COMPARE(second->renderSurface()->currentFrame().size(), QSize(64, 48));
    QTRY_COMPARE(surfaceImage(*w).size(), QSize(32, 48));
    QCOMPARE(shown(*w), 100);
    // An audio-only file hides both windows and shows both level displays.
    QVERIFY(w->openFile(path("tone.wav")));
    QVERIFY(!second->isVisible());
    QVERIFY(w->secondAudioDataWidget()->isVisible());
    // The second place can be emptied.
    w->setSecondVideoWindow(nullptr);
    QVERIFY(!w->secondVideoWindow());
    QCOMPARE(w->videoWindow()->geometry(), QRect(10, 10, 400, 300));
}

void TestBasePlayWidget::unreadableFileLeavesNothing()
{
    QFile broken(path("broken.mp4"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(4096, 'x'));
    broken.close();
    const int live = vlEngineLiveHandles(0);
    for (const QString &file : {path("broken.mp4"), path("missing.mp4")}) {
        Player w;
        QVERIFY(w->openFile(file));
        QVERIFY(!w->player());
        QCOMPARE(vlEngineLiveHandles(0), live);
        // Every operation does nothing or answers its neutral value.
        QCOMPARE(w->duration(), 1);
        QCOMPARE(w->position(), 0);
        QVERIFY(!w->isPlaying());
        QVERIFY(!w->seekTo(0));
        QVERIFY(!w->saveSnapshot(path("none.png")));
        emit w.control.emitPlay();
        emit w.control.emitProgressChange(0.5);
        emit w.control.emitFrameStepUp();
        QVERIFY(!w->player());
    }
    QCOMPARE(vlEngineLiveHandles(0), live);
}

// A recording in the program's own container (a packed header before the media) opens and plays like the
// media inside it, in the foreground and in the background.
void TestBasePlayWidget::packedRecordingPlays()
{
    QFile plain(path("numbered.mp4"));
    QVERIFY(plain.open(QIODevice::ReadOnly));
    const QByteArray media = plain.readAll();
    vl_handle out = openMediaStream(path("packed.mp4"), 0, true);
    QVERIFY(out);
    QCOMPARE(vlStreamWrite(out, media.constData(), media.size()), media.size());
    vlStreamRelease(out);

    for (bool background : {false, true}) {
        Player w;
        TestPlayControl &c = w.control;
        if (background)
            QVERIFY(w->opener()->startOpen(path("packed.mp4"), 0, 0, 0));
        else
            QVERIFY(w->openFile(path("packed.mp4")));
        QTRY_VERIFY(w->player());
        QTRY_COMPARE(c.labelDuration, qulonglong(200 * kFrame));
        QTRY_COMPARE(shown(*w), 0);
        emit c.emitPlay();
        QTRY_VERIFY_WITH_TIMEOUT(shown(*w) > 10, 10000);
    }
}

void TestBasePlayWidget::snapshotsNeverOverwrite()
{
    Player w;
    QVERIFY(w->openFile(path("numbered.mp4")));
    emit w.control.emitProgressChange(0.5);
    QTRY_COMPARE(shown(*w), 100);
    QSignalSpy saved(w.widget.get(), &QBasePlayWidget::emitScreenShotsPath);

    // No folder: no snapshot.
    w->setSnapshotSettings(QString(), "shot", "png");
    emit w.control.emitScreenShot();
    QCOMPARE(saved.count(), 0);

    const QString folder = path("shots/new");
    w->setSnapshotSettings(folder, "shot", "png");
    emit w.control.emitScreenShot();
    emit w.control.emitScreenShot();
    // Two within one millisecond make one file: the second finds it present.
    QVERIFY(saved.count() >= 1);
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), saved.count());
    const QString first = saved.first().first().toString();
    QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(folder) + "/shot_\\d{17}\\.png$").match(first).hasMatch(),
             qPrintable(first));
    const QImage img(first);
    QCOMPARE(img.size(), QSize(64, 48));
    const QRgb c = img.pixel(32, 24);
    QCOMPARE(samples::numberOf(qRed(c), qGreen(c)), 100);

    // An existing file is left as it is.
    emit w.control.emitFrameStepUp();
    QTRY_COMPARE(shown(*w), 101);
    QFile f(first);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    QVERIFY(!w->saveSnapshot(first));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    QVERIFY(w->saveSnapshot(path("shots/step.png")));
    const QRgb s = QImage(path("shots/step.png")).pixel(32, 24);
    QCOMPARE(samples::numberOf(qRed(s), qGreen(s)), 101);
}

void TestBasePlayWidget::audioOnlyMediaShowsLevels()
{
    Player w(true, QSize(360, 200));
    AudioDataStyle style;
    style.mode = 1;
    style.barWidth = 6;
    style.barGap = 2;
    style.segmentHeight = 4;
    style.segmentGap = 2;
    style.barColor = QColor(60, 220, 90);
    w->audioDataWidget()->setDataStyle(style);
    w->audioDataWidget()->setBackgroundColor(QColor(20, 20, 30));
    QVERIFY(w->openFile(path("tone.wav")));
    QVERIFY(w->player());
    QVERIFY(!w->hasStream(true));
    QVERIFY(w->hasStream(false));
    QVERIFY(w->audioDataWidget()->isVisible());
    QVERIFY(!w->videoWindow()->isVisible());
    QCOMPARE(w.control.frameButtonsDisabled, 1);
    QCOMPARE(w->audioDataWidget()->geometry(), QRect(20, 30, 320, 140));

    // While playing, sound blocks reach the level display; the bars are grabbed as they are drawn.
    QImage grabbed;
    int loudBars = 0;
    connect(w.widget.get(), &QBasePlayWidget::emitAudioData, this, [&](unsigned char *block, int rate) {
        if (!block || !grabbed.isNull())
            return;
        QCOMPARE(rate, 44100);
        for (int b : w->audioDataWidget()->bars())
            loudBars += b > 0;
        grabbed = w->grab().toImage();
    });
    emit w.control.emitPlay();
    QTRY_VERIFY_WITH_TIMEOUT(!grabbed.isNull(), 5000);
    grabbed.save("/tmp/player_shots/audio_only.png");
    QVERIFY2(loudBars > 30, qPrintable(QString::number(loudBars)));
    // Lit segments rise from the bottom of the display.
    const QColor bottom = grabbed.pixelColor(20 + 3, 30 + 140 - 2);
    QVERIFY2(bottom.green() > 150, qPrintable(bottom.name()));

    // Pausing clears the display.
    int cleared = 0;
    connect(w.widget.get(), &QBasePlayWidget::emitAudioData, this, [&](unsigned char *block) { cleared += !block; });
    emit w.control.emitPause();
    QCOMPARE(cleared, 1);
    QVERIFY(!w->audioDataWidget()->hasData());
}

void TestBasePlayWidget::opensInTheBackground()
{
    Player w;
    QSignalSpy started(w.widget.get(), &QBasePlayWidget::emitPlayerOpenStart);
    QSignalSpy finished(w.widget.get(), &QBasePlayWidget::emitPlayerOpenFinish);
    QVERIFY(w->opener()->startOpen(path("numbered.mp4"), 0, 0, 0));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(started.count(), 1);
    QCOMPARE(w.control.openStarts, 1);
    QCOMPARE(w.control.openFinishes, 1);
    QVERIFY(w->player());
    QCOMPARE(w->opener()->result(), nullptr); // the widget took it over
    QTRY_COMPARE(shown(*w), 0);
    QCOMPARE(qobject_cast<QBaseVideoWindow *>(w->videoWindow())->renderRect(), QRect(0, 0, 400, 300));

    // An unreadable file: no player, nothing left behind.
    const int live = vlEngineLiveHandles(0);
    QPlayerOpenThread opener;
    QSignalSpy done(&opener, &QPlayerOpenThread::emitFinishOpen);
    opener.startOpen(path("missing.mp4"), 0, 0, 0);
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(opener.result(), nullptr);
    QCOMPARE(vlEngineLiveHandles(0), live);
    // An opener that goes while it opens (or before anybody took its player) leaves nothing behind.
    for (int i = 0; i < 3; ++i) {
        auto *dropped = new QPlayerOpenThread;
        dropped->startOpen(path("numbered.mp4"), 0, 0, 0);
        if (i == 1)
            dropped->wait();
        delete dropped;
        QCOMPARE(vlEngineLiveHandles(0), live);
    }
}

void TestBasePlayWidget::windowsOutliveNoPlayer()
{
    // A player built elsewhere keeps living after the widget goes: it must not draw into the widget's
    // windows any more.
    vl_handle stream = vlStreamOpenFile(path("numbered.mp4").toUtf8().constData(), 0);
    vl_handle p = vlPlayerCreate(VL_PLAYER_FILE);
    QCOMPARE(vlPlayerOpenStream(p, stream, 0, 0, nullptr, 0), 1);
    vlStreamRelease(stream);

    QPointer<RecordingWindow> external = new RecordingWindow;
    {
        Player w;
        w->setVideoWindow(external);
        QCOMPARE(w->videoWindow(), external.data());
        w->attachPlayer(p, 50 * kFrame);
        QTRY_COMPARE(w.control.labelPosition, qulonglong(50 * kFrame));
        QCOMPARE(w.control.percent, 25.0);
        QTRY_VERIFY(!external->renderSurface()->currentFrame().isNull());

        // Frame callbacks hand packed frames to the window.
        w->registerFrameCallbacks();
        QVERIFY(w->seekTo(60 * kFrame));
        QTRY_VERIFY([&] { std::lock_guard<std::mutex> lk(external->lock); return external->number == 60; }());
        std::lock_guard<std::mutex> lk(external->lock);
        QCOMPARE(external->size, QSize(64, 48));
    }
    // The supplied window was not deleted with the widget.
    QVERIFY(!external.isNull());
    const int frames = external->frames;
    // The player goes on without the widget's windows and callbacks.
    QCOMPARE(vlPlayerSeek(p, 100 * kFrame), 1);
    QCOMPARE(vlPlayerStep(p, 1), 1);
    QTest::qWait(100);
    QCOMPARE(external->frames, frames);
    vlPlayerRelease(p);
    delete external;
}

void TestBasePlayWidget::cleanupTestCase()
{
    QCOMPARE(vlEngineLiveHandles(VL_KIND_PLAYER), 0);
    QCOMPARE(vlEngineLiveHandles(VL_KIND_PICTURE), 0);
    QCOMPARE(vlEngineLiveHandles(VL_KIND_STREAM), 0);
}

// A still picture is redrawn while something happens in the program, and not at all once it is left alone; input
// and queued signals (how other threads report) bring the redraw back. While playing there is none.
void TestBasePlayWidget::stillPictureRedrawRests()
{
    TestPlayControl control;
    CountingPlayWidget w(nullptr, true);
    w.setPlayControl(&control);
    w.resize(420, 320);
    w.show();
    QVERIFY(w.openFile(path("numbered.mp4")));
    QTRY_COMPARE(shown(w), 0);
    QVERIFY(w.redrawing());
    QTRY_VERIFY_WITH_TIMEOUT(!w.redrawing(), 15000);
    const int rested = w.redraws;
    QVERIFY(rested > 0);
    QTest::qWait(300);
    QCOMPARE(w.redraws, rested);

    QTest::keyClick(&w, Qt::Key_A);
    QVERIFY(w.redrawing());
    QTRY_VERIFY(w.redraws > rested);
    QTRY_VERIFY_WITH_TIMEOUT(!w.redrawing(), 15000);

    // A signal from another thread brings a few redraws, and the rest comes back soon.
    QObject receiver;
    bool delivered = false;
    const int beforeSignal = w.redraws;
    std::thread([&] { QMetaObject::invokeMethod(&receiver, [&] { delivered = true; }, Qt::QueuedConnection); }).join();
    QTRY_VERIFY(delivered);
    QTRY_VERIFY(w.redraws > beforeSignal);
    QTRY_VERIFY_WITH_TIMEOUT(!w.redrawing(), 5000);

    emit control.emitPlay();
    QVERIFY(!w.redrawing());
    QTest::keyClick(&w, Qt::Key_A);
    QVERIFY(!w.redrawing());
    emit control.emitPause();
    QVERIFY(w.redrawing());
}

// A composition whose clip the program draws into itself (the render hook, as for clips with motions) is drawn anew on
// every redraw. Its own pictures reaching the screen must not keep the redraw going; input still brings it back.
void TestBasePlayWidget::pictureDrawnByTheProgramRests()
{
    static std::atomic<int> hooks{0};
    vl_handle c = vlPlayerCreate(VL_PLAYER_TIMELINE_PREVIEW);
    vlCompSetCanvas(c, 64, 48);
    vlCompSetFrameRate(c, 25, 1);
    vlCompSetVideoNodeCount(c, 1);
    vl_handle clip = vlCompVideoNode(c, 0);
    vlNodeSetImageFile(clip, path("still.png").toUtf8().constData());
    vlNodeSetWindow(clip, 0, 2000000);
    int user = 0;
    vlNodeBindUser(clip, &user);
    vlCompSetRenderHook(c, [](void *, vl_handle, void *, vl_handle) { return ++hooks, 1; }, nullptr);

    TestPlayControl control;
    CountingPlayWidget w(nullptr, true);
    w.setPlayControl(&control);
    w.resize(420, 320);
    w.show();
    w.attachPlayer(c, 0);
    vlPlayerRelease(c);
    QTRY_VERIFY(!surfaceImage(w).isNull());
    QVERIFY(qRed(surfaceImage(w).pixel(32, 24)) > 240); // the red picture
    QVERIFY(hooks > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!w.redrawing(), 10000);
    const int drawn = hooks;
    QTest::qWait(300);
    QCOMPARE(int(hooks), drawn);

    QTest::keyClick(&w, Qt::Key_A);
    QTRY_VERIFY(hooks > drawn);
    QTRY_VERIFY_WITH_TIMEOUT(!w.redrawing(), 10000);

    // A worker's queued signal brings the picture again for a few ticks, then the redraw rests.
    for (int i = 0; i < 3; ++i) {
        QObject receiver;
        bool delivered = false;
        const int before = hooks;
        std::thread([&] { QMetaObject::invokeMethod(&receiver, [&] { delivered = true; }, Qt::QueuedConnection); })
            .join();
        QTRY_VERIFY(delivered);
        QTRY_VERIFY_WITH_TIMEOUT(hooks > before && !w.redrawing(), 5000);
        QVERIFY2(hooks - before >= 1 && hooks - before <= 4, qPrintable(QString::number(hooks - before)));
    }
}

QTEST_MAIN(TestBasePlayWidget)
#include "tst_base_play_widget.moc"
