// The watermark painter on real pictures: placement, the copy and blend paths, agreement with ffmpeg's
// overlay on a 1080p frame, tiling, and text items.

#include "recorder/watermark/QWatermarkPainter.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTransform>
#include <QtTest>

#include <cstring>

#include "tests/vidloom/MediaSamples.h"

// QtTest runs the private slots in the order declared here and feeds each test from the slot of
// the same name ending in _data. Helpers such as write() stay outside the slots section, or they
// would be taken for tests.
class TestWatermarkPainter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusesWithoutTargetItemsOr32Bits_data();
    void refusesWithoutTargetItemsOr32Bits();
    void opaqueImageIsCopiedByteForByte();
    void opacity254IsBlended();
    void imagePlacement_data();
    void imagePlacement();
    void leftPartOutsideIsCut();
    void matchesFfmpegOverlayAt1080p_data();
    void matchesFfmpegOverlayAt1080p();
    void smoothScalingKeepsStraightAlpha();
    void preparedCacheDrawsLikeThePreview();
    void tileGrid();
    void tiledImageCoversTheFrame();
    void textAtCell_data();
    void textAtCell();
    void fontSizeClamp_data();
    void fontSizeClamp();
    void verticalText();
    void zeroPixelTiledTextCellDrawsNothing();

private:
    QString write(const QImage &image, const QString &name);
    // Lives as long as the test object, so files written by one data row can be reused by the
    // next; the directory is removed with it.
    QTemporaryDir m_dir;
};

namespace {

// Every pixel's colour depends on its position, so a picture shifted or cropped wrongly does not
// compare equal. Pixel (0, 0) is black, but the rest of the first row and column is not, so on a
// black frame inkRect() still finds the full extent.
QImage opaquePattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x * y) & 255));
    return image;
}

// Rectangle of pixels that differ from the background colour.
QRect inkRect(const QImage &image, QRgb background)
{
    // The limits start inside out, so the first differing pixel sets all four. If none differs,
    // right stays -1 and a null rectangle is returned.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The top byte is masked off, so a change in alpha alone does not count as ink.
            if ((line[x] & 0xffffff) != (background & 0xffffff)) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Both pictures must have 32-bit pixels and the same size, as the loops use the dimensions of the
// first. Alpha is not compared. The position is written only when a difference is found, so
// identical pictures leave it untouched.
int largestChannelDifference(const QImage &a, const QImage &b, QPoint *where)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = qMax(qAbs(qRed(la[x]) - qRed(lb[x])),
                               qMax(qAbs(qGreen(la[x]) - qGreen(lb[x])), qAbs(qBlue(la[x]) - qBlue(lb[x]))));
            if (d > worst) {
                worst = d;
                *where = QPoint(x, y);
            }
        }
    }
    return worst;
}

// Fills in the text size that the painter takes from the settings, measured with the same family
// and point size that the item asks for. The margin and percentages keep their defaults.
TextWatermarkSettings measuredText(const QString &text, double pointSize)
{
    TextWatermarkSettings item;
    item.text = text;
    item.fontFamily = QStringLiteral("DejaVu Sans");
    item.referenceFontSize = pointSize;
    item.color = Qt::white;
    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter painter(&probe);
    QFont font = painter.font();
    font.setFamily(item.fontFamily);
    font.setPointSizeF(pointSize);
    // The large square just gives the text room. Only the width and height are taken from the
    // result, so it does not matter where in the square the text is centred.
    const QRect bounds = QFontMetrics(font).boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignCenter, text);
    item.textWidth = bounds.width();
    item.textHeight = bounds.height();
    return item;
}

} // namespace

void TestWatermarkPainter::initTestCase()
{
    // A failure in initTestCase() makes QtTest skip the remaining tests, which all need this
    // directory for their pictures or run after those that do.
    QVERIFY(m_dir.isValid());
}

// The suffix chooses the file format. The tests use .png, which is lossless; the exact pixel
// comparisons depend on that.
QString TestWatermarkPainter::write(const QImage &image, const QString &name)
{
    const QString path = m_dir.filePath(name);
    if (!image.save(path))
        return QString();
    return path;
}

// Each row breaks a single condition and leaves the others met, so the refusal can be traced to
// that condition.
void TestWatermarkPainter::refusesWithoutTargetItemsOr32Bits_data()
{
    QTest::addColumn<bool>("withTarget");
    QTest::addColumn<bool>("withItems");
    QTest::addColumn<int>("format");
    QTest::newRow("no target") << false << true << int(QImage::Format_RGB32);
    QTest::newRow("no items") << true << false << int(QImage::Format_RGB32);
    QTest::newRow("24-bit target") << true << true << int(QImage::Format_RGB888);
    QTest::newRow("16-bit target") << true << true << int(QImage::Format_RGB16);
}

void TestWatermarkPainter::refusesWithoutTargetItemsOr32Bits()
{
    QFETCH(bool, withTarget);
    QFETCH(bool, withItems);
    QFETCH(int, format);
    const QString path = write(opaquePattern(100, 100), QStringLiteral("refuse.png"));
    ImageWatermarkSettings image;
    image.imagePath = path;
    TextWatermarkSettings text = measuredText(QStringLiteral("Mark"), 28);
    QImage frame(320, 200, QImage::Format(format));
    frame.fill(Qt::black);
    // copy() makes a deep copy, so the comparison does not share pixels with the frame the painter
    // was given.
    const QImage before = frame.copy();
    QWatermarkPainter painter;
    if (withTarget)
        painter.setTargetImage(&frame);
    if (withItems) {
        painter.setImageItem(&image);
        painter.setTextItem(&text);
    }
    QVERIFY(!painter.OnDrawWatermarkEx());
    QCOMPARE(frame, before);
}

void TestWatermarkPainter::opaqueImageIsCopiedByteForByte()
{
    const QImage mark = opaquePattern(100, 100);
    ImageWatermarkSettings item;
    item.imagePath = write(mark, QStringLiteral("opaque.png"));
    item.position = 0;
    QImage frame(640, 360, QImage::Format_ARGB32);
    // The odd alpha of 40 tells the two paths apart: a plain copy overwrites it with the mark's
    // 255, while pixels outside the mark must keep it.
    frame.fill(qRgba(10, 20, 30, 40));
    QWatermarkPainter painter;
    painter.setTargetImage(&frame);
    painter.setImageItem(&item);
    QVERIFY(painter.OnDrawWatermarkEx());
    // 400 bytes are 100 pixels of 4 bytes, so the alpha byte is compared along with the colours.
    for (int y = 0; y < 100; ++y)
        QVERIFY(std::memcmp(frame.constScanLine(y), mark.constScanLine(y), 400) == 0);
    QCOMPARE(frame.pixel(100, 0), qRgba(10, 20, 30, 40));
}

void TestWatermarkPainter::opacity254IsBlended()
{
    const QImage mark = opaquePattern(100, 100);
    ImageWatermarkSettings item;
    item.imagePath = write(mark, QStringLiteral("opaque254.png"));
    item.position = 0;
    item.alpha = 254;
    QImage frame(640, 360, QImage::Format_RGB32);
    frame.fill(Qt::white);
    QWatermarkPainter painter;
    painter.setTargetImage(&frame);
    painter.setImageItem(&item);
    QVERIFY(painter.OnDrawWatermarkEx());
    // a = 254: 255 + ((254 x (0 - 255)) >> 8) = 255 - 254 = 1 where the mark is black.
    QCOMPARE(qRed(mark.pixel(0, 0)), 0);
    QCOMPARE(qRed(frame.pixel(0, 0)), 1);
    // The same sum for blue at (99, 99), which is 73 in the mark: 255 + ((254 x (73 - 255)) >> 8)
    // = 255 - 181 = 74. One level off is enough to show that the pixels were blended and not
    // copied.
    QCOMPARE(frame.pixel(99, 99) == mark.pixel(99, 99), false);
}

// Cell 8 ends flush with the frame: 640 - 100 = 540 and 360 - 60 = 300. Cell 4 halves those to
// (270, 150). At -1 the fractions count: 0.25 x 640 = 160 and 0.5 x 360 = 180.
void TestWatermarkPainter::imagePlacement_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<double>("relativeX");
    QTest::addColumn<double>("relativeY");
    QTest::addColumn<QPoint>("topLeft");
    // A 100 x 60 picture on 640 x 360.
    QTest::newRow("cell 0 top left") << 0 << 0.0 << 0.0 << QPoint(0, 0);
    QTest::newRow("cell 2 top right") << 2 << 0.0 << 0.0 << QPoint(540, 0);
    QTest::newRow("cell 4 centred") << 4 << 0.0 << 0.0 << QPoint(270, 150);
    QTest::newRow("cell 6 bottom left") << 6 << 0.0 << 0.0 << QPoint(0, 300);
    QTest::newRow("cell 8 flush bottom right") << 8 << 0.0 << 0.0 << QPoint(540, 300);
    QTest::newRow("above 8 is top left") << 9 << 0.0 << 0.0 << QPoint(0, 0);
    QTest::newRow("free position") << -1 << 0.25 << 0.5 << QPoint(160, 180);
}

void TestWatermarkPainter::imagePlacement()
{
    QFETCH(int, alignment);
    QFETCH(double, relativeX);
    QFETCH(double, relativeY);
    QFETCH(QPoint, topLeft);
    const QImage mark = opaquePattern(100, 60);
    ImageWatermarkSettings item;
    item.imagePath = write(mark, QStringLiteral("place.png"));
    item.position = alignment;
    item.posX = relativeX;
    item.posY = relativeY;
    QImage frame(640, 360, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QWatermarkPainter painter;
    painter.setTargetImage(&frame);
    painter.setImageItem(&item);
    QVERIFY(painter.OnDrawWatermarkEx());
    QCOMPARE(frame.copy(QRect(topLeft, mark.size())), mark);
    // The comparison above proves the content at the expected place; this one proves that nothing
    // was drawn around it.
    QCOMPARE(inkRect(frame, qRgb(0, 0, 0)), QRect(topLeft, mark.size()));
}

void TestWatermarkPainter::leftPartOutsideIsCut()
{
    const QImage mark = opaquePattern(100, 60);
    ImageWatermarkSettings item;
    item.imagePath = write(mark, QStringLiteral("cut.png"));
    item.position = -1;
    item.posX = -30.0 / 640; // left edge at x = -30
    QImage frame(640, 360, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QWatermarkPainter painter;
    painter.setTargetImage(&frame);
    painter.setImageItem(&item);
    QVERIFY(painter.OnDrawWatermarkEx());
    // With the left edge at -30, the first 30 columns of the mark are lost and the other 70 start
    // at the frame's left edge, unscaled.
    QCOMPARE(frame.copy(0, 0, 70, 60), mark.copy(30, 0, 70, 60));
    QCOMPARE(frame.pixel(70, 0), qRgb(0, 0, 0));

    // Right edge exactly at x = 0: nothing.
    item.posX = -100.0 / 640;
    // The frame still holds the first drawing and must be cleared. The painter needs no new call
    // to setImageItem(): it reads the changed position through the pointer it was given. Drawing
    // nothing still counts as success.
    frame.fill(Qt::black);
    QVERIFY(painter.OnDrawWatermarkEx());
    QCOMPARE(inkRect(frame, qRgb(0, 0, 0)), QRect());
}

void TestWatermarkPainter::matchesFfmpegOverlayAt1080p_data()
{
    QTest::addColumn<int>("opacity");
    QTest::newRow("opacity 255") << 255;
    QTest::newRow("opacity 128") << 128;
}

void TestWatermarkPainter::matchesFfmpegOverlayAt1080p()
{
    QFETCH(int, opacity);
    const QString framePath = m_dir.filePath(QStringLiteral("frame.png"));
    const QString markPath = m_dir.filePath(QStringLiteral("mark.png"));
    // The source pictures do not depend on the opacity, so the first data row makes them and the
    // second finds them in the shared directory.
    if (!QFile::exists(framePath)) {
        QVERIFY(samples::make(framePath, {"-f", "lavfi", "-i", "testsrc2=size=1920x1080", "-frames:v", "1"}));
        // Alpha from 0 at the left to 255 at the right, over a colour pattern.
        QVERIFY(samples::make(markPath, {"-f", "lavfi", "-i",
                                         "testsrc=size=400x300,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)'"
                                         ":a='255*X/(W-1)'",
                                         "-frames:v", "1"}));
    }
    const QString expectedPath = m_dir.filePath(QStringLiteral("overlay%1.png").arg(opacity));
    // The factor aa scales the mark's own alpha, as the painter's opacity does: 128 / 255 gives
    // 0.501961. The offsets centre the 400 x 300 mark: (1920 - 400) / 2 = 760 and (1080 - 300) / 2
    // = 390. The item below sets no position, so its default has to be the centre for the pictures
    // to line up.
    const QString mixer = QStringLiteral("[1:v]format=rgba,colorchannelmixer=aa=%1[o];"
                                         "[0:v][o]overlay=x=760:y=390:format=rgb")
                              .arg(opacity / 255.0, 0, 'f', 6);
    QVERIFY(samples::make(expectedPath,
                          {"-i", framePath, "-i", markPath, "-filter_complex", mixer, "-frames:v", "1"}));

    QImage frame(framePath);
    QCOMPARE(frame.size(), QSize(1920, 1080));
    // The painter refuses frames that are not 32 bits deep, and the loaded file may have another
    // format.
    frame = frame.convertToFormat(QImage::Format_RGB32);
    const QImage expected = QImage(expectedPath).convertToFormat(QImage::Format_RGB32);
    ImageWatermarkSettings item;
    item.imagePath = markPath;
    item.alpha = opacity;
    QWatermarkPainter painter;
    painter.setTargetImage(&frame);
    painter.setImageItem(&item);
    QVERIFY(painter.OnDrawWatermarkEx());
    QPoint where;
    const int difference = largestChannelDifference(frame, expected, &where);
    // Two levels per channel are allowed because the two programs round their blending
    // differently; a wrong place or formula would give far larger differences.
    QVERIFY2(difference <= 2, qPrintable(QStringLiteral("%1 at %2,%3").arg(difference).arg(where.x()).arg(where.y())));
    // The mark is really there: the frame changed where the mark is opaque.
    QVERIFY(frame.pixel(1150, 540) != QImage(framePath).pixel(1150, 540));
    // Kept for looking at by eye; the result of saving is not checked and does not affect the
    // test.
    frame.save(QStringLiteral("/tmp/watermark_painter_1080p_%1.png").arg(opacity));
}

void TestWatermarkPainter::smoothScalingKeepsStraightAlpha()
{
    QImage mark(60, 60, QImage::Format_ARGB32);
    mark.fill(qRgba(255, 255, 255, 128));
    ImageWatermarkSettings item;
    item.imagePath = write(mark, QStringLiteral("half.png"));
    // Together with the turn by 45 degrees this forces the pixels to be resampled. The result is a
    // 90 px square standing on its corner, whose middle is 45 px from the nearest edge, so the
    // pixel tested there is free of edge smoothing.
    item.sizePercent = 150;
    item.angle = 45;
    QImage frame(400, 300, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QWatermarkPainter painter;
    painter.setTargetImage(&frame);
    painter.setImageItem(&item);
    QVERIFY(painter.OnDrawWatermarkEx());
    // White at half cover over black is mid grey; premultiplied pixels read as straight would give a quarter.
    const QRgb centre = frame.pixel(200, 150);
    QVERIFY2(qAbs(qRed(centre) - 128) <= 2, qPrintable(QString::number(qRed(centre))));
    QCOMPARE(qRed(centre), qBlue(centre));
}

void TestWatermarkPainter::preparedCacheDrawsLikeThePreview()
{
    QImage mark(90, 70, QImage::Format_ARGB32);
    // Alpha runs from 0 to 158, so every pixel is at least partly see-through and takes part in
    // blending.
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x)
            mark.setPixel(x, y, qRgba(x * 2, y * 3, 200, (x + y) & 255));
    ImageWatermarkSettings item;
    item.imagePath = write(mark, QStringLiteral("cache.png"));
    item.angle = 20;
    item.sizePercent = 80;
    item.mirrorH = true;
    item.position = 2;
    QImage preview(500, 300, QImage::Format_RGB32), recorded(500, 300, QImage::Format_RGB32);
    preview.fill(Qt::darkGreen);
    recorded.fill(Qt::darkGreen);
    QWatermarkPainter a, b;
    a.setScale(1.5);
    b.setScale(1.5);
    a.setImageItem(&item);
    b.setImageItem(&item);
    a.setTargetImage(&preview);
    b.setTargetImage(&recorded);
    // Only b prepares its cache, and does so after its scale and item are set; a draws straight
    // from the settings. Both must give exactly the same picture.
    QVERIFY(b.prepareImageCache());
    QVERIFY(a.OnDrawWatermarkEx());
    QVERIFY(b.OnDrawWatermarkEx());
    QCOMPARE(recorded, preview);
    // Two untouched frames would also be equal, so this makes sure that something was drawn.
    QVERIFY(inkRect(recorded, QColor(Qt::darkGreen).rgb()).isValid());

    ImageWatermarkSettings missing;
    missing.imagePath = m_dir.filePath(QStringLiteral("none.png"));
    QWatermarkPainter c;
    c.setImageItem(&missing);
    QVERIFY(!c.prepareImageCache());
}

void TestWatermarkPainter::tileGrid()
{
    // 1920 / 300 = 6.4 gives 7 columns and 1080 / 200 = 5.4 gives 6 rows. Centres are listed row
    // by row, so index 7 is the start of the second row.
    const QVector<QPoint> plain = watermarkTileCentres(1920, 1080, 300, 200, 0);
    // 7 columns, 6 rows; odd rows one tile more, starting a cell earlier.
    QCOMPARE(plain.size(), 3 * 7 + 3 * 8);
    QCOMPARE(plain.first(), QPoint(150, 100));
    QCOMPARE(plain.at(7), QPoint(-149, 300)); // (int)(-149.5) truncates toward zero
    // The start is truncated once and then stepped by whole cells: -149 + 2100 = 1951, where
    // truncating -149.5 + 2100 would give 1950. The last centre lies outside the frame, so callers
    // must expect tiles that are partly or wholly cut off.
    QCOMPARE(plain.last(), QPoint(-149 + 7 * 300, 1100));
    const QVector<QPoint> staggered = watermarkTileCentres(1920, 1080, 300, 200, 10);
    QCOMPARE(staggered.at(7), QPoint(0, 300)); // half a cell left of the even rows
    // A cell without width yields no tiles, so nothing is divided by zero.
    QVERIFY(watermarkTileCentres(1920, 1080, 0, 200, 0).isEmpty());
}

void TestWatermarkPainter::tiledImageCoversTheFrame()
{
    const QImage mark = opaquePattern(40, 30);
    ImageWatermarkSettings item;
    item.imagePath = write(mark, QStringLiteral("tile.png"));
    item.tiled = true;
    // The space is added on both sides in both directions: 40 + 2 x 10 = 60 and 30 + 2 x 10 = 50.
    // As the cells are larger than the mark, tiles do not overlap and each can be compared
    // exactly.
    item.space = 10; // cell 60 x 50
    item.staggered = 10;
    QImage frame(400, 240, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QWatermarkPainter painter;
    painter.setTargetImage(&frame);
    painter.setImageItem(&item);
    QVERIFY(painter.OnDrawWatermarkEx());
    const QVector<QPoint> centres = watermarkTileCentres(400, 240, 60, 50, 10);
    for (const QPoint &centre : centres) {
        const QPoint topLeft = centre - QPoint(20, 15);
        const QRect visible = QRect(topLeft, mark.size()).intersected(frame.rect());
        if (visible.isEmpty())
            continue;
        // Moving the visible part by -topLeft turns frame coordinates into mark coordinates, so
        // tiles cut at an edge are compared with the matching part of the mark.
        QCOMPARE(frame.copy(visible), mark.copy(visible.translated(-topLeft)));
    }
}

void TestWatermarkPainter::textAtCell_data()
{
    QTest::addColumn<int>("alignment");
    QTest::newRow("cell 4") << 4;
    QTest::newRow("cell 8") << 8;
}

void TestWatermarkPainter::textAtCell()
{
    QFETCH(int, alignment);
    TextWatermarkSettings item = measuredText(QStringLiteral("Mark"), 28);
    item.position = alignment;
    QImage frame(640, 360, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QWatermarkPainter painter;
    painter.setTargetImage(&frame);
    painter.setTextItem(&item);
    QVERIFY(painter.OnDrawWatermarkEx());
    const QRect ink = inkRect(frame, qRgb(0, 0, 0));
    QVERIFY(ink.isValid());
    // The margin widens the box on both sides but leaves its height alone.
    const int boxWidth = item.textWidth + 2 * item.sideMargin;
    // In cell 8 the box sits flush in the corner, so its centre is half a box away from it,
    // rounded half up: a width of 101 gives int(50.5 + 0.5) = 51 and a centre at x = 589.
    const QPoint centre = alignment == 4 ? QPoint(320, 180)
                                         : QPoint(640 - int(boxWidth * 0.5 + 0.5), 360 - int(item.textHeight * 0.5 + 0.5));
    const QRect box(centre.x() - boxWidth / 2, centre.y() - item.textHeight / 2, boxWidth, item.textHeight);
    // One pixel of slack on each side allows for smoothed glyph edges.
    QVERIFY2(box.adjusted(-1, -1, 1, 1).contains(ink),
             qPrintable(QStringLiteral("ink %1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
    QVERIFY(qAbs(ink.center().x() - centre.x()) <= 3);
    // Guards against a stray mark passing as text: the ink must span more than half the measured
    // width.
    QVERIFY(ink.width() > item.textWidth / 2);
}

// The drawn size is the font size times the percentage. 28 pt at 50 / 28 % is 0.5 pt and is raised
// to 1 pt, which is 100 / 28 %. 30 pt at 5000 % is 1500 pt and is lowered to 1000 pt, which is
// 100000 / 30 %. 28 pt at 50 % is 14 pt and stays.
void TestWatermarkPainter::fontSizeClamp_data()
{
    QTest::addColumn<double>("fontSize");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("storedScale");
    QTest::newRow("0.5 pt drawn at 1") << 28.0 << 100 * 0.5 / 28 << 100 / 28.0;
    QTest::newRow("1500 pt drawn at 1000") << 30.0 << 5000.0 << 100000 / 30.0;
    QTest::newRow("inside the range") << 28.0 << 50.0 << 50.0;
}

void TestWatermarkPainter::fontSizeClamp()
{
    QFETCH(double, fontSize);
    QFETCH(double, scale);
    QFETCH(double, storedScale);
    TextWatermarkSettings item = measuredText(QStringLiteral("W"), fontSize);
    item.sizePercentX = scale;
    // A value unlike the horizontal one, to show when it is overwritten: clamping sets both
    // percentages to the same value, while a size within the range leaves the 77 alone.
    item.sizePercentY = 77;
    item.position = 4;
    QImage frame(400, 300, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QWatermarkPainter painter;
    painter.setTargetImage(&frame);
    painter.setTextItem(&item);
    QVERIFY(painter.OnDrawWatermarkEx());
    // Drawing writes the clamped percentage back into the caller's settings, so the item is not
    // read-only for the painter.
    QCOMPARE(item.sizePercentX, storedScale);
    QCOMPARE(item.sizePercentY, storedScale == scale ? 77.0 : storedScale);
    const QRect ink = inkRect(frame, qRgb(0, 0, 0));
    QVERIFY(ink.isValid());
    if (scale < 10) // one point is about a pixel and a third
        QVERIFY2(ink.height() <= 4, qPrintable(QString::number(ink.height())));
}

void TestWatermarkPainter::verticalText()
{
    // Each character gets its own line and an existing line break becomes one empty line. No break
    // is added after the last character.
    QCOMPARE(verticalWatermarkText(QStringLiteral("AB\nC")), QStringLiteral("A\nB\n\nC"));
    QCOMPARE(verticalWatermarkText(QStringLiteral("A")), QStringLiteral("A"));

    TextWatermarkSettings item = measuredText(QStringLiteral("ABCD"), 20);
    QImage horizontal(400, 400, QImage::Format_RGB32), vertical(400, 400, QImage::Format_RGB32);
    horizontal.fill(Qt::black);
    vertical.fill(Qt::black);
    item.position = 4;
    QWatermarkPainter painter;
    painter.setTextItem(&item);
    painter.setTargetImage(&horizontal);
    QVERIFY(painter.OnDrawWatermarkEx());
    // The text page measures the text as shown, one character per line.
    const TextWatermarkSettings measured = measuredText(verticalWatermarkText(item.text), 20);
    // The painter works with the size stored in the item, so the size of the stacked text has to
    // replace that of the single line before the item is drawn vertically.
    item.textWidth = measured.textWidth;
    item.textHeight = measured.textHeight;
    item.vertical = true;
    painter.setTargetImage(&vertical);
    QVERIFY(painter.OnDrawWatermarkEx());
    const QRect wide = inkRect(horizontal, qRgb(0, 0, 0)), tall = inkRect(vertical, qRgb(0, 0, 0));
    QVERIFY(wide.width() > wide.height());
    QVERIFY2(tall.height() > 3 * tall.width(),
             qPrintable(QStringLiteral("%1x%2").arg(tall.width()).arg(tall.height())));
}

// With text size, margin and space all zero the cell is 0 x 0, for which there are no tile
// centres. The text itself is not empty, so it is the cell that stops the drawing, and that counts
// as success.
void TestWatermarkPainter::zeroPixelTiledTextCellDrawsNothing()
{
    TextWatermarkSettings item = measuredText(QStringLiteral("Mark"), 28);
    item.textWidth = 0;
    item.textHeight = 0;
    item.sideMargin = 0;
    item.space = 0;
    item.tiled = true;
    QImage frame(320, 200, QImage::Format_RGB32);
    frame.fill(Qt::black);
    const QImage before = frame.copy();
    QWatermarkPainter painter;
    painter.setTargetImage(&frame);
    painter.setTextItem(&item);
    QVERIFY(painter.OnDrawWatermarkEx());
    QCOMPARE(frame, before);
}

QTEST_MAIN(TestWatermarkPainter)
#include "tst_watermarkpainter.moc"
