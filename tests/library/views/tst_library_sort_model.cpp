// The order of library items: custom items first by descending sort id, stock items by ascending sort id.
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMSortModel.h"
#include "widgets/QBaseDetailsModel.h"

#include <QtTest>

#include <memory>

// Checks the library ordering at two levels. Table rows become pairs of nodes that are compared
// directly in both directions, so a tie shows as false both ways. A second test sorts a mixed list
// through the proxy and reads the resulting order back. Both build nodes with the same helper and
// hand them to a details model as the proxy's source.
class TestLibrarySortModel : public QObject
{
    Q_OBJECT

private slots:
    void order_data();
    void order();
    void sortsAViewModel();
};

namespace {

// A node per item description: "c:" makes a custom item, the rest is its sort id; "-" leaves the id unset.
QGMTMDataNode *nodeFor(const QString &text)
{
    // Ownership passes to the caller; both tests hold the node in a unique_ptr.
    auto *node = new QGMTMDataNode;
    QString id = text;
    if (id.startsWith("c:")) {
        node->setBool(LibraryKeys::Custom, true);
        id = id.mid(2);
    }
    // Only the exact text "-" skips the id, so "-1" is still stored as a negative id.
    if (id != "-")
        node->setString(LibraryKeys::ResSortId, id.toUtf8());
    // The name keeps the full text, prefix included, so a sorted row can be matched to its
    // description.
    node->setName(text.toUtf8());
    return node;
}

// Exposes the comparison the proxy sorts by.
class ProbeSortModel : public QGMTMSortModel
{
public:
    using QGMTMSortModel::lessThan;
};

} // namespace

void TestLibrarySortModel::order_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("leftFirst");
    QTest::addColumn<bool>("rightFirst");

    QTest::newRow("custom before stock whatever the ids") << "c:99" << "1" << true << false;
    QTest::newRow("custom, higher id first") << "c:12" << "c:5" << true << false;
    QTest::newRow("stock, lower id first") << "5" << "12" << true << false;
    // As text "3/10" would come first, since '1' sorts before '2'; as numbers 2 is below 10.
    QTest::newRow("numeric, not text order") << "3/2" << "3/10" << true << false;
    QTest::newRow("custom, longer id with a positive part first") << "c:4/1/3" << "c:4/1" << true << false;
    QTest::newRow("stock, shorter id first") << "4/1" << "4/1/3" << true << false;
    QTest::newRow("trailing zero parts do not count") << "3/12" << "3/12/0" << false << false;
    QTest::newRow("empty part reads as 0") << "3//5" << "3/0/6" << true << false;
    QTest::newRow("non-numeric part reads as 0") << "3/x/5" << "3/0/5" << false << false;
    QTest::newRow("no id before a positive id") << "-" << "1" << true << false;
    // A missing id ranks like 0: after -1 here, before 1 in the row above.
    QTest::newRow("no id after a negative id") << "-" << "-1" << false << true;
    QTest::newRow("two items without id are not ordered") << "-" << "-" << false << false;
    QTest::newRow("equal custom ids are not ordered") << "c:7/1" << "c:7/1" << false << false;
    // Neither value fits in 32 bits; a toInt() parse would fail and give 0 for both, a false tie.
    QTest::newRow("64-bit parts") << "8589934592" << "8589934593" << true << false;
}

void TestLibrarySortModel::order()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(bool, leftFirst);
    QFETCH(bool, rightFirst);

    std::unique_ptr<QGMTMDataNode> l(nodeFor(left)), r(nodeFor(right));
    QChunkRows rows{l.get(), r.get()};
    QBaseDetailsModel source;
    source.setHeaderLabels({"Name"});
    source.setRows(&rows);
    ProbeSortModel model;
    model.setSourceModel(&source);
    const QModelIndex a = source.index(0, 0), b = source.index(1, 0);
    QCOMPARE(model.lessThan(a, b), leftFirst);
    QCOMPARE(model.lessThan(b, a), rightFirst);
    // An invalid index on either side is never less.
    QCOMPARE(model.lessThan(QModelIndex(), b), false);
    QCOMPARE(model.lessThan(a, QModelIndex()), false);
}

void TestLibrarySortModel::sortsAViewModel()
{
    const QStringList items{"7", "c:2", "3/10", "-", "c:10", "3/2", "c:2/1"};
    std::vector<std::unique_ptr<QGMTMDataNode>> nodes;
    QChunkRows rows;
    for (const QString &item : items) {
        // The vector owns the nodes while rows keeps raw pointers; growth moves the unique_ptrs,
        // not the nodes, so those pointers stay valid.
        nodes.emplace_back(nodeFor(item));
        rows.append(nodes.back().get());
    }
    QBaseDetailsModel source;
    source.setHeaderLabels({"Name"});
    source.setRows(&rows);
    QGMTMSortModel model;
    model.setSourceModel(&source);
    model.setDynamicSortFilter(true);
    model.setFilterKeyColumn(-1);
    model.sort(0, Qt::AscendingOrder);
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row) {
        // The cast needs the source index, whose internal pointer is the item; a proxy index
        // carries the proxy's own data.
        const QModelIndex src = model.mapToSource(model.index(row, 0));
        shown << QString::fromUtf8(static_cast<IBaseChunk *>(src.internalPointer())->name());
    }
    // Custom items descend: 10, then 2/1 above 2 because 1 beats an absent part. Stock ascends
    // from the missing id.
    QCOMPARE(shown, (QStringList{"c:10", "c:2/1", "c:2", "-", "3/2", "3/10", "7"}));
}

QTEST_GUILESS_MAIN(TestLibrarySortModel)
#include "tst_library_sort_model.moc"
