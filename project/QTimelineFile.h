// The timeline of a project file: "TimelineFile" with its flag element "baseInfo" and the track list
// "trackInfo", whose "Track" elements hold the clips of each track. Source data of all three is the
// timeline widget.
#pragma once

#include "project/QMacroFileObject.h"

#include <QString>

class QGMTimeLineWgt;
class QTLMarkerInfoFile;
class QTLTrackTransitionFile;

// The most track entries a file may bring: each becomes a timeline row, and hostile files name millions.
constexpr int kMaxTracks = 1000;
class QTrackBlockFile;
class QTrackItemChunk;

class QTLBaseInfoFile : public QMacroFileObject
{
public:
    QTLBaseInfoFile();
    bool writeXml(QDomDocument &document, QDomElement &element) override;
};

// What the reader hands to the GUI thread for one track: its name, row, visibility and lock.
struct QTLTrackRecord
{
    QTrackItemChunk *track = nullptr;
    QString name;
    int row = -1;
    bool visible = false;
    bool locked = false;
};

class QTLTrackInfoFile : public QMacroFileObject
{
public:
    QTLTrackInfoFile();
    ~QTLTrackInfoFile() override;

    bool writeXml(QDomDocument &document, QDomElement &element) override;
    bool readXml(const QDomElement &element) override;
    void resetProgress() override;

    QTrackBlockFile *blockFile() const { return m_block; }

    QTLTrackInfoFile(const QTLTrackInfoFile &) = delete;
    QTLTrackInfoFile &operator=(const QTLTrackInfoFile &) = delete;

private:
    QTrackBlockFile *m_block;
    QTLTrackTransitionFile *m_transitions;
};

class QTimelineFile : public QMacroFileObject
{
public:
    QTimelineFile();
    ~QTimelineFile() override;

    void setSourceData(void *data) override;
    bool writeXml(QDomDocument &document, QDomElement &element) override;
    bool readXml(const QDomElement &element) override;

    QTLBaseInfoFile *baseInfoFile() const { return m_baseInfo; }
    QTLTrackInfoFile *trackInfoFile() const { return m_trackInfo; }
    QTLMarkerInfoFile *markerInfoFile() const { return m_markerInfo; }

    QTimelineFile(const QTimelineFile &) = delete;
    QTimelineFile &operator=(const QTimelineFile &) = delete;

private:
    QTLBaseInfoFile *m_baseInfo;
    QTLTrackInfoFile *m_trackInfo;
    QTLMarkerInfoFile *m_markerInfo;
};
