// Text backgrounds: the registered descriptions, the canvas and picture rectangle that grow with the text's
// margins, PNG and raw output of the same canvas, and the cases that must draw nothing.

#include "effects/TextBackgoundManager.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Frame 1600 x 1200 and text height 0.125 make the margin unit exactly 0.125 of the frame.
constexpr uint32_t kW = 1600, kH = 1200;

// The margins go to values[2] to values[5] in the order left, right, top, bottom. They count in
// margin units, not pixels: with kW x kH, one unit at scale 1 is 200 px across and 150 px down.
TextBgParams record(const QByteArray &name, const QString &picture, const double margins[4], int kind = 1)
{
    TextBgParams p;
    p.kind = kind;
    p.name = name;
    p.imagePath = picture.toUtf8();
    p.values[0] = 0.125;
    p.values[1] = 0.4;
    for (int i = 0; i < 4; ++i)
        p.values[2 + i] = margins[i];
    return p;
}

// Lets unique_ptr give its reference back through the manager instead of calling delete, since an
// effect is reference counted and may have other holders. unique_ptr skips the deleter for null,
// so a failed createEffect needs no special case.
struct Releaser
{
    void operator()(ITextBackgoundEff *e) const { TextBackgoundManager::instance()->releaseEffect(e); }
};
using Effect = std::unique_ptr<TextBackgoundEffect, Releaser>;

// Returns the box grown by the margins, which differs from the text box passed to setBox as soon
// as a margin counts.
QRectF outerBox(ITextBackgoundEff *e)
{
    double x, y, w, h;
    e->getBox(&x, &y, &w, &h);
    return QRectF(x, y, w, h);
}

// The rectangle of pixels the picture covers (any alpha).
QRect coveredRect(const QImage &img)
{
    // A default QRect is null and uniting it with another gives that other one, so the first
    // covered pixel starts the box. A wholly clear picture returns QRect(), the value the huge
    // negative margin row expects.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)))
                r |= QRect(x, y, 1, 1);
    return r;
}

// Decoding copies the pixels, so the image stays usable whatever the effect does with its PNG
// later. A render without a PNG becomes a null image, whose 0 x 0 size fails the size comparison
// in the caller. The conversion gives both output paths one format to compare in.
QImage pngImage(TextBackgoundEffect *e)
{
    const char *png = e->renderPng();
    if (!png)
        return QImage();
    QImage img;
    img.loadFromData(reinterpret_cast<const uchar *>(png), e->pngSize(), "PNG");
    return img.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The tests share one manager, and a second registration under a known name is ignored, so a test
// or data row that needs its own record must register a name of its own. The usual path is
// record(), addBackground, createEffect, then frame, scale and box, then a render and a look at
// the pixels and the outer box.
class TestTextBackgrounds : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Paths inside m_dir, which removes the files when the test object goes. The solid picture has
    // one known colour to sample; the gradient varies in colour and alpha, so a shifted or wrongly
    // blended pixel shows up in a comparison.
    QString m_solid, m_gradient;

private slots:
    // Qt Test runs this slot before the others, which need both files on disk.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_solid = m_dir.filePath("solid.png");
        QImage solid(8, 8, QImage::Format_ARGB32);
        solid.fill(QColor(20, 200, 40));
        QVERIFY(solid.save(m_solid));
        m_gradient = m_dir.filePath("gradient.png");
        QImage gradient(64, 16, QImage::Format_ARGB32);
        // The factors keep each channel within a byte: at x = 63, y = 15 red is 252, green 240,
        // blue 3 and alpha 248. Alpha starts at 128, so no pixel of the source is fully clear.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 64; ++x)
                gradient.setPixel(x, y, qRgba(x * 4, y * 16, 255 - x * 4, 128 + y * 8));
        QVERIFY(gradient.save(m_gradient));
    }

    void registry()
    {
        TextBackgoundManager *m = TextBackgoundManager::instance();
        // Other tests may have registered backgrounds already, so the checks count from here; the
        // new entry is appended and gets this number as its index.
        const int before = m->backgroundCount();
        const double margins[4] = {1, 1, 1, 1};
        m->addBackground("Plaque", record("Plaque", m_solid, margins, 1));
        // Kind and path differ from the first record, so the params read back below show which of
        // the two was kept.
        m->addBackground("Plaque", record("Plaque", m_gradient, margins, 2)); // the first one stays
        QCOMPARE(m->backgroundCount(), before + 1);
        QCOMPARE(QByteArray(m->backgroundName(before)), QByteArray("Plaque"));
        QVERIFY(!m->backgroundName(before + 1));
        QVERIFY(!m->backgroundName(-1));
        QVERIFY(!m->createEffect("plaque"));
        QVERIFY(!m->createEffect(nullptr));
        m->releaseEffect(nullptr);
        Effect e(m->createEffect("Plaque"));
        QVERIFY(e);
        QCOMPARE(e->params().kind, 1);
        QCOMPARE(e->params().imagePath, m_solid.toUtf8());
        // A new effect starts with one reference, the one the Effect pointer gives back at the end
        // of the scope.
        QCOMPARE(e->referenceCount(), 1);
    }

    // Canvas and picture rectangle: each axis takes its larger margin on both sides, the picture covers the
    // text plus its own four margins.
    void canvasAndPicture_data()
    {
        QTest::addColumn<QVector<double>>("margins"); // left, right, top, bottom
        QTest::addColumn<double>("sx");
        QTest::addColumn<double>("sy");
        QTest::addColumn<QRectF>("outer");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QRect>("picture");
        QTest::newRow("equal margins: the picture fills the canvas")
            << QVector<double>{1, 1, 1, 1} << 1.0 << 1.0 << QRectF(0.25, 0.375, 0.5, 0.375) << QSize(800, 450)
            << QRect(0, 0, 800, 450);
        // Across, the larger margin 2 x 200 px goes on both sides of the 400 px text: 1200. Down,
        // 1 x 150 px goes on both sides of 150: 450. The picture runs from 400 - 400 = 0 to 800 +
        // 200 = 1000, and with no top margin from 150 to 300 + 150 = 450.
        QTest::newRow("left and bottom larger")
            << QVector<double>{2, 1, 0, 1} << 1.0 << 1.0 << QRectF(0.125, 0.375, 0.75, 0.375) << QSize(1200, 450)
            << QRect(0, 150, 1000, 300);
        // The scale stretches the unit per axis, to 400 px across and 75 px down. The text's
        // bottom edge is at 225, and half a unit more ends the picture at 262.5, of which 262 rows
        // are covered.
        QTest::newRow("scaled 200 x 50 percent, right and top larger")
            << QVector<double>{0.5, 1.5, 1, 0.5} << 2.0 << 0.5 << QRectF(0, 0.4375, 1.0, 0.25) << QSize(1600, 300)
            << QRect(400, 0, 1200, 262);
        QTest::newRow("a huge negative margin: the picture lies outside, the canvas stays")
            << QVector<double>{-1e12, 0, 0, 0} << 1.0 << 1.0 << QRectF(0.375, 0.5, 0.25, 0.125) << QSize(400, 150)
            << QRect();
        QTest::newRow("no scale yet: the canvas is the text box")
            << QVector<double>{1, 2, 3, 4} << 0.0 << 0.0 << QRectF(0.375, 0.5, 0.25, 0.125) << QSize(400, 150)
            << QRect(0, 0, 400, 150);
    }

    void canvasAndPicture()
    {
        QFETCH(QVector<double>, margins);
        QFETCH(double, sx);
        QFETCH(double, sy);
        QFETCH(QRectF, outer);
        QFETCH(QSize, canvas);
        QFETCH(QRect, picture);
        // The row's tag goes into the name because a repeated name would keep the first row's
        // margins.
        const QByteArray name = "Margins " + QByteArray(QTest::currentDataTag());
        TextBackgoundManager::instance()->addBackground(name, record(name, m_solid, margins.constData()));
        Effect e(TextBackgoundManager::instance()->createEffect(name));
        e->setFrameSize(kW, kH);
        // A scale of 0 in the table means that setScale is not called, so the effect keeps its
        // initial state and the margins add nothing.
        if (sx != 0)
            e->setScale(sx, sy);
        QVERIFY(e->setBox(0.375, 0.5, 0.25, 0.125));
        const QImage img = pngImage(e.get());
        QCOMPARE(outerBox(e.get()), outer);
        QCOMPARE(img.size(), canvas);
        QCOMPARE(coveredRect(img), picture);
        // An empty rectangle has no centre pixel to sample.
        if (!picture.isEmpty())
            QCOMPARE(img.pixel(picture.center()), qRgb(20, 200, 40));
    }

    void pngAndRawAgree()
    {
        // Unequal margins leave clear strips at the left and top of the canvas, so the comparison
        // covers empty pixels as well as drawn ones.
        const double margins[4] = {1, 2, 0.5, 1};
        TextBackgoundManager::instance()->addBackground("Gradient", record("Gradient", m_gradient, margins, 2));
        Effect a(TextBackgoundManager::instance()->createEffect("Gradient"));
        // Two effects are needed: after one has drawn a size as PNG, asking it for the raw picture
        // at that size gives an empty one.
        Effect b(TextBackgoundManager::instance()->createEffect("Gradient"));
        for (TextBackgoundEffect *e : {a.get(), b.get()}) {
            e->setFrameSize(1280, 720);
            e->setScale(1, 1);
            e->setBox(0.3, 0.4, 0.3, 0.1);
        }
        const QImage fromPng = pngImage(a.get());
        RawImage raw = b->renderBits();
        QVERIFY(raw.pixels);
        QCOMPARE(raw.depth, 32);
        QCOMPARE(QSize(raw.width, raw.height), fromPng.size());
        QCOMPARE(raw.bytesPerLine, raw.width * 4);
        QCOMPARE(raw.byteCount, raw.bytesPerLine * raw.height);
        QCOMPARE(raw.reserved1 | raw.reserved2, 0);
        // This QImage only wraps raw.pixels without copying them, so the comparison must come
        // before releaseRawImage.
        const QImage fromRaw(raw.pixels, raw.width, raw.height, raw.bytesPerLine, QImage::Format_ARGB32);
        QCOMPARE(fromRaw, fromPng);
        QCOMPARE(outerBox(a.get()), outerBox(b.get()));
        releaseRawImage(raw);
        QVERIFY(!raw.pixels);
    }

    // The canvas depends on the outer size only: moving, or a frame or scale change that keeps the outer size,
    // reuses the PNG and gives no new raw picture.
    void unchangedSizeDrawsNothing()
    {
        const double margins[4] = {1, 1, 1, 1};
        TextBackgoundManager::instance()->addBackground("Still", record("Still", m_gradient, margins));
        Effect e(TextBackgoundManager::instance()->createEffect("Still"));
        e->setFrameSize(kW, kH);
        e->setScale(1, 1);
        e->setBox(0.375, 0.5, 0.25, 0.125);
        const char *png = e->renderPng();
        QVERIFY(png);
        // A deep copy, so that the later comparison also notices a buffer that kept its address
        // but was written anew.
        const QByteArray bytes(png, e->pngSize());
        e->setBox(0.1, 0.2, 0.25, 0.125);
        QCOMPARE(e->renderPng(), png);
        QCOMPARE(QByteArray(png, e->pngSize()), bytes);
        QCOMPARE(outerBox(e.get()).topLeft(), QPointF(0.1 - 0.125, 0.2 - 0.125));
        e->setFrameSize(1600, 1200 * 2); // the unit halves, and so does the scale below: same outer size
        e->setScale(2, 2);
        QCOMPARE(e->renderPng(), png);
        // The raw picture is asked for here for the first time and is still empty: PNG and raw
        // output share the record of the last drawn size.
        RawImage raw = e->renderBits();
        QVERIFY(!raw.pixels);
        QCOMPARE(raw.width, 0);
        // A new size draws again, raw this time.
        e->setBox(0.1, 0.2, 0.3, 0.125);
        raw = e->renderBits();
        QVERIFY(raw.pixels);
        // The margin of 0.125 is now the halved unit 0.0625 times the scale 2.
        QCOMPARE(raw.width, 880); // (0.3 + 2 x 0.125) of 1600
        releaseRawImage(raw);
    }

    // Nothing is drawn for a missing picture, another kind, an all-zero box, no frame, or a canvas beyond
    // 16384 px a side; the PNG goes and the raw picture stays empty.
    void nothingToDraw_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<bool>("keepsPng"); // skipped renders keep the previous PNG
        QTest::newRow("missing picture") << "missing.png" << 1 << QRectF(0.3, 0.3, 0.2, 0.1) << QSize(kW, kH) << false;
        QTest::newRow("kind 3") << "" << 3 << QRectF(0.3, 0.3, 0.2, 0.1) << QSize(kW, kH) << true;
        QTest::newRow("zero box") << "" << 1 << QRectF(0, 0, 0, 0) << QSize(kW, kH) << true;
        QTest::newRow("no frame height") << "" << 1 << QRectF(0.3, 0.3, 0.2, 0.1) << QSize(kW, 0) << false;
        // 11 frame widths of 1600 px make 17600 px.
        QTest::newRow("canvas wider than 16384") << "" << 2 << QRectF(0, 0, 11, 0.1) << QSize(kW, kH) << false;
        QTest::newRow("canvas beyond any integer") << "" << 2 << QRectF(0, 0, 1e12, 1e12) << QSize(kW, kH) << false;
        // 1e-5 of 1600 px is 0.016 px, which leaves no whole pixel to draw.
        QTest::newRow("canvas under a pixel") << "" << 1 << QRectF(0.5, 0.5, 1e-5, 1e-5) << QSize(kW, kH) << false;
    }

    void nothingToDraw()
    {
        QFETCH(QString, picture);
        QFETCH(int, kind);
        QFETCH(QRectF, box);
        QFETCH(QSize, frame);
        QFETCH(bool, keepsPng);
        const QByteArray name = "Nothing " + QByteArray(QTest::currentDataTag());
        // Without margins the outer box equals the text box, so the box column alone decides the
        // canvas size.
        const double margins[4] = {0, 0, 0, 0};
        const QString path = picture.isEmpty() ? m_solid : m_dir.filePath(picture);
        TextBackgoundManager::instance()->addBackground(name, record(name, path, margins, kind));
        Effect e(TextBackgoundManager::instance()->createEffect(name));
        e->setScale(1, 1);
        const char *before = nullptr;
        // For the other rows before stays null. The kind 3 row therefore compares null with null,
        // while the zero box row shows that a real PNG survives a skipped render.
        if (picture.isEmpty() && kind == 1) {
            e->setFrameSize(kW, kH);
            e->setBox(0.1, 0.1, 0.1, 0.1);
            before = e->renderPng(); // a picture first, which a skipped render keeps
            QVERIFY(before);
        }
        e->setFrameSize(uint32_t(frame.width()), uint32_t(frame.height()));
        e->setBox(box.x(), box.y(), box.width(), box.height());
        const char *png = e->renderPng();
        if (keepsPng) {
            QCOMPARE(png, before);
        } else {
            // For the rows that drew a picture first, this shows that a failed render drops the
            // old PNG and its size instead of handing out a stale one.
            QCOMPARE(png, nullptr);
            QCOMPARE(e->pngSize(), 0);
        }
        RawImage raw = e->renderBits();
        QVERIFY(!raw.pixels);
        QCOMPARE(raw.byteCount, 0);
        const QRectF outer = outerBox(e.get());
        QVERIFY2(std::isfinite(outer.x()) && std::isfinite(outer.width()), "no NaN or infinity in the box");
    }

    void retainAndRelease()
    {
        // Reports its own destruction through a flag that lives outside the object, so the test
        // can still read it once the effect is gone.
        struct Probe : TextBackgoundEffect
        {
            Probe(const TextBgParams &p, bool *gone) : TextBackgoundEffect(p), m_gone(gone) {}
            ~Probe() override { *m_gone = true; }
            bool *m_gone;
        };
        const double margins[4] = {1, 1, 1, 1};
        bool gone = false;
        // Held by a plain pointer because the test gives back both references itself; an Effect
        // would release a third time.
        auto *e = new Probe(record("Probe", m_solid, margins), &gone);
        QCOMPARE(e->retain(), static_cast<ITextBackgoundEff *>(e));
        QCOMPARE(e->referenceCount(), 2);
        // Giving an effect back to the manager drops one reference; the object stays usable while
        // another is held, as the render below shows.
        TextBackgoundManager::instance()->releaseEffect(e);
        QVERIFY(!gone);
        QCOMPARE(e->referenceCount(), 1);
        e->setFrameSize(kW, kH);
        e->setScale(1, 1);
        e->setBox(0.3, 0.3, 0.2, 0.1);
        QVERIFY(e->renderPng());
        // Drops the last reference, which destroys the object, so e must not be touched from here
        // on.
        e->release();
        QVERIFY(gone);
    }
};

QTEST_MAIN(TestTextBackgrounds)
#include "tst_text_backgrounds.moc"
