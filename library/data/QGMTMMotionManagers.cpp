/*
 * Builds descriptors from the XML property elements of behaviour animations, region tools and
 * split-screen layouts. Each parseProperty allocates a descriptor, walks the child elements and
 * converts their text or attributes. The region tools are chosen by the "tag" attribute and share
 * a template that reads the rectangle first and then walks the children again for the tool's own
 * values. Mask and thumbnail names are joined to the folder passed in, whereas cell images come
 * from the application's library folder.
 */
#include "library/data/QGMTMMotionManagers.h"

#include "library/data/LibraryPropertyValues.h"
#include "library/data/QGMTMRegionalRes.h"
#include "library/data/QGMTMSplitScreenRes.h"
#include "library/data/QGMTMTransitionsRes.h"
#include "widgets/QGMHelpers.h"

#include <QDomElement>

using namespace libraryvalues;

QGMTMBaseResources *QGMTMBehaviourAniManager::parseProperty(const QDomElement &property, const QString &folder,
                                                           const QString &)
{
    return parseBehaviourAnimation(property, folder, this);
}

// Takes the owner as an argument, so the result can belong to a manager other than this one.
// Unknown children are skipped, a repeated simple value overwrites the earlier one, and a missing
// one leaves the default of a new descriptor.
QGMTMBehaviourAniInfo *QGMTMBehaviourAniManager::parseBehaviourAnimation(const QDomElement &element,
                                                                        const QString &folder, QGMTMIManager *owner)
{
    auto *info = new QGMTMBehaviourAniInfo;
    info->setOwner(owner);
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString name = child.tagName();
        const QString text = child.text();
        // Tags are compared exactly, in the spelling the item files use, "durtion" and
        // "bdurtionend" included; a corrected spelling here would no longer match them.
        if (name == QLatin1String("motionname"))
            info->motionName = text;
        else if (name == QLatin1String("durtion"))
            info->motionDuration = toDuration(text);
        else if (name == QLatin1String("acceleration"))
            info->acceleration = toDouble(text);
        else if (name == QLatin1String("bdurtionend"))
            info->bdurtionend = toBool(text);
        else if (name == QLatin1String("bloop"))
            info->bloop = toBool(text);
        else if (name == QLatin1String("loopcount"))
            info->loopcount = toInt(text);
        else if (name == QLatin1String("startTime"))
            info->startTime = toDuration(text);
        else if (name == QLatin1String("delay"))
            info->delay = toDuration(text);
        else if (name == QLatin1String("bReverseStart"))
            info->bReverseStart = toBool(text);
        else if (name == QLatin1String("alphaFile")) {
            // Joined to the folder first, so that the normalizing step works on the complete path.
            info->alphaFile = joinPath(folder, text);
            normalizeNativePath(info->alphaFile);
        } else if (name == QLatin1String("alphaFileType"))
            info->alphaFileType = toInt(text);
        else if (name == QLatin1String("params"))
            libraryvalues::readEffectParams(child, info->params);
    }
    return info;
}

// Changes only the rectangle fields whose children are present. Other tags are passed over, since
// a tool's own values sit among the same children and are read in a second walk.
void QGMTMRegionalManager::parseRegionalRect(const QDomElement &property, QGMTMBaseRegionalInfo *info)
{
    for (QDomElement child = property.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString name = child.tagName();
        if (name == QLatin1String("posx"))
            info->rect.posx = toDouble(child.text());
        else if (name == QLatin1String("posy"))
            info->rect.posy = toDouble(child.text());
        else if (name == QLatin1String("width"))
            info->rect.width = toDouble(child.text());
        else if (name == QLatin1String("height"))
            info->rect.height = toDouble(child.text());
    }
}

namespace {

// Walks the children once more for the kind's own elements: read (name, text) for each.
template <typename Read>
void forEachValue(const QDomElement &property, Read read)
{
    // Hands over every child, the rectangle ones included, so the callback has to test the name
    // itself.
    for (QDomElement child = property.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        read(child.tagName(), child.text());
}

// Info has to derive from QGMTMBaseRegionalInfo. The callback runs only during this call and is
// not kept, which is why callers may capture their locals by reference.
template <typename Info, typename Read>
QGMTMBaseResources *makeTool(const QDomElement &property, Read read)
{
    auto *info = new Info;
    QGMTMRegionalManager::parseRegionalRect(property, info);
    forEachValue(property, [info, &read](const QString &name, const QString &text) { read(*info, name, text); });
    return info;
}

// A double truncated toward zero; NaN and values beyond the int range give 0 rather than undefined behaviour.
int truncated(const QString &text)
{
    const double v = toDouble(text);
    // "-3.9" gives -3 and "3000000000" gives 0. NaN fails both comparisons, and the strict lower
    // bound means that -2147483648 itself also gives 0.
    return v > -2147483648.0 && v < 2147483648.0 ? int(v) : 0;
}

} // namespace

QGMTMBaseResources *QGMTMRegionalManager::parseProperty(const QDomElement &property, const QString &,
                                                       const QString &)
{
    // Picks the descriptor class by exact, case-sensitive comparison, so "blur" does not select
    // "Blur".
    const QString tag = property.attribute(QStringLiteral("tag"));
    auto is = [](const QString &a, const char *b) { return a == QLatin1String(b); };
    if (tag == QLatin1String("Mosaic"))
        return makeTool<QGMTMMosaicInfo>(property, [&](QGMTMMosaicInfo &i, const QString &n, const QString &t) {
            if (is(n, "mosaic"))
                i.mosaicSize = toDouble(t);
        });
    if (tag == QLatin1String("Magnify"))
        return makeTool<QGMTMMagnifyInfo>(property, [&](QGMTMMagnifyInfo &i, const QString &n, const QString &t) {
            if (is(n, "magnify"))
                i.magnification = toDouble(t);
        });
    if (tag == QLatin1String("ColorNot"))
        return makeTool<QGMTMColorNotInfo>(property, [&](QGMTMColorNotInfo &i, const QString &n, const QString &t) {
            // The offsets may be written with decimals in the file: "12.8" is stored as 12.
            if (is(n, "offset_y"))
                i.offsetY = truncated(t);
            else if (is(n, "offset_u"))
                i.offsetU = truncated(t);
            else if (is(n, "offset_v"))
                i.offsetV = truncated(t);
        });
    if (tag == QLatin1String("Blur"))
        return makeTool<QGMTMBlurInfo>(property, [&](QGMTMBlurInfo &i, const QString &n, const QString &t) {
            if (is(n, "blur_variance"))
                i.blurVariance = toDouble(t);
        });
    if (tag == QLatin1String("Sharpen"))
        return makeTool<QGMTMSharpenInfo>(property, [&](QGMTMSharpenInfo &i, const QString &n, const QString &t) {
            if (is(n, "sharpen"))
                i.sharpen = toDouble(t);
        });
    if (tag == QLatin1String("Smooth"))
        return makeTool<QGMTMSmoothInfo>(property, [&](QGMTMSmoothInfo &i, const QString &n, const QString &t) {
            if (is(n, "smooth"))
                i.smooth = toDouble(t);
        });
    if (tag == QLatin1String("Color")) {
        // The balance triple is collected and set together after the last child: an absent one gives 0.
        int red = 0, blue = 0, green = 0;
        // The downcast holds because makeTool<QGMTMColorInfo> has just created exactly that class
        // and merely returns it as its base.
        auto *info = static_cast<QGMTMColorInfo *>(
            makeTool<QGMTMColorInfo>(property, [&](QGMTMColorInfo &i, const QString &n, const QString &t) {
                // Brightness, saturation and contrast are parsed as unsigned numbers and then
                // stored as int, whereas hue and the three balances are parsed as signed and so
                // can be negative.
                if (is(n, "brightness"))
                    i.brightness = int(toUInt(t));
                else if (is(n, "saturation"))
                    i.saturation = int(toUInt(t));
                else if (is(n, "contrast"))
                    i.contrast = int(toUInt(t));
                else if (is(n, "hue"))
                    i.hue = toInt(t);
                else if (is(n, "balance_red"))
                    red = toInt(t);
                else if (is(n, "balance_blue"))
                    blue = toInt(t);
                else if (is(n, "balance_green"))
                    green = toInt(t);
            }));
        info->red = red;
        info->blue = blue;
        info->green = green;
        return info;
    }
    // Reads the same three balance tags as "Color" but writes them straight into the descriptor,
    // so an absent one keeps the descriptor's default instead of being set to 0.
    if (tag == QLatin1String("ColorBalance"))
        return makeTool<QGMTMBalanceColorInfo>(
            property, [&](QGMTMBalanceColorInfo &i, const QString &n, const QString &t) {
                if (is(n, "balance_red"))
                    i.red = toInt(t);
                else if (is(n, "balance_blue"))
                    i.blue = toInt(t);
                else if (is(n, "balance_green"))
                    i.green = toInt(t);
            });
    // An unknown or missing tag gives null, and nothing has been allocated by then. The caller has
    // to expect this.
    return nullptr;
}

namespace {

QRectF readCellRect(const QDomElement &e)
{
    // Parsed as float and then widened, so "0.1" becomes about 0.1000000015. toFloat gives 0 for a
    // missing or malformed attribute, so an element without any of the four yields an empty
    // rectangle at the origin.
    auto f = [&e](const char *name) { return double(e.attribute(QLatin1String(name)).toFloat()); };
    return QRectF(f("x"), f("y"), f("width"), f("height"));
}

} // namespace

// Handles two kinds of children: "line" describes the divider through its attributes, and
// "element" holds the list of cells. Others are skipped.
QGMTMBaseResources *QGMTMSplitScreenManager::parseProperty(const QDomElement &property, const QString &folder,
                                                          const QString &)
{
    auto *info = new QGMTMSplitScreenInfo;
    info->setOwner(this);
    for (QDomElement child = property.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("line")) {
            QGMTMSplitScreenLine line;
            line.maskFile = joinPath(folder, child.attribute(QStringLiteral("maskfile")));
            line.thumbnail = joinPath(folder, child.attribute(QStringLiteral("thumbnail")));
            line.name = child.attribute(QStringLiteral("name"));
            info->setLine(line);
        } else if (child.tagName() == QLatin1String("element")) {
            // A fresh list for each "element", so no cells carry over from an earlier one. Nodes
            // beyond kMaxCells are dropped.
            QGMTMSplitScreenCellList cells;
            // Every child node is a cell, comments included (they make empty cells).
            for (QDomNode node = child.firstChild(); !node.isNull() && cells.size() < kMaxCells;
                 node = node.nextSibling()) {
                // For a node that is not an element this gives a null element: its attributes read
                // as empty strings, its numbers as 0 and it has no children, so the steps below
                // need no special case.
                const QDomElement e = node.toElement();
                QGMTMSplitScreenCell cell;
                cell.name = e.attribute(QStringLiteral("name"));
                cell.maskFile = joinPath(folder, e.attribute(QStringLiteral("maskfile")));
                // Joined only when a name is given; otherwise the image stays empty and does not
                // point at the bare image folder.
                const QString image = e.attribute(QStringLiteral("image"));
                if (!image.isEmpty())
                    cell.image = joinPath(appFilePath(QStringLiteral("library/SplitScreen/image")), image);
                // A missing, negative or malformed size gives 0, which is what toUInt returns on
                // failure.
                cell.imageWidth = e.attribute(QStringLiteral("imagewidth")).toUInt();
                cell.imageHeight = e.attribute(QStringLiteral("imageheight")).toUInt();
                // A cell lacking one of the rectangles keeps the default for it, and a repeated
                // one replaces the earlier.
                for (QDomElement r = e.firstChildElement(); !r.isNull(); r = r.nextSiblingElement()) {
                    if (r.tagName() == QLatin1String("imagerect"))
                        cell.imageRect = readCellRect(r);
                    else if (r.tagName() == QLatin1String("dragrect"))
                        cell.dragRect = readCellRect(r);
                }
                cells.append(cell);
            }
            info->setCells(cells);
        }
    }
    return info;
}

void QGMTMSplitScreenManager::loadLibrary(const QString &folder)
{
    // Has to run before the nodes are looked at, so that the first item of the library just loaded
    // can become the current one. With no items, the current node is left as it was.
    QGMTMBaseManager::loadLibrary(folder);
    if (!nodes().isEmpty())
        m_current = nodes().first();
}
