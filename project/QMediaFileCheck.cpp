/*
 * Tells whether a media file can be played and whether it is still the file a project knows. A
 * path is tested with stat, then probed by the engine, and the facts found are compared with the
 * known ones to make words for the user. QMediaFileChecker keeps its answers per path, while a
 * process-wide table behind a mutex holds the identity a file had when last read. A check compares
 * with that table before updating it, so the first checker to look sees the change. Other
 * functions bring a resource or a clip's placement in line with a new file.
 */
#include "project/QMediaFileCheck.h"

#include "engine/records/QBaseMediaInfo.h"
#include "library/data/QGMTMMediaData.h"
#include "platform/vidloom/vidloom.h"
#include "player/MediaStreamHelpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>

#include <sys/stat.h>

namespace {

// Lengths that differ by less than this are the same file's, read by two probes.
constexpr qint64 kLengthSlack = 100000;

QString tr(const char *text) { return QCoreApplication::translate("QMediaFileCheck", text); }

// Tenths of a second, as the user reads a length: "10 s", "6.4 s".
QString seconds(qint64 us)
{
    QString text = QString::number(us / 1000000.0, 'f', 1);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text + QStringLiteral(" s");
}

// Hundredths, for a part of a clip: "4 s", "1.77 s".
QString hundredths(qint64 us)
{
    QString text = QString::number(us / 1000000.0, 'f', 2);
    // The dot ends the loop, so "10.00" becomes "10." and then "10", not "1"; "1.50" becomes
    // "1.5".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text + QStringLiteral(" s");
}

// Probes the file now: readable, and its facts.
bool probeFile(const QString &path, MediaFacts &facts)
{
    // facts is written just for a readable file, and its picture fields just when the file has
    // video of its own, so what is not found keeps the caller's value. The probe is released on
    // both outcomes, after the last query.
    bool readable = false;
    if (vl_handle probe = vlInfoCreate(-1)) {
        if (vl_handle stream = openMediaStream(path)) {
            readable = vlInfoOpenStream(probe, stream) != 0;
            vlStreamRelease(stream);
        }
        if (readable) {
            if (vlInfoHasOwnVideo(probe)) {
                facts.width = vlInfoWidth(probe);
                facts.height = vlInfoHeight(probe);
                facts.aspectX = vlInfoAspectX(probe);
                facts.aspectY = vlInfoAspectY(probe);
            }
            facts.duration = qMax<qint64>(0, vlInfoDuration(probe));
            vlInfoQueriesDone(probe);
        }
        vlInfoRelease(probe);
    }
    return readable;
}

struct Identities
{
    QMutex lock;
    QHash<QString, MediaFileIdentity> byPath;
};

// Never deleted, so a reading thread still running at exit cannot meet a destroyed mutex or table.
Identities &identities()
{
    static Identities *all = new Identities; // asked from reading threads until the end
    return *all;
}

} // namespace

MediaFileState mediaFileState(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return MediaFileState::Missing;
    // An empty file is turned away without a probe. stat follows links, so a link to a plain file
    // is judged by its target.
    if (!S_ISREG(st.st_mode) || st.st_size == 0)
        return MediaFileState::Unreadable;
    MediaFacts ignored;
    return probeFile(path, ignored) ? MediaFileState::Readable : MediaFileState::Unreadable;
}

bool mediaFileIdentity(const QString &path, MediaFileIdentity &out)
{
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    out.device = quint64(st.st_dev);
    out.inode = quint64(st.st_ino);
    out.size = qint64(st.st_size);
    // The seconds are widened before the multiplication, so 2 s and 5 ns give 2000000005 and no
    // narrower type can overflow.
    out.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return true;
}

namespace mediaidentity {

void remember(const QString &path, const MediaFileIdentity &identity)
{
    Identities &all = identities();
    QMutexLocker hold(&all.lock);
    all.byPath.insert(path, identity);
}

bool known(const QString &path, MediaFileIdentity &out)
{
    Identities &all = identities();
    QMutexLocker hold(&all.lock);
    const auto found = all.byPath.constFind(path);
    if (found == all.byPath.constEnd())
        return false;
    out = *found;
    return true;
}

void rememberNow(const QString &path)
{
    MediaFileIdentity now;
    if (mediaFileIdentity(path, now))
        remember(path, now);
}

} // namespace mediaidentity

bool knownMediaFacts(const QGMTMIObjectData *resource, MediaFacts &out)
{
    // Reset first, so a resource of another kind leaves no old facts behind. The byte size is not
    // filled here and stays 0, which mediaFactChanges takes as unknown.
    out = MediaFacts();
    if (auto *visual = dynamic_cast<const QGMTMVisualMediaData *>(resource)) {
        out.width = int(visual->width());
        out.height = int(visual->height());
        out.aspectX = int(visual->aspectRatioX());
        out.aspectY = int(visual->aspectRatioY());
        // A still picture has no length of its own.
        if (!dynamic_cast<const QGMTMPictureData *>(resource))
            out.duration = visual->duration();
        return true;
    }
    if (auto *audio = dynamic_cast<const QGMTMAudioData *>(resource)) {
        out.duration = audio->duration();
        return true;
    }
    return false;
}

void adoptMediaFacts(QGMTMIObjectData *resource, const MediaFacts &now)
{
    auto *media = dynamic_cast<QGMTMMediaData *>(resource);
    if (!media)
        return;
    media->setImageData(QByteArray());
    const bool picture = dynamic_cast<QGMTMPictureData *>(resource) != nullptr;
    // With a new length of 6 s, a window starting at 7 s is reset to 0 and 0, and one of 6 s
    // starting at 2 s is cut to 4 s. A trim length of 0 stays 0, and an unknown new length changes
    // neither length nor window.
    if (!picture && now.duration > 0) {
        media->setDuration(now.duration);
        if (media->trimStartTime() >= now.duration) {
            media->setTrimStartTime(0);
            media->setTrimLength(0);
        } else if (media->trimLength() > 0 && media->trimStartTime() + media->trimLength() > now.duration) {
            media->setTrimLength(now.duration - media->trimStartTime());
        }
    }
    if (auto *visual = dynamic_cast<QGMTMVisualMediaData *>(resource)) {
        if (now.width <= 0 || now.height <= 0)
            return;
        // Compared before setSize below, which would make the sizes equal and so keep the old
        // crop.
        if (int(visual->width()) != now.width || int(visual->height()) != now.height) {
            // A crop chosen on another picture cuts the wrong part of this one; turns and mirrors still apply.
            QGMTMCropSetting crop = visual->cropSetting();
            const QGMTMCropSetting whole;
            crop.crop_left = whole.crop_left;
            crop.crop_top = whole.crop_top;
            crop.crop_width = whole.crop_width;
            crop.crop_height = whole.crop_height;
            visual->setCropSetting(crop);
        }
        visual->setSize(quint32(now.width), quint32(now.height));
        visual->setAspectRatio(quint32(qMax(0, now.aspectX)), quint32(qMax(0, now.aspectY)));
    }
}

void takeFreshPlacement(QVideoSettingData &v, const QVideoSettingData &fresh)
{
    v.xpos = fresh.xpos;
    v.ypos = fresh.ypos;
    v.width = fresh.width;
    v.height = fresh.height;
    for (int i = 0; i < 6; ++i)
        v.extra[i] = fresh.extra[i];
    v.crop_float = fresh.crop_float;
    v.cropf_left = fresh.cropf_left;
    v.cropf_top = fresh.cropf_top;
    v.cropf_width = fresh.cropf_width;
    v.cropf_height = fresh.cropf_height;
    // The engine's description of the old file would size the new one's pictures.
    v.setMediaInfo(fresh.media_info);
}

void keepFreshPlacement(QBaseMediaInfo &info, const QVideoSettingData &fresh)
{
    for (const bool secondary : {false, true}) {
        QVideoSettingData v;
        // The work is done on a local record, so setVideoData is needed to bring the change back.
        // A copy the description lacks is skipped, not created.
        if (!info.hasVideoData(secondary) || !info.videoData(v, secondary))
            continue;
        takeFreshPlacement(v, fresh);
        info.setVideoData(v, secondary);
    }
}

QStringList mediaFactChanges(const MediaFacts &known, const MediaFacts &now)
{
    QStringList changes;
    // 10 s against 10.05 s says nothing, 10 s against 6 s does. A length unknown on either side is
    // not a change.
    if (known.duration > 0 && now.duration > 0 && qAbs(known.duration - now.duration) >= kLengthSlack)
        changes << tr("length %1 → %2").arg(seconds(known.duration), seconds(now.duration));
    if (known.width > 0 && known.height > 0 && (known.width != now.width || known.height != now.height)) {
        if (now.width > 0 && now.height > 0)
            changes << tr("picture %1x%2 → %3x%4").arg(known.width).arg(known.height).arg(now.width).arg(now.height);
        else
            changes << tr("picture %1x%2 → none").arg(known.width).arg(known.height);
    }
    if (known.size > 0 && now.size > 0 && known.size != now.size)
        changes << tr("size %1 → %2 bytes").arg(known.size).arg(now.size);
    return changes;
}

MediaFileState QMediaFileChecker::state(const QString &path) { return check(path).state; }

const MediaFileCheck &QMediaFileChecker::check(const QString &path)
{
    // A path asked before gets its first answer again for the life of this checker, even if the
    // file has changed since.
    const auto found = m_known.constFind(path);
    if (found != m_known.constEnd())
        return *found;
    MediaFileCheck c;
    MediaFileIdentity now;
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        c.state = MediaFileState::Missing;
    else if (!S_ISREG(st.st_mode) || st.st_size == 0)
        c.state = MediaFileState::Unreadable;
    else
        c.state = probeFile(path, c.now) ? MediaFileState::Readable : MediaFileState::Unreadable;
    if (c.state == MediaFileState::Readable)
        c.now.size = qint64(st.st_size);
    if (c.state != MediaFileState::Missing && mediaFileIdentity(path, now)) {
        MediaFileIdentity before;
        if (mediaidentity::known(path, before) && before != now) {
            // Renaming a new file over the old one changes the inode and counts as replaced.
            // Writing into the old one keeps device and inode but changes size or times, so it
            // counts as overwritten. A path not known before sets neither.
            c.replaced = before.device != now.device || before.inode != now.inode;
            c.overwritten = !c.replaced;
        }
        // Must follow the comparison, or before would equal now and the change would be lost.
        mediaidentity::remember(path, now);
    }
    return *m_known.insert(path, c);
}

QStringList QMediaFileChecker::changes(const QString &path, const MediaFacts &known, qint64 sourceEnd,
                                       qint64 length)
{
    const MediaFileCheck &c = check(path);
    if (c.state != MediaFileState::Readable)
        return {};
    QStringList list = mediaFactChanges(known, c.now);
    // Without a change there is nothing to tell, even when the clip runs past the file's end.
    if (list.isEmpty() && !c.replaced && !c.overwritten)
        return list;
    // The part of the clip past the file's new end: never more than the clip itself.
    qint64 past = sourceEnd > 0 && c.now.duration > 0 ? sourceEnd - c.now.duration : 0;
    // A use ending at 10 s in a file now 6 s long leaves 4 s; a clip that plays for 3 s lowers
    // that to 3 s. A use ending inside the file gives a negative value and so no words.
    if (length > 0)
        past = qMin(past, length);
    if (past >= kLengthSlack)
        list << (known.width > 0 ? tr("its last %1 hold the file's last picture, silent")
                                 : tr("its last %1 are silent"))
                    .arg(hundredths(past));
    if (c.replaced)
        list << tr("file replaced since it was read");
    else if (c.overwritten)
        list << tr("file overwritten since it was read");
    return list;
}
