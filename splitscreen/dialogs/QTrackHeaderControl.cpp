/*
 * Finds a track's icon from the media type of its first child alone; later children don't count.
 * An empty track, a first child that isn't a media block and a type without an icon all give a
 * null image.
 */
#include "QTrackHeaderControl.h"

#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTrackItemChunk.h"
#include "widgets/QGMHelpers.h"

QString QTrackHeaderControl::iconPath(int mediaType)
{
    switch (mediaType) {
    case TLMediaVideo:
        return appFilePath(QStringLiteral("/image/Timeline/ico_video.png"));
    case TLMediaText:
        return appFilePath(QStringLiteral("/image/Timeline/ico_text.png"));
    case TLMediaPhoto:
        return appFilePath(QStringLiteral("/image/Timeline/ico_picture.png"));
    default:
        return QString();
    }
}

QImage QTrackHeaderControl::trackImage(QTrackItemChunk *track)
{
    if (!track || track->childCount() == 0)
        return QImage();
    auto *first = dynamic_cast<QMediaBlockChunk *>(track->children().first());
    const QString path = first ? iconPath(first->mediaType()) : QString();
    // QImage is also null when the file can't be loaded.
    return path.isEmpty() ? QImage() : QImage(path);
}
