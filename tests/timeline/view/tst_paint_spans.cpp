// The row painter's shortcuts: a row's visible clips found by a search in its
// start order, and clips a few pixels wide painted as fills instead of through
// the clip painter. A project of narrow and normal clips with every item
// painter at work, at fitted and deep zooms and in several states, is painted
// with the shortcuts and without them (every clip placed and painted in full,
// as before): every pixel outside the narrow clips must match, and each narrow
// clip must show its kind colour inside its border (beside its waveform, which
// still shows). Narrow clips selected or dragged keep their full look. The
// rows are painted anew whenever the view is asked to be.

#include "ViewFixture.h"
#include "tests/support/ClipItems.h"

#include "../model/SyntheticWaveform.h"
#include "timeline/model/QMediaDataRefresh.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "timeline/view/QTLMotionDelegate.h"
#include "widgets/QGMScrollBar.h"

#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// Paints a widget receives.
class PaintCount : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// A scroll bar that paints nothing of itself.
class ClearBar : public QScrollBar
{
protected:
    void paintEvent(QPaintEvent *) override {}
};

// An audio painter of its own: the narrow clips' sound goes through its waveform.
class BarAudio : public QTLAudioDelegate
{
public:
    bool drawWaveform(QPainter *painter, const QRect &clipRect, QMediaBlockChunk *) override
    {
        painter->fillRect(clipRect, QColor(200, 30, 40));
        return true;
    }
};

} // namespace

class tst_paint_spans : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void shortcutsKeepThePicture_data();
    void shortcutsKeepThePicture();
    void backgroundLeftOutOnlyUnderCoveringRows_data();
    void backgroundLeftOutOnlyUnderCoveringRows();
    void rowsFollowAnUpdateOfTheView();
    void backgroundOnTheScreen_data();
    void backgroundOnTheScreen();
    void narrowSoundAsThePainterCutsIt_data();
    void narrowSoundAsThePainterCutsIt();
    void movedFrameAsPaintedAnew_data();
    void movedFrameAsPaintedAnew();

private:
    QTrackBlockDelegate *blocks() const { return m_timeline->trackDelegate()->blockDelegate(); }
    QImage grab(bool quick)
    {
        m_timeline->trackDelegate()->setQuickRows(quick);
        const QImage image = m_timeline->trackView()->viewport()->grab().toImage();
        m_timeline->trackDelegate()->setQuickRows(true);
        return image;
    }
    void zoomTo(double seconds);
    void settle();

    std::unique_ptr<QGMTimeLineWgt> m_timeline;
    KindColours m_kinds;
    QList<QMediaBlockChunk *> m_clips;
    QHash<QMediaBlockChunk *, QTrackItemChunk *> m_trackOf;
};

void tst_paint_spans::init()
{
    m_timeline.reset(makeTimeline(TimelineOwner::WorkArea, QSize(1000, 420)));
    blocks()->audioDelegate()->setEnabled(true);
    blocks()->setControl(&m_kinds);
    // As in the editor, the sound of a video lies on a ground of its own.
    QPalette sound = blocks()->audioDelegate()->palette();
    sound.setColor(QPalette::Active, QPalette::Window, QColor(20, 70, 60));
    blocks()->audioDelegate()->setPalette(sound);
    QTrackManager *manager = m_timeline->trackManager(false);
    manager->mediaDataRefresh()->setCreator(new SyntheticCreator, true);
    QTLTransitionManager *transitions = m_timeline->trackView()->transitionManager();
    const QImage frame = gradientThumbnail();
    const int kinds[] = {TLMediaVideo, TLMediaAudio, TLMediaText};
    // From a twentieth of a second to five seconds: at the fitted zoom clips from three pixels wide to fifty.
    const qint64 lengths[] = {S / 20, 3 * S, S / 10, S / 4, 5 * S, S / 8, S / 2, 2 * S, S / 6, S};
    m_clips.clear();
    QGMTLRecordingOff off(m_timeline->undoManager());
    for (int t = 1; t < 4; ++t)
        m_timeline->appendTrack();
    int n = 0;
    for (int row = 1; row <= 4; ++row) {
        QTrackItemChunk *track = manager->trackAt(row);
        qint64 at = 0;
        QMediaBlockChunk *previous = nullptr;
        for (int i = 0; i < 60; ++i, ++n) {
            const int kind = kinds[(n + row) % 3];
            qint64 length = lengths[(n * 3 + row) % 10];
            // The last row holds one clip far longer than the rest: a deep zoom scrolled past its start still
            // shows it.
            if (row == 4 && i == 20)
                length = 40 * S;
            // Runs of clips that meet, and gaps of a pixel or more between the runs.
            const bool meets = previous && i % 3 != 0;
            if (!meets && previous)
                at += S / 12 + (i % 2) * S / 2;
            const QByteArray name = "clip " + QByteArray::number(n);
            QMediaBlockChunk *clip = dropClip(m_timeline.get(), track, at, length, kind, name.constData());
            clip->setHasAudio(kind == TLMediaAudio || (kind == TLMediaVideo && n % 2 == 0));
            // Its waveform, asked for once it has sound (the drop asked before).
            manager->mediaDataRefresh()->startRefresh(clip);
            if (kind == TLMediaVideo)
                clip->setThumbnail(frame, false);
            addClipItems(clip, n);
            if (meets && length >= S && previous->duration() >= S)
                bridgeClips(transitions, previous, clip, frame);
            at += length;
            previous = clip;
            m_clips << clip;
            m_trackOf[clip] = track;
        }
    }
    // Two clips sharing a start: the row's order is then by check state, and it is painted from its collected list.
    QMediaBlockChunk *twin = dropClip(m_timeline.get(), manager->trackAt(2), 0, S / 20, TLMediaText, "twin");
    m_clips << twin;
    m_trackOf[twin] = manager->trackAt(2);
    m_timeline->ensureEmptyTrack();
}

void tst_paint_spans::cleanup()
{
    m_timeline.reset();
    m_clips.clear();
    m_trackOf.clear();
}

void tst_paint_spans::zoomTo(double seconds)
{
    QTimeTickView *ruler = m_timeline->timeTickView();
    const double width = m_timeline->horizontalScrollBar()->pageStep();
    ruler->setZoomFactor(width / seconds * ruler->referenceDuration() / 1e6 / ruler->tickSpacing());
    QCoreApplication::processEvents();
}

// The waveforms are computed on other threads: painted until no clip's waveform is being computed after a paint
// and the picture stops changing.
void tst_paint_spans::settle()
{
    QVERIFY(settlePaints(m_clips, [&] { return grab(false); }));
}

void tst_paint_spans::shortcutsKeepThePicture_data()
{
    QTest::addColumn<double>("seconds");    // over the view's width; 0: the project fitted
    QTest::addColumn<double>("scrollPart"); // where the view is scrolled to, as a part of the scroll range
    QTest::addColumn<QString>("state");
    QTest::newRow("fitted") << 0.0 << 0.0 << "";
    QTest::newRow("fitted, selected") << 0.0 << 0.0 << "selected";
    QTest::newRow("fitted, hidden and locked rows") << 0.0 << 0.0 << "veiled";
    QTest::newRow("fitted, a motion dragged over the clips") << 0.0 << 0.0 << "motion drag";
    QTest::newRow("fitted, clips dragged") << 0.0 << 0.0 << "dragging";
    QTest::newRow("fitted, pictures from the clip's left edge") << 0.0 << 0.0 << "picture at the edge";
    QTest::newRow("wider than the project") << 200.0 << 0.0 << "";
    QTest::newRow("deep") << 12.0 << 0.0 << "";
    QTest::newRow("deep, scrolled into the long clip") << 12.0 << 0.45 << "selected";
    QTest::newRow("deep, scrolled near the end") << 12.0 << 0.9 << "veiled";
}

void tst_paint_spans::shortcutsKeepThePicture()
{
    QFETCH(double, seconds);
    QFETCH(double, scrollPart);
    QFETCH(QString, state);
    zoomTo(seconds > 0 ? seconds : m_timeline->trackView()->maxBlockEnd() / 1e6);
    QScrollBar *bar = m_timeline->horizontalScrollBar();
    bar->setValue(int(bar->maximum() * scrollPart));
    QTrackItemChunk *hidden = m_timeline->trackManager(false)->trackAt(2);
    QTrackItemChunk *locked = m_timeline->trackManager(false)->trackAt(3);
    if (state == "selected") {
        for (int i = 0; i < m_clips.size(); i += 5)
            m_clips[i]->setCheckState(2);
    } else if (state == "veiled") {
        m_timeline->setRowTrackVisible(m_timeline->rowOfTrack(hidden), false);
        m_timeline->setRowTrackLocked(m_timeline->rowOfTrack(locked), true);
    } else if (state == "motion drag") {
        blocks()->motionDelegate()->setFlag(true);
        blocks()->motionDelegate()->setHoverClip(m_clips[3]);
    } else if (state == "picture at the edge") {
        // As the editor's work area lays its clips out: a narrow video still shows a strip of its picture.
        QTLBlockLayout layout = blocks()->layout();
        layout.thumbRect = QRect(0, -1, -1, 70);
        blocks()->setLayout(layout);
    } else if (state == "dragging") {
        for (int i = 0; i < m_clips.size(); i += 4)
            m_clips[i]->setDragging(true);
    }
    settle();
    const QImage full = grab(false);
    const QImage quick = grab(true);
    QCOMPARE(quick.size(), full.size());

    // Where each narrow clip the shortcut paints lies, as the row painter places it.
    QTLTimelineInfo *info = m_timeline->timelineInfo();
    const int v = bar->value();
    const bool spanning = state != "motion drag";
    struct Narrow
    {
        QMediaBlockChunk *clip;
        QRect rect;
        QTrackItemChunk *track;
        int nextLeft; // where the next clip of the row begins
    };
    QVector<Narrow> narrow;
    QRegion narrowRects;
    QImage inNarrow(quick.size(), QImage::Format_Grayscale8);
    inNarrow.fill(0);
    int narrowSelected = 0;
    int narrowDragged = 0;
    QTrackView *view = m_timeline->trackView();
    auto placed = [&](QMediaBlockChunk *clip) {
        const QRect row = view->visualRect(view->model()->index(m_timeline->rowOfTrack(clip->ownerTrack()), 0));
        const int left = row.left() + clip->startPos(info, false) - v;
        return QRect(QPoint(left, row.top() + 1), QPoint(left + clip->widthPos(info, false) - 1, row.bottom()));
    };
    for (int k = 0; k < m_clips.size(); ++k) {
        QMediaBlockChunk *clip = m_clips[k];
        QTrackItemChunk *track = clip->ownerTrack();
        const QRect rect = placed(clip);
        if (rect.width() > 4 || !rect.intersects(quick.rect()))
            continue;
        narrowSelected += clip->checkState() == 2;
        narrowDragged += clip->isDragging();
        if (!spanning || clip->checkState() == 2 || clip->isDragging())
            continue;
        QPainter(&inNarrow).fillRect(rect, Qt::white);
        narrowRects += rect;
        // The twins overlap: which of them is on top is the full paint's business, checked above.
        if (track->chunkAtStart(clip->startTime()) != clip || clip->chunkName() == "twin")
            continue;
        const bool last = k + 1 == m_clips.size() || m_clips[k + 1]->ownerTrack() != track;
        narrow << Narrow{clip, rect, track, last ? rect.right() + 2 : placed(m_clips[k + 1]).left()};
    }
    if (spanning)
        QVERIFY2(narrow.size() > 20 || seconds == 12.0, qPrintable(QString::number(narrow.size())));
    if (state == "selected" && seconds == 0)
        QVERIFY(narrowSelected > 0);
    if (state == "dragging")
        QVERIFY(narrowDragged > 0);

    // What the narrow clips' own painters draw, in and around them: the full paint with them and without them
    // differ there.
    QVector<QMediaBlockChunk *> taken;
    for (const Narrow &n : narrow)
        taken << n.clip;
    for (int k = 0; k < m_clips.size(); ++k) {
        QMediaBlockChunk *clip = m_clips[k];
        if (!taken.contains(clip) && placed(clip).width() <= 4 && clip->checkState() != 2 && !clip->isDragging()
            && spanning && placed(clip).intersects(quick.rect()))
            taken << clip;
    }
    for (QMediaBlockChunk *clip : taken)
        clip->ownerTrack()->removeChild(clip);
    const QImage without = grab(false);
    for (QMediaBlockChunk *clip : taken)
        m_trackOf[clip]->appendChild(clip);
    for (int y = 0; y < quick.height(); ++y)
        for (int x = 0; x < quick.width(); ++x)
            if (full.pixel(x, y) != without.pixel(x, y))
                inNarrow.setPixel(x, y, 255);

    // Everything else is as the full paint has it, pixel for pixel: wide clips, selected, dragged and hovered
    // narrow ones, transitions, veils. Around the narrow clips the shortcut painted, what lies under them shows
    // as it does without them: gaps between clips stay the row's own colour.
    int differing = 0;
    QPoint firstDifference;
    for (int y = 0; y < quick.height(); ++y)
        for (int x = 0; x < quick.width(); ++x) {
            const bool around = qGray(inNarrow.pixel(x, y)) && !narrowRects.contains(QPoint(x, y));
            const QRgb expected = around ? without.pixel(x, y) : full.pixel(x, y);
            if ((!qGray(inNarrow.pixel(x, y)) || around) && quick.pixel(x, y) != expected && differing++ == 0)
                firstDifference = QPoint(x, y);
        }
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ, the first at %2,%3")
                                            .arg(differing)
                                            .arg(firstDifference.x())
                                            .arg(firstDifference.y())));

    // Each narrow clip shows its kind colour in each column inside its border (under the veil of a hidden
    // track) wherever nothing else is drawn over it, and its border in the border colour.
    const QColor hiddenVeil = m_timeline->trackDelegate()->palette().color(QPalette::Inactive, QPalette::Window);
    auto veiled = [&](const QColor &under) {
        QImage one(1, 1, quick.format());
        one.fill(under);
        QPainter(&one).fillRect(0, 0, 1, 1, hiddenVeil);
        return one.pixelColor(0, 0);
    };
    QColor even, odd;
    m_timeline->trackDelegate()->rowColors(even, odd);
    int checkedColumns = 0;
    int hiddenColumns = 0;
    int gaps = 0;
    int pictureColumns = 0;
    int borderBesideSound = 0;
    for (const Narrow &n : narrow) {
        if (n.track == locked && state == "veiled")
            continue;
        const bool isHidden = n.track == hidden && state == "veiled";
        const QColor body = m_kinds.backgroundColor(n.clip);
        const QColor rowColour = n.track->index() % 2 == 0 ? even : odd;
        const QColor expected = isHidden ? veiled(body) : body;
        const QColor bare = isHidden ? veiled(rowColour) : rowColour;
        for (int x = n.rect.left() + 1; x < qMin(n.rect.right(), n.nextLeft); ++x) {
            if (x < 0 || x >= quick.width())
                continue;
            int open = 0;
            int coloured = 0;
            int pictured = 0;
            for (int y = n.rect.top() + 1; y < n.rect.bottom(); ++y) {
                if (without.pixelColor(x, y) != bare)
                    continue;
                ++open;
                coloured += quick.pixelColor(x, y) == expected;
                // The picture's strip, under whatever the clip's own painters lay over it in the full paint.
                pictured += quick.pixelColor(x, y) != expected;
            }
            if (state == "picture at the edge" && !n.clip->thumbnail().isNull()) {
                QVERIFY2(pictured > 0, qPrintable(QStringLiteral("%1 at x %2: no picture").arg(n.clip->chunkName().c_str()).arg(x)));
                ++pictureColumns;
                continue;
            }
            // A waveform covers part of the column (none where the sound is silent), the body colour the rest.
            const bool wave = n.clip->haveAudioEnable();
            QVERIFY2(wave ? coloured > 0 || open == 0 : coloured == open,
                     qPrintable(QStringLiteral("%1 at x %2: %3 of %4").arg(n.clip->chunkName().c_str()).arg(x).arg(coloured).arg(open)));
            checkedColumns += open > 0;
            hiddenColumns += open > 0 && isHidden;
        }
        if (!isHidden && n.rect.left() >= 0 && without.pixelColor(n.rect.left(), n.rect.center().y()) == bare)
            QCOMPARE(quick.pixelColor(n.rect.left(), n.rect.center().y()), m_kinds.frameColor(n.clip));
        // The border stands from top to bottom, beside the sound of a video too: wherever the clip painter shows
        // it, so does the span, and clips that meet stay apart.
        const QColor frame = m_kinds.frameColor(n.clip);
        for (const int x : {n.rect.left(), n.rect.right()}) {
            if (x < 0 || x >= quick.width() || (x == n.rect.right() && n.nextLeft <= x))
                continue;
            for (int y = n.rect.top(); y <= n.rect.bottom(); ++y) {
                if (full.pixelColor(x, y) != frame)
                    continue;
                QVERIFY2(quick.pixelColor(x, y) == frame,
                         qPrintable(QStringLiteral("%1: no border at %2,%3").arg(n.clip->chunkName().c_str()).arg(x).arg(y)));
                borderBesideSound += n.clip->havePicture() && n.clip->haveAudioEnable() && y > n.rect.center().y();
            }
        }
        if (n.nextLeft > n.rect.right() + 1 && n.rect.right() + 1 < quick.width()
            && without.pixelColor(n.rect.right() + 1, n.rect.center().y()) == bare)
            ++gaps;
    }
    if (state == "picture at the edge")
        QVERIFY2(pictureColumns > 8, qPrintable(QString::number(pictureColumns)));
    if (state == "veiled" && seconds == 0)
        QVERIFY2(hiddenColumns > 0, qPrintable(QString::number(hiddenColumns)));
    if (spanning && seconds == 0 && state != "veiled") {
        QVERIFY2(checkedColumns > 8, qPrintable(QStringLiteral("%1 columns of %2 clips").arg(checkedColumns).arg(narrow.size())));
        QVERIFY2(gaps > 1, qPrintable(QString::number(gaps)));
        QVERIFY2(borderBesideSound > 0, qPrintable(QString::number(borderBesideSound)));
    }
}

void tst_paint_spans::backgroundLeftOutOnlyUnderCoveringRows_data()
{
    QTest::addColumn<int>("rowAlpha");    // of both row colours
    QTest::addColumn<int>("windowAlpha"); // of the row painter's window colour, under translucent rows and spacers
    QTest::addColumn<bool>("tall");       // the view taller than its rows: background below them
    QTest::newRow("opaque rows") << 255 << 255 << false;
    QTest::newRow("opaque rows, background below") << 255 << 255 << true;
    QTest::newRow("translucent rows on an opaque window") << 120 << 255 << true;
    QTest::newRow("translucent rows and window") << 120 << 90 << true;
}

// The view's background, under and beside rows of opaque and translucent colours, is as without the row's
// shortcuts.
void tst_paint_spans::backgroundLeftOutOnlyUnderCoveringRows()
{
    QFETCH(int, rowAlpha);
    QFETCH(int, windowAlpha);
    QFETCH(bool, tall);
    QTrackDelegate *rows = m_timeline->trackDelegate();
    QColor even, odd;
    rows->rowColors(even, odd);
    even.setAlpha(rowAlpha);
    odd.setAlpha(rowAlpha);
    rows->setRowColors(even, odd);
    QPalette pal = rows->palette();
    QColor window = pal.color(QPalette::Active, QPalette::Window);
    window.setAlpha(windowAlpha);
    pal.setColor(QPalette::Active, QPalette::Window, window);
    rows->setPalette(pal);
    if (tall)
        m_timeline->resize(1000, 900);
    // Two seconds over the width: no clip is narrow, so nothing but the background may differ.
    zoomTo(2.0);
    settle();
    rows->setQuickRows(false);
    const QImage filled = m_timeline->grab().toImage();
    rows->setQuickRows(true);
    const QImage quick = m_timeline->grab().toImage();
    QCOMPARE(quick.size(), filled.size());
    QVERIFY(quick == filled);
    if (tall) {
        // The view's own background colour shows below the last row.
        QTrackView *view = m_timeline->trackView();
        const int below = view->viewport()->mapTo(m_timeline.get(), QPoint(0, view->viewport()->height() - 2)).y();
        QCOMPARE(quick.pixelColor(quick.width() / 2, below), view->backgroundColor());
    }
}

// Finished waveforms, a group's highlight and an undone transition ask the track view itself for a new paint, not
// its viewport: the rows must be painted anew all the same.
void tst_paint_spans::rowsFollowAnUpdateOfTheView()
{
    m_timeline->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_timeline.get()));
    QTrackView *view = m_timeline->trackView();
    PaintCount rows;
    view->viewport()->installEventFilter(&rows);
    // Every waveform asked for at the first paint has come and been painted.
    settle();
    QTRY_VERIFY(rows.paints > 0);
    QCoreApplication::processEvents();
    const int before = rows.paints;
    m_timeline->trackManager(false)->mediaDataRefresh()->AudioDataFinishRefresh(nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(rows.paints > before, 20000);
}

namespace {

// The pixels the window system holds for a window: what its backing store was last flushed with.
QImage screenOf(QWidget *window)
{
    return window->windowHandle()->screen()->grabWindow(window->winId()).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// The first pixel where two pictures differ, or an empty text.
QString firstDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("%1,%2: %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(b.pixel(x, y), 8, 16, QLatin1Char('0'));
    return QString();
}

} // namespace

void tst_paint_spans::backgroundOnTheScreen_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("rows ending above the view's bottom") << "tall";
    QTest::newRow("tracks deleted") << "deleted";
    QTest::newRow("scrolled to the last row") << "scrolled";
    QTest::newRow("translucent view background") << "translucent view";
    QTest::newRow("translucent timeline") << "translucent timeline";
    QTest::newRow("translucent rows") << "translucent rows";
    QTest::newRow("right to left") << "rtl";
    QTest::newRow("track view hidden") << "hidden view";
    QTest::newRow("scroll bar painting nothing") << "clear bar";
    QTest::newRow("rows kept off") << "not kept";
    QTest::newRow("the editor's scroll bar") << "editor's bar";
}

// The view fills its own background where its rows leave it showing, and the timeline leaves the view's place
// to it; the window's pixels as flushed to the screen, after each change and again when nothing changed (the
// rows then kept), equal the same window painted the plain way: the view's background filled under its rows,
// the timeline's under the view, the host's under the timeline. Between paints a cover over the whole window
// leaves other pixels, so a pixel nobody paints shows.
void tst_paint_spans::backgroundOnTheScreen()
{
    QFETCH(QString, change);
    QWidget host;
    QPalette magenta = host.palette();
    magenta.setColor(QPalette::Window, QColor(255, 0, 255));
    host.setPalette(magenta);
    host.setAutoFillBackground(true);
    host.resize(1040, 760);
    QGMTimeLineWgt *timeline = m_timeline.get();
    timeline->setParent(&host);
    // Given back before the host goes, which would delete it.
    const std::unique_ptr<QObject, void (*)(QObject *)> giveBack(timeline, [](QObject *t) {
        static_cast<QWidget *>(t)->setParent(nullptr);
    });
    timeline->move(20, 16);
    timeline->resize(1000, change == "tall" ? 720 : change == "scrolled" ? 250 : 420);
    QWidget cover(&host);
    QPalette green = cover.palette();
    green.setColor(QPalette::Window, QColor(0, 255, 0));
    cover.setPalette(green);
    cover.setAutoFillBackground(true);
    cover.setGeometry(host.rect());
    cover.hide();
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QTrackView *view = timeline->trackView();
    QWidget *port = view->viewport();
    zoomTo(30.0);
    settle();
    if (change == "deleted") {
        for (int i = 0; i < 2; ++i) {
            QTrackItemChunk *track = QTrackDelegate::trackOf(view->model()->index(1, 0, view->rootIndex()));
            for (int c = m_clips.size() - 1; c >= 0; --c)
                if (m_trackOf.value(m_clips[c]) == track)
                    m_clips.removeAt(c);
            timeline->deleteTrack(1);
        }
    } else if (change == "scrolled") {
        QVERIFY(view->verticalScrollBar()->maximum() > 0);
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    } else if (change == "translucent view") {
        view->setBackgroundColor(QColor(40, 120, 200, 110));
    } else if (change == "translucent timeline") {
        QPalette pal = timeline->palette();
        pal.setColor(QPalette::Window, QColor(200, 180, 20, 90));
        timeline->setPalette(pal);
    } else if (change == "translucent rows") {
        QColor even, odd;
        timeline->trackDelegate()->rowColors(even, odd);
        even.setAlpha(120);
        odd.setAlpha(120);
        timeline->trackDelegate()->setRowColors(even, odd);
    } else if (change == "rtl") {
        timeline->setLayoutDirection(Qt::RightToLeft);
    } else if (change == "hidden view") {
        view->hide();
    } else if (change == "clear bar") {
        // As the editor's own bars leave a column clear, and the view's ground shows there.
        view->setVerticalScrollBar(new ClearBar);
    } else if (change == "not kept") {
        view->setKeepsFrames(false);
    } else if (change == "editor's bar") {
        // As the editor's timeline has it: a bar of its own look in the timeline's colour, which leaves a column
        // beside it to what lies under it.
        const QColor back(36, 36, 36);
        auto *bar = new QGMScrollBar(Qt::Vertical);
        QGMScrollBarStyleRecord look;
        look.grooveColor = look.hoverGrooveColor = look.arrowAreaColor = look.arrowDisabledColor = back;
        bar->setStyleRecord(look);
        timeline->setVerticalScrollBar(bar);
        QPalette pal = timeline->palette();
        pal.setColor(QPalette::Window, back);
        timeline->setPalette(pal);
    }
    // The rows as they now are, then painted on the screen over what they showed before the change.
    settle();
    PaintCount paints;
    port->installEventFilter(&paints);
    timeline->installEventFilter(&paints);
    if (view->isVisible())
        port->update();
    else
        timeline->update();
    QTRY_VERIFY(paints.paints > 0);
    const QImage changed = screenOf(&host);
    // Over everything, then gone: what lies under the cover is painted again, in the one pass that brings back
    // the host's colour beside the timeline.
    const QPoint beside(5, 5);
    bool covered = true;
    auto uncover = [&] {
        cover.show();
        cover.raise();
        QTRY_COMPARE_WITH_TIMEOUT(screenOf(&host).pixelColor(beside), QColor(0, 255, 0), 20000);
        cover.hide();
        QTRY_COMPARE_WITH_TIMEOUT(screenOf(&host).pixelColor(beside), QColor(255, 0, 255), 20000);
        covered = false;
    };
    const int keptBefore = view->movedFramePaints();
    uncover();
    QVERIFY(!covered);
    const QImage still = screenOf(&host);
    // The plain way, for the reference.
    const bool viewFills = port->testAttribute(Qt::WA_NoSystemBackground);
    const bool frameFills = view->testAttribute(Qt::WA_NoSystemBackground);
    const bool timelineOpaque = timeline->testAttribute(Qt::WA_OpaquePaintEvent);
    port->setAttribute(Qt::WA_NoSystemBackground, false);
    view->setAttribute(Qt::WA_NoSystemBackground, false);
    timeline->setAttribute(Qt::WA_OpaquePaintEvent, false);
    covered = true;
    uncover();
    QVERIFY(!covered);
    const QImage plain = screenOf(&host);
    port->setAttribute(Qt::WA_NoSystemBackground, viewFills);
    view->setAttribute(Qt::WA_NoSystemBackground, frameFills);
    timeline->setAttribute(Qt::WA_OpaquePaintEvent, timelineOpaque);
    // The host's colour shows nowhere in the timeline, nor the cover's.
    const QRect inside(timeline->pos(), timeline->size());
    for (int y = inside.top(); y <= inside.bottom(); y += 3)
        for (int x = inside.left(); x <= inside.right(); x += 3)
            QVERIFY2(plain.pixelColor(x, y) != QColor(255, 0, 255) && plain.pixelColor(x, y) != QColor(0, 255, 0),
                     qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    const QString afterChange = firstDifference(changed, plain);
    QVERIFY2(afterChange.isEmpty(), qPrintable("after the change: " + afterChange));
    const QString afterStill = firstDifference(still, plain);
    QVERIFY2(afterStill.isEmpty(), qPrintable("nothing changed: " + afterStill));
    // Where the rows hide what lies under them, the second paint took them from the kept rows.
    if (change == "tall" || change == "deleted" || change == "scrolled")
        QVERIFY(view->movedFramePaints() > keptBefore);
    if (change == "tall") {
        // The view's own colour below the last row.
        const QPoint below = port->mapTo(&host, QPoint(port->width() / 2, port->height() - 3));
        QCOMPARE(still.pixelColor(below), view->backgroundColor());
    }
}

void tst_paint_spans::narrowSoundAsThePainterCutsIt_data()
{
    QTest::addColumn<double>("seconds"); // over the view's width; 0: the project fitted
    QTest::addColumn<double>("scrollPart");
    QTest::addColumn<QString>("state");
    QTest::newRow("fitted") << 0.0 << 0.0 << "";
    QTest::newRow("fitted, waveforms still coming") << 0.0 << 0.0 << "coming";
    QTest::newRow("fitted, sound on a clear ground") << 0.0 << 0.0 << "clear ground";
    QTest::newRow("fitted, a volume line of negative width") << 0.0 << 0.0 << "no line";
    QTest::newRow("fitted, an audio painter of its own") << 0.0 << 0.0 << "own painter";
    QTest::newRow("fitted, on a screen scaled by 1.5") << 0.0 << 0.0 << "scaled";
    QTest::newRow("fitted, sound with speed changes, volumes, mutes and fades") << 0.0 << 0.0 << "edited";
    QTest::newRow("wider than the project") << 200.0 << 0.0 << "";
    QTest::newRow("deep, scrolled near the end") << 12.0 << 0.9 << "";
}

// The sound of a narrow clip, drawn cut at its inside, has the pixels of its waveform and volume line drawn under
// a painter clipped there: for each clip with sound as the view places it, cut at the view's edges, one column
// narrower where the next clip covers it, and too low for its sound to have a height.
void tst_paint_spans::narrowSoundAsThePainterCutsIt()
{
    QFETCH(double, seconds);
    QFETCH(double, scrollPart);
    QFETCH(QString, state);
    QTLAudioDelegate *audio = blocks()->audioDelegate();
    BarAudio own;
    if (state == "own painter")
        audio = &own;
    if (state == "clear ground") {
        QPalette clear = audio->palette();
        clear.setColor(QPalette::Active, QPalette::Window, QColor(20, 70, 60, 0));
        audio->setPalette(clear);
    } else if (state == "no line") {
        QTLAudioDrawInfo draw = audio->drawInfo();
        // Filled as the rectangle it turns into.
        draw.lineWidth = -2;
        audio->setDrawInfo(draw);
    } else if (state == "edited") {
        // The waveform follows a speed change, the volume line the volume; fades and mutes change neither here.
        QGMTLRecordingOff off(m_timeline->undoManager());
        int n = 0;
        for (QMediaBlockChunk *clip : m_clips) {
            if (!clip->haveAudioEnable())
                continue;
            QTLAudioController *sound = clip->audioController();
            switch (n++ % 4) {
            case 0:
                clip->speedRateController()->setSpeedList({{S, S / 4}, {0, S / 8}, {4 * S, S / 2}});
                break;
            case 1:
                sound->setVolume(0.3);
                break;
            case 2:
                sound->setMuted(true);
                sound->setVolume(1.6);
                break;
            default:
                sound->setFadeIn(S / 4);
                sound->setFadeOut(S / 4);
                break;
            }
        }
    } else if (state == "coming") {
        // Slow enough to be caught with few points or none.
        m_timeline->trackManager(false)->mediaDataRefresh()->setCreator(new SyntheticCreator(20000), true);
        for (QMediaBlockChunk *clip : m_clips)
            m_timeline->trackManager(false)->mediaDataRefresh()->startRefresh(clip);
    }
    zoomTo(seconds > 0 ? seconds : m_timeline->trackView()->maxBlockEnd() / 1e6);
    QScrollBar *bar = m_timeline->horizontalScrollBar();
    bar->setValue(int(bar->maximum() * scrollPart));
    if (state != "coming")
        settle();
    QTLTimelineInfo *info = m_timeline->timelineInfo();
    QTrackView *view = m_timeline->trackView();
    const int page = bar->pageStep();
    const QRect shown(QPoint(0, 0), view->viewport()->size());
    const QColor body(58, 94, 160);
    const QColor waveColour = audio->palette().color(QPalette::Active, QPalette::Link);
    int compared = 0;
    int withWave = 0;
    int withoutPoints = 0;
    for (QMediaBlockChunk *clip : m_clips) {
        if (!clip->haveAudioEnable())
            continue;
        const QRect row = view->visualRect(view->model()->index(m_timeline->rowOfTrack(clip->ownerTrack()), 0));
        const int left = row.left() + clip->startPos(info, false) - bar->value();
        const QRect placed(QPoint(left, row.top() + 1), QPoint(left + clip->widthPos(info, false) - 1, row.bottom()));
        if (placed.width() > 4 || !placed.intersects(shown))
            continue;
        const QRect rects[] = {placed, placed.translated(-placed.left() - 1, 0),
                               placed.translated(page - placed.right() + 1, 0),
                               QRect(placed.topLeft(), QSize(placed.width(), 2))};
        for (const QRect &r : rects) {
            // Also a cut reaching below the clip, which only the painter's clip kept from showing more.
            for (const QRect &inside : {r.adjusted(1, 1, -1, -1), r.adjusted(1, 1, -2, -1), r.adjusted(1, 1, -1, 3)}) {
                for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
                    // Around the clip alone, painted where the view has it; moved by whole pairs of pixels, so
                    // that on a scaled screen its edges fall between device pixels where the view's do.
                    const QPoint offset(4 - r.left() + (r.left() & 1), 4 - r.top() + (r.top() & 1));
                    // Filtered when drawn scaled, as images are on the view of a screen scaled by 1.5.
                    const qreal ratio = state == "scaled" ? 1.5 : 1;
                    QImage clipped(QSize(r.width() + 8, r.height() + 12) * ratio, format);
                    clipped.setDevicePixelRatio(ratio);
                    QImage cut(clipped.size(), format);
                    cut.setDevicePixelRatio(ratio);
                    QBaseAudioRefreshObject *wave = clip->audioController()->audioRefreshObject();
                    int before = -1;
                    int after = 0;
                    // A first paint asks for the points of this width; the two compared paints take the same
                    // points, painted again should one come in between.
                    {
                        QPainter p(&cut);
                        p.translate(offset);
                        audio->drawNarrowSound(&p, r, inside, clip);
                    }
                    for (int tries = 0; tries < 1000 && before != after; ++tries) {
                        if (wave)
                            wave->waveData(before);
                        clipped.fill(body);
                        cut.fill(body);
                        {
                            QPainter p(&clipped);
                            p.setRenderHint(QPainter::SmoothPixmapTransform, ratio != 1);
                            p.translate(offset);
                            p.save();
                            p.setClipRect(inside, Qt::IntersectClip);
                            audio->drawWaveform(&p, r, clip);
                            audio->drawVolumeLine(&p, audio->volumeLineRect(audio->audioRect(r, clip)), clip);
                            p.restore();
                        }
                        {
                            QPainter p(&cut);
                            p.setRenderHint(QPainter::SmoothPixmapTransform, ratio != 1);
                            p.translate(offset);
                            audio->drawNarrowSound(&p, r, inside, clip);
                        }
                        if (wave)
                            wave->waveData(after);
                        else
                            before = after;
                    }
                    QCOMPARE(after, before);
                    for (int y = 0; y < cut.height() && cut != clipped; ++y)
                        for (int x = 0; x < cut.width(); ++x)
                            QVERIFY2(cut.pixel(x, y) == clipped.pixel(x, y),
                                     qPrintable(QStringLiteral("%1 in %2,%3 %4x%5, inside %6x%7: differs at %8,%9: "
                                                               "%10 against %11 (format %12, %13 points)")
                                                    .arg(clip->chunkName().c_str())
                                                    .arg(r.left())
                                                    .arg(r.top())
                                                    .arg(r.width())
                                                    .arg(r.height())
                                                    .arg(inside.width())
                                                    .arg(inside.height())
                                                    .arg(x - offset.x())
                                                    .arg(y - offset.y())
                                                    .arg(cut.pixel(x, y), 0, 16)
                                                    .arg(clipped.pixel(x, y), 0, 16)
                                                    .arg(int(format))
                                                    .arg(after)));
                    ++compared;
                    if (r == placed && inside == r.adjusted(1, 1, -1, -1)) {
                        withoutPoints += after == 0;
                        // The waveform itself shows, not the volume line and ground alone.
                        bool shows = false;
                        for (int y = 0; y < cut.height() && !shows; ++y)
                            for (int x = 0; x < cut.width() && !shows; ++x)
                                shows = cut.pixelColor(x, y) == waveColour;
                        withWave += shows;
                    }
                }
            }
        }
    }
    QVERIFY2(compared > (seconds == 0 ? 40 : 0), qPrintable(QString::number(compared)));
    if (state == "coming")
        QVERIFY2(withoutPoints > 0, qPrintable(QString::number(withoutPoints)));
    else if (state != "own painter")
        QVERIFY2(withWave > (seconds == 0 ? 4 : 0), qPrintable(QString::number(withWave)));
}

void tst_paint_spans::movedFrameAsPaintedAnew_data()
{
    QTest::addColumn<double>("seconds"); // over the view's width; 0: the project fitted
    QTest::addColumn<QString>("steps");  // scrolls "x,y" in pixels, or a change between them
    QTest::addColumn<QString>("state");
    // Quarter pages are painted anew, shorter steps move the frame.
    QTest::newRow("deep, quarter pages right and back") << 12.0 << "240,0 240,0 240,0 -240,0 -240,0" << "";
    QTest::newRow("deep, eighths of a page right and back") << 12.0 << "100,0 100,0 90,0 -100,0 -95,0 -60,0" << "";
    QTest::newRow("deep, odd steps") << 12.0 << "1,0 7,0 333,0 -5,0 -97,0 1,0" << "";
    QTest::newRow("deep, rows down and up") << 12.0 << "0,30 0,1 0,17 0,-29 0,-19" << "";
    QTest::newRow("deep, both at once") << 12.0 << "50,20 -71,-13 120,9" << "";
    QTest::newRow("deep, into the long clip") << 3.0 << "900,0 60,0 45,0 400,0 -30,0 -80,0 350,0 -260,0" << "";
    QTest::newRow("deep, selected, hidden and locked rows") << 12.0 << "113,0 0,21 -37,-8" << "veiled";
    QTest::newRow("deep, a page and more") << 12.0 << "990,0 -2000,0 0,300" << "";
    QTest::newRow("deep, a change without an event") << 12.0 << "200,0 rename 200,0 colours 0,25 -30,0" << "";
    QTest::newRow("deep, sound arriving for shown clips") << 12.0 << "150,0 sound 0,20 sound -150,0" << "";
    // As the editor lays clips out, a name cut at the view's left edge moves to stay in view; no sound is drawn, so
    // nothing but the move itself paints those clips again.
    QTest::newRow("deep, names kept at the left edge, no sound")
        << 12.0 << "37,0 101,0 -64,0 250,0 -3,0 -150,0 -150,0 -90,0 90,0" << "names";
    QTest::newRow("fitted, rows down and up") << 0.0 << "0,40 0,40 0,-13" << "";
    QTest::newRow("fitted, veiled") << 0.0 << "0,31 0,-31 0,5" << "veiled";
    // What clips draw beyond their rectangles: a border's pixel, a motion's or a keyframe's mark, a tail longer
    // than its clip, a bridge over the cut; left behind by a clip that went out of view, or left out where one
    // came in.
    QTest::newRow("deep, a clip's edge out of view") << 12.0 << "27,-14 -221,-8 -257,11 13,0 0,-1 47,0" << "";
    QTest::newRow("closer, clips coming in and going") << 5.0 << "239,17 -130,0 -3,0 2,0 50,0 -49,0 600,0" << "";
    QTest::newRow("closest, tails and bridges wider than a clip")
        << 0.7 << "1,9 50,0 -142,18 333,0 -60,5 0,23 47,0 -400,0 -205,-18 -49,0" << "";
    QTest::newRow("closest, veiled, long steps")
        << 0.7 << "2,0 -49,0 0,7 290,-1 47,0 5,0 -130,0 -3,0 -700,0 2,0 -700,0 13,0 333,0 1,0" << "veiled";
    QTest::newRow("close, veiled, steps both ways")
        << 2.0 << "-21,0 13,0 -700,0 -137,2 13,0 0,23 13,0 292,-2 -190,-3 13,0 0,23 97,0 -130,0 227,4" << "veiled";
}

// A scroll moves the rows the view kept and paints again only what changed with it: after every step the view
// shows what it shows painted anew, pixel for pixel.
void tst_paint_spans::movedFrameAsPaintedAnew()
{
    QFETCH(double, seconds);
    QFETCH(QString, steps);
    QFETCH(QString, state);
    zoomTo(seconds > 0 ? seconds : m_timeline->trackView()->maxBlockEnd() / 1e6);
    QTrackView *view = m_timeline->trackView();
    // Rows that do not all fit, so that a scroll down has somewhere to go.
    m_timeline->resize(1000, 260);
    QCoreApplication::processEvents();
    if (state == "names") {
        QTLBlockLayout layout = blocks()->layout();
        layout.keepLeftVisible = true;
        blocks()->setLayout(layout);
        blocks()->audioDelegate()->setEnabled(false);
    }
    if (state == "veiled") {
        for (int i = 0; i < m_clips.size(); i += 5)
            m_clips[i]->setCheckState(2);
        m_timeline->setRowTrackVisible(m_timeline->rowOfTrack(m_timeline->trackManager(false)->trackAt(2)), false);
        m_timeline->setRowTrackLocked(m_timeline->rowOfTrack(m_timeline->trackManager(false)->trackAt(3)), true);
    }
    QScrollBar *across = m_timeline->horizontalScrollBar();
    QScrollBar *down = view->verticalScrollBar();
    across->setValue(across->maximum() / 3);
    auto paint = [&](bool kept) {
        view->setKeepsFrames(kept);
        QImage image(view->viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        view->viewport()->render(&image);
        view->setKeepsFrames(true);
        return image;
    };
    settle();
    // The first paint after a change is the item view's, the second keeps the frame.
    paint(true);
    paint(true);
    const int movedBefore = view->movedFramePaints();
    int moves = 0;
    for (const QString &step : steps.split(' ')) {
        if (step == "rename") {
            m_clips[m_clips.size() / 2]->setName("a new name");
            for (QMediaBlockChunk *clip : m_clips)
                clip->setName(clip->name() + "!");
        } else if (step == "colours") {
            m_timeline->trackDelegate()->setRowColors(QColor(60, 20, 20), QColor(20, 60, 20));
        } else if (step == "sound") {
            // New sound for every clip: their waveforms are made again on the workers and arrive while the
            // frame is kept.
            for (QMediaBlockChunk *clip : m_clips) {
                if (clip->haveAudioEnable())
                    m_timeline->trackManager(false)->mediaDataRefresh()->startRefresh(clip);
            }
        } else {
            const QStringList xy = step.split(',');
            across->setValue(across->value() + xy[0].toInt());
            down->setValue(down->value() + xy[1].toInt());
            // A long step across is painted anew.
            if (qAbs(xy[0].toInt()) * 8 <= view->viewport()->width())
                ++moves;
        }
        // Waveforms of clips that came into view are made before both paints, from the plain one.
        QVERIFY(settlePaints(m_clips, [&] { return paint(false); }));
        const QImage kept = paint(true);
        const QImage anew = paint(false);
        QCOMPARE(kept.size(), anew.size());
        const QString differs = firstDifference(kept, anew);
        QVERIFY2(differs.isEmpty(),
                 qPrintable(QStringLiteral("after %1: differs at %2, kept against anew").arg(step, differs)));
    }
    // The frame was really moved, not painted anew each time.
    QVERIFY2(view->movedFramePaints() - movedBefore >= moves / 2,
             qPrintable(QStringLiteral("%1 of %2 paints moved the frame").arg(view->movedFramePaints() - movedBefore)
                            .arg(moves)));
}

QTEST_MAIN(tst_paint_spans)
#include "tst_paint_spans.moc"
