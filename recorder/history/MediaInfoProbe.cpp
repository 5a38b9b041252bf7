/*
 * Holds one engine handle for the life of the object; the queries give empty or zero results
 * unless the constructor opened the file. Texts and pictures are copied into byte arrays, so they
 * outlive the probe.
 */
#include "recorder/history/MediaInfoProbe.h"

MediaInfoProbe::MediaInfoProbe(const QString &path)
{
    m_info = vlInfoCreate(-1);                                                  // entry 545
    // The handle is kept even when opening fails, so the destructor goes by m_info and not by
    // m_open.
    m_open = m_info && !path.isEmpty() && vlInfoOpenFile(m_info, path.toUtf8().constData()) != 0; // entry 745
}

MediaInfoProbe::~MediaInfoProbe()
{
    if (m_info) {
        vlInfoClose(m_info);   // entry 19
        vlInfoRelease(m_info); // entry 381
    }
}

QByteArray MediaInfoProbe::metadata(const char *key) const
{
    // A cover is binary data behind a handle of its own, so it is read through coverBytes() and
    // refused here.
    if (!m_open || !key || qstrcmp(key, "cover_image") == 0)
        return {};
    return QByteArray(vlInfoMetadata(m_info, key)); // entry 454; null gives an empty text
}

qint64 MediaInfoProbe::duration() const
{
    return m_open ? vlInfoDuration(m_info) : 0; // entry 1208
}

QByteArray MediaInfoProbe::coverBytes() const
{
    if (!m_open)
        return {};
    vl_handle cover = vlInfoCover(m_info); // entry 454 "cover_image"
    if (!cover)
        return {};
    const int size = vlCoverSize(cover);    // entry 1195
    const void *data = vlCoverData(cover);  // entry 677
    return data && size > 0 ? QByteArray(static_cast<const char *>(data), size) : QByteArray();
}

QByteArray MediaInfoProbe::stillPictureBytes() const
{
    if (!m_open)
        return {};
    vl_handle picture = vlInfoStillPicture(m_info, 0, 1, 0, 0, 0); // entry 165: encoded, first picture
    if (!picture)
        return {};
    const int size = vlPictureSize(picture); // entry 852
    const void *data = vlPictureData(picture);
    // Copied before the release below, since data points into the picture.
    QByteArray bytes = data && size > 0 ? QByteArray(static_cast<const char *>(data), size) : QByteArray();
    vlInfoReleasePicture(m_info, picture); // entry 56
    return bytes;
}
