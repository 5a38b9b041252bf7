/*
 * Checks a table model over a list of records, its variant that fetches rows in portions, and a
 * sort and filter proxy on top. Rows builds the records and the models get a pointer to its list,
 * so a test can change a record and look at it through the model, or the other way round. Check
 * states run from 0 to 2, and after a change the models signal one combined state: 0 for no row, 1
 * for some, 2 for every row. Signal spies count what is emitted, including where nothing should
 * be.
 */
#include "widgets/QBaseDetailsModel.h"
#include "widgets/QGMBaseSortModel.h"

#include <QBrush>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

// Records of one test; the models never own them.
class Rows
{
public:
    // Appends a record and returns it for further setup. The records are held by unique_ptr, so
    // the returned pointers stay valid when m_owned grows and moves its elements.
    IBaseChunk *add(const QByteArray &name, const QByteArray &tag = QByteArray(), int check = 0)
    {
        m_owned.emplace_back(new IBaseChunk);
        IBaseChunk *r = m_owned.back().get();
        r->setName(name);
        r->setTag(tag);
        r->setCheckState(check);
        rows.append(r);
        return r;
    }
    // The models are given the address of this list, so it has to live as long as they use it. A
    // record added here is announced to a model only by rowAppended().
    QChunkRows rows;

private:
    std::vector<std::unique_ptr<IBaseChunk>> m_owned;
};

// Shows the record's name in the display role so the proxy has text to sort and filter.
class NameModel : public QBaseDetailsModel
{
public:
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The index is checked first, since an invalid one has row -1 and no record behind it.
        if (role == Qt::DisplayRole && index.isValid())
            return QString::fromUtf8(recordAt(index.row())->name());
        return QBaseDetailsModel::data(index, role);
    }
};

class TestBaseDetailsModel : public QObject
{
    Q_OBJECT

private slots:
    void shapeWithoutAndWithRows();
    void checkRoleAndFlags();
    void rolesAndRowColours();
    void setDataChecksAndEmitsCombined_data();
    void setDataChecksAndEmitsCombined();
    void uncheckableRecordStaysAsIs();
    void onStateChangedChecksEveryRow();
    void rowAppendedAndRefresh();
    void dynamicModelFetchesInHundreds();
    void dynamicModelAppendKeepsRowCountHonest();
    void proxyExclusionFilter();
    void proxyCheckAllAndCombinedState();
    void proxyUncheckableEmitsNothing();
    void proxyColoursAndSort();
};

void TestBaseDetailsModel::shapeWithoutAndWithRows()
{
    QBaseDetailsModel model;
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.index(0, 0).isValid());
    model.setHeaderLabels({"Name", "Size"});
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Size"));
    // There are labels for sections 0 and 1 only, and none at all for the vertical header.
    QVERIFY(!model.headerData(2, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());

    Rows rows;
    rows.add("a");
    rows.add("b");
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setRows(&rows.rows);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 2);
    const QModelIndex i = model.index(1, 0);
    QVERIFY(i.isValid());
    // The index carries the record itself as its internal pointer.
    QCOMPARE(i.internalPointer(), static_cast<void *>(rows.rows[1]));
    QVERIFY(!model.index(2, 0).isValid());
    QVERIFY(!model.index(-1, 0).isValid());
    // The model is flat: a row has no children, and an index has no parent.
    QVERIFY(!model.index(0, 0, i).isValid());
    QVERIFY(!model.parent(i).isValid());
}

void TestBaseDetailsModel::checkRoleAndFlags()
{
    Rows rows;
    rows.add("none", {}, 0);
    rows.add("partly", {}, 1);
    rows.add("full", {}, 2);
    QBaseDetailsModel model;
    model.setHeaderLabels({"A", "B"});
    model.setRows(&rows.rows);
    QCOMPARE(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), 0);
    // The stored state 1 is shown as 2 (checked), so a partly checked record has no look of its
    // own here.
    QCOMPARE(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), 2);
    QCOMPARE(model.data(model.index(2, 0), Qt::CheckStateRole).toInt(), 2);
    // Only column 0 has a check box.
    QVERIFY(!model.data(model.index(2, 1), Qt::CheckStateRole).isValid());
    // 57 = 1 + 8 + 16 + 32: selectable, drop enabled, user checkable and enabled. Column 1 lacks
    // the 16 for checkable, which gives 41.
    QCOMPARE(int(model.flags(model.index(0, 0))), 57);
    QCOMPARE(int(model.flags(model.index(0, 1))), 41);
    QCOMPARE(int(model.flags(QModelIndex())), 0);
}

void TestBaseDetailsModel::rolesAndRowColours()
{
    Rows rows;
    IBaseChunk *first = rows.add("first");
    IBaseChunk *second = rows.add("second");
    rows.add("third");
    first->setFlagBit(1, false);
    second->setMarked(true);
    QBaseDetailsModel model;
    model.setHeaderLabels({"A", "B"});
    model.setRows(&rows.rows);
    model.drawAttribute().setRowBackgroundColors(Qt::red, Qt::green);
    model.drawAttribute().setRowTextColors(Qt::blue, Qt::yellow);
    model.drawAttribute().setHoverRow(2);

    // The edit role returns no text here but a bool, true in column 0 and false in column 1.
    QCOMPARE(model.data(model.index(0, 0), Qt::EditRole).toBool(), true);
    QCOMPARE(model.data(model.index(0, 1), Qt::EditRole).toBool(), false);
    QCOMPARE(model.data(model.index(0, 0), ChunkPointerRole).value<void *>(), static_cast<void *>(first));
    QCOMPARE(model.data(model.index(1, 0), ChunkMarkedRole).toBool(), true);
    QCOMPARE(model.data(model.index(0, 0), Qt::FontRole).value<QFont>().family(), QString("Tahoma"));
    QCOMPARE(model.data(model.index(0, 0), Qt::FontRole).value<QFont>().pixelSize(), 12);
    QVERIFY(!model.data(model.index(0, 0), Qt::ToolTipRole).isValid());

    auto bg = [&](int row) { return model.data(model.index(row, 0), Qt::BackgroundRole).value<QBrush>().color(); };
    auto fg = [&](int row) { return model.data(model.index(row, 0), Qt::ForegroundRole).value<QBrush>().color(); };
    QCOMPARE(bg(0), QColor(Qt::red));
    QCOMPARE(bg(1), QColor(Qt::green));
    // By alternation row 2 would be red again; the hover colour takes precedence over it.
    QCOMPARE(bg(2), QColor(51, 51, 51));
    // Row 0, whose flag bit 1 was cleared, has the second text colour although its background is
    // the first of the pair.
    QCOMPARE(fg(0), QColor(Qt::yellow));
    QCOMPARE(fg(1), QColor(255, 140, 71)); // marked wins
    QCOMPARE(fg(2), QColor(255, 255, 255));
}

void TestBaseDetailsModel::setDataChecksAndEmitsCombined_data()
{
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<int>("newState");
    QTest::addColumn<int>("combined");
    // The test sets only row 0, and the last column is the combined state afterwards: {0, 2}
    // becomes {2, 2}, so every row counts and the result is 2.
    QTest::newRow("all become checked") << QList<int>{0, 2} << 2 << 2;
    // {0, 0} becomes {2, 0}: one of two rows is checked, which gives 1.
    QTest::newRow("some") << QList<int>{0, 0} << 2 << 1;
    QTest::newRow("none") << QList<int>{2, 0} << 0 << 0;
    // {0, 2} becomes {1, 2}; any state other than 0 counts as checked, so the result is 2 and not
    // 1.
    QTest::newRow("partly counts as checked") << QList<int>{0, 2} << 1 << 2;
}

void TestBaseDetailsModel::setDataChecksAndEmitsCombined()
{
    QFETCH(QList<int>, states);
    QFETCH(int, newState);
    QFETCH(int, combined);
    Rows rows;
    for (int s : states)
        rows.add("r", {}, s);
    QBaseDetailsModel model;
    model.setHeaderLabels({"A"});
    model.setRows(&rows.rows);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy check(&model, &QBaseDetailsModel::itemCheckChange);
    QVERIFY(model.setData(model.index(0, 0), newState, Qt::CheckStateRole));
    QCOMPARE(rows.rows[0]->checkState(), newState);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(check.count(), 1);
    // The signal carries the state of all rows together, not the new state of the changed row.
    QCOMPARE(check.at(0).at(0).toInt(), combined);

    // The user role sets the state without the combined signal.
    QVERIFY(model.setData(model.index(0, 0), 0, Qt::UserRole));
    QCOMPARE(rows.rows[0]->checkState(), 0);
    QCOMPARE(check.count(), 1);
}

void TestBaseDetailsModel::uncheckableRecordStaysAsIs()
{
    Rows rows;
    rows.add("locked")->setCheckable(false);
    QBaseDetailsModel model;
    model.setHeaderLabels({"A", "B"});
    model.setRows(&rows.rows);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy check(&model, &QBaseDetailsModel::itemCheckChange);
    // The call is accepted and still reports the combined state, but the record keeps its 0 and no
    // dataChanged is sent.
    QVERIFY(model.setData(model.index(0, 0), 2, Qt::CheckStateRole));
    QCOMPARE(rows.rows[0]->checkState(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(check.count(), 1);
    QCOMPARE(check.at(0).at(0).toInt(), 0);
    // Column 1 has no check box, so here the call is refused.
    QVERIFY(!model.setData(model.index(0, 1), 2, Qt::CheckStateRole));

    QChunkRows empty;
    model.setRows(&empty);
    model.OnStateChanged(2);
    QCOMPARE(check.count(), 1); // no row, nothing to set
}

void TestBaseDetailsModel::onStateChangedChecksEveryRow()
{
    Rows rows;
    rows.add("a");
    rows.add("b");
    rows.add("c");
    QBaseDetailsModel model;
    model.setHeaderLabels({"A"});
    model.setRows(&rows.rows);
    QSignalSpy check(&model, &QBaseDetailsModel::itemCheckChange);
    model.OnStateChanged(true);
    // One signal is sent for each row as it is set: 1 after the first of three, 2 after the last.
    // Passing true stores 2 in the records, not 1.
    QCOMPARE(check.count(), 3);
    QCOMPARE(check.at(0).at(0).toInt(), 1);
    QCOMPARE(check.at(2).at(0).toInt(), 2);
    for (IBaseChunk *r : rows.rows)
        QCOMPARE(r->checkState(), 2);
    model.OnStateChanged(0);
    QCOMPARE(check.last().at(0).toInt(), 0);
}

void TestBaseDetailsModel::rowAppendedAndRefresh()
{
    Rows rows;
    rows.add("a");
    QBaseDetailsModel model;
    model.setHeaderLabels({"A", "B", "C"});
    model.setRows(&rows.rows);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    rows.add("b");
    // The record has to be in the list before this call, which only announces the last one.
    model.rowAppended();
    QCOMPARE(inserted.count(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last new row, both 1 for a single row
    // appended to one.
    QCOMPARE(inserted.at(0).at(1).toInt(), 1);
    QCOMPARE(inserted.at(0).at(2).toInt(), 1);
    QCOMPARE(model.rowCount(), 2);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.refreshRow(1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(1, 0));
    // Refreshing a row covers all its columns, here 0 to 2, with a single signal.
    QCOMPARE(changed.at(0).at(1).toModelIndex(), model.index(1, 2));
    model.refreshCell(0, 1);
    QCOMPARE(changed.at(1).at(0).toModelIndex(), model.index(0, 1));
    // Row 5 does not exist, so the call is ignored and the count stays at 2.
    model.refreshCell(5, 0);
    QCOMPARE(changed.count(), 2);
    refreshIndex(&model, model.index(0, 0));
    // An invalid index is ignored too; only the valid one before it raises the count to 3.
    refreshIndex(&model, QModelIndex());
    QCOMPARE(changed.count(), 3);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    resetModel(&model);
    QCOMPARE(reset.count(), 1);
}

void TestBaseDetailsModel::dynamicModelFetchesInHundreds()
{
    Rows rows;
    for (int i = 0; i < 250; ++i)
        rows.add("r");
    QGmDynamicModel model;
    model.setHeaderLabels({"A"});
    QVERIFY(!model.canFetchMore(QModelIndex()));
    model.setRows(&rows.rows);
    // Rows count only once they are fetched, so a new list starts at 0 however long it is.
    QCOMPARE(model.rowCount(), 0);
    QSignalSpy populated(&model, &QGmDynamicModel::numberPopulated);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Does what a view does when scrolled. The 250 records arrive as 100, 100 and 50, and the last
    // portion covers rows 200 to 249.
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    QCOMPARE(populated.count(), 3);
    QCOMPARE(populated.at(0).at(0).toInt(), 100);
    QCOMPARE(populated.at(1).at(0).toInt(), 100);
    QCOMPARE(populated.at(2).at(0).toInt(), 50);
    QCOMPARE(inserted.at(2).at(1).toInt(), 200);
    QCOMPARE(inserted.at(2).at(2).toInt(), 249);
    QCOMPARE(model.rowCount(), 250);
    QVERIFY(!model.canFetchMore(QModelIndex()));

    // Starts again from nothing: the same records are there but have to be fetched anew.
    model.resetRows();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.canFetchMore(QModelIndex()));
}

void TestBaseDetailsModel::dynamicModelAppendKeepsRowCountHonest()
{
    Rows rows;
    for (int i = 0; i < 150; ++i)
        rows.add("r");
    QGmDynamicModel model;
    model.setHeaderLabels({"A"});
    model.setRows(&rows.rows);
    // Fetches 100 of 150 records, so 50 are still waiting when the next one is added.
    model.fetchMore(QModelIndex());
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    rows.add("late");
    model.rowAppended();
    QCOMPARE(inserted.count(), 0); // arrives with the next fetch
    QCOMPARE(model.rowCount(), 100);
    model.fetchMore(QModelIndex());
    // The second fetch takes the 50 waiting records and the late one: 100 + 51 = 151.
    QCOMPARE(model.rowCount(), 151);
    rows.add("later");
    model.rowAppended();
    // One insertion came from the fetch and one from this append. With nothing left to fetch, a
    // new row is shown at once.
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(model.rowCount(), 152);
}

void TestBaseDetailsModel::proxyExclusionFilter()
{
    Rows rows;
    rows.add("song", "Audio");
    rows.add("clip", "Video");
    rows.add("plain");
    NameModel source;
    source.setHeaderLabels({"Name"});
    source.setRows(&rows.rows);
    QGMBaseSortModel proxy;
    proxy.setSourceModel(&source);
    QCOMPARE(proxy.rowCount(), 3);
    QSignalSpy reset(&proxy, &QAbstractItemModel::modelReset);
    // Hides records whose tag occurs in the text. Only "song" goes; "plain" has no tag and stays.
    proxy.setExclusionText("Audio,Image");
    QCOMPARE(reset.count(), 1);
    QCOMPARE(proxy.rowCount(), 2);
    proxy.setExclusionText("Audio,Image");
    // Setting the same text again must not reset the proxy, as a reset makes views lose their
    // selection and position.
    QCOMPARE(reset.count(), 1);
    proxy.setExclusionText("audio");
    QCOMPARE(proxy.rowCount(), 3); // case-sensitive
    proxy.setExclusionText("VideoAudio");
    // The tags are found without any separator between them, so this is a plain text search. An
    // empty string is found in any text, yet the untagged record is still shown.
    QCOMPARE(proxy.rowCount(), 1);
    QCOMPARE(proxy.index(0, 0).data().toString(), QString("plain"));
    proxy.setExclusionText(QString());
    // The text filter works on the display role, which NameModel fills with the name; neither
    // "clip" nor "plain" contains an "o".
    proxy.setCustomFilterFixedString("o");
    QCOMPARE(proxy.rowCount(), 1); // song only
}

void TestBaseDetailsModel::proxyCheckAllAndCombinedState()
{
    Rows rows;
    rows.add("song", "Audio");
    rows.add("clip", "Video");
    rows.add("cut", "Video", 1);
    NameModel source;
    source.setHeaderLabels({"Name"});
    source.setRows(&rows.rows);
    QGMBaseSortModel proxy;
    proxy.setSourceModel(&source);
    proxy.setExclusionText("Audio");
    QSignalSpy check(&proxy, &QGMBaseSortModel::itemCheckChange);
    proxy.notifyCheckState();
    // Only visible rows count: "clip" has 0 and "cut" has 1, so some but not all are checked.
    QCOMPARE(check.last().at(0).toInt(), 1);
    proxy.setAllItemCheck(true);
    QCOMPARE(rows.rows[1]->checkState(), 2);
    QCOMPARE(rows.rows[0]->checkState(), 0); // hidden rows are left alone
    proxy.notifyCheckState();
    QCOMPARE(check.last().at(0).toInt(), 2);
    proxy.itemCheckStateChanged(proxy.index(0, 0), 0);
    // Unchecks "clip" while "cut" keeps its 2, so the combined state falls from 2 to 1.
    QCOMPARE(check.last().at(0).toInt(), 1);
    proxy.setAllItemCheck(0);
    proxy.notifyCheckState();
    QCOMPARE(check.last().at(0).toInt(), 0);
    const int before = check.count();
    proxy.setCustomFilterFixedString("nothing matches");
    QCOMPARE(check.count(), before); // no visible rows, nothing to report
}

void TestBaseDetailsModel::proxyUncheckableEmitsNothing()
{
    Rows rows;
    rows.add("fixed")->setCheckable(false);
    NameModel source;
    source.setHeaderLabels({"Name"});
    source.setRows(&rows.rows);
    QGMBaseSortModel proxy;
    proxy.setSourceModel(&source);
    QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
    QSignalSpy check(&proxy, &QGMBaseSortModel::itemCheckChange);
    // Accepted without effect, as in the source model, but the proxy does not send the combined
    // state either.
    QVERIFY(proxy.setData(proxy.index(0, 0), 2, Qt::CheckStateRole));
    QCOMPARE(rows.rows[0]->checkState(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(check.count(), 0);
}

void TestBaseDetailsModel::proxyColoursAndSort()
{
    Rows rows;
    rows.add("b");
    rows.add("B");
    rows.add("a")->setMarked(true);
    NameModel source;
    source.setHeaderLabels({"Name"});
    source.setRows(&rows.rows);
    source.drawAttribute().setRowBackgroundColors(Qt::red, Qt::red);
    QGMBaseSortModel proxy;
    proxy.setSourceModel(&source);
    // Differs from the source's red, so the checks below show whose colours are used.
    proxy.drawAttribute().setRowBackgroundColors(Qt::black, Qt::white);
    QSignalSpy sorted(&proxy, &QGMBaseSortModel::emitSort);
    proxy.sort(0, Qt::AscendingOrder);
    QCOMPARE(sorted.count(), 1);
    QCOMPARE(sorted.at(0).at(1).value<Qt::SortOrder>(), Qt::AscendingOrder);
    // Code-unit order puts upper case first.
    QStringList names;
    for (int r = 0; r < proxy.rowCount(); ++r)
        names << proxy.index(r, 0).data().toString();
    // The code units are 66 for B, 97 for a and 98 for b; a comparison that ignores case would put
    // "a" first.
    QCOMPARE(names, QStringList({"B", "a", "b"}));
    // Colours follow the proxy's rows, not the source's.
    QCOMPARE(proxy.index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));
    // The mark belongs to the record and moves with it through sorting, unlike the alternating
    // background.
    QCOMPARE(proxy.index(1, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 140, 71));
    // No text colours were set on either model, so an unmarked row shows the default.
    QCOMPARE(proxy.index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(205, 196, 180));
    QSignalSpy reset(&proxy, &QAbstractItemModel::modelReset);
    // The helper that resets a source model also works on a proxy.
    resetModel(&proxy);
    QCOMPARE(reset.count(), 1);
}

QTEST_MAIN(TestBaseDetailsModel)
#include "tst_qbasedetailsmodel.moc"
