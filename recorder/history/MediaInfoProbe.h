// One media file as the engine describes it, for the history and its conversions.
//
// The probe creates an engine information handle, opens the file and answers queries; it closes
// and releases the handle when it goes, whatever happened. Use it on the GUI thread.
#pragma once

#include "platform/vidloom/vidloom.h"

#include <QByteArray>
#include <QString>

class MediaInfoProbe
{
public:
    explicit MediaInfoProbe(const QString &path);
    ~MediaInfoProbe();
    MediaInfoProbe(const MediaInfoProbe &) = delete;
    MediaInfoProbe &operator=(const MediaInfoProbe &) = delete;

    bool isOpen() const { return m_open; }
    // A metadata value as UTF-8 ("ffmpeg_format", "major_brand", tag keys); empty when absent.
    QByteArray metadata(const char *key) const;
    // Duration in microseconds; 0 when the file is not open.
    qint64 duration() const;
    // The encoded bytes of the attached cover picture; empty without one.
    QByteArray coverBytes() const;
    // An encoded still picture of the video's start; empty when there is none.
    QByteArray stillPictureBytes() const;

private:
    vl_handle m_info = nullptr;
    bool m_open = false;
};
