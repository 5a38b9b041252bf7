#include "project/QMediaFileCheck.h"

#include "platform/vidloom/vidloom.h"
#include "player/MediaStreamHelpers.h"

#include <QFile>

#include <sys/stat.h>

MediaFileState mediaFileState(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return MediaFileState::Missing;
    if (!S_ISREG(st.st_mode) || st.st_size == 0)
        return MediaFileState::Unreadable;
    bool readable = false;
    if (vl_handle probe = vlInfoCreate(-1)) {
        if (vl_handle stream = openMediaStream(path)) {
            readable = vlInfoOpenStream(probe, stream) != 0;
            vlStreamRelease(stream);
        }
        vlInfoRelease(probe);
    }
    return readable ? MediaFileState::Readable : MediaFileState::Unreadable;
}

MediaFileState QMediaFileChecker::state(const QString &path)
{
    const auto found = m_known.constFind(path);
    if (found != m_known.constEnd())
        return *found;
    const MediaFileState s = mediaFileState(path);
    m_known.insert(path, s);
    return s;
}
