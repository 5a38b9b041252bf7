/*
 * Tests a tree node that keeps totals of the files, marked files and checked nodes below it, a
 * store of values by key, and two orders of its children: the plain one and the listed one. Most
 * tests build a small tree from a NodePool, change one node and read the counters of its
 * ancestors, because a change has to travel up to the root exactly once. Check mode is a static
 * switch shared by all nodes and decides whether only files count as checked or other nodes too,
 * so it is reset around each test. A node can have its parent link before it is appended as a
 * child, and the counters must come out the same either way.
 */
#include "widgets/QTreeNode.h"

#include <QtTest>

#include <memory>
#include <vector>

// Owns the nodes of one test; nodes never own each other.
class NodePool
{
public:
    // The parent is only passed to the constructor; the caller still has to append the node. With
    // a parent given, the file flag is set when the link already exists.
    QTreeNode *make(bool file = false, QTreeNode *parent = nullptr)
    {
        m_nodes.emplace_back(new QTreeNode(QByteArray(), 1, parent));
        m_nodes.back()->setIsFile(file);
        return m_nodes.back().get();
    }

    // A new node appended under parent.
    QTreeNode *makeChild(QTreeNode *parent, bool file = false)
    {
        // Made without a parent, so appendChild() sets the link and sees a node whose file flag is
        // already final.
        QTreeNode *node = make(file);
        parent->appendChild(node);
        return node;
    }

private:
    // Growing the vector moves the owning pointers but not the nodes, so the raw pointers handed
    // out stay valid until the pool is destroyed.
    std::vector<std::unique_ptr<QTreeNode>> m_nodes;
};

class TestTreeNode : public QObject
{
    Q_OBJECT

private slots:
    void init() { QTreeNode::setCheckMode(false); }
    // A failing QCOMPARE returns from the test at once, so the switch is reset here and not at the
    // end of the tests that turn it on.
    void cleanup() { QTreeNode::setCheckMode(false); }

    void childAccess();
    void nodeStateRange();
    void newNodeKeys();
    void fileFlagFollowsItsKey_data();
    void fileFlagFollowsItsKey();
    void fileCountersThroughInsertAndRemove();
    void nodeCreatedWithParentCountsOnce();
    void checkModeOffCountsFilesWithParentOnly();
    void checkModeOnCountsEveryNodeWithParent();
    void removingCheckedNodeTakesItsCountAlong();
    void movingBetweenParentsMovesCounters();
    void sortedInsert_data();
    void sortedInsert();
    void insertPositions();
    void childrenCheckStates_data();
    void childrenCheckStates();
    void setAllChildrenCheckedRecurses();
    void listedChildrenFollowInsertAndRemove();
};

void TestTreeNode::childAccess()
{
    NodePool pool;
    QTreeNode grid(QByteArray("grid"), 3);
    QTreeNode *cells[6];
    for (auto &cell : cells) {
        cell = pool.make();
        grid.appendChild(cell);
    }
    QCOMPARE(grid.key(), QByteArray("grid"));
    QCOMPARE(grid.child(-1), nullptr);
    QCOMPARE(grid.child(6), nullptr);
    // With 3 columns the index is row * 3 + column: row 1, column 2 gives 1 * 3 + 2 = 5.
    QCOMPARE(grid.childAt(1, 2), cells[5]);
    QCOMPARE(grid.childAt(0, 1), grid.child(1));
    QCOMPARE(grid.indexOfChild(cells[4]), 4);
    QCOMPARE(grid.indexOfChild(&grid), -1);
    QCOMPARE(cells[0]->parent(), &grid);
}

void TestTreeNode::nodeStateRange()
{
    QTreeNode node;
    node.setNodeState(2);
    node.setNodeState(3);
    QCOMPARE(node.nodeState(), 2);
    // Values outside 0 to 2 are ignored, not clamped: clamping -1 would give 0, but the state
    // stays 2.
    node.setNodeState(-1);
    QCOMPARE(node.nodeState(), 2);
    node.setNodeState(0);
    QCOMPARE(node.nodeState(), 0);
}

void TestTreeNode::newNodeKeys()
{
    QTreeNode node;
    // The key exists from construction on, even though the flag is still false.
    QVERIFY(node.contains("Item_is_file_key"));
    QVERIFY(!node.isFile());
    QVERIFY(!node.isExpanded());
    node.setExpanded(true);
    QVERIFY(node.getBool("Item_expanded_key"));
    node.setUserFlag(false);
    QVERIFY(!node.userFlag());
    QCOMPARE(node.checkState(), 0);
}

// The file flag is the store's value under its key, however that key is written; the parent's
// file count follows it.
void TestTreeNode::fileFlagFollowsItsKey_data()
{
    // "write" picks the setter used by the test and "file" is the flag expected after it.
    QTest::addColumn<QString>("write");
    QTest::addColumn<bool>("file");
    QTest::newRow("setIsFile") << "flag" << true;
    QTest::newRow("setIsFile off") << "flag" << false;
    QTest::newRow("bool by key") << "bool" << true;
    QTest::newRow("int by key") << "int" << true;
    // The value is 1 shifted left by 40, so its lowest byte is zero. It reads as false although
    // the number is not zero.
    QTest::newRow("int64 by key, low byte zero") << "int64" << false;
    QTest::newRow("text by key") << "text" << true;
    QTest::newRow("empty text by key") << "empty" << false;
    QTest::newRow("double by key") << "double" << false; // 1.0: its low byte is zero
}

void TestTreeNode::fileFlagFollowsItsKey()
{
    QFETCH(QString, write);
    QFETCH(bool, file);
    const QByteArray key("Item_is_file_key");
    NodePool pool;
    QTreeNode *root = pool.make();
    // Starts with the opposite value, so that a write the flag misses shows.
    QTreeNode *node = pool.make(!file);
    if (write == "flag")
        node->setIsFile(file);
    else if (write == "bool")
        node->setBool(key, true);
    else if (write == "int")
        node->setInt(key, 1);
    else if (write == "int64")
        node->setInt64(key, qint64(1) << 40);
    else if (write == "text")
        node->setString(key, "1");
    else if (write == "empty")
        node->setString(key, QByteArray());
    else
        node->setDouble(key, 1.0);
    QCOMPARE(node->isFile(), file);
    QCOMPARE(node->isFile(), node->getBool(key));
    // The node is written while detached and appended afterwards, so the parent counts it by the
    // flag it has at that moment.
    root->appendChild(node);
    QCOMPARE(root->fileCount(), file ? 1 : 0);
    QVERIFY(root->removeChild(node));
    // By now the node is detached again, so clearing the flag through its key concerns the node
    // alone.
    node->setBool(key, false);
    QVERIFY(!node->isFile());
}

void TestTreeNode::fileCountersThroughInsertAndRemove()
{
    NodePool pool;
    QTreeNode *root = pool.make();
    QTreeNode *folder = pool.makeChild(root);
    QTreeNode *a = pool.make(true);
    QTreeNode *b = pool.make(true);
    b->setMarked(true);

    // The folder already hangs under the root, so one append has to raise the counters of both.
    folder->appendChild(a);
    QCOMPARE(folder->fileCount(), 1);
    QCOMPARE(root->fileCount(), 1);
    folder->appendChild(b);
    QCOMPARE(root->fileCount(), 2);
    QCOMPARE(root->markedFileCount(), 1);

    QVERIFY(folder->removeChild(a));
    QCOMPARE(folder->fileCount(), 1);
    QCOMPARE(root->fileCount(), 1);
    QCOMPARE(a->parent(), nullptr);
    // A second removal finds no such child and reports false. If it took the count away again, the
    // zeros checked further down would come out as -1.
    QVERIFY(!folder->removeChild(a));

    folder->appendChild(a);
    // Both files go at once: the root falls from 2 files and 1 marked file to none, and the listed
    // order is emptied as well.
    folder->removeAllChildren();
    QCOMPARE(folder->fileCount(), 0);
    QCOMPARE(root->fileCount(), 0);
    QCOMPARE(root->markedFileCount(), 0);
    QCOMPARE(folder->childCount(), 0);
    QCOMPARE(folder->listedChildCount(), 0);
}

void TestTreeNode::nodeCreatedWithParentCountsOnce()
{
    NodePool pool;
    QTreeNode *root = pool.make();
    QTreeNode *folder = pool.make(false, root);
    root->appendChild(folder);
    QTreeNode *file = pool.make(true, folder);
    file->setCheckState(2); // counted through the parent link already
    QCOMPARE(root->checkedCount(), 1);
    // The file is counted through its parent link before this append. Adding it again would make
    // the root 2, and the removal below would then leave 1 behind.
    folder->appendChild(file);
    QCOMPARE(root->checkedCount(), 1);
    QCOMPARE(folder->fileCount(), 1);
    QCOMPARE(root->fileCount(), 1);
    // Removal undoes both ways of counting in one step, so the root returns to zero.
    folder->removeChild(file);
    QCOMPARE(root->checkedCount(), 0);
    QCOMPARE(root->fileCount(), 0);
}

void TestTreeNode::checkModeOffCountsFilesWithParentOnly()
{
    NodePool pool;
    QTreeNode *loose = pool.make(true);
    // With the mode off, a file without a parent does not even count itself.
    loose->setCheckState(2);
    QCOMPARE(loose->checkedCount(), 0);

    QTreeNode *root = pool.make();
    QTreeNode *folder = pool.makeChild(root);
    QTreeNode *file = pool.makeChild(folder, true);
    file->setCheckState(2);
    QCOMPARE(file->checkedCount(), 1);
    QCOMPARE(folder->checkedCount(), 1);
    QCOMPARE(root->checkedCount(), 1);
    // State 1 is partial and does not count. Going from 2 to 1 takes one away, and going from 1 to
    // 0 must not take another.
    file->setCheckState(1);
    QCOMPARE(root->checkedCount(), 0);
    file->setCheckState(0);
    QCOMPARE(root->checkedCount(), 0);
    folder->setCheckState(2); // not a file: not counted with the mode off
    QCOMPARE(root->checkedCount(), 0);

    // A file checked before it had a parent was never counted, so unchecking
    // it later must not drive the counters negative.
    folder->appendChild(loose);
    // The node is in state 2 with a count of 0, so the old state alone does not tell whether there
    // is anything to subtract.
    loose->setCheckState(0);
    QCOMPARE(loose->checkedCount(), 0);
    QCOMPARE(root->checkedCount(), 0);
}

void TestTreeNode::checkModeOnCountsEveryNodeWithParent()
{
    QTreeNode::setCheckMode(true);
    NodePool pool;
    QTreeNode *root = pool.make();
    QTreeNode *track = pool.makeChild(root);
    QTreeNode *clip = pool.makeChild(track);
    clip->setCheckState(2);
    // A node that is not a file adds one to each ancestor but nothing to its own counter, hence 0
    // here and 1 on the track and the root.
    QCOMPARE(clip->checkedCount(), 0);
    QCOMPARE(track->checkedCount(), 1);
    QCOMPARE(root->checkedCount(), 1);
    // Setting the same state again is no change and must not count a second time.
    clip->setCheckState(2);
    QCOMPARE(root->checkedCount(), 1);
    clip->setCheckState(0);
    QCOMPARE(root->checkedCount(), 0);

    QTreeNode *file = pool.make(true);
    file->setCheckState(2); // a file counts itself even without parent
    QCOMPARE(file->checkedCount(), 1);
    // The append carries the file's own count of 1 up, taking the root from 0 to 1.
    track->appendChild(file);
    QCOMPARE(root->checkedCount(), 1);
}

void TestTreeNode::removingCheckedNodeTakesItsCountAlong()
{
    QTreeNode::setCheckMode(true);
    NodePool pool;
    QTreeNode *root = pool.make();
    QTreeNode *track = pool.makeChild(root);
    QTreeNode *clip = pool.makeChild(track);
    clip->setCheckState(2);
    // The clip's own counter is 0 because it is not a file, so subtracting that counter is not
    // enough. Removal must also take away the one that the clip itself added to its ancestors.
    QVERIFY(track->removeChild(clip));
    QCOMPARE(track->checkedCount(), 0);
    QCOMPARE(root->checkedCount(), 0);
    // Unchecked while detached, the clip must leave its former ancestors alone; otherwise the root
    // would show -1.
    clip->setCheckState(0);
    QCOMPARE(root->checkedCount(), 0);
    clip->setCheckState(2);
    // Checked while detached, the clip brings its one back when inserted. This is the reverse of
    // the removal above.
    track->insertChild(clip, 0);
    QCOMPARE(root->checkedCount(), 1);
    track->removeAllChildren();
    QCOMPARE(root->checkedCount(), 0);
}

void TestTreeNode::movingBetweenParentsMovesCounters()
{
    NodePool pool;
    QTreeNode *root = pool.make();
    QTreeNode *left = pool.make();
    QTreeNode *right = pool.make();
    root->appendChild(left);
    root->appendChild(right);
    QTreeNode *sub = pool.makeChild(left);
    QTreeNode *file = pool.make(true);
    file->setMarked(true);
    sub->appendChild(file);
    file->setCheckState(2);
    QCOMPARE(left->fileCount(), 1);
    QCOMPARE(left->checkedCount(), 1);

    // A move is a removal followed by an append. The subtree's totals (one file, one checked, one
    // marked) leave the left branch and the root, then arrive at the right branch and the root, so
    // the root ends at 1 again.
    left->removeChild(sub);
    right->appendChild(sub);
    QCOMPARE(left->fileCount(), 0);
    QCOMPARE(left->checkedCount(), 0);
    QCOMPARE(left->markedFileCount(), 0);
    QCOMPARE(right->fileCount(), 1);
    QCOMPARE(right->checkedCount(), 1);
    QCOMPARE(right->markedFileCount(), 1);
    QCOMPARE(root->fileCount(), 1);
    QCOMPARE(root->checkedCount(), 1);
}

void TestTreeNode::sortedInsert_data()
{
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QList<double>>("existing");
    QTest::addColumn<double>("value");
    // "expected" is the index of the new node. Ties fall on opposite sides: 2 goes to index 3 in
    // ascending 1, 2, 2, 3 but to index 1 in descending 3, 2, 2, 1, so the two results mirror each
    // other.
    QTest::addColumn<int>("expected");
    QTest::newRow("ascending after equals") << true << QList<double>{1, 2, 2, 3} << 2.0 << 3;
    QTest::newRow("ascending front") << true << QList<double>{1, 2} << 0.5 << 0;
    QTest::newRow("ascending end") << true << QList<double>{1, 2} << 9.0 << 2;
    QTest::newRow("descending before equals") << false << QList<double>{3, 2, 2, 1} << 2.0 << 1;
    QTest::newRow("descending end") << false << QList<double>{3, 2} << 1.0 << 2;
    QTest::newRow("empty") << true << QList<double>{} << 1.0 << 0;
}

void TestTreeNode::sortedInsert()
{
    QFETCH(bool, ascending);
    QFETCH(QList<double>, existing);
    QFETCH(double, value);
    QFETCH(int, expected);
    NodePool pool;
    QTreeNode *parent = pool.make();
    // appendChild() does not sort, so the data rows list the existing values in the order that the
    // sorted insert expects to find.
    for (double v : existing) {
        QTreeNode *n = pool.make();
        n->setSortValue(v);
        parent->appendChild(n);
    }
    QTreeNode *node = pool.make();
    node->setSortValue(value);
    parent->insertChildSorted(node, ascending);
    QCOMPARE(parent->indexOfChild(node), expected);
    // The listed order must receive the node at the same place as the plain one.
    QCOMPARE(parent->indexOfListedChild(node), expected);
}

void TestTreeNode::insertPositions()
{
    NodePool pool;
    QTreeNode *parent = pool.make();
    QTreeNode *a = pool.make(), *b = pool.make(), *c = pool.make(), *d = pool.make();
    parent->appendChild(a);
    parent->appendChild(b);
    // A position past the end appends: 99 with two children becomes index 2.
    parent->insertChild(c, 99);
    QCOMPARE(parent->indexOfChild(c), 2);
    parent->insertChild(d, 0);
    QCOMPARE(parent->children(), (QVector<QTreeNode *>{d, a, b, c}));
    QTreeNode *e = pool.make();
    // A negative position appends too and does not mean the front: with four children, -3 becomes
    // index 4.
    parent->insertChild(e, -3);
    QCOMPARE(parent->indexOfChild(e), 4);
    // The parent has one column, so row 4, column 0 is listed index 4.
    QCOMPARE(parent->listedChildAt(4, 0), e);
}

void TestTreeNode::childrenCheckStates_data()
{
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<int>("expected");
    // A node without children reports 2, so that answer does not prove that there are checked
    // children.
    QTest::newRow("empty") << QList<int>{} << 2;
    QTest::newRow("all checked") << QList<int>{2, 2} << 2;
    QTest::newRow("none") << QList<int>{0, 0} << 0;
    QTest::newRow("some") << QList<int>{0, 2} << 1;
    QTest::newRow("a partial one") << QList<int>{2, 1, 2} << 1;
}

void TestTreeNode::childrenCheckStates()
{
    QFETCH(QList<int>, states);
    QFETCH(int, expected);
    NodePool pool;
    QTreeNode *parent = pool.make();
    for (int s : states) {
        QTreeNode *n = pool.make();
        n->setCheckState(s);
        parent->appendChild(n);
    }
    // The children are not files and the mode is off, so the checked counters stay at 0. The
    // result must come from the children's states: 2 if all are 2, 0 if all are 0, otherwise 1.
    QCOMPARE(parent->childrenCheckState(), expected);
    QCOMPARE(parent->listedChildrenCheckState(), expected);
}

void TestTreeNode::setAllChildrenCheckedRecurses()
{
    NodePool pool;
    QTreeNode *root = pool.make();
    QTreeNode *folder = pool.makeChild(root);
    QTreeNode *f1 = pool.make(true), *f2 = pool.make(true);
    folder->appendChild(f1);
    folder->appendChild(f2);
    root->setAllChildrenChecked(true);
    QCOMPARE(folder->checkState(), 2);
    QCOMPARE(f2->checkState(), 2);
    // Three nodes are now checked, the folder and two files, but with the mode off only the files
    // count.
    QCOMPARE(root->checkedCount(), 2);
    root->setAllChildrenChecked(false);
    QCOMPARE(f1->checkState(), 0);
    QCOMPARE(root->checkedCount(), 0);
}

void TestTreeNode::listedChildrenFollowInsertAndRemove()
{
    NodePool pool;
    QTreeNode *parent = pool.make();
    QTreeNode *a = pool.make(), *b = pool.make();
    parent->appendChild(a);
    parent->appendChild(b);
    // Reordering children directly leaves the listed order alone.
    parent->children().swapItemsAt(0, 1);
    // The children are now b, a while the listed order is still a, b.
    QCOMPARE(parent->child(0), b);
    QCOMPARE(parent->listedChild(0), a);
    QCOMPARE(parent->listedChild(2), nullptr);
    // The node sits at index 1 among the children and at 0 in the listed order, so removal has to
    // look it up in each of them.
    parent->removeChild(a);
    QCOMPARE(parent->listedChildCount(), 1);
    QCOMPARE(parent->indexOfListedChild(b), 0);
    parent->setAllListedChildrenChecked(true);
    QCOMPARE(b->checkState(), 2);
}

// The nodes need neither an event loop nor an application object, so none is created.
QTEST_APPLESS_MAIN(TestTreeNode)
#include "tst_qtreenode.moc"
