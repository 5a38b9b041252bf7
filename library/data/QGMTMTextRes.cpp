/*
 * Turns text descriptors into instances and copies instances into the setting records of a clip.
 * createData and clone both assign whole base structs, so style and box fields travel together,
 * while a style's effect goes through copyEffect. readTextSetting starts with writeStyle and then
 * adds what its kind has beyond the style. Opening and closing titles follow a similar path with a
 * record of their own.
 */
#include "library/data/QGMTMTextRes.h"

#include "splitscreen/records/QGMTMTextSetting.h"

QGMTMBaseTextInfo::~QGMTMBaseTextInfo()
{
    qDeleteAll(m_motions);
}

void QGMTMBaseTextInfo::appendMotion(QGMTMIObjectData *motion)
{
    // Null is skipped, so the list holds real instances only, which the destructor deletes.
    if (motion)
        m_motions.append(motion);
}

void QGMTMBaseTextInfo::fillText(QGMTMTextData &data)
{
    // Assigns only the style part of both objects. A new field in QGMTMTextStyle is copied by
    // this, but writeStyle lists its fields by hand and needs a line for it.
    static_cast<QGMTMTextStyle &>(data) = *this;
    data.textDuration = qint64(duration());
    data.fillFromDescriptor(this);
}

QGMTMIObjectData *QGMTMCommonTextInfo::createData()
{
    auto *data = new QGMTMCommonTextData;
    fillText(*data);
    static_cast<QGMTMTextBox &>(*data) = *this;
    data->setItems(&motions());
    return data;
}

namespace {

void copyEffect(const QGMTMTextEffect &from, QGMTMTextEffect &to)
{
    to.effectName = from.effectName;
    to.subEffKind = from.subEffKind;
    to.effectParams = from.effectParams;
    // Inserting merges: keys the target already has and the source lacks would stay. The callers
    // here pass a newly made object.
    for (auto it = from.effectValues.cbegin(); it != from.effectValues.cend(); ++it)
        to.setEffectValue(it.key(), it.value());
}

} // namespace

QGMTMIObjectData *QGMTMSubEffTextInfo::createData()
{
    auto *data = new QGMTMSubEffTextData;
    fillText(*data);
    copyEffect(*this, *data);
    return data;
}

QGMTMIObjectData *QGMTMPhasorTextInfo::createData()
{
    // The instance class decides the effect kind later, so this cannot be left to the base
    // version: effectKind() gives 34 here and 1 there.
    auto *data = new QGMTMPhasorTextData;
    fillText(*data);
    copyEffect(*this, *data);
    return data;
}

QGMTMIObjectData *QGMTMTextHeadTailInfo::createData()
{
    auto *data = new QGMTMTextHeadTailData;
    data->fillFromDescriptor(this);
    data->setDuration(qint64(duration()));
    data->effect = titleEffect;
    return data;
}

void QGMTMTextData::resetStyle()
{
    fontPath.clear();
    fontName.clear();
    textColor = outlineColor = shadowColor = 0xffffffffu;
    outlineSize = shadowOffset = spacingH = spacingV = 0.0;
    bold = 0;
    textDuration = 0;
    fontSize = 28;
    clearItems();
}

void QGMTMTextData::writeStyle(QGMTMTextSetting &s) const
{
    s.text = fontName;
    s.fontFile = fontPath;
    s.fontSize = fontSize;
    s.textColor = textColor;
    s.outlineColor = outlineColor;
    s.shadowColor = shadowColor;
    s.outlineSize = outlineSize;
    s.shadowOffset = shadowOffset;
    s.shadowAngle = shadowAngle;
    s.outlineBlur = outlineBlur;
    s.shadowBlur = shadowBlur;
    s.bold = bold;
    s.horizontalSpacing = spacingH;
    s.verticalSpacing = spacingV;
    s.duration = textDuration;
}

void QGMTMTextData::copyStyleTo(QGMTMTextData &target) const
{
    // Must come first: it resets fields and drops the motions that the lines below fill in.
    target.resetStyle();
    copyCommonTo(target);
    target.setDescriptor(nullptr); // a copied style is no longer the library's item
    static_cast<QGMTMTextStyle &>(target) = *this;
    target.textDuration = textDuration;
    target.setItems(childItems());
}

bool QGMTMCommonTextData::readTextSetting(QGMTMTextSetting &s, int)
{
    writeStyle(s);
    s.backgroundPicture = backgroundPath;
    s.textWidth = textWidth;
    s.textHeight = textHeight;
    // Stored left, top, right, bottom; the setting wants left, right, top, bottom.
    const int order[4] = {0, 2, 1, 3};
    // With stored margins 1, 2, 3, 4 the setting receives 1, 3, 2, 4.
    for (int i = 0; i < 4; ++i) {
        s.textMargin[i] = textMargin[order[i]];
        s.imageMargin[i] = imageMargin[order[i]];
    }
    s.backgroundType = backgroundType;
    // A plain style has no effect name of its own, so the instance's name fills this field.
    s.effectName = name();
    return true;
}

QGMTMIObjectData *QGMTMCommonTextData::clone(int) const
{
    auto *copy = new QGMTMCommonTextData;
    copyStyleTo(*copy);
    static_cast<QGMTMTextBox &>(*copy) = *this;
    return copy;
}

bool QGMTMSubEffTextData::readTextSetting(QGMTMTextSetting &s, int)
{
    writeStyle(s);
    s.effectKind = effectKind();
    s.effectName = effectName;
    s.effectValues = effectValues;
    s.effectParams = effectParams;
    return true;
}

void QGMTMSubEffTextData::copyEffectTo(QGMTMSubEffTextData &target) const
{
    copyStyleTo(target);
    copyEffect(*this, target);
}

QGMTMIObjectData *QGMTMSubEffTextData::clone(int) const
{
    auto *copy = new QGMTMSubEffTextData;
    copyEffectTo(*copy);
    return copy;
}

QGMTMIObjectData *QGMTMPhasorTextData::clone(int) const
{
    auto *copy = new QGMTMPhasorTextData;
    copyEffectTo(*copy);
    return copy;
}

bool QGMTMTextHeadTailData::readHeadTailSetting(QGMTMHeadTailDescription *out, int)
{
    // A null record gives false with nothing written.
    if (!out)
        return false;
    out->duration = duration();
    out->effectName = effect.effectName;
    out->params = effect.params;
    return true;
}

QGMTMIObjectData *QGMTMTextHeadTailData::clone(int) const
{
    auto *copy = new QGMTMTextHeadTailData;
    copyCommonTo(*copy);
    copy->setDuration(duration());
    copy->effect = effect;
    return copy;
}
