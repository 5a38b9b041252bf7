// The thumbnail loader under a real list window: a list of 1000 library nodes scrolled from top to bottom asks only
// for the rows it shows, keeps a bounded cache, repaints a row once its picture is in; nodes withdrawn and deleted
// while the worker loads leave no trace; each loader owns its pictures; image texts are always paths.
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMViewDataRefreshThread.h"
#include "tests/editor/XSession.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QListView>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

constexpr int kNodes = 1000;
constexpr int kRowHeight = 24;
constexpr int kThumbWidth = 32;

// A loader that records which nodes it loaded and can hold one load until released.
class SpyLoader : public QGMTMViewDataRefreshThread
{
public:
    using QGMTMViewDataRefreshThread::QGMTMViewDataRefreshThread;
    // The worker calls loadItem below: it ends before this part goes.
    ~SpyLoader() override { stop(); }

    QSet<const void *> loaded() const
    {
        std::lock_guard lock(m_lock);
        return m_loaded;
    }
    void holdLoadOf(const void *node)
    {
        std::lock_guard lock(m_lock);
        m_gate = node;
        m_holding = false;
    }
    bool waitHolding()
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this]() { return m_holding; });
    }
    void release()
    {
        std::lock_guard lock(m_lock);
        m_gate = nullptr;
        m_changed.notify_all();
    }
    std::atomic<int> slowLoadMicroseconds{0};

protected:
    bool loadItem(void *item) override
    {
        {
            std::unique_lock lock(m_lock);
            m_loaded.insert(item);
            if (item == m_gate) {
                m_holding = true;
                m_changed.notify_all();
                m_changed.wait(lock, [this, item]() { return m_gate != item; });
            }
        }
        if (slowLoadMicroseconds > 0)
            QThread::usleep(ulong(slowLoadMicroseconds.load()));
        return QGMTMViewDataRefreshThread::loadItem(item);
    }

private:
    // Standard primitives: the thread checker sees them.
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    QSet<const void *> m_loaded;
    const void *m_gate = nullptr;
    bool m_holding = false;
};

// Rows of library nodes; the thumbnail is the loader's picture, handed over as a QImage.
class NodeModel : public QAbstractListModel
{
public:
    NodeModel(QVector<QGMTMDataNode *> *nodes, QGMTMViewDataRefreshThread *loader)
        : m_nodes(nodes), m_loader(loader)
    {
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_nodes->size();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_nodes->size())
            return QVariant();
        QGMTMDataNode *node = m_nodes->at(index.row());
        if (role == Qt::DisplayRole)
            return QString::fromUtf8(node->name());
        if (role == Qt::DecorationRole)
            return m_loader->cachedImage(node);
        return QVariant();
    }
    void rowChanged(int row)
    {
        if (row >= 0 && row < m_nodes->size())
            emit dataChanged(index(row), index(row));
    }

private:
    QVector<QGMTMDataNode *> *m_nodes;
    QGMTMViewDataRefreshThread *m_loader;
};

// Paints the thumbnail on the left of the row, or grey while there is none.
class ThumbDelegate : public QStyledItemDelegate
{
public:
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect thumb(option.rect.left(), option.rect.top(), kThumbWidth, option.rect.height());
        const QImage image = index.data(Qt::DecorationRole).value<QImage>();
        if (image.isNull())
            painter->fillRect(thumb, Qt::gray);
        else
            painter->drawImage(thumb, image);
        painter->drawText(option.rect.adjusted(kThumbWidth + 4, 0, 0, 0), Qt::AlignVCenter,
                          index.data(Qt::DisplayRole).toString());
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(200, kRowHeight);
    }
};

// The list: whenever it scrolls or is shown it announces the rows in sight (writing their "index_row") and asks
// the loader for them; a refreshed row is drawn again.
class LoaderList : public QListView
{
public:
    LoaderList(QVector<QGMTMDataNode *> *nodes, QGMTMViewDataRefreshThread *loader)
        : m_nodes(nodes), m_loader(loader), m_model(nodes, loader)
    {
        setModel(&m_model);
        setItemDelegate(&m_delegate);
        setUniformItemSizes(true);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this]() { announceVisibleRows(); });
        connect(loader, &QGMTMViewDataRefreshThread::emitFinishRefresh, this,
                [this](int row) { m_model.rowChanged(row); });
    }

    QSet<const void *> announced;

    QVector<int> visibleRows() const
    {
        QVector<int> rows;
        const QModelIndex first = indexAt(QPoint(2, 2));
        for (int row = first.isValid() ? first.row() : 0; row < m_nodes->size(); ++row) {
            const QRect r = visualRect(m_model.index(row));
            if (r.top() >= viewport()->height())
                break;
            if (r.bottom() >= 0)
                rows << row;
        }
        return rows;
    }

    void announceVisibleRows()
    {
        QList<void *> batch;
        for (int row : visibleRows()) {
            QGMTMDataNode *node = m_nodes->at(row);
            node->setInt("index_row", row);
            announced.insert(node);
            batch << node;
        }
        m_loader->requestItems(batch);
    }

    void resetModel()
    {
        // The nodes changed under the model.
        setModel(nullptr);
        setModel(&m_model);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QListView::showEvent(event);
        announceVisibleRows();
    }

private:
    QVector<QGMTMDataNode *> *m_nodes;
    QGMTMViewDataRefreshThread *m_loader;
    NodeModel m_model;
    ThumbDelegate m_delegate;
};

QColor colourOf(int i)
{
    return QColor::fromRgb(40 + (i * 37) % 200, 40 + (i * 91) % 200, 40 + (i * 53) % 200);
}

} // namespace

class TestThumbnailLoader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void scrolledListAsksOnlyForRowsInSight();
    void rowRepaintsOnceItsPictureIsIn();
    void nodesDeletedWhileLoadingLeaveNoTrace();
    void eachLoaderOwnsItsPictures();
    void imageTextsAreAlwaysPaths();

private:
    QColor thumbColourInWindow(LoaderList &list, int row);

    QTemporaryDir m_dir;
    QVector<QGMTMDataNode *> m_nodes;
};

void TestThumbnailLoader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (int i = 0; i < kNodes; ++i) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colourOf(i));
        QVERIFY(image.save(m_dir.filePath(QString("thumb%1.png").arg(i))));
    }
}

void TestThumbnailLoader::init()
{
    for (int i = 0; i < kNodes; ++i) {
        auto *node = new QGMTMDataNode;
        node->setName(QString("item %1").arg(i).toUtf8());
        node->setString(LibraryKeys::ImagePath, m_dir.filePath(QString("thumb%1.png").arg(i)).toUtf8());
        m_nodes << node;
    }
}

void TestThumbnailLoader::cleanup()
{
    qDeleteAll(m_nodes);
    m_nodes.clear();
}

QColor TestThumbnailLoader::thumbColourInWindow(LoaderList &list, int row)
{
    // What the X server shows: a widget grab would paint the row afresh and hide a missing repaint.
    const QRect r = list.visualRect(list.model()->index(row, 0));
    const QPoint origin = list.viewport()->mapTo(&list, QPoint(0, 0));
    const QImage shown = list.screen()
                             ->grabWindow(list.winId(), origin.x(), origin.y(), list.viewport()->width(),
                                          list.viewport()->height())
                             .toImage();
    return shown.pixelColor(r.left() + kThumbWidth / 2, r.center().y());
}

void TestThumbnailLoader::scrolledListAsksOnlyForRowsInSight()
{
    SpyLoader loader;
    LoaderList list(&m_nodes, &loader);
    list.resize(300, 20 * kRowHeight);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QScrollBar *bar = list.verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    int peak = 0;
    // Jump three pages at a time: the rows jumped over are never in sight.
    for (int value = 0; value <= bar->maximum(); value += 3 * bar->pageStep()) {
        bar->setValue(value);
        // Wait until the rows in sight are in, however slow the machine.
        const QVector<int> rows = list.visibleRows();
        QVERIFY(!rows.isEmpty());
        QTRY_VERIFY(!loader.cachedImage(m_nodes.at(rows.last())).isNull());
        peak = qMax(peak, loader.cachedImageCount());
    }
    bar->setValue(bar->maximum());
    const QVector<int> inSight = list.visibleRows();
    QVERIFY(!inSight.isEmpty());
    QCOMPARE(inSight.last(), kNodes - 1);
    for (int row : inSight)
        QTRY_COMPARE(thumbColourInWindow(list, row), colourOf(row));

    // Every node the loader touched was announced by the view, and rows never in sight were not.
    const QSet<const void *> loaded = loader.loaded();
    QVERIFY(!loaded.isEmpty());
    for (const void *node : loaded)
        QVERIFY(list.announced.contains(node));
    QVERIFY2(list.announced.size() < kNodes / 2, qPrintable(QString::number(list.announced.size())));
    // The oldest pictures went when more than 200 were loaded (then the new one is added: at most 201 held).
    QVERIFY2(loaded.size() > 250, qPrintable(QString::number(loaded.size())));
    peak = qMax(peak, loader.cachedImageCount());
    QVERIFY2(peak <= 201, qPrintable(QString::number(peak)));
    QVERIFY(loader.cachedImage(m_nodes.first()).isNull());
    QCOMPARE(loader.cachedImage(m_nodes.last()).pixelColor(0, 0), colourOf(kNodes - 1));
}

void TestThumbnailLoader::rowRepaintsOnceItsPictureIsIn()
{
    SpyLoader loader;
    loader.holdLoadOf(m_nodes.at(3));
    LoaderList list(&m_nodes, &loader);
    list.resize(300, 10 * kRowHeight);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QVERIFY(loader.waitHolding());
    // Rows before the held one are loaded and painted; the held row waits in grey.
    QTRY_COMPARE(thumbColourInWindow(list, 0), colourOf(0));
    QTest::qWait(100);
    QCOMPARE(thumbColourInWindow(list, 3), QColor(Qt::gray));
    QSignalSpy refreshed(&loader, &QGMTMViewDataRefreshThread::emitFinishRefresh);
    loader.release();
    QTRY_COMPARE(thumbColourInWindow(list, 3), colourOf(3));
    QTRY_VERIFY(refreshed.count() >= 1);
    QCOMPARE(refreshed.first().first().toInt(), 3);
}

void TestThumbnailLoader::nodesDeletedWhileLoadingLeaveNoTrace()
{
    // The list and the table of a page: both load the same nodes, and a node leaves both before it is deleted.
    SpyLoader listLoader, tableLoader;
    listLoader.slowLoadMicroseconds = 300;
    tableLoader.slowLoadMicroseconds = 200;
    LoaderList list(&m_nodes, &listLoader);
    list.resize(300, 20 * kRowHeight);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QRandomGenerator random(41);
    QSet<const void *> deleted;
    for (int round = 0; round < 40 && m_nodes.size() > 40; ++round) {
        QList<void *> batch;
        const int start = random.bounded(m_nodes.size() - 30);
        for (int i = start; i < start + 30; ++i) {
            m_nodes.at(i)->setInt("index_row", i);
            batch << m_nodes.at(i);
        }
        listLoader.requestItems(batch);
        tableLoader.requestItems(batch);
        list.verticalScrollBar()->setValue(random.bounded(list.verticalScrollBar()->maximum() + 1));
        QThread::usleep(500 + random.bounded(2000));
        // Withdraw and delete a few of the nodes just asked for, some of them in the worker's hands.
        for (int k = 0; k < 5; ++k) {
            const int i = start + random.bounded(30 - k);
            QGMTMDataNode *node = m_nodes.takeAt(i);
            listLoader.removeItem(node);
            tableLoader.removeItem(node);
            deleted.insert(node);
            delete node;
        }
        list.resetModel();
        QCoreApplication::processEvents();
    }
    QTest::qWait(200);
    QVERIFY(!deleted.isEmpty());
    // No new node was made meanwhile, so a deleted address still held would be a node the loaders kept.
    for (const void *node : listLoader.loadedItems() + listLoader.queuedItems())
        QVERIFY(!deleted.contains(node));
    for (const void *node : tableLoader.loadedItems() + tableLoader.queuedItems())
        QVERIFY(!deleted.contains(node));
    QVERIFY(listLoader.stop());
    QVERIFY(tableLoader.stop());
    QCOMPARE(listLoader.cachedImageCount(), 0);
    QCOMPARE(tableLoader.cachedImageCount(), 0);
}

void TestThumbnailLoader::eachLoaderOwnsItsPictures()
{
    auto list = std::make_unique<QGMTMViewDataRefreshThread>();
    QGMTMViewDataRefreshThread table;
    QSignalSpy listDone(list.get(), &QGMTMViewDataRefreshThread::emitFinishRefresh);
    QSignalSpy tableDone(&table, &QGMTMViewDataRefreshThread::emitFinishRefresh);
    QList<void *> batch;
    for (int i = 0; i < 3; ++i) {
        m_nodes.at(i)->setInt("index_row", i);
        batch << m_nodes.at(i);
    }
    list->requestItems(batch);
    table.requestItems(batch);
    QTRY_COMPARE(listDone.count(), 3);
    QTRY_COMPARE(tableDone.count(), 3);
    QCOMPARE(list->cachedImageCount(), 3);
    QCOMPARE(table.cachedImageCount(), 3);

    list->removeItem(m_nodes.at(0));
    QVERIFY(list->cachedImage(m_nodes.at(0)).isNull());
    QCOMPARE(table.cachedImage(m_nodes.at(0)).pixelColor(0, 0), colourOf(0));
    // Restarting one view's loader frees its pictures only.
    list.reset();
    QCOMPARE(table.cachedImageCount(), 3);
    QCOMPARE(table.cachedImage(m_nodes.at(1)).pixelColor(0, 0), colourOf(1));
}

void TestThumbnailLoader::imageTextsAreAlwaysPaths()
{
    // A text that looks like an address names a file like any other.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save("0x41414141", "PNG"));
    QImage held(4, 4, QImage::Format_RGB32);
    held.fill(Qt::blue);
    const QByteArray address = "0x" + QByteArray::number(quintptr(&held), 16);

    QGMTMDataNode *fileNamedLikeAnAddress = m_nodes.at(0);
    QGMTMDataNode *addressOfAnImage = m_nodes.at(1);
    QGMTMDataNode *noPath = m_nodes.at(2);
    fileNamedLikeAnAddress->setString(LibraryKeys::ImagePath, "0x41414141");
    addressOfAnImage->setString(LibraryKeys::ImagePath, address);
    noPath->setString(LibraryKeys::ImagePath, QByteArray());
    QGMTMViewDataRefreshThread loader;
    QSignalSpy done(&loader, &QGMTMViewDataRefreshThread::emitFinishRefresh);
    for (int i = 0; i < 3; ++i)
        m_nodes.at(i)->setInt("index_row", 10 + i);
    loader.requestItems({fileNamedLikeAnAddress, addressOfAnImage, noPath});
    QTRY_COMPARE(done.count(), 3);
    QCOMPARE(loader.cachedImage(fileNamedLikeAnAddress).pixelColor(0, 0), QColor(Qt::red));
    QVERIFY(loader.cachedImage(addressOfAnImage).isNull());
    QVERIFY(loader.cachedImage(noPath).isNull());
    // Every node is reported, with or without a picture, under the row it was asked for.
    QSet<int> rows;
    for (const QList<QVariant> &signal : done)
        rows << signal.first().toInt();
    QCOMPARE(rows, (QSet<int>{10, 11, 12}));
    // Nothing was written into the node's texts.
    QCOMPARE(fileNamedLikeAnAddress->getString(LibraryKeys::ImagePath), QByteArray("0x41414141"));
    QVERIFY(QDir::setCurrent(previous));
}

int main(int argc, char **argv)
{
    XSession x;
    if (!x.start()) {
        qWarning("cannot start Xvfb and openbox");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestThumbnailLoader test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_thumbnail_loader.moc"
