// Vector shapes: the table the manager answers from, the picture rectangles of the callout painters, and the BMP
// pictures the effects render, decoded again by QImage and checked pixel by pixel.

#include "effects/CVectorgrapManager.h"
#include "effects/QBaseRectImageDraw.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// Hands the effect back to the manager that created it instead of deleting it. unique_ptr does not
// call this for null, so an unknown shape name simply leaves an empty Effect.
struct EffectDeleter
{
    void operator()(IVectorgraphEff *e) const { CVectorgrapManager::instance()->releaseEffect(e); }
};
using Effect = std::unique_ptr<IVectorgraphEff, EffectDeleter>;

Effect make(const char *name)
{
    return Effect(CVectorgrapManager::instance()->createEffect(name));
}

// Reads a little-endian number of up to 4 bytes, starting from the highest: 7A 00 00 00 gives 122.
// The cast to quint8 matters because a signed char above 0x7F would otherwise fill the upper bits
// with ones.
quint32 le(const char *p, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(p[i]);
    return v;
}

// Qt's own BMP reader serves as an independent check of the header and turns the bottom-up rows
// into a top-down image. With ARGB32 the pixels compare directly with qRgba values.
QImage decode(const char *bmp, int length)
{
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar *>(bmp), length, "BMP");
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Gives the picture's rectangle in the coordinates of setRect. The tests read it after render(),
// and subtract its corner from a box position to find the matching pixel.
QRectF imageRectOf(IVectorgraphEff *e)
{
    double x, y, w, h;
    e->getImageRect(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}

// The painter a shape name is drawn with, for the rectangle cases.
QRectF painterRect(const QString &shape, const QRectF &box, int pw)
{
    // These calls go straight to the painters, with the pen in whole pixels and no effect or
    // manager in between. A data row with a further shape name needs its own branch here.
    if (shape == "Rectangle")
        return QRectImageDraw().imageRect(box, pw);
    if (shape == "RoundedRect")
        return QRoundedRectImageDraw().imageRect(box, pw);
    if (shape == "Arrow 1")
        return QRectArrowImageDraw().imageRect(box, pw);
    if (shape == "Arrow 3")
        return QRectArrow3ImageDraw().imageRect(box, pw);
    if (shape == "Arrow 4")
        return QRectArrow4ImageDraw().imageRect(box, pw);
    if (shape == "Bubble 1")
        return QRectBubble1ImageDraw().imageRect(box, pw);
    if (shape == "Cloud")
        return QRectCloudImageDraw().imageRect(box, pw);
    // Ends the run with the name, so a misspelt shape cannot pass as an empty rectangle. The
    // return after it is there for the compiler.
    qFatal("no painter for %s", qPrintable(shape));
    return {};
}

// Turns a colour into text so that a failed comparison prints four channels rather than one large
// number.
QString rgba(QRgb c)
{
    return QString("(%1, %2, %3, %4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

} // namespace

// Covers two layers: the painters' rectangle formulas, called directly, and the effects made by
// the shared manager. An effect is used in the order setParam, setRect, render, then imageSize and
// getImageRect for the picture just made. Because the manager's table outlives a single test, a
// default changed in one must be put back for the others.
class TestVectorShapes : public QObject
{
    Q_OBJECT

private slots:
    void table()
    {
        CVectorgrapManager *m = CVectorgrapManager::instance();
        QCOMPARE(m->shapeCount(), 13);
        QCOMPARE(QByteArray(m->shapeName(0)), QByteArray("Normal"));
        QCOMPARE(QByteArray(m->shapeName(12)), QByteArray("Arrow 6"));
        // Indexes outside 0 to 12 give null rather than the nearest entry.
        QVERIFY(!m->shapeName(13));
        QVERIFY(!m->shapeName(-1));
        QVERIFY(!m->createEffect("rectangle")); // names are case-sensitive
        QVERIFY(!m->createEffect(nullptr));
        m->releaseEffect(nullptr);

        QCOMPARE(m->paramCount("Normal"), 0);
        QCOMPARE(m->paramCount("Cloud"), 7);
        QCOMPARE(m->paramCount("Nope"), 0);
        QCOMPARE(QByteArray(m->paramName("Cloud", 5)), QByteArray("Outline Thickness"));
        // Index and id are different numbers: index 5 has id 6. Id 0 stands for no parameter,
        // which is what index 7 gives in a list of 7.
        QCOMPARE(m->paramId("Cloud", 5), 6);
        QCOMPARE(m->paramId("Cloud", 7), 0);
        QVERIFY(!m->paramName("Cloud", -1));
        QVERIFY(!m->paramName(nullptr, 0));
        // Only "Arrow 1" allows the custom-dash outline style.
        QCOMPARE(m->paramMax("Arrow 1", 3), 5.0);
        QCOMPARE(m->paramMax("Arrow 2", 3), 4.0);
        // Colour parameters run from 0 to 1 as a fraction of the 12-bit code 4095. Code 191 is
        // 0x0BF, and its three hex digits times 16 are the red 0, green 176 and blue 240 that the
        // picture test expects for this shape.
        QCOMPARE(m->paramDefault("Arrow 5", 1), 191 / 4095.0);
        QCOMPARE(m->paramMin("Nope", 0), 0.0);
        // "Normal" has no parameters, so there is no default to change and the call reports
        // failure.
        QVERIFY(!m->setParamDefault("Normal", 0, 1.0));

        // A changed default reaches effects created afterwards only.
        Effect before = make("Rectangle");
        QVERIFY(m->setParamDefault("Rectangle", 5, 50.0));
        Effect after = make("Rectangle");
        QCOMPARE(after->param("Outline Thickness"), 50.0);
        QCOMPARE(before->param("Outline Thickness"), 0.0);
        // Puts the default back, since later tests create rectangles and rely on having no
        // outline.
        QVERIFY(m->setParamDefault("Rectangle", 5, 0.0));
        QVERIFY(m->setParamMax("Rectangle", 5, 100.0));

        // Values are stored unclamped; unknown names read 0 and do not store.
        QVERIFY(before->setParam("Fill Opacity", 250.0));
        QCOMPARE(before->param("Fill Opacity"), 250.0);
        QVERIFY(!before->setParam("Opacity", 1.0));
        QVERIFY(!before->setParam(nullptr, 1.0));
        QCOMPARE(before->param("Opacity"), 0.0);
        Effect normal = make("Normal");
        QVERIFY(!normal->setParam("Fill Color", 1.0));
    }

    // Every shape with its default values: the BMP header, and the default fill colour at the box centre.
    void pictures_data()
    {
        QTest::addColumn<QByteArray>("shape");
        QTest::addColumn<QColor>("fill");
        // Channels are one hex digit times 16, so they are multiples of 16 and reach 240 at most,
        // which is why the white of the table is 240 and not 255.
        QTest::newRow("Rectangle") << QByteArray("Rectangle") << QColor(176, 176, 176);
        QTest::newRow("RoundedRect") << QByteArray("RoundedRect") << QColor(128, 208, 240);
        QTest::newRow("Arrow 1") << QByteArray("Arrow 1") << QColor(240, 64, 80);
        QTest::newRow("Cloud") << QByteArray("Cloud") << QColor(240, 176, 16);
        QTest::newRow("Flower") << QByteArray("Flower") << QColor(240, 192, 240);
        QTest::newRow("Bubble 1") << QByteArray("Bubble 1") << QColor(240, 240, 240);
        QTest::newRow("Bubble 2") << QByteArray("Bubble 2") << QColor(240, 240, 240);
        QTest::newRow("Arrow 2") << QByteArray("Arrow 2") << QColor(240, 64, 80);
        QTest::newRow("Arrow 3") << QByteArray("Arrow 3") << QColor(240, 240, 32);
        QTest::newRow("Arrow 4") << QByteArray("Arrow 4") << QColor(240, 240, 32);
        QTest::newRow("Arrow 5") << QByteArray("Arrow 5") << QColor(0, 176, 240);
        QTest::newRow("Arrow 6") << QByteArray("Arrow 6") << QColor(0, 176, 240);
    }

    void pictures()
    {
        QFETCH(QByteArray, shape);
        QFETCH(QColor, fill);
        Effect e = make(shape.constData());
        QVERIFY(e);
        // The pen is the thickness times 0.35, cut to whole pixels: 20 gives 7.
        QVERIFY(e->setParam("Outline Thickness", 20)); // a 7 px outline in white
        QVERIFY(e->setRect(300, 200, 120, 60));
        const char *bmp = e->render();
        QVERIFY(bmp);
        const QRectF r = imageRectOf(e.get());
        // The cuts to int lose nothing only if the rectangle has whole-pixel sides; the header
        // checks below, which use W and H, depend on that.
        const int W = int(r.width()), H = int(r.height());
        QVERIFY2(r.contains(QRectF(300, 200, 120, 60)), qPrintable(QString("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(W).arg(H)));

        // 122 bytes of header are 14 for the file header and 108 for the information header. At 4
        // bytes a pixel the rows need no padding, so the data is exactly 4 x W x H.
        QCOMPARE(e->imageSize(), 4 * W * H + 122);
        QCOMPARE(QByteArray(bmp, 2), QByteArray("BM"));
        QCOMPARE(le(bmp + 2, 4), quint32(4 * W * H + 122));
        QCOMPARE(le(bmp + 6, 4), 0u);
        QCOMPARE(le(bmp + 10, 4), 122u);
        QCOMPARE(le(bmp + 14, 4), 108u);
        QCOMPARE(le(bmp + 18, 4), quint32(W));
        // The height is stored as a positive number, which in a BMP means that the rows run from
        // the bottom up.
        QCOMPARE(le(bmp + 22, 4), quint32(H));
        QCOMPARE(le(bmp + 26, 2), 1u);
        QCOMPARE(le(bmp + 28, 2), 32u);
        // Compression 3 means that the pixels are uncompressed and that the channel masks checked
        // below say where each colour sits.
        QCOMPARE(le(bmp + 30, 4), 3u);
        QCOMPARE(le(bmp + 34, 4), quint32(4 * W * H));
        QCOMPARE(le(bmp + 38, 4) | le(bmp + 42, 4) | le(bmp + 46, 4) | le(bmp + 50, 4), 0u);
        // Red, green, blue and alpha masks in that order. Read as a little-endian number, a pixel
        // is then laid out like QRgb, which is why le() can be compared with img.pixel() further
        // down.
        QCOMPARE(le(bmp + 54, 4), 0x00FF0000u);
        QCOMPARE(le(bmp + 58, 4), 0x0000FF00u);
        QCOMPARE(le(bmp + 62, 4), 0x000000FFu);
        QCOMPARE(le(bmp + 66, 4), 0xFF000000u);
        QCOMPARE(QByteArray(bmp + 70, 4), QByteArray("Win "));
        // The rest of the information header stays zero and ends at 74 + 48 = 122, where the
        // pixels start.
        QCOMPARE(QByteArray(bmp + 74, 48), QByteArray(48, '\0'));

        // The last image row comes first: the picture's bottom-left pixel opens the data.
        const QImage img = decode(bmp, e->imageSize());
        QCOMPARE(img.size(), QSize(W, H));
        QCOMPARE(img.pixel(0, H - 1), le(bmp + 122, 4));
        // The box centre is (360, 230); taking off the picture's corner gives the pixel inside the
        // image.
        const QPoint centre(int(300 + 60 - r.x()), int(200 + 30 - r.y()));
        QCOMPARE(rgba(img.pixel(centre)), rgba(fill.rgba()));
        // The outline is drawn in the default outline colour, white 240 (code 4095).
        int whiteRows = 0;
        // Walks down the middle column from the top edge to the centre and counts pixels in the
        // exact outline colour. Three of the 7 px are enough, which leaves room for blended edge
        // pixels.
        for (int y = 0; y < centre.y(); ++y)
            if (img.pixel(centre.x(), y) == qRgba(240, 240, 240, 255))
                ++whiteRows;
        // The bubbles are filled with the same 240 white, so the count would include their fill
        // and prove nothing about the outline.
        if (fill != QColor(240, 240, 240))
            QVERIFY2(whiteRows >= 3, qPrintable(QString::number(whiteRows)));
        // Outside the shape the picture is clear: some corner of every shape but the rectangle.
        if (shape != "Rectangle") {
            const int clear = int(qAlpha(img.pixel(0, 0)) == 0) + int(qAlpha(img.pixel(W - 1, 0)) == 0) +
                              int(qAlpha(img.pixel(0, H - 1)) == 0) + int(qAlpha(img.pixel(W - 1, H - 1)) == 0);
            QVERIFY(clear >= 2);
        }
    }

    // "Normal" has nothing to paint but still gives a picture: fully clear, exactly as large as
    // the box and with nothing added around it.
    void normalIsClearAtTheBoxSize()
    {
        Effect e = make("Normal");
        e->setRect(10, 20, 50, 30);
        const char *bmp = e->render();
        QVERIFY(bmp);
        QCOMPARE(imageRectOf(e.get()), QRectF(10, 20, 50, 30));
        const QImage img = decode(bmp, e->imageSize());
        QCOMPARE(img.size(), QSize(50, 30));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 50; ++x)
                QCOMPARE(qAlpha(img.pixel(x, y)), 0);
    }

    // Colour codes: the fill rounds, the outline truncates; the outline shows only from a 1 px pen.
    void coloursAndOutline()
    {
        Effect e = make("Rectangle");
        // Half of 4095 is 2047.5. The fill rounds it to 2048 = 0x800, so red is 8 x 16 = 128 and
        // the rest 0. The outline cuts it to 2047 = 0x7FF, which is 112, 240, 240. The same
        // parameter value thus gives two quite different colours.
        e->setParam("Fill Color", 0.5);
        e->setParam("Outline Color", 0.5);
        e->setParam("Outline Thickness", 100); // 35 px
        e->setRect(0, 0, 200, 100);
        const char *bmp = e->render();
        QImage img = decode(bmp, e->imageSize());
        QCOMPARE(imageRectOf(e.get()), QRectF(-35, -35, 270, 170));
        // The picture starts 35 px left of and above the box, so its centre is at 35 + 100 and 35
        // + 50. The two checks after it sample 17 px in, the middle of the top and left bands.
        QCOMPARE(rgba(img.pixel(135, 85)), rgba(qRgba(128, 0, 0, 255)));
        QCOMPARE(rgba(img.pixel(135, 17)), rgba(qRgba(112, 240, 240, 255))); // inside the 35 px band
        QCOMPARE(rgba(img.pixel(17, 85)), rgba(qRgba(112, 240, 240, 255)));

        // Opacity in percent: 50 gives alpha 127.
        e->setParam("Fill Opacity", 50);
        bmp = e->render();
        img = decode(bmp, e->imageSize());
        // Half of 255 is 127.5, and the fraction is dropped.
        QCOMPARE(qAlpha(img.pixel(135, 85)), 127);

        e->setParam("Outline Thickness", 2.85); // int(0.9975) = 0: no pen at all
        e->render();
        QCOMPARE(imageRectOf(e.get()), QRectF(0, 0, 200, 100));
        e->setParam("Outline Thickness", 2.86); // 1 px
        e->render();
        // 2.86 x 0.35 is 1.001, just over the step. One pixel of pen grows the rectangle by one on
        // all four sides, hence 2 in width and height.
        QCOMPARE(imageRectOf(e.get()), QRectF(-1, -1, 202, 102));
    }

    void gradientFillIsWhiteAtTheTop()
    {
        Effect e = make("Rectangle");
        e->setParam("Fill Style", 1);
        e->setParam("Fill Color", 0.5);
        e->setRect(0, 0, 100, 200);
        const char *bmp = e->render();
        const QImage img = decode(bmp, e->imageSize());
        // There is no outline by default, so picture and box share their corner and y counts down
        // from the top of the box.
        QCOMPARE(rgba(img.pixel(50, 3)), rgba(qRgba(255, 255, 255, 255)));
        QCOMPARE(rgba(img.pixel(50, 150)), rgba(qRgba(128, 0, 0, 255)));
        const QRgb middle = img.pixel(50, 60); // between the stops: faded towards the fill colour
        // Green falls from 255 in the white to 0 in the fill colour, so a value well inside that
        // range shows a blend and not one of the two ends.
        QVERIFY2(qGreen(middle) > 20 && qGreen(middle) < 235, qPrintable(rgba(middle)));
    }

    // Moving keeps the picture; a new size or value draws a new one.
    void movingReusesThePicture()
    {
        Effect e = make("Cloud");
        e->setParam("Outline Thickness", 10);
        e->setRect(100, 100, 80, 40);
        const char *first = e->render();
        // Copies the bytes, because the effect may reuse or free its buffer at the next render
        // that draws.
        const QByteArray bytes(first, e->imageSize());
        const QRectF r1 = imageRectOf(e.get());
        e->setRect(150, 90, 80, 40);
        QCOMPARE(e->render(), first);
        QCOMPARE(QByteArray(first, e->imageSize()), bytes);
        // The pixels are reused but the reported rectangle follows the box, so a caller must read
        // it again after a move.
        QCOMPARE(imageRectOf(e.get()), r1.translated(50, -10));
        e->setParam("Fill Color", 0.2);
        const char *recoloured = e->render();
        QVERIFY(recoloured);
        // The bytes are compared and not the pointers, as a new buffer may well get the old
        // address.
        QVERIFY(QByteArray(recoloured, e->imageSize()) != bytes);
        // One pixel more in width is enough for a new picture; its size must fit the new rectangle
        // and not the old one.
        e->setRect(150, 90, 81, 40);
        QVERIFY(e->render());
        QCOMPARE(e->imageSize(), 4 * int(imageRectOf(e.get()).width()) * int(imageRectOf(e.get()).height()) + 122);
    }

    // Boxes whose picture would be empty or too large for a 32-bit BMP give none: null and length 0.
    void noPicture_data()
    {
        QTest::addColumn<QByteArray>("shape");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<double>("thickness");
        QTest::newRow("zero box, no pen") << QByteArray("Rectangle") << QRectF(5, 5, 0, 0) << 0.0;
        QTest::newRow("zero box, rounded") << QByteArray("RoundedRect") << QRectF(5, 5, 0, 0) << 0.0;
        QTest::newRow("side above 16384") << QByteArray("Rectangle") << QRectF(0, 0, 16385, 10) << 0.0;
        // Thickness 100 is a 35 px pen, so 16380 px grow to 16450. The limit applies to the whole
        // picture and not to the box alone.
        QTest::newRow("grown past 16384 by the pen") << QByteArray("Rectangle") << QRectF(0, 0, 16380, 10) << 100.0;
        QTest::newRow("both sides huge") << QByteArray("Flower") << QRectF(0, 0, 70000, 70000) << 0.0;
        QTest::newRow("beyond any integer") << QByteArray("Arrow 3") << QRectF(0, 0, 1e12, 1e12) << 0.0;
        QTest::newRow("negative size") << QByteArray("Rectangle") << QRectF(0, 0, -50, 20) << 0.0;
        // The size is ordinary here; the position alone rules the picture out.
        QTest::newRow("far beyond any position") << QByteArray("Arrow 4") << QRectF(-1e12, 3e11, 50, 20) << 0.0;
        QTest::newRow("pen wider than any picture") << QByteArray("Bubble 1") << QRectF(0, 0, 50, 20) << 1e9;
    }

    void noPicture()
    {
        QFETCH(QByteArray, shape);
        QFETCH(QRectF, box);
        QFETCH(double, thickness);
        Effect e = make(shape.constData());
        e->setRect(0, 0, 40, 40);
        QVERIFY(e->render()); // a picture first, which the bad box must not leave behind
        e->setParam("Outline Thickness", thickness);
        e->setRect(box.x(), box.y(), box.width(), box.height());
        // The old picture must go together with its length; otherwise a caller would place the 40
        // x 40 image at the new box.
        QCOMPARE(e->render(), nullptr);
        QCOMPARE(e->imageSize(), 0);
    }

    // Picture rectangles by the painters' formulas.
    void imageRects_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<int>("pen");
        QTest::addColumn<QRectF>("expected");
        // The pen is added on all four sides: 10 - 3 = 7 and 100 + 2 x 3 = 106.
        QTest::newRow("rectangle") << "Rectangle" << QRectF(10, 20, 100, 50) << 3 << QRectF(7, 17, 106, 56);
        QTest::newRow("rectangle, zero box") << "Rectangle" << QRectF(4, 5, 0, 0) << 0 << QRectF(4, 5, 0, 0);
        // Half the height is 25 and the pen 2, so the picture reaches 27 px past the box on the
        // left and right, from 10 - 27 = -17 over 100 + 54 = 154. Above and below it grows by the
        // pen alone.
        QTest::newRow("rounded ends stick out half the height")
            << "RoundedRect" << QRectF(10, 20, 100, 50) << 2 << QRectF(-17, 18, 154, 54);
        QTest::newRow("rounded, zero box") << "RoundedRect" << QRectF(0, 0, 0, 0) << 0 << QRectF(0, 0, 0, 0);
        // The 19 px at the sides and 4 px above and below are there without a pen. The zero box
        // further down still gets 8 and 4, so the sideways part depends on the box while some of
        // it remains at size 0.
        QTest::newRow("arrow 3") << "Arrow 3" << QRectF(0, 0, 100, 40) << 0 << QRectF(-19, -4, 138, 48);
        QTest::newRow("arrow 4") << "Arrow 4" << QRectF(0, 0, 100, 40) << 0 << QRectF(-19, -4, 138, 48);
        QTest::newRow("arrow 3, zero box keeps the widening") << "Arrow 3" << QRectF(0, 0, 0, 0) << 0
                                                              << QRectF(-8, -4, 16, 8);
        // Bubble circles: radii 4 and 2 below 32 px, 20 and 12 from 168 and 208 px on.
        QTest::newRow("bubble, zero box: smallest circles")
            << "Bubble 1" << QRectF(0, 0, 0, 0) << 0 << QRectF(-10, -14, 20, 28);
        QTest::newRow("bubble, large box: largest circles")
            << "Bubble 1" << QRectF(0, 0, 400, 232) << 0 << QRectF(-91, -97, 582, 426);
    }

    void imageRects()
    {
        QFETCH(QString, shape);
        QFETCH(QRectF, box);
        QFETCH(int, pen);
        QFETCH(QRectF, expected);
        QCOMPARE(painterRect(shape, box, pen), expected);
    }

    // The picture reaches equally far on both sides of the box: both axes for the symmetric shapes, only
    // horizontally for "Arrow 1", only vertically for the cloud. A 0 x 0 box still gives a picture.
    void symmetricPictures_data()
    {
        QTest::addColumn<QByteArray>("shape");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<bool>("vertical");
        for (const char *s : {"Flower", "Bubble 1", "Bubble 2", "Arrow 2", "Arrow 3", "Arrow 4", "Arrow 5", "Arrow 6"})
            QTest::newRow(s) << QByteArray(s) << true << true;
        QTest::newRow("Arrow 1") << QByteArray("Arrow 1") << true << false;
        QTest::newRow("Cloud") << QByteArray("Cloud") << false << true;
    }

    void symmetricPictures()
    {
        QFETCH(QByteArray, shape);
        QFETCH(bool, horizontal);
        QFETCH(bool, vertical);
        // A wide box, a tall one and an empty one, because shapes that add space in proportion to
        // the box behave differently in each.
        const QRectF boxes[] = {{40, 30, 160, 50}, {10, 10, 30, 120}, {0, 0, 0, 0}};
        for (const QRectF &box : boxes)
            for (double thickness : {0.0, 30.0, 100.0}) {
                Effect e = make(shape.constData());
                e->setParam("Outline Thickness", thickness);
                e->setRect(box.x(), box.y(), box.width(), box.height());
                const char *bmp = e->render();
                const QRectF r = imageRectOf(e.get());
                const QString where = QString("box %1x%2 thickness %3: %4 %5 %6 %7")
                                          .arg(box.width()).arg(box.height()).arg(thickness)
                                          .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
                QVERIFY2(bmp && r.width() >= 12 && r.height() >= 8, qPrintable(where));
                // QRectF::contains returns false for a null rectangle, so the 0 x 0 box could not
                // pass as it is. Uniting it with a 0.01 square at its centre gives it an area; the
                // other two boxes stay unchanged, since the square lies inside them.
                QVERIFY2(r.contains(box.center()) && r.contains(box.united(QRectF(box.center(), QSizeF(0.01, 0.01)))),
                         qPrintable(where));
                const double left = box.left() - r.left(), right = r.right() - box.right();
                const double top = box.top() - r.top(), bottom = r.bottom() - box.bottom();
                // Less than a pixel of difference is accepted, as the picture's edges may be
                // rounded to whole pixels.
                if (horizontal)
                    QVERIFY2(qAbs(left - right) < 1.0, qPrintable(where));
                if (vertical)
                    QVERIFY2(qAbs(top - bottom) < 1.0, qPrintable(where));
            }
    }

    // The cloud's own rectangle is twice as wide as high and contains the box.
    void cloudRectangle_data()
    {
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<QSizeF>("size");
        // The box is 100 high, which asks for a width of 200. In the wide row the width of 300
        // decides instead and brings a height of 150.
        QTest::newRow("tall") << QRectF(0, 0, 10, 100) << QSizeF(200, 100);
        QTest::newRow("wide") << QRectF(0, 0, 300, 20) << QSizeF(300, 150);
        QTest::newRow("tiny: at least 10 x 5") << QRectF(0, 0, 2, 1) << QSizeF(10, 5);
    }

    void cloudRectangle()
    {
        QFETCH(QRectF, box);
        QFETCH(QSizeF, size);
        QRectCloudImageDraw cloud;
        // Called for its side effect: it works out the cloud's rectangle and the image box that
        // the lines below read from the same painter.
        cloud.imageRect(box, 0);
        const QRectF c = cloud.cloudRect();
        QCOMPARE(c.size(), size);
        // The cloud's rectangle counts from the picture's top-left corner, so the box is moved
        // into the same coordinates before the centres are compared.
        QCOMPARE(c.center(), box.translated(-cloud.imageBox().topLeft()).center());
    }

    // Outline style 5 is the custom dash of "Arrow 1"; a stored style beyond the pen styles still draws.
    void outlineStyles()
    {
        QByteArray solid;
        // Style 0 must come first, because its bytes are the reference for the styles 1 and 40
        // that follow. For style 5 the test just asks that a picture is drawn.
        for (double style : {0.0, 1.0, 5.0, 40.0}) {
            Effect e = make("Arrow 1");
            e->setParam("Outline Thickness", 30);
            e->setParam("Outline Style", style);
            e->setRect(20, 20, 100, 40);
            const char *bmp = e->render();
            QVERIFY(bmp);
            const QByteArray bytes(bmp, e->imageSize());
            if (style == 0)
                solid = bytes;
            else if (style == 1)
                QVERIFY(bytes != solid); // dashes
            else if (style == 40)
                QCOMPARE(bytes, solid);
        }
    }
};

// Supplies main() for this test program. The .moc include after it is needed because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_MAIN(TestVectorShapes)
#include "tst_vector_shapes.moc"
