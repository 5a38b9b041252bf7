/*
 * Holds the state that resource instances share and the helpers their kinds build on. An instance
 * takes its name and picture from a descriptor, while clones take the common fields from another
 * instance. Child instances are cloned on the way in, so the list owns what it holds, and the
 * companion is held by reference count. The static helpers format a length, pick a layer by aspect
 * ratio and open or close an engine player.
 */
#include "library/data/QGMTMResourceData.h"

#include "library/data/QGMTMBaseConfigExParser.h"
#include "library/data/QGMTMBaseResources.h"
#include "player/MediaStreamHelpers.h"

#include <cmath>

// The list holds plain pointers, so the children are deleted before the list itself.
QGMTMResourceData::~QGMTMResourceData()
{
    setCompanion(nullptr);
    clearItems();
    delete m_items;
}

bool QGMTMResourceData::playRange(double &start, double &ratio) const
{
    start = m_startRatio;
    ratio = m_durationRatio;
    return true;
}

bool QGMTMResourceData::setPlayRange(double start, double ratio)
{
    m_startRatio = start;
    m_durationRatio = ratio;
    return true;
}

void QGMTMResourceData::displayInfo(QGMTMDisplayInfo &info) const
{
    info.name = m_name;
    info.thumbnailPath = m_thumbnail;
}

void QGMTMResourceData::setCompanion(QGMTMBaseConfigExParser *companion)
{
    if (companion == m_companion)
        return;
    // Retained before the old one is released, so the new companion survives even if the old one
    // held the last other reference to it.
    if (companion)
        companion->retain();
    if (m_companion)
        m_companion->release();
    m_companion = companion;
}

void QGMTMResourceData::addItem(const QGMTMIObjectData *item)
{
    if (!item)
        return;
    QGMTMIObjectData *copy = item->clone(0);
    if (!copy)
        return;
    // The list is created with the first child, so items() gives null for an instance that never
    // had one.
    if (!m_items)
        m_items = new QGMTMObjectDataList;
    m_items->append(copy);
}

void QGMTMResourceData::setItems(const QGMTMObjectDataList *items)
{
    if (!items || items->isEmpty())
        return;
    // Clone first: the list may be this instance's own.
    QGMTMObjectDataList copies;
    for (const QGMTMIObjectData *item : *items)
        if (item)
            if (QGMTMIObjectData *copy = item->clone(0))
                copies.append(copy);
    // From here on the passed list is not read again, as it may be the one being emptied. The new
    // clones then pass to m_items; the local list only drops its pointers.
    clearItems();
    if (!m_items)
        m_items = new QGMTMObjectDataList;
    *m_items = copies;
}

// Keeps the empty list object for reuse, so items() gives an empty list afterwards and not null.
void QGMTMResourceData::clearItems()
{
    if (!m_items)
        return;
    qDeleteAll(*m_items);
    m_items->clear();
}

QString QGMTMResourceData::formatDuration(qint64 microseconds)
{
    // Fractions are cut, not rounded: 3661500000 gives 3661500 ms, 3661 s, 61 min and 1 h, shown
    // as 01:01:01. Hours do not wrap at 24.
    const quint64 ms = quint64(std::trunc(double(quint64(microseconds)) / 1000.0));
    const quint64 s = ms / 1000;
    const quint64 m = s / 60;
    const quint64 h = m / 60;
    return QStringLiteral("%1:%2:%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

int QGMTMResourceData::chooseLayer(const QGMTMElementImageList &layers, const QSize &canvas)
{
    const double target = canvas.height() != 0 ? double(canvas.width()) / double(canvas.height()) : 0.0;
    int chosen = -1;
    double best = 0.0;
    for (int i = 0; i < layers.size(); ++i) {
        const QGMTMElementImage &layer = layers.at(i);
        // A layer without a size gets -1. On a 1920x1080 canvas (1.78) it is 2.78 away, while a
        // 4:3 layer is only 0.44 away.
        const double ratio = (layer.width == 0 || layer.height == 0) ? -1.0 : double(layer.width) / layer.height;
        const double difference = std::fabs(ratio - target);
        if (chosen < 0 || difference <= best) {
            chosen = i;
            best = difference;
        }
    }
    return chosen;
}

// The descriptor must not be null; it is read at once and then kept as a plain pointer.
void QGMTMResourceData::fillFromDescriptor(QGMTMBaseResources *descriptor)
{
    m_name = descriptor->title();
    m_thumbnail = descriptor->thumbnailPath();
    m_descriptor = descriptor;
}

// Lengths, trim values, frame rate and children are not copied, so a clone that needs them has to
// set them itself.
void QGMTMResourceData::copyCommonTo(QGMTMResourceData &target) const
{
    target.m_startRatio = m_startRatio;
    target.m_durationRatio = m_durationRatio;
    target.m_custom = m_custom;
    target.setCompanion(m_companion);
    target.m_name = m_name;
    target.m_thumbnail = m_thumbnail;
    target.m_descriptor = m_descriptor;
}

vl_handle QGMTMResourceData::openSource(int mode, const QByteArray &bytes, const QString &path, bool setFlag)
{
    vl_handle player = vlPlayerCreate(mode);
    if (!player)
        return nullptr;
    bool opened = false;
    // Bytes take precedence: if they fail to open, the path is not tried. The stream is released
    // whether or not the open succeeds, so the caller has only the player to close.
    if (!bytes.isEmpty()) {
        vl_handle memory = vlStreamOpenMemory(bytes.constData(), bytes.size(), 0);
        opened = memory && vlPlayerOpenStream(player, memory, 0, 0, nullptr, 0) != 0;
        if (memory)
            vlStreamRelease(memory);
    } else if (vl_handle stream = path.isEmpty() ? nullptr : openMediaStream(path)) {
        opened = vlPlayerOpenStream(player, stream, 0, 0, nullptr, 0) != 0;
        vlStreamRelease(stream);
    }
    if (!opened) {
        vlPlayerRelease(player);
        return nullptr;
    }
    if (setFlag)
        vlCompSetFlags(player, 0x2000000);
    return player;
}

void QGMTMResourceData::closeSource(vl_handle handle)
{
    if (!handle)
        return;
    vlPlayerClose(handle);
    vlPlayerRelease(handle);
}
