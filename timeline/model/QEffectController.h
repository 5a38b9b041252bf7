#pragma once

#include <QtGlobal>
#include <vector>

class QEffectHeadTailChunk;
class QMediaBlockChunk;
class QTreeNode;

// A clip's opening and closing items. The items hang under an item node of
// their own, whose checked count counts the selected ones; the controller
// deletes every item still attached when it goes.
class QEffectController
{
public:
    explicit QEffectController(QMediaBlockChunk *clip);
    virtual ~QEffectController();

    // Audio-only clips (and type 0) take no opening or closing item.
    bool isHeadTailValid() const;
    QEffectHeadTailChunk *headTailChunk(bool head) const;
    // Create the item of that side when missing; either way it gets the duration.
    QEffectHeadTailChunk *createHeadChunk(qint64 duration);
    QEffectHeadTailChunk *createTailChunk(qint64 duration);
    // Replaces the item of the item's side; the replaced one is detached, not deleted.
    void setHeadTailChunk(QEffectHeadTailChunk *item);
    void removeHeadTailChunk(QEffectHeadTailChunk *item);
    void collectHeadTailChunks(std::vector<QEffectHeadTailChunk *> &out) const;
    bool isEmpty() const;
    bool applyDurationRatios();
    bool updateDurationRatios();
    void setDragHeadTailChunk(QEffectHeadTailChunk *item, bool head);
    QEffectHeadTailChunk *dragHeadTailChunk(bool head) const;
    bool isExcluded() const { return m_excluded; }
    QTreeNode *itemNode() const { return m_itemNode; }
    QMediaBlockChunk *clip() const { return m_clip; }

    // Copies the source clip's items onto this clip (through the program-wide
    // head-tail manager's copy-data signal when there is one).
    virtual void copyFrom(QEffectController *source);

    QEffectController(const QEffectController &) = delete;
    QEffectController &operator=(const QEffectController &) = delete;

private:
    QEffectHeadTailChunk *createChunk(bool head, qint64 duration);

    QMediaBlockChunk *m_clip;
    QEffectHeadTailChunk *m_head = nullptr;
    QEffectHeadTailChunk *m_tail = nullptr;
    QTreeNode *m_itemNode = nullptr;
    QEffectHeadTailChunk *m_dragHead = nullptr;
    QEffectHeadTailChunk *m_dragTail = nullptr;
    bool m_excluded = false;
};
