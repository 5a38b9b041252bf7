#pragma once

#include <QObject>
#include <QtGlobal>

class QMediaBlockChunk;
class QTrackItemChunk;

// The inner track tree of a combined clip (media type 256). Inner clip times
// are microseconds from the combined clip's start; each inner clip also keeps
// its place as start and duration ratios (percent of the combined clip's
// duration) so that resizing the combined clip re-lays its content.
class QTLCombinedData
{
public:
    explicit QTLCombinedData(QMediaBlockChunk *clip);
    ~QTLCombinedData();

    QMediaBlockChunk *clip() const { return m_clip; }
    QTrackItemChunk *rootNode() const { return m_root; }

    void copyFrom(QTLCombinedData *source);
    // Deletes the inner tracks and clips; the inner root stays.
    void clear();
    // Deletes the inner tracks and clips and the inner root.
    void destroy();

    QTLCombinedData(const QTLCombinedData &) = delete;
    QTLCombinedData &operator=(const QTLCombinedData &) = delete;

private:
    QMediaBlockChunk *m_clip;
    QTrackItemChunk *m_root;
};

// Lays out the inner tree of one combined clip; never owns clip or tree.
// Users create one, point it at a clip, run what they need and delete it.
class QCombinerTrackManger : public QObject
{
    Q_OBJECT
public:
    explicit QCombinerTrackManger(QObject *parent = nullptr);

    void setMediaChunk(QMediaBlockChunk *clip);
    QMediaBlockChunk *mediaChunk() const { return m_clip; }
    // Creates the combined data when the clip has none yet.
    QTrackItemChunk *rootNode() const;

    bool updateInnerRatios();
    bool attachInnerItems();
    // True when the clip has inner tracks holding at least one clip.
    bool isValidCombined() const;
    bool refreshInnerTimes();
    void placeInnerClip(QMediaBlockChunk *inner, double startRatio, double durationRatio);
    QMediaBlockChunk *addCombinedClip(int mediaType, qint64 length, double startRatio,
                                      double durationRatio, qint64 trimLeft);

private:
    QMediaBlockChunk *m_clip = nullptr;
};

QMediaBlockChunk *createInnerClip(int mediaType, qint64 length, qint64 trimLeft);
void copyCombinedClip(QMediaBlockChunk *destination, QMediaBlockChunk *source);
void copyCombinedData(QTLCombinedData *destination, QTLCombinedData *source);
void deleteInnerTracks(QTLCombinedData *data);
