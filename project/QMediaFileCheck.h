#pragma once

// Whether the media file a clip plays can be played: there, a plain file, and opened by the engine; and whether
// it is still the file the project knows (its length and picture size, and for a running editor the file itself).

#include <QHash>
#include <QString>
#include <QStringList>

class QBaseMediaInfo;
class QGMTMIObjectData;
struct QVideoSettingData;

// The clip property that marks a clip whose media file is missing or cannot be read.
#define GMTL_MEDIA_OFFLINE_KEY "GMTL_MEDIA_OFFLINE_KEY"

enum class MediaFileState { Readable, Missing, Unreadable };

// The state of one file now. A path that names no plain file (a folder, a FIFO, a device) is unreadable: the
// engine is never asked to open it.
MediaFileState mediaFileState(const QString &path);

// Length (µs), picture size and byte size of a media file; 0 where it has none or nothing is known.
struct MediaFacts
{
    qint64 duration = 0;
    qint64 size = 0;
    int width = 0;
    int height = 0;
    int aspectX = 0;
    int aspectY = 0;
};

// Which file stands at a path: two readings of one path are the same file when all of these agree. A file
// written in place keeps its device and inode but not its change time.
struct MediaFileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modified = 0; // ns
    qint64 changed = 0;  // ns
    bool operator==(const MediaFileIdentity &o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified == o.modified
               && changed == o.changed;
    }
    bool operator!=(const MediaFileIdentity &o) const { return !(*this == o); }
};

// False when the path names no file.
bool mediaFileIdentity(const QString &path, MediaFileIdentity &out);

// The identity of each media file as this program last read it; shared by every project the program opens.
namespace mediaidentity {
void remember(const QString &path, const MediaFileIdentity &identity);
// False when the program has not read that file.
bool known(const QString &path, MediaFileIdentity &out);
// Remembers the file as it is now.
void rememberNow(const QString &path);
} // namespace mediaidentity

// What a library resource of a user's media file says about it (nothing for other kinds).
bool knownMediaFacts(const QGMTMIObjectData *resource, MediaFacts &out);
// A resource of a user's media file made to describe the file as it is now, as an import would: length, picture
// size and aspect; a play window past the new end is cut, the crop of another picture size and the engine's stored
// description are dropped.
void adoptMediaFacts(QGMTMIObjectData *resource, const MediaFacts &now);

// A picture placed as in `fresh` (place, size, crop): the rest of its settings stay.
void takeFreshPlacement(QVideoSettingData &video, const QVideoSettingData &fresh);
// The same for both copies of a description's picture.
void keepFreshPlacement(QBaseMediaInfo &info, const QVideoSettingData &fresh);

// What differs between the facts known and those found, in words ("length 10 s → 6 s", "picture 1280x720 →
// 720x1280", "size 1048576 → 917504 bytes"); empty when nothing that matters does.
QStringList mediaFactChanges(const MediaFacts &known, const MediaFacts &now);

// One file as checked now: its state, its facts when readable, and whether another file (or other bytes) stands
// at its path since the program read it.
struct MediaFileCheck
{
    MediaFileState state = MediaFileState::Missing;
    MediaFacts now;
    bool replaced = false;    // another file at the path since it was read
    bool overwritten = false; // the same file, written since it was read
};

// The same, each path asked once: a project names one file from many clips. Reading a file makes it the one the
// program knows.
class QMediaFileChecker
{
public:
    MediaFileState state(const QString &path);
    const MediaFileCheck &check(const QString &path);
    // The words that tell the user how a clip's file changed: the facts the clip's resource knows against the
    // file's now, and whether it was replaced; empty when unchanged. sourceEnd is where in the file the clip's
    // use ends and length how long the clip plays (µs), 0 when not known.
    QStringList changes(const QString &path, const MediaFacts &known, qint64 sourceEnd = 0, qint64 length = 0);

private:
    QHash<QString, MediaFileCheck> m_known;
};
