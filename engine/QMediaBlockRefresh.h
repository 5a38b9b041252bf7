// Operations on resources and existing blocks besides creating them: refreshing a block's
// description from a replaced resource, cutting a sound or video resource into segments, building
// the inner clips of a combined text from its text combination, and the fix-ups a block gets by
// its kind after it was made or read from a project. Free functions on the caller's thread.
#pragma once

#include "engine/records/QBaseMediaInfo.h"
#include "timeline/model/QBaseMediaDataController.h"

#include <QList>

class QGMTMIObjectData;
class QMediaBlockChunk;
class QTLMediaChunk;

// The data controller of a block made from a library resource: owns the resource instance.
class QResourceDataController : public QBaseMediaDataController
{
public:
    explicit QResourceDataController(QGMTMIObjectData *resource);
    ~QResourceDataController() override;
    QGMTMIObjectData *resource() const { return m_resource; }
    // A controller around a clone of the resource (none when it cannot be cloned).
    QBaseMediaDataController *clone() const override;

private:
    QGMTMIObjectData *m_resource;
};

// The resource held by a block's data controller, or null.
QGMTMIObjectData *blockResource(const QTLMediaChunk *block);

// Refreshes the video and audio records of a block's description from a (new) resource. Plain and
// subtitle texts (8193, 8194) change nothing.
bool fillMediaInfoFromResource(QGMTMIObjectData *resource, QBaseMediaInfo *info, const QMediaFormatInfo *format);
// Clones of a sound (257) or video (260) resource, one per kept segment of the start and end
// points (in pairs); the caller owns them.
QList<QGMTMIObjectData *> splitResourceByRanges(QGMTMIObjectData *resource, const QList<qint64> &points);

bool buildCombinedTextClips(QMediaBlockChunk *combined, const QMediaFormatInfo *format);
bool addCombinedTextClip(QMediaBlockChunk *combined, QGMTMIObjectData *sub, const QMediaFormatInfo *format);
bool addCombinedHeadTailItems(QMediaBlockChunk *inner, QGMTMIObjectData *sub, const QMediaFormatInfo *format);

// Block fix-ups.
void applyFilterImageRestrictions(const QBaseMediaInfo *info, QMediaBlockChunk *block);
void applyAudioSettingsToBlock(const QBaseMediaInfo *info, QMediaBlockChunk *block);
void applyTextKeyframeMode(const QBaseMediaInfo *info, QMediaBlockChunk *block);
void applyKindRestrictions(QMediaBlockChunk *block);
