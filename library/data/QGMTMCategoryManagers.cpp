/*
 * Turns an item's "property" element into a newly allocated descriptor of the category's kind,
 * which the caller receives as a plain pointer. Each parser walks the element children once, in
 * document order, and copies attributes or element text into the descriptor, passing file names
 * through joinPath with the item's folder. Layered filters and Rahmen items share readLayers, to
 * which each hands a lambda that reads one layer's attributes. The background manager also owns
 * two built-in nodes that stay outside the base's list and are put in front of it when shown.
 */
#include "library/data/QGMTMCategoryManagers.h"

#include "library/data/LibraryPropertyValues.h"
#include "library/data/QGMTMElementAniRes.h"
#include "library/data/QGMTMItemInfo.h"
#include "library/data/QGMTMKeyframeRes.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMRegionalRes.h"
#include "library/data/QGMTMTransitionsRes.h"
#include "library/data/QGMTMTreeNodes.h"
#include "widgets/QGMHelpers.h"

#include <QDir>
#include <QDomElement>

using namespace libraryvalues;

namespace {

using Children = QList<QDomElement>;

// Takes direct element children, so text and comments between the tags are skipped. The copies in
// the list are QDomElement handles to the same document nodes, not duplicates of them.
Children childElements(const QDomElement &parent)
{
    Children out;
    for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        out.append(child);
    return out;
}

// A missing attribute reads as an empty string, the same as one written empty. Callers that must
// keep a default test for presence or for empty text before they convert.
QString attr(const QDomElement &e, const char *name)
{
    return e.attribute(QLatin1String(name));
}

// Every "imageinfo" of every "element" child, as layers appended to the list (at most kMaxLayers); "duration"
// children of an "element" set the length when asked for.
template <typename ReadLayer>
void readLayers(const QDomElement &property, QGMTMElementImageList &layers, ReadLayer readLayer,
                quint64 *duration)
{
    // One list and one limit serve all "element" children together: with kMaxLayers reached in the
    // first, a second adds no layer.
    for (const QDomElement &element : childElements(property)) {
        if (element.tagName() != QLatin1String("element"))
            continue;
        for (const QDomElement &child : childElements(element)) {
            if (child.tagName() == QLatin1String("imageinfo")) {
                // Skips the surplus layer but keeps looping, because a "duration" that follows it
                // must still be read. Leaving the loop here would lose that length.
                if (layers.size() >= kMaxLayers)
                    continue;
                // A fresh layer for each "imageinfo", so attributes the callback leaves alone keep
                // the layer's own defaults and not the previous layer's values.
                QGMTMElementImage layer;
                readLayer(child, layer);
                layers.append(layer);
            } else if (duration && child.tagName() == QLatin1String("duration")) {
                *duration = quint64(toDuration(child.text()));
            }
        }
    }
}

} // namespace

QGMTMBaseResources *QGMTMAudioManager::parseProperty(const QDomElement &property, const QString &folder,
                                                    const QString &)
{
    // Made before the loop, so a property without an "audioinfo" child still gives a descriptor,
    // with sound path and length as constructed.
    auto *info = new QGMTMSoundEffectInfo;
    info->setOwner(this);
    for (const QDomElement &child : childElements(property)) {
        if (child.tagName() != QLatin1String("audioinfo"))
            continue;
        info->soundPath = joinPath(folder, attr(child, "filename"));
        info->setDuration(quint64(toDuration(attr(child, "duration"))));
    }
    return info;
}

// Builds the two built-in nodes without addNode, so they take no part in the base's id check or
// tag tree. They are created once and live until the destructor.
QGMTMBackgroundManager::QGMTMBackgroundManager(QObject *parent)
    : QGMTMBaseManager(parent)
{
    auto *defaultInfo = new QGMTMBackgroundInfo;
    defaultInfo->setTitle(QStringLiteral("Default"));
    defaultInfo->kind = QGMTMBackgroundInfo::Picture;
    const QString thumbnail = appFilePath() + QStringLiteral("/image/library/btn_bgdefault.png");
    defaultInfo->setThumbnailPath(thumbnail);
    defaultInfo->setOwner(this);
    m_defaultNode = new QGMTMDataNode;
    m_defaultNode->setResourceInfo(defaultInfo);
    m_defaultNode->setName("Default");
    // The thumbnail goes to the node as well as to its descriptor; the node takes UTF-8 bytes, the
    // descriptor the QString.
    m_defaultNode->setThumbnailPath(thumbnail.toUtf8());

    auto *colourInfo = new QGMTMBackgroundInfo;
    colourInfo->setTitle(QStringLiteral("Customize Color"));
    colourInfo->kind = QGMTMBackgroundInfo::PlainColour;
    colourInfo->setOwner(this);
    m_customColorNode = new QGMTMDataNode;
    m_customColorNode->setResourceInfo(colourInfo);
    m_customColorNode->setName("Customize Color");
}

QGMTMBackgroundManager::~QGMTMBackgroundManager()
{
    // Deletes the nodes alone, since a descriptor is owned by its library node. The base cannot do
    // this, as these two are not in its list.
    delete m_defaultNode;
    delete m_customColorNode;
}

// Without built-in items this is the base's own list. With them it is a copy in m_shown, mutable
// so that a const method can fill it and still return a reference. With three loaded items the
// result has five entries and the first loaded one is at index 2, so positions differ from the
// base list. Each such call fills m_shown again, so iterators from an earlier call must not be
// kept.
const QGMTMDataNodeList &QGMTMBackgroundManager::nodes() const
{
    if (!m_showBuiltIn)
        return QGMTMBaseManager::nodes();
    m_shown = QGMTMDataNodeList{m_defaultNode, m_customColorNode} + QGMTMBaseManager::nodes();
    return m_shown;
}

QGMTMBaseResources *QGMTMBackgroundManager::parseProperty(const QDomElement &property, const QString &folder,
                                                         const QString &)
{
    // Leaves kind as a new QGMTMBackgroundInfo has it; the constructor sets it explicitly for the
    // built-in items.
    auto *info = new QGMTMBackgroundInfo;
    info->setOwner(this);
    for (const QDomElement &child : childElements(property)) {
        if (child.tagName() != QLatin1String("imageinfo"))
            continue;
        info->imagePath = joinPath(folder, attr(child, "filename"));
        info->height = int(toUInt(attr(child, "height")));
        info->width = int(toUInt(attr(child, "width")));
        // Converted without a presence test, so an "imageinfo" that lacks "scale" still overwrites
        // the descriptor's initial value. The Rahmen parser keeps its default in that case.
        info->scale = toDouble(attr(child, "scale"));
    }
    return info;
}

QGMTMBaseResources *QGMTMElementManager::parseProperty(const QDomElement &property, const QString &folder,
                                                      const QString &)
{
    // A missing "tag" reads as empty and so takes the static branch. That branch returns early,
    // and everything after it deals with animated elements.
    if (property.attribute(QStringLiteral("tag")) != QLatin1String("animation")) {
        auto *info = new QGMTMElementInfo;
        info->setOwner(this);
        for (const QDomElement &child : childElements(property)) {
            if (child.tagName() != QLatin1String("imageinfo"))
                continue;
            info->imagePath = joinPath(folder, attr(child, "filename"));
            info->height = int(toUInt(attr(child, "height")));
            info->width = int(toUInt(attr(child, "width")));
            info->scale = toDouble(attr(child, "scale"));
        }
        return info;
    }
    auto *info = new QGMTMElementAniInfo;
    info->setOwner(this);
    // Picture, sound and length come from separate children that write separate fields, so their
    // order does not matter and an element without "audioinfo" keeps the sound fields as
    // constructed. "loop" is read from each child on its own: a looping picture can go with a
    // sound that plays once.
    for (const QDomElement &child : childElements(property)) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("imageinfo")) {
            info->imagePath = joinPath(folder, attr(child, "filename"));
            info->height = int(toUInt(attr(child, "height")));
            info->width = int(toUInt(attr(child, "width")));
            info->pictureLoop = toBool(attr(child, "loop"));
            info->scale = toDouble(attr(child, "scale"));
            info->mixMode = int(toUInt(attr(child, "mix_mode")));
        } else if (tag == QLatin1String("audioinfo")) {
            info->audioPath = joinPath(folder, attr(child, "filename"));
            info->sampleRate = int(toUInt(attr(child, "samplerate")));
            info->channels = int(toUInt(attr(child, "channels")));
            info->audioLoop = toBool(attr(child, "loop"));
        } else if (tag == QLatin1String("duration")) {
            // The length is the element's text here, while the audio manager reads it from an
            // attribute.
            info->setDuration(quint64(toDuration(child.text())));
        }
    }
    return info;
}

namespace {

// "#RRGGBB" is hexadecimal, anything else decimal; red in bits 16 to 23. A text that is no number leaves the
// colour invalid.
void readFilterColour(const QString &text, QColor &colour)
{
    // "#FF8000" and "16744448" both give red 255, green 128, blue 0. Bits above 23 are masked off,
    // so "#80FF8000" gives the same colour. Empty text or a lone "#" fails the conversion and
    // leaves the colour as it was.
    bool ok = false;
    const uint value = text.startsWith(QLatin1Char('#')) ? text.mid(1).toUInt(&ok, 16) : text.toUInt(&ok, 10);
    if (ok)
        colour = QColor((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
}

} // namespace

QGMTMBaseResources *QGMTMFilterManager::parseProperty(const QDomElement &property, const QString &folder,
                                                     const QString &)
{
    const QString tag = property.attribute(QStringLiteral("tag"));
    // The comparison is exact, case included: "colorfilter" would fall through to the layered
    // filter at the end.
    if (tag == QLatin1String("ColorFilter")) {
        auto *info = new QGMTMColorFilterInfo;
        info->rect.width = 1.0;
        info->rect.height = 1.0;
        // Children set one field each, so a value that is not listed keeps the descriptor's
        // default. The offsets and hue are read as signed numbers, while brightness, saturation
        // and contrast go through the unsigned reader.
        for (const QDomElement &child : childElements(property)) {
            const QString name = child.tagName();
            const QString text = child.text();
            if (name == QLatin1String("Color"))
                readFilterColour(text, info->filterColor);
            else if (name == QLatin1String("offset_u"))
                info->offsetU = toInt(text);
            else if (name == QLatin1String("offset_v"))
                info->offsetV = toInt(text);
            else if (name == QLatin1String("brightness"))
                info->brightness = int(toUInt(text));
            else if (name == QLatin1String("saturation"))
                info->saturation = int(toUInt(text));
            else if (name == QLatin1String("contrast"))
                info->contrast = int(toUInt(text));
            else if (name == QLatin1String("hue"))
                info->hue = toInt(text);
        }
        return info;
    }
    if (tag == QLatin1String("EffectFilter")) {
        auto *info = new QGMTMEffectFilterInfo;
        info->rect.width = 1.0;
        info->rect.height = 1.0;
        QString effectName;
        int strength = 0;
        for (const QDomElement &child : childElements(property)) {
            if (child.tagName() == QLatin1String("effectName"))
                effectName = child.text();
            else if (child.tagName() == QLatin1String("strength"))
                strength = toInt(child.text());
        }
        // Assigned after the loop whether or not the children were found, so a missing
        // "effectName" gives an empty name and a missing "strength" gives 0, not the descriptor's
        // own defaults.
        info->effectName = effectName;
        info->strength = strength;
        return info;
    }
    auto *info = new QGMTMFilterInfo;
    info->setOwner(this);
    // Stays 0 when no "duration" is found, and 0 is what setDuration then gets; durationText shows
    // that as empty text.
    quint64 duration = 0;
    // The lambda may hold the folder by reference because readLayers calls it before returning and
    // does not store it.
    readLayers(
        property, info->layers,
        [&folder](const QDomElement &e, QGMTMElementImage &layer) {
            layer.path = joinPath(folder, attr(e, "filename"));
            layer.height = toInt(attr(e, "height"));
            layer.width = toInt(attr(e, "width"));
            layer.scale = toDouble(attr(e, "scale"));
            layer.loop = toBool(attr(e, "loop"));
            layer.mixMode = int(toUInt(attr(e, "mix_mode")));
            // The four colour settings are converted when the attribute exists, so an absent one
            // keeps the layer's default. An attribute that is present but empty still goes through
            // the conversion.
            if (e.hasAttribute(QStringLiteral("brightness")))
                layer.brightness = toInt(attr(e, "brightness"));
            if (e.hasAttribute(QStringLiteral("saturation")))
                layer.saturation = toInt(attr(e, "saturation"));
            if (e.hasAttribute(QStringLiteral("contrast")))
                layer.contrast = toInt(attr(e, "contrast"));
            if (e.hasAttribute(QStringLiteral("hue")))
                layer.hue = toInt(attr(e, "hue"));
            // Cropping is on unless the file says otherwise: without "bAutoCrop" the result is
            // true, whatever a new layer starts with.
            layer.autoCrop = e.hasAttribute(QStringLiteral("bAutoCrop")) ? toBool(attr(e, "bAutoCrop")) : true;
        },
        &duration);
    info->setDuration(duration);
    return info;
}

QGMTMBaseResources *QGMTMRahmenManager::parseProperty(const QDomElement &property, const QString &folder,
                                                     const QString &)
{
    auto *info = new QGMTMRahmenInfo;
    info->setOwner(this);
    // Passes null for the length, so "duration" children are ignored and the descriptor keeps its
    // initial length.
    readLayers(
        property, info->layers,
        [&folder](const QDomElement &e, QGMTMElementImage &layer) {
            layer.path = joinPath(folder, attr(e, "filename"));
            layer.height = toInt(attr(e, "height"));
            layer.width = toInt(attr(e, "width"));
            // Tests for empty text, so both a missing and an empty "scale" keep the layer's
            // default.
            if (!attr(e, "scale").isEmpty())
                layer.scale = toDouble(attr(e, "scale"));
        },
        nullptr);
    return info;
}

QGMTMBaseResources *QGMTMTransitionsManager::parseProperty(const QDomElement &property, const QString &folder,
                                                          const QString &)
{
    auto *info = new QGMTMTransitionsInfo;
    info->setOwner(this);
    for (const QDomElement &child : childElements(property)) {
        const QString name = child.tagName();
        // Values are the text of child elements, and the names, "durtion" among them, must match
        // the files letter for letter; with a changed literal, that child would be skipped and its
        // field keep the default. The time goes into motionDuration, not into the descriptor's
        // common length. "alphaFile" is also converted to the platform's separators, which on
        // Windows turns "/" into "\". "params" is handed over as a whole element because its
        // content is nested.
        if (name == QLatin1String("motionname"))
            info->motionName = child.text();
        else if (name == QLatin1String("durtion"))
            info->motionDuration = toDuration(child.text());
        else if (name == QLatin1String("acceleration"))
            info->acceleration = toDouble(child.text());
        else if (name == QLatin1String("alphaFile"))
            info->alphaFile = QDir::toNativeSeparators(joinPath(folder, child.text()));
        else if (name == QLatin1String("alphaFileType"))
            info->alphaFileType = toInt(child.text());
        else if (name == QLatin1String("params"))
            readEffectParams(child, info->params);
    }
    return info;
}

// The folder is unused, since a motion consists of numbers and refers to no files.
QGMTMBaseResources *QGMTKeyframeMotionManager::parseProperty(const QDomElement &property, const QString &,
                                                            const QString &)
{
    auto *info = new QGMTMKeyframeInfo;
    info->setOwner(this);
    // Points from several "Keyframing" elements end up in one descriptor, in document order, with
    // no sorting here.
    for (const QDomElement &keyframing : childElements(property)) {
        if (keyframing.tagName() != QLatin1String("Keyframing"))
            continue;
        // The child's tag name is not checked: each element inside "Keyframing" counts as a point.
        for (const QDomElement &e : childElements(keyframing)) {
            // Starts from the defaults each time, so an omitted attribute does not carry over from
            // the point before.
            KeyframeMotionPoint p;
            // Counts an empty attribute as missing: xpos="" keeps the default, and xpos="0" sets
            // 0.
            auto has = [&e](const char *name) { return !attr(e, name).isEmpty(); };
            // Read as a plain 64-bit integer and not through toDuration as other times are; text
            // that is no number gives 0.
            if (has("keyframeTime"))
                p.keyframeTime = attr(e, "keyframeTime").toLongLong();
            if (has("angle"))
                p.angle = toInt(attr(e, "angle"));
            if (has("xpos"))
                p.xpos = toDouble(attr(e, "xpos"));
            if (has("ypos"))
                p.ypos = toDouble(attr(e, "ypos"));
            if (has("xOffestW"))
                p.xOffestW = toDouble(attr(e, "xOffestW"));
            if (has("yOffestH"))
                p.yOffestH = toDouble(attr(e, "yOffestH"));
            if (has("opacity"))
                p.opacity = toInt(attr(e, "opacity"));
            if (has("scaleW"))
                p.scaleW = toDouble(attr(e, "scaleW"));
            if (has("scaleH"))
                p.scaleH = toDouble(attr(e, "scaleH"));
            if (has("blur_variance"))
                p.blur_variance = toDouble(attr(e, "blur_variance"));
            // Appended even if no attribute was set, in which case the point consists of defaults.
            info->appendPoint(p);
        }
    }
    return info;
}
