// The editor's timeline look on grabs of the real widget: header rows, ruler and track view in the
// dark colours, clips of each kind in their fill colour with their kind icon, the white frame of a
// grouped clip, and the names the track view gives clip kinds.

#include "LookFixture.h"

#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTimeTickView.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QTrackDelegate.h"
#include "timeline/view/QTrackHeaderView.h"
#include "timeline/view/QTrackView.h"
#include "workarea/QMainWorkWgt.h"
#include "workarea/QTLMediaBkDelegateConrol.h"

#include "widgets/QGMStyleButton.h"

#include <QScrollBar>
#include <QtTest>

namespace {

// Timeline times count microseconds, so 20 * S is twenty seconds.
const qint64 S = 1000000;

// How many pixels of the rectangle have the colour.
int countColour(const QImage &image, const QRect &rect, const QColor &colour)
{
    // The match is exact, without tolerance: it suits flat fills, and blended edge pixels are not
    // counted.
    int n = 0;
    // Clipping keeps pixelColor() inside the image. A rectangle wholly outside leaves an empty
    // range, and the count is 0.
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, so a row starts with a new timeline and
// a single appended track, free of the clips and highlight of the row before.
class TestTimelineLook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { drawKindIcons(); }
    void cleanupTestCase() { removeDrawnImages(); }
    void init();
    void cleanup();
    void framePixels();
    void clipKinds_data();
    void clipKinds();
    void groupFrame_data();
    void groupFrame();
    void kindNames_data();
    void kindNames();

private:
    QRect clipRect(QTLMediaChunk *clip) const;
    QImage grabView() const { return m_timeline->trackView()->viewport()->grab().toImage(); }

    QGMTimeLineWgt *m_timeline = nullptr;
    QTLMediaBkDelegateConrol *m_kinds = nullptr;
    QTrackItemChunk *m_track = nullptr;
};

void TestTimelineLook::init()
{
    m_kinds = new QTLMediaBkDelegateConrol;
    m_timeline = new QGMTimeLineWgt;
    QMainWorkWgt::setupTimelineLook(m_timeline);
    QMainWorkWgt::setupPainterLook(m_timeline, m_kinds);
    m_timeline->resize(900, 420);
    m_timeline->show();
    // The grabs and row rectangles below need a window that has been laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_timeline));
    // Fixes the scale the pixel checks count on: at 20 pixels a second, a clip of 20 s is 400
    // pixels wide.
    m_timeline->timelineInfo()->setPixelsPerSecond(20.0);
    m_track = m_timeline->appendTrack();
}

void TestTimelineLook::cleanup()
{
    // The timeline's painter was set up with m_kinds, so the timeline is deleted first. Neither
    // object has a parent, so both are deleted here.
    delete m_timeline;
    delete m_kinds;
    m_timeline = nullptr;
}

// Works out where a clip of m_track is painted in the viewport: the height comes from the track's
// row, the left and right edges from the time scale less the horizontal scroll. With time 0 at x =
// 0 and no scroll, a clip from 1 s to 21 s spans x = 20 to 419.
QRect TestTimelineLook::clipRect(QTLMediaChunk *clip) const
{
    QTrackView *view = m_timeline->trackView();
    const QRect row = view->visualRect(view->model()->index(m_timeline->rowOfTrack(m_track), 0));
    const int x0 = int(m_timeline->timelineInfo()->timeToPosF(clip->startTime()))
                   - m_timeline->horizontalScrollBar()->value();
    const int x1 = int(m_timeline->timelineInfo()->timeToPosF(clip->startTime() + clip->duration()))
                   - m_timeline->horizontalScrollBar()->value();
    // A QRect built from two corners includes both, hence x1 - 1: 20 and 419 give a width of 400.
    return QRect(QPoint(x0, row.top()), QPoint(x1 - 1, row.bottom()));
}

void TestTimelineLook::framePixels()
{
    QCOMPARE(m_timeline->rulerHeight(), 38);
    QCOMPARE(m_timeline->headerWidth(), 128);
    QTrackHeaderView *header = m_timeline->trackHeaderView();
    QCOMPARE(header->defaultSectionSize(), 70);
    QCOMPARE(header->font().pixelSize(), 13);
    QCOMPARE(header->headerButton(2)->toolTip(), QStringLiteral("Lock Track"));

    // Header rows alternate by track number; track 1 (the appended one) is odd, track 0 even.
    const QImage heads = header->viewport()->grab().toImage();
    // The row below holds the neighbouring track, whose number has the other parity.
    QTrackItemChunk *lower = m_timeline->trackAtRow(m_timeline->rowOfTrack(m_track) + 1);
    QVERIFY(lower);
    const QRect up = header->sectionRect(m_timeline->rowOfTrack(m_track));
    const QRect low = header->sectionRect(m_timeline->rowOfTrack(lower));
    QCOMPARE(up.height(), 70);
    const QColor upColour = m_track->index() % 2 ? QColor(36, 36, 36) : QColor(40, 40, 40);
    const QColor lowColour = lower->index() % 2 ? QColor(36, 36, 36) : QColor(40, 40, 40);
    // If both expected colours were equal, the two counts below could not show that the rows
    // alternate.
    QVERIFY(upColour != lowColour);
    // More than half is enough, since buttons and text cover part of the header row.
    QVERIFY(countColour(heads, up, upColour) > up.width() * up.height() / 2);
    QVERIFY(countColour(heads, low, lowColour) > low.width() * low.height() / 2);

    // The ruler is dark with grey labels; the track view below the last row is its own grey.
    const QImage ruler = m_timeline->timeTickView()->grab().toImage();
    QVERIFY(countColour(ruler, ruler.rect(), QColor(36, 36, 36)) > ruler.width() * ruler.height() / 2);
    // The background has a grey value of 36, so pixels above 90 belong to something drawn on it,
    // such as labels and ticks.
    int labelled = 0;
    for (int y = 0; y < ruler.height(); ++y)
        for (int x = 0; x < ruler.width(); ++x)
            labelled += qGray(ruler.pixel(x, y)) > 90;
    QVERIFY(labelled > 20);
    m_timeline->grab().save(QStringLiteral("/tmp/wa49c_timeline_look.png"));
    const QImage tracks = grabView();
    QCOMPARE(tracks.pixelColor(tracks.width() / 2, tracks.height() - 3), QColor(49, 49, 49));
    // Track rows of the view take the row colours too.
    const QRect row = m_timeline->trackView()->visualRect(
        m_timeline->trackView()->model()->index(m_timeline->rowOfTrack(m_track), 0));
    // No clip has been placed in this test, so the centre of the row shows the bare track colour.
    QCOMPARE(tracks.pixelColor(row.center()), upColour);
}

// The two numbers of a row go to describeClip(); the colour and icon are what the look must make
// of them. An empty icon name means that no icon may be drawn.
void TestTimelineLook::clipKinds_data()
{
    QTest::addColumn<int>("instanceType");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QString>("icon");

    QTest::newRow("video") << 260 << 1 << QColor(24, 24, 24) << QString();
    QTest::newRow("picture") << 257 << 3 << QColor(24, 24, 24) << QString();
    QTest::newRow("template") << 64 << 5 << QColor(24, 24, 24) << QString();
    QTest::newRow("audio") << 257 << 2 << QColor(12, 111, 92) << "audio";
    QTest::newRow("text 4") << 8193 << 4 << QColor(58, 94, 160) << "text";
    QTest::newRow("text 9") << 8194 << 9 << QColor(58, 94, 160) << "text";
    QTest::newRow("combined text") << 4096 << 15 << QColor(58, 94, 160) << "text";
    QTest::newRow("filter picture") << 257 << 12 << QColor(156, 72, 56) << "filter";
    QTest::newRow("area tool") << 0x8000001 << 13 << QColor(86, 60, 152) << "areaTool";
    // The instance type wins over the description.
    QTest::newRow("element") << 256 << 2 << QColor(115, 74, 130) << "element";
    // Kind 13 as in the "area tool" row, but this instance type moves the clip to the filter
    // colour and icon.
    QTest::newRow("eighth area tool") << 0x8000080 << 13 << QColor(156, 72, 56) << "filter";
    QTest::newRow("ninth area tool") << 0x8000100 << 13 << QColor(156, 72, 56) << "filter";
    QTest::newRow("unknown kind") << 257 << 7 << QColor(59, 55, 64) << QString();
    QTest::newRow("no description") << 257 << 0 << QColor(59, 55, 64) << QString();
    // Colour and icon are decided separately: without a resource the fill is the fallback, yet
    // kind 2 still brings the audio icon.
    QTest::newRow("no resource") << 0 << 2 << QColor(59, 55, 64) << "audio";
}

void TestTimelineLook::clipKinds()
{
    QFETCH(int, instanceType);
    QFETCH(int, kind);
    QFETCH(QColor, fill);
    QFETCH(QString, icon);

    // The media type is the same in all rows, so a difference in look can come only from
    // describeClip().
    QMediaBlockChunk *clip = placeClip(m_timeline, m_track, 1 * S, 20 * S, TLMediaPhoto);
    describeClip(clip, instanceType, kind);
    QCOMPARE(m_kinds->backgroundColor(clip), fill);
    QCOMPARE(m_kinds->kindIcon(clip) != nullptr, !icon.isEmpty());

    const QImage image = grabView();
    const QRect rect = clipRect(clip);
    // About 400 pixels are expected. The check makes sure that the counts below are not taken from
    // a sliver of a clip.
    QVERIFY(rect.width() > 300);
    QVERIFY2(countColour(image, rect, fill) > rect.width() * rect.height() / 2,
             qPrintable(QStringLiteral("body %1").arg(image.pixelColor(rect.center()).name())));
    // The test-drawn icons are 14 x 14 in colours the look never uses.
    for (const char *name : {"audio", "areaTool", "filter", "text", "element"}) {
        // An icon has 14 * 14 = 196 pixels, of which at least 98 must show in its own colour; of
        // the other icons not one pixel may appear.
        const int n = countColour(image, rect, iconColour(QLatin1String(name)));
        if (icon == QLatin1String(name))
            QVERIFY2(n >= 14 * 14 / 2, name);
        else
            QVERIFY2(n == 0, name);
    }
}

// A group or highlight of -1 stands for none. White is expected just for a clip that is grouped,
// not selected, and whose group is not the highlighted one.
void TestTimelineLook::groupFrame_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("highlighted");
    QTest::addColumn<bool>("white");

    QTest::newRow("grouped, unselected") << 3 << false << -1 << true;
    QTest::newRow("grouped, other group highlighted") << 3 << false << 5 << true;
    QTest::newRow("grouped, own group highlighted") << 3 << false << 3 << false;
    QTest::newRow("grouped, selected") << 3 << true << -1 << false;
    QTest::newRow("ungrouped") << -1 << false << -1 << false;
}

void TestTimelineLook::groupFrame()
{
    QFETCH(int, group);
    QFETCH(bool, selected);
    QFETCH(int, highlighted);
    QFETCH(bool, white);

    QMediaBlockChunk *clip = placeClip(m_timeline, m_track, 1 * S, 20 * S, TLMediaVideo);
    describeClip(clip, 260, 1);
    clip->setGroupIndex(group);
    // Check state 2 marks the clip as selected, 0 as not selected.
    clip->setCheckState(selected ? 2 : 0);
    QTrackBlockDelegate *painter = m_timeline->trackView()->trackDelegate()->blockDelegate();
    painter->setHighlightGroup(highlighted);

    // Where white does not apply, the look must pass on the painter's own base colour unchanged.
    QCOMPARE(m_kinds->frameColor(clip) == QColor(Qt::white), white);
    if (!white)
        QCOMPARE(m_kinds->frameColor(clip), painter->baseFrameColor(clip));
    // The frame runs down the clip's left edge.
    const QImage image = grabView();
    const QRect rect = clipRect(clip);
    // Three pixels wide and ten short of the row at both ends, so the frame's horizontal edges at
    // top and bottom are left out.
    const QRect leftEdge(rect.left(), rect.top() + 10, 3, rect.height() - 20);
    QCOMPARE(countColour(image, leftEdge, Qt::white) > 0, white);
}

// The strings are compared exactly, so their spelling has to follow the code. The types are single
// bits: 3 combines the bits of video and audio and gets "Unknown", as 0 does.
void TestTimelineLook::kindNames_data()
{
    QTest::addColumn<int>("mediaType");
    QTest::addColumn<QString>("name");
    QTest::newRow("1") << 1 << "Video";
    QTest::newRow("2") << 2 << "Audio";
    QTest::newRow("4") << 4 << "Text";
    QTest::newRow("8") << 8 << "Photo";
    QTest::newRow("16") << 16 << "Split Srceen";
    QTest::newRow("32") << 32 << "HeadTail";
    QTest::newRow("64") << 64 << "Transition";
    QTest::newRow("128") << 128 << "Regional";
    QTest::newRow("256") << 256 << "Text";
    QTest::newRow("3") << 3 << "Unknown";
    QTest::newRow("0") << 0 << "Unknown";
}

void TestTimelineLook::kindNames()
{
    QFETCH(int, mediaType);
    QFETCH(QString, name);
    // A clip that is on no track is enough, because the name depends on its media type.
    QMediaBlockChunk clip;
    clip.setMediaType(mediaType);
    QCOMPARE(mediaKindName(&clip), name);
    // The view has to be using the same naming as the free function, so both ways are asked.
    QCOMPARE(m_timeline->trackView()->mediaTypeTextProvider()(&clip), name);
}

QTEST_MAIN(TestTimelineLook)
#include "tst_timeline_look.moc"
