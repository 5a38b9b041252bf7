#include "TextItemPictures.h"

#include "effects/ISubEff.h"
#include "effects/QSubEffectRegistry.h"
#include "effects/TextBackgoundManager.h"
#include "platform/vidloom/vidloom.h"
#include "tools/skingen/GeneratedFile.h"

#include <QDomDocument>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstring>

namespace {

// Thumbnails are rendered at twice the list's 120 x 68 and scaled down, which smooths the text.
constexpr int kW = 240, kH = 136;
constexpr int kTextSize = 30;

struct TextItem
{
    QString id, thumb, title, effect;
    quint32 textColour = 0xFFFFFFFFu, outlineColour = 0xFF000000u, shadowColour = 0xFF000000u;
    double outline = 0, shadowOffset = 0, shadowBlur = 0, fontSize = 48;
    int shadowAngle = 45;
    // Background styles only.
    QString backgroundFile;
    int backgroundKind = 0;
    double textHeight = 0, textWidth = 0;
    double margins[4] = {}; // left, right, top, bottom
};

quint32 colourOf(const QDomElement &e)
{
    auto c = [&e](const char *n) { return quint32(e.attribute(QLatin1String(n)).toInt()) & 0xFF; };
    return c("a") << 24 | c("r") << 16 | c("g") << 8 | c("b");
}

bool readItems(const QString &path, QVector<TextItem> &items, QString *error)
{
    QFile file(path);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file)) {
        *error = QStringLiteral("cannot read ") + path;
        return false;
    }
    for (QDomElement e = document.documentElement().firstChildElement("item"); !e.isNull();
         e = e.nextSiblingElement("item")) {
        TextItem item;
        item.id = e.firstChildElement("id").text();
        item.thumb = e.firstChildElement("thumb").text();
        item.title = e.firstChildElement("title").text();
        const QDomElement property = e.firstChildElement("property");
        item.effect = property.firstChildElement("effectname").text();
        for (QDomElement p = property.firstChildElement(); !p.isNull(); p = p.nextSiblingElement()) {
            const QString tag = p.tagName();
            if (tag == "textcolor") {
                item.textColour = colourOf(p);
            } else if (tag == "outlinecolor") {
                item.outlineColour = colourOf(p);
            } else if (tag == "shadowcolor") {
                item.shadowColour = colourOf(p);
            } else if (tag == "baseinfo") {
                item.outline = p.attribute("outlinesize").toDouble();
                item.shadowOffset = p.attribute("shadowoffset").toDouble();
                item.shadowBlur = p.attribute("ShadowBlur").toDouble();
                item.shadowAngle = p.attribute("ShadowAngle", "45").toInt();
                item.fontSize = p.attribute("fontsize", "48").toDouble();
            } else if (tag == "backgroundinfo") {
                item.backgroundFile = p.attribute("file");
                item.backgroundKind = p.attribute("type").toInt();
            } else if (tag == "textsize") {
                item.textHeight = p.attribute("height").toDouble();
                item.textWidth = p.attribute("width").toDouble();
            } else if (tag == "textmargin") {
                item.margins[0] = p.attribute("left").toDouble();
                item.margins[1] = p.attribute("right").toDouble();
                item.margins[2] = p.attribute("top").toDouble();
                item.margins[3] = p.attribute("bottom").toDouble();
            }
        }
        items.append(item);
    }
    return true;
}

QImage imageOfFrame(vl_handle frame)
{
    QImage img(vlFrameWidth(frame), vlFrameHeight(frame), QImage::Format_ARGB32);
    const auto *base = static_cast<const uchar *>(vlFramePlaneData(frame, 0));
    const int stride = vlFramePlaneStride(frame, 0);
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(img.scanLine(y), base + y * stride, size_t(img.width()) * 4);
    return img;
}

// One text over a ground picture, drawn by the engine. The text is measured first and then centred, in a size
// that keeps long names inside the picture.
class ThumbnailRenderer
{
public:
    ThumbnailRenderer()
    {
        m_comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
        vlCompSetCanvas(m_comp, kW, kH);
        vlCompSetVideoNodeCount(m_comp, 2);
        m_text = vlCompVideoNode(m_comp, 1);
        vlTextSetFontFamily(m_text, "DejaVu Sans");
        vlTextSetType(m_text, 34);
        vlTextSetAlign(m_text, 0);
    }
    ~ThumbnailRenderer() { vlPlayerRelease(m_comp); }
    ThumbnailRenderer(const ThumbnailRenderer &) = delete;
    ThumbnailRenderer &operator=(const ThumbnailRenderer &) = delete;

    // The text's box centred on the canvas, in canvas fractions.
    QRectF measure(const TextItem &item, int size)
    {
        setText(item, size);
        vlTextSetPosition(m_text, 0.5, 0.5);
        vlFrameRelease(vlCompRenderFrame(m_comp, 0));
        double x = 0, y = 0, w = 0, h = 0;
        vlTextRenderedBox(m_text, &x, &y, &w, &h);
        return QRectF(x, y, w, h);
    }

    int fittingSize(const TextItem &item)
    {
        // A text wider than the canvas measures at most the canvas: shrink until it fits.
        int size = kTextSize;
        for (QRectF box = measure(item, size); box.width() > 0.88 && size > 10; box = measure(item, size))
            size = qMax(10, qMin(size - 1, int(size * 0.88 / box.width())));
        return size;
    }

    // The plain text, or with an effect named the effect's script at the moment that shows it best.
    QImage render(const TextItem &item, int size, const QRectF &box, const QImage &ground, const QString &effect)
    {
        const QByteArray png = encodeGeneratedImage(ground, "png");
        vl_handle stream = vlStreamOpenMemory(png.constData(), png.size(), 1);
        vlNodeSetSource(vlCompVideoNode(m_comp, 0), stream);
        vlStreamRelease(stream);
        setText(item, size);
        // A plain text is centred on its point.
        vlTextSetPosition(m_text, box.center().x(), box.center().y());
        QImage img;
        if (!effect.isEmpty()) {
            // Some effects are caught between two states at that moment (a grow turning into a shrink): then
            // the middle of the clip, else the plain text.
            const int64_t at = setEffectScript(item, size, box, effect);
            for (int64_t t : {at, int64_t(2500000)}) {
                img = frameAt(t);
                if (textPixels(img, ground) > 60)
                    break;
                img = QImage();
            }
            vlTextSetType(m_text, 34);
            vlTextSetPosition(m_text, box.center().x(), box.center().y());
            setText(item, size);
        }
        if (img.isNull())
            img = frameAt(0);
        return img.scaled(kW / 2, kH / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

private:
    QImage frameAt(int64_t us)
    {
        vl_handle frame = vlCompRenderFrame(m_comp, us);
        const QImage img = imageOfFrame(frame);
        vlFrameRelease(frame);
        return img;
    }

    static int textPixels(const QImage &img, const QImage &ground)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb a = img.pixel(x, y), b = ground.pixel(x, y);
                n += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) > 120;
            }
        return n;
    }

    // Writes the effect's script for the item's title into the text node; returns the time to show (us).
    int64_t setEffectScript(const TextItem &item, int size, const QRectF &box, const QString &effect)
    {
        ISubManager *manager = getSubManager(0);
        const QByteArray name = effect.toUtf8();
        ISubEff *e = manager->create(name.constData(), 3);
        if (!e)
            return 0;
        constexpr int kDurationMs = 5000;
        // The script's sizes count in pixels of its 384 x 288 frame, which is scaled to the picture.
        const int scriptSize = int(std::lround(size * 288.0 / kH));
        e->setScriptSize(384, 288);
        e->setVideoSize(kW, kH);
        e->setFontSize(scriptSize);
        e->setPosition(box.center().x(), box.center().y());
        e->setScale(100, 100);
        e->setColors(item.textColour, item.textColour, item.outlineColour, 0xFF000000u);
        e->setTextExtent(box.width(), box.height());
        e->setDuration(kDurationMs);
        e->setOutlineWidth(item.outline / 2);
        e->setFrameRate(25, 1);
        e->setTimeWindow(0, kDurationMs);
        e->setAlignment(10);
        const QByteArray title = item.title.toUtf8();
        const char *script = e->generate(title.constData());
        int64_t at = 0;
        if (script) {
            // A script line without a place of its own hangs from its top-left at the node's position.
            vlTextSetType(m_text, 1);
            vlTextSetPosition(m_text, box.x(), box.y());
            vlTextSetScriptSize(m_text, 384, 288);
            vlTextSetSize(m_text, scriptSize);
            vlTextSetText(m_text, script, nullptr);
            at = int64_t(e->referenceTime()) * 1000;
        }
        manager->release(e);
        return at;
    }

    void setText(const TextItem &item, int size)
    {
        vlTextSetText(m_text, item.title.toUtf8().constData(), nullptr);
        // A frame as large as the picture: the size counts in the picture's pixels.
        vlTextSetScriptSize(m_text, kW, kH);
        vlTextSetSize(m_text, size);
        vlTextSetColor(m_text, item.textColour);
        vlTextSetOutlineColor(m_text, item.outlineColour);
        vlTextSetOutline(m_text, item.outline / 2);
        // The shadow keeps its distance to the letters at the thumbnail's text size, twice over, since the
        // picture is halved.
        const double k = item.fontSize > 0 ? size / item.fontSize : 1;
        vlTextSetShadowColor(m_text, item.shadowColour);
        vlTextSetShadowOffset(m_text, item.shadowOffset * k * 2);
        vlTextSetShadowAngle(m_text, item.shadowAngle - 45);
        vlTextSetShadowBlur(m_text, int(5 * item.shadowBlur * k));
    }

    vl_handle m_comp = nullptr;
    vl_handle m_text = nullptr;
};

QImage ground(const QColor &top, const QColor &bottom)
{
    QImage img(kW, kH, QImage::Format_ARGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, kH);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(img.rect(), g);
    return img;
}

// The style's background picture around the text box, drawn by the text-background effect onto the ground.
void drawBackground(QImage &onto, const TextItem &item, const QString &installFolder, const QRectF &textBox)
{
    TextBgParams params;
    params.kind = item.backgroundKind;
    params.name = item.title.toUtf8();
    params.imagePath = (installFolder + "/library/Text/" + item.backgroundFile).toUtf8();
    params.values[0] = item.textHeight;
    params.values[1] = item.textWidth;
    for (int i = 0; i < 4; ++i)
        params.values[2 + i] = item.margins[i];
    auto *effect = new TextBackgoundEffect(params);
    effect->setFrameSize(kW, kH);
    // The thumbnail's text is large for its picture: margins follow the text's own height.
    const double scale = item.textHeight > 0 ? textBox.height() / item.textHeight : 1;
    effect->setScale(scale, scale);
    effect->setBox(textBox.x(), textBox.y(), textBox.width(), textBox.height());
    const char *png = effect->renderPng();
    if (png) {
        QImage canvas;
        canvas.loadFromData(reinterpret_cast<const uchar *>(png), effect->pngSize(), "PNG");
        double x = 0, y = 0, w = 0, h = 0;
        effect->getBox(&x, &y, &w, &h);
        QPainter p(&onto);
        p.drawImage(QPointF(x * kW, y * kH), canvas);
    }
    effect->release();
}

} // namespace

QVector<TextItemPicture> drawTextBackgrounds()
{
    QVector<TextItemPicture> out;
    {
        // A gold ribbon with notched ends.
        QImage img(400, 160, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath ribbon;
        ribbon.moveTo(0, 20);
        ribbon.lineTo(400, 20);
        ribbon.lineTo(370, 80);
        ribbon.lineTo(400, 140);
        ribbon.lineTo(0, 140);
        ribbon.lineTo(30, 80);
        ribbon.closeSubpath();
        QLinearGradient g(0, 20, 0, 140);
        g.setColorAt(0, QColor(250, 210, 90));
        g.setColorAt(0.5, QColor(220, 150, 30));
        g.setColorAt(1, QColor(160, 90, 10));
        p.fillPath(ribbon, g);
        p.setPen(QPen(QColor(110, 60, 0), 4));
        p.drawPath(ribbon);
        out.append({QStringLiteral("library/Text/banner.png"), img});
    }
    {
        // A light speech plate with its tail at the lower left.
        QImage img(400, 160, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath plate;
        plate.addRoundedRect(QRectF(6, 6, 388, 118), 28, 28);
        QPainterPath tail;
        tail.moveTo(60, 110);
        tail.lineTo(40, 154);
        tail.lineTo(120, 110);
        tail.closeSubpath();
        plate = plate.united(tail);
        p.fillPath(plate, QColor(250, 250, 245));
        p.setPen(QPen(QColor(40, 40, 50), 5));
        p.drawPath(plate);
        out.append({QStringLiteral("library/Text/speech.png"), img});
    }
    {
        // A dark rounded plate behind the "Box" style.
        QImage img(400, 100, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 20, 20, 190));
        p.drawRoundedRect(QRectF(2, 2, 396, 96), 16, 16);
        out.append({QStringLiteral("library/Text/box.png"), img});
    }
    return out;
}

bool renderTextThumbnails(const QString &libraryFolder, const QString &installFolder,
                          QVector<TextItemPicture> &out, QString *error)
{
    QVector<TextItem> styles, titles;
    if (!readItems(libraryFolder + "/Text/config.xml", styles, error) ||
        !readItems(libraryFolder + "/TextHeadTail/config.xml", titles, error))
        return false;
    vlEngineInit(-1);
    ThumbnailRenderer renderer;
    auto renderOne = [&](const TextItem &item, QImage ground, const QString &folder) {
        // Plain styles are named after themselves; effect styles and titles after their effect.
        const bool animated = !item.id.startsWith("text.background.") && !item.id.startsWith("text.basic.");
        const int size = renderer.fittingSize(item);
        const QRectF box = renderer.measure(item, size);
        const QRectF centred(QPointF((1 - box.width()) / 2, (1 - box.height()) / 2), box.size());
        if (item.backgroundKind == 1 || item.backgroundKind == 2)
            drawBackground(ground, item, installFolder, centred);
        out.append({folder + item.thumb, renderer.render(item, size, centred, ground, animated ? item.effect : QString())});
    };
    for (const TextItem &item : styles) {
        if (item.id.startsWith("text.basic."))
            renderOne(item, ground(QColor(120, 145, 175), QColor(70, 90, 120)), "library/Text/"); // light enough for dark outlines
        else if (item.id.startsWith("text.effect."))
            renderOne(item, ground(QColor(40, 44, 60), QColor(14, 16, 24)), "library/Text/");
        else if (item.id.startsWith("text.background."))
            renderOne(item, ground(QColor(70, 110, 150), QColor(30, 50, 80)), "library/Text/");
    }
    for (const TextItem &item : titles) {
        const bool opening = item.id.startsWith("title.opening.");
        renderOne(item, opening ? ground(QColor(20, 60, 90), QColor(5, 15, 30)) : ground(QColor(70, 30, 80), QColor(20, 5, 30)),
                  "library/TextHeadTail/");
    }
    return true;
}
