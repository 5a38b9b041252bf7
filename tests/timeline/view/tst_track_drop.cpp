// Drops onto the track view: file lists by suffix, library blocks of this
// process placed as pending blocks and committed on drop, the refusal of the
// block type from other programs or with unknown tokens, and the drop track
// search.

#include "../edit/EditFixture.h"

#include "timeline/edit/QTLCutEventFilter.h"
#include "timeline/view/QTLCutBtnDrawWgt.h"
#include "widgets/QGMDragTokenRegistry.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

class TestTrackDrop : public QObject
{
    Q_OBJECT
private slots:
    void suffixes_data();
    void suffixes();
    void fileDrop();
    void blockDragFromThisProcess_data();
    void blockDragFromThisProcess();
    void blockDragRefused_data();
    void blockDragRefused();
    void leaveTakesBackANewTrack();
    void leaveTakesBackTheInsertModeCopies();
    void dropTrackSearch();
    void pendingDropOnScreen();
};

namespace {

const QString kBlockType = QStringLiteral("image/x-timeLine-block");

// The owner's answer to emitDropAddChunk: one pending block per payload entry (seconds).
void answerWithBlocks(EditTimeline &t, QObject *context)
{
    QObject::connect(t.view, &QTrackView::emitDropAddChunk, context, [&t](QMimeData *data) {
        const QVariant payload = QGMDragTokenRegistry::instance().resolve(data, kBlockType, t.view);
        for (const QVariant &seconds : payload.toList())
            t.view->createPendingBlock(seconds.toLongLong() * S, TLMediaVideo);
    });
}

QMimeData *blockData(quint64 token)
{
    auto *data = new QMimeData;
    data->setData(kBlockType, QGMDragTokenRegistry::encode(token));
    data->setText(QStringLiteral("clip"));
    return data;
}

} // namespace

void TestTrackDrop::suffixes_data()
{
    QTest::addColumn<QString>("accepted");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("result");
    QTest::newRow("empty text takes all") << "" << "xyz" << true;
    QTest::newRow("empty text, no suffix") << "" << "" << true;
    QTest::newRow("upper case") << ".mp4.mov" << "MOV" << true;
    QTest::newRow("lower case") << ".mp4.mov" << "mov" << true;
    QTest::newRow("substring") << ".mp4.mov" << "mp" << true;
    QTest::newRow("not listed") << ".mp4.mov" << "avi" << false;
    QTest::newRow("no suffix") << ".mp4.mov" << "" << false;
}

void TestTrackDrop::suffixes()
{
    QFETCH(QString, accepted);
    QFETCH(QString, suffix);
    EditTimeline t(1, 1);
    t.view->setAcceptedSuffixes(accepted);
    QFETCH(bool, result);
    QCOMPARE(t.view->isSuffixAccepted(suffix), result);
}

void TestTrackDrop::fileDrop()
{
    EditTimeline t(1, 1);
    QTemporaryDir dir;
    const QString movie = dir.filePath(QStringLiteral("a.MP4"));
    const QString text = dir.filePath(QStringLiteral("b.txt"));
    for (const QString &path : {movie, text}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    t.view->setAcceptedSuffixes(QStringLiteral(".mp4"));
    t.view->setAcceptDroppedFolders(false);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(movie), QUrl::fromLocalFile(text), QUrl::fromLocalFile(dir.path())});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(t.view->handleDragEnter(&enter, nullptr));
    QCOMPARE(t.view->dropFiles(), QStringList{movie});
    QSignalSpy dropped(t.view, &QTrackView::emitDropFiles);
    QSignalSpy finished(t.view, &QTrackView::emitFinishDrop);
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(t.view->handleDrop(&drop));
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(dropped.first().first().toStringList(), QStringList{movie});
    QCOMPARE(finished.count(), 1);
    // Only refused files: the drag is not taken.
    QMimeData refused;
    refused.setUrls({QUrl::fromLocalFile(text)});
    QDragEnterEvent again(QPoint(50, 50), Qt::CopyAction, &refused, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(!t.view->handleDragEnter(&again, nullptr));
}

void TestTrackDrop::blockDragFromThisProcess_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ontoEmptyTrack");
    QTest::newRow("clips move themselves") << 0 << false;
    QTest::newRow("project timeline") << 1 << false;
    // The empty track takes the blocks and a new empty track is made: still one edit.
    QTest::newRow("clips move themselves, onto the empty track") << 0 << true;
    QTest::newRow("project timeline, onto the empty track") << 1 << true;
}

void TestTrackDrop::blockDragFromThisProcess()
{
    QFETCH(int, mode);
    QFETCH(bool, ontoEmptyTrack);
    EditTimeline t(mode, 2);
    t.clip(t.track(1), 0, 1 * S);
    QTrackItemChunk *target = ontoEmptyTrack ? t.timeline->getEmptyTrack() : t.track(1);
    QVERIFY(target);
    const QString kept = ontoEmptyTrack ? QString() : QStringLiteral("0+1000 ");
    QObject context;
    answerWithBlocks(t, &context);
    QGMDragToken token(QVariantList{2, 1});
    std::unique_ptr<QMimeData> data(blockData(token.token()));
    const QString before = t.dump();
    const int steps = t.stack->count();
    const int tracks = t.manager->trackCount();
    // 3 s into the target track: the two blocks follow each other from there.
    const QPoint at = t.at(target, 3 * S);
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QVERIFY(t.view->handleDragEnter(&enter, t.view));
    QCOMPARE(t.view->pendingBlocks().size(), 2);
    QVERIFY(t.view->pendingBlocks().first()->getBool(TRACK_B_DRAGING_KEY));
    QCOMPARE(t.layout(target), kept + QStringLiteral("3000+2000 5000+1000"));
    // A move 1 s to the right carries them along.
    QDragMoveEvent move(at + QPoint(100, 0), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QVERIFY(t.view->dragMoveCore(&move));
    QCOMPARE(t.layout(target), kept + QStringLiteral("4000+2000 6000+1000"));
    QDropEvent drop(at + QPoint(100, 0), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QVERIFY(t.view->handleDrop(&drop));
    QVERIFY(t.view->pendingBlocks().isEmpty());
    QCOMPARE(t.layout(target), kept + QStringLiteral("4000+2000 6000+1000"));
    for (QTreeNode *node : target->children())
        QVERIFY(!static_cast<QBaseTrackChunk *>(node)->getBool(TRACK_B_DRAGING_KEY));
    // An empty track is kept on top, a new one when the old one got the blocks.
    QTrackItemChunk *empty = t.timeline->getEmptyTrack();
    QVERIFY(empty && empty->children().isEmpty());
    QCOMPARE(t.manager->trackCount(), tracks + (ontoEmptyTrack ? 1 : 0));
    // The drop is one undo step, the new empty track included.
    t.checkUndoRedo(before, steps);
    QVERIFY(!t.timeline->undoManager()->parentCommand());
}

void TestTrackDrop::blockDragRefused_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("from another program") << 0;
    QTest::newRow("unknown token") << 1;
    QTest::newRow("token released") << 2;
    QTest::newRow("not a token") << 3;
}

void TestTrackDrop::blockDragRefused()
{
    QFETCH(int, kind);
    EditTimeline t(1, 2);
    QObject context;
    answerWithBlocks(t, &context);
    QSignalSpy asked(t.view, &QTrackView::emitDropAddChunk);
    quint64 value = 0;
    {
        QGMDragToken token(QVariantList{2});
        value = kind == 1 ? token.token() ^ 1 : token.token();
        if (kind != 2) {
            QMimeData data;
            data.setData(kBlockType, kind == 3 ? QByteArray("0x7ffd1234") : QGMDragTokenRegistry::encode(value));
            QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QVERIFY(!t.view->handleDragEnter(&enter, kind == 0 ? nullptr : t.view));
        }
    }
    if (kind == 2) {
        std::unique_ptr<QMimeData> data(blockData(value));
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QVERIFY(!t.view->handleDragEnter(&enter, t.view));
    }
    QCOMPARE(asked.count(), 0);
    QVERIFY(t.view->pendingBlocks().isEmpty());
}

void TestTrackDrop::leaveTakesBackANewTrack()
{
    EditTimeline t(0, 1);
    // The only track is full where the drag enters: the blocks get a track of their own.
    t.clip(t.track(1), 0, 20 * S);
    QObject context;
    answerWithBlocks(t, &context);
    QGMDragToken token(QVariantList{2});
    std::unique_ptr<QMimeData> data(blockData(token.token()));
    const int tracks = t.manager->trackCount();
    const QString before = t.dump();
    QDragEnterEvent enter(t.at(t.track(1), 3 * S), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QVERIFY(t.view->handleDragEnter(&enter, t.view));
    QVERIFY(t.view->dropTargetTrack() || t.manager->trackAt(tracks - 1)->isEmptyTrack());
    QVERIFY(t.manager->checkedCount() == 1);
    t.view->handleDragLeave();
    QVERIFY(t.view->pendingBlocks().isEmpty());
    QCOMPARE(t.manager->trackCount(), tracks);
    QCOMPARE(t.dump(), before);
}

// On the project timeline the drag shows copies of the pending blocks, each pointing back at its block: leaving
// takes both away, the copies first.
void TestTrackDrop::leaveTakesBackTheInsertModeCopies()
{
    EditTimeline t(1, 2);
    t.clip(t.track(1), 0, 2 * S);
    QObject context;
    answerWithBlocks(t, &context);
    QGMDragToken token(QVariantList{2, 1});
    std::unique_ptr<QMimeData> data(blockData(token.token()));
    const int tracks = t.manager->trackCount();
    const QString before = t.dump();
    QDragEnterEvent enter(t.at(t.track(1), 3 * S), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QVERIFY(t.view->handleDragEnter(&enter, t.view));
    QCOMPARE(t.view->pendingBlocks().size(), 2);
    QCOMPARE(t.view->mediaBlockEvent()->proxies().size(), size_t(2));
    QCOMPARE(t.layout(t.track(1)), QStringLiteral("0+2000 3000+2000 5000+1000"));
    t.view->handleDragLeave();
    QVERIFY(t.view->pendingBlocks().isEmpty());
    QVERIFY(t.view->mediaBlockEvent()->proxies().empty());
    QCOMPARE(t.manager->trackCount(), tracks);
    QCOMPARE(t.dump(), before);
}

void TestTrackDrop::dropTrackSearch()
{
    EditTimeline t(0, 3);
    t.clip(t.track(1), 0, 2 * S);
    t.clip(t.track(2), 1 * S, 2 * S);
    int row = -1;
    // A window that starts where the top track's clip ends touches it only: that track is taken.
    QTrackItemChunk *found = t.view->findDropTrack(t.at(t.track(1), 2 * S), 1 * S, row, true);
    QCOMPARE(found, t.track(1));
    QCOMPARE(row, t.rowOf(t.track(1)));
    // From the track below at 1.5 s upward: its own clip is in the way, the top track at 2 s is free.
    found = t.view->findDropTrack(t.at(t.track(2), 2 * S), 1 * S, row, true);
    QCOMPARE(found, t.track(1));
    // Outside the view: none.
    QVERIFY(!t.view->findDropTrack(QPoint(-1, 5), 1 * S, row, true));
}

// The timeline with its header, a marker, the cut button and a library drop still pending, as the user sees it
// (saved for a look under /tmp); the pending block is painted where the drag holds it.
void TestTrackDrop::pendingDropOnScreen()
{
    EditTimeline t(1, 2, QSize(900, 300));
    t.clip(t.track(1), 0, 2 * S);
    t.clip(t.track(2), 1 * S, 3 * S);
    QTimeSignInfo marker;
    marker.name = QStringLiteral("intro");
    marker.time = 5 * S;
    t.timeline->timeSignView()->addSignWithInfo(marker);
    t.timeline->playControl()->setCurrentTime(1500 * MS, false);
    t.view->cutEventFilter()->setCutButtonVisible(true);
    QObject context;
    answerWithBlocks(t, &context);
    QGMDragToken token(QVariantList{2});
    std::unique_ptr<QMimeData> data(blockData(token.token()));
    const QPoint at = t.at(t.track(1), 3 * S);
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QVERIFY(t.view->handleDragEnter(&enter, t.view));
    QDragMoveEvent move(at + QPoint(50, 0), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QVERIFY(t.view->dragMoveCore(&move));
    QCOMPARE(t.layout(t.track(1)), QStringLiteral("0+2000 3500+2000"));
    const QImage shot = t.timeline->grab().toImage();
    QVERIFY(shot.save(QStringLiteral("/tmp/tlinput_pending_drop.png")));
    // Inside the pending block (4.5 s) the row differs from the empty row background further right (8 s).
    const QPoint inBlock = t.view->viewport()->mapTo(t.timeline, t.at(t.track(1), 4500 * MS));
    const QPoint empty = t.view->viewport()->mapTo(t.timeline, t.at(t.track(1), 8 * S));
    QVERIFY(shot.pixelColor(inBlock) != shot.pixelColor(empty));
    t.view->handleDragLeave();
}

QTEST_MAIN(TestTrackDrop)
#include "tst_track_drop.moc"
