// The audio painter on grabs of the work-area timeline: volume line, fade
// envelopes and handles, and waveforms decoded through the engine from
// tones made with ffmpeg, following volume and fades.

#include "EngineWaveform.h"
#include "PainterFixture.h"

#include "../../vidloom/MediaSamples.h"

#include "timeline/model/QTrackManager.h"

#include <QTemporaryDir>

namespace {

const QColor kWave(53, 167, 149);
const QColor kLine(137, 201, 186);
const QColor kHandleFill(205, 205, 205);

// Rows from the bottom of the area up to the topmost waveform pixel of column x.
int waveHeight(const QImage &image, int x, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        if (near(image.pixelColor(x, y), kWave, 3))
            return area.bottom() - y + 1;
    return 0;
}

} // namespace

class TestAudioPainter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void volumeLine_data();
    void volumeLine();
    void fadeShapesAndHandlesStayInTheAudioArea();
    void fadeTintFollowsEachChange_data();
    void fadeTintFollowsEachChange();
    void mutedClipShowsNoTint();
    void switchedOffPainterDrawsNothing();
    void missingHandleImageKeepsThePentagons();
    void waveformFollowsVolume_data();
    void waveformFollowsVolume();
    void waveformFollowsFades();
    void waveformRedrawnAtTheSameSizeFollowsEachStep();
    void scrolledClipDrawsFromItsFirstVisiblePixel();
    void narrowerOutlineInTheKeptImageIsTheFreshOne();
    void zeroLengthFadeOutAttenuatesNothing();

private:
    QString tone(double amplitude) const { return m_dir.filePath(QStringLiteral("tone%1.wav").arg(int(amplitude * 100))); }
    // A scene whose audio clips decode the given file; waits until the clip's points are in.
    QImage settledGrab(PainterScene &scene, QMediaBlockChunk *clip);

    QTemporaryDir m_dir;
};

void TestAudioPainter::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(0);
    // Steady 1 kHz tones; at 8 kHz every other sample is a peak.
    for (double amplitude : {0.4, 0.8})
        QVERIFY(samples::make(tone(amplitude),
                              {"-f", "lavfi", "-i", QStringLiteral("aevalsrc=%1*sin(2*PI*1000*t):s=8000:d=6").arg(amplitude),
                               "-c:a", "pcm_s16le"}));
}

QImage TestAudioPainter::settledGrab(PainterScene &scene, QMediaBlockChunk *clip)
{
    scene.grab(); // asks for the visible range
    QBaseAudioRefreshObject *wave = clip->audioController()->audioRefreshObject();
    auto settled = [wave] {
        return !wave->isRunning() && wave->pointCount() > 0 && wave->computedCount() == wave->pointCount();
    };
    // A repaint that changed the request starts over: settle twice.
    for (int round = 0; round < 2; ++round) {
        if (!wave || !QTest::qWaitFor(settled, 20000))
            return QImage();
        scene.grab();
    }
    return scene.grab();
}

void TestAudioPainter::volumeLine_data()
{
    QTest::addColumn<double>("volume");
    QTest::newRow("silent: last row one above the band's bottom") << 0.0;
    QTest::newRow("100 %") << 0.5;
    QTest::newRow("200 %: top of the band") << 1.0;
}

void TestAudioPainter::volumeLine()
{
    QFETCH(double, volume);
    PainterScene scene;
    QMediaBlockChunk *clip = scene.add(S, 2 * S, TLMediaAudio);
    clip->audioController()->setVolume(volume);
    const QImage image = scene.grab();
    const QRect c = scene.clipRect(clip);
    const QRect band = scene.blocks->audioDelegate()->volumeLineRect(scene.blocks->audioDelegate()->audioRect(c, clip));
    QCOMPARE(band.top(), c.top() + qMin(15, int(0.1 * c.height())));
    QVector<int> rows;
    for (int y = c.top(); y <= c.bottom(); ++y)
        if (near(image.pixelColor(c.center().x(), y), kLine))
            rows << y;
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1], rows[0] + 1);
    const int travel = band.bottom() - band.top() - 2;
    if (volume == 1.0)
        QCOMPARE(rows[0], band.top());
    else if (volume == 0.0)
        QCOMPARE(rows[1], band.bottom() - 1);
    else
        QCOMPARE(rows[0], band.top() + travel / 2);
}

void TestAudioPainter::fadeShapesAndHandlesStayInTheAudioArea()
{
    PainterScene scene;
    QMediaBlockChunk *clip = scene.add(S, 2 * S, TLMediaVideo);
    const QRect c = scene.clipRect(clip);
    QTLAudioDelegate *painter = scene.blocks->audioDelegate();
    const QRect area = painter->audioRect(c, clip);
    QVERIFY(area.top() > c.top() + 20); // the lower part of a picture clip
    const QImage plain = scene.grab();

    // Fade-out of half a second: the faded-out corner (above the ramp) is tinted, cut at the area.
    clip->audioController()->setFadeOut(S / 2);
    const QImage faded = scene.grab();
    QVERIFY(area.contains(changedArea(plain, faded)));
    QVERIFY(faded.pixel(area.right() - 2, area.top() + 2) != plain.pixel(area.right() - 2, area.top() + 2));
    QCOMPARE(faded.pixel(area.right() - 60, area.top() + 2), plain.pixel(area.right() - 60, area.top() + 2));
    QCOMPARE(faded.pixel(area.right() - 30, area.bottom() - 2), plain.pixel(area.right() - 30, area.bottom() - 2));

    // Handles while the mouse is over the clip: the fade-in handle sits on the
    // clip's left edge and is cut there, the fade-out handle at the ramp's top.
    clip->audioController()->setFadeHandlesShown(true);
    const QImage hovered = scene.grab();
    const QRect handles = changedArea(faded, hovered);
    QVERIFY(!handles.isEmpty());
    QVERIFY(area.contains(handles));
    QVERIFY(handles.left() >= area.left() && handles.left() < area.left() + painter->handleWidth() / 2);
    QCOMPARE(handles.top(), area.top() + 1);
    QVERIFY(handles.bottom() <= area.top() + painter->handleHeight());
    const int outX = c.left() + 150;
    QVERIFY(handles.right() >= outX && handles.right() < outX + painter->handleWidth());
    QVERIFY(!changedRows(hovered, faded, outX, area.top(), area.bottom()).isEmpty());
    QVERIFY(changedRows(hovered, faded, c.center().x(), c.top(), c.bottom()).isEmpty());
}

void TestAudioPainter::fadeTintFollowsEachChange_data()
{
    QTest::addColumn<bool>("fill");
    QTest::addColumn<qint64>("fadeIn");
    QTest::addColumn<qint64>("fadeOut");
    for (bool fill : {true, false}) {
        const char *mode = fill ? "filled" : "corners";
        QTest::addRow("%s, fade-in only", mode) << fill << S / 2 << qint64(0);
        QTest::addRow("%s, fade-out only", mode) << fill << qint64(0) << S / 3;
        QTest::addRow("%s, both", mode) << fill << S / 4 << S / 2;
        QTest::addRow("%s, ramps meeting", mode) << fill << S << S;
        QTest::addRow("%s, ramps crossing", mode) << fill << 3 * S / 2 << 3 * S / 2;
    }
}

// A clip painted with other fades before (so with images kept from them)
// shows the same pixels as a clip painted with these fades from the start,
// next to a clip of the same size whose fades differ.
void TestAudioPainter::fadeTintFollowsEachChange()
{
    QFETCH(bool, fill);
    QFETCH(qint64, fadeIn);
    QFETCH(qint64, fadeOut);
    auto makeScene = [fill](PainterScene &scene) {
        QTLAudioDrawInfo info = scene.blocks->audioDelegate()->drawInfo();
        info.fillFades = fill;
        scene.blocks->audioDelegate()->setDrawInfo(info);
        QMediaBlockChunk *other = scene.add(3 * S, 2 * S, TLMediaVideo);
        other->audioController()->setFadeIn(S / 3);
        other->audioController()->setFadeOut(S / 3);
        return scene.add(S / 2, 2 * S, TLMediaVideo);
    };
    PainterScene fresh;
    QMediaBlockChunk *freshClip = makeScene(fresh);
    const QImage plain = fresh.grab();
    freshClip->audioController()->setFadeIn(fadeIn);
    freshClip->audioController()->setFadeOut(fadeOut);
    const QImage expected = fresh.grab();
    const QRect c = fresh.clipRect(freshClip);
    QVERIFY(!changedArea(plain, expected).isEmpty());
    QVERIFY(c.contains(changedArea(plain, expected)));

    PainterScene reused;
    QMediaBlockChunk *clip = makeScene(reused);
    for (qint64 in : {S / 3, fadeIn}) {
        for (qint64 out : {S / 3, fadeOut}) {
            clip->audioController()->setFadeIn(in);
            clip->audioController()->setFadeOut(out);
            reused.grab();
        }
    }
    QCOMPARE(reused.grab(), expected);
}

void TestAudioPainter::mutedClipShowsNoTint()
{
    PainterScene scene;
    QMediaBlockChunk *clip = scene.add(S, 2 * S, TLMediaVideo);
    const QImage plain = scene.grab();
    clip->audioController()->setFadeIn(S / 2);
    clip->audioController()->setFadeOut(S / 2);
    const QImage tinted = scene.grab();
    QVERIFY(tinted != plain);
    clip->audioController()->setMuted(true);
    const QImage muted = scene.grab();
    QVERIFY(muted != tinted);
    // Muted, the fades change nothing.
    clip->audioController()->setFadeIn(0);
    clip->audioController()->setFadeOut(0);
    QCOMPARE(scene.grab(), muted);
}

void TestAudioPainter::switchedOffPainterDrawsNothing()
{
    PainterScene scene;
    QMediaBlockChunk *clip = scene.add(S, 2 * S, TLMediaAudio);
    scene.blocks->audioDelegate()->setEnabled(false);
    clip->setHaveAudioEnable(false);
    const QImage without = scene.grab();
    clip->setHaveAudioEnable(true);
    clip->audioController()->setVolume(1.0);
    clip->audioController()->setFadeIn(S);
    clip->audioController()->setFadeHandlesShown(true);
    QCOMPARE(scene.grab(), without);
    scene.blocks->audioDelegate()->setEnabled(true);
    QVERIFY(scene.grab() != without);
}

void TestAudioPainter::missingHandleImageKeepsThePentagons()
{
    // The combined-clip editor's timeline sets no handle image.
    QGMTimeLineWgt *timeline = makeTimeline(TimelineOwner::CombinedEditor);
    timeline->timelineInfo()->setPixelsPerSecond(100);
    QTLAudioDelegate *painter = timeline->trackView()->trackDelegate()->blockDelegate()->audioDelegate();
    painter->setEnabled(true);
    painter->setHandleImage(QStringLiteral("/nonexistent/btn_fade.png"));
    QCOMPARE(painter->handleWidth(), 10);
    QCOMPARE(painter->handleHeight(), 10);
    QMediaBlockChunk *clip = dropClip(timeline, timeline->trackAtRow(2), S, 2 * S, TLMediaAudio);
    clip->audioController()->setFadeIn(S / 2);
    clip->audioController()->setFadeHandlesShown(true);
    const QImage image = timeline->trackView()->viewport()->grab().toImage();
    const QRect row = timeline->trackView()->visualRect(timeline->trackView()->model()->index(2, 0));
    const int x = 150;
    const int y1 = row.top() + 2;
    // Square part 9 px wide, then the point 10 px below the top.
    QVERIFY(near(image.pixelColor(x - 3, y1 + 3), kHandleFill, 12));
    QVERIFY(near(image.pixelColor(x + 3, y1 + 3), kHandleFill, 12));
    QVERIFY(near(image.pixelColor(x, y1 + 8), kHandleFill, 40));
    QVERIFY(!near(image.pixelColor(x - 3, y1 + 9), kHandleFill, 40));
    QVERIFY(!near(image.pixelColor(x, y1 + 12), kHandleFill, 40));
    delete timeline;
}

void TestAudioPainter::waveformFollowsVolume_data()
{
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<double>("volume");
    QTest::addColumn<double>("height"); // part of the area
    QTest::newRow("100 %: the sound's own level") << 0.4 << 0.5 << 0.4;
    QTest::newRow("200 %") << 0.4 << 1.0 << 0.8;
    QTest::newRow("50 %") << 0.8 << 0.25 << 0.4;
    QTest::newRow("200 % of a loud tone: clipped at full height") << 0.8 << 1.0 << 1.0;
}

void TestAudioPainter::waveformFollowsVolume()
{
    QFETCH(double, amplitude);
    QFETCH(double, volume);
    QFETCH(double, height);
    PainterScene scene;
    scene.timeline->trackManager(false)->mediaDataRefresh()->setCreator(new EngineWaveformCreator(tone(amplitude)), true);
    QMediaBlockChunk *clip = scene.add(S, 3 * S, TLMediaAudio);
    clip->audioController()->setVolume(volume);
    const QImage image = settledGrab(scene, clip);
    QVERIFY(!image.isNull());
    const QRect c = scene.clipRect(clip);
    for (int x : {c.left() + 60, c.left() + 150, c.left() + 250}) {
        const int h = waveHeight(image, x, c);
        QVERIFY2(qAbs(h - int(c.height() * height)) <= 2,
                 qPrintable(QStringLiteral("x %1: %2 rows of %3").arg(x).arg(h).arg(c.height())));
    }
    // Nothing above the area: the clipped wave stops at its top.
    QCOMPARE(countColour(image, QRect(c.left(), 0, c.width(), c.top()), kWave, 3), 0);
}

void TestAudioPainter::waveformFollowsFades()
{
    PainterScene scene;
    scene.timeline->trackManager(false)->mediaDataRefresh()->setCreator(new EngineWaveformCreator(tone(0.8)), true);
    QMediaBlockChunk *clip = scene.add(S, 3 * S, TLMediaVideo);
    clip->audioController()->setFadeIn(S);
    clip->audioController()->setFadeOut(S);
    const QImage image = settledGrab(scene, clip);
    QVERIFY(!image.isNull());
    const QRect c = scene.clipRect(clip);
    // The picture clip's waveform takes the lower 40 %.
    const QRect wave(QPoint(c.left(), c.bottom() - int(c.height() * 0.4) + 1), c.bottomRight());
    const int full = waveHeight(image, c.left() + 150, wave);
    QVERIFY2(qAbs(full - int(wave.height() * 0.8)) <= 2, qPrintable(QString::number(full)));
    // Half way into each ramp: half the height; at the clip's first pixel nothing.
    QVERIFY(qAbs(waveHeight(image, c.left() + 50, wave) - int(wave.height() * 0.4)) <= 2);
    QVERIFY(qAbs(waveHeight(image, c.left() + 250, wave) - int(wave.height() * 0.4)) <= 2);
    QVERIFY(waveHeight(image, c.left() + 1, wave) <= 2);
}

void TestAudioPainter::waveformRedrawnAtTheSameSizeFollowsEachStep()
{
    // One clip, its volume stepped down and up again: each outline is drawn into the image the clip keeps,
    // which must show the new outline alone (a lower wave over an uncleared taller one would not).
    PainterScene scene;
    scene.timeline->trackManager(false)->mediaDataRefresh()->setCreator(new EngineWaveformCreator(tone(0.4)), true);
    QMediaBlockChunk *clip = scene.add(S, 3 * S, TLMediaAudio);
    for (double volume : {1.0, 0.5, 0.25, 1.0}) {
        clip->audioController()->setVolume(volume);
        const QImage image = settledGrab(scene, clip);
        QVERIFY(!image.isNull());
        const QRect c = scene.clipRect(clip);
        const int h = waveHeight(image, c.left() + 150, c);
        QVERIFY2(qAbs(h - int(c.height() * 0.8 * volume)) <= 2,
                 qPrintable(QStringLiteral("volume %1: %2 rows of %3").arg(volume).arg(h).arg(c.height())));
    }
}

void TestAudioPainter::scrolledClipDrawsFromItsFirstVisiblePixel()
{
    PainterScene scene;
    scene.timeline->trackManager(false)->mediaDataRefresh()->setCreator(new EngineWaveformCreator(tone(0.8)), true);
    QMediaBlockChunk *clip = scene.add(0, 4 * S, TLMediaAudio);
    clip->setTrimLeft(S / 2);
    clip->setFileDuration(4 * S + S / 2); // no speed change, no speed strip
    clip->audioController()->setFadeIn(2 * S);
    scene.scrollTo(100);
    const QImage image = settledGrab(scene, clip);
    QVERIFY(!image.isNull());
    const QRect c = scene.clipRect(clip);
    QCOMPARE(c.left(), -100);
    // Only the visible part is asked for, in source time.
    QBaseAudioRefreshObject *wave = clip->audioController()->audioRefreshObject();
    QCOMPARE(wave->rangeFrom(), S + S / 2);
    QCOMPARE(int(wave->pointCount()), c.right());
    // Drawn from the view's edge, where the fade-in is half way: 0.25 of 200 % of 0.8.
    const QRect visible(QPoint(0, c.top()), c.bottomRight());
    QVERIFY(qAbs(waveHeight(image, 0, visible) - int(c.height() * 0.4)) <= 2);
    QVERIFY(qAbs(waveHeight(image, 100, visible) - int(c.height() * 0.8)) <= 2);
}

void TestAudioPainter::narrowerOutlineInTheKeptImageIsTheFreshOne()
{
    // Seen whole, then scrolled part of the way out: the narrower outline is drawn into the wider image the clip
    // kept, and must give the pixels a view that never saw the clip whole gives.
    auto makeScene = [this](PainterScene &scene) {
        scene.timeline->trackManager(false)->mediaDataRefresh()->setCreator(new EngineWaveformCreator(tone(0.8)), true);
        QMediaBlockChunk *clip = scene.add(0, 4 * S, TLMediaAudio);
        clip->audioController()->setFadeIn(3 * S);
        return clip;
    };
    PainterScene seen;
    QMediaBlockChunk *seenClip = makeScene(seen);
    QVERIFY(!settledGrab(seen, seenClip).isNull());
    seen.scrollTo(150);
    const QImage reused = settledGrab(seen, seenClip);
    PainterScene fresh;
    QMediaBlockChunk *freshClip = makeScene(fresh);
    fresh.scrollTo(150);
    const QImage expected = settledGrab(fresh, freshClip);
    QVERIFY(!reused.isNull() && !expected.isNull());
    const QRect c = seen.clipRect(seenClip);
    QCOMPARE(c, fresh.clipRect(freshClip));
    QCOMPARE(c.left(), -150);
    const QRect visible = QRect(QPoint(0, c.top()), c.bottomRight()).intersected(reused.rect());
    QVERIFY(visible.width() > 100);
    QCOMPARE(reused.copy(visible), expected.copy(visible));
}

void TestAudioPainter::zeroLengthFadeOutAttenuatesNothing()
{
    // 1 ms at 100 px/s is painted 3 px wide: its pixels lie past the fade-out
    // start of a fade-out of no length, where the ramp would divide 0 by 0.
    PainterScene scene;
    scene.timeline->trackManager(false)->mediaDataRefresh()->setCreator(new EngineWaveformCreator(tone(0.4)), true);
    QMediaBlockChunk *clip = scene.add(S, 1000, TLMediaAudio);
    clip->audioController()->setMuted(true); // no fade tint over the 3 px
    const QImage image = settledGrab(scene, clip);
    QVERIFY(!image.isNull());
    const QRect c = scene.clipRect(clip);
    QCOMPARE(c.width(), 3);
    QVERIFY(qAbs(waveHeight(image, c.left() + 1, c) - int(c.height() * 0.4)) <= 2);
    // No stray wave anywhere else.
    QCOMPARE(countColour(image, image.rect(), kWave, 3), countColour(image, c, kWave, 3));
}

QTEST_MAIN(TestAudioPainter)
#include "tst_audio_painter.moc"
