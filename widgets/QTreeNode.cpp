/*
 * Keeps the parent links, the two child lists and the counters of a tree in step. An insert enters
 * the node into both lists and then adds its contribution along the parent chain; a removal or a
 * change of parent takes the same contribution back. Check changes move only what the node itself
 * added. Edits of a record also call modelwrites::note(), so that a view can tell that what it
 * drew may be outdated.
 */
#include "widgets/QTreeNode.h"
#include "widgets/QWriteCount.h"

namespace {
// Literal keys: reading or storing one allocates nothing, and every item
// checks its keys on each edit.
QByteArray expandedKey() { return QByteArrayLiteral("Item_expanded_key"); }
QByteArray isFileKey() { return QByteArrayLiteral("Item_is_file_key"); }
// Consulted by setCheckState() only when a node becomes checked, so switching it leaves the counts
// already taken as they are.
bool g_checkMode = false;

// Gives 2 when all nodes are checked, 0 when none is, and 1 for a mixture; a single partly checked
// node settles it at once. An empty list gives 2, as 0 of 0 are checked.
int checkStateOfList(const QVector<QTreeNode *> &list)
{
    int checked = 0;
    for (const QTreeNode *node : list) {
        const int state = node->checkState();
        if (state == 1)
            return 1;
        if (state == 2)
            ++checked;
    }
    if (checked == list.size())
        return 2;
    return checked > 0 ? 1 : 0;
}

// Expects the list to be sorted in the given direction already. Inserting 3 into 1, 3, 3, 5
// ascending gives position 3, behind the equal values; into 5, 3, 3, 1 descending it gives 1, in
// front of them.
int sortedPosition(const QVector<QTreeNode *> &list, double value, bool ascending)
{
    // Ascending: behind every value not greater. Descending: in front of the
    // first value not greater.
    int i = 0;
    if (ascending) {
        while (i < list.size() && !(list.at(i)->sortValue() > value))
            ++i;
        return i;
    }
    while (i < list.size() && list.at(i)->sortValue() > value)
        ++i;
    return i;
}
} // namespace

// A parent given here is only a link: the node enters the parent's child lists, and its files
// reach the parent's counters, when it is appended or inserted.
QTreeNode::QTreeNode(QByteArray key, int columnCount, QTreeNode *parent, bool locked)
    : IBaseChunk(locked), m_columnCount(columnCount), m_key(key), m_parent(parent)
{
    setBool(isFileKey(), false);
}

QTreeNode::~QTreeNode() = default;

void QTreeNode::setCheckMode(bool on) { g_checkMode = on; }
bool QTreeNode::checkMode() { return g_checkMode; }

void QTreeNode::setNodeState(int state)
{
    if (state >= 0 && state <= 2) {
        modelwrites::note();
        m_nodeState = state;
    }
}
int QTreeNode::nodeState() const { return m_nodeState; }
void QTreeNode::setKey(QByteArray key) { modelwrites::note(); m_key = key; }
QByteArray QTreeNode::key() const { return m_key; }
void QTreeNode::setExpanded(bool on) { setBool(expandedKey(), on); }
bool QTreeNode::isExpanded() const { return getBool(expandedKey()); }
void QTreeNode::setIsFile(bool on) { setBool(isFileKey(), on); }
bool QTreeNode::isFile() const { return m_isFile; }

// Refreshes m_isFile from the store. isFile() answers from that copy, so the flag has to be
// written through the store and not to the field alone.
void QTreeNode::keyWritten(const QByteArray &key)
{
    if (key == isFileKey()) {
        modelwrites::note();
        m_isFile = QDataStorage::getBool(key);
    }
}
void QTreeNode::setNodeValue(int value) { modelwrites::note(); m_nodeValue = value; }
int QTreeNode::nodeValue() const { return m_nodeValue; }
void QTreeNode::setUserFlag(bool on) { modelwrites::note(); m_userFlag = on; }
bool QTreeNode::userFlag() const { return m_userFlag; }
QTreeNode *QTreeNode::parent() const { return m_parent; }

// Walks the parent links up to the root; negative amounts take a contribution back.
void QTreeNode::addToAncestors(int checked, int files, int marked)
{
    for (QTreeNode *node = m_parent; node; node = node->m_parent) {
        node->m_checkedCount += checked;
        node->m_fileCount += files;
        node->m_markedFileCount += marked;
    }
}

void QTreeNode::addToSelfAndAncestors(int checked, int files, int marked)
{
    modelwrites::note();
    m_checkedCount += checked;
    m_fileCount += files;
    m_markedFileCount += marked;
    addToAncestors(checked, files, marked);
}

// A check marked OnAncestorsOnly is missing from m_checkedCount and is added here: such a folder
// with 2 checked items below it contributes 3. A file counts as one file whatever its own file
// counters hold.
void QTreeNode::contribution(int *checked, int *files, int *marked) const
{
    *checked = m_checkedCount + (m_ownCheck == OnAncestorsOnly ? 1 : 0);
    if (isFile()) {
        *files = 1;
        *marked = isMarked() ? 1 : 0;
    } else {
        *files = m_fileCount;
        *marked = m_markedFileCount;
    }
}

// The contribution is read once, before the link changes, so the old chain loses exactly what the
// new one gains: a folder with 4 files, 1 of them marked, moves 4 and 1. The child lists are not
// touched here; the insert and remove methods see to those.
void QTreeNode::setParent(QTreeNode *parent)
{
    int checked, files, marked;
    contribution(&checked, &files, &marked);
    if (m_parent)
        addToAncestors(-checked, -files, -marked);
    modelwrites::note();
    m_parent = parent;
    if (m_parent)
        addToAncestors(checked, files, marked);
}

// Only entering or leaving state 2 moves counters; a change between 0 and 1 just stores the state.
void QTreeNode::setCheckState(int state)
{
    const int old = checkState();
    if (state == old)
        return;
    IBaseChunk::setCheckState(state);

    if (state == 2) {
        // A check that is already counted must not be added a second time.
        if (m_ownCheck != NotCounted)
            return;
        if (g_checkMode) {
            if (isFile()) {
                modelwrites::note();
                m_ownCheck = InOwnCounter;
                addToSelfAndAncestors(1, 0, 0);
            } else {
                // Counted on the ancestors only; a node without parent
                // brings the count along when it is inserted.
                modelwrites::note();
                m_ownCheck = OnAncestorsOnly;
                addToAncestors(1, 0, 0);
            }
        } else if (isFile() && m_parent) {
            // Outside check mode only a file with a parent is counted; any other node stays
            // NotCounted, so unchecking it takes nothing back.
            modelwrites::note();
            m_ownCheck = InOwnCounter;
            addToSelfAndAncestors(1, 0, 0);
        }
    } else if (old == 2) {
        // Take back only what checking this node added.
        if (m_ownCheck == InOwnCounter)
            addToSelfAndAncestors(-1, 0, 0);
        else if (m_ownCheck == OnAncestorsOnly)
            addToAncestors(-1, 0, 0);
        modelwrites::note();
        m_ownCheck = NotCounted;
    }
}

int QTreeNode::childCount() const { return m_children.size(); }

QTreeNode *QTreeNode::child(int i) const
{
    return (i >= 0 && i < m_children.size()) ? m_children.at(i) : nullptr;
}

// Children lie row by row in one flat list: with 3 columns, row 2 and column 1 is index 7. The
// column must be below m_columnCount, or the index falls into a later row.
QTreeNode *QTreeNode::childAt(int row, int column) const { return child(row * m_columnCount + column); }

int QTreeNode::indexOfChild(const QTreeNode *node) const
{
    return m_children.indexOf(const_cast<QTreeNode *>(node));
}

int QTreeNode::listedChildCount() const { return m_listedChildren.size(); }

QTreeNode *QTreeNode::listedChild(int i) const
{
    return (i >= 0 && i < m_listedChildren.size()) ? m_listedChildren.at(i) : nullptr;
}

QTreeNode *QTreeNode::listedChildAt(int row, int column) const
{
    return listedChild(row * m_columnCount + column);
}

int QTreeNode::indexOfListedChild(const QTreeNode *node) const
{
    return m_listedChildren.indexOf(const_cast<QTreeNode *>(node));
}

// A negative position, or one at or past the end, appends; each list is checked against its own
// size.
void QTreeNode::enterLists(QTreeNode *node, int position, int listedPosition)
{
    if (position < 0 || position >= m_children.size()) {
        modelwrites::note();
        m_children.append(node);
    } else {
        modelwrites::note();
        m_children.insert(position, node);
    }
    if (listedPosition < 0 || listedPosition >= m_listedChildren.size()) {
        modelwrites::note();
        m_listedChildren.append(node);
    } else {
        modelwrites::note();
        m_listedChildren.insert(listedPosition, node);
    }
}

void QTreeNode::adopt(QTreeNode *node)
{
    // setParent() carries the whole contribution over, checked count included, so nothing more is
    // to be added.
    if (node->m_parent != this) {
        node->setParent(this);
        return;
    }
    // Created with this node as parent: its checked items already reached
    // the ancestors through the parent link, its files have not.
    int checked, files, marked;
    node->contribution(&checked, &files, &marked);
    addToSelfAndAncestors(0, files, marked);
}

void QTreeNode::appendChild(QTreeNode *node)
{
    if (!node)
        return;
    enterLists(node, -1, -1);
    adopt(node);
}

void QTreeNode::insertChildSorted(QTreeNode *node, bool ascending)
{
    if (!node)
        return;
    const double value = node->sortValue();
    // The lists can differ in content, so each gets a position of its own.
    enterLists(node, sortedPosition(m_children, value, ascending),
               sortedPosition(m_listedChildren, value, ascending));
    adopt(node);
}

void QTreeNode::insertChild(QTreeNode *node, int position)
{
    if (!node)
        return;
    enterLists(node, position, position);
    adopt(node);
}

// Unlinks the node without deleting it. Its index is looked up in each list separately, as the two
// can differ, and setParent(nullptr) takes its counts off the ancestors. The result tells only
// whether it was in the main list.
bool QTreeNode::removeChild(QTreeNode *node)
{
    const int i = m_children.indexOf(node);
    if (i >= 0) {
        modelwrites::note();
        m_children.remove(i);
        node->setParent(nullptr);
    }
    const int j = m_listedChildren.indexOf(node);
    if (j >= 0) {
        modelwrites::note();
        m_listedChildren.remove(j);
    }
    return i >= 0;
}

bool QTreeNode::swapChildRoom(ChildRoom &room)
{
    if (!m_children.isEmpty() || !m_listedChildren.isEmpty() || !room.children.isEmpty() || !room.listed.isEmpty())
        return false;
    modelwrites::note();
    // QVector::swap() exchanges the buffers, so kept capacity comes along without an allocation.
    m_children.swap(room.children);
    m_listedChildren.swap(room.listed);
    return true;
}

void QTreeNode::removeAllChildren()
{
    // QTreeNode::setParent() leaves the child lists alone, so looping over m_children is possible
    // here; the lists are emptied afterwards.
    for (QTreeNode *node : qAsConst(m_children))
        node->setParent(nullptr);
    modelwrites::note();
    m_children.clear();
    m_listedChildren.clear();
}

// Goes depth first, setting the descendants before each child; the node it is called on keeps its
// own state.
void QTreeNode::setAllChildrenChecked(bool on)
{
    for (QTreeNode *node : qAsConst(m_children)) {
        node->setAllChildrenChecked(on);
        node->setCheckState(on ? 2 : 0);
    }
}

int QTreeNode::childrenCheckState() const { return checkStateOfList(m_children); }

// Follows the listed children at each level, so a node missing from those lists keeps its state.
void QTreeNode::setAllListedChildrenChecked(bool on)
{
    for (QTreeNode *node : qAsConst(m_listedChildren)) {
        node->setAllListedChildrenChecked(on);
        node->setCheckState(on ? 2 : 0);
    }
}

int QTreeNode::listedChildrenCheckState() const { return checkStateOfList(m_listedChildren); }
