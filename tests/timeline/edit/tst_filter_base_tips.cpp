// The editors' shared base (geometry, tool tip forwarding, installation on
// the viewport in creation order), the block tool tip's layout, the hover
// tool tip of the view, and a look at a drag in progress.

#include "EditFixture.h"

#include "timeline/edit/QTLAttachedItemFilters.h"
#include "timeline/view/QBlockTipsWgt.h"

#include <QFontMetrics>
#include <QSignalSpy>
#include <QToolTip>


class TestFilterBaseTips : public QObject
{
    Q_OBJECT
private slots:
    void baseGeometry();
    void editorsWatchTheViewport();
    void tipLayout_data();
    void tipLayout();
    void tipClickHides();
    void hoverTipText();
    void screenshotMidDrag();
};

void TestFilterBaseTips::baseGeometry()
{
    EditTimeline t(1);
    QTLBaseTrackViewEventFilter *filter = t.view->audioEventFilter();
    QCOMPARE(filter->trackView(), t.view);
    QCOMPARE(filter->timelineInfo(), t.timeline->timelineInfo());
    QCOMPARE(filter->undoManager(), t.timeline->undoManager());
    const QModelIndex index = t.view->model()->index(2, 0);
    const QRect visual = t.view->visualRect(index);
    const QRect row = filter->trackRowRect(index);
    QCOMPARE(row.top(), visual.top() + 1);
    QCOMPARE(row.bottom(), visual.bottom());
    QCOMPARE(filter->blockRect(row, nullptr), QRect(0, 0, -1, -1));
    QMediaBlockChunk *c = t.clip(t.track(1), 2 * S, 1 * S);
    t.view->horizontalBar()->setMaximum(1000);
    t.view->horizontalBar()->setValue(50);
    const QRect block = filter->blockRect(row, c);
    QCOMPARE(block.left(), row.left() + 200 - 50);
    QCOMPARE(block.width(), 100);
    QCOMPARE(block.top(), row.top());
    // The base forwards the tip to the clip editor's widget.
    filter->showBlockTip(true, QPoint(30, 40), QStringLiteral("x"));
    QBlockTipsWgt *tip = t.view->mediaBlockEvent()->tipsWidget();
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->pos(), QPoint(30, 40));
    filter->showBlockTip(false, QPoint(), QString());
    QVERIFY(!tip->isVisible());
    // Without a view there is nothing to forward to.
    QTLBaseTrackViewEventFilter lone(nullptr);
    QVERIFY(!lone.timelineInfo());
    QVERIFY(!lone.undoManager());
    lone.showBlockTip(true, QPoint(1, 1), QStringLiteral("y"));
    lone.resetEditState();
    lone.deletedBlockChunk(nullptr, true);
}

// The editors see viewport events before the view; ones that return false let them through.
void TestFilterBaseTips::editorsWatchTheViewport()
{
    EditTimeline t(1);
    QStringList names;
    for (QTLBaseTrackViewEventFilter *f : std::initializer_list<QTLBaseTrackViewEventFilter *>{
             t.view->headTailEventFilter(), t.view->keyframeEventFilter(), t.view->transitionEventFilter(),
             t.view->motionEventFilter()})
        names << f->name();
    QCOMPARE(names, QStringList({"media/x-timeLine-headTail", "image/x-timeLine-keyframe",
                                 "image/x-timeLine-transition", "image/x-timeLine-motion"}));
    // A press still reaches the clip editor through all seven editors.
    QTrackItemChunk *track = t.track(1);
    QMediaBlockChunk *c = t.clip(track, 1 * S, 1 * S);
    t.press(t.at(track, 1500 * MS));
    QCOMPARE(c->checkState(), 2);
    t.release(t.at(track, 1500 * MS));
}

void TestFilterBaseTips::tipLayout_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("two lines") << QStringLiteral("Start Time: 00:00:01.000\nDuration: 00:00:02.000");
    QTest::newRow("long word") << QString(120, QLatin1Char('W'));
    QTest::newRow("many words") << QStringLiteral("word ").repeated(60).trimmed();
}

void TestFilterBaseTips::tipLayout()
{
    QFETCH(QString, text);
    QWidget parent;
    QBlockTipsWgt tip(&parent);
    tip.setTipText(text);
    const QFontMetrics fm(tip.font());
    if (text.isEmpty()) {
        QCOMPARE(tip.size(), QSize(50, 10));
        return;
    }
    const QStringList lines = tip.shownText().split(QLatin1Char('\n'));
    // Nothing is lost: the lines put together give the text (breaks inside words add no blanks).
    QString joined = tip.shownText();
    joined.remove(QLatin1Char('\n'));
    QString original = text;
    original.remove(QLatin1Char('\n'));
    QCOMPARE(joined.remove(QLatin1Char(' ')), original.remove(QLatin1Char(' ')));
    int height = 0;
    int widest = 0;
    for (const QString &line : lines) {
        const QRect r = fm.boundingRect(QRect(), Qt::TextSingleLine, line);
        QVERIFY2(r.width() <= 500, qPrintable(line));
        height += r.height();
        widest = std::max(widest, r.width());
    }
    QCOMPARE(tip.size(), QSize(std::max(widest, 50) + 20, height + 10));
    if (text.contains(QLatin1Char('\n')))
        QCOMPARE(lines.size(), 2);
    if (text.startsWith(QLatin1Char('W'))) {
        // Broken at the last character that fits.
        QVERIFY(lines.size() >= 2);
        QVERIFY(fm.boundingRect(QRect(), Qt::TextSingleLine, lines[0] + QLatin1Char('W')).width() > 500);
    }
}

void TestFilterBaseTips::tipClickHides()
{
    QWidget parent;
    parent.resize(300, 200);
    parent.show();
    QBlockTipsWgt tip(&parent);
    tip.setTipText(QStringLiteral("Duration: 00:00:01.000"));
    tip.show();
    QTest::mouseClick(&tip, Qt::LeftButton);
    QVERIFY(!tip.isVisible());
}

void TestFilterBaseTips::hoverTipText()
{
    EditTimeline t(1);
    QTrackItemChunk *track = t.track(1);
    QMediaBlockChunk *c = t.clip(track, 2 * S, 3 * S, TLMediaText);
    c->setChunkName("title");
    c->setGroupIndex(1);
    QEffectHeadTailChunk *head = c->effectController()->createHeadChunk(1 * S);
    QCOMPARE(t.view->hoverTipText(c), QStringLiteral("Name: title\nStart Time: 00:00:02.000\nDuration: "
                                                     "00:00:03.000\nMedia Type: Text\nGroup Name: group2"));
    // An opening item starts at its clip's start plus its own.
    QVERIFY(t.view->hoverTipText(head).contains(QStringLiteral("Start Time: 00:00:02.000")));
    // Hovering the clip's body names it after 200 ms; the same item again does not restart the wait.
    t.move(t.at(track, 4 * S), Qt::NoModifier, Qt::NoButton);
    QCOMPARE(t.view->hoveredItem(), static_cast<QBaseTrackChunk *>(c));
    t.move(t.at(track, 4 * S, 5), Qt::NoModifier, Qt::NoButton);
    QCOMPARE(t.view->hoveredItem(), static_cast<QBaseTrackChunk *>(c));
    t.move(t.at(track, 9 * S), Qt::NoModifier, Qt::NoButton);
    QVERIFY(!t.view->hoveredItem());
    // Deleting the clip under the pointer takes its tip away at once, not after the tip's 4 s.
    t.move(t.at(track, 4 * S), Qt::NoModifier, Qt::NoButton);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().contains(QStringLiteral("Name: title")));
    // The help event that the windowing system sends while the pointer rests leaves the tip up.
    const QPoint rest = t.at(track, 4 * S);
    QHelpEvent help(QEvent::ToolTip, rest, t.view->viewport()->mapToGlobal(rest));
    QApplication::sendEvent(t.view->viewport(), &help);
    QTest::qWait(500);
    QVERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().contains(QStringLiteral("Name: title")));
    c->setCheckState(2);
    t.manager->deleteSelectedBlocks();
    QVERIFY(!t.view->hoveredItem());
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 1000);
}

void TestFilterBaseTips::screenshotMidDrag()
{
    EditTimeline t(1, 3, QSize(1000, 360));
    QTrackItemChunk *one = t.track(1);
    QTrackItemChunk *two = t.track(2);
    QTrackItemChunk *three = t.track(3);
    t.clip(one, 1 * S, 2 * S);
    QMediaBlockChunk *a = t.clip(one, 4 * S, 2 * S, TLMediaText);
    t.clip(two, 1 * S, 3 * S);
    t.clip(three, 6 * S, 2 * S);
    a->setCheckState(2);
    // Drag a down one row and right until its start meets the end of the clip at 4 s on track 2.
    const QPoint from = t.at(one, 5 * S);
    t.press(from);
    t.move(from + QPoint(20, 20));
    t.move(QPoint(from.x() + 3, t.at(two, 0).y()));
    QCOMPARE(t.view->mediaBlockEvent()->proxies().size(), size_t(1));
    QCOMPARE(t.view->mediaBlockEvent()->proxies()[0]->startTime(), 4 * S);
    QVERIFY(t.timeline->grab().toImage().save(QStringLiteral("/tmp/tlinput_middrag.png")));
    t.release(QPoint(from.x() + 3, t.at(two, 0).y()));
    QCOMPARE(t.layout(two), QStringLiteral("1000+3000 4000+2000"));
    // A trim shows the tip; the right edge snaps to the end of the clip on track 3.
    const QPoint edge = t.at(two, 6 * S, -1);
    t.press(edge);
    t.move(edge + QPoint(100, 0));
    t.move(edge + QPoint(197, 0));
    QVERIFY(t.view->mediaBlockEvent()->tipsWidget()->isVisible());
    QVERIFY(t.timeline->grab().toImage().save(QStringLiteral("/tmp/tlinput_midtrim.png")));
    t.release(edge + QPoint(197, 0));
    QCOMPARE(t.layout(two), QStringLiteral("1000+3000 4000+4000"));
}

QTEST_MAIN(TestFilterBaseTips)
#include "tst_filter_base_tips.moc"
