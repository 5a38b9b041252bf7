// The cut button on the play head line: a click (1 px jitter allowed) splits
// once, a 2 px move drags the play head instead; its frames and placeholder.

#include "EditFixture.h"

#include "../../widgets/WidgetTestUtil.h"
#include "timeline/edit/QTLCutEventFilter.h"
#include "timeline/view/QTLCutBtnDrawWgt.h"

#include <QSignalSpy>
#include <QTemporaryDir>

class TestCutButton : public QObject
{
    Q_OBJECT
private slots:
    void clickSplitsDragMovesPlayhead_data();
    void clickSplitsDragMovesPlayhead();
    void framesAndPlaceholder();
    void narrowHitAreaCannotBePressed();
};

namespace {

// A 4-frame strip of 20 x 40 frames in the strip colours.
QString writeStrip(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("cut.png"));
    wtest::stateStrip(20, 40, wtest::stripColors()).save(path);
    return path;
}

// The button alone on a transparent image.
QImage render(QTLCutBtnDrawWgt *button)
{
    QImage image(button->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

void TestCutButton::clickSplitsDragMovesPlayhead_data()
{
    QTest::addColumn<QPoint>("jitter");
    QTest::addColumn<bool>("splits");
    QTest::newRow("still") << QPoint(0, 0) << true;
    QTest::newRow("1 px jitter") << QPoint(1, -1) << true;
    QTest::newRow("2 px drag") << QPoint(2, 0) << false;
}

void TestCutButton::clickSplitsDragMovesPlayhead()
{
    QFETCH(QPoint, jitter);
    QFETCH(bool, splits);
    EditTimeline t(1, 2);
    QTemporaryDir dir;
    QTLCutEventFilter *cut = t.view->cutEventFilter();
    QVERIFY(cut);
    cut->setCutButtonVisible(true);
    cut->setCutButtonImage(writeStrip(dir));
    cut->setCutButtonInsets(6, 6);
    QMediaBlockChunk *c = t.clip(t.track(1), 0, 4 * S);
    c->setCheckState(2);
    t.timeline->playControl()->setCurrentTime(2 * S, false);
    const QRect hit = cut->hitRect();
    QCOMPARE(hit.width(), 8);
    QCOMPARE(hit.center().x(), t.at(t.track(1), 2 * S).x() - 1);
    QSignalSpy operated(cut, &QTLCutEventFilter::emitCutOperate);
    QSignalSpy pressed(t.timeline->playControl(), &QTLPlayControl::sendPressEvent);
    const QPoint at(hit.center().x(), hit.top() + 10);
    const QString before = t.dump();
    const int steps = t.stack->count();
    t.press(at);
    QCOMPARE(cut->cutButton()->hoverState(), 2);
    t.move(at + jitter);
    // Past the click tolerance the button and the play head follow the pointer from where it is.
    const QPoint end = at + jitter + (splits ? QPoint() : QPoint(10, 0));
    if (!splits)
        t.move(end);
    t.release(end);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(operated.count(), splits ? 1 : 0);
    QCOMPARE(t.layout(t.track(1)), splits ? QStringLiteral("0+2000 2000+2000") : QStringLiteral("0+4000"));
    if (splits) {
        t.checkUndoRedo(before, steps);
    } else {
        // The 10 px after the first step: 100 ms at 100 px per second.
        QCOMPARE(t.timeline->playControl()->playTime(), 2 * S + 100 * MS);
        QCOMPARE(t.dump(), before);
    }
}

void TestCutButton::framesAndPlaceholder()
{
    EditTimeline t(1, 2);
    QTLCutEventFilter *cut = t.view->cutEventFilter();
    cut->setCutButtonVisible(true);
    QTLCutBtnDrawWgt *button = cut->cutButton();
    t.timeline->playControl()->setCurrentTime(2 * S, false);
    // No image: a translucent green 20 x 40 rectangle.
    QCOMPARE(button->buttonRect().size(), QSize(20, 40));
    QImage shot = render(button);
    const QRect r = button->buttonRect();
    const QColor placeholder = shot.pixelColor(r.center());
    QCOMPARE(placeholder.green(), 255);
    QCOMPARE(placeholder.alpha(), 100);
    // Beside the button the track area shows through.
    QCOMPARE(shot.pixelColor(0, 0).alpha(), 0);
    // With the strip: the fourth frame while nothing can split, the hover frame once a split is possible.
    QTemporaryDir dir;
    cut->setCutButtonImage(writeStrip(dir));
    shot = render(button);
    QCOMPARE(shot.pixelColor(button->buttonRect().center()), wtest::stripColors()[3]);
    QMediaBlockChunk *c = t.clip(t.track(1), 0, 4 * S);
    t.view->setBlockSelected(c, true);
    QVERIFY(button->canSplit());
    button->setHoverState(1);
    shot = render(button);
    QCOMPARE(shot.pixelColor(button->buttonRect().center()), wtest::stripColors()[1]);
}

void TestCutButton::narrowHitAreaCannotBePressed()
{
    EditTimeline t(1, 2);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("narrow.png"));
    wtest::stateStrip(12, 40, wtest::stripColors()).save(path);
    QTLCutEventFilter *cut = t.view->cutEventFilter();
    cut->setCutButtonVisible(true);
    cut->setCutButtonImage(path);
    cut->setCutButtonInsets(6, 6);
    QVERIFY(cut->hitRect().isEmpty());
    t.clip(t.track(1), 0, 4 * S)->setCheckState(2);
    t.timeline->playControl()->setCurrentTime(2 * S, false);
    QSignalSpy operated(cut, &QTLCutEventFilter::emitCutOperate);
    const QPoint at(t.at(t.track(1), 2 * S).x(), cut->cutButton()->buttonRect().top() + 5);
    t.press(at);
    t.release(at);
    QCOMPARE(operated.count(), 0);
}

QTEST_MAIN(TestCutButton)
#include "tst_cut_button.moc"
