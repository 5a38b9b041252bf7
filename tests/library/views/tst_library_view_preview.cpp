// The sound preview as the thumbnail list and the details table show it, through a private PulseAudio server
// with a null sink: a press in the playing item's seek zone moves the progress and the engine there and selects
// nothing, the bar is drawn to the progress, and a press on another item ends the preview.

#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMMediaManager.h"
#include "library/views/QGMTMAnimationFrames.h"
#include "library/views/QGMTMBaseDataPreviewWidget.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMBaseListWidget.h"
#include "library/views/QGMTMBasePlayObject.h"
#include "library/views/QGMTMBaseTableWidget.h"
#include "library/views/QGMTMTemplateDelegate.h"
#include "platform/vidloom/vidloom.h"
#include "tests/vidloom/MediaSamples.h"
#include "tests/vidloom/PulseServer.h"

#include <QApplication>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The grabs are compared with this colour for exact equality, so a blended or slightly shaded
// pixel of the bar does not count as filled.
const QColor kAccent(255, 203, 45);

// Keeps the nodes of one test alive. The views get a pointer to the node list, so a test declares
// this before its widget, and the widget is destroyed first.
struct AudioNodes
{
    // Frees the nodes at the end of the test; the plain pointers in the list beside it refer to
    // the same objects and own nothing.
    std::vector<std::unique_ptr<QGMTMDataNode>> owned;
    QGMTMDataNodeList nodes;

    // Two nodes may name the same file, as both tests do. They are told apart by pointer, so
    // playing one must not mark the other.
    QGMTMDataNode *add(const QString &file, const QString &name)
    {
        auto *info = new QGMTMAudioInfo;
        info->filePath = file;
        info->setTitle(name);
        auto *node = new QGMTMDataNode;
        node->setResourceInfo(info);
        node->setName(name.toUtf8());
        owned.emplace_back(node);
        nodes.append(node);
        return node;
    }
};

// Seconds of the engine's play position.
double enginePosition()
{
    // Without a player the result is -1, which is more than the 0.15 s tolerance away from any
    // position the tests expect, so a missing player fails them.
    vl_handle player = QGMTMPlayerManager::instance()->playObject()->player();
    return player ? vlPlayerPosition(player) / 1e6 : -1;
}

} // namespace

// One sound server and one folder of samples serve all the tests; each test builds its own nodes
// and widgets.
class tst_LibraryViewPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void listSeekZone();
    void tableSeekZone();
    void animationInHoveredItem();

private:
    QTemporaryDir m_dir;
    samples::PulseServer m_server;
};

void tst_LibraryViewPreview::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The private server is started and selected before the engine is initialised, so that the
    // engine's sound goes to its null sink.
    QVERIFY(m_server.start());
    m_server.use();
    vlEngineInit(0);
    // The tone lasts three seconds, which is the 3.0 in the position checks below; changing the
    // length here means changing it there.
    QVERIFY(samples::make(m_dir.filePath("tone.wav"), {"-f", "lavfi", "-i", "sine=f=440:d=3", "-c:a", "pcm_s16le"}));
    // Eight frames at 25 per second; frame N is a flat red of N x 255 / 7.
    QVERIFY(samples::make(m_dir.filePath("numbered.gif"),
                          {"-f", "lavfi", "-i",
                           "color=c=black:s=32x24:r=25:d=0.32,format=rgb24,geq=r='N*255/7':g=0:b=0"}));
}

void tst_LibraryViewPreview::cleanup()
{
    // Runs after each test, also one that returned early on a failed check, so no preview carries
    // over into the next.
    QGMTMPlayerManager::instance()->stopPlay();
}

void tst_LibraryViewPreview::listSeekZone()
{
    AudioNodes audio;
    QGMTMDataNode *playing = audio.add(m_dir.filePath("tone.wav"), "tone");
    QGMTMDataNode *other = audio.add(m_dir.filePath("tone.wav"), "other");
    QGMTMBaseListWidget list;
    list.setBackgroundColor(QColor(38, 35, 41));
    list.setNodeList(&audio.nodes);
    list.resize(420, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    QGMTMPlayerManager::instance()->playNode(playing);
    QCOMPARE(QGMTMPlayerManager::instance()->currentNode(), playing);
    // Progress above zero shows that the engine is really playing. Pausing afterwards freezes it,
    // so the exact comparison below is not disturbed by playback moving on.
    QTRY_VERIFY(playing->getDouble(LibraryKeys::PlayingProgress) > 0);
    QGMTMPlayerManager::instance()->pausePlay();

    QStyleOptionViewItem option;
    const QModelIndex index = list.proxyIndexOfNode(playing);
    option.rect = list.view()->visualRect(index);
    // The zone is derived from the delegate's own picture rectangle, so the click follows the
    // layout instead of fixed coordinates.
    const QRect area = list.delegate()->imageRect(option, index);
    const QRect zone = QGMTMItemPaint::seekZoneRect(area);
    const QPoint half(zone.left() + zone.width() / 2, zone.center().y());
    QSignalSpy pressed(&list, &QGMTMBaseViewWidget::emitCurrentIndex);
    QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, {}, half);

    // Computed from the whole pixel that was clicked, not taken as 50: in a zone 101 pixels wide
    // the click lands at offset 50, which is about 49.5 percent.
    const double expected = 100.0 * (half.x() - zone.left()) / zone.width();
    QCOMPARE(playing->getDouble(LibraryKeys::PlayingProgress), expected);
    QVERIFY(list.view()->selectionModel()->selectedIndexes().isEmpty());
    QCOMPARE(pressed.count(), 0);
    // The percentage is turned into seconds of the tone, so 50 percent is 1.5 s. The tolerance
    // allows for the engine not landing exactly on the target.
    QVERIFY(qAbs(enginePosition() - 3.0 * expected / 100) < 0.15);

    // The bar under the picture is filled to the progress.
    QTest::qWait(50);
    const QImage grab = list.view()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect bar = QGMTMItemPaint::progressBarRect(area);
    // Counts accent pixels along one row, just below the top edge of the bar. Two pixels of the
    // width are never filled, and the fill is cut to whole pixels: a bar 102 wide at 49.5 percent
    // gives 49.
    int filled = 0;
    for (int x = bar.left(); x <= bar.right(); ++x)
        filled += grab.pixelColor(x, bar.top() + 1) == kAccent ? 1 : 0;
    QCOMPARE(filled, int(expected * (bar.width() - 2) / 100));

    // A press on another item ends the preview.
    QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, {}, list.view()->visualRect(list.proxyIndexOfNode(other)).center());
    QVERIFY(!QGMTMPlayerManager::instance()->currentNode());
    // The flag on the old node must go as well as the manager's current node, since it is stored
    // separately.
    QVERIFY(!playing->getBool(LibraryKeys::NowPlaying));
}

void tst_LibraryViewPreview::tableSeekZone()
{
    AudioNodes audio;
    QGMTMDataNode *playing = audio.add(m_dir.filePath("tone.wav"), "tone");
    QGMTMDataNode *other = audio.add(m_dir.filePath("tone.wav"), "other");
    QGMTMBaseTableWidget table;
    table.setNodeList(&audio.nodes);
    table.resize(400, 200);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));

    QGMTMPlayerManager::instance()->playNode(playing);
    QCOMPARE(QGMTMPlayerManager::instance()->currentNode(), playing);
    QGMTMPlayerManager::instance()->pausePlay();
    const QRect cell = table.view()->visualRect(table.proxyIndexOfNode(playing));
    // Written out by hand here: 3 pixels in from each side, 8 high, ending 3 above the cell's
    // lower edge. In a cell 60 high starting at 0 it covers rows 49 to 56.
    const QRect zone(cell.left() + 3, cell.top() + cell.height() - 11, cell.width() - 6, 8);
    // In a cell 100 wide the zone is 94 and the click falls at offset 23, so about 24.5 percent or
    // 0.73 s of the tone.
    const QPoint quarter(zone.left() + zone.width() / 4, zone.center().y());
    QTest::mouseClick(table.view()->viewport(), Qt::LeftButton, {}, quarter);
    const double expected = 100.0 * (quarter.x() - zone.left()) / zone.width();
    QCOMPARE(playing->getDouble(LibraryKeys::PlayingProgress), expected);
    QVERIFY(qAbs(enginePosition() - 3.0 * expected / 100) < 0.15);

    QTest::mouseClick(table.view()->viewport(), Qt::LeftButton, {},
                      table.view()->visualRect(table.proxyIndexOfNode(other)).center());
    QVERIFY(!QGMTMPlayerManager::instance()->currentNode());
}

void tst_LibraryViewPreview::animationInHoveredItem()
{
    QGMTMMediaManager manager;
    QGMTMBaseDataPreviewWidget page(&manager);
    manager.setMainView(&page);
    auto *node = new QGMTMDataNode;
    node->setString(LibraryKeys::AnimationPath, m_dir.filePath("numbered.gif").toUtf8());
    QVERIFY(manager.addNode(node));
    // The node was added to the manager after the page was built, so the page has to reload before
    // the list can give an index for it.
    page.reloadNodes();
    QGMTMBaseListWidget *list = page.listWidget();
    page.resize(320, 220);
    list->resize(320, 220);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    QStyleOptionViewItem option;
    const QModelIndex index = list->proxyIndexOfNode(node);
    option.rect = list->view()->visualRect(index);
    const QRect area = list->delegate()->imageRect(option, index);
    QWidget *viewport = list->view()->viewport();
    // The event goes straight to the viewport and is handled before the call returns, so the real
    // pointer is not involved.
    auto moveTo = [&](const QPoint &p) {
        QMouseEvent move(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    };
    // Each call renders the viewport again, so the waiting checks below see the current frame
    // rather than an old grab.
    auto centre = [&]() { return viewport->grab().toImage().pixelColor(area.center()); };
    const QColor background(24, 18, 29);

    // Resting shorter than the start delay shows nothing.
    moveTo(area.center());
    QTest::qWait(250);
    // Leaves while the start is still pending. The following wait is long enough to show that the
    // abandoned start does not fire later.
    moveTo(QPoint(area.center().x(), area.bottom() + 8));
    QTest::qWait(500);
    QCOMPARE(centre(), background);

    // Resting longer shows the frames, ascending, over the picture area.
    moveTo(area.center());
    // A further small move inside the same area must not keep the frames from starting.
    moveTo(area.center() + QPoint(1, 0));
    // Waited for rather than timed: under load the start delay's timer fires late.
    QTRY_VERIFY_WITH_TIMEOUT(centre().red() > 0 && centre() != background, 5000);
    // The background has red in it too, hence the two conditions above. Frame 0 is black and is
    // skipped by them; frame 3, for example, has red 109 and no green or blue.
    const QColor first = centre();
    QVERIFY2(first.red() > 0 && first.green() == 0 && first.blue() == 0, qPrintable(first.name()));
    // A redder centre means a later frame, since red grows with the frame number.
    QTRY_VERIFY2_WITH_TIMEOUT(centre().red() > first.red(), qPrintable(first.name() + " " + centre().name()), 5000);

    // Leaving the picture area ends it.
    moveTo(QPoint(area.center().x(), area.bottom() + 8));
    QTest::qWait(50);
    QVERIFY(!QGMTMAniFramesManager::instance()->currentNode());
    QCOMPARE(centre(), background);
    manager.removeNode(node);
}

QTEST_MAIN(tst_LibraryViewPreview)
#include "tst_library_view_preview.moc"
