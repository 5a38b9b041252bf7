/*
 * Reads text styles and opening or closing titles from their XML property elements into
 * descriptors. For text styles, parseProperty picks the descriptor class by the tag attribute, and
 * the parser for that class walks the child elements and fills it. Plain styles also have their
 * built-in motions turned into instances and, once the walk is done, their background box
 * registered under the title. Effect styles and titles carry effect parameters instead. A new
 * descriptor is returned as a raw pointer, so the caller has to take it over.
 */
#include "library/data/QGMTMTextManagers.h"

#include "effects/TextBackgoundManager.h"
#include "library/data/LibraryPropertyValues.h"
#include "library/data/QGMTMMotionManagers.h"
#include "library/data/QGMTMTextRes.h"
#include "library/data/QGMTMTransitionsRes.h"

#include <QDomElement>
#include <memory>

using namespace libraryvalues;

namespace {

// The most built-in motions a style keeps: item files also come from downloads.
constexpr int kMaxMotions = 64;

QString attr(const QDomElement &e, const char *name)
{
    return e.attribute(QLatin1String(name));
}

// The twelve font, outline, shadow, spacing and effect-flag attributes of "baseinfo".
void readBaseInfo(const QDomElement &e, const QString &folder, QGMTMTextStyle &style)
{
    // The path is set only for a named font, so a style without one keeps an empty fontPath
    // instead of the bare folder.
    const QString family = attr(e, "fontfamily");
    if (!family.isEmpty())
        style.fontPath = joinPath(folder, family);
    // From here on a missing attribute still assigns: the struct's default gives way to what the
    // conversion makes of an empty string.
    style.fontName = attr(e, "fontname");
    style.fontSize = toInt(attr(e, "fontsize"));
    style.outlineSize = toDouble(attr(e, "outlinesize"));
    style.shadowOffset = toDouble(attr(e, "shadowoffset"));
    style.outlineBlur = int(toUInt(attr(e, "OutlineBlur")));
    style.shadowAngle = toInt(attr(e, "ShadowAngle"));
    style.shadowBlur = int(toUInt(attr(e, "ShadowBlur")));
    style.bold = toInt(attr(e, "bold"));
    style.spacingH = toDouble(attr(e, "spacingh"));
    style.spacingV = toDouble(attr(e, "spacingv"));
    style.hasEffect = toBool(attr(e, "haseffect"));
}

// Colours of the style; false when the element is none of them.
bool readColour(const QDomElement &e, QGMTMTextStyle &style)
{
    // The result lets a caller place this in its else-if chain: true ends the chain with the
    // colour stored, false passes the element on to the tag names after it.
    const QString name = e.tagName();
    if (name == QLatin1String("textcolor"))
        style.textColor = QGMTMTextManager::parseColor(e);
    else if (name == QLatin1String("outlinecolor"))
        style.outlineColor = QGMTMTextManager::parseColor(e);
    else if (name == QLatin1String("shadowcolor"))
        style.shadowColor = QGMTMTextManager::parseColor(e);
    else
        return false;
    return true;
}

// The index order left, top, right, bottom matters: registerTextBackground and readTextSetting
// both reorder the margins by these positions.
void readMargins(const QDomElement &e, double margins[4])
{
    margins[0] = toDouble(attr(e, "left"));
    margins[1] = toDouble(attr(e, "top"));
    margins[2] = toDouble(attr(e, "right"));
    margins[3] = toDouble(attr(e, "bottom"));
}

} // namespace

quint32 QGMTMTextManager::parseColor(const QDomElement &e)
{
    // For a=255, r=18, g=52, b=86 the result is 0xff123456. A component above 255 spills into its
    // neighbour: b=256 sets the lowest bit of green.
    const quint32 a = quint32(toInt(attr(e, "a")));
    const quint32 r = quint32(toInt(attr(e, "r")));
    const quint32 g = quint32(toInt(attr(e, "g")));
    const quint32 b = quint32(toInt(attr(e, "b")));
    return ((((a << 8) | r) << 8 | g) << 8) | b;
}

QGMTMBaseResources *QGMTMTextManager::parseProperty(const QDomElement &property, const QString &folder,
                                                   const QString &id)
{
    const QString tag = property.attribute(QStringLiteral("tag"));
    if (tag == QLatin1String("Common"))
        return parseCommonText(property, folder, id);
    QGMTMSubEffTextInfo *info = nullptr;
    if (tag == QLatin1String("SubEff"))
        info = new QGMTMSubEffTextInfo;
    else if (tag == QLatin1String("Phasor"))
        info = new QGMTMPhasorTextInfo;
    else
        return nullptr;
    // The Phasor descriptor derives from the SubEff one, so one parser fills both; the class
    // chosen above decides which instance createData makes.
    parseEffectText(property, folder, info);
    return info;
}

QGMTMCommonTextInfo *QGMTMTextManager::parseCommonText(const QDomElement &element, const QString &folder,
                                                       const QString &id)
{
    auto *info = new QGMTMCommonTextInfo;
    // Child elements may come in any order. A repeated one overwrites what the earlier set, except
    // motions, whose entries are added to the list.
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString name = e.tagName();
        if (name == QLatin1String("baseinfo")) {
            readBaseInfo(e, folder, *info);
        } else if (name == QLatin1String("effectname")) {
            info->setTitle(e.text());
        } else if (name == QLatin1String("backgroundinfo")) {
            info->backgroundPath = joinPath(folder, attr(e, "file"));
            info->setBackgroundHeight(toInt(attr(e, "height")));
            info->setBackgroundWidth(toInt(attr(e, "width")));
            info->backgroundType = toInt(attr(e, "type"));
        } else if (name == QLatin1String("textmargin")) {
            readMargins(e, info->textMargin);
        } else if (name == QLatin1String("imagemargin")) {
            readMargins(e, info->imageMargin);
        } else if (readColour(e, *info)) {
        } else if (name == QLatin1String("duration")) {
            // A plain style keeps its length in an attribute; the effect styles and titles keep it
            // in the element's text.
            info->setDuration(quint64(toDuration(attr(e, "duration"))));
        } else if (name == QLatin1String("textsize")) {
            info->textWidth = toDouble(attr(e, "width"));
            info->textHeight = toDouble(attr(e, "height"));
        } else if (name == QLatin1String("motions")) {
            parseTextMotions(info, e, folder, id);
        }
    }
    // Has to wait for the end of the loop, as title, text size, margins and picture come from
    // different elements.
    registerTextBackground(info);
    return info;
}

void QGMTMTextManager::parseEffectText(const QDomElement &element, const QString &folder,
                                       QGMTMSubEffTextInfo *info)
{
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString name = e.tagName();
        if (name == QLatin1String("baseinfo")) {
            readBaseInfo(e, folder, *info);
        } else if (readColour(e, *info)) {
        } else if (name == QLatin1String("effectkind")) {
            info->subEffKind = toInt(e.text());
        } else if (name == QLatin1String("effectname")) {
            info->effectName = e.text();
        } else if (name == QLatin1String("SubtitleEffectParam")) {
            // These parameters enter the plain value map only; a repeated key replaces the earlier
            // value.
            for (QDomElement p = e.firstChildElement(); !p.isNull(); p = p.nextSiblingElement())
                info->setEffectValue(attr(p, "key"), toDouble(attr(p, "value")));
        } else if (name == QLatin1String("duration")) {
            info->setDuration(quint64(toDuration(e.text())));
        } else if (name == QLatin1String("params")) {
            // Each child enters both maps: as a plain value and as a typed parameter.
            for (QDomElement p = e.firstChildElement(); !p.isNull(); p = p.nextSiblingElement())
                info->setEffectValue(attr(p, "key"), toDouble(attr(p, "value")));
            readEffectParams(e, info->effectParams);
        }
    }
}

void QGMTMTextManager::parseTextMotions(QGMTMBaseTextInfo *info, const QDomElement &motions, const QString &folder,
                                        const QString &id)
{
    for (QDomElement e = motions.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() != QLatin1String("motion"))
            continue;
        // Counts what the descriptor already holds, so the limit spans several motions elements:
        // after 64 entries the rest is ignored.
        if (info->motions().size() >= kMaxMotions)
            return;
        std::unique_ptr<QGMTMBehaviourAniInfo> motion(
            QGMTMBehaviourAniManager::parseBehaviourAnimation(e, folder, nullptr));
        // The motions share the style's id. The title must be set before createData, which copies
        // it into the instance.
        motion->setId(id);
        motion->setTitle(attr(e, "title"));
        std::unique_ptr<QGMTMIObjectData> data(motion->createData());
        static_cast<QGMTMBehaviourAniData *>(data.get())->bBuiltIn = true;
        // clone carries the built-in flag over, so the flag has to be set first. The descriptor
        // takes over the clone, while the parsed motion and the first instance are freed at the
        // end of each turn.
        info->appendMotion(data->clone(0));
    }
}

void QGMTMTextManager::registerTextBackground(const QGMTMCommonTextInfo *info)
{
    TextBgParams params;
    params.kind = info->backgroundType;
    params.name = info->title().toUtf8();
    params.imagePath = info->backgroundPath.toUtf8();
    // Height comes before width, and margins go out as left, right, top, bottom: stored margins 1,
    // 2, 3, 4 become 1, 3, 2, 4.
    const double values[10] = {info->textHeight,     info->textWidth,      info->textMargin[0],
                               info->textMargin[2],  info->textMargin[1],  info->textMargin[3],
                               info->imageMargin[0], info->imageMargin[2], info->imageMargin[1],
                               info->imageMargin[3]};
    std::copy(values, values + 10, params.values);
    TextBackgoundManager::instance()->addBackground(params.name.constData(), params);
}

QGMTMBaseResources *QMTMTextHeadTailManager::parseProperty(const QDomElement &property, const QString &,
                                                          const QString &)
{
    // Folder and id stay unused, as no path is joined and no motion is built; unknown elements are
    // skipped without rejecting the item.
    auto *info = new QGMTMTextHeadTailInfo;
    TitleEffectParams effect;
    for (QDomElement e = property.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString name = e.tagName();
        if (name == QLatin1String("effectname"))
            effect.effectName = e.text();
        else if (name == QLatin1String("duration"))
            info->setDuration(quint64(toDuration(e.text())));
        else if (name == QLatin1String("params"))
            readEffectParams(e, effect.params);
    }
    info->titleEffect = effect;
    return info;
}
