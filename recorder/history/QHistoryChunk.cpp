/*
 * Turns a history record into a list row and manages the one object a row can own.
 * historyChunkFromRecord copies the record into a new chunk; attachUserObject replaces the owned
 * object, and the destructor calls it with null to release the last one.
 */
#include "recorder/history/QHistoryChunk.h"

#include "recorder/app/common/HistoryRecord.h"

QHistoryChunk::QHistoryChunk() : IBaseChunk(false) {}

QHistoryChunk::~QHistoryChunk()
{
    attachUserObject(nullptr, nullptr);
}

void QHistoryChunk::attachUserObject(void *object, void (*deleter)(void *))
{
    // Attaching the same pointer again must not delete it, so the call ends here and the first
    // deleter stays.
    if (m_userObject == object)
        return;
    if (m_userObject && m_userObjectDeleter)
        m_userObjectDeleter(m_userObject);
    m_userObject = object;
    m_userObjectDeleter = deleter;
    setUserData(reinterpret_cast<qintptr>(object));
}

QHistoryChunk *historyChunkFromRecord(const HistoryRecord &record)
{
    auto *chunk = new QHistoryChunk;
    chunk->setFilePath(record.filePath.toUtf8());
    // Takes what follows the last slash: "/a/b.mp4" gives "b.mp4", and a path without a slash is
    // kept whole.
    chunk->setFileName(record.filePath.section(QLatin1Char('/'), -1).toUtf8());
    chunk->setArtist(record.artist.toUtf8());
    chunk->setAlbum(record.album.toUtf8());
    chunk->setGenre(record.genre.toUtf8());
    chunk->setTimeText(record.time.toUtf8());
    chunk->setSizeText(record.size.toUtf8());
    chunk->setCreateTimeText(record.createTimeText.toUtf8());
    chunk->setResolution(record.resolution.toUtf8());
    chunk->setExtension(record.extension.toUtf8());
    chunk->setFormatName(record.format.toUtf8());
    chunk->setCreateTime(record.createTime);
    chunk->setDuration(record.duration);
    chunk->setFileSize(record.fileSize);
    chunk->setVideoFile(record.isVideo);
    chunk->setNewFile(record.isNew);
    chunk->setImageFile(record.isImage);
    chunk->setName(record.title.toUtf8());
    chunk->setThumbnailPath(record.imagePath.toUtf8());
    return chunk;
}
