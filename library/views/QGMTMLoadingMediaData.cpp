/*
 * Probes media files on the import thread and turns each into a video, picture or audio
 * descriptor, or into null when it cannot be imported. The engine opens the file through a stream,
 * and its answers about tracks and duration choose the descriptor type. The processing flag is up
 * only during that open, which is how StopTraversalThread knows whether it has to abort the engine
 * as well as stop the thread. For a refused file, rejectedText supplies the text, with the reason
 * when the picture is too large.
 */
#include "library/views/QGMTMLoadingMediaData.h"

#include "library/data/QGMTMMediaInfo.h"
#include "library/views/QGMTMThumbnailFile.h"
#include "project/QMediaFileCheck.h"
#include "platform/vidloom/vidloom.h"
#include "player/MediaStreamHelpers.h"
#include "widgets/QGMHelpers.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSize>

#include <limits>
#include <memory>

#include <sys/stat.h>

namespace {

// MM is the month and mm the minute; without an AM/PM marker hh runs from 00 to 23.
const char *const kTimeFormat = "yyyy-MM-dd hh:mm:ss";

// Building a std::string from a null pointer is undefined, so a missing engine text becomes an
// empty string.
std::string engineText(const char *text)
{
    return text ? std::string(text) : std::string();
}

// Releases the info object on every way out of the probe.
struct InfoGuard
{
    vl_handle info;
    ~InfoGuard() { vlInfoRelease(info); }
};

} // namespace

// The demuxer reports a whole family of formats, and the major brand picks one of it: the mov
// family with brand "3gp5" gives "3gp", with "isom" it gives "mp4".
std::string containerNameFor(const std::string &formatList, const std::string &majorBrand)
{
    if (formatList == "mov,mp4,m4a,3gp,3g2,mj2") {
        // Brands are four characters padded with spaces, so the two trailing spaces are part of
        // the comparison.
        if (majorBrand == "qt  ")
            return "mov";
        if (majorBrand == "f4v ")
            return "f4v";
        // Only the first three characters count, which covers "3gp4" and "3gp5" alike; an empty
        // brand simply does not match.
        if (majorBrand.compare(0, 3, "3gp") == 0)
            return "3gp";
        if (majorBrand.compare(0, 3, "3g2") == 0)
            return "3g2";
        return "mp4";
    }
    if (formatList == "matroska,webm") {
        if (majorBrand == "matroska" || majorBrand == "webm")
            return majorBrand;
        return "mp4";
    }
    if (formatList == "DVD")
        return "vob";
    if (formatList == "Bluray")
        return "mpegts";
    if (formatList == "ACD")
        return "wav";
    return formatList;
}

QGMTMLoadingMediaData::QGMTMLoadingMediaData(QObject *parent)
    : QGMTMBaseLoadingData(parent)
{
}

void QGMTMLoadingMediaData::StopTraversalThread()
{
    if (!isRunning())
        return;
    const bool aborted = isProcessing();
    // The stop first: an open the abort ends must find it set, or the thread goes on to the next file, whose open
    // the abort fails too, and that file is told as one that could not be imported.
    QGMTMBaseLoadingData::StopTraversalThread();
    if (aborted)
        vlEngineSetAbort(1);
    // The abort stays set until the thread has ended and is cleared only then, so that later opens
    // can succeed.
    wait();
    if (aborted)
        vlEngineSetAbort(0);
}

void *QGMTMLoadingMediaData::processFile(const QString &path, int, int)
{
    // The pointer becomes void * from QGMTMIResources *, so a receiver must cast it back to that
    // type before going to a derived one.
    return probeMediaFile(path);
}

QString QGMTMLoadingMediaData::rejectedText(const QString &path)
{
    // The engine's decoders refuse a picture of more pixels than they can address; its header still tells its size.
    // Only a regular file is read for it: a FIFO would hold the import.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return path;
    const QSize size = QImageReader(path).size();
    // The limit is 268435455, compared after adding 128 to each side: 16000 x 16000 gives
    // 260112384 and passes, 16384 x 16384 gives 272646144 and is too large. The 64-bit product
    // cannot overflow as an int one would.
    const qint64 limit = std::numeric_limits<int>::max() / 8;
    if (size.isValid() && (qint64(size.width()) + 128) * (qint64(size.height()) + 128) >= limit)
        return tr("%1 (the picture is too large to import: %2 x %3 pixels)")
            .arg(path, QString::number(size.width()), QString::number(size.height()));
    return path;
}

QGMTMIResources *QGMTMLoadingMediaData::probeMediaFile(const QString &rawPath)
{
    QString path = rawPath;
    // The file name is later cut at the last forward slash, so backslashes have to be converted
    // first.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));

    InfoGuard guard{vlInfoCreate(-1)};
    vl_handle info = guard.info;
    if (!info)
        return nullptr;
    // Which file was read: a project later tells the user when another one stands at the path.
    MediaFileIdentity identity;
    // The identity is taken before the open but remembered only once the engine has accepted the
    // file.
    const bool identified = mediaFileIdentity(path, identity);
    vl_handle stream = openMediaStream(path);
    if (!stream)
        return nullptr;
    setProcessing(true);
    const int opened = vlInfoOpenStream(info, stream);
    setProcessing(false);
    // Released at once, whether the open succeeded or not, so the returns below need not care for
    // the stream.
    vlStreamRelease(stream);
    if (!opened)
        return nullptr;
    if (identified)
        mediaidentity::remember(path, identity);

    // A cover picture in a song is no video: the song stays audio.
    const bool hasVideo = vlInfoHasOwnVideo(info) != 0;
    const bool hasAudio = vlInfoHasAudio(info) != 0;
    vlInfoQueriesDone(info);
    if (!hasVideo && !hasAudio)
        return nullptr;

    // fromUtf8 turns a null pointer into an empty string, so a missing brand and an empty one both
    // fall back to the format name.
    QString brand = QString::fromUtf8(vlInfoMetadata(info, "major_brand"));
    if (brand.isEmpty())
        brand = QString::fromUtf8(vlInfoFormatName(info));
    brand = brand.toLower();
    // Audible books: protected, never importable.
    if (brand == QLatin1String("aa") || brand == QLatin1String("aax "))
        return nullptr;

    // The brand is read afresh here because the copy above was lower-cased and may hold the format
    // name instead.
    const std::string container = containerNameFor(engineText(vlInfoMetadata(info, "ffmpeg_format")),
                                                   engineText(vlInfoMetadata(info, "major_brand")));
    const QString containerText = QString::fromStdString(container);

    // Without a slash lastIndexOf gives -1, and mid(0) keeps the whole path as the name.
    const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // The last dot divides the name: "clip.final.mp4" gives "clip.final" and "mp4".
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1);
    const QString baseName = dot < 0 ? fileName : fileName.left(dot);

    qint64 duration = vlInfoDuration(info);
    const QString kindName = containerText.isEmpty() ? brand : containerText;
    // These kinds take their duration from a separate reading of the file; it decides below
    // between video and picture.
    if (kindName == QLatin1String("gif") || kindName == QLatin1String("apng") || kindName == QLatin1String("webp"))
        duration = animatedImageDuration(path.toUtf8().constData());

    const int width = vlInfoWidth(info);
    const int height = vlInfoHeight(info);

    QString thumbnail = thumbnailCachePath(path);
    const bool thumbnailMade = createThumbnailFile(thumbnail, path, true);

    QGMTMMediaBaseInfo *descriptor = nullptr;
    // A picture is a file with video and a duration of 0, so a GIF whose measured duration is 0
    // becomes a picture and an animated one a video.
    if (hasVideo && duration != 0) {
        auto *video = new QGMTMVideoInfo;
        video->width = quint32(width);
        video->height = quint32(height);
        video->aspectRatioX = quint32(vlInfoAspectX(info));
        video->aspectRatioY = quint32(vlInfoAspectY(info));
        video->setDuration(quint64(duration));
        video->onlyVideo = !hasAudio;
        video->videoCodec = QString::fromUtf8(vlInfoVideoCodecName(info));
        video->videoBitRate = quint32(vlInfoVideoBitRate(info));
        video->setVideoFrameRate(vlInfoFrameRateNum(info), vlInfoFrameRateDen(info));
        video->audioCodec = QString::fromUtf8(vlInfoAudioCodecName(info));
        video->audioBitRate = quint32(vlInfoAudioBitRate(info));
        video->audioSampleRate = quint32(vlInfoSampleRate(info));
        video->audioChannel = quint32(vlInfoChannels(info));
        descriptor = video;
    } else if (hasVideo) {
        auto *picture = new QGMTMPictureInfo;
        picture->width = quint32(width);
        picture->height = quint32(height);
        picture->setVideoFrameRate(vlInfoFrameRateNum(info), vlInfoFrameRateDen(info));
        descriptor = picture;
    } else {
        auto *audio = new QGMTMAudioInfo;
        // A negative duration would turn into a huge number in the unsigned cast, so it is raised
        // to 0.
        audio->setDuration(quint64(qMax<qint64>(duration, 0)));
        audio->audioCodec = QString::fromUtf8(vlInfoAudioCodecName(info));
        audio->audioBitRate = quint32(vlInfoAudioBitRate(info));
        audio->audioSampleRate = quint32(vlInfoSampleRate(info));
        audio->audioChannel = quint32(vlInfoChannels(info));
        // Only audio falls back to a stock image; a video or picture keeps the cache path even
        // when no thumbnail was made.
        if (!thumbnailMade)
            thumbnail = appFilePath(QStringLiteral("/image/library/audioThumbnail.png"));
        descriptor = audio;
    }

    const QFileInfo file(path);
    // Not every file system records a creation time; the last modification stands in for it.
    QDateTime created = file.birthTime();
    if (!created.isValid())
        created = file.lastModified();
    descriptor->setTitle(baseName);
    descriptor->toolTipText = baseName;
    descriptor->fileFormat = kindName;
    descriptor->filePath = path;
    descriptor->setThumbnailPath(thumbnail);
    descriptor->fileExtName = extension;
    descriptor->fileSize = file.size();
    descriptor->createTime = tr("%1").arg(created.toString(QLatin1String(kTimeFormat)));
    descriptor->addTime = QDateTime::currentDateTime().toString(QLatin1String(kTimeFormat));
    return descriptor;
}
