#pragma once

#include "widgets/IBaseChunk.h"

#include <QVector>

// A chunk record arranged in a tree.
//
// Ownership: nodes never own each other. A parent does not delete its
// children and deleting a node does not unlink it; the owner removes a node
// from its parent and then deletes it.
//
// Counters: every node keeps the number of checked items, files and marked
// files below it. A node contributes its checkedCount (plus its own checked
// state where that was counted on its ancestors only) and, when it is a file,
// one file and one marked file if marked; otherwise its own file counters.
// Every insert, remove and setParent moves a node's whole contribution, so the
// counters of all ancestors stay equal to the sum over their subtrees.
//
// The second child list, listedChildren, follows every insert and remove;
// code that edits children() directly leaves it as it is.
class QTreeNode : public IBaseChunk
{
public:
    explicit QTreeNode(QByteArray key = QByteArray(), int columnCount = 1, QTreeNode *parent = nullptr,
                       bool locked = false);
    ~QTreeNode() override;

    virtual void setNodeState(int state);
    virtual int nodeState() const;
    virtual void setKey(QByteArray key);
    virtual QByteArray key() const;
    virtual void setParent(QTreeNode *parent);
    virtual QTreeNode *parent() const;
    virtual void setExpanded(bool on);
    virtual bool isExpanded() const;
    virtual void setIsFile(bool on);
    virtual bool isFile() const;
    virtual int childCount() const;
    virtual QTreeNode *childAt(int row, int column) const;
    virtual QTreeNode *child(int i) const;
    virtual void appendChild(QTreeNode *node);
    virtual void insertChildSorted(QTreeNode *node, bool ascending);
    virtual void insertChild(QTreeNode *node, int position);
    virtual bool removeChild(QTreeNode *node);
    virtual void removeAllChildren();
    // The two child lists of a node without children, kept with their room
    // while the node is gone, for a node that takes its place later.
    struct ChildRoom
    {
        QVector<QTreeNode *> children;
        QVector<QTreeNode *> listed;
    };
    // Exchanges this node's empty child lists with the kept ones; false (and
    // nothing exchanged) when either side holds children.
    bool swapChildRoom(ChildRoom &room);
    // -1 when the node is not a child.
    virtual int indexOfChild(const QTreeNode *node) const;
    virtual void setAllChildrenChecked(bool on);
    virtual int childrenCheckState() const;
    virtual int listedChildCount() const;
    virtual int indexOfListedChild(const QTreeNode *node) const;
    virtual QTreeNode *listedChildAt(int row, int column) const;
    virtual QTreeNode *listedChild(int i) const;
    virtual void setAllListedChildrenChecked(bool on);
    virtual int listedChildrenCheckState() const;
    virtual void setNodeValue(int value);
    virtual int nodeValue() const;

    void setCheckState(int state) override;
    void setUserFlag(bool on) override;
    bool userFlag() const override;

    // The timeline reads and binary-searches this array directly.
    QVector<QTreeNode *> &children() { return m_children; }
    const QVector<QTreeNode *> &children() const { return m_children; }
    int checkedCount() const { return m_checkedCount; }
    int fileCount() const { return m_fileCount; }
    int markedFileCount() const { return m_markedFileCount; }

    // Process-wide: when on, every checked node with a parent counts on its
    // ancestors, not only files. The timeline turns it on.
    static void setCheckMode(bool on);
    static bool checkMode();

protected:
    void keyWritten(const QByteArray &key) override;

private:
    enum OwnCheck { NotCounted, InOwnCounter, OnAncestorsOnly };

    void addToSelfAndAncestors(int checked, int files, int marked);
    void addToAncestors(int checked, int files, int marked);
    void contribution(int *checked, int *files, int *marked) const;
    void enterLists(QTreeNode *node, int position, int listedPosition);
    void adopt(QTreeNode *node);

    int m_columnCount;
    QByteArray m_key;
    QTreeNode *m_parent;
    int m_nodeValue = 0;
    int m_nodeState = 0;
    QVector<QTreeNode *> m_children;
    QVector<QTreeNode *> m_listedChildren;
    int m_checkedCount = 0;
    int m_fileCount = 0;
    int m_markedFileCount = 0;
    bool m_userFlag = true;
    // The file flag of the keyed store, kept beside it: every insert, remove and check change asks
    // for it on the node and its ancestors, and the store is a block of its own.
    bool m_isFile = false;
    // Where this node's own checked state was counted, so that unchecking or
    // moving the node takes back exactly what was added.
    OwnCheck m_ownCheck = NotCounted;
};
