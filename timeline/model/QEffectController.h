#pragma once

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
    ~QEffectController();

    // Audio-only clips (and type 0) take no opening or closing item.
    bool isHeadTailValid() const;
    QEffectHeadTailChunk *headTailChunk(bool head) const;
    // Replaces the item of the item's side; the replaced one is detached, not deleted.
    void setHeadTailChunk(QEffectHeadTailChunk *item);
    void removeHeadTailChunk(QEffectHeadTailChunk *item);
    bool isEmpty() const;
    bool isExcluded() const { return m_excluded; }
    QTreeNode *itemNode() const { return m_itemNode; }
    QMediaBlockChunk *clip() const { return m_clip; }

    QEffectController(const QEffectController &) = delete;
    QEffectController &operator=(const QEffectController &) = delete;

private:
    QMediaBlockChunk *m_clip;
    QEffectHeadTailChunk *m_head = nullptr;
    QEffectHeadTailChunk *m_tail = nullptr;
    QTreeNode *m_itemNode = nullptr;
    bool m_excluded = false;
};
