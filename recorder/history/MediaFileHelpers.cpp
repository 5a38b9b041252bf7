/*
 * Reads a file's duration, its duration as text or a cover picture, opening a short-lived probe
 * for each call. MediaProbe ties the engine handle to a scope, so early returns close it too, and
 * nothing is kept between calls.
 */
#include "recorder/history/MediaFileHelpers.h"

#include "platform/vidloom/vidloom.h"

namespace {

// A probe opened on one file, closed and released on every path.
class MediaProbe
{
public:
    explicit MediaProbe(const QString &path) : m_info(vlInfoCreate(-1))
    {
        if (m_info)
            m_opened = vlInfoOpenFile(m_info, path.toUtf8().constData()) != 0;
    }
    ~MediaProbe()
    {
        if (m_info) {
            vlInfoClose(m_info);
            vlInfoRelease(m_info);
        }
    }
    MediaProbe(const MediaProbe &) = delete;
    MediaProbe &operator=(const MediaProbe &) = delete;

    bool isOpen() const { return m_opened; }
    qint64 duration() const { return m_opened ? vlInfoDuration(m_info) : 0; }
    vl_handle handle() const { return m_info; }

private:
    vl_handle m_info = nullptr;
    bool m_opened = false;
};

} // namespace

qint64 mediaFileDuration(const QString &path)
{
    // The temporary lives until the end of the full expression, so the duration is read before the
    // handle is closed.
    return MediaProbe(path).duration();
}

QString mediaFileDurationText(const QString &path)
{
    const MediaProbe probe(path);
    return probe.isOpen() ? durationToText(static_cast<quint64>(probe.duration())) : QString();
}

QImage mediaFileCoverImage(const QString &path)
{
    const MediaProbe probe(path);
    if (!probe.isOpen())
        return QImage();
    if (const vl_handle cover = vlInfoCover(probe.handle())) {
        const int size = vlCoverSize(cover);
        const auto *data = static_cast<const uchar *>(vlCoverData(cover));
        return data && size > 0 ? QImage::fromData(data, size) : QImage();
    }
    const vl_handle still = vlInfoStillPicture(probe.handle(), 0, 1, 0, 0, 0);
    if (!still)
        return QImage();
    QImage image;
    const int size = vlPictureSize(still);
    const auto *data = static_cast<const uchar *>(vlPictureData(still));
    if (data && size > 0)
        image = QImage::fromData(data, size);
    // The image holds its own decoded pixels by now, so the encoded bytes can go; this needs the
    // probe still open.
    vlInfoReleasePicture(probe.handle(), still);
    return image;
}

QString durationToText(quint64 durationMicros)
{
    // Fractions of a second are cut, not rounded: 3725999999 gives 3725999 ms, so 1 hour, 62 % 60
    // = 2 minutes and 3725 % 60 = 5 seconds, "01:02:05".
    const quint64 ms = durationMicros / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg((ms / 60000) % 60, 2, 10, QLatin1Char('0'))
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'));
}
