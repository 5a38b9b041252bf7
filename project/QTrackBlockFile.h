// One clip of a track in the project file ("Media"): its place, trims, speed, group and ratios as
// attributes; its keyframes, inner clips, markers, library resource and settings as children. The
// reader fills a load record on the reading thread; the clip itself is made on the GUI thread
// ("addBlocks").
#pragma once

#include "engine/records/QBaseMediaInfo.h"
#include "project/QMacroFileObject.h"
#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/view/QTimeSignView.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

class QBaseMediaSettings;
class QGMTMIObjectData;
class QMediaBlockChunk;
class QTLHeadTailCombinerFile;
class QTLMediaChunk;
class QTLMotionCombinerFile;
class QTrackItemChunk;

// Bounds of what one clip element may ask for: hostile files name huge counts in a few bytes.
constexpr int kMaxSpeedSegments = 10000;
constexpr int kMaxClipKeyframes = 100000;
constexpr int kMaxClipMarkers = 100000;
constexpr int kMaxInnerClips = 1000;
// Characters of a clip's name or media path: far beyond any path a file system takes (4096 bytes).
constexpr int kMaxClipNameLength = 32768;
// A clip's name held to that bound: its start and a mark that it goes on.
QString shortenedClipName(const QString &name);

// Everything one clip element describes, handed to the GUI thread to build the clip from.
class QProjectFileThread;

struct QTLBlockLoadInfo
{
    QTLBlockLoadInfo() = default;
    ~QTLBlockLoadInfo();
    QTLBlockLoadInfo(const QTLBlockLoadInfo &) = delete;
    QTLBlockLoadInfo &operator=(const QTLBlockLoadInfo &) = delete;

    QTrackItemChunk *track = nullptr; // null for an inner clip
    qint64 duration = 0;
    qint64 startTime = 0;
    int mediaType = 0;
    qint64 trimLeft = 0;
    qint64 trimRight = 0;
    qint64 trimRightAppend = 0;
    qint64 srcLoopDuration = 0;
    double startRatio = 0.0;
    double durationRatio = 0.0;
    int groupIndex = -1;
    QMediaBlockChunk *combinedClip = nullptr; // the clip that receives an inner clip
    QMediaBlockChunk *made = nullptr;         // the clip built from the record, once built
    QList<QTLSpeedSegment> speedList;
    QList<QTimeSignInfo> markers;
    std::vector<QKeyframeEntry> keyframes;
    QString name;
    QString userName;                 // the words that name the clip to the user
    QString place;                    // where it stands, in those words ("on track 1 at 0.00 s"); none inside a clip
    bool offline = false;             // its media file is missing or cannot be read
    QProjectFileThread *reader = nullptr; // told when the timeline refuses the clip
    QGMTMIObjectData *resource = nullptr; // taken over by whoever builds the clip; deleted with the record otherwise
    QBaseMediaInfo mediaInfo;
    QBaseGMBlockInfo blockInfo;
};

class QTrackBlockFile : public QMacroFileObject
{
public:
    // A nested element reads the inner clips of a combined clip; a top-level one owns such a reader.
    explicit QTrackBlockFile(bool nested);
    ~QTrackBlockFile() override;

    void setClip(QTLMediaChunk *clip) { m_clip = clip; }
    QTLMediaChunk *clip() const { return m_clip; }

    bool writeXml(QDomDocument &document, QDomElement &element) override;
    bool readXml(const QDomElement &element) override;
    virtual bool writeTextCombiner(QDomDocument &document, QDomElement &clipElement);
    virtual bool readTextCombiner(const QDomElement &clipElement, QTrackItemChunk *track, qint64 startKey);

    // Reading thread: makes sure a reversed clip has its reversed copy, a frame dump in the "Reverse"
    // folder. A missing or foreign copy is made anew; a stored path outside that folder is never
    // used. When no copy can be made the clip plays forward.
    static void ensureReversedCopy(QBaseMediaSettings *settings);

    // Reading thread: between these, a clip that needs nothing back from the GUI thread once it is built is
    // handed over in groups without waiting for it (the reader goes on with the next clips meanwhile). The
    // tracks and the project's format are taken once at the beginning; the end waits for every clip to be built.
    void beginBatch();
    void endBatch();

    QTrackBlockFile(const QTrackBlockFile &) = delete;
    QTrackBlockFile &operator=(const QTrackBlockFile &) = delete;

private:
    QTrackBlockFile *m_nestedFile = nullptr;
    // Readers of what hangs on the clip, made here on the GUI thread so that their relays answer there.
    QTLHeadTailCombinerFile *m_headTails;
    QTLMotionCombinerFile *m_motions;
    QTLMediaChunk *m_clip = nullptr;
    QTrackItemChunk *m_innerTrack = nullptr;
    qint64 m_startKey = -1;
    bool m_nested;
    bool m_batching = false;
    QHash<int, QTrackItemChunk *> m_batchTracks;
    QMediaFormatInfo m_batchFormat;
};

// The settings' records (primary, and with secondary also the initial copies) and effect values into
// a media description.
void copySettingsToMediaInfo(QBaseMediaSettings *settings, QBaseMediaInfo *info, bool withSecondary);

// How a clip element is named to the user when it cannot be read: its name, else its media file, else its
// start time.
QString clipNameForUser(const QDomElement &clipElement);

// "SpeedList": "first-second" items joined by ";". Empty parts and parts without "-" are skipped; at
// most kMaxSpeedSegments segments are read.
QList<QTLSpeedSegment> parseSpeedList(const QString &text);
QString speedListText(const QList<QTLSpeedSegment> &list);

// A 32-bit attribute in either signed or unsigned decimal form ("4294967295" is -1); fallback when
// absent or not a number.
int readInt32Attribute(const QDomElement &element, const QString &name, int fallback = 0);
