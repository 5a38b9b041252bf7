// The track view's quicker ways of painting (clips it keeps no picture of
// painted without being recorded first, waveform requests handed to the
// workers once a paint is done) must give the pixels of the plain path: every
// layer of every clip drawn in turn. A project of narrow and normal clips with
// every item painter at work is painted both ways, at several zooms and in
// several states, and the pictures compared pixel for pixel.

#include "ViewFixture.h"
#include "tests/support/ClipItems.h"

#include "../model/SyntheticWaveform.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "timeline/view/QTLMotionDelegate.h"

#include <QtTest>

#include <memory>

class tst_paint_paths : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void quickPathsGivePlainPixels_data();
    void quickPathsGivePlainPixels();

private:
    QTrackBlockDelegate *blocks() const { return m_timeline->trackDelegate()->blockDelegate(); }
    QImage grabView() { return m_timeline->trackView()->viewport()->grab().toImage(); }
    // Every clip drawn layer by layer: no pictures, nothing remembered.
    QImage grabPlain()
    {
        QTLClipPictureCache &pictures = blocks()->clipPictures();
        pictures.setEnabled(false);
        pictures.setRemembersRefusals(false);
        const QImage image = grabView();
        pictures.setRemembersRefusals(true);
        pictures.setEnabled(true);
        return image;
    }
    void zoomTo(double seconds);
    void settle();

    std::unique_ptr<QGMTimeLineWgt> m_timeline;
    QList<QMediaBlockChunk *> m_clips;
};

void tst_paint_paths::init()
{
    m_timeline.reset(makeTimeline(TimelineOwner::WorkArea, QSize(1000, 320)));
    // The clip painter's own paths are compared here, so every clip is handed to it: the row's spans of narrow
    // clips are checked in tst_paint_spans.
    m_timeline->trackDelegate()->setQuickRows(false);
    // Nor does a paint with nothing changed come from the view's kept rows (tst_paint_spans checks those).
    m_timeline->trackView()->setKeepsFrames(false);
    blocks()->audioDelegate()->setEnabled(true);
    QTrackManager *manager = m_timeline->trackManager(false);
    manager->mediaDataRefresh()->setCreator(new SyntheticCreator, true);
    QTLTransitionManager *transitions = m_timeline->trackView()->transitionManager();
    const QImage frame = gradientThumbnail();
    const int kinds[] = {TLMediaVideo, TLMediaAudio, TLMediaText};
    // From a tenth of a second to five seconds: at one zoom clips from a pixel or two wide to a hundred.
    const qint64 lengths[] = {S / 10, 3 * S, S / 4, 5 * S, S / 2, 2 * S, S};
    m_clips.clear();
    {
        QGMTLRecordingOff off(m_timeline->undoManager());
        for (int t = 1; t < 3; ++t)
            m_timeline->appendTrack();
        int n = 0;
        for (int row = 1; row <= 3; ++row) {
            QTrackItemChunk *track = manager->trackAt(row);
            qint64 at = 0;
            QMediaBlockChunk *previous = nullptr;
            for (int i = 0; i < 40; ++i, ++n) {
                const int kind = kinds[(n + row) % 3];
                const qint64 length = lengths[(n * 3 + row) % 7];
                // Every fourth clip meets the one before it, the others leave a gap.
                const bool meets = previous && i % 4 == 0;
                if (!meets && previous)
                    at += S / 5;
                const QByteArray name = "clip " + QByteArray::number(n);
                QMediaBlockChunk *clip = dropClip(m_timeline.get(), track, at, length, kind, name.constData());
                clip->setHasAudio(kind == TLMediaAudio || (kind == TLMediaVideo && n % 2 == 0));
                if (kind == TLMediaVideo)
                    clip->setThumbnail(frame, false);
                addClipItems(clip, n);
                if (meets && length >= S && previous->duration() >= S) {
                    bridgeClips(transitions, previous, clip, frame);
                }
                at += length;
                previous = clip;
                m_clips << clip;
            }
        }
        m_timeline->ensureEmptyTrack();
    }
}

void tst_paint_paths::cleanup()
{
    m_timeline.reset();
    m_clips.clear();
}

// So many seconds over the view's width.
void tst_paint_paths::zoomTo(double seconds)
{
    QTimeTickView *ruler = m_timeline->timeTickView();
    const double width = m_timeline->horizontalScrollBar()->pageStep();
    ruler->setZoomFactor(width / seconds * ruler->referenceDuration() / 1e6 / ruler->tickSpacing());
    QCoreApplication::processEvents();
}

// The waveforms are computed on other threads: painted until the picture stops changing.
void tst_paint_paths::settle()
{
    QImage previous;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QCoreApplication::processEvents();
            const QImage now = grabPlain();
            const bool settled = now == previous;
            previous = now;
            return settled;
        }(),
        20000);
}

void tst_paint_paths::quickPathsGivePlainPixels_data()
{
    QTest::addColumn<double>("fitExtra");  // seconds added to the project's length; <0: a deep zoom
    QTest::addColumn<double>("scrollPart"); // where the view is scrolled to, as a part of the scroll range
    QTest::addColumn<QString>("state");
    QTest::newRow("fitted") << 0.0 << 0.0 << "";
    QTest::newRow("fitted, narrower") << 300.0 << 0.0 << "";
    QTest::newRow("fitted, selected and hovered") << 0.0 << 0.0 << "selected";
    QTest::newRow("fitted, narrower, selected and hovered") << 300.0 << 0.0 << "selected";
    QTest::newRow("deep") << -1.0 << 0.0 << "";
    QTest::newRow("deep, scrolled, selected and hovered") << -1.0 << 0.37 << "selected";
    QTest::newRow("fitted, hover and selection gone") << 0.0 << 0.0 << "cleared";
    QTest::newRow("fitted, then narrower") << 0.0 << 0.0 << "rezoomed";
}

void tst_paint_paths::quickPathsGivePlainPixels()
{
    QFETCH(double, fitExtra);
    QFETCH(double, scrollPart);
    QFETCH(QString, state);
    const double length = m_timeline->trackView()->maxBlockEnd() / 1e6;
    zoomTo(fitExtra < 0 ? 12.0 : length + fitExtra);
    QScrollBar *bar = m_timeline->horizontalScrollBar();
    bar->setValue(int(bar->maximum() * scrollPart));
    QTrackView *view = m_timeline->trackView();
    QTLMotionDelegate *motions = blocks()->motionDelegate();
    auto select = [&](bool on) {
        for (int i = 0; i < m_clips.size(); i += 7)
            m_clips[i]->setCheckState(on ? 2 : 0);
        QMediaBlockChunk *withMotion = nullptr;
        QMediaBlockChunk *withKeyframes = nullptr;
        for (QMediaBlockChunk *clip : m_clips) {
            if (clip->mediaType() == TLMediaText && !withMotion)
                withMotion = clip;
            if (clip->mediaType() == TLMediaVideo && !withKeyframes)
                withKeyframes = clip;
        }
        withKeyframes->keyframeController()->keyframeAt(1)->setCheckState(on ? 2 : 0);
        motions->setHoverClip(on ? withMotion : nullptr);
        view->setHoverItem(on ? m_clips[8] : nullptr);
    };
    if (state != "")
        select(true);
    settle();
    const QImage plain = grabPlain();
    // The first paint finds what it cannot keep, the second paints those clips without recording them.
    const QImage first = grabView();
    const QImage second = grabView();
    QVERIFY(first == plain);
    QVERIFY(second == plain);
    // Some clips were refused: the second paint took the remembered path.
    const int refused = blocks()->clipPictures().refusedCount();
    QVERIFY2(refused > 0, qPrintable(QString::number(refused)));
    if (state == "cleared" || state == "rezoomed") {
        // What was kept or refused before the change is painted as it is now (the plain paint, which forgets all,
        // comes after).
        if (state == "cleared")
            select(false);
        else
            zoomTo(length + 150);
        QCoreApplication::processEvents();
        const QImage after = grabView();
        const QImage again = grabView();
        const QImage now = grabPlain();
        QVERIFY(now != plain);
        QVERIFY(after == now);
        QVERIFY(again == now);
    }
}

QTEST_MAIN(tst_paint_paths)
#include "tst_paint_paths.moc"
