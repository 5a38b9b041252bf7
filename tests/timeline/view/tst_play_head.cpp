// The play head strip with real mouse events: the upper half moves the time
// (scrolling at the edges), the lower half clicks or starts the ruler's drag
// gesture, and the view follows the play time unless the user holds the bar.

#include "ViewFixture.h"

#include "widgets/QGMBaseButton.h"

#include <QSignalSpy>
#include <QtTest>

class TestPlayHead : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void setCurrentTime();
    void upperHalfPressAndDragMoveTime();
    void lowerHalfClickMovesTime();
    void lowerHalfDragStartsGestureWithoutMoving();
    void edgeScrollsByFourTimesThePointerMovement();
    void noPagingWhileScrollBarIsHeld();
    void handleFollowsTimeAndDefaultImage();
    void pickedTimeStopsAtTheProjectEnd();

private:
    QGMTimeLineWgt *m_timeline = nullptr;
    QTLPlayControl *m_head = nullptr;
    QTLTimelineInfo *m_info = nullptr;
    QScrollBar *m_bar = nullptr;
};

void TestPlayHead::init()
{
    m_timeline = makeTimeline(TimelineOwner::WorkArea, QSize(800, 300));
    m_head = m_timeline->playControl();
    m_info = m_timeline->timelineInfo();
    m_bar = m_timeline->horizontalScrollBar();
    // A long clip makes the view scrollable.
    dropClip(m_timeline, m_timeline->trackAtRow(2), 0, 3600 * S);
    QVERIFY(m_bar->maximum() > 0);
}

void TestPlayHead::cleanup()
{
    delete m_timeline;
    QTLBasePrivateCommonApi::setSpeedRateEnabled(false);
}

void TestPlayHead::setCurrentTime()
{
    QSignalSpy changes(m_head, &QTLPlayControl::emitPlayTimeChange);
    QSignalSpy edits(m_head, &QTLPlayControl::emitPlayTimeEdit);
    m_head->setCurrentTime(-5); // earlier than 0 becomes 0
    QCOMPARE(m_head->playTime(), 0);
    m_head->setCurrentTime(2 * S);
    m_head->setCurrentTime(2 * S); // same time: nothing
    QCOMPARE(changes.count(), 2); // -5 (read as 0) and 2 s
    QCOMPARE(edits.count(), 0);
    // Paging: a time beyond the page moves the bar to the page that holds it.
    const int p = m_bar->pageStep();
    const int x = m_info->timeToPos(1000 * S);
    m_head->setCurrentTime(1000 * S, true);
    QCOMPARE(m_bar->value(), p * (x / p));
    m_head->setCurrentTime(0);
    m_head->resetPlayTime(); // at 0 already: only the edit
    QCOMPARE(edits.count(), 1);
    QCOMPARE(edits.last().at(0).toLongLong(), 0);
}

void TestPlayHead::upperHalfPressAndDragMoveTime()
{
    QSignalSpy presses(m_head, &QTLPlayControl::sendPressEvent);
    QSignalSpy edits(m_head, &QTLPlayControl::emitPlayTimeEdit);
    const int y = 5;
    QTest::mousePress(m_head, Qt::LeftButton, Qt::NoModifier, QPoint(100, y));
    QCOMPARE(m_head->playTime(), m_info->posToTime(100));
    QCOMPARE(presses.count(), 1);
    QMouseEvent move(QEvent::MouseMove, QPoint(200, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_head, &move);
    QCOMPARE(m_head->playTime(), m_info->posToTime(200));
    QTest::mouseRelease(m_head, Qt::LeftButton, Qt::NoModifier, QPoint(200, y));
    QCOMPARE(edits.count(), 2);
    QCOMPARE(m_bar->value(), 0);
}

void TestPlayHead::lowerHalfClickMovesTime()
{
    const int y = m_head->height() - 5;
    QTest::mousePress(m_head, Qt::LeftButton, Qt::NoModifier, QPoint(150, y));
    QCOMPARE(m_head->playTime(), 0); // the press alone does not move it
    QTest::mouseRelease(m_head, Qt::LeftButton, Qt::NoModifier, QPoint(150, y));
    QCOMPARE(m_head->playTime(), m_info->posToTime(150));
}

void TestPlayHead::lowerHalfDragStartsGestureWithoutMoving()
{
    QTimeTickView *ruler = m_timeline->timeTickView();
    QSignalSpy begins(ruler, &QTimeTickView::emitBeginMoveChange);
    QSignalSpy moves(ruler, &QTimeTickView::emitMoveChange);
    const int y = m_head->height() - 5;
    m_head->setCurrentTime(10 * S, false);
    // A move within 100 ms of the press begins nothing: a press whose move came later, for want of a core, is
    // made again.
    bool early = false;
    for (int attempt = 0; attempt < 10 && !early; ++attempt) {
        if (attempt) {
            QTest::mouseRelease(m_head, Qt::LeftButton, Qt::NoModifier, QPoint(160, y));
            m_head->setCurrentTime(10 * S, false);
            begins.clear();
            moves.clear();
        }
        QElapsedTimer sincePress;
        sincePress.start();
        QTest::mousePress(m_head, Qt::LeftButton, Qt::NoModifier, QPoint(150, y));
        QMouseEvent move(QEvent::MouseMove, QPoint(160, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_head, &move);
        early = sincePress.elapsed() < 100;
    }
    if (!early)
        QSKIP("the machine never moved the pointer within 100 ms of the press");
    QCOMPARE(begins.count(), 0);
    QTest::qWait(130);
    QMouseEvent later(QEvent::MouseMove, QPoint(170, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_head, &later);
    QCOMPARE(begins.count(), 1);
    QMouseEvent drag(QEvent::MouseMove, QPoint(220, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_head, &drag);
    QCOMPARE(moves.count(), 1);
    QCOMPARE(moves.at(0).at(0).toInt(), 170);
    QCOMPARE(moves.at(0).at(1).toInt(), 220);
    QCOMPARE(moves.at(0).at(2).toInt(), m_info->timeToPos(10 * S));
    QTest::mouseRelease(m_head, Qt::LeftButton, Qt::NoModifier, QPoint(220, y));
    QCOMPARE(m_head->playTime(), 10 * S);
}

void TestPlayHead::edgeScrollsByFourTimesThePointerMovement()
{
    const int y = 5;
    const int w = m_head->width();
    QTest::mousePress(m_head, Qt::LeftButton, Qt::NoModifier, QPoint(w - 30, y));
    QCOMPARE(m_bar->value(), 0);
    QMouseEvent edge(QEvent::MouseMove, QPoint(w - 10, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_head, &edge);
    QCOMPARE(m_bar->value(), 4 * 20);
    // The head stays 20 px inside the right edge.
    QCOMPARE(m_info->timeToPos(m_head->playTime()), m_bar->value() + w - 20);
    QMouseEvent still(QEvent::MouseMove, QPoint(w - 10, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_head, &still);
    QCOMPARE(m_bar->value(), 80); // holding still does not keep scrolling
    QMouseEvent further(QEvent::MouseMove, QPoint(w - 5, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_head, &further);
    QCOMPARE(m_bar->value(), 100);
    // Back at the left edge: scrolls back, the head at the view's left.
    QMouseEvent left(QEvent::MouseMove, QPoint(-10, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_head, &left);
    QCOMPARE(m_bar->value(), 0);
    QCOMPARE(m_head->playTime(), 0);
    QTest::mouseRelease(m_head, Qt::LeftButton, Qt::NoModifier, QPoint(-10, y));
}

void TestPlayHead::noPagingWhileScrollBarIsHeld()
{
    emit m_bar->sliderPressed();
    QVERIFY(!m_head->followScroll());
    m_head->setCurrentTime(1000 * S, true);
    QCOMPARE(m_bar->value(), 0);
    emit m_bar->sliderReleased();
    QVERIFY(m_head->followScroll());
    m_head->setCurrentTime(1001 * S, true);
    QVERIFY(m_bar->value() > 0);
}

void TestPlayHead::handleFollowsTimeAndDefaultImage()
{
    QGMBaseButton *handle = m_head->handle();
    QCOMPARE(handle->size(), QSize(11, 16));
    m_head->setCurrentTime(20 * S, false);
    QTRY_COMPARE(handle->x(), m_info->timeToPos(20 * S) - 11 / 2);
    QCOMPARE(handle->y(), 1);
    m_head->setHandleImage(QStringLiteral("/nonexistent/btn_tl_arrow.png"), false);
    QCOMPARE(m_head->handle()->size(), QSize(10, 20));
}

void TestPlayHead::pickedTimeStopsAtTheProjectEnd()
{
    // A 20 s project: the ruler runs on past its end, where the player has no picture to show.
    std::unique_ptr<QGMTimeLineWgt> timeline(makeTimeline(TimelineOwner::WorkArea, QSize(800, 300)));
    QTLPlayControl *head = timeline->playControl();
    QTLTimelineInfo *info = timeline->timelineInfo();
    QTrackView *view = timeline->trackView();
    dropClip(timeline.get(), timeline->trackAtRow(2), 0, 20 * S);
    QCOMPARE(head->playValidDuration(), 20 * S);
    const int past = info->timeToPos(20 * S) + 40;
    QVERIFY2(past < head->width() - 20, "the ruler shows nothing past the end");
    QSignalSpy edits(head, &QTLPlayControl::emitPlayTimeEdit);

    // The upper half of the ruler, then a plain click in its lower half.
    QTest::mousePress(head, Qt::LeftButton, Qt::NoModifier, QPoint(past, 5));
    QTest::mouseRelease(head, Qt::LeftButton, Qt::NoModifier, QPoint(past, 5));
    QCOMPARE(head->playTime(), 20 * S);
    QCOMPARE(edits.last().at(0).toLongLong(), 20 * S);
    head->setCurrentTime(S, false);
    QTest::mousePress(head, Qt::LeftButton, Qt::NoModifier, QPoint(past, head->height() - 5));
    QTest::mouseRelease(head, Qt::LeftButton, Qt::NoModifier, QPoint(past, head->height() - 5));
    QCOMPARE(head->playTime(), 20 * S);
    QTRY_COMPARE(head->handle()->x(), info->timeToPos(20 * S) - head->handle()->width() / 2);

    // A click on the tracks past the last clip.
    head->setCurrentTime(S, false);
    view->setClickToSeek(true);
    const QPoint onTracks(past, view->viewport()->height() - 5);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, onTracks);
    QCOMPARE(head->playTime(), 20 * S);
    QCOMPARE(edits.last().at(0).toLongLong(), 20 * S);

    // Inside the project a pick is taken as it is.
    const int inside = info->timeToPos(10 * S);
    QTest::mousePress(head, Qt::LeftButton, Qt::NoModifier, QPoint(inside, 5));
    QTest::mouseRelease(head, Qt::LeftButton, Qt::NoModifier, QPoint(inside, 5));
    QCOMPARE(head->playTime(), info->posToTime(inside));
}

QTEST_MAIN(TestPlayHead)
#include "tst_play_head.moc"
