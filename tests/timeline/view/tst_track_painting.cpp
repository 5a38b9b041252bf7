// Painting of the track area on grabs of the real widget: rows, clips,
// borders, thumbnails, veils, the play line and guide lines. Saves a picture
// of a small project to /tmp/timeline_view.png for a look by eye.

#include "ViewFixture.h"
#include "tests/support/ClipItems.h"

#include "timeline/view/QTrackBlockDelegate.h"
#include "widgets/QBaseDrawWidget.h"

#include <QLinearGradient>
#include <QPainter>
#include <QtTest>

namespace {

const QColor kSeparator(31, 36, 42);
const QColor kEven(38, 36, 41);
const QColor kOdd(44, 41, 48);
const QColor kBody(42, 49, 55);

// A 160 x 90 picture with four coloured quadrants, so modes show which part is drawn.
QImage quadrants()
{
    QImage image(160, 90, QImage::Format_ARGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 80, 45, Qt::red);
    p.fillRect(80, 0, 80, 45, Qt::green);
    p.fillRect(0, 45, 80, 45, Qt::blue);
    p.fillRect(80, 45, 80, 45, Qt::yellow);
    return image;
}

} // namespace

class TestTrackPainting : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rowsAndClipGeometry();
    void veilsOfHiddenAndLockedTracks();
    void borderRadius_data();
    void borderRadius();
    void borderOfAClipWiderThanAnyPicture();
    void borderPicturesWithinTheirBytes();
    void thumbnailModes_data();
    void thumbnailModes();
    void thumbnailCell_data();
    void thumbnailCell();
    void groupLabelAndAppendMark();
    void nameAroundTheEllipsisWidth_data();
    void nameAroundTheEllipsisWidth();
    void playLineAndGuideLines();
    void guideLinesAtUnselectedEdges_data();
    void guideLinesAtUnselectedEdges();
    void overlayLinesAsPensDrawThem_data();
    void overlayLinesAsPensDrawThem();
    void screenshotOfSmallProject();

private:
    QImage grabView() { return m_view->viewport()->grab().toImage(); }
    QRect rowRect(int row) const { return m_view->visualRect(m_view->model()->index(row, 0)); }

    QGMTimeLineWgt *m_timeline = nullptr;
    QTrackView *m_view = nullptr;
    QTLTimelineInfo *m_info = nullptr;
};

void TestTrackPainting::init()
{
    m_timeline = makeTimeline(TimelineOwner::CombinedEditor, QSize(700, 300));
    m_view = m_timeline->trackView();
    m_info = m_timeline->timelineInfo();
    m_info->setPixelsPerSecond(10.0);
}

void TestTrackPainting::cleanup() { delete m_timeline; }

void TestTrackPainting::rowsAndClipGeometry()
{
    QTrackItemChunk *lower = m_timeline->trackAtRow(2); // row number 1
    QTrackItemChunk *upper = m_timeline->appendTrack(); // row number 2
    QCOMPARE(lower->index(), 1);
    QCOMPARE(upper->index(), 2);
    dropClip(m_timeline, upper, 2 * S, 10 * S);     // x 20..119
    dropClip(m_timeline, upper, 20 * S, 1000);       // 0.01 px wide: painted 3 px
    dropClip(m_timeline, lower, 0, 5 * S);
    const QImage image = grabView();
    const QRect up = rowRect(m_timeline->rowOfTrack(upper));
    const QRect low = rowRect(m_timeline->rowOfTrack(lower));
    QCOMPARE(up.height(), 60);
    // The separator is the top line; below it the colour of the row number.
    QCOMPARE(image.pixelColor(300, up.top()), kSeparator);
    QCOMPARE(image.pixelColor(300, up.top() + 1), kEven);
    QCOMPARE(image.pixelColor(300, low.top()), kSeparator);
    QCOMPARE(image.pixelColor(300, low.top() + 1), kOdd);
    // A clip starts one pixel below the row top and reaches its bottom.
    QCOMPARE(image.pixelColor(60, up.top() + 1) == kEven, false);
    QCOMPARE(image.pixelColor(60, up.top() + 3), kBody);
    QCOMPARE(image.pixelColor(60, up.bottom() - 3), kBody);
    QCOMPARE(image.pixelColor(19, up.top() + 30), kEven);
    QCOMPARE(image.pixelColor(120, up.top() + 30), kEven);
    QVERIFY(image.pixelColor(20, up.top() + 30) != kEven);
    QVERIFY(image.pixelColor(119, up.top() + 30) != kEven);
    // The tiny clip is three pixels wide.
    QVERIFY(image.pixelColor(200, up.top() + 30) != kEven);
    QVERIFY(image.pixelColor(202, up.top() + 30) != kEven);
    QCOMPARE(image.pixelColor(203, up.top() + 30), kEven);
    // The spacer takes no height; a row without a track is left alone.
    QCOMPARE(m_view->rowHeight(0), 0);

    // Scrolled: a clip starting left of the view is painted from x < 0.
    m_timeline->horizontalScrollBar()->setMaximum(1000);
    m_timeline->horizontalScrollBar()->setValue(50);
    const QImage scrolled = grabView();
    QVERIFY(scrolled.pixelColor(0, up.top() + 30) != kEven);
    QVERIFY(scrolled.pixelColor(69, up.top() + 30) != kEven);
    QCOMPARE(scrolled.pixelColor(70, up.top() + 30), kEven);
}

void TestTrackPainting::veilsOfHiddenAndLockedTracks()
{
    QTrackItemChunk *track = m_timeline->trackAtRow(2);
    dropClip(m_timeline, track, 0, 10 * S);
    const QRect r = rowRect(2);
    m_timeline->setRowTrackVisible(2, false);
    QImage image = grabView();
    // Dark veil over row and clip, not over the separator.
    auto blend = [](QColor under, QColor veil) {
        const double a = veil.alphaF();
        return QColor(int(under.red() * (1 - a) + veil.red() * a + 0.5), int(under.green() * (1 - a) + veil.green() * a + 0.5),
                      int(under.blue() * (1 - a) + veil.blue() * a + 0.5));
    };
    auto near = [](QColor a, QColor b) {
        return qAbs(a.red() - b.red()) <= 1 && qAbs(a.green() - b.green()) <= 1 && qAbs(a.blue() - b.blue()) <= 1;
    };
    QVERIFY(near(image.pixelColor(300, r.top() + 20), blend(kOdd, QColor(0, 0, 0, 120))));
    QVERIFY(near(image.pixelColor(50, r.top() + 20), blend(kBody, QColor(0, 0, 0, 120))));
    QCOMPARE(image.pixelColor(300, r.top()), kSeparator);
    m_timeline->setRowTrackVisible(2, true);
    m_timeline->setRowTrackLocked(2, true);
    image = grabView();
    // Light veil, then the hatch: hatch pixels are lighter still.
    const QColor veiled = blend(kOdd, QColor(255, 255, 255, 20));
    int plain = 0;
    int hatched = 0;
    for (int x = 300; x < 340; ++x) {
        const QColor c = image.pixelColor(x, r.top() + 20);
        if (near(c, veiled))
            ++plain;
        else if (near(c, blend(veiled, QColor(255, 255, 255, 10))))
            ++hatched;
    }
    QCOMPARE(plain + hatched, 40);
    QVERIFY(hatched > 0 && plain > 0);
    QCOMPARE(image.pixelColor(300, r.top()), kSeparator);
}

void TestTrackPainting::borderRadius_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("expected");
    QTest::newRow("4 px wide, radius 4") << 4 << 4 << 3;
    QTest::newRow("6 px wide") << 6 << 4 << 3;
    QTest::newRow("7 px wide") << 7 << 4 << 4;
    QTest::newRow("radius 0") << 4 << 0 << 0;
    QTest::newRow("radius 8 on 5 px") << 5 << 8 << 4;
}

void TestTrackPainting::borderRadius()
{
    QFETCH(int, width);
    QFETCH(int, radius);
    QFETCH(int, expected);
    // The frame of a clip of that width equals the nine-patch of a badge of the expected radius.
    QTrackBlockDelegate painter;
    QTLBlockDrawStyle style;
    style.cornerRadius = radius;
    style.rowColor = kEven;
    QMediaBlockChunk clip;
    QImage drawn(width, 40, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    {
        QPainter p(&drawn);
        painter.paintFrame(&p, QRect(0, 0, width, 40), style, &clip);
    }
    QImage wanted(width, 40, QImage::Format_ARGB32);
    wanted.fill(Qt::transparent);
    {
        QPainter p(&wanted);
        const QImage badge = makeBadgeImage(QRect(0, 0, 20, 20), expected, 1, QColor(53, 60, 65), kEven,
                                            Qt::transparent, false);
        drawImageNinePatch(&p, QRect(0, 0, width, 40), &badge, true);
    }
    QVERIFY(sameWithin(drawn, wanted, 2));
    // A neighbouring radius differs in the corners.
    if (expected > 0) {
        QImage other(width, 40, QImage::Format_ARGB32);
        other.fill(Qt::transparent);
        QPainter p(&other);
        const QImage badge = makeBadgeImage(QRect(0, 0, 20, 20), expected - 1, 1, QColor(53, 60, 65), kEven,
                                            Qt::transparent, false);
        drawImageNinePatch(&p, QRect(0, 0, width, 40), &badge, true);
        p.end();
        QVERIFY(!sameWithin(drawn, other, 2));
    }
}

// A clip of days at a fine zoom (a file may say so) is a hundred million pixels wide: its border is drawn all the
// same, its left end as that of a clip of ordinary width.
void TestTrackPainting::borderOfAClipWiderThanAnyPicture()
{
    QTrackBlockDelegate painter;
    QTLBlockDrawStyle style;
    style.cornerRadius = 4;
    style.rowColor = kEven;
    QMediaBlockChunk clip;
    const auto leftEnd = [&](int width) {
        QImage drawn(200, 40, QImage::Format_ARGB32);
        drawn.fill(Qt::transparent);
        QPainter p(&drawn);
        painter.paintFrame(&p, QRect(0, 0, width, 40), style, &clip);
        p.end();
        return drawn;
    };
    const QImage ordinary = leftEnd(400);
    QVERIFY(ordinary.pixelColor(100, 0).alpha() > 0);
    QVERIFY(sameWithin(leftEnd(100000000), ordinary, 2));
}

// A zoom through a long timeline meets a new border size at every step: the pictures kept stay within their bytes,
// and a border drawn after the cache was emptied is the same as before.
void TestTrackPainting::borderPicturesWithinTheirBytes()
{
    QTrackBlockDelegate painter;
    QTLBlockDrawStyle style;
    style.cornerRadius = 4;
    style.rowColor = kEven;
    QMediaBlockChunk clip;
    const auto border = [&](int width) {
        QImage drawn(width, 60, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter p(&drawn);
        painter.paintFrame(&p, QRect(0, 0, width, 60), style, &clip);
        p.end();
        return drawn;
    };
    const QImage first = border(8000);
    qint64 most = 0;
    for (int width = 7990; width > 7900; width -= 2) {
        border(width);
        most = std::max(most, painter.pictureCacheBytes());
    }
    QVERIFY(most > 0);
    QVERIFY2(most <= QTrackBlockDelegate::pictureCacheCeiling(), qPrintable(QString::number(most)));
    QVERIFY(QTrackBlockDelegate::pictureCacheCeiling() <= qint64(64) << 20);
    QCOMPARE(border(8000), first);
}

void TestTrackPainting::thumbnailModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QRect>("shown");     // where the picture lies in the 50 x 50 cell
    QTest::addColumn<QColor>("topLeft");  // colour at the shown part's top-left
    QTest::addColumn<QColor>("topRight"); // and at its top-right
    QTest::newRow("0 own size") << 0 << QRect(0, 0, 50, 50) << QColor(Qt::red) << QColor(Qt::red);
    QTest::newRow("1 stretched") << 1 << QRect(0, 0, 50, 50) << QColor(Qt::red) << QColor(Qt::green);
    QTest::newRow("2 fitted, 50 x 28 at 11") << 2 << QRect(0, 11, 50, 28) << QColor(Qt::red) << QColor(Qt::green);
    QTest::newRow("3 cropped, columns 35..124") << 3 << QRect(0, 0, 50, 50) << QColor(Qt::red) << QColor(Qt::green);
}

void TestTrackPainting::thumbnailModes()
{
    QFETCH(int, mode);
    QFETCH(QRect, shown);
    QFETCH(QColor, topLeft);
    QFETCH(QColor, topRight);
    QTrackBlockDelegate painter;
    painter.setThumbnailMode(mode);
    QMediaBlockChunk clip;
    clip.setThumbnail(quadrants(), false);
    const QImage cell = painter.thumbnailImage(50, 50, &clip);
    QCOMPARE(cell.size(), QSize(50, 50));
    QCOMPARE(cell.pixelColor(shown.left() + 1, shown.top() + 1), topLeft);
    QCOMPARE(cell.pixelColor(shown.right() - 1, shown.top() + 1), topRight);
    if (mode == 2) {
        // Black above and below the fitted picture.
        QCOMPARE(cell.pixelColor(25, 5), QColor(Qt::black));
        QCOMPARE(cell.pixelColor(25, 45), QColor(Qt::black));
        QCOMPARE(cell.pixelColor(5, 37), QColor(Qt::blue));
        QCOMPARE(cell.pixelColor(45, 37), QColor(Qt::yellow));
    }
    if (mode == 3) {
        // Columns 35..124 of 160: the quadrant border (x 80) lands at 45 / 90 * 50 = 25.
        QCOMPARE(cell.pixelColor(23, 10), QColor(Qt::red));
        QCOMPARE(cell.pixelColor(27, 10), QColor(Qt::green));
        QCOMPARE(cell.pixelColor(23, 40), QColor(Qt::blue));
    }
    if (mode == 0)
        QCOMPARE(cell.pixelColor(49, 49), QColor(Qt::blue)); // x 49 < 80, y 49 >= 45
    // A moving copy and a clip without thumbnail get none.
    QMediaBlockChunk bare;
    QVERIFY(painter.thumbnailImage(50, 50, &bare).isNull());
}

void TestTrackPainting::thumbnailCell_data()
{
    QTest::addColumn<int>("available");
    QTest::addColumn<QRect>("cell");
    QTest::newRow("56 or more: 50 x 50") << 56 << QRect(8, -1, 50, 50);
    QTest::newRow("200") << 200 << QRect(8, -1, 50, 50);
    QTest::newRow("55: 49 x 49") << 55 << QRect(8, -1, 49, 49);
    QTest::newRow("30: 24 x 24") << 30 << QRect(8, -1, 24, 24);
    QTest::newRow("6: empty") << 6 << QRect(8, -1, 0, 0);
    QTest::newRow("0: empty") << 0 << QRect(8, -1, 0, 0);
}

void TestTrackPainting::thumbnailCell()
{
    QFETCH(int, available);
    QFETCH(QRect, cell);
    QTrackBlockDelegate painter;
    QCOMPARE(painter.thumbnailCellRect(available), cell);
    // The work area's cell: 70 high at the inner left, 16 : 9.
    QTLBlockLayout layout = painter.layout();
    layout.thumbRect = QRect(0, -1, -1, 70);
    layout.thumbAspectWidth = 16;
    layout.thumbAspectHeight = 9;
    painter.setLayout(layout);
    const QRect wide = painter.thumbnailCellRect(80);
    QCOMPARE(wide.height(), 70);
    QCOMPARE(wide.width(), 124);
    // Less room than the cell and its margins (m = the left, 0 here): the cell shrinks.
    QCOMPARE(painter.thumbnailCellRect(50).height(), 50);
}

void TestTrackPainting::groupLabelAndAppendMark()
{
    QTrackItemChunk *track = m_timeline->trackAtRow(2);
    QMediaBlockChunk *clip = dropClip(m_timeline, track, 0, 30 * S, TLMediaVideo, "A");
    clip->setGroupIndex(0);
    clip->setTrimRightAppend(10 * S); // tail begins at 20 s = x 200
    const QImage image = grabView();
    const QRect r = rowRect(2);
    // The dotted append line in Active LinkVisited (red) on the clip, at x 200.
    int red = 0;
    for (int y = r.top() + 1; y <= r.bottom(); ++y)
        red += image.pixelColor(200, y) == QColor(255, 0, 0);
    QVERIFY2(red > 10 && red < r.height() - 1, qPrintable(QString::number(red)));
    // "group1" follows the name: label pixels appear right of the name.
    int text = 0;
    for (int x = 30; x < 120; ++x)
        for (int y = r.top() + 20; y < r.bottom() - 20; ++y)
            text += image.pixelColor(x, y) != QColor(59, 55, 64) && image.pixelColor(x, y) != kBody;
    QVERIFY(text > 20);
}

// A clip's name shows whole when it fits, else elided while the ellipsis fits, else not at all; the measures are
// kept per font, so a font change must move the limit.
void TestTrackPainting::nameAroundTheEllipsisWidth_data()
{
    QTest::addColumn<int>("firstSize"); // the font measured before: 0 the painter's own
    QTest::addColumn<int>("pixelSize"); // the font of the case
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("room");      // 0: one under the ellipsis, 1: the ellipsis, 2: the name + 1, 3: the name - 1
    QTest::addColumn<bool>("drawn");
    const QString longName = QStringLiteral("Highway jam at the bridge");
    const std::pair<int, int> fonts[] = {{0, 0}, {0, 26}, {26, 0}};
    for (const auto &font : fonts) {
        const QString prefix = font.first == font.second ? QString()
                               : font.second            ? QStringLiteral("larger font, ")
                                                        : QStringLiteral("smaller font, ");
        const struct
        {
            const char *what;
            QString name;
            int room;
            bool drawn;
        } cases[] = {{"not even the ellipsis fits", longName, 0, false},
                     {"the ellipsis fits", longName, 1, true},
                     {"a letter narrower than the ellipsis", QStringLiteral("l"), 2, true},
                     {"two letters a pixel too wide", QStringLiteral("ll"), 3, false}};
        for (const auto &c : cases)
            QTest::newRow(qPrintable(prefix + c.what)) << font.first << font.second << c.name << c.room << c.drawn;
    }
}

void TestTrackPainting::nameAroundTheEllipsisWidth()
{
    QFETCH(int, firstSize);
    QFETCH(int, pixelSize);
    QFETCH(QString, name);
    QFETCH(int, room);
    QFETCH(bool, drawn);
    QTrackBlockDelegate *blocks = m_view->trackDelegate()->blockDelegate();
    QMediaBlockChunk *clip = dropClip(m_timeline, m_timeline->trackAtRow(2), 0, 30 * S, TLMediaAudio, "");
    clip->setChunkName(name.toStdString());
    // The name starts 8 px into the rectangle and keeps 3 px from its right end.
    auto paintIn = [&](int available) {
        QImage image(available + 40, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        blocks->paintName(&painter, QRect(0, 0, available + 11, 50), clip);
        painter.end();
        return image;
    };
    auto hasInk = [](const QImage &image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    return true;
        return false;
    };
    const QFont own = blocks->font();
    auto useFont = [&](int size) {
        QFont font = own;
        if (size)
            font.setPixelSize(size);
        blocks->setFont(font);
    };
    useFont(firstSize);
    paintIn(200); // measured in the first font
    useFont(pixelSize);
    const QFontMetrics fm(blocks->font());
    int ellipsis = 0;
    while (fm.elidedText(QString(40, QLatin1Char('W')), Qt::ElideRight, ellipsis).isEmpty())
        ++ellipsis;
    const int width = fm.horizontalAdvance(name);
    const int available = room == 0 ? ellipsis - 1 : room == 1 ? ellipsis : room == 2 ? width + 1 : width - 1;
    if (room >= 2 && available >= ellipsis)
        QSKIP("the ellipsis is narrower than this name in this font");
    QVERIFY(available >= 0);
    QCOMPARE(hasInk(paintIn(available)), drawn);
}

void TestTrackPainting::playLineAndGuideLines()
{
    QAuxiliaryLineDelegate *overlay = m_timeline->auxiliaryLineDelegate();
    overlay->setPlayLineColor(QColor(215, 0, 0));
    m_timeline->playControl()->setCurrentTime(12 * S, false); // x 120
    QScrollBar *bar = m_timeline->horizontalScrollBar();
    bar->setMaximum(1000);
    bar->setValue(40);
    overlay->addGuideLine(100);
    const QImage image = m_timeline->grab().toImage();
    const QPoint origin = overlay->geometry().topLeft();
    const int y = overlay->height() - 20;
    // Guide line of width 2 at content x 100, scroll 40: centred at screen x 61.
    QCOMPARE(image.pixelColor(origin.x() + 61, origin.y() + y), QColor(255, 255, 0));
    QCOMPARE(image.pixelColor(origin.x() + 60, origin.y() + y), QColor(255, 255, 0));
    QVERIFY(image.pixelColor(origin.x() + 62, origin.y() + y) != QColor(255, 255, 0));
    QVERIFY(image.pixelColor(origin.x() + 59, origin.y() + y) != QColor(255, 255, 0));
    // Play line at 120 - 40.
    QCOMPARE(image.pixelColor(origin.x() + 80, origin.y() + y), QColor(215, 0, 0));
    overlay->clearGuideLines();
    const QImage cleared = m_timeline->grab().toImage();
    QVERIFY(cleared.pixelColor(origin.x() + 61, origin.y() + y) != QColor(255, 255, 0));
    // Markers draw lines only while showLines is on and the ruler is shown.
    QTimeSignInfo sign;
    sign.time = 30 * S; // x 300 - 40
    m_timeline->timeSignView()->addSignWithInfo(sign);
    const QColor markerLine = m_timeline->timeSignView()->palette().color(QPalette::Inactive, QPalette::Link);
    QCOMPARE(m_timeline->grab().toImage().pixelColor(origin.x() + 260, origin.y() + y), markerLine);
    m_timeline->timeSignView()->setShowLines(false);
    QVERIFY(m_timeline->grab().toImage().pixelColor(origin.x() + 260, origin.y() + y) != markerLine);
}

void TestTrackPainting::guideLinesAtUnselectedEdges_data()
{
    // Upper row: 0..50, 50..80 (selected), 200..250. Lower row: 80..100, 300..330.
    QTest::addColumn<QVector<QPoint>>("edges"); // each probe's x1, x2
    QTest::addColumn<QVector<int>>("rows");     // 0 upper, 1 lower
    QTest::addColumn<QVector<int>>("expected"); // the lines, sorted
    // On its own row only a left edge meeting a right one and the reverse count.
    QTest::newRow("own row") << QVector<QPoint>{{50, 80}} << QVector<int>{0} << QVector<int>{50, 80};
    QTest::newRow("other row, both edges") << QVector<QPoint>{{200, 250}} << QVector<int>{1} << QVector<int>{200, 250};
    QTest::newRow("own row, same-side edges not met") << QVector<QPoint>{{200, 250}} << QVector<int>{0}
                                                      << QVector<int>{};
    // The second probe lies past every edge the first could meet: its lines still come.
    QTest::newRow("two probes, the far one last") << QVector<QPoint>{{50, 80}, {300, 330}} << QVector<int>{0, 0}
                                                  << QVector<int>{50, 80, 300, 330};
    QTest::newRow("two probes, one edge met twice") << QVector<QPoint>{{0, 80}, {80, 100}} << QVector<int>{1, 0}
                                                    << QVector<int>{0, 80, 80, 100};
    QTest::newRow("nothing met") << QVector<QPoint>{{120, 140}} << QVector<int>{0} << QVector<int>{};
}

// A dragged selection's guide lines: each unselected clip edge a selected edge meets, once per probe that meets it
// (every clip walked once for all the probes, stopping past the last edge any probe can meet).
void TestTrackPainting::guideLinesAtUnselectedEdges()
{
    QFETCH(QVector<QPoint>, edges);
    QFETCH(QVector<int>, rows);
    QFETCH(QVector<int>, expected);
    QTrackItemChunk *lower = m_timeline->trackAtRow(2);
    QTrackItemChunk *upper = m_timeline->appendTrack();
    QVERIFY(lower && lower != upper);
    {
        QGMTLRecordingOff off(m_timeline->undoManager());
        dropClip(m_timeline, upper, 20 * S, 5 * S);
        dropClip(m_timeline, upper, 0, 5 * S);
        dropClip(m_timeline, upper, 5 * S, 3 * S)->setCheckState(2);
        dropClip(m_timeline, lower, 30 * S, 3 * S);
        dropClip(m_timeline, lower, 8 * S, 2 * S);
    }
    std::vector<QTrackView::GuideProbe> probes;
    for (int i = 0; i < edges.size(); ++i)
        probes.push_back({m_timeline->rowOfTrack(rows[i] == 0 ? upper : lower), edges[i].x(), edges[i].y()});
    QAuxiliaryLineDelegate *overlay = m_timeline->auxiliaryLineDelegate();
    overlay->clearGuideLines();
    m_view->matchGuideLines(probes);
    std::vector<int> lines = overlay->guideLines();
    std::sort(lines.begin(), lines.end());
    QCOMPARE(QVector<int>(lines.begin(), lines.end()), expected);
}

void TestTrackPainting::overlayLinesAsPensDrawThem_data()
{
    QTest::addColumn<int>("guideWidth");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("guide 2, opaque") << 2 << QColor(255, 255, 0);
    QTest::newRow("guide 1, translucent") << 1 << QColor(0, 200, 255, 90);
    QTest::newRow("guide 3, translucent") << 3 << QColor(255, 80, 0, 140);
    QTest::newRow("guide 4, translucent") << 4 << QColor(120, 255, 60, 70);
    QTest::newRow("guide 0") << 0 << QColor(255, 255, 255, 200);
}

// Guide, play and marker lines over clips give the pixels of the pens that
// drew them before (aliased, square caps), overlaps and translucency alike.
void TestTrackPainting::overlayLinesAsPensDrawThem()
{
    QFETCH(int, guideWidth);
    QFETCH(QColor, colour);
    {
        QGMTLRecordingOff off(m_timeline->undoManager());
        dropClip(m_timeline, m_timeline->trackAtRow(1), 2 * S, 10 * S, TLMediaVideo, "under the lines");
    }
    QAuxiliaryLineDelegate *overlay = m_timeline->auxiliaryLineDelegate();
    overlay->setGuideLineWidth(guideWidth);
    overlay->setGuideLineColor(colour);
    overlay->setPlayLineColor(QColor(215, 0, 0, 160));
    m_timeline->playControl()->setCurrentTime(12 * S, false);
    QScrollBar *bar = m_timeline->horizontalScrollBar();
    bar->setMaximum(1000);
    bar->setValue(7);
    // Two guides that overlap each other, one at the left edge, and markers on the play line and off the view.
    for (int x : {7, 80, 81, 127})
        overlay->addGuideLine(x);
    QTimeSignView *markers = m_timeline->timeSignView();
    markers->setShowLines(true);
    for (qint64 t : {qint64(3) * S, qint64(12) * S, qint64(12) * S + 100000, qint64(400) * S}) {
        QTimeSignInfo sign;
        sign.time = t;
        markers->addSignWithInfo(sign);
    }
    markers->signList().front()->flags[0] = 1;
    // The overlay alone, on the transparent surface it paints.
    const QImage drawn = overlay->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage expected(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        QPainter p(&expected);
        const int v = bar->value();
        const int h = overlay->height();
        p.setPen(QPen(colour, guideWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        for (int x : overlay->guideLines())
            p.drawLine(x + guideWidth / 2 - v, 0, x + guideWidth / 2 - v, h);
        QPen play(overlay->playLineColor());
        play.setCosmetic(true);
        p.setPen(play);
        const int px = m_info->timeToPos(m_timeline->playControl()->playTime()) - v;
        p.drawLine(px, 1, px, h);
        for (const QTimeSignInfo *sign : markers->signList()) {
            p.setPen(markers->palette().color(sign->flags[0] ? QPalette::Active : QPalette::Inactive, QPalette::Link));
            const int x = m_info->timeToPos(sign->time) - v;
            p.drawLine(x, 30, x, h);
        }
    }
    QCOMPARE(drawn.size(), overlay->size());
    QVERIFY(drawn.pixelColor(m_info->timeToPos(12 * S) - bar->value(), 40).alpha() > 0);
    QVERIFY(drawn == expected);
}

void TestTrackPainting::screenshotOfSmallProject()
{
    delete m_timeline;
    m_timeline = makeTimeline(TimelineOwner::WorkArea, QSize(1100, 380));
    m_view = m_timeline->trackView();
    KindColours colours;
    QTrackBlockDelegate *clips = m_timeline->trackDelegate()->blockDelegate();
    clips->setControl(&colours);
    clips->setThumbnailMode(3);
    QTLBlockLayout layout = clips->layout();
    layout.thumbRect = QRect(0, -1, -1, 70);
    layout.thumbAspectWidth = 16;
    layout.thumbAspectHeight = 9;
    clips->setLayout(layout);
    m_timeline->timeTickView()->setZoomFactor(1.0);

    QImage frame = gradientThumbnail();
    {
        QPainter p(&frame);
        p.setBrush(QColor(255, 255, 255, 180));
        p.drawEllipse(QPoint(60, 40), 18, 18);
    }
    QTrackItemChunk *video = m_timeline->trackAtRow(2);
    video->setTrackName("Video");
    QTrackItemChunk *overlay = m_timeline->appendTrack();
    overlay->setTrackName("Overlay");
    QTrackItemChunk *text = m_timeline->appendTrack();
    text->setTrackName("Titles");
    QTrackItemChunk *audio = m_timeline->appendTrack();
    audio->setTrackName("Music");
    struct Spec { QTrackItemChunk *track; qint64 start, length; int type; const char *name; bool thumb; };
    const Spec specs[] = {
        {video, 0, 14 * S, TLMediaVideo, "beach.mp4", true},
        {video, 14 * S, 9 * S, TLMediaVideo, "harbour.mov", true},
        {video, 23 * S, 12 * S, TLMediaVideo, "sunset.mp4", true},
        {video, 35 * S, 6 * S, TLMediaPhoto, "map.png", true},
        {overlay, 5 * S, 6 * S, TLMediaPhoto, "logo.png", true},
        {overlay, 18 * S, 10 * S, TLMediaVideo, "drone.mp4", true},
        {text, 1 * S, 5 * S, TLMediaText, "Title", false},
        {text, 15 * S, 4 * S, TLMediaText, "Chapter 2", false},
        {text, 30 * S, 8 * S, TLMediaText, "The end", false},
        {audio, 0, 20 * S, TLMediaAudio, "theme.mp3", false},
        {audio, 20 * S, 18 * S, TLMediaAudio, "ambience.wav", false},
        {audio, 38 * S, 3 * S, TLMediaAudio, "bell.wav", false},
    };
    QList<QMediaBlockChunk *> made;
    for (const Spec &s : specs) {
        QMediaBlockChunk *clip = dropClip(m_timeline, s.track, s.start, s.length, s.type, s.name);
        if (s.thumb)
            clip->setThumbnail(frame, false);
        made << clip;
    }
    made.at(1)->setCheckState(2);
    made.at(5)->setCheckState(2);
    made.at(7)->setGroupIndex(0);
    made.at(8)->setGroupIndex(0);
    m_timeline->ensureEmptyTrack();
    m_timeline->playControl()->setCurrentTime(17 * S, false);
    QCoreApplication::processEvents();
    const QImage shot = m_timeline->grab().toImage();
    QVERIFY(shot.save(QStringLiteral("/tmp/timeline_view.png")));
    // The selected clip has the selection border somewhere on its top edge.
    const QRect row = m_view->visualRect(m_view->model()->index(m_timeline->rowOfTrack(video), 0));
    const QPoint viewAt = m_view->geometry().topLeft();
    const int x = m_timeline->timelineInfo()->timeToPos(18 * S) + viewAt.x();
    QCOMPARE(shot.pixelColor(x, viewAt.y() + row.top() + 1), QColor(255, 200, 46));
    clips->setControl(nullptr);
}

QTEST_MAIN(TestTrackPainting)
#include "tst_track_painting.moc"
