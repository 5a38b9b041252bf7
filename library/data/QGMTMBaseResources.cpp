/*
 * Copies a descriptor's title and thumbnail path into display info and formats its microsecond
 * length, with the member durationText passing its stored length to the static one.
 */
#include "library/data/QGMTMBaseResources.h"

#include "library/data/QGMTMResourceData.h"

void QGMTMBaseResources::displayInfo(QGMTMDisplayInfo &info) const
{
    info.name = m_title;
    info.thumbnailPath = m_thumbnailPath;
}

QString QGMTMBaseResources::durationText() const
{
    return durationText(m_duration);
}

QString QGMTMBaseResources::durationText(quint64 microseconds)
{
    if (microseconds == 0)
        return QString();
    // A short sound still shows as one second.
    return QGMTMResourceData::formatDuration(qint64(qMax<quint64>(microseconds, 1000000)));
}
