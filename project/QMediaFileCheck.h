#pragma once

// Whether the media file a clip plays can be played: there, a plain file, and opened by the engine.

#include <QHash>
#include <QString>

// The clip property that marks a clip whose media file is missing or cannot be read.
#define GMTL_MEDIA_OFFLINE_KEY "GMTL_MEDIA_OFFLINE_KEY"

enum class MediaFileState { Readable, Missing, Unreadable };

// The state of one file now. A path that names no plain file (a folder, a FIFO, a device) is unreadable: the
// engine is never asked to open it.
MediaFileState mediaFileState(const QString &path);

// The same, each path asked once: a project names one file from many clips.
class QMediaFileChecker
{
public:
    MediaFileState state(const QString &path);

private:
    QHash<QString, MediaFileState> m_known;
};
