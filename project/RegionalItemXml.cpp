// Regional and colour effect items: the region's rectangle, then each kind's values.
#include "project/ResourceItemKinds.h"
#include "project/ResourceItemXml.h"

#include "library/data/QGMTMRegionalRes.h"

#include <QDomElement>

using namespace itemxml;

namespace {

// The values common to the kinds in this table. The stored resourcesType is what readResourceItem
// later looks up to choose the reader, so it has to agree with the code in kRegionalKinds.
void writeBase(QDomElement &e, const QGMTMBaseRegionalData &d)
{
    setInt(e, QStringLiteral("resourcesType"), d.resourceType());
    e.setAttribute(QStringLiteral("fileName"), d.name());
    e.setAttribute(QStringLiteral("thumbnail"), d.thumbnail());
    setDouble(e, QStringLiteral("posx"), d.rect.posx);
    setDouble(e, QStringLiteral("posy"), d.rect.posy);
    setDouble(e, QStringLiteral("width"), d.rect.width);
    setDouble(e, QStringLiteral("height"), d.rect.height);
}

// Does not read resourcesType, because the class was already chosen by it. A missing number reads
// as 0 and a missing text as empty, replacing whatever the new object started with.
void readBase(const QDomElement &e, QGMTMBaseRegionalData &d)
{
    d.setThumbnail(e.attribute(QStringLiteral("thumbnail")));
    d.setName(e.attribute(QStringLiteral("fileName")));
    d.rect.posx = readDouble(e, QStringLiteral("posx"));
    d.rect.posy = readDouble(e, QStringLiteral("posy"));
    d.rect.width = readDouble(e, QStringLiteral("width"));
    d.rect.height = readDouble(e, QStringLiteral("height"));
}

// Each kind: how its values are written after the base and read after it.
void putValues(QDomElement &e, const QGMTMMosaicData &d) { setDouble(e, "mosaic", d.mosaicSize); }
void getValues(const QDomElement &e, QGMTMMosaicData &d) { d.mosaicSize = readDouble(e, "mosaic"); }

// Written as a double, read as an unsigned whole number: "1.5" and "-2" read 0.
void putValues(QDomElement &e, const QGMTMMagnifyData &d) { setDouble(e, "magnify", d.magnification); }
void getValues(const QDomElement &e, QGMTMMagnifyData &d) { d.magnification = double(readUInt(e, "magnify")); }

void putValues(QDomElement &e, const QGMTMColorNotData &d)
{
    setInt(e, "offset_y", d.offsetY);
    setInt(e, "offset_u", d.offsetU);
    setInt(e, "offset_v", d.offsetV);
}
// A missing offset reads as 0, unlike the colour filter's offsets, which go through readKept.
void getValues(const QDomElement &e, QGMTMColorNotData &d)
{
    d.offsetY = readInt(e, "offset_y");
    d.offsetU = readInt(e, "offset_u");
    d.offsetV = readInt(e, "offset_v");
}

void putValues(QDomElement &e, const QGMTMBlurData &d) { setDouble(e, "blur_variance", d.blurVariance); }
void getValues(const QDomElement &e, QGMTMBlurData &d) { d.blurVariance = readDouble(e, "blur_variance"); }
void putValues(QDomElement &e, const QGMTMSharpenData &d) { setDouble(e, "sharpen", d.sharpen); }
void getValues(const QDomElement &e, QGMTMSharpenData &d) { d.sharpen = readDouble(e, "sharpen"); }
void putValues(QDomElement &e, const QGMTMSmoothData &d) { setDouble(e, "smooth", d.smooth); }
void getValues(const QDomElement &e, QGMTMSmoothData &d) { d.smooth = readDouble(e, "smooth"); }

// "balance_greed" holds the green value. The spelling is part of the stored format and must stay
// the same here and in getBalanceKept, or saved values would no longer be found.
void putBalance(QDomElement &e, const QGMTMBalanceColorValues &v)
{
    setInt(e, "balance_red", v.red);
    setInt(e, "balance_blue", v.blue);
    setInt(e, "balance_greed", v.green);
}
// Works on the record it is given, so the caller decides the starting values by what it passes in.
void getBalanceKept(const QDomElement &e, QGMTMBalanceColorValues &v)
{
    readKept(e, "balance_red", v.red, readInt);
    readKept(e, "balance_blue", v.blue, readInt);
    readKept(e, "balance_greed", v.green, readInt);
}

void putValues(QDomElement &e, const QGMTMColorData &d)
{
    // The cast lets a negative value survive the unsigned text: -1 is written as 4294967295, and
    // the reader's conversion back to int gives -1 again.
    setUInt(e, "brightness", quint32(d.brightness));
    setUInt(e, "saturation", quint32(d.saturation));
    setUInt(e, "contrast", quint32(d.contrast));
    setInt(e, "hue", d.hue);
    putBalance(e, d);
}
void getValues(const QDomElement &e, QGMTMColorData &d)
{
    d.brightness = int(readUInt(e, "brightness"));
    d.saturation = int(readUInt(e, "saturation"));
    d.contrast = int(readUInt(e, "contrast"));
    d.hue = readInt(e, "hue");
    // The balance starts from a new record's, whatever the instance held.
    QGMTMBalanceColorValues balance;
    getBalanceKept(e, balance);
    // Assigns only the balance part of the object, so the brightness, saturation, contrast and hue
    // read above stay.
    static_cast<QGMTMBalanceColorValues &>(d) = balance;
}

void putValues(QDomElement &e, const QGMTMColorFilterData &d)
{
    const QColor c = d.filterColor;
    // Red takes the top byte, then green, then blue: 255, 128, 0 gives 16711680 + 32768 + 0 =
    // 16744448, written as "#ff8000". Padding to six digits keeps pure blue as "#0000ff". Alpha is
    // not stored.
    const quint32 packed = quint32(c.red()) * 65536u + quint32(c.green()) * 256u + quint32(c.blue());
    e.setAttribute("FliterColor", QStringLiteral("#%1").arg(packed, 6, 16, QLatin1Char('0')));
    setUInt(e, "brightness", quint32(d.brightness));
    setUInt(e, "saturation", quint32(d.saturation));
    setUInt(e, "contrast", quint32(d.contrast));
    setInt(e, "hue", d.hue);
    setInt(e, "offset_u", d.offsetU);
    setInt(e, "offset_v", d.offsetV);
}
void getValues(const QDomElement &e, QGMTMColorFilterData &d)
{
    const QString text = e.attribute("FliterColor");
    // Text with a leading # is hexadecimal, other text is decimal, so "#ff8000" and "16744448"
    // give the same colour. A missing or malformed value becomes 0, which is black.
    const int packed = text.startsWith(QLatin1Char('#')) ? text.mid(1).toInt(nullptr, 16) : text.toInt(nullptr, 10);
    d.filterColor = QColor((packed >> 16) & 0xff, (packed >> 8) & 0xff, packed & 0xff);
    // Gives readKept a reader that returns int while still parsing the unsigned form putValues
    // writes, so 4294967295 comes back as -1.
    auto unsignedInt = [](const QDomElement &el, const QString &n) { return int(readUInt(el, n)); };
    readKept(e, "brightness", d.brightness, unsignedInt);
    readKept(e, "saturation", d.saturation, unsignedInt);
    readKept(e, "contrast", d.contrast, unsignedInt);
    readKept(e, "hue", d.hue, readInt);
    readKept(e, "offset_u", d.offsetU, readInt);
    readKept(e, "offset_v", d.offsetV, readInt);
}

void putValues(QDomElement &e, const QGMTMEffectFilterData &d)
{
    e.setAttribute("effectName", d.effectName);
    setInt(e, "strength", d.strength);
}
void getValues(const QDomElement &e, QGMTMEffectFilterData &d)
{
    // Filled separately and then assigned over the object's effect part, so absent attributes fall
    // back to a new record's values. hasAttribute tells a missing name from one stored empty,
    // which does replace the default.
    QGMTMEffectFilterValues effect;
    if (e.hasAttribute("effectName"))
        effect.effectName = e.attribute("effectName");
    readKept(e, "strength", effect.strength, readInt);
    static_cast<QGMTMEffectFilterValues &>(d) = effect;
}

void putValues(QDomElement &e, const QGMTMBalanceColorData &d) { putBalance(e, d); }
void getValues(const QDomElement &e, QGMTMBalanceColorData &d) { getBalanceKept(e, d); }

// The cast gives null for a null instance or one of another class, and the element is then left
// untouched. putValues is chosen by the type of Data, so the overloads for a new kind must be
// declared above these templates to be found.
template <typename Data>
void writeKind(QDomDocument &, QDomElement &e, QGMTMIObjectData *instance, const QString &)
{
    auto *d = dynamic_cast<Data *>(instance);
    if (!d)
        return;
    writeBase(e, *d);
    putValues(e, *d);
}

// Base first, then the kind's own values, on a fresh object that the caller takes over.
template <typename Data>
QGMTMIObjectData *readKind(const QDomElement &e, const QString &)
{
    auto *d = new Data;
    readBase(e, *d);
    getValues(e, *d);
    return d;
}

// Both functions come from one Data, so a table row cannot pair the writer of one class with the
// reader of another.
template <typename Data>
constexpr ItemKind kind(int code)
{
    return {code, writeKind<Data>, readKind<Data>};
}

} // namespace

namespace itemxml {

// Each code is 0x8000000 plus one bit and must equal what resourceType() returns for its class.
// Files carry it in decimal: 0x8000001 is stored as "134217729". The extern declaration in
// ResourceItemKinds.h gives the array external linkage, and its size there must change together
// with this one.
const ItemKind kRegionalKinds[10] = {
    kind<QGMTMMosaicData>(0x8000001),       kind<QGMTMMagnifyData>(0x8000002),
    kind<QGMTMColorNotData>(0x8000004),     kind<QGMTMBlurData>(0x8000008),
    kind<QGMTMSharpenData>(0x8000010),      kind<QGMTMSmoothData>(0x8000020),
    kind<QGMTMColorData>(0x8000040),        kind<QGMTMColorFilterData>(0x8000080),
    kind<QGMTMEffectFilterData>(0x8000100), kind<QGMTMBalanceColorData>(0x8000200),
};

} // namespace itemxml
