// A clip's opening and closing items in the project file: "HeadTailArray" inside the clip's "Media", with one
// "HeadTail" per item, the opening item first. "IsHaed" tells which is which; the items are made on the GUI thread
// ("addHeadTailChunk") once their clip exists.
#pragma once

#include "engine/records/QBaseMediaInfo.h"
#include "project/QMacroFileObject.h"

class QEffectHeadTailChunk;
class QGMTMIObjectData;
class QGMTimeLineWgt;
class QMediaBlockChunk;
class QTLMediaChunk;
class QTreeNode;

// What the reader hands to the GUI thread for one item.
struct QTLHeadTailRecord
{
    QTLHeadTailRecord() = default;
    ~QTLHeadTailRecord();
    QTLHeadTailRecord(const QTLHeadTailRecord &) = delete;
    QTLHeadTailRecord &operator=(const QTLHeadTailRecord &) = delete;

    QMediaBlockChunk *clip = nullptr;
    qint64 duration = 0;
    bool head = false;
    QGMTMIObjectData *resource = nullptr; // taken over by the item; deleted with the record otherwise
    QBaseMediaInfo mediaInfo;
    QEffectBlockInfo blockInfo;
};

class QTLHeadTailEffectFile : public QMacroFileObject
{
public:
    QTLHeadTailEffectFile();
    void setItem(QEffectHeadTailChunk *item) { m_item = item; }
    void setClip(QMediaBlockChunk *clip) { m_clip = clip; }
    // The timeline being read, whose project gives the output format.
    void setTimeline(const QGMTimeLineWgt *timeline) { m_timeline = timeline; }
    bool writeXml(QDomDocument &document, QDomElement &element) override;
    bool readXml(const QDomElement &element) override;

private:
    QEffectHeadTailChunk *m_item = nullptr;
    QMediaBlockChunk *m_clip = nullptr;
    const QGMTimeLineWgt *m_timeline = nullptr;
};

class QTLHeadTailCombinerFile : public QMacroFileObject
{
public:
    QTLHeadTailCombinerFile();
    ~QTLHeadTailCombinerFile() override;

    void setClip(QTLMediaChunk *clip) { m_clip = clip; }
    // The clip that receives read items: the child of the track node that starts at the time.
    void setReadTarget(QTreeNode *track, qint64 start);
    void setTimeline(const QGMTimeLineWgt *timeline) { m_itemFile->setTimeline(timeline); }
    // True when at least one item was written.
    bool writeXml(QDomDocument &document, QDomElement &element) override;
    // True when at least one item was read.
    bool readXml(const QDomElement &element) override;

    // A clip has two items; a file that names thousands is not read past this.
    static constexpr int kMaxItems = 100;

    QTLHeadTailCombinerFile(const QTLHeadTailCombinerFile &) = delete;
    QTLHeadTailCombinerFile &operator=(const QTLHeadTailCombinerFile &) = delete;

private:
    QTLMediaChunk *m_clip = nullptr;
    QTreeNode *m_track = nullptr;
    qint64 m_start = -1;
    QTLHeadTailEffectFile *m_itemFile;
};
