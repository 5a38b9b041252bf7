// Reading back what the engine drew for overlays moved by motion presets: the rendered frame as an
// image, bounding boxes of lit pixels, the box an overlay state asks for, and the motions' media info.
#pragma once

#include "attributes/QMediaGeometryController.h"
#include "effects/CWKMotionerManager.h"
#include "effects/MotionProgress.h"
#include "effects/OverlayState.h"
#include "engine/records/QBaseMediaInfo.h"
#include "engine/QMediaSettingClasses.h"
#include "engine/QMotionSettings.h"
#include "engine/QTLPlayManager.h"
#include "engine/QWatermarkMotionManager.h"
#include "platform/tintvane/tintvane.h"
#include "platform/vidloom/vidloom.h"
#include "tests/vidloom/MediaSamples.h"
#include "timeline/model/QMediaBlockChunk.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPair>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace motiondraw {

inline QImage frameImage(vl_handle f)
{
    QImage img(vlFrameWidth(f), vlFrameHeight(f), QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(img.scanLine(y), static_cast<const uchar *>(vlFramePlaneData(f, 0)) + y * vlFramePlaneStride(f, 0),
                    size_t(img.width()) * 4);
    return img;
}

// The frame's own pixels seen as a read-only image that holds the frame until the last copy of the
// image goes: no fresh 8 MB picture per render. A writer of the image detaches a copy of its own.
inline QImage frameImageHeld(vl_handle f)
{
    const int w = vlFrameWidth(f), h = vlFrameHeight(f), stride = vlFramePlaneStride(f, 0);
    const auto *data = static_cast<const uchar *>(vlFramePlaneData(f, 0));
    if (!data || w <= 0 || h <= 0 || stride < w * 4 || stride % 4) {
        QImage copy = frameImage(f);
        vlFrameRelease(f);
        return copy;
    }
    return QImage(data, w, h, stride, QImage::Format_ARGB32, [](void *frame) { vlFrameRelease(static_cast<vl_handle>(frame)); }, f);
}

// The composition's frame at t as an image (null when none is drawn), with the frame's duration in step.
inline QImage renderFrame(vl_handle comp, qint64 t, qint64 *step = nullptr)
{
    vl_handle f = vlCompRenderFrame(comp, t);
    if (!f)
        return QImage();
    if (step)
        *step = vlFrameDuration(f);
    return frameImageHeld(f);
}

// Bounding box of the pixels for which lit(pixel) holds, within an area (the whole image when null);
// null when none does.
// The predicate is a template parameter so that it is inlined into the loop over a whole frame; each row is
// searched from its left end for its first such pixel and from its right end for its last.
template <typename Lit>
inline QRect boxWhere(const QImage &img, const Lit &lit, const QRect &within = QRect())
{
    const QRect area = within.isNull() ? img.rect() : within.intersected(img.rect());
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        int first = area.left();
        while (first <= area.right() && !lit(row[first]))
            ++first;
        if (first > area.right())
            continue;
        int last = area.right();
        while (last > first && !lit(row[last]))
            --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// Pixels clearly above a black ground. Most of a frame is dark: each row is searched from its left end for
// its first lit pixel and from its right end for its last, a run of pixels at a time.
inline QRect litBox(const QImage &img, int threshold, const QRect &within = QRect())
{
    const QRect area = within.isNull() ? img.rect() : within.intersected(img.rect());
    constexpr int kRun = 32;
    // Whether any of the n pixels from p may be lit: a pixel's grey is at most its largest channel, and
    // each channel at most the bits of that channel or-ed over the run. A dark run costs an or a pixel.
    auto anyLit = [threshold](const QRgb *p, int n) {
        QRgb bits = 0;
        for (int k = 0; k < n; ++k)
            bits |= p[k];
        return std::max({qRed(bits), qGreen(bits), qBlue(bits)}) > threshold;
    };
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        int first = -1;
        for (int x = area.left(); x <= area.right() && first < 0; x += kRun) {
            const int n = std::min(kRun, area.right() + 1 - x);
            if (anyLit(row + x, n))
                for (int k = 0; k < n && first < 0; ++k)
                    if (qGray(row[x + k]) > threshold)
                        first = x + k;
        }
        if (first < 0)
            continue;
        int last = first;
        for (int end = area.right() + 1; end > first + 1 && last == first; end -= kRun) {
            const int from = std::max(first + 1, end - kRun);
            if (anyLit(row + from, end - from))
                for (int x = end - 1; x >= from && last == first; --x)
                    if (qGray(row[x]) > threshold)
                        last = x;
        }
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// The state's box in pixels of a W x H frame, turned clockwise about its centre by its rotation.
inline QPolygonF stateQuad(const OverlayState &s, int W, int H)
{
    const QRectF r(s.x * W, s.y * H, s.width * W, s.height * H);
    QTransform t;
    t.translate(r.center().x(), r.center().y());
    t.rotate(s.rotation);
    t.translate(-r.center().x(), -r.center().y());
    return t.map(QPolygonF(r));
}

// The turned box filled white on a black W x H picture: where the state covers the frame.
inline QImage stateCover(const OverlayState &s, int W, int H)
{
    QImage img(W, H, QImage::Format_Grayscale8);
    img.fill(0);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(stateQuad(s, W, H));
    return img;
}

// The light a motion's image filter lays over an overlay (0..1 at a pixel): the filter library's picture for a
// filter name and strength, stretched over the overlay's turned box as the engine draws it; 0 without a filter.
class FilterLight
{
public:
    // One box's picture and turn, looked up once: the light at a pixel is then arithmetic alone.
    struct Lit
    {
        const uchar *pic = nullptr; // null: no light
        int w = 0, h = 0, stride = 0;
        double bx = 0, by = 0, bw = 1, bh = 1, cx = 0, cy = 0, cosA = 1, sinA = 0;

        double at(double px, double py) const
        {
            if (!pic)
                return 0;
            // Back from the turned box into the picture.
            const double dx = px - cx, dy = py - cy;
            const double lx = cx + dx * cosA - dy * sinA - bx, ly = cy + dx * sinA + dy * cosA - by;
            if (lx < 0 || ly < 0 || lx >= bw || ly >= bh)
                return 0;
            // The engine stretches the picture smoothly, between the centres of its pixels: the nearest pixel
            // would be off by half a step of the picture, which the fine streaks of the zoom blurs make large.
            const double u = lx / bw * w - 0.5, v = ly / bh * h - 0.5;
            const int iu = int(std::floor(u)), iv = int(std::floor(v));
            const double fu = u - iu, fv = v - iv;
            auto alpha = [&](int x, int y) {
                return quint8(pic[16 + std::clamp(y, 0, h - 1) * stride + std::clamp(x, 0, w - 1) * 4 + 3]) / 255.0;
            };
            const double top = alpha(iu, iv) * (1 - fu) + alpha(iu + 1, iv) * fu;
            const double bottom = alpha(iu, iv + 1) * (1 - fu) + alpha(iu + 1, iv + 1) * fu;
            return top * (1 - fv) + bottom * fv;
        }
    };

    // The filter of a state over the state's own box, on a W x H frame.
    Lit prepare(const OverlayState &s, int W, int H) const
    {
        return prepare(s.filterName, s.filterStrength, QRectF(s.x, s.y, s.width, s.height), s.rotation, W, H);
    }
    // A filter (strength in ten-thousandths) over a box given in fractions of the frame, turned clockwise.
    Lit prepare(const QByteArray &name, int strength, const QRectF &box, int rotation, int W, int H) const
    {
        Lit l;
        if (name.isEmpty())
            return l;
        const QByteArray &pic = picture(name, std::clamp(strength / 100, 0, 100));
        if (pic.size() < 16)
            return l;
        l.pic = reinterpret_cast<const uchar *>(pic.constData());
        l.w = *reinterpret_cast<const qint32 *>(pic.constData() + 4);
        l.h = *reinterpret_cast<const qint32 *>(pic.constData() + 8);
        l.stride = *reinterpret_cast<const qint32 *>(pic.constData() + 12);
        l.bx = std::round(box.x() * W);
        l.by = std::round(box.y() * H);
        l.bw = std::max(1.0, std::round(box.width() * W));
        l.bh = std::max(1.0, std::round(box.height() * H));
        l.cx = l.bx + l.bw / 2;
        l.cy = l.by + l.bh / 2;
        const double a = -rotation * M_PI / 180;
        l.cosA = std::cos(a);
        l.sinA = std::sin(a);
        return l;
    }

private:
    // Kept for the whole run: a Lit points into its picture.
    const QByteArray &picture(const QByteArray &name, int strength) const
    {
        const QByteArray key = name + '/' + QByteArray::number(strength);
        auto it = m_pictures.find(key);
        if (it == m_pictures.end()) {
            void *image = nullptr;
            int size = 0;
            tvLoadImage(name.constData(), strength, &image, &size);
            it = m_pictures.insert(key, image ? QByteArray(static_cast<const char *>(image), size) : QByteArray());
            tvReleaseImage(image);
        }
        return *it;
    }
    mutable QHash<QByteArray, QByteArray> m_pictures;
};

inline const FilterLight &filterLight()
{
    static FilterLight light;
    return light;
}

// The bounding box of what of the turned box lies on the frame.
inline QRectF stateBox(const OverlayState &s, int W, int H)
{
    return stateQuad(s, W, H).intersected(QPolygonF(QRectF(0, 0, W, H))).boundingRect();
}

// Whether a drawn box (whole pixels, inclusive) lies within tol pixels of a wanted box (edges).
inline bool boxesMatch(const QRect &got, const QRectF &want, double tol)
{
    return !got.isNull() && std::fabs(got.left() - want.left()) <= tol && std::fabs(got.right() + 1 - want.right()) <= tol
           && std::fabs(got.top() - want.top()) <= tol && std::fabs(got.bottom() + 1 - want.bottom()) <= tol;
}

// The media info of the named motion with these settings.
inline QBaseMediaInfo motionInfo(const char *name, const QMotionSettingData &settings)
{
    QBaseMediaInfo info;
    info.mType = 11;
    info.mSubType = 4;
    info.mMotionEffectName = QString::fromUtf8(name);
    info.setMotionData(settings);
    return info;
}

// A motion's media info: a transition half (enter or exit) or a placed motion, opening at start.
inline QBaseMediaInfo motionInfo(const char *name, bool transition, bool enter, qint64 start, qint64 duration = 1000000)
{
    QMotionSettingData r;
    r.flag1 = transition;
    r.flag2 = enter;
    r.startTime = start;
    r.duration = duration;
    return motionInfo(name, r);
}

// The motion as the clip's enter (role 0) or exit (1) animation or as a motion placed (2) at placedAt, each 1 s long.
inline QVideoMotionSetting *addInRole(QWatermarkMotionManager *m, const char *name, int role, qint64 placedAt = 500000)
{
    if (role < 2)
        return m->createEdgeMotion(motionInfo(name, true, role == 0, 0), role == 0);
    return m->addMotion(motionInfo(name, false, true, placedAt));
}

inline QString describe(const QRectF &r)
{
    return QString("%1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

inline QString describe(const OverlayState &s)
{
    return QString("state %1,%2 %3x%4 a%5 r%6").arg(s.x).arg(s.y).arg(s.width).arg(s.height).arg(s.alpha).arg(s.rotation);
}

// The mask that motioners' presets paint over a whole W x H frame, run in order at their local times
// (frames step long) by fresh motioners of the same rows and timings, each on what the earlier ones
// left; all 255 when none paints. An extra picture a preset made is spread over the frame instead.
// partnerOut: the clip a leaving overlay hands over to, for the presets that keep their soft edge opaque
// over it.
inline QByteArray referenceMask(const QList<QPair<CWatermarkMotioner *, qint64>> &runs, qint64 step, int W, int H,
                                const OverlayState *partnerOut = nullptr)
{
    QByteArray mask(W * H, char(255));
    OverlayState s;
    s.width = s.height = 1.0;
    s.alpha = 255;
    s.frameWidth = W;
    s.frameHeight = H;
    s.mask = reinterpret_cast<quint8 *>(mask.data());
    s.maskSize = W * H;
    s.maskStride = W;
    MotionFrame f;
    f.base = s;
    f.running = s;
    f.frameStep = step;
    f.partnerOut = partnerOut;
    for (const auto &run : runs) {
        CWatermarkMotioner *m = run.first ? CWKMotionerManager::instance()->createMotioner(run.first->name()) : nullptr;
        if (!m)
            continue;
        QMotionSettingData timing;
        run.first->settings(&timing);
        m->setSettings(timing);
        f.localTime = run.second;
        m->evaluate(&f);
        CWKMotionerManager::instance()->releaseMotioner(m);
    }
    const OverlayState &r = f.running;
    if (r.extraPicture) {
        // The alpha-map reveals' own picture takes the mask's place; a transition's covers the frame.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                mask[y * W + x] = char(r.extraPicture[qint64(y) * r.extraHeight / H * r.extraStride + qint64(x) * r.extraWidth / W]);
        r.extraFree(r.extraPicture);
    } else if (!r.maskWritten) {
        mask.fill(char(255));
    }
    return mask;
}

inline QByteArray referenceMask(CWatermarkMotioner *like, qint64 local, qint64 step, int W, int H,
                                const OverlayState *partnerOut = nullptr)
{
    return referenceMask({{like, local}}, step, W, H, partnerOut);
}

// A full-frame video clip on one node of a W x H composition, on the timeline from start for length;
// its node also draws it inside a transition beyond its edge.
struct VideoClip
{
    QMediaBlockChunk clip;
    QTLVideoSetting settings;

    VideoClip(vl_handle node, const QString &path, int W, int H, qint64 start, qint64 length, qint64 shownFrom,
              qint64 shownFor)
    {
        settings.setAgileSettings(QMediaGeometryController::instance());
        settings.setCanvasSize(W, H);
        settings.setBlockChunk(&clip);
        clip.setMediaSettings(&settings);
        QBaseMediaInfo info;
        info.mType = 1;
        info.mHasAudio = false;
        QVideoSettingData r;
        r.width = r.height = 1.0;
        r.source_path = path;
        info.setVideoData(r);
        settings.initFromMediaInfo(info);
        settings.openVideoSource(node);
        vlNodeSetWindow(node, shownFrom, shownFor);
        vlNodeBindUser(node, &clip);
        manager()->setBlockTimes(start, length, 0, 0);
    }
    ~VideoClip() { clip.setMediaSettings(nullptr); }
    QWatermarkMotionManager *manager() { return settings.watermarkMotionManager(); }
};

// Hands the motion a grey picture of w x h bytes (kept by the caller) as its alpha map, and applies it.
inline void giveAlphaMap(QVideoMotionSetting *motion, const QByteArray &map, int w, int h)
{
    QMotionSettingData r;
    motion->motionData(r);
    r.alphaMapPixels = reinterpret_cast<const quint8 *>(map.constData());
    r.alphaMapWidth = w;
    r.alphaMapHeight = h;
    r.alphaMapStride = w;
    motion->setMotionData(r);
    motion->applyMotion();
}

// Solid red and blue clips of W x H, four seconds of real H.264, as red.mp4 and blue.mp4 in folder.
inline bool makeColourClips(const QString &folder, int W, int H)
{
    for (const char *c : {"red", "blue"})
        if (!samples::make(QString("%1/%2.mp4").arg(folder, c),
                           {"-f", "lavfi", "-i", QString("color=c=%1:s=%2x%3:r=25:d=4").arg(c).arg(W).arg(H), "-c:v",
                            "libx264", "-pix_fmt", "yuv420p", "-preset", "ultrafast"}))
            return false;
    return true;
}

// Where two clips meet: the transition covers [from, from + length) and the clips' edge lies at edge.
struct PairTiming
{
    int W, H;
    qint64 from, edge, length;
};

// Red on node 0 leaves through the exit half of a transition, blue above it on node 1 comes in
// through the enter half; each half lasts from its clip's edge inward, the partner's half beyond.
struct ClipPair
{
    vl_handle comp = nullptr;
    std::unique_ptr<VideoClip> out, in;
    QTransitionMotionSetting *exitHalf = nullptr, *enterHalf = nullptr;
    int hookUser = 1;
    qint64 step = 0; // frame duration of the last render
    QByteArray name;

    // from: the record an item of the library gave (its alpha map among it); the halves' timing is set here.
    ClipPair(const PairTiming &at, const QString &red, const QString &blue, const QByteArray &motion,
             const QMotionSettingData &from = QMotionSettingData())
        : name(motion)
    {
        comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
        vlCompSetCanvas(comp, at.W, at.H);
        vlCompSetVideoNodeCount(comp, 2);
        const qint64 end = at.from + at.length;
        out = std::make_unique<VideoClip>(vlCompVideoNode(comp, 0), red, at.W, at.H, 0, at.edge, 0, end);
        in = std::make_unique<VideoClip>(vlCompVideoNode(comp, 1), blue, at.W, at.H, at.edge, 2 * at.length, at.from,
                                         end + at.length);
        exitHalf = out->manager()->createEdgeMotion(half(at, false, from), false);
        enterHalf = in->manager()->createEdgeMotion(half(at, true, from), true);
        if (exitHalf && enterHalf) {
            exitHalf->applyMotion();
            enterHalf->applyMotion();
            exitHalf->setPartnerSettings(&in->settings);
            enterHalf->setPartnerSettings(&out->settings);
        }
        vlCompSetRenderHook(comp, &renderClipOverlay, &hookUser);
    }
    // The nodes go with the composition before the clips that are bound to them.
    ~ClipPair() { vlPlayerRelease(comp); }
    ClipPair(const ClipPair &) = delete;
    ClipPair &operator=(const ClipPair &) = delete;

    bool ready() const
    {
        return exitHalf && enterHalf && exitHalf->motionEffectInstance() && enterHalf->motionEffectInstance();
    }
    QImage render(qint64 t)
    {
        QImage img = renderFrame(comp, t, &step);
        // MOTION_DUMP=<folder> keeps the frames for looking at.
        if (!img.isNull() && qEnvironmentVariableIsSet("MOTION_DUMP"))
            img.save(QString("%1/%2_%3.png")
                         .arg(QString::fromLocal8Bit(qgetenv("MOTION_DUMP")), QString::fromUtf8(name).replace(' ', '_'))
                         .arg(t));
        return img;
    }

private:
    QBaseMediaInfo half(const PairTiming &at, bool enter, QMotionSettingData r) const
    {
        r.flag1 = true;
        r.flag2 = enter;
        const qint64 before = at.edge - at.from, after = at.from + at.length - at.edge;
        r.duration = enter ? after : before;
        setSettingsExtra(r, enter ? before : after);
        return motionInfo(name.constData(), r);
    }
};

// Each clip of a pair alone (red before the transition, blue after it): the level of its own channel at
// the frame's centre, which the decoder leaves a little under 255. Empty when both are clearly their
// colour with nothing of the other's; else what was seen.
inline QString restingLevels(ClipPair &rest, qint64 redAt, qint64 blueAt, int &red, int &blue)
{
    const QImage r = rest.render(redAt), b = rest.render(blueAt);
    if (r.isNull() || b.isNull())
        return QStringLiteral("no frame drawn");
    const QRgb rp = r.pixel(r.width() / 2, r.height() / 2), bp = b.pixel(b.width() / 2, b.height() / 2);
    red = qRed(rp);
    blue = qBlue(bp);
    if (red > 230 && qBlue(rp) < 8 && blue > 230 && qRed(bp) < 8)
        return QString();
    return QString("red clip %1, blue clip %2").arg(rp, 8, 16, QChar('0')).arg(bp, 8, 16, QChar('0'));
}

} // namespace motiondraw
