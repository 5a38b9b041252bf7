// Narrow clips are drawn from whole pictures the clip painter keeps: the
// pictures must give exactly the pixels of drawing every layer, and a change
// to anything a picture was made from must show on the next paint.

#include "ThreeRows.h"

#include "../model/SyntheticWaveform.h"
#include "timeline/model/QBaseMediaDataController.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMediaDataRefresh.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/model/QTLSpeedRateController.h"

#include <QLinearGradient>
#include <QPainter>
#include <QtTest>

#include <memory>

namespace {

} // namespace

class tst_clip_pictures : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void picturesGiveTheLayersPixels_data();
    void picturesGiveTheLayersPixels();
    void changeShowsOnAKeptPicture_data();
    void changeShowsOnAKeptPicture();

private:
    QTrackBlockDelegate *blocks() const { return m_timeline->trackDelegate()->blockDelegate(); }
    QImage grabView() { return m_timeline->trackView()->viewport()->grab().toImage(); }
    // The view drawn layer by layer, as without the pictures.
    QImage grabDirect()
    {
        blocks()->clipPictures().setEnabled(false);
        const QImage image = grabView();
        blocks()->clipPictures().setEnabled(true);
        return image;
    }
    void fitZoom(double extraSeconds) { ::fitZoom(m_timeline.get(), extraSeconds); }
    void settle();

    std::unique_ptr<QGMTimeLineWgt> m_timeline;
    QList<QMediaBlockChunk *> m_clips; // video, audio, text in turn
};

void tst_clip_pictures::init()
{
    m_timeline.reset(makeTimeline(TimelineOwner::WorkArea, QSize(900, 300)));
    QTrackManager *manager = m_timeline->trackManager(false);
    manager->mediaDataRefresh()->setCreator(new SyntheticCreator, true);
    m_clips = buildThreeRows(m_timeline.get(), false);
    fitZoom(0);
    settle();
}

// The waveforms are computed on other threads, and a paint at a new width or volume asks for them again: drawn
// until no clip's waveform is being computed after a paint and the picture stops changing.
void tst_clip_pictures::settle()
{
    QVERIFY(settlePaints(m_clips, [&] { return grabDirect(); }));
}

void tst_clip_pictures::cleanup()
{
    m_timeline.reset();
    m_clips.clear();
}

void tst_clip_pictures::picturesGiveTheLayersPixels_data()
{
    QTest::addColumn<double>("extraSeconds");
    // Clips of about 25 px, and of about 8 px (thumbnail, marks and items cut at the clip's edges).
    QTest::newRow("narrow") << 0.0;
    QTest::newRow("narrower") << 200.0;
}

void tst_clip_pictures::picturesGiveTheLayersPixels()
{
    QFETCH(double, extraSeconds);
    fitZoom(extraSeconds);
    settle();
    // A selected clip of each kind, and a selected keyframe.
    m_clips[3]->setCheckState(2);
    m_clips[4]->setCheckState(2);
    m_clips[5]->setCheckState(2);
    m_clips[6]->keyframeController()->keyframeAt(1)->setCheckState(2);
    const QImage direct = grabDirect();
    blocks()->clipPictures().clear();
    const QImage first = grabView();
    const int kept = blocks()->clipPictures().count();
    // Clips of a kind, size and state share a picture: at least one of each kind, selected or not.
    QVERIFY2(kept >= 6, qPrintable(QString::number(kept)));
    QVERIFY(first == direct);
    // Drawn from the kept pictures, nothing new made.
    const QImage second = grabView();

    QCOMPARE(blocks()->clipPictures().count(), kept);
    QVERIFY(second == direct);
}

void tst_clip_pictures::changeShowsOnAKeptPicture_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("clip selected") << "select";
    QTest::newRow("keyframe selected") << "keyframe";
    QTest::newRow("body colour") << "colour";
    QTest::newRow("fade in longer") << "fade";
    QTest::newRow("volume") << "volume";
    QTest::newRow("one pixel wider") << "width";
    QTest::newRow("no closing item") << "tail";
}

void tst_clip_pictures::changeShowsOnAKeptPicture()
{
    QFETCH(QString, change);
    const QImage before = grabView();
    QVERIFY(blocks()->clipPictures().count() > 0);
    QMediaBlockChunk *video = m_clips[9];
    QMediaBlockChunk *audio = m_clips[10];
    QMediaBlockChunk *text = m_clips[11];
    if (change == "select") {
        video->setCheckState(2);
    } else if (change == "keyframe") {
        video->keyframeController()->keyframeAt(2)->setCheckState(2);
    } else if (change == "colour") {
        QPalette pal = blocks()->palette();
        pal.setColor(QPalette::Active, QPalette::Window, QColor(90, 40, 40));
        blocks()->setPalette(pal);
    } else if (change == "fade") {
        audio->audioController()->setFadeIn(2 * S);
    } else if (change == "volume") {
        audio->audioController()->setVolume(0.3);
    } else if (change == "width") {
        QGMTLRecordingOff off(m_timeline->undoManager());
        text->setDuration(text->duration() + 150000);
    } else if (change == "tail") {
        // Taken off the clip, the item is the caller's to delete.
        QEffectHeadTailChunk *tail = text->effectController()->headTailChunk(false);
        text->effectController()->removeHeadTailChunk(tail);
        delete tail;
    }
    settle();
    const QImage after = grabView();
    const QImage direct = grabDirect();
    // The change shows, and the kept pictures draw it as the layers do.
    QVERIFY(direct != before);
    QVERIFY(after == direct);
}

QTEST_MAIN(tst_clip_pictures)
#include "tst_clip_pictures.moc"
