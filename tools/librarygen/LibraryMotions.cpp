/*
 * Builds the library's motion content: a config.xml per folder, the grey reveal maps and a
 * thumbnail for each motion the manager lists. The item files and the pictures go through the same
 * naming helpers, so the paths written in one match the files made by the other. A thumbnail runs
 * the motion at a fixed moment, then paints the resulting state pixel by pixel with its mask.
 * Nothing is written to disk here; callers receive paths with their contents.
 */
#include "LibraryMotions.h"

#include "effects/CWKMotionerManager.h"
#include "effects/MotionProgress.h"

#include <QPainter>
#include <QPainterPath>
#include <QXmlStreamWriter>

#include <cmath>
#include <memory>

namespace {

const int kThumbW = 120, kThumbH = 68;
const int kMapW = 640, kMapH = 360;

// Which alpha map a motion reveals through, if any.
QString alphaFileOf(const QByteArray &name)
{
    if (name == "Heart")
        return QStringLiteral("heart_alpha.png");
    // The space in the prefix matters: "Evaporate 2" takes the noise map, while a name such as
    // "Evaporated" takes none.
    if (name == "Evaporate" || name.startsWith("Evaporate "))
        return QStringLiteral("evaporate_alpha.png");
    return QString();
}

// "Block Slope Zoom In 1" -> "block_slope_zoom_in_1".
QString slug(const QByteArray &name)
{
    // A run of other characters becomes one underscore, since one is added only if the text does
    // not already end in it: "A - B" gives "a_b". Names in one folder must differ in more than
    // case or separators, or their ids and thumbnail paths coincide.
    QString s;
    for (const char c : name) {
        if (QChar::isLetterOrNumber(uchar(c)))
            s += QChar(c).toLower();
        else if (!s.endsWith('_'))
            s += '_';
    }
    return s;
}

struct Motion
{
    int row;
    QByteArray name;
    bool transition;
    QString id() const { return QStringLiteral("%1.%2").arg(transition ? "transition" : "animation", slug(name)); }
    QString folder() const { return transition ? QStringLiteral("Transition") : QStringLiteral("Animation"); }
};

// One index addresses both the manager's names and g_motionDescriptors, so the two must keep the
// same order. That order also decides how the items are numbered.
QVector<Motion> motions()
{
    QVector<Motion> out;
    CWKMotionerManager *manager = CWKMotionerManager::instance();
    for (int i = 0; i < manager->motionCount(); ++i)
        out.append({i, QByteArray(manager->motionName(i)), g_motionDescriptors[i].group == MotionGroupTransition});
    return out;
}

// A smooth, repeatable noise field: bilinear value noise over three octaves from a fixed seed.
QImage noiseField(int w, int h)
{
    // The fixed seed and wrapping unsigned arithmetic repeat the same sequence on every run.
    // next() skips the lowest eight bits, which repeat quickly in such a generator, and scales the
    // following 16 to 0..1.
    unsigned state = 4711;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return double((state >> 8) & 0xffff) / 65535.0;
    };
    QImage img(w, h, QImage::Format_Grayscale8);
    std::vector<double> sum(size_t(w) * size_t(h), 0.0);
    double weight = 0.0;
    for (int cell : {80, 40, 20}) {
        // Two more points than whole cells: with h = 360 and cell = 80 the last row lies in cell
        // 359 / 80 = 4 and reads point 5, so the six points of 360 / 80 + 2 are needed.
        const int gw = w / cell + 2, gh = h / cell + 2;
        std::vector<double> grid(size_t(gw) * size_t(gh));
        for (double &g : grid)
            g = next();
        const double a = cell / 80.0 + 0.25;
        weight += a;
        for (int y = 0; y < h; ++y) {
            const double fy = double(y) / cell;
            const int y0 = int(fy);
            // The fraction is eased with 3t² − 2t³, whose slope is zero at both ends, so cells
            // join without creases; 0.25 becomes about 0.156.
            const double ty = fy - y0, sy = ty * ty * (3 - 2 * ty);
            for (int x = 0; x < w; ++x) {
                const double fx = double(x) / cell;
                const int x0 = int(fx);
                const double tx = fx - x0, sx = tx * tx * (3 - 2 * tx);
                auto at = [&](int gx, int gy) { return grid[size_t(gy) * size_t(gw) + size_t(gx)]; };
                const double top = at(x0, y0) * (1 - sx) + at(x0 + 1, y0) * sx;
                const double bottom = at(x0, y0 + 1) * (1 - sx) + at(x0 + 1, y0 + 1) * sx;
                sum[size_t(y) * size_t(w) + size_t(x)] += a * (top * (1 - sy) + bottom * sy);
            }
        }
    }
    // Stretched to the whole grey range, so that the reveal uses all of its time.
    double lo = 1e9, hi = -1e9;
    for (double v : sum) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    for (int y = 0; y < h; ++y) {
        uchar *row = img.scanLine(y);
        for (int x = 0; x < w; ++x)
            row[x] = uchar(std::lround((sum[size_t(y) * size_t(w) + size_t(x)] - lo) / (hi - lo) * 255.0));
    }
    return img;
}

// Inside the heart curve (x² + y² − 1)³ ≤ x²·y³, y pointing up.
bool insideHeart(double x, double y)
{
    // Points on the curve count as inside: at (1, 1) a is 1, and 1 − 1 · 1 is 0. The origin gives
    // −1.
    const double a = x * x + y * y - 1.0;
    return a * a * a - x * x * y * y * y <= 0.0;
}

// Each pixel's level is the size the heart must grow to before it covers the pixel: dark in the middle,
// light at the corners, so the reveal grows as a heart.
QImage heartField(int w, int h)
{
    QImage img(w, h, QImage::Format_Grayscale8);
    const double unit = h / 2.6; // the heart of scale 1 fills the height
    // Rows count downwards, so the extra 4 % lowers the heart's origin, because the curve rises
    // more than 1.2 above it but falls only 1 below. For 640 × 360 the origin is (320, 194.4).
    const double cx = w / 2.0, cy = h / 2.0 + h * 0.04;
    const double far = 4.0 * std::hypot(cx, cy) / unit; // beyond the scale that reaches the farthest corner
    std::vector<double> scale(size_t(w) * size_t(h));
    double largest = 0.0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double px = (x + 0.5 - cx) / unit, py = (cy - y - 0.5) / unit;
            double lo = 0.0, hi = far;
            // Bisects for the smallest scale that covers the pixel. This works because a ray from
            // the origin leaves the heart only once, so a pixel covered at one scale stays covered
            // at larger ones. hi stays above 0, so mid is never zero. For 640 × 360 the first
            // interval is about 10.8, and 30 halvings bring it to about a hundred-millionth.
            for (int k = 0; k < 30; ++k) {
                const double mid = (lo + hi) / 2;
                if (insideHeart(px / mid, py / mid))
                    hi = mid;
                else
                    lo = mid;
            }
            scale[size_t(y) * size_t(w) + size_t(x)] = hi;
            largest = std::max(largest, hi);
        }
    }
    // Stretched so that the last corner turns at the very end.
    for (int y = 0; y < h; ++y) {
        uchar *row = img.scanLine(y);
        for (int x = 0; x < w; ++x)
            row[x] = uchar(std::min<long>(255, std::lround(scale[size_t(y) * size_t(w) + size_t(x)] / largest * 255.0)));
    }
    return img;
}

// Two pictures told apart at a glance: the clip that leaves and the one that comes in (or the sticker
// of a motion preset over its background).
QImage picture(bool first, int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, first ? QColor(255, 150, 50) : QColor(30, 170, 190));
    g.setColorAt(1, first ? QColor(190, 50, 70) : QColor(20, 60, 150));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 220));
    const QRectF r(w * 0.3, h * 0.25, w * 0.4, h * 0.5);
    if (first)
        p.drawEllipse(r);
    else
        p.drawRect(r);
    return img;
}

// One overlay drawn onto the frame as its state says: box, turn, opacity, and cut by its mask or by the
// extra picture placed where the state puts it.
void drawLayer(QImage &frame, const QImage &pic, const OverlayState &s, const std::vector<quint8> &mask)
{
    // The overlay goes onto a transparent layer of the frame's size first, so that the mask cuts
    // this overlay alone and not what the frame already shows.
    const int W = frame.width(), H = frame.height();
    QImage layer(W, H, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The block ends this painter before the loop below changes the layer's pixels directly.
        QPainter p(&layer);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box(s.x * W, s.y * H, s.width * W, s.height * H);
        p.translate(box.center());
        p.rotate(s.rotation);
        p.translate(-box.center());
        p.setOpacity(std::max(0, std::min(255, s.alpha)) / 255.0);
        p.drawImage(box, pic);
    }
    for (int y = 0; y < H; ++y) {
        auto *px = reinterpret_cast<QRgb *>(layer.scanLine(y));
        for (int x = 0; x < W; ++x) {
            int m = 255;
            if (s.extraPicture && s.extraWidth > 0 && s.extraHeight > 0) {
                const double fx = (double(x) / W - s.maskX) / s.maskScaleX, fy = (double(y) / H - s.maskY) / s.maskScaleY;
                // The upper bounds are exclusive because 1.0 would index one column or row past
                // the extra picture. Outside it the overlay is cut away.
                if (fx >= 0 && fx < 1 && fy >= 0 && fy < 1)
                    m = s.extraPicture[int(fy * s.extraHeight) * s.extraStride + int(fx * s.extraWidth)];
                else
                    m = 0;
            } else if (s.maskWritten) {
                m = mask[size_t(y) * size_t(s.maskStride) + size_t(x)];
            }
            const QRgb c = px[x];
            // The pixels are premultiplied, so colour and alpha shrink together: (200, 100, 0,
            // 255) with m = 128 becomes (100, 50, 0, 128).
            px[x] = qRgba(qRed(c) * m / 255, qGreen(c) * m / 255, qBlue(c) * m / 255, qAlpha(c) * m / 255);
        }
    }
    QPainter(&frame).drawImage(0, 0, layer);
}

// Runs the named motion on a full state; the mask buffer comes with it.
struct Run
{
    // The state given to the motion points into the mask vector below, and the destructor frees
    // its extra picture. Keep a Run where it was built, for as long as its state is used.
    OverlayState state;
    std::vector<quint8> mask;

    Run(const QByteArray &name, const QMotionSettingData &settings, qint64 local, OverlayState s,
        const OverlayState *partnerOut)
    {
        // Rows are padded to a multiple of 64 bytes: a width of 120 gives (120 + 63) / 64 × 64 =
        // 128. The fill of 255 hides nothing until a motion writes its own mask.
        const int stride = (s.frameWidth + 63) / 64 * 64;
        mask.assign(size_t(stride) * size_t(s.frameHeight), 255);
        s.mask = mask.data();
        s.maskSize = int(mask.size());
        s.maskStride = stride;
        CWatermarkMotioner *m = CWKMotionerManager::instance()->createMotioner(name.constData());
        MotionFrame f;
        // base and running start out equal, and the result is read back from running. If no
        // motioner comes back for the name, the state stays as it was given.
        f.base = f.running = s;
        f.partnerOut = partnerOut;
        f.localTime = local;
        f.frameStep = 40000;
        f.clipDuration = 4000000;
        if (m) {
            m->setSettings(settings);
            m->evaluate(&f);
            CWKMotionerManager::instance()->releaseMotioner(m);
        }
        state = f.running;
    }
    ~Run()
    {
        if (state.extraPicture && state.extraFree)
            state.extraFree(state.extraPicture);
    }
};

QMotionSettingData settingsFor(bool transition, bool enter, const QImage &map)
{
    // The settings hold a pointer to the map's pixels, not a copy, so the map must outlive the run
    // that uses them. A null map leaves the alpha fields at their defaults.
    QMotionSettingData st;
    st.flag1 = transition;
    st.flag2 = enter;
    st.duration = transition ? 500000 : 1000000;
    if (transition)
        setSettingsExtra(st, 500000);
    if (!map.isNull()) {
        st.alphaMapPixels = map.constBits();
        st.alphaMapWidth = map.width();
        st.alphaMapHeight = map.height();
        st.alphaMapStride = map.bytesPerLine();
    }
    return st;
}

// A transition a little past its middle: the leaving clip under the coming one.
QImage transitionThumb(const QByteArray &name, const QImage &map)
{
    QImage frame(kThumbW, kThumbH, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::black);
    OverlayState s;
    s.width = s.height = 1.0;
    s.frameWidth = kThumbW;
    s.frameHeight = kThumbH;
    // A little past the middle; the grey-level reveals early, while their shape still shows.
    const qint64 local = map.isNull() ? 580000 : 300000;
    // The entering side runs first because its finished state is handed to the leaving side's run,
    // and so it must also outlive that run.
    const Run in(name, settingsFor(true, true, map), local, s, nullptr);
    const Run out(name, settingsFor(true, false, map), local, s, &in.state);
    drawLayer(frame, picture(true, kThumbW, kThumbH), out.state, out.mask);
    drawLayer(frame, picture(false, kThumbW, kThumbH), in.state, in.mask);
    return frame;
}

// A motion preset on a sticker over a dark background, a little past the middle of its run.
QImage presetThumb(const QByteArray &name, const QImage &map)
{
    QImage frame(kThumbW, kThumbH, QImage::Format_ARGB32_Premultiplied);
    frame.fill(QColor(45, 55, 75));
    OverlayState s;
    s.x = 0.3;
    s.y = 0.2;
    s.width = 0.4;
    s.height = 0.6;
    s.frameWidth = kThumbW;
    s.frameHeight = kThumbH;
    const bool leaves = name.endsWith(" Exit");
    const Run run(name, settingsFor(false, !leaves, map), 550000, s, nullptr);
    // Before the motion moves it, the box is 0.4 × 120 = 48 by 0.6 × 68 = 40.8 pixels, so the
    // sticker appears at almost its own size.
    drawLayer(frame, picture(false, 48, 40), run.state, run.mask);
    return frame;
}

} // namespace

QImage evaporateAlphaMap() { return noiseField(kMapW, kMapH); }

QImage heartAlphaMap() { return heartField(kMapW, kMapH); }

QVector<LibraryFile> motionItemFiles()
{
    QVector<LibraryFile> files;
    // Two passes over the same list give each folder its own config.xml. n restarts in each, so
    // the third transition has sortid 200/3 and the third preset 300/3.
    for (bool transitions : {true, false}) {
        QByteArray bytes;
        QXmlStreamWriter xml(&bytes);
        xml.setAutoFormatting(true);
        xml.setAutoFormattingIndent(4);
        xml.writeStartDocument();
        xml.writeStartElement("data");
        int n = 0;
        for (const Motion &m : motions()) {
            if (m.transition != transitions)
                continue;
            ++n;
            xml.writeStartElement("item");
            xml.writeTextElement("id", m.id());
            xml.writeTextElement("sdkver", "4");
            xml.writeTextElement("apkver", "1");
            xml.writeTextElement("type", QStringLiteral("%1/%2").arg(m.folder(), slug(m.name)));
            xml.writeTextElement("sortid", QStringLiteral("%1/%2").arg(transitions ? 200 : 300).arg(n));
            xml.writeTextElement("title", QString::fromUtf8(m.name));
            // Must stay equal to the file name motionPictures() gives this motion's thumbnail.
            xml.writeTextElement("thumb", slug(m.name) + "_t.png");
            xml.writeStartElement("property");
            xml.writeTextElement("motionname", QString::fromUtf8(m.name));
            xml.writeTextElement("durtion", transitions ? "2000000" : "1000000");
            xml.writeTextElement("acceleration", "0");
            const QString alpha = alphaFileOf(m.name);
            if (!alpha.isEmpty()) {
                xml.writeTextElement("alphaFile", alpha);
                xml.writeTextElement("alphaFileType", "1");
            }
            xml.writeEndElement(); // property
            xml.writeEndElement(); // item
        }
        xml.writeEndElement();
        xml.writeEndDocument();
        files.append({QStringLiteral("library/%1/config.xml").arg(transitions ? "Transition" : "Animation"), bytes});
    }
    return files;
}

QVector<LibraryPicture> motionPictures()
{
    QVector<LibraryPicture> out;
    const QImage noise = evaporateAlphaMap(), heart = heartAlphaMap();
    for (const char *folder : {"Transition", "Animation"}) {
        out.append({QStringLiteral("library/%1/evaporate_alpha.png").arg(folder), noise});
        if (QByteArray(folder) == "Transition")
            out.append({QStringLiteral("library/%1/heart_alpha.png").arg(folder), heart});
    }
    for (const Motion &m : motions()) {
        const QString alpha = alphaFileOf(m.name);
        // Every map file not starting with "heart" falls to the noise, so a third map needs a
        // branch here as well as in alphaFileOf(). A null image also makes transitionThumb() pick
        // its later moment.
        const QImage map = alpha.isEmpty() ? QImage() : (alpha.startsWith("heart") ? heart : noise);
        out.append({QStringLiteral("library/%1/%2_t.png").arg(m.folder(), slug(m.name)),
                    m.transition ? transitionThumb(m.name, map) : presetThumb(m.name, map)});
    }
    return out;
}
