// The pictograms of the skin: every pictogram entry draws its glyph, every glyph loads, is used and differs from the
// others, and in every frame the symbol sits centred with a margin and reads against its face.
#include "tools/skingen/SkinGlyph.h"
#include "tools/skingen/SkinManifest.h"
#include "tools/skingen/SkinPainter.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kInstall = QStringLiteral(CB_INSTALL_DIR);
const QString kGlyphs = QStringLiteral(CB_SOURCE_DIR "/resources/skin/glyphs");

bool isPictogram(const SkinEntry &e)
{
    static const QStringList looks = {"icon", "tile", "glyph", "placeholder", "badge", "format", "cells"};
    return looks.contains(e.option("look"));
}

QColor over(QRgb px, const QColor &bg)
{
    const double a = qAlpha(px) / 255.0;
    return QColor(int(qRed(px) * a + bg.red() * (1 - a) + 0.5), int(qGreen(px) * a + bg.green() * (1 - a) + 0.5),
                  int(qBlue(px) * a + bg.blue() * (1 - a) + 0.5));
}

bool differs(QRgb a, QRgb b)
{
    return std::abs(qAlpha(a) - qAlpha(b)) > 24 || std::abs(qRed(a) - qRed(b)) > 24
        || std::abs(qGreen(a) - qGreen(b)) > 24 || std::abs(qBlue(a) - qBlue(b)) > 24;
}

QImage alphaMask(const QByteArray &svg, const QSize &size)
{
    return renderGlyph(svg, size, Qt::black, Qt::black).convertToFormat(QImage::Format_Alpha8);
}

} // namespace

class TestSkinGlyphs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void noPictogramIsLeftAPlaceholder();
    void everyGlyphLoadsIsUsedAndIsItsOwn();
    void symbolsAreCentredLegibleAndKeepAMargin();
    void painterCellsKeepOneShapeInEveryFrame_data();
    void painterCellsKeepOneShapeInEveryFrame();
    void trackButtonsFitTheRows();
    void smallGlyphsKeepWholePixelStrokes();

private:
    QImage installed(const SkinEntry &e) const
    {
        return QImage(kInstall + QLatin1Char('/') + e.installPath()).convertToFormat(QImage::Format_ARGB32);
    }
    const SkinEntry *find(const QString &tree, const QString &path) const
    {
        for (const SkinEntry &e : m_entries)
            if (e.tree == tree && e.path == path)
                return &e;
        return nullptr;
    }

    QVector<SkinEntry> m_entries;
    QHash<QString, SkinPalette> m_palettes;
    QTemporaryDir m_blank; // every glyph with its view box but nothing drawn: the entries' faces alone
};

void TestSkinGlyphs::initTestCase()
{
    loadSkinFonts();
    QString error;
    QVERIFY2(readSkinManifest(CB_SOURCE_DIR "/resources/skin/manifest.txt", &m_entries, &error), qPrintable(error));
    QVERIFY2(readSkinStyle(CB_SOURCE_DIR "/resources/skin/style.json", &m_palettes, &error), qPrintable(error));
    QVERIFY(m_blank.isValid());
    for (const QString &file : QDir(kGlyphs).entryList({"*.svg"}, QDir::Files)) {
        const QSize box = glyphViewBox(readGlyph(kGlyphs, file.chopped(4)));
        QFile f(m_blank.filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\"/>")
                    .arg(box.width()).arg(box.height()).toUtf8());
    }
}

void TestSkinGlyphs::noPictogramIsLeftAPlaceholder()
{
    int checked = 0;
    QStringList neutral;
    for (const SkinEntry &e : m_entries) {
        bool placeholder = true;
        const QImage drawn = drawSkinEntry(e, m_palettes.value(e.tree), kGlyphs, &placeholder);
        if (placeholder)
            neutral << e.tree + ": " + e.path;
        QVERIFY2(drawn.convertToFormat(QImage::Format_ARGB32) == installed(e), qPrintable("stale: " + e.path));
        if (!isPictogram(e))
            continue;
        const QString where = e.tree + ": " + e.path;
        const QString glyph = e.option("glyph");
        QVERIFY2(!glyph.isEmpty(), qPrintable("no glyph: " + where));
        QVERIFY2(QFile::exists(kGlyphs + '/' + glyph + ".svg"), qPrintable("missing glyph " + glyph + ": " + where));
        // Without its glyph the generator falls back to a neutral frame; the installed file must not be that.
        const QImage fallback = drawSkinEntry(e, m_palettes.value(e.tree), QString()).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(installed(e) != fallback, qPrintable("placeholder installed: " + where));
        ++checked;
    }
    QVERIFY2(neutral.isEmpty(), qPrintable("neutral frames:\n" + neutral.join('\n')));
    QVERIFY(checked > 200);
}

void TestSkinGlyphs::everyGlyphLoadsIsUsedAndIsItsOwn()
{
    QSet<QString> used;
    for (const SkinEntry &e : m_entries)
        used.insert(e.option("glyph"));
    const QStringList files = QDir(kGlyphs).entryList({"*.svg"}, QDir::Files, QDir::Name);
    QVector<QImage> masks;
    QStringList names;
    for (const QString &file : files) {
        const QString name = file.chopped(4);
        const QByteArray svg = readGlyph(kGlyphs, name);
        QVERIFY2(QSvgRenderer(svg).isValid(), qPrintable("does not load: " + file));
        QVERIFY2(used.contains(name), qPrintable("never used: " + file));
        // At twice the grid, so that a one-unit difference shows as more than a seam.
        const QImage mask = alphaMask(svg, glyphViewBox(svg) * 2);
        bool inked = false;
        for (int y = 0; y < mask.height() && !inked; ++y)
            for (int x = 0; x < mask.width() && !inked; ++x)
                inked = mask.pixelColor(x, y).alpha() > 128;
        QVERIFY2(inked, qPrintable("draws nothing: " + file));
        masks.append(mask);
        names.append(name);
    }
    for (int i = 0; i < masks.size(); ++i)
        for (int j = i + 1; j < masks.size(); ++j) {
            if (masks[i].size() != masks[j].size())
                continue;
            int different = 0;
            for (int y = 0; y < masks[i].height(); ++y)
                for (int x = 0; x < masks[i].width(); ++x)
                    different += std::abs(masks[i].pixelColor(x, y).alpha() - masks[j].pixelColor(x, y).alpha()) > 96;
            QVERIFY2(different >= 8, qPrintable(names[i] + " looks like " + names[j]));
        }
}

void TestSkinGlyphs::symbolsAreCentredLegibleAndKeepAMargin()
{
    QStringList faults;
    for (const SkinEntry &e : m_entries) {
        // A painter's cells keep the geometry of its built-in drawing, checked on their own.
        if (!isPictogram(e) || e.option("look") == QLatin1String("cells"))
            continue;
        const SkinPalette &pal = m_palettes[e.tree];
        const QImage img = installed(e);
        // The face alone: the glyph drawn empty, a format's label taken away (name and symbol are centred together).
        SkinEntry bare = e;
        bare.options.remove("label");
        const QImage face = drawSkinEntry(bare, pal, m_blank.path()).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(face.size(), img.size());
        const int w = e.size.width(), h = e.size.height();
        for (int f = 0; f < e.frameCount(); ++f) {
            const QString where = QString("%1: %2 frame %3").arg(e.tree, e.path).arg(f);
            QRect box;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (differs(img.pixel(f * w + x, y), face.pixel(f * w + x, y)))
                        box |= QRect(x, y, 1, 1);
            if (box.isEmpty()) {
                faults << "no symbol: " + where;
                continue;
            }
            if (box.left() < 1 || box.top() < 1 || box.right() > w - 2 || box.bottom() > h - 2)
                faults << QString("no margin (%1,%2 %3x%4): ").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height()) + where;
            // Centre of the symbol's box against the frame's, in half pixels to stay exact.
            // A symbol that its button's text follows sits at the left end instead, centred on its own square.
            const bool atLeft = e.option("at") == QLatin1String("left");
            const int dx = atLeft ? (box.left() + box.right()) - (h - 1) : (box.left() + box.right()) - (w - 1);
            const int dy = (box.top() + box.bottom()) - (h - 1);
            if (std::abs(dx) > 2 || std::abs(dy) > 2)
                faults << QString("off centre by %1,%2 px: ").arg(dx / 2.0).arg(dy / 2.0) + where;
            if (e.frameCount() == 4 && f == 3)
                continue; // a disabled symbol is meant to recede
            const QColor window = pal.color("window");
            const QColor faceColour = over(face.pixel(f * w + box.center().x(), box.center().y()), window);
            double best = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    best = std::max(best, contrastRatio(over(img.pixel(f * w + x, y), window), faceColour));
            if (best < 4.5)
                faults << QString("contrast %1: ").arg(best, 0, 'f', 2) + where;
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

namespace {

// The painters' built-in drawings as their owners paint them when the file is missing: one cell of each.
enum BuiltIn { PlayHead, Marker, KeyMark, KeyLink, FadeHandle };

QImage builtInCell(int which, const QSize &cell)
{
    QImage img(cell, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, which != FadeHandle);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::black);
    QPainterPath path;
    auto polygon = [&](std::initializer_list<QPointF> pts) {
        path.addPolygon(QPolygonF(QVector<QPointF>(pts)));
        path.closeSubpath();
    };
    switch (which) {
    case PlayHead: polygon({{0, 0}, {11, 0}, {11, 5}, {5.5, 16}, {0, 5}}); break;
    case Marker: polygon({{2, 2}, {11, 2}, {11, 8}, {7, 13}, {2, 8}}); break;
    case KeyMark: path.addEllipse(QRectF(QRect(QPoint(1, 1), QPoint(13, 13)))); break;
    case KeyLink: p.setPen(Qt::NoPen); polygon({{0, 0}, {8, 5.5}, {0, 11}}); break;
    case FadeHandle: p.drawPolygon(QPolygon({{0, 0}, {8, 0}, {8, 7}, {4, 10}, {0, 7}})); return img;
    }
    p.drawPath(path);
    return img;
}

} // namespace

void TestSkinGlyphs::painterCellsKeepOneShapeInEveryFrame_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("strip");
    QTest::addColumn<int>("builtIn");
    QTest::addColumn<int>("slack"); // pixels a smoothed slanted edge may cover differently
    QTest::newRow("play head handle") << "image/Timeline/btn_tl_arrow.png" << QSize(44, 16) << int(PlayHead) << 0;
    QTest::newRow("ruler marker") << "image/Timeline/btn_sign.png" << QSize(48, 14) << int(Marker) << 0;
    QTest::newRow("clip marker") << "image/Timeline/btn_mediaSign.png" << QSize(48, 14) << int(Marker) << 0;
    QTest::newRow("keyframe mark") << "image/Timeline/btn_kfm.png" << QSize(60, 15) << int(KeyMark) << 0;
    QTest::newRow("keyframe link") << "image/Timeline/kfm_arrow.png" << QSize(8, 11) << int(KeyLink) << 0;
    QTest::newRow("fade handle") << "image/Timeline/btn_fade.png" << QSize(36, 11) << int(FadeHandle) << 4; // drawn without smoothing
}

void TestSkinGlyphs::painterCellsKeepOneShapeInEveryFrame()
{
    // A painter falls back to its built-in drawing when the file is missing: both must cover the same pixels, and
    // every state the same shape (the play head cuts its mask from the first frame).
    QFETCH(QString, path);
    QFETCH(QSize, strip);
    QFETCH(int, builtIn);
    QFETCH(int, slack);
    const SkinEntry *e = find("editor", path);
    QVERIFY(e);
    const QImage img = installed(*e);
    QCOMPARE(img.size(), strip);
    const int w = e->size.width();
    const QImage reference = builtInCell(builtIn, e->size);
    for (int f = 0; f < e->frameCount(); ++f) {
        int mismatched = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < w; ++x) {
                const bool inFile = qAlpha(img.pixel(f * w + x, y)) >= 128;
                mismatched += inFile != (qAlpha(reference.pixel(x, y)) >= 128);
                QVERIFY2(std::abs(qAlpha(img.pixel(f * w + x, y)) - qAlpha(img.pixel(x, y))) <= 1,
                         qPrintable(QString("frame %1 at %2,%3").arg(f).arg(x).arg(y)));
            }
        QVERIFY2(mismatched <= slack, qPrintable(QString("frame %1: %2 pixels differ from the built-in drawing").arg(f).arg(mismatched)));
    }
}

void TestSkinGlyphs::trackButtonsFitTheRows()
{
    // Two of the four buttons show at a time, stacked with 10 px between them, in rows of 70 px and at least 56.
    for (const char *name : {"btn_track_disable", "btn_track_show", "btn_track_lock", "btn_track_unlock"}) {
        const SkinEntry *e = find("editor", QStringLiteral("image/Timeline/%1.png").arg(name));
        QVERIFY(e);
        QVERIFY2(2 * e->size.height() + 10 <= 56, name);
        QVERIFY2(e->size.width() <= 128 - 56 - 5, name);
    }
}

void TestSkinGlyphs::smallGlyphsKeepWholePixelStrokes()
{
    // Under one pixel per unit the strokes are widened back to a pixel: the line must still reach full ink.
    const QByteArray svg = readGlyph(kGlyphs, "align_justify");
    for (int side : {12, 16, 32}) {
        const QImage mask = alphaMask(svg, QSize(side, side));
        int peak = 0;
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y)
                peak = std::max(peak, mask.pixelColor(x, y).alpha());
        QVERIFY2(peak >= 200, qPrintable(QString("%1 px: peak %2").arg(side).arg(peak)));
    }
    QCOMPARE(glyphSide(12), 10);
    QCOMPARE(glyphSide(20), 16);
    QCOMPARE(glyphSide(60), 48);
}

QTEST_MAIN(TestSkinGlyphs)
#include "tst_skinglyphs.moc"
