/*
 * Interpolates a clip's keyframes for a frame time and applies the result to picture records and
 * overlay placements. Callers store the list, the clip's window and the frame rate; valueAt passes
 * them to interpolateKeyframes, and the apply methods merge the outcome into the record or state
 * they are given. Offsets are added while scales and opacity multiply as percentages, so the
 * keyframes of a combined clip can be applied to the same record as the clip's own. The methods
 * here that touch the shared list, window or rate take the owner's lock, except valueAt, which
 * relies on its caller holding it.
 */
#include "engine/QKeyframingMotions.h"

#include "effects/OverlayState.h"
#include "engine/QOverlayLock.h"
#include "engine/QThirdEffectManager.h"
#include "library/data/QGMTMKeyframeRes.h"
#include "timeline/model/QTLMediaChunk.h"

namespace {

// One frame in µs, taken in 64 bits; 0 when the rate gives none.
qint64 frameLength(int num, int den)
{
    // num is the divisor below, so it must not be zero; a result of 0 also switches off the
    // snapping in interpolateKeyframes, because no distance there is less than 0.
    if (num <= 0 || den <= 0)
        return 0;
    // A rate of 25/1 gives 40000 µs and 30000/1001 gives 33366 µs, the fraction dropped. The cast
    // comes first because den * 1000000 would overflow an int from den = 2148 on.
    return qint64(den) * 1000000 / num;
}

} // namespace

// ---- QKeyframeDataController ------------------------------------------------------------------

QKeyframeDataController::QKeyframeDataController(QKeyframeValueData *value) : QBaseKeyframeInfo(value), m_value(value) {}

// The controller owns its value, so a pointer obtained from value() or data() must not be used
// after this.
QKeyframeDataController::~QKeyframeDataController() { delete m_value; }

QBaseMediaDataController *QKeyframeDataController::clone() const
{
    // The value is copied, not shared, because each controller deletes its own.
    return m_value ? new QKeyframeDataController(new QKeyframeValueData(*m_value)) : nullptr;
}

bool QKeyframeDataController::isEqual(const QBaseMediaDataController *other) const
{
    const auto *o = dynamic_cast<const QKeyframeDataController *>(other);
    // A null or differently typed other fails the cast and compares unequal; so do two controllers
    // that both lack a value.
    return o && m_value && o->m_value && *m_value == *o->m_value;
}

// ---- interpolation ----------------------------------------------------------------------------

QKeyframeValueData interpolateKeyframes(const QVector<QKeyframeEntry> &list, qint64 t, qint64 start,
                                        qint64 duration, qint64 trimLeft, int num, int den)
{
    // Past this check at least one of prev and next ends up as a valid index, which the early
    // returns below depend on.
    if (list.isEmpty())
        return QKeyframeValueData();
    // Keyframe times count from the start of the untrimmed source on the timeline.
    const qint64 origin = start - trimLeft;
    int prev = -1, next = -1;
    if (t <= origin) {
        next = 0;
    } else if (t > start + duration + trimLeft) {
        prev = list.size() - 1;
    } else {
        qint64 prevAbs = origin;
        for (int i = 0; i < list.size(); ++i) {
            const qint64 abs = origin + list[i].time;
            // Finds the first keyframe after t, which needs ascending times. With start 10 s,
            // trimLeft 2 s and keyframes at 1 s and 3 s, the origin is 8 s and the keyframes lie
            // at 9 s and 11 s; t = 10 s gives next = 1 and prev = 0. If the very first keyframe is
            // still ahead, prev stays -1 and that keyframe's value is used unblended.
            if (abs > t && prevAbs <= t) {
                next = i;
                prev = i - 1;
                break;
            }
            prevAbs = abs;
        }
        // No keyframe lies after t, so the last one holds its value from there on.
        if (next < 0)
            prev = list.size() - 1;
    }
    if (prev < 0)
        return list[next].value;
    if (next < 0)
        return list[prev].value;
    const QKeyframeEntry &P = list[prev], &N = list[next];
    const qint64 local = t - origin;
    const qint64 elapsed = local - P.time;
    const qint64 span = N.time - P.time;
    const qint64 frame = frameLength(num, den);
    // In the example above local is 2 s, elapsed 1 s and span 2 s, so k is 0.5. The test for a
    // zero span keeps the division below defined.
    double k;
    if (span == 0 || elapsed < frame)
        k = 0.0; // the frame right after a keyframe shows it exactly
    else if (N.time - local < frame)
        k = 1.0; // and so does the last frame before the next one
    else
        k = double(elapsed) / double(span);
    const QKeyframeValueData &a = P.value, &b = N.value;
    QKeyframeValueData v;
    // Angle and opacity are whole numbers and lose their fraction: halfway from 0 to 45 degrees
    // gives 22. The other fields stay fractional.
    v.angle = int(a.angle + k * (b.angle - a.angle));
    v.opacity = int(a.opacity + k * (b.opacity - a.opacity));
    v.xpos = a.xpos + k * (b.xpos - a.xpos);
    v.ypos = a.ypos + k * (b.ypos - a.ypos);
    v.scaleW = a.scaleW + k * (b.scaleW - a.scaleW);
    v.scaleH = a.scaleH + k * (b.scaleH - a.scaleH);
    v.blur_variance = a.blur_variance + k * (b.blur_variance - a.blur_variance);
    return v;
}

// ---- QKeyframingMotions -----------------------------------------------------------------------

QKeyframingMotions::QKeyframingMotions(QMutex *ownerMutex, QBaseMediaSettings *source)
    : QBaseExtendMediaSetting(14, ownerMutex), m_source(source)
{
}

QKeyframingMotions::~QKeyframingMotions() = default;

void QKeyframingMotions::setBlockWindow(qint64 start, qint64 duration, qint64 trimLeft, qint64 trimRight)
{
    // The render thread reads the window while it interpolates.
    QOverlayLocker lock(m_ownerMutex);
    // The four numbers are written under one lock so that a reader does not combine a new start
    // with an old trim.
    m_window[0] = start;
    m_window[1] = duration;
    m_window[2] = trimLeft;
    m_window[3] = trimRight;
}

void QKeyframingMotions::blockWindow(qint64 &start, qint64 &duration, qint64 &trimLeft, qint64 &trimRight) const
{
    QOverlayLocker lock(m_ownerMutex);
    start = m_window[0];
    duration = m_window[1];
    trimLeft = m_window[2];
    trimRight = m_window[3];
}

void QKeyframingMotions::setMotionObject(QKeyframingMotions *motion)
{
    QOverlayLocker lock(m_ownerMutex);
    m_motion = motion;
}

QKeyframingMotions *QKeyframingMotions::motionObject() const
{
    QOverlayLocker lock(m_ownerMutex);
    return m_motion;
}

void QKeyframingMotions::setFrameRate(int num, int den)
{
    QOverlayLocker lock(m_ownerMutex);
    m_num = num;
    m_den = den;
}

void QKeyframingMotions::frameRate(int &num, int &den) const
{
    QOverlayLocker lock(m_ownerMutex);
    num = m_num;
    den = m_den;
}

QBaseAgileSettings *QKeyframingMotions::agileSettings() const { return m_source ? m_source->agileSettings() : nullptr; }

void QKeyframingMotions::setKeyframes(const QVector<QKeyframeEntry> &list)
{
    QOverlayLocker lock(m_ownerMutex);
    // The list is stored as it comes, without sorting; interpolateKeyframes expects ascending
    // times.
    m_list = list;
}

QVector<QKeyframeEntry> QKeyframingMotions::keyframes() const
{
    QOverlayLocker lock(m_ownerMutex);
    return m_list;
}

QKeyframeValueData QKeyframingMotions::valueAt(qint64 t) const
{
    // Takes no lock itself: the caller must hold the owner's lock, since list, window and rate
    // have to belong together.
    return interpolateKeyframes(m_list, t, m_window[0], m_window[1], m_window[2], m_num, m_den);
}

bool QKeyframingMotions::applyMotionObject(QVideoSettingData &record, qint64 t)
{
    QOverlayLocker lock(m_ownerMutex);
    // The combined clip's object runs with its own list and window and takes its own owner's lock
    // while this one is still held; if both share one mutex, this works only because that mutex is
    // recursive.
    return m_motion && m_motion->applyToVideoRecord(record, t);
}

bool QKeyframingMotions::applyToVideoRecord(QVideoSettingData &record, qint64 t)
{
    if (!m_enabled)
        return false;
    QOverlayLocker lock(m_ownerMutex);
    if (m_list.isEmpty())
        return false;
    const QKeyframeValueData v = valueAt(t);
    record.angle += v.angle;
    // Opacity is a percentage of the alpha already in the record: alpha 255 at opacity 50 becomes
    // 127. Size below works the same way, so 100 leaves it unchanged.
    record.alpha = int(record.alpha * (v.opacity / 100.0));
    record.blur_variance += v.blur_variance;
    record.width *= v.scaleW / 100.0;
    record.height *= v.scaleH / 100.0;
    record.xpos += v.xpos;
    record.ypos += v.ypos;
    return true;
}

bool QKeyframingMotions::applyToOverlay(OverlayState &state, qint64 t, bool mapped)
{
    // The render thread's callers hold the owner's lock already; it is recursive, so taking it here too
    // keeps the list and window covered for any caller.
    QOverlayLocker lock(m_ownerMutex);
    if (m_list.isEmpty())
        return false;
    const QKeyframeValueData v = valueAt(t);
    state.rotation += v.angle;
    state.blur += v.blur_variance;
    state.alpha = int((v.opacity / 100.0) * state.alpha);
    // The new size stays in locals because the centre must be computed from the old one; the state
    // receives it only after the position is done.
    const double w = state.width * v.scaleW / 100.0, h = state.height * v.scaleH / 100.0;
    QBaseAgileSettings *conv = mapped ? nullptr : agileSettings();
    if (conv) {
        // Scaled about the centre: the centre moves by the offsets, the corner follows the new size.
        const auto c = conv->topLeftToCentre(state.x, state.y, state.width, state.height);
        const auto p = conv->centreToTopLeft(c.first + v.xpos, c.second + v.ypos, w, h);
        state.x = p.first;
        state.y = p.second;
    } else {
        // Without a converter, or with mapped set, the corner moves by the offsets alone and the
        // change of size does not shift it.
        state.x += v.xpos;
        state.y += v.ypos;
    }
    state.width = w;
    state.height = h;
    return true;
}

// ---- look-ups ---------------------------------------------------------------------------------

QKeyframeValueData *blockKeyframeValue(QTLMediaChunk *item)
{
    // The result still belongs to the item's controller; callers must neither delete it nor keep
    // it beyond the controller's life.
    auto *c = item ? dynamic_cast<QKeyframeDataController *>(item->mediaDataController()) : nullptr;
    return c ? c->value() : nullptr;
}

QKeyframeChunk *activeKeyframeItem(QTLMediaChunk *clip)
{
    QTLKeyframeController *k = clip ? clip->keyframeController() : nullptr;
    if (!k || !k->isSupported())
        return nullptr;
    // When several items are checked, the lowest index wins.
    for (int i = 0; i < k->keyframeCount(); ++i)
        if (QKeyframeChunk *item = k->keyframeAt(i); item && item->checkState() == 2)
            return item;
    return nullptr;
}

QKeyframeChunk *keyframeItemAt(QTLMediaChunk *clip, qint64 time)
{
    QTLKeyframeController *k = clip ? clip->keyframeController() : nullptr;
    if (!k)
        return nullptr;
    for (int i = 0; i < k->keyframeCount(); ++i)
        if (QKeyframeChunk *item = k->keyframeAt(i); item && item->startTime() == time)
            return item;
    return nullptr;
}

bool keyframeValueFromMotionPoint(const KeyframeMotionPoint *point, QKeyframeValueData *out, QTLMediaChunk *clip)
{
    if (!point || !out)
        return false;
    double w = 0.0, h = 0.0;
    QVideoSettingData v;
    if (QBaseMediaSettings *s = clip ? clip->mediaSettings() : nullptr; s && s->videoSetting(v)) {
        w = v.width;
        h = v.height;
    }
    out->angle = point->angle;
    // The point's offset is a fraction of the clip's size: offset 0.5 with width 0.4 and xpos 0.1
    // gives 0.3. Without a clip or a readable video setting, w and h stay 0 and only the point's
    // position counts.
    out->xpos = point->xOffestW * w + point->xpos;
    out->ypos = point->yOffestH * h + point->ypos;
    out->opacity = point->opacity;
    out->scaleW = point->scaleW;
    out->scaleH = point->scaleH;
    out->blur_variance = point->blur_variance;
    return true;
}
