/*
 * Decodes one plane of a picture file through the engine and keeps a private copy of it in a map
 * under the caller's key. A hit returns the stored record without touching the file; a miss opens
 * a reader, decodes, checks the frame, copies the plane and releases the engine objects. Records
 * are plain structs that share the map's buffers, so clear ends the validity of every record
 * handed out.
 */
#include "library/data/QGMTMImageDataMgr.h"

#include "platform/vidloom/vidloom.h"

#include <cstring>
#include <limits>

namespace {

constexpr qint64 kMaxSide = 8192;

} // namespace

QGMTMImageDataMgr *QGMTMImageDataMgr::instance()
{
    static QGMTMImageDataMgr *cache = new QGMTMImageDataMgr;
    return cache;
}

QGMTMImageDataMgr::~QGMTMImageDataMgr()
{
    clear();
}

QGMTMImageData QGMTMImageDataMgr::imageData(const QString &key, const QString &path, int kind)
{
    if (key.isEmpty() || path.isEmpty())
        return {};
    // The key alone decides a hit. Path and kind are not compared, so one key must stand for one
    // file and one kind.
    auto found = m_images.constFind(key);
    if (found != m_images.constEnd())
        return *found;

    vl_handle reader = vlInfoCreate(5);
    if (!reader)
        return {};
    if (!vlInfoOpenFile(reader, path.toUtf8().constData())) {
        vlInfoRelease(reader);
        return {};
    }
    const int format = kind == 1 ? VL_PIX_PAL8 : VL_PIX_GBRAP;
    const int plane = kind == 1 ? 0 : 3;
    QGMTMImageData stored;
    vl_handle frame = vlInfoDecodePicture(reader, 0, 0, 0, 0, 0, format);
    // The plane index only fits the requested format, so a frame in another format is not read.
    if (frame && vlFramePixelFormat(frame) == format) {
        const int width = vlFrameWidth(frame);
        const int height = vlFrameHeight(frame);
        const auto *source = static_cast<const unsigned char *>(vlFramePlaneData(frame, plane));
        const int bytesPerLine = vlFramePlaneStride(frame, plane);
        // The size is checked in 64 bits before anything is allocated: a corrupt frame must not wrap it.
        const qint64 size = qint64(height) * qint64(bytesPerLine);
        // Lines may be padded, and the padding is copied too: 1000 x 1080 pixels with 1024 bytes
        // per line take 1105920 bytes.
        const bool sane = source && width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide
                          && bytesPerLine >= width && size <= std::numeric_limits<int>::max();
        if (sane) {
            auto *copy = new (std::nothrow) unsigned char[size_t(size)];
            if (copy) {
                // The copy is needed because the frame is released below.
                std::memcpy(copy, source, size_t(size));
                stored = {width, height, copy, bytesPerLine};
                m_images.insert(key, stored);
            }
        }
    }
    if (frame)
        vlFrameRelease(frame);
    vlInfoRelease(reader);
    return stored;
}

void QGMTMImageDataMgr::clear()
{
    for (const QGMTMImageData &image : qAsConst(m_images))
        delete[] image.data;
    m_images.clear();
}
