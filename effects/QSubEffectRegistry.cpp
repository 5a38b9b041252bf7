#include "effects/QSubEffectRegistry.h"

#include <cstring>

void QSubtitleEffect::setColours(quint32 primary, quint32 secondary, quint32 outline, quint32 shadow)
{
    m_colours[0] = primary;
    m_colours[1] = secondary;
    m_colours[2] = outline;
    m_colours[3] = shadow;
}

bool QSubtitleEffect::setAlignment(int code)
{
    if (code < 1 || code > 11 || code == 4 || code == 8)
        return false;
    m_align = code;
    return true;
}

QByteArray QSubtitleEffect::alignTag() const
{
    // Codes 9 / 10 / 11 are the left, middle and right of the bottom row in the old numbering,
    // 5-7 the top row and 1-3 the bottom row as well; the engine's tag is the numpad form.
    static const int numpad[12] = {0, 1, 2, 3, 0, 7, 8, 9, 0, 4, 5, 6};
    return "\\an" + QByteArray::number(numpad[m_align]);
}

namespace {

// Fades the text in and out over "fade" ms.
class FadeEffect : public QSubtitleEffect
{
public:
    static const EffectParamList &params()
    {
        static const EffectParamList p = {{"fade", 0.0, 5000.0, 500.0}};
        return p;
    }
    FadeEffect() : QSubtitleEffect(1, params()) {}
    QByteArray produce(const QByteArray &text) const override
    {
        const int f = int(param("fade"));
        return "{" + alignTag() + "\\fad(" + QByteArray::number(f) + "," + QByteArray::number(f) + ")}" + text;
    }
};

// Rises into place from "distance" (fraction of the script height) below, starting "lead" ms early.
class RiseEffect : public QSubtitleEffect
{
public:
    static const EffectParamList &params()
    {
        static const EffectParamList p = {{"lead", 0.0, 2000.0, 300.0}, {"distance", 0.0, 1.0, 0.1}};
        return p;
    }
    RiseEffect() : QSubtitleEffect(6, params()) {}
    qint64 leadTime() const override { return qint64(param("lead")); }
    QByteArray produce(const QByteArray &text) const override
    {
        const int x = int(m_x * m_scriptW), y = int(m_y * m_scriptH);
        const int from = y + int(param("distance") * m_scriptH);
        const QByteArray t = QByteArray::number(leadTime());
        return "{" + alignTag() + "\\move(" + QByteArray::number(x) + "," + QByteArray::number(from) + ","
            + QByteArray::number(x) + "," + QByteArray::number(y) + ",0," + t + ")}" + text;
    }
};

// Opening or closing title: fades in over "fade" ms for an opening (mode 1), out for a closing.
class TitleFadeEffect : public QSubtitleEffect
{
public:
    static const EffectParamList &params()
    {
        static const EffectParamList p = {{"fade", 0.0, 5000.0, 800.0}};
        return p;
    }
    TitleFadeEffect() : QSubtitleEffect(1, params()) {}
    QByteArray produce(const QByteArray &text) const override
    {
        const int f = int(param("fade"));
        const QByteArray in = QByteArray::number(m_mode == 2 ? 0 : f), out = QByteArray::number(m_mode == 2 ? f : 0);
        return "{" + alignTag() + "\\fad(" + in + "," + out + ")}" + text;
    }
};

} // namespace

QSubEffectRegistry::QSubEffectRegistry(bool headTail) : m_headTail(headTail) {}

const EffectParamList *QSubEffectRegistry::paramsOf(const char *name) const
{
    if (!name)
        return nullptr;
    if (m_headTail)
        return std::strcmp(name, "TitleFade") == 0 ? &TitleFadeEffect::params() : nullptr;
    if (std::strcmp(name, "Fade") == 0)
        return &FadeEffect::params();
    if (std::strcmp(name, "Rise") == 0)
        return &RiseEffect::params();
    return nullptr;
}

QSubtitleEffect *QSubEffectRegistry::create(const char *name, int version)
{
    Q_UNUSED(version)
    if (!paramsOf(name))
        return nullptr;
    if (m_headTail)
        return new TitleFadeEffect;
    if (std::strcmp(name, "Fade") == 0)
        return new FadeEffect;
    return new RiseEffect;
}

void QSubEffectRegistry::release(QSubtitleEffect *effect) { delete effect; }

QSubEffectRegistry *getSubManager(bool headTail)
{
    static QSubEffectRegistry running(false), titles(true);
    return headTail ? &titles : &running;
}
