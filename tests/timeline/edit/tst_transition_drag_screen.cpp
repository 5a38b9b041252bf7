// The timeline on a real X display (Xvfb with openbox): a transition from the
// library dragged over a cut while a speed segment of another clip is
// selected by a click in its speed strip. The window is grabbed from the X
// server and compared with a grab after the drag left and the segment was
// let go: the two differ inside the transition's preview, at the selected
// segment and at the drop hints on the clips that take transitions, and
// nowhere outside the clips. The picture is kept for a look.

#include "ItemDragFixture.h"

#include "tests/editor/XSession.h"
#include "timeline/edit/QTLSpeedRateEventFilter.h"
#include "timeline/edit/QTLTransitionEventFilter.h"
#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/view/QTLSpeedRateDelegate.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QTrackDelegate.h"

#include <QDir>
#include <QScreen>
#include <QWindow>

class TestTransitionDragScreen : public QObject
{
    Q_OBJECT
private slots:
    void dragOverCutWithSegmentSelected();
};

namespace {

QImage grabFromServer(QWidget *widget)
{
    QCoreApplication::processEvents();
    widget->repaint();
    QCoreApplication::processEvents();
    QTest::qWait(100);
    QScreen *screen = widget->windowHandle()->screen();
    return screen->grabWindow(widget->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The bounding box of the pixels where two grabs differ.
QRect changedArea(const QImage &a, const QImage &b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

int changedOutside(const QImage &a, const QImage &b, const QList<QRect> &allowed)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y))
                continue;
            bool inside = false;
            for (const QRect &r : allowed)
                inside = inside || r.contains(x, y);
            count += inside ? 0 : 1;
        }
    return count;
}

} // namespace

void TestTransitionDragScreen::dragOverCutWithSegmentSelected()
{
    EditTimeline t(1, 2, QSize(1300, 330));
    // The hover tip would come and go between the two grabs.
    t.view->setToolTipsEnabled(false);
    QTrackItemChunk *cutTrack = t.track(1);
    QTrackItemChunk *speedTrack = t.track(2);
    t.clip(cutTrack, 0, 4 * S);
    t.clip(cutTrack, 4 * S, 4 * S);
    // Three segments: 2 s of source at normal speed, 2 s slowed to 4 s, 2 s sped up to 1 s.
    QMediaBlockChunk *speed = t.clip(speedTrack, 1 * S, 7 * S);
    speed->setFileDuration(6 * S);
    speed->speedRateController()->setSpeedList({{2 * S, 2 * S}, {2 * S, 4 * S}, {2 * S, 1 * S}});
    QCOMPARE(t.timeline->windowHandle()->screen()->name().isEmpty(), false);

    // A click in the middle segment's strip, beside its label (which opens the speed menu), selects it.
    QTLSpeedRateEventFilter *speedFilter = t.view->speedRateEventFilter();
    QTLSpeedRateDelegate *speedPainter = t.view->trackDelegate()->blockDelegate()->speedRateDelegate();
    const QModelIndex speedRow = t.view->model()->index(t.rowOf(speedTrack), 0);
    const QRect speedBlock = speedFilter->blockRect(speedFilter->trackRowRect(speedRow), speed);
    const QRect strip = speedPainter->speedBarRect(speedBlock);
    const QPoint inSegment(t.at(speedTrack, 3400 * MS).x(), strip.center().y());
    t.press(inSegment);
    t.release(inSegment);
    QCOMPARE(speed->speedRateController()->activePoint(), 2 * S);
    QVERIFY(!QApplication::activePopupWidget());

    // The transition follows the pointer over the cut at 4 s: 1.5 s on each side.
    QTLTransitionEventFilter *transitions = t.view->transitionEventFilter();
    QGMDragToken token{QVariant(QStringLiteral("Dissolve"))};
    ItemDrag<QTLTransitionEventFilter> drag{
        transitions, std::unique_ptr<QMimeData>(itemDragData(QStringLiteral("image/x-timeLine-transition"),
                                                              token.token())),
        QPoint()};
    QObject context;
    connect(transitions, &QTLTransitionEventFilter::emitDragAddTransition, &context,
            [transitions] { transitions->dragBridge()->setBridgeDuration(3 * S); });
    QVERIFY(drag.enter(t.at(cutTrack, 3600 * MS), t.view));
    QVERIFY(drag.move(t.at(cutTrack, 3700 * MS)));
    const QImage during = grabFromServer(t.timeline);
    const QString folder = QStringLiteral(CB_BINARY_DIR "/screens");
    QDir().mkpath(folder);
    QVERIFY(during.save(folder + QStringLiteral("/transition_drag_over_cut.png")));

    QVERIFY(drag.leave());
    speed->speedRateController()->setActivePoint(-1);
    const QImage after = grabFromServer(t.timeline);
    QVERIFY(after.save(folder + QStringLiteral("/transition_drag_left.png")));
    QCOMPARE(during.size(), after.size());

    // Where the pictures differ, in window coordinates: the preview around the cut, the selected
    // segment and the drop hints, all inside the clips.
    const QPoint origin = t.view->viewport()->mapTo(t.timeline, QPoint(0, 0));
    const QRect cutRow = t.view->visualRect(t.view->model()->index(t.rowOf(cutTrack), 0));
    const QRect clips(QPoint(t.at(cutTrack, 0).x(), cutRow.top()), QPoint(t.at(cutTrack, 8 * S).x(), cutRow.bottom()));
    const QRect speedClip = speedBlock.adjusted(-2, -2, 2, 2);
    const QRect preview(QPoint(t.at(cutTrack, 2500 * MS).x() - 3, cutRow.top()),
                        QPoint(t.at(cutTrack, 5500 * MS).x() + 3, cutRow.bottom()));
    const QRect segment(QPoint(t.at(speedTrack, 3 * S).x() - 3, strip.top() - 3),
                        QPoint(t.at(speedTrack, 7 * S).x() + 3, strip.bottom() + 3));
    const QRect changed = changedArea(during, after);
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changedOutside(during, after, {clips.translated(origin), speedClip.translated(origin)}), 0);
    // Both places changed.
    QVERIFY(changedArea(during.copy(preview.translated(origin)), after.copy(preview.translated(origin))).width() > 100);
    QVERIFY(!changedArea(during.copy(segment.translated(origin)), after.copy(segment.translated(origin))).isEmpty());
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
    TestTransitionDragScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_transition_drag_screen.moc"
