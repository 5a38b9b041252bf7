/*
 * Bridges files and engine handles to QImages and durations. The path-based readers go through
 * openMediaStream(), which hides the packed header, and then open a container on the resulting
 * stream. Pictures come from the engine as borrowed handles; their rows are copied into a QImage
 * before the handle goes back. Streams, containers and entries opened here are released in the
 * function that opened them, except for streams returned to the caller. Image functions that
 * return a pointer hand over a new object that the caller must delete.
 */
#include "player/MediaStreamHelpers.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <cstring>

namespace {

constexpr qint64 kUnknownTime = VL_TIME_UNKNOWN;

// Raw engine pictures are 32-bit rows stored bottom row first.
QImage imageFromBottomUp(const void *pixels, int width, int height)
{
    // Missing pixels or an empty size give a null image, which the callers test with isNull().
    if (!pixels || width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    const auto *src = static_cast<const uchar *>(pixels);
    // Source rows are taken as tightly packed, four bytes per pixel. The target goes through
    // scanLine(), so QImage may use its own row stride.
    const int row = width * 4;
    // Reverses the row order: with height 3, target row 0 is read from source row 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), src + qsizetype(height - 1 - y) * row, size_t(row));
    return image;
}

// Decodes one picture at time t. The image takes its size from the picture received, not from the
// requested width and height, so the copy matches the buffer.
QImage stillOf(vl_handle info, qint64 t, int width, int height)
{
    vl_handle pic = vlInfoStillPicture(info, t, 1, width, height, 32);
    if (!pic)
        return QImage();
    QImage image = imageFromBottomUp(vlPictureData(pic), vlPictureWidth(pic), vlPictureHeight(pic));
    vlInfoReleasePicture(info, pic);
    return image;
}

// Opens the file's container and runs fn on it when it opened.
template <class Fn>
void withContainer(const char *utf8Path, int mode, Fn fn)
{
    // A null path is treated like a file that cannot be opened: fn does not run, and callers keep
    // the values they started with.
    vl_handle stream = utf8Path ? openMediaStream(QString::fromUtf8(utf8Path), mode) : nullptr;
    if (!stream)
        return;
    vl_handle container = vlInfoCreate(-1);
    if (vlInfoOpenStream(container, stream))
        fn(container);
    // The container reads from the stream, so it is released first.
    vlInfoRelease(container);
    vlStreamRelease(stream);
}

// Hands every entry of the file's container to visit, in order.
template <class Visit>
void forEachEntry(const char *utf8Path, int mode, Visit visit)
{
    withContainer(utf8Path, mode, [&](vl_handle container) {
        // Passing null asks for the first entry.
        vl_handle entry = vlInfoNextEntry(container, nullptr);
        while (entry) {
            visit(entry);
            // The current entry is the argument that finds the next one, so it may be released
            // only after this call.
            vl_handle next = vlInfoNextEntry(container, entry);
            vlEntryRelease(entry);
            entry = next;
        }
    });
}

} // namespace

vl_handle openMediaStream(const QString &path, int mode)
{
    vl_handle stream = vlStreamOpenFile(path.toUtf8().constData(), 0);
    if (!stream)
        return nullptr;
    char head[VL_PACKED_HEADER_SIZE];
    // The magic fills bytes 0 to 7 and the marker bytes 12 to 19. A file shorter than the header
    // fails the length check and counts as a plain one.
    const bool packed = vlStreamRead(stream, head, sizeof head) == VL_PACKED_HEADER_SIZE
                        && std::memcmp(head, VL_PACKED_MAGIC, 8) == 0
                        && std::memcmp(head + 12, VL_PACKED_MARKER, 8) == 0;
    if (!packed) {
        vlStreamSetMode(stream, mode);
        return stream;
    }
    // Byte 8 holds the format version, which the writing overload sets to 1.
    if (head[8] != 1) {
        vlStreamRelease(stream);
        return nullptr;
    }
    vl_handle view = vlStreamOpenView(stream, VL_PACKED_HEADER_SIZE, 0, 0);
    // The file handle is dropped whether or not the view was made, so the caller has just the view
    // to release.
    vlStreamRelease(stream);
    if (view)
        vlStreamSetMode(view, mode);
    return view;
}

vl_handle openMediaStream(const QString &path, int key, bool protect)
{
    vl_handle stream = vlStreamOpenFile(path.toUtf8().constData(), 1);
    if (!stream)
        return nullptr;
    if (!protect) {
        // Key 0 leaves the mode of a new plain stream untouched.
        if (key != 0)
            vlStreamSetMode(stream, key);
        return stream;
    }
    // Zero stands for "no key given", so drawing repeats until the random value is not zero.
    quint32 k = quint32(key);
    while (k == 0)
        k = QRandomGenerator::system()->generate();
    // Zero filling fixes the value of the bytes not set below, such as 9 to 11.
    char head[VL_PACKED_HEADER_SIZE] = {};
    std::memcpy(head, VL_PACKED_MAGIC, 8);
    head[8] = 1;
    std::memcpy(head + 12, VL_PACKED_MARKER, 8);
    // The key takes bytes 20 to 23 in little-endian order, so the file is the same on any host.
    qToLittleEndian(k, head + 20);
    vl_handle view = nullptr;
    // A short write leaves view null, and the caller gets null instead of a stream behind a broken
    // header.
    if (vlStreamWrite(stream, head, sizeof head) == VL_PACKED_HEADER_SIZE)
        view = vlStreamOpenView(stream, VL_PACKED_HEADER_SIZE, 0, 0);
    vlStreamRelease(stream);
    if (view)
        vlStreamSetMode(view, int(k));
    return view;
}

QImage *extractFrameImage(vl_handle player, int width, int height)
{
    vl_handle pic = vlPlayerTakePicture(player, width, height, 288);
    if (!pic)
        return nullptr;
    QImage image = imageFromBottomUp(vlPictureData(pic), vlPictureWidth(pic), vlPictureHeight(pic));
    // The pixels have been copied by now, so the picture can go back to the player even when the
    // image is null.
    vlPlayerReturnPicture(player, pic);
    return image.isNull() ? nullptr : new QImage(image);
}

// Unless frameOnly is set, an embedded cover is tried first. If there is none, or it cannot be
// opened, a picture is decoded from the container itself.
QImage *thumbnailOfContainer(vl_handle container, bool frameOnly, int maxWidth, int maxHeight, double position)
{
    if (!container)
        return nullptr;
    // Read before media may switch to the cover, so the aspect ratio used below is the container's
    // in either case.
    const int w0 = vlInfoWidth(container);
    const int h0 = vlInfoHeight(container);
    vl_handle media = container;
    vl_handle coverContainer = nullptr;

    if (!frameOnly) {
        const QByteArray format = QByteArray(vlInfoFormatName(container));
        if (format == "HEIC") {
            // The metadata index counts from 1: "3" selects item 2. Text that is not a number
            // converts to 0 and leaves the selection alone.
            const int n = QByteArray(vlInfoMetadata(container, "thumbnail_index")).toInt();
            if (n > 0)
                vlInfoSelectItem(container, n - 1);
        }
        if (vl_handle cover = vlInfoCover(container)) {
            const QByteArray bytes(static_cast<const char *>(vlCoverData(cover)), vlCoverSize(cover));
            const int a = vlInfoPictureRotation(container);
            const int b = vlInfoPictureMirror(container);
            // Qt decodes a cover that needs no turning, and it is returned at its own size,
            // ignoring maxWidth and maxHeight. If loading fails, the code goes on to the
            // container's video.
            if (a == 0 && b == 0) {
                QImage image;
                if (image.loadFromData(bytes))
                    return new QImage(image.convertToFormat(QImage::Format_ARGB32));
            } else if (vl_handle memory = vlStreamOpenMemory(bytes.constData(), bytes.size(), 1)) {
                vl_handle probe = vlInfoCreate(-1);
                if (vlInfoOpenStream(probe, memory)) {
                    // The container's orientation is applied only when the cover reports none of
                    // its own; otherwise the picture would be turned twice.
                    if (vlInfoPictureRotation(probe) == 0 && vlInfoPictureMirror(probe) == 0) {
                        vlInfoSetPictureRotation(probe, a);
                        vlInfoSetPictureMirror(probe, b);
                    }
                    coverContainer = probe;
                    media = probe;
                } else {
                    vlInfoRelease(probe);
                }
                vlStreamRelease(memory);
            }
        }
    }

    QImage *result = nullptr;
    if (vlInfoHasVideo(media)) {
        const qint64 d = vlInfoDuration(media);
        int width = 0, height = 0;
        if (!frameOnly && w0 > 0 && h0 > 0 && maxWidth > 0 && maxHeight > 0) {
            // Fits the picture into the box with its aspect ratio kept. For 1920 x 1080 in 320 x
            // 320, 614400 > 345600, so width is 320 and height 320 * 1080 / 1920 = 180. The
            // products are 64-bit so that large sizes do not overflow.
            if (qint64(maxHeight) * w0 > qint64(maxWidth) * h0) {
                width = maxWidth;
                height = int(qint64(maxWidth) * h0 / w0);
            } else {
                height = maxHeight;
                width = int(qint64(maxHeight) * w0 / h0);
            }
            // A sliver of a panorama still needs one pixel.
            width = qMax(width, 1);
            height = qMax(height, 1);
        }
        // position is a fraction of the duration: 0.25 of 8000000 gives 2000000. Media that cannot
        // seek uses time 0.
        const qint64 t = vlInfoIsSeekable(media) ? qint64(double(d) * position) : 0;
        QImage image = stillOf(media, t, width, height);
        if (!image.isNull())
            result = new QImage(image);
    }
    // media may be this same handle, so it has to live until the still has been taken.
    if (coverContainer)
        vlInfoRelease(coverContainer);
    return result;
}

QImage *thumbnailOfStream(vl_handle stream, bool frameOnly, int maxWidth, int maxHeight, double position)
{
    if (!stream)
        return nullptr;
    vl_handle container = vlInfoCreate(-1);
    QImage *image = nullptr;
    if (vlInfoOpenStream(container, stream))
        image = thumbnailOfContainer(container, frameOnly, maxWidth, maxHeight, position);
    // Only the container made here is released; the stream stays with the caller.
    vlInfoRelease(container);
    return image;
}

QImage *thumbnailOfFile(const char *utf8Path, bool frameOnly, int maxWidth, int maxHeight, double position, int mode)
{
    if (!utf8Path)
        return nullptr;
    vl_handle stream = openMediaStream(QString::fromUtf8(utf8Path), mode);
    // A failed open arrives there as null and comes back as a null image.
    QImage *image = thumbnailOfStream(stream, frameOnly, maxWidth, maxHeight, position);
    vlStreamRelease(stream);
    return image;
}

// Takes the maximum of start plus duration, so entries need not be in display order: starts 0, 80,
// 40 with duration 40 each give 120.
qint64 entriesEndTime(const char *utf8Path, int mode)
{
    qint64 end = 0;
    int count = 0;
    forEachEntry(utf8Path, mode, [&](vl_handle entry) {
        qint64 start = vlEntryStart(entry);
        // Falls back to the decode time. An entry with neither time adds nothing to the end but is
        // still counted.
        if (start == kUnknownTime)
            start = vlEntryDecodeTime(entry);
        if (start != kUnknownTime)
            end = qMax(end, start + qint64(vlEntryDuration(entry)));
        ++count;
    });
    return count == 1 ? 0 : end;
}

qint64 animatedImageDuration(const char *utf8Path)
{
    qint64 total = 0;
    int frames = 0;
    forEachEntry(utf8Path, 0, [&](vl_handle entry) {
        total += vlEntryDuration(entry);
        ++frames;
    });
    // A single frame has no animation to time, so its own duration is not reported.
    return frames > 1 ? total : 0;
}

QImage decodeFrameImage(const char *utf8Path, qint64 t_us, QSize target)
{
    QImage image;
    withContainer(utf8Path, 0, [&](vl_handle container) {
        // A negative target side becomes 0, so the default QSize(), which is -1 x -1, asks for 0 x
        // 0. The image stays null when the file has no video.
        if (vlInfoHasVideo(container))
            image = stillOf(container, t_us, qMax(target.width(), 0), qMax(target.height(), 0));
    });
    return image;
}
