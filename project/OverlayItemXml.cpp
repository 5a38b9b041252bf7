// Filter and frame overlay items: the item's name and thumbnail, then one "element" per overlay picture.
#include "project/ResourceItemKinds.h"
#include "project/ResourceItemXml.h"

#include "library/data/LibraryPropertyValues.h"
#include "library/data/QGMTMItemData.h"

#include <QDomDocument>

using namespace itemxml;

namespace {

// One body serves both overlay kinds; the type number, not the template argument, decides which
// attributes an element gets.
template <typename Data>
void writeOverlay(QDomDocument &doc, QDomElement &e, QGMTMIObjectData *instance, const QString &)
{
    auto *d = dynamic_cast<Data *>(instance);
    if (!d)
        return;
    // Type 8 adds seven attributes to each element. Type 16 writes just fileName, height, width
    // and Scale.
    const bool filter = d->resourceType() == 8;
    setInt(e, "resourcesType", d->resourceType());
    e.setAttribute("fileName", d->name());
    e.setAttribute("thumbnail", d->thumbnail());
    // Appended even when there are no layers, so an item without pictures still carries an empty
    // list.
    QDomElement list = doc.createElement("element_list");
    for (const QGMTMElementImage &layer : d->layers) {
        QDomElement element = doc.createElement("element");
        element.setAttribute("fileName", layer.path);
        setInt(element, "height", layer.height);
        setInt(element, "width", layer.width);
        setDouble(element, "Scale", layer.scale);
        if (filter) {
            setFlag(element, "loop", layer.loop);
            setInt(element, "mix_mode", layer.mixMode); // read as int
            setInt(element, "brightness", layer.brightness);
            setInt(element, "saturation", layer.saturation);
            setInt(element, "contrast", layer.contrast);
            setInt(element, "hue", layer.hue);
            setFlag(element, "bAutoCrop", layer.autoCrop);
        }
        // Elements follow the order of d->layers, and the reader appends them in document order,
        // so the order of layers survives a round trip.
        list.appendChild(element);
    }
    e.appendChild(list);
}

// Builds a new object for the caller to take over. A document without an "element_list" gives an
// item with no layers.
template <typename Data>
QGMTMIObjectData *readOverlay(const QDomElement &e, const QString &)
{
    auto *d = new Data;
    // Asked of the freshly made object, not of the "resourcesType" attribute, so Data must report
    // its type right after construction.
    const bool filter = d->resourceType() == 8;
    d->setName(e.attribute("fileName"));
    d->setThumbnail(rebased(e, "thumbnail"));
    QGMTMElementImageList layers;
    // Other children are skipped, and several lists are joined: two lists of 2 and 3 elements give
    // 5 layers, if the limit allows.
    for (QDomElement list = e.firstChildElement(); !list.isNull(); list = list.nextSiblingElement()) {
        if (list.tagName() != QLatin1String("element_list"))
            continue;
        for (QDomElement element = list.firstChildElement(); !element.isNull();
             element = element.nextSiblingElement()) {
            if (element.tagName() != QLatin1String("element"))
                continue;
            // The limit counts layers over all lists together. The break leaves only the inner
            // loop, but a further list then stops at its first "element" too, so the surplus is
            // dropped silently.
            if (layers.size() >= libraryvalues::kMaxLayers)
                break;
            // Made anew for each element, so nothing carries over from the previous layer, and for
            // type 16 the filter fields keep their initial values.
            QGMTMElementImage layer;
            layer.path = rebased(element, "fileName");
            layer.height = readInt(element, "height");
            layer.width = readInt(element, "width");
            layer.scale = readDouble(element, "Scale");
            if (filter) {
                layer.loop = readFlag(element, "loop");
                layer.mixMode = readInt(element, "mix_mode");
                readKept(element, "brightness", layer.brightness, readInt);
                readKept(element, "saturation", layer.saturation, readInt);
                readKept(element, "contrast", layer.contrast, readInt);
                readKept(element, "hue", layer.hue, readInt);
                readKept(element, "bAutoCrop", layer.autoCrop, readFlag);
            }
            layers.append(layer);
        }
    }
    d->layers = layers;
    return d;
}

} // namespace

namespace itemxml {

// The 8 here must agree with the 8 both functions compare against, or filters would lose their
// extra attributes.
const ItemKind kOverlayKinds[2] = {
    {8, writeOverlay<QGMTMFilterData>, readOverlay<QGMTMFilterData>},
    {16, writeOverlay<QGMTMRahmenData>, readOverlay<QGMTMRahmenData>},
};

} // namespace itemxml
