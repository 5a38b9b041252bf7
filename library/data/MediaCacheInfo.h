#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QList>
#include <QString>

// What the media bin knows of one imported file, kept in the project ("MediaInfos" inside the library's element)
// so that opening the project needs no new probe. The resources path is the key of an entry.
struct MediaCacheInfo
{
    int mediaType = 0; // 257 audio, 258 picture, 260 video
    QString resourcesPath;
    QString fileName;
    QString thumbnail;
    QString toolTipText;
    QString fileExtName;
    QString fileFormat;
    QString videoCodec;
    quint32 videoBitRate = 0;
    quint32 videoFrameRate = 0;
    QString audioCodec;
    quint32 audioBitRate = 0;
    quint32 audioSampleRate = 0;
    quint32 audioChannel = 0;
    quint32 exposureTime = 0;
    quint32 videoFrameRateScale = 0;
    quint64 fileSize = 0;
    qint64 duration = 0; // microseconds
    qint64 trimStartTime = 0;
    qint64 trimLength = 0;
    QString createTime;
    QString addTime;
    quint32 width = 0;
    quint32 height = 0;
    quint32 aspectRatioY = 0;
    quint32 aspectRatioX = 0;
    bool onlyVideo = false;

    void clear() { *this = MediaCacheInfo(); }
};

// Appends a "MediaInfos" element to parent and writes every item into it in order.
void writeMediaInfos(QDomDocument &doc, QDomNode parent, const QList<MediaCacheInfo> &items);
// One item: an entry with the same path takes the item's non-default members; an empty path writes nothing.
void writeMediaCacheEntry(QDomDocument &doc, QDomNode mediaInfos, const MediaCacheInfo &item);
// The entries of the first "MediaInfos" child of parent; empty when there is none.
QList<MediaCacheInfo> readMediaInfos(QDomNode parent);
QList<MediaCacheInfo> readMediaCacheEntries(QDomNode mediaInfos);
void setSortStyle(QDomElement element, int style);
// The "sortstyle" attribute; 0 when missing or not a number.
int sortStyle(QDomElement element);
