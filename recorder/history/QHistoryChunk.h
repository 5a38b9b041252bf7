#pragma once

// One row of the history list: a history item's texts and numbers as the list, its table and its sort model
// read them. Texts are UTF-8. A new chunk has every text empty, the numbers 0, the video flag set and the new
// and picture flags clear.

#include "widgets/IBaseChunk.h"

#include <QByteArray>
#include <QtGlobal>

struct HistoryRecord;

class QHistoryChunk : public IBaseChunk
{
public:
    QHistoryChunk();
    // Also deletes the attached user object.
    ~QHistoryChunk() override;

    // Attaches one object that the chunk owns from now on (the item's edit settings); a previous one is deleted.
    template <class T>
    void setUserObject(T *object)
    {
        attachUserObject(object, [](void *p) { delete static_cast<T *>(p); });
    }
    template <class T>
    T *userObject() const
    {
        return static_cast<T *>(m_userObject);
    }

    void setFilePath(QByteArray path) { m_filePath = std::move(path); }
    QByteArray filePath() const { return m_filePath; }
    void setFileName(QByteArray name) { m_fileName = std::move(name); }
    QByteArray fileName() const { return m_fileName; }
    void setArtist(QByteArray artist) { m_artist = std::move(artist); }
    QByteArray artist() const { return m_artist; }
    void setAlbum(QByteArray album) { m_album = std::move(album); }
    QByteArray album() const { return m_album; }
    void setGenre(QByteArray genre) { m_genre = std::move(genre); }
    QByteArray genre() const { return m_genre; }
    void setTimeText(QByteArray text) { m_timeText = std::move(text); }
    QByteArray timeText() const { return m_timeText; }
    void setSizeText(QByteArray text) { m_sizeText = std::move(text); }
    QByteArray sizeText() const { return m_sizeText; }
    void setCreateTimeText(QByteArray text) { m_createTimeText = std::move(text); }
    QByteArray createTimeText() const { return m_createTimeText; }
    void setResolution(QByteArray resolution) { m_resolution = std::move(resolution); }
    QByteArray resolution() const { return m_resolution; }
    void setExtension(QByteArray extension) { m_extension = std::move(extension); }
    QByteArray extension() const { return m_extension; }
    void setFormatName(QByteArray name) { m_formatName = std::move(name); }
    QByteArray formatName() const { return m_formatName; }
    // Milliseconds since the epoch.
    void setCreateTime(qint64 ms) { m_createTime = ms; }
    qint64 createTime() const { return m_createTime; }
    void setDuration(qint64 duration) { m_duration = duration; }
    qint64 duration() const { return m_duration; }
    // Bytes.
    void setFileSize(qint64 bytes) { m_fileSize = bytes; }
    qint64 fileSize() const { return m_fileSize; }
    void setVideoFile(bool on) { m_videoFile = on; }
    bool isVideoFile() const { return m_videoFile; }
    void setNewFile(bool on) { m_newFile = on; }
    bool isNewFile() const { return m_newFile; }
    void setImageFile(bool on) { m_imageFile = on; }
    bool isImageFile() const { return m_imageFile; }
    // Set by the list when a click finds the file gone; the delegate draws the error mark.
    void setMissing(bool on) { m_missing = on; }
    bool isMissing() const { return m_missing; }

private:
    void attachUserObject(void *object, void (*deleter)(void *));

    void *m_userObject = nullptr;
    void (*m_userObjectDeleter)(void *) = nullptr;
    QByteArray m_filePath;
    QByteArray m_fileName;
    QByteArray m_artist;
    QByteArray m_album;
    QByteArray m_genre;
    QByteArray m_timeText;
    QByteArray m_sizeText;
    QByteArray m_createTimeText;
    QByteArray m_resolution;
    QByteArray m_extension;
    QByteArray m_formatName;
    qint64 m_createTime = 0;
    qint64 m_duration = 0;
    qint64 m_fileSize = 0;
    bool m_videoFile = true;
    bool m_newFile = false;
    bool m_imageFile = false;
    bool m_missing = false;
};

// A new chunk holding the record's values: the title as display name, the thumbnail as its thumbnail path and
// the last path component as file name. The caller owns it.
QHistoryChunk *historyChunkFromRecord(const HistoryRecord &record);
