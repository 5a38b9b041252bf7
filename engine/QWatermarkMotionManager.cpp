/*
 * Draws a clip's picture or text overlay for a frame, together with the motions, keyframes, masks
 * and filter pictures attached to it. The refresh methods copy the settings' records in under
 * m_mutex, so a changed record is drawn only after the matching refresh. For a frame,
 * renderClipOverlay finds the manager through the node, and renderOverlay tries the text path
 * before the picture path. Either path fills m_state, lets the keyframes and then the combiner
 * change it, and copies it. The lock is released before that copy is pushed to the engine;
 * m_filterLock guards the effect library's pictures during the push.
 */
#include "engine/QWatermarkMotionManager.h"

#include "effects/CWKMotionerManager.h"
#include "effects/WMMotionCombiner.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/QCombinedGeometry.h"
#include "engine/QHeadTailTextManager.h"
#include "engine/QKeyframingMotions.h"
#include "engine/QMotionSettings.h"
#include "engine/QOverlayLock.h"
#include "engine/QThirdEffectManager.h"
#include "platform/tintvane/tintvane.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "workarea/common/QTextRenderSettings.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

template <typename T>
void keep(std::unique_ptr<T> &slot, const T *record)
{
    // Null empties the slot. A filled slot is assigned in place, so its address stays the same
    // while the record changes.
    if (!record)
        slot.reset();
    else if (slot)
        *slot = *record;
    else
        slot = std::make_unique<T>(*record);
}

template <typename T>
bool give(const std::unique_ptr<T> &slot, T &out)
{
    if (!slot)
        return false;
    out = *slot;
    return true;
}

// Colour table of the 8-bit masks: entry i is grey level i, opaque.
const quint32 *greyPalette()
{
    static const auto table = [] {
        static quint32 t[256];
        for (quint32 i = 0; i < 256; ++i) {
            // Copying bytes instead of shifting a number fixes their order in memory on either
            // byte order. 256 entries of 4 bytes make the 1024 that maskFrame passes with the
            // palette.
            const quint8 b[4] = {quint8(i), quint8(i), quint8(i), 255};
            std::memcpy(&t[i], b, 4);
        }
        return t;
    }();
    return table;
}

// Mask rows are 64-byte aligned in length.
int maskStride(int width) { return width > 0 ? (width + 63) / 64 * 64 : 0; }

// A mask buffer of size bytes filled with 255 (opaque); null with the warning when it cannot be had.
quint8 *allocateMask(qint64 size, bool &failed)
{
    // failed separates the null results: running out of memory sets it and makes the caller skip
    // the motions, while an empty or oversized request leaves it false. The INT32_MAX limit lets
    // callers narrow the size to the int maskSize.
    failed = false;
    if (size <= 0 || size > qint64(INT32_MAX))
        return nullptr; // a frame without pixels needs no mask
    auto *p = static_cast<quint8 *>(std::malloc(size_t(size)));
    if (!p) {
        qDebug("error::data malloc fail \n");
        failed = true;
        return nullptr;
    }
    std::memset(p, 255, size_t(size));
    return p;
}

// Forgets the pointers without freeing anything. The render methods call it on m_state after
// copying it, so that the copy alone owns the buffers; on the last holder of a buffer it would
// leak.
void clearMask(OverlayState &s)
{
    s.mask = nullptr;
    s.maskSize = 0;
    s.maskWritten = false;
    s.maskStride = 0;
    s.extraPicture = nullptr;
    s.extraWidth = s.extraHeight = s.extraStride = 0;
    s.extraFree = nullptr;
    s.maskX = s.maskY = 0.0;
    s.maskScaleX = s.maskScaleY = 1.0;
}

// Frees what the frame's mask work left behind.
void releaseMask(OverlayState &s)
{
    // The buffers have to be freed before clearMask drops their addresses. The extra picture goes
    // back through its own extraFree, not through std::free.
    std::free(s.mask);
    if (s.extraFree && s.extraPicture)
        s.extraFree(s.extraPicture);
    clearMask(s);
}

// An 8-bit indexed frame over the mask pixels, for the engine to copy.
vl_handle maskFrame(const OverlayState &s, int W, int H, int stride)
{
    vl_handle frame = vlFrameCreate();
    if (!frame)
        return nullptr;
    vlFrameSetTime(frame, 0);
    vlFrameSetPixelFormat(frame, VL_PIX_PAL8);
    vlFrameAttachPlane(frame, 1, greyPalette(), 1024);
    // An extra picture takes the place of the painted mask and brings its own size and stride. The
    // pixels have to stay allocated until the engine has been given the frame.
    if (s.extraPicture) {
        vlFrameSetSize(frame, s.extraWidth, s.extraHeight);
        vlFrameAttachPlane(frame, 0, s.extraPicture, s.extraStride);
    } else {
        vlFrameSetSize(frame, W, H);
        vlFrameAttachPlane(frame, 0, s.mask, stride);
    }
    return frame;
}

// A mask that was allocated but not written is still filled with 255, so it counts as no mask.
bool hasMask(const OverlayState &s) { return (s.maskWritten && s.mask) || s.extraPicture; }

} // namespace

QWatermarkMotionManager::QWatermarkMotionManager(QBaseMediaSettings *settings)
    : m_settings(settings), m_combiner(std::make_unique<WMMotionCombiner>())
{
}

QWatermarkMotionManager::~QWatermarkMotionManager()
{
    QOverlayLocker lock(&m_mutex);
    // The presets go before the settings that own them.
    m_combiner.reset();
    m_enter.reset();
    m_exit.reset();
    m_keyframing.reset();
    qDeleteAll(m_motions);
    m_motions.clear();
    m_parent.reset();
    m_video.reset();
    m_text.reset();
    m_secondText.reset();
    // Taken while m_mutex is still held. A method that locked the two in the reverse order could
    // deadlock against one that uses this order.
    std::lock_guard filter(m_filterLock);
    if (m_image)
        tvReleaseImage(m_image);
    if (m_layers)
        tvReleaseLayers(m_layers);
    if (m_filterImage)
        tvReleaseImage(m_filterImage);
}

// ---- records ----------------------------------------------------------------------------------

void QWatermarkMotionManager::refreshRecords()
{
    // Null for a record the settings' kind does not keep.
    const QVideoSettingData *v = m_settings ? m_settings->videoRecord(false) : nullptr;
    const QTextSettingData *t = m_settings ? m_settings->textRecord(false) : nullptr;
    QOverlayLocker lock(&m_mutex);
    m_agile = nullptr;
    if (!v && !t) {
        m_video.reset();
        m_text.reset();
        return;
    }
    m_agile = m_settings->agileSettings();
    if (v)
        keep(m_video, v);
    if (t)
        keep(m_text, t);
}

void QWatermarkMotionManager::refreshParentRecord()
{
    QOverlayLocker lock(&m_mutex);
    keep(m_parent, m_settings ? m_settings->parentVideoRecord() : nullptr);
}

void QWatermarkMotionManager::refreshSecondTextRecord()
{
    QTextSettingData t;
    // The saved text is fetched into a local before the lock is taken. When there is none, the
    // slot is emptied and renderTextOverlay goes back to the main record's text and anchor.
    const bool has = m_settings && m_settings->savedTextSetting(t);
    QOverlayLocker lock(&m_mutex);
    keep(m_secondText, has ? &t : nullptr);
}

void QWatermarkMotionManager::setHeadTailManager(QHeadTailTextManager *manager)
{
    QOverlayLocker lock(&m_mutex);
    m_headTail = manager;
}

QHeadTailTextManager *QWatermarkMotionManager::headTailManager() const
{
    QOverlayLocker lock(&m_mutex);
    return m_headTail;
}

void QWatermarkMotionManager::setFrameRate(int num, int den)
{
    // Both numbers change under one lock, so a frame cannot pair a new numerator with an old
    // denominator.
    QOverlayLocker lock(&m_mutex);
    m_fpsNum = num;
    m_fpsDen = den;
}

void QWatermarkMotionManager::frameRate(int &num, int &den) const
{
    QOverlayLocker lock(&m_mutex);
    num = m_fpsNum;
    den = m_fpsDen;
}

bool QWatermarkMotionManager::videoRecord(QVideoSettingData &out) const
{
    QOverlayLocker lock(&m_mutex);
    return give(m_video, out);
}

bool QWatermarkMotionManager::textRecord(QTextSettingData &out) const
{
    QOverlayLocker lock(&m_mutex);
    return give(m_text, out);
}

bool QWatermarkMotionManager::parentRecord(QVideoSettingData &out) const
{
    QOverlayLocker lock(&m_mutex);
    return give(m_parent, out);
}

bool QWatermarkMotionManager::secondTextRecord(QTextSettingData &out) const
{
    QOverlayLocker lock(&m_mutex);
    return give(m_secondText, out);
}

OverlayState QWatermarkMotionManager::overlayState() const
{
    QOverlayLocker lock(&m_mutex);
    return m_state;
}

// ---- motions ----------------------------------------------------------------------------------

void QWatermarkMotionManager::listMotion(QVideoMotionSetting *setting)
{
    // The combiner works with the motioner that belongs to the setting, so the setting has to go
    // through unlistMotion before it is destroyed.
    if (CWatermarkMotioner *m = setting ? setting->motionEffectInstance() : nullptr)
        m_combiner->addMotioner(m);
}

void QWatermarkMotionManager::unlistMotion(QVideoMotionSetting *setting)
{
    if (CWatermarkMotioner *m = setting ? setting->motionEffectInstance() : nullptr)
        m_combiner->removeMotioner(m);
}

QTransitionMotionSetting *QWatermarkMotionManager::edgeMotion(bool enter) const
{
    QOverlayLocker lock(&m_mutex);
    return enter ? m_enter.get() : m_exit.get();
}

QTransitionMotionSetting *QWatermarkMotionManager::createEdgeMotion(const QBaseMediaInfo &info, bool enter)
{
    QOverlayLocker lock(&m_mutex);
    auto &slot = enter ? m_enter : m_exit;
    // A second call for the same edge returns the existing motion and ignores info;
    // removeEdgeMotion has to come first to start from a new description.
    if (!slot) {
        slot = std::make_unique<QTransitionMotionSetting>(info.mType, &m_mutex);
        slot->initFromMediaInfo(info);
        listMotion(slot.get());
    }
    return slot.get();
}

void QWatermarkMotionManager::removeEdgeMotion(bool enter)
{
    QOverlayLocker lock(&m_mutex);
    auto &slot = enter ? m_enter : m_exit;
    unlistMotion(slot.get());
    slot.reset();
}

QVideoMotionSetting *QWatermarkMotionManager::addMotion(const QBaseMediaInfo &info)
{
    QOverlayLocker lock(&m_mutex);
    auto *s = new QVideoMotionSetting(info.mType, &m_mutex);
    s->initFromMediaInfo(info);
    listMotion(s);
    m_motions.append(s);
    return s;
}

void QWatermarkMotionManager::removeMotion(QVideoMotionSetting *setting)
{
    QOverlayLocker lock(&m_mutex);
    // removeOne doubles as the ownership check: a pointer that is not in the list is neither
    // unlisted nor deleted.
    if (!setting || !m_motions.removeOne(setting))
        return;
    unlistMotion(setting);
    delete setting;
}

QList<QVideoMotionSetting *> QWatermarkMotionManager::motions() const
{
    QOverlayLocker lock(&m_mutex);
    return m_motions;
}

QKeyframingMotions *QWatermarkMotionManager::keyframingMotions()
{
    QOverlayLocker lock(&m_mutex);
    if (!m_keyframing)
        m_keyframing = std::make_unique<QKeyframingMotions>(&m_mutex, m_settings);
    return m_keyframing.get();
}

void QWatermarkMotionManager::setBlockTimes(qint64 start, qint64 duration, qint64 trimLeft, qint64 trimRight)
{
    QOverlayLocker lock(&m_mutex);
    m_combiner->setClipTiming(start, duration, trimLeft, trimRight);
    // keyframingMotions locks m_mutex again on the same thread, so the overlay lock has to be
    // recursive. The call also creates the keyframes object when there is none, which gives the
    // text path its clip window.
    keyframingMotions()->setBlockWindow(start, duration, trimLeft, trimRight);
}

bool QWatermarkMotionManager::peerState(QTransitionMotionSetting *edge, OverlayState &out) const
{
    // With no partner, with itself as the partner or with the partner's lock taken, the result is
    // false and the combiner gets no peer state for that edge in this frame.
    QBaseMediaSettings *partner = edge ? edge->partnerSettings() : nullptr;
    QWatermarkMotionManager *m = partner ? partner->watermarkMotionManager() : nullptr;
    if (!m || m == this)
        return false;
    // Two clips may render on two threads: never wait for the other clip's lock while holding ours.
    if (!overlayTryLock(&m->m_mutex))
        return false;
    out = m->m_state;
    overlayUnlock(&m->m_mutex);
    // The copied pointers belong to the other clip's frame, so they are cleared before this clip
    // could read or free them.
    out.mask = nullptr;
    out.extraPicture = nullptr;
    return true;
}

// ---- per-frame drawing ------------------------------------------------------------------------

int QWatermarkMotionManager::renderOverlay(vl_handle b, vl_handle f)
{
    // A text record takes precedence; 0 means the text path drew nothing and the picture path may
    // go on.
    if (renderTextOverlay(b, f))
        return 1;
    if (!m_combiner)
        return 0;
    // Locked by hand because the lock ends in the middle of the method, before the engine calls. A
    // return added before that point has to unlock first.
    overlayLock(&m_mutex);
    if (!m_video) {
        overlayUnlock(&m_mutex);
        return 0;
    }
    const qint64 t = vlFrameTime(f), t2 = vlFrameDuration(f);
    const int W = vlFrameWidth(f), H = vlFrameHeight(f);
    const int stride = maskStride(W);

    // r and p are copies, so keyframes and the parent's transform act on this frame only and do
    // not build up in the stored records.
    QVideoSettingData r = *m_video;
    int opacity = r.alpha;
    if (m_parent) {
        QVideoSettingData p = *m_parent;
        if (m_keyframing)
            m_keyframing->applyMotionObject(p, t);
        combineParentVideoTransform(&r, &p, W, H);
        // A clip alpha of 200 under a parent alpha of 128 gives 100. The parent's alpha is read
        // after applyMotionObject, so a change made there counts.
        opacity = opacity * p.alpha / 255;
    }
    double x = r.xpos, y = r.ypos;
    if (m_agile) {
        const auto p = m_agile->recordToTopLeft(r.xpos, r.ypos, r.width, r.height);
        x = p.first;
        y = p.second;
    }
    int angle = r.angle;
    // vFlip is drawn as a half turn: an angle of 270 becomes 90.
    if (r.vFlip)
        angle = (angle + 180) % 360;

    OverlayState &s = m_state;
    s.x = x;
    s.y = y;
    s.alpha = opacity;
    s.rotation = angle;
    s.width = r.width;
    s.height = r.height;
    s.blur = r.blur_variance;
    s.brightness = r.brightness;
    s.saturation = r.saturation;
    s.contrast = r.contrast;
    s.hue = int(r.hue);
    s.frameWidth = W;
    s.frameHeight = H;
    s.isText = false;
    clearMask(s);
    s.layerPath.clear();
    s.layerIndex = 0;
    s.hide = false;
    // A motion's filter holds for its own frame only.
    s.filterName.clear();
    s.filterStrength = 0;

    bool failed = false;
    if (m_combiner->anyPaintsMask()) {
        // Worked out in 64 bits so that an oversized frame reaches the limit in allocateMask
        // instead of overflowing. A frame 1000 pixels wide has a stride of 1024, so 720 rows take
        // 737280 bytes.
        const qint64 size = qint64(stride) * qMax(H, 0);
        s.mask = allocateMask(size, failed);
        if (s.mask) {
            s.maskSize = int(size);
            s.maskStride = stride;
        }
    }
    OverlayState enterPeer, exitPeer;
    const bool hasEnter = peerState(m_enter.get(), enterPeer), hasExit = peerState(m_exit.get(), exitPeer);
    if (!failed) {
        // Keyframes go first, since the combiner starts from the state they leave. When the mask
        // could not be allocated both are skipped and the overlay is drawn as the records place
        // it.
        if (m_keyframing)
            m_keyframing->applyToOverlay(s, t, false);
        m_combiner->evaluate(&s, hasEnter ? &enterPeer : nullptr, hasExit ? &exitPeer : nullptr, t, t2);
    }
    // The push works on its own copy; the buffers it frees leave the shared state now.
    OverlayState out = s;
    clearMask(s);
    overlayUnlock(&m_mutex);

    vlOverlaySetOpacity(b, W == 0 || H == 0 ? 0 : out.alpha);
    vlOverlaySetPosition(b, out.x, out.y);
    vlOverlaySetSize(b, std::max(out.width, 0.00001), std::max(out.height, 0.00001));
    vlOverlaySetAngle(b, out.rotation);
    vlOverlaySetBlur(b, out.blur);
    vlOverlaySetSaturation(b, out.saturation);
    vlOverlaySetContrast(b, out.contrast);
    vlOverlaySetHue(b, out.hue);
    // This is the frame's first call of this function, so it shows or hides the overlay; the later
    // ones select a sub-layer.
    vlOverlaySetVisibleOrSelect(b, out.hide ? 0 : 1);

    {
        std::lock_guard filter(m_filterLock);
        if (!out.layerPath.isEmpty()) {
            const char *path = out.layerPath.constData();
            tvLoadLayers(path, out.layerIndex, &m_layers);
            const int count = m_layers ? m_layers->count : 0;
            if (count == 0) {
                int size = 0;
                tvLoadImage(path, out.layerIndex, &m_image, &size);
                if (m_image)
                    vlOverlaySetPicture(b, path, m_image, size);
            }
            for (int i = 0; i < count; ++i) {
                const tv_layer &l = m_layers->layers[i];
                // Layer 0 is the overlay itself, so entry i goes to sub-layer i + 1. An entry
                // without a name empties its sub-layer, or an earlier picture would stay there.
                vlOverlaySetVisibleOrSelect(b, i + 1);
                if (l.name)
                    vlOverlaySetPicture(b, l.name, l.data, l.size);
                else
                    vlOverlaySetPicture(b, nullptr, nullptr, 0);
                vlOverlaySetBlur(b, l.blur);
                vlOverlaySetValue24(b, l.value24);
                vlOverlaySetSaturation(b, l.saturation);
                vlOverlaySetContrast(b, l.contrast);
                vlOverlaySetHue(b, l.hue);
                vlOverlaySetValues40(b, l.values40[0], l.values40[1]);
                vlOverlaySetValues56(b, l.values56[0], l.values56[1]);
            }
        } else if (m_layers && m_layers->count > 0) {
            // Sub-layers of an earlier frame are emptied and set back to neutral.
            for (int i = 0; i < m_layers->count; ++i) {
                vlOverlaySetVisibleOrSelect(b, i + 1);
                vlOverlaySetPicture(b, nullptr, nullptr, 0);
                vlOverlaySetBlur(b, 0.0);
                vlOverlaySetValue24(b, 100);
                vlOverlaySetSaturation(b, 100);
                vlOverlaySetContrast(b, 100);
                vlOverlaySetHue(b, 0);
                vlOverlaySetValues40(b, 0.0, 0.0);
                vlOverlaySetValues56(b, 100, 100);
            }
        } else {
            vlOverlaySetPicture(b, nullptr, nullptr, 0);
        }
        // A motion's image filter: its picture lies over the overlay's box on the sub-layer after the picture
        // layers. A frame without one empties the sub-layer the last one used.
        const int filterLayer = (m_layers ? m_layers->count : 0) + 1;
        const int filterSize = out.filterName.isEmpty() ? 0 : loadFilterPicture(out);
        const bool filtered = filterSize > 0;
        // m_filterLayer remembers the sub-layer in use, 0 for none. With three picture layers the
        // filter sits on 4; if a later load leaves no layers it moves to 1, and 4 has to be
        // emptied or the old picture would stay.
        if (m_filterLayer && (!filtered || m_filterLayer != filterLayer)) {
            vlOverlaySetVisibleOrSelect(b, m_filterLayer);
            vlOverlaySetPicture(b, nullptr, nullptr, 0);
            m_filterLayer = 0;
        }
        if (filtered) {
            vlOverlaySetVisibleOrSelect(b, filterLayer);
            vlOverlaySetPicture(b, out.filterName.constData(), m_filterImage, filterSize);
            vlOverlaySetOpacity(b, W == 0 || H == 0 ? 0 : out.alpha);
            vlOverlaySetPosition(b, out.x, out.y);
            vlOverlaySetSize(b, std::max(out.width, 0.00001), std::max(out.height, 0.00001));
            vlOverlaySetAngle(b, out.rotation);
            m_filterLayer = filterLayer;
        }
        vlOverlaySetVisibleOrSelect(b, 0);
    }

    if (hasMask(out)) {
        if (vl_handle frame = maskFrame(out, W, H, out.maskStride)) {
            vlOverlaySetMaskPlacement(b, 0, 0, out.maskX, out.maskY);
            vlOverlaySetMaskPlacement(b, 0, 1, out.maskScaleX, out.maskScaleY);
            vlOverlaySetMask(b, frame);
            vlFrameRelease(frame);
        }
    } else {
        vlOverlaySetMask(b, nullptr);
    }
    // This comes after the mask frame has been handed over and released, since that frame was
    // built on these pixels.
    releaseMask(out);
    return 1;
}

int QWatermarkMotionManager::renderTextOverlay(vl_handle b, vl_handle f)
{
    if (!m_combiner)
        return 0;
    overlayLock(&m_mutex);
    if (!m_text) {
        overlayUnlock(&m_mutex);
        return 0;
    }
    QTextSettingData r = *m_text;
    // Kept from before the parent's transform changes r, because the box is worked out against
    // these scales further down.
    const double sx = r.scale_x, sy = r.scale_y;
    const qint64 t = vlFrameTime(f), t2 = vlFrameDuration(f);
    const int W = vlFrameWidth(f), H = vlFrameHeight(f);
    const int stride = maskStride(W);
    int opacity = r.alpha;
    bool parentAnimated = false;
    if (m_parent) {
        QVideoSettingData p = *m_parent;
        parentAnimated = m_keyframing && m_keyframing->applyMotionObject(p, t);
        combineParentTextTransform(&r, &p, W, H);
        opacity = opacity * p.alpha / 255;
    }
    QByteArray text = r.text;
    int anchor = r.asstype;
    if (m_secondText) {
        text = m_secondText->text;
        anchor = m_secondText->asstype;
    }
    const int factor = textRenderFactor();

    OverlayState &s = m_state;
    s.x = r.xpos;
    s.y = r.ypos;
    s.rotation = r.text_angle;
    // For a text, width and height hold scales rather than frame fractions until the box is worked
    // out below.
    s.width = r.scale_x;
    s.height = r.scale_y;
    s.alpha = opacity;
    s.isText = true;
    s.text = text;
    s.textAlignment = anchor;
    s.scriptWidth = 384 * factor;
    s.scriptHeight = 288 * factor;
    s.primaryColour = (r.text_color);
    s.secondaryColour = (r.text_color);
    s.outlineColour = (r.outline_color);
    s.shadowColour = (r.shadow_color);
    s.frameWidth = W;
    s.frameHeight = H;
    clearMask(s);
    // A motion's filter holds for its own frame only.
    s.filterName.clear();
    s.filterStrength = 0;

    bool failed = false;
    if (m_combiner->anyPaintsMask()) {
        const qint64 size = qint64(stride) * qMax(H, 0) + 1024;
        s.mask = allocateMask(size, failed);
        if (s.mask) {
            s.maskSize = int(size);
            s.maskStride = stride;
        }
    }
    if (!failed && m_keyframing)
        m_keyframing->applyToOverlay(s, t, true);
    // Centre offsets become positions from the top-left corner.
    s.x += 0.5;
    s.y += 0.5;
    OverlayState enterPeer, exitPeer;
    const bool hasEnter = peerState(m_enter.get(), enterPeer), hasExit = peerState(m_exit.get(), exitPeer);
    // The point the text is centred on (the anchor shift below keeps a line end's text centred there).
    double cx = s.x, cy = s.y;
    double boxW = 0, boxH = 0; // the text's box as the motions left it (frame fractions)
    if (!failed) {
        // The presets see the text's box, corner first like a picture's, centred on the text's point;
        // a zero scale leaves the size as it is.
        const double w = s.width, h = s.height;
        // With a scale of 2 and a box_width of 0.4, a keyframed scale of 3 gives a box 0.6 wide,
        // whose corner lies at 0.2 when the text is centred on 0.5. If the combiner halves the box
        // to 0.3, the text scale comes back as 3 * 0.3 / 0.6 = 1.5.
        if (sx != 0.0)
            s.width = w * r.box_width / sx;
        if (sy != 0.0)
            s.height = h * r.box_height / sy;
        const double bw = s.width, bh = s.height;
        s.x -= bw / 2;
        s.y -= bh / 2;
        m_combiner->evaluate(&s, hasEnter ? &enterPeer : nullptr, hasExit ? &exitPeer : nullptr, t, t2);
        cx = s.x + s.width / 2;
        cy = s.y + s.height / 2;
        boxW = s.width;
        boxH = s.height;
        // A box the motions scaled scales the text by the same ratio (an unmeasured box keeps it).
        s.width = bw != 0.0 ? w * s.width / bw : w;
        s.height = bh != 0.0 ? h * s.height / bh : h;
    }
    OverlayState out = s;
    clearMask(s);
    // What the engine calls need after the unlock is copied out here. The two trim values are not
    // needed, so both go into unused.
    QHeadTailTextManager *headTail = m_headTail;
    const int fpsNum = m_fpsNum, fpsDen = m_fpsDen;
    qint64 clipStart = 0, clipLength = 0, unused = 0;
    const bool hasWindow = bool(m_keyframing);
    if (hasWindow)
        m_keyframing->blockWindow(clipStart, clipLength, unused, unused);
    overlayUnlock(&m_mutex);

    // The pushed angle runs against the state's rotation: 90 becomes 270, and 0 becomes 360.
    const double a = 360 - (out.rotation % 360);
    const double rad = a * 3.141592654 / 180;
    const double w = r.scale_x != 0.0 ? out.width * r.box_width / r.scale_x : 0.0;
    const double tw = std::max(out.width, 0.00001), th = std::max(out.height, 0.00001);
    double x = cx, y = cy;
    // A text anchored at a line end moves by half its width along its angle. The engine turns the
    // text about that end, so the text turns about the box's centre, as a sticker does.
    const double dy = H > 0 ? std::sin(rad) * (double(W) * w / H) / 2 : 0.0;
    // With w = 0.4 and no rotation, anchor 35 moves x from 0.5 to 0.3 and anchor 36 moves it to
    // 0.7. At a rotation of 90 the shift is vertical, and W / H turns it into a fraction of the
    // height: on 1920 x 1080 dy is about -0.356.
    if (out.textAlignment == 35) {
        x -= std::cos(rad) * w / 2;
        y += dy;
    } else if (out.textAlignment == 36) {
        x += std::cos(rad) * w / 2;
        y -= dy;
    }
    const int alpha = W < 1 || H < 1 ? 0 : out.alpha;

    QByteArray pushText = out.text;
    int pushAnchor = out.textAlignment;
    if (headTail && !headTail->isEmpty()) {
        // c is a working copy that receives the position, scale and alpha left by the motions, so
        // the text is composed for this frame. Its text and anchor are used only when
        // composeHeadTail returns true; otherwise the plain ones stay.
        QTextSettingData c = r;
        c.xpos = x;
        c.ypos = y;
        c.canvas_width = W;
        c.canvas_height = H;
        if (parentAnimated) {
            if (sx != 0.0)
                c.box_width *= r.scale_x / sx;
            if (sy != 0.0)
                c.box_height *= r.scale_y / sy;
        }
        c.scale_x = tw;
        c.scale_y = th;
        c.fps_num = fpsNum;
        c.fps_den = fpsDen;
        c.alpha = alpha;
        if (hasWindow) {
            c.clip_start = clipStart;
            c.clip_duration = clipLength;
        }
        if (headTail->composeHeadTail(c)) {
            pushText = c.text;
            pushAnchor = c.asstype;
        }
    }

    vlOverlaySetText(b, pushText.constData());
    vlOverlaySetTextAnchor(b, pushAnchor);
    vlOverlaySetTextScriptSize(b, out.scriptWidth, out.scriptHeight);
    vlOverlaySetTextOpacity(b, alpha);
    vlOverlaySetTextAngle(b, a);
    vlOverlaySetTextScale(b, int(factor * tw), int(factor * th));
    vlOverlaySetTextPosition(b, x, y);
    // The corner is rebuilt from the centre before the anchor shift, which concerns the text
    // alone. After a failed mask allocation the box is 0 x 0, so no filter is drawn.
    pushTextFilter(b, out, cx - boxW / 2, cy - boxH / 2, boxW, boxH);
    if (hasMask(out)) {
        if (vl_handle frame = maskFrame(out, W, H, out.maskStride)) {
            vlOverlaySetMaskPlacement(b, 1, 0, out.maskX, out.maskY);
            vlOverlaySetMaskPlacement(b, 1, 1, out.maskScaleX, out.maskScaleY);
            vlOverlaySetTextMask(b, frame);
            vlFrameRelease(frame);
        }
    } else {
        vlOverlaySetTextMask(b, nullptr);
    }
    releaseMask(out);
    return 1;
}

// The filter library draws a motion's filter at the frame's strength (ten-thousandths; its effects take 0..100)
// into m_filterImage: the picture's size, 0 when none was drawn. Under m_filterLock.
int QWatermarkMotionManager::loadFilterPicture(const OverlayState &out)
{
    int size = 0;
    // A strength of 7500 becomes 75, while 12000 would be 120 and is held at 100. The pointer of
    // the last frame's picture is passed in again, so this needs no release between frames.
    tvLoadImage(out.filterName.constData(), std::clamp(out.filterStrength / 100, 0, 100), &m_filterImage, &size);
    return m_filterImage && size > 0 ? size : 0;
}

// A motion's image filter on a text: the filter library's picture over the text's box, on the first sub-layer,
// which the engine lays on the glyphs alone. A frame without one (or with an unmeasured box) empties it.
void QWatermarkMotionManager::pushTextFilter(vl_handle b, const OverlayState &out, double x, double y, double w,
                                             double h)
{
    std::lock_guard filter(m_filterLock);
    const bool wanted = !out.filterName.isEmpty() && w > 0 && h > 0;
    const int size = wanted ? loadFilterPicture(out) : 0;
    const bool filtered = size > 0;
    // With nothing to draw and nothing left from an earlier frame, the layer selection is not
    // touched at all.
    if (!filtered && !m_filterLayer)
        return;
    // The engine takes a frame's first call for the overlay's visibility (a text is shown), the next ones
    // select a layer.
    vlOverlaySetVisibleOrSelect(b, 1);
    vlOverlaySetVisibleOrSelect(b, 1);
    if (filtered) {
        vlOverlaySetPicture(b, out.filterName.constData(), m_filterImage, size);
        // The glyphs carry the text's opacity already.
        vlOverlaySetOpacity(b, 255);
        vlOverlaySetPosition(b, x, y);
        vlOverlaySetSize(b, w, h);
        vlOverlaySetAngle(b, out.rotation);
        m_filterLayer = 1;
    } else {
        vlOverlaySetPicture(b, nullptr, nullptr, 0);
        m_filterLayer = 0;
    }
    vlOverlaySetVisibleOrSelect(b, 0);
}

// ---- the render hook --------------------------------------------------------------------------

int renderClipOverlay(void *first, vl_handle node, void *, vl_handle frame)
{
    if (!first)
        return 0;
    // The cast is unchecked, so the node's user pointer has to be a QMediaBlockChunk or null.
    auto *clip = static_cast<QMediaBlockChunk *>(vlNodeUser(node));
    QBaseMediaSettings *settings = clip ? clip->mediaSettings() : nullptr;
    if (!settings)
        return 0;
    // A clip without motions of its own leaves the picture to the engine: a paused preview need not draw it again
    // until the engine hears of a change. With motions, what is drawn follows their state here.
    QWatermarkMotionManager *m = settings->watermarkMotionManager();
    if (!m)
        return 0;
    // The result is ignored: once a manager exists the hook answers 1, even when neither path had
    // a record to draw.
    m->renderOverlay(node, frame);
    return 1;
}
