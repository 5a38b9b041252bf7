/*
 * Creates the effects computed for a clip, routes numbered parameters to them and writes their
 * output into the clip's records. QThirdEffectManager keeps one wrapper per kind bit, made on
 * first request, and each wrapper owns at most one engine instance, which it takes from a registry
 * and hands back to the same one. The kind bits have to be set before loadEffects, because a
 * wrapper whose bit is clear is answered as null and gets nothing loaded. After that,
 * composeSubtitle and composeImage feed a record to the loaded instances and overwrite it in place
 * with the result.
 */
#include "engine/QThirdEffectManager.h"

#include "effects/CVectorgrapManager.h"
#include "effects/CWKMotionerManager.h"
#include "effects/QSubEffectRegistry.h"
#include "effects/TextBackgoundManager.h"
#include "engine/QOverlayLock.h"
#include "workarea/common/QTextRenderSettings.h"

#include <QMutex>

#include <cmath>

namespace {

// Each selector is the effect's kind bit shifted left by 8, and the low byte of an id is the
// parameter index: parameter 3 of a vector shape (kind 2) is 0x203. An index above 255 would run
// into the selector bits.
constexpr int kSelectorSubtitle = 0x100;
constexpr int kSelectorVector = 0x200;
constexpr int kSelectorMotion = 0x400;
constexpr int kSelectorTextBg = 0x800;
constexpr int kSelectorHeadTail = 0x1000;

QEffectParamValue number(double v)
{
    QEffectParamValue p;
    p.value = v;
    return p;
}

// One descriptor per parameter of the named preset, ids from idBase on.
template <typename Registry>
void appendParams(QList<QEffectParamInfo> &list, Registry *r, const QString &name, int idBase, int kind)
{
    // Holds the UTF-8 bytes for the whole loop, since constData() points into this array. The
    // descriptors keep the registry's name pointers without copying the text.
    const QByteArray n = name.toUtf8();
    for (int i = 0; i < r->paramCount(n.constData()); ++i) {
        QEffectParamInfo info;
        info.id = i | idBase;
        info.kind = kind;
        info.name = r->paramName(n.constData(), i);
        info.noControl = r->paramNoControl(n.constData(), i);
        info.minimum = number(r->paramMin(n.constData(), i));
        info.maximum = number(r->paramMax(n.constData(), i));
        info.defaultValue = number(r->paramDefault(n.constData(), i));
        list.append(info);
    }
}

// A handle over encoded picture bytes, kept by the record (entry 333, one reference kept with 1023).
void replacePicture(QVideoSettingData &v, const char *data, int length)
{
    // Cleared before the checks, so null data, a length of zero or less, or a failed open leaves
    // the record without a picture instead of with the previous one.
    v.setMediaInfo(nullptr);
    if (!data || length <= 0)
        return;
    vl_handle built = vlStreamOpenMemory(data, length, 1);
    if (built) {
        v.setMediaInfo(built);
        vlStreamRelease(built);
    }
}

} // namespace

// ---- QSubEffectInfo -------------------------------------------------------------------------

QSubEffectInfo::QSubEffectInfo(int kind) : QBaseThirdEffect(kind) {}

// A virtual call from a destructor resolves to this class's own isHeadTail(), which reads m_kind,
// so the instance still goes back to the registry that created it.
QSubEffectInfo::~QSubEffectInfo()
{
    if (m_instance)
        registry()->release(m_instance);
}

ISubManager *QSubEffectInfo::registry() const { return getSubManager(isHeadTail() ? 1 : 0); }

// An empty name keeps the current instance and its values. Any other name replaces the instance,
// even if it is the same name again, so pointers taken earlier from instance() must not be used
// afterwards.
void QSubEffectInfo::loadEffect(const QString &name, const QMap<QString, QEffectParamValue> &params)
{
    if (name.isEmpty())
        return;
    m_name = name;
    if (m_instance) {
        registry()->release(m_instance);
        m_instance = nullptr;
    }
    m_instance = registry()->create(name.toUtf8().constData(), 3);
    if (m_instance && !params.isEmpty()) {
        m_params = params;
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            m_instance->setParam(it.key().toUtf8().constData(), it.value().value);
    }
}

void QSubEffectInfo::allParams(QList<QEffectParamInfo> &list) const
{
    if (!m_instance)
        return;
    const QByteArray n = m_name.toUtf8();
    const ISubManager *r = registry();
    for (int i = 0; i < r->paramCount(n.constData()); ++i) {
        QEffectParamInfo info;
        // Builds the id that effectForId takes apart again: index 2 of a head/tail effect (kind
        // 16) becomes 0x1002. noControl stays at its default 0 for these parameters.
        info.id = i | (m_kind << 8);
        info.kind = m_kind;
        info.name = r->paramName(n.constData(), i);
        info.minimum = number(r->minimumAt(n.constData(), i));
        info.maximum = number(r->maximumAt(n.constData(), i));
        info.defaultValue = number(r->defaultAt(n.constData(), i));
        list.append(info);
    }
}

bool QSubEffectInfo::getParam(int index, QEffectParamValue &out) const
{
    if (!m_instance)
        return false;
    // Instances are addressed by parameter name, so the index is translated first. The temporary
    // UTF-8 buffer is gone after this statement; pname stays usable only because it points to the
    // registry's own text.
    const char *pname = registry()->paramName(m_name.toUtf8().constData(), index);
    if (!pname)
        return false;
    out.type = 0;
    out.value = m_instance->param(pname);
    return true;
}

bool QSubEffectInfo::setParam(int index, const QEffectParamValue &value)
{
    if (!m_instance)
        return false;
    const char *pname = registry()->paramName(m_name.toUtf8().constData(), index);
    return pname && m_instance->setParam(pname, value.value);
}

// Divides its times by 1000 for the engine, and needs a loaded instance, so it has to follow
// loadEffect. An opening item's window starts at 0, a closing item's window ends at the clip's
// end.
void QSubEffectInfo::setItemTiming(qint64 offset, qint64 length, qint64 clipLength, bool opening)
{
    if (!m_instance)
        return;
    const double A = offset / 1000.0, B = length / 1000.0, C = clipLength / 1000.0;
    // Strictly less: an item that ends exactly with the clip counts as not fitting, which turns
    // the handover off and selects the other window.
    const bool fits = offset + length < clipLength;
    m_instance->setHandover(fits);
    // Adding 0.5 before the truncating cast rounds to the nearest unit, so 1499.6 becomes 1500.
    // The floor at 0 is needed because casting a negative double to an unsigned type is undefined.
    const quint64 a = quint64(qMax(0.0, A + 0.5));
    if (opening) {
        m_instance->setPhase(1);
        m_instance->setEnterExitDurations(a, 0);
        m_instance->setTimeWindow(0, fits ? a : quint64(qMax(0.0, A + B + 0.5)));
    } else {
        m_instance->setPhase(2);
        m_instance->setEnterExitDurations(0, a);
        // With offset 500000, length 2000000 and clip length 10000000, A, B and C are 500, 2000
        // and 10000, so the window runs from 7500 to 10000. If the item does not fit, it covers
        // the clip from 0.
        m_instance->setTimeWindow(fits ? quint64(qMax(0.0, C - A - B + 0.5)) : 0, quint64(qMax(0.0, C + 0.5)));
    }
}

// ---- QVectorGraphEffectInfo -----------------------------------------------------------------

QVectorGraphEffectInfo::~QVectorGraphEffectInfo()
{
    if (m_shape)
        CVectorgrapManager::instance()->releaseEffect(m_shape);
}

// Works like QSubEffectInfo::loadEffect, but against the single vector shape registry. If creation
// fails, the new name is kept while m_shape is null, and the parameter methods then answer false.
void QVectorGraphEffectInfo::loadShape(const QString &name, const QMap<QString, QEffectParamValue> &params)
{
    if (name.isEmpty())
        return;
    m_name = name;
    if (m_shape) {
        CVectorgrapManager::instance()->releaseEffect(m_shape);
        m_shape = nullptr;
    }
    m_shape = CVectorgrapManager::instance()->createEffect(name.toUtf8().constData());
    if (m_shape && !params.isEmpty()) {
        m_params = params;
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            m_shape->setParam(it.key().toUtf8().constData(), it.value().value);
    }
}

void QVectorGraphEffectInfo::allParams(QList<QEffectParamInfo> &list) const
{
    if (m_shape)
        appendParams(list, CVectorgrapManager::instance(), m_name, kSelectorVector, ThirdEffectVectorGraph);
}

bool QVectorGraphEffectInfo::getParam(int index, QEffectParamValue &out) const
{
    if (!m_shape)
        return false;
    const char *pname = CVectorgrapManager::instance()->paramName(m_name.toUtf8().constData(), index);
    if (!pname)
        return false;
    out.type = 0;
    out.value = m_shape->param(pname);
    return true;
}

bool QVectorGraphEffectInfo::setParam(int index, const QEffectParamValue &value)
{
    if (!m_shape)
        return false;
    const char *pname = CVectorgrapManager::instance()->paramName(m_name.toUtf8().constData(), index);
    return pname && m_shape->setParam(pname, value.value);
}

// ---- QWatermarkMotionEffect ----------------------------------------------------------------

QWatermarkMotionEffect::~QWatermarkMotionEffect()
{
    if (m_instance)
        CWKMotionerManager::instance()->releaseMotioner(m_instance);
}

void QWatermarkMotionEffect::setMotion(const QString &name, const QMap<QString, QEffectParamValue> &params, int group)
{
    if (name.isEmpty())
        return;
    m_name = name;
    if (m_instance) {
        CWKMotionerManager::instance()->releaseMotioner(m_instance);
        m_instance = nullptr;
    }
    // The group goes to the lookup only at creation, so a later change of group has no effect
    // until the motion is set again.
    m_instance = CWKMotionerManager::instance()->createMotioner(name.toUtf8().constData(), group);
    if (!m_instance || params.isEmpty())
        return;
    m_params = params;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        m_instance->setValue(it.key().toUtf8().constData(), it.value().value);
}

void QWatermarkMotionEffect::allParams(QList<QEffectParamInfo> &list) const
{
    // Needs no live instance, unlike the shape version: the descriptors come from the preset name
    // alone, so they can be listed even when creating the motion failed.
    appendParams(list, CWKMotionerManager::instance(), m_name, kSelectorMotion, ThirdEffectWatermarkMotion);
}

bool QWatermarkMotionEffect::getParam(int index, QEffectParamValue &out) const
{
    const char *pname = CWKMotionerManager::instance()->paramName(m_name.toUtf8().constData(), index);
    // An empty parameter name counts as missing here, just like null.
    if (!pname || !*pname || !m_instance)
        return false;
    out.type = 0;
    out.value = m_instance->value(pname);
    return true;
}

bool QWatermarkMotionEffect::setParam(int index, const QEffectParamValue &value)
{
    const char *pname = CWKMotionerManager::instance()->paramName(m_name.toUtf8().constData(), index);
    return pname && m_instance && m_instance->setValue(pname, value.value);
}

// ---- QTextBgEffectInfo ----------------------------------------------------------------------

QTextBgEffectInfo::~QTextBgEffectInfo()
{
    if (m_effect)
        TextBackgoundManager::instance()->releaseEffect(m_effect);
}

void QTextBgEffectInfo::setEffect(const QString &name, const QMap<QString, QEffectParamValue> &params)
{
    if (name.isEmpty())
        return;
    m_name = name;
    if (m_effect)
        TextBackgoundManager::instance()->releaseEffect(m_effect);
    m_effect = TextBackgoundManager::instance()->createEffect(name.toUtf8().constData());
    // The values are only stored, not passed to the effect; this kind's getParam and setParam
    // answer true without touching anything.
    if (m_effect && !params.isEmpty())
        m_params = params;
}

// ---- QThirdEffectManager --------------------------------------------------------------------

QThirdEffectManager::QThirdEffectManager() = default;
// Destroying the wrappers hands their instances back to the registries, so those must outlive this
// manager.
QThirdEffectManager::~QThirdEffectManager() = default;

namespace {

// Clearing a kind bit hides a wrapper but does not destroy it. When the bit is set again, the same
// wrapper returns with the instance it had loaded.
template <typename T>
T *effectFor(std::unique_ptr<T> &slot, int kind, int bit)
{
    if (!(kind & bit))
        return nullptr;
    if (!slot)
        slot = std::make_unique<T>();
    return slot.get();
}

} // namespace

QSubEffectInfo *QThirdEffectManager::subtitleEffect() { return effectFor(m_subtitle, m_kind, ThirdEffectSubtitle); }
QHeadTailEffectInfo *QThirdEffectManager::headTailEffect() { return effectFor(m_headTail, m_kind, ThirdEffectHeadTail); }
QVectorGraphEffectInfo *QThirdEffectManager::vectorGraphEffect()
{
    return effectFor(m_vector, m_kind, ThirdEffectVectorGraph);
}
QWatermarkMotionEffect *QThirdEffectManager::watermarkMotionEffect()
{
    return effectFor(m_motion, m_kind, ThirdEffectWatermarkMotion);
}
QTextBgEffectInfo *QThirdEffectManager::textBgEffect() { return effectFor(m_textBg, m_kind, ThirdEffectTextBackground); }

// The first matching selector wins, so an id should carry just one. The lookup may create an empty
// wrapper, whose parameter calls then fail for want of an instance, except for the text
// background.
QBaseThirdEffect *QThirdEffectManager::effectForId(int id)
{
    if (id < 0x100)
        return nullptr;
    if (id & kSelectorSubtitle)
        return subtitleEffect();
    if (id & kSelectorHeadTail)
        return headTailEffect();
    if (id & kSelectorVector)
        return vectorGraphEffect();
    if (id & kSelectorMotion)
        return watermarkMotionEffect();
    if (id & kSelectorTextBg)
        return textBgEffect();
    return nullptr;
}

bool QThirdEffectManager::getParam(int id, QEffectParamValue &out)
{
    QBaseThirdEffect *e = effectForId(id);
    return e && e->getParam(id & 0xFF, out);
}

bool QThirdEffectManager::setParam(int id, const QEffectParamValue &value)
{
    QBaseThirdEffect *e = effectForId(id);
    if (!e)
        return false;
    // Held until the return, so the engine instance is changed under the mutex given to setMutex.
    QOverlayLocker lock(m_mutex); // null: no lock
    return e->setParam(id & 0xFF, value);
}

void QThirdEffectManager::effectName(QString &out)
{
    // The first enabled kind decides, even if nothing is loaded in it: its empty name is returned
    // and later kinds are not asked.
    const QBaseThirdEffect *order[] = {subtitleEffect(), headTailEffect(), vectorGraphEffect(), watermarkMotionEffect(),
                                       textBgEffect()};
    for (const QBaseThirdEffect *e : order)
        if (e) {
            out = e->name();
            return;
        }
    out.clear();
}

void QThirdEffectManager::allParams(QList<QEffectParamInfo> &list)
{
    list.clear();
    const QBaseThirdEffect *order[] = {subtitleEffect(), headTailEffect(), vectorGraphEffect(), watermarkMotionEffect(),
                                       textBgEffect()};
    for (const QBaseThirdEffect *e : order)
        if (e)
            e->allParams(list);
}

// The first four kinds share one name and parameter set, while the motion has its own pair, so a
// motion can be combined with another effect. setMotionGroup has to be called before this to
// count.
void QThirdEffectManager::loadEffects(const QBaseMediaInfo &info)
{
    if (QSubEffectInfo *e = subtitleEffect())
        e->loadEffect(info.mEffectName, info.mEffectParams);
    if (QHeadTailEffectInfo *e = headTailEffect())
        e->loadEffect(info.mEffectName, info.mEffectParams);
    if (QVectorGraphEffectInfo *e = vectorGraphEffect())
        e->loadShape(info.mEffectName, info.mEffectParams);
    if (QTextBgEffectInfo *e = textBgEffect())
        e->setEffect(info.mEffectName, info.mEffectParams);
    if (QWatermarkMotionEffect *e = watermarkMotionEffect())
        e->setMotion(info.mMotionEffectName, info.mMotionEffectParams, m_motionGroup);
}

// True unless a loaded text effect says otherwise. With both kinds loaded the head/tail answer
// replaces the subtitle's, matching the choice composeSubtitle makes.
bool QThirdEffectManager::keepsAlignment()
{
    bool keeps = true;
    if (QSubEffectInfo *e = subtitleEffect(); e && e->instance())
        keeps = e->instance()->usesAlignment();
    if (QHeadTailEffectInfo *e = headTailEffect(); e && e->instance())
        keeps = e->instance()->usesAlignment();
    return keeps;
}

bool QThirdEffectManager::composeSubtitle(QTextSettingData &r)
{
    QSubEffectInfo *head = headTailEffect();
    QSubEffectInfo *sub = subtitleEffect();
    // A head/tail effect takes precedence only once it has an instance; an enabled but empty one
    // falls back to the running text.
    QSubEffectInfo *chosen = head && head->instance() ? head : sub;
    ISubEff *e = chosen ? chosen->instance() : nullptr;
    if (!e)
        return false;
    const int f = textRenderFactor();
    // A render factor of 2 gives a script frame of 768 x 576.
    e->setScriptSize(unsigned(f * 384), unsigned(f * 288));
    e->setPosition(r.xpos, r.ypos);
    // The record's font size counts in pixels of the default 384 x 288 frame, as the effect's does
    // (its scale tags carry the factor into the larger frame).
    e->setFontSize(r.text_size);
    e->setScale(int(r.scale_x), int(r.scale_y));
    e->setSpacing(r.spacing_h, r.spacing_v);
    e->setColors(r.text_color, r.text_color, r.outline_color, r.shadow_color);
    e->setRotation(double(r.text_angle));
    e->setTextExtent(r.box_width, r.box_height);
    e->setDuration(quint64(qMax<qint64>(0, r.clip_duration / 1000)));
    e->setVideoSize(unsigned(qMax(0, r.canvas_width)), unsigned(qMax(0, r.canvas_height)));
    e->setOutlineWidth(r.outline_size);
    e->setFrameRate(r.fps_num, r.fps_den);
    // Running text is shown for the whole clip. A head/tail effect is left with the window from
    // setItemTiming, which this call would overwrite.
    if (chosen == sub)
        e->setTimeWindow(0, quint64(qMax<qint64>(0, r.clip_duration / 1000)));
    e->setAlignment(r.asstype == 35 ? 9 : r.asstype == 36 ? 11 : 10);
    // The setters above have to come first, as the text is generated from their values. The record
    // is used up by this: asstype 35 gives alignment 9, but it is 1 afterwards, so composing the
    // same record again would give 10 and feed in the generated text.
    const char *produced = e->generate(r.text.constData());
    // The effect's tag times count from the clip's start; the reference time only marks the
    // moment a still picture shows the text best, so it must not shift the animation.
    m_referenceTime = qint64(e->referenceTime()) * 1000;
    r.effect_offset = 0;
    // The copy makes the record independent of the engine's buffer. A null result keeps the
    // original text, yet the call still returns true.
    if (produced)
        r.text = QByteArray(produced);
    r.asstype = 1;
    return true;
}

bool QThirdEffectManager::composeImage(QVideoSettingData &v)
{
    const int W = v.canvas_width, H = v.canvas_height;
    // The box is divided by both canvas sizes below, so a zero in either ends the call with the
    // record unchanged.
    if (W == 0 || H == 0)
        return false;
    bool result = false;
    // The effects work in output pixels (shape) or frame fractions (background); both hand back the box their
    // picture covers, which becomes the clip's box.
    if (QVectorGraphEffectInfo *e = vectorGraphEffect(); e && e->shape()) {
        IVectorgraphEff *s = e->shape();
        // Turns frame fractions into pixels: on a canvas 1920 wide, xpos 0.25 becomes 480. The
        // division after rendering turns the returned box back into fractions, so a left edge of
        // 470 is stored as about 0.245.
        s->setRect(W * v.xpos, H * v.ypos, W * v.width, H * v.height);
        const char *bmp = s->render();
        // Size and box are read after render() because they describe the picture it has just made.
        const int size = s->imageSize();
        double x = 0, y = 0, w = 0, h = 0;
        s->getImageRect(&x, &y, &w, &h);
        v.xpos = x / W;
        v.ypos = y / H;
        v.width = w / W;
        v.height = h / H;
        replacePicture(v, bmp, size);
        result = true;
    }
    if (QTextBgEffectInfo *e = textBgEffect(); e && e->effect()) {
        ITextBackgoundEff *b = e->effect();
        b->setFrameSize(uint32_t(W), uint32_t(H));
        // The record holds scales in percent, the effect takes factors: 150 becomes 1.5.
        b->setScale(v.scale_x / 100.0, v.scale_y / 100.0);
        // If a shape was drawn above, this is already the shape's new box, not the one the record
        // came in with.
        b->setBox(v.xpos, v.ypos, v.width, v.height);
        const char *png = b->renderPng();
        const int size = b->pngSize();
        b->getBox(&v.xpos, &v.ypos, &v.width, &v.height);
        // Without PNG data the record keeps the picture it has, while the shape branch would clear
        // it. The box has been replaced in either case.
        if (png)
            replacePicture(v, png, size);
        result = true;
    }
    // True means that an effect ran, not that it delivered a picture.
    return result;
}
