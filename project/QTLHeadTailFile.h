#pragma once

#include "engine/QBaseMediaInfo.h"
#include "project/QMacroFileObject.h"

class QEffectHeadTailChunk;
class QGMTMIObjectData;
class QTLMediaChunk;
class QTreeNode;

// What the reader hands to the GUI thread for one opening or closing item.
struct QTLHeadTailRecord
{
    QTLHeadTailRecord() = default;
    ~QTLHeadTailRecord();
    QTLHeadTailRecord(const QTLHeadTailRecord &) = delete;
    QTLHeadTailRecord &operator=(const QTLHeadTailRecord &) = delete;

    QTLMediaChunk *clip = nullptr;
    qint64 duration = 0;
    bool head = false;
    QGMTMIObjectData *resource = nullptr; // taken over by the item; deleted with the record otherwise
    QBaseMediaInfo mediaInfo;
    QEffectBlockInfo blockInfo;
};

// One opening or closing item of a clip: "HeadTail" with "Name", "Duration", "StartRatio", "DurationRatio" and
// "IsHaed", and the title's library resource and settings as children.
class QTLHeadTailEffectFile : public QMacroFileObject
{
public:
    QTLHeadTailEffectFile();
    void setItem(QEffectHeadTailChunk *item) { m_item = item; }
    void setClip(QTLMediaChunk *clip) { m_clip = clip; }
    bool writeXml(QDomDocument &document, QDomElement &element) override;
    bool readXml(const QDomElement &element) override;

private:
    QEffectHeadTailChunk *m_item = nullptr;
    QTLMediaChunk *m_clip = nullptr;
};

// "HeadTailArray": the opening item, then the closing item of one clip. Reading finds the clip among the track's
// clips by its start time.
class QTLHeadTailCombinerFile : public QMacroFileObject
{
public:
    QTLHeadTailCombinerFile();
    ~QTLHeadTailCombinerFile() override;

    void setClip(QTLMediaChunk *clip) { m_clip = clip; }
    void setReadTarget(QTreeNode *track, qint64 clipStart);
    void setSourceData(void *data) override;
    // True when at least one item was written.
    bool writeXml(QDomDocument &document, QDomElement &element) override;
    // True when at least one item was read.
    bool readXml(const QDomElement &element) override;

    QTLHeadTailCombinerFile(const QTLHeadTailCombinerFile &) = delete;
    QTLHeadTailCombinerFile &operator=(const QTLHeadTailCombinerFile &) = delete;

private:
    QTLMediaChunk *m_clip = nullptr;
    QTreeNode *m_track = nullptr;
    qint64 m_clipStart = -1;
    QTLHeadTailEffectFile *m_itemFile;
};
