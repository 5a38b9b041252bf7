// The motions of a clip in the project file: "MotionCombiner" inside the clip's "Media", with one "MotionMedia" per
// motion in the clip's order. A motion names its clip by the track's identity and the clip's start; the reading
// thread resolves them and the motion is built on the GUI thread ("addMotionChunk").
#pragma once

#include "engine/records/QBaseMediaInfo.h"
#include "project/QMacroFileObject.h"

class QGMTMIObjectData;
class QMediaBlockChunk;
class QMotionBlockChunk;
class QTLMediaChunk;
class QTrackItemChunk;

// What the reader hands to the GUI thread for one motion.
struct QTLMotionRecord
{
    QTLMotionRecord() = default;
    ~QTLMotionRecord();
    QTLMotionRecord(const QTLMotionRecord &) = delete;
    QTLMotionRecord &operator=(const QTLMotionRecord &) = delete;

    QTrackItemChunk *track = nullptr;
    QMediaBlockChunk *clip = nullptr;
    QGMTMIObjectData *resource = nullptr; // taken over by the motion; deleted with the record otherwise
    QBaseMediaInfo mediaInfo;
    QEffectBlockInfo blockInfo;
};

class QTLMotionFile : public QMacroFileObject
{
public:
    QTLMotionFile();
    void setMotion(QMotionBlockChunk *motion) { m_motion = motion; }
    bool writeXml(QDomDocument &document, QDomElement &element) override;
    bool readXml(const QDomElement &element) override;

private:
    QMotionBlockChunk *m_motion = nullptr;
};

class QTLMotionCombinerFile : public QMacroFileObject
{
public:
    QTLMotionCombinerFile();
    ~QTLMotionCombinerFile() override;

    void setClip(QTLMediaChunk *clip) { m_clip = clip; }
    // True when at least one motion was written.
    bool writeXml(QDomDocument &document, QDomElement &element) override;
    // True when at least one motion was read.
    bool readXml(const QDomElement &element) override;

    // More motions than this on one clip are not read: each one is a round trip to the GUI thread.
    static constexpr int kMaxMotions = 1000;

    QTLMotionCombinerFile(const QTLMotionCombinerFile &) = delete;
    QTLMotionCombinerFile &operator=(const QTLMotionCombinerFile &) = delete;

private:
    QTLMediaChunk *m_clip = nullptr;
    QTLMotionFile *m_motionFile;
};
