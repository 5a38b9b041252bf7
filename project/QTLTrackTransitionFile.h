// The transitions of a track in the project file: "TrackTransitionInfo" with one "TransitionBridge" per bridge.
// A bridge names its clips by their track's identity and their start times; the reading thread only resolves
// them, and the bridge is built on the GUI thread ("addBridgeChunk") once the track's clips exist.
#pragma once

#include "engine/records/QBaseMediaInfo.h"
#include "project/QMacroFileObject.h"

class QBaseMediaSettings;
class QMediaSettingFile;
class QGMTMIObjectData;
class QGMTimeLineWgt;
class QTLMediaChunk;
class QMediaBlockChunk;
class QTrackItemChunk;
class QTransitionBridgeChunk;
struct QMediaFormatInfo;

// What the reader hands to the GUI thread for one bridge.
struct QTLBridgeRecord
{
    QTLBridgeRecord() = default;
    ~QTLBridgeRecord();
    QTLBridgeRecord(const QTLBridgeRecord &) = delete;
    QTLBridgeRecord &operator=(const QTLBridgeRecord &) = delete;

    QTrackItemChunk *track = nullptr;
    QMediaBlockChunk *leftClip = nullptr;
    QMediaBlockChunk *rightClip = nullptr;
    qint64 leftDuration = 0;
    qint64 rightDuration = 0;
    QGMTMIObjectData *resource = nullptr; // taken over by the bridge; deleted with the record otherwise
    QBaseMediaInfo mediaInfo;
    QEffectBlockInfo blockInfo;
};

class QTLTransBridgeFile : public QMacroFileObject
{
public:
    QTLTransBridgeFile();
    void setBridge(QTransitionBridgeChunk *bridge) { m_bridge = bridge; }
    bool writeXml(QDomDocument &document, QDomElement &element) override;
    bool readXml(const QDomElement &element) override;

private:
    QTransitionBridgeChunk *m_bridge = nullptr;
};

class QTLTrackTransitionFile : public QMacroFileObject
{
public:
    QTLTrackTransitionFile();
    ~QTLTrackTransitionFile() override;

    void setTrack(QTrackItemChunk *track) { m_track = track; }
    // True when at least one bridge was written.
    bool writeXml(QDomDocument &document, QDomElement &element) override;
    // True for any element: a bad bridge is skipped.
    bool readXml(const QDomElement &element) override;

    // More bridges than this in one track element are not read: each one is a round trip to the GUI thread.
    static constexpr int kMaxBridges = 10000;

    QTLTrackTransitionFile(const QTLTrackTransitionFile &) = delete;
    QTLTrackTransitionFile &operator=(const QTLTrackTransitionFile &) = delete;

private:
    QTrackItemChunk *m_track = nullptr;
    QTLTransBridgeFile *m_bridgeFile;
};

// A motion-like settings object's current motion record and effect values into a description.
void copyMotionSettings(QBaseMediaSettings *settings, QBaseMediaInfo *info);
// The output format of the project that describes the timeline: its play manager's, or the default one.
QMediaFormatInfo projectFormat(const QGMTimeLineWgt *timeline);

// What transitions, motions and opening and closing items share in the file. The item's library resource as a
// "MediaSource" child: false, with nothing appended, when it cannot be written.
bool appendItemResource(QDomDocument &document, QDomElement &element, QTLMediaChunk *item);
// The item's settings, written by the given settings element, as a child (a failed write is logged; the child
// stays, as it always did).
void appendSettingsElement(QDomDocument &document, QDomElement &element, QMediaSettingFile &settingsFile,
                           QBaseMediaSettings *settings);
// The element's first "MediaSource" child: false when there is one and it cannot be read. Otherwise *resource is a
// copy of what it gave, or null without one.
bool readItemResource(const QDomElement &element, QGMTMIObjectData **resource);
// Completes an item read from a file on the GUI thread: a controller on the resource (which it takes over, leaving
// null behind), the description, the name and a thumbnail that is not null.
void completeFileItem(QTLMediaChunk *item, QGMTMIObjectData *&resource, const QBaseMediaInfo &info,
                      const QEffectBlockInfo &block);
