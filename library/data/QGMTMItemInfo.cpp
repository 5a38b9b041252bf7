/*
 * Creates working instances from the descriptors of installed items. Each createData allocates the
 * matching data class, lets fillFromDescriptor take the common part and then copies the fields of
 * its kind; the caller receives the new object.
 */
#include "library/data/QGMTMItemInfo.h"

#include "library/data/QGMTMItemData.h"

QGMTMIObjectData *QGMTMBackgroundInfo::createData()
{
    auto *data = new QGMTMBackgroundData;
    data->fillFromDescriptor(this);
    data->imagePath = imagePath;
    data->imageData = imageData;
    data->width = quint32(width);
    data->height = quint32(height);
    data->scale = scale;
    data->kind = kind;
    // The unset colour -1 becomes 0xffffffff, the instance's own default.
    data->colour = quint32(colour);
    return data;
}

// Takes a reference to the base class, so the plain and the animated element share one copying
// routine.
void QGMTMElementInfo::fillElement(QGMTMElementData &data)
{
    data.fillFromDescriptor(this);
    data.imagePath = imagePath;
    data.imageData = imageData;
    data.width = quint32(width);
    data.height = quint32(height);
    data.scale = scale;
    data.mixMode = mixMode;
    data.elementDuration = qint64(duration());
}

QGMTMIObjectData *QGMTMElementInfo::createData()
{
    auto *data = new QGMTMElementData;
    fillElement(*data);
    return data;
}

QGMTMIObjectData *QGMTMFilterInfo::createData()
{
    auto *data = new QGMTMFilterData;
    data->fillFromDescriptor(this);
    data->layers = layers;
    // QGMTMFilterData::readVideoSetting reports this base length.
    data->setDuration(qint64(duration()));
    return data;
}

QGMTMIObjectData *QGMTMRahmenInfo::createData()
{
    auto *data = new QGMTMRahmenData;
    data->fillFromDescriptor(this);
    data->layers = layers;
    return data;
}
