#pragma once

#include "timeline/model/QTLMediaChunk.h"

#include <QMetaType>

#include <typeinfo>

class QEffectController;
class QTLAudioController;
class QTLCombinedData;
class QTLMotionController;
class QTLTransitionController;

// A clip on a track. Its holders (opening and closing items, audio,
// transition halves, motions, inner tracks of a combined clip) are created on
// first access and deleted with the clip; the accessors never return null.
class QMediaBlockChunk : public QTLMediaChunk
{
public:
    QMediaBlockChunk();
    ~QMediaBlockChunk() override;

    qint64 minLength() const override;
    bool isInnerClip() const override;

    virtual qint64 baseMinLength() const;
    virtual qint64 minLengthWithHeadTail(bool withHeadTail);
    virtual void setOwnerChunk(QTLMediaChunk *owner);
    virtual QTLMediaChunk *ownerChunk() const;
    virtual QEffectController *effectController();
    // False while no effect controller was made (on first use): then the clip has no opening or closing item.
    bool hasEffectController() const;
    virtual QTLAudioController *audioController();
    virtual QTLTransitionController *transitionController();
    virtual QTLMotionController *motionController();
    virtual QTLCombinedData *combinedData();
    // Makes this clip a copy of another (times, keys, flags, holders, inner
    // tracks, a clone of the data controller); the source must be a clip.
    virtual void copyFrom(QTLMediaChunk *source);

    void setHasVideo(bool on);
    bool hasVideo() const;
    void setHasAudio(bool on);
    bool hasAudio() const;

    // The clip's composition nodes in the engine (kept here, owned by the engine's player), whether
    // it is the single-file clip, and the combined clip whose inner track holds it.
    void setVideoObject(void *object);
    void *videoObject() const;
    void setAudioObject(void *object);
    void *audioObject() const;
    void setMainPlay(bool on);
    bool isMainPlay() const;
    void setParentClip(QMediaBlockChunk *clip);
    QMediaBlockChunk *parentClip() const;

    // The holder if it exists, without creating it.
    QTLCombinedData *existingCombinedData() const;
    QTLAudioController *existingAudioController() const;

private:
    qint64 headTailLength() const;
    qint64 transitionLength() const;

    struct Private;
    mutable Private *d;
};

// The clip a node is, or null. A plain clip is told by its type alone: the walks over every clip of a project
// would otherwise pay a full cast for each.
inline QMediaBlockChunk *mediaBlockOf(QTreeNode *node)
{
    if (node && typeid(*node) == typeid(QMediaBlockChunk))
        return static_cast<QMediaBlockChunk *>(node);
    return dynamic_cast<QMediaBlockChunk *>(node);
}

// Clips travel through queued signals (waveform threads finish on a worker).
Q_DECLARE_METATYPE(QMediaBlockChunk *)
