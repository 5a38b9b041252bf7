// The track header column on a shown project timeline: renaming in place,
// top-edge resizing, dragging a track to another row, clicks, the hide and
// lock buttons (a disabled one does nothing), track images from files and
// from the header control, and drags handed on to the track view.

#include "../edit/EditFixture.h"

#include "timeline/edit/QTLCutEventFilter.h"
#include "timeline/model/QTrackModel.h"
#include "widgets/QGMDragTokenRegistry.h"
#include "widgets/QGMStyleButton.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>
#include <memory>

// Drives the track header with mouse, drag and wheel events sent straight to its viewport, and
// checks the outcome in four places: signals, track data, the undo stack and painted pixels. Most
// tests use the header of a complete timeline, where an action travels from the header to the
// tracks and the stack. The plain dragging test uses a header with a model of its own, so that the
// emitted rows and the drop line can be checked without a timeline. Buttons are known by index: 0
// hides, 1 shows, 2 locks and 3 unlocks. Their rectangles depend on the track's state and must be
// looked up again after each click.
class TestTrackHeader : public QObject
{
    Q_OBJECT
private slots:
    void renameByDoubleClick_data();
    void renameByDoubleClick();
    void namesAndNumbers();
    void topEdgeResizeGrowsUpward();
    void clickAndMoveEmitClickOnlyOnce_data();
    void clickAndMoveEmitClickOnlyOnce();
    void dragTrackAboveAnotherRow();
    void dragOnTheTimelineStaysBelowTheEmptyTrack();
    void hideAndLockButtons();
    void disabledButtonDoesNothing();
    void buttonLayout_data();
    void buttonLayout();
    void trackImages();
    void dragsAndWheelGoToTheTrackView();
    void screenshot();
};

namespace {

QString skin(const char *name) { return installedImage(name); }

// The editor's look: skin images on the four buttons.
void styleButtons(QTrackHeaderView *header)
{
    // The order is that of the button indexes. Button 2 has the unlock picture but the tip "Lock
    // Track": it is placed while the track is unlocked, and clicking it locks the track.
    const char *files[4] = {"/image/Timeline/btn_track_disable.png", "/image/Timeline/btn_track_show.png",
                            "/image/Timeline/btn_track_unlock.png", "/image/Timeline/btn_track_lock.png"};
    const char *tips[4] = {"Hide Track", "Show Track", "Lock Track", "Unlock Track"};
    for (int i = 0; i < 4; ++i) {
        // A failing QVERIFY returns only from this helper. The test is marked as failed, but its
        // caller goes on with the buttons styled so far.
        QVERIFY(header->headerButton(i)->setStateImageFiles(skin(files[i]), QString(), false));
        header->headerButton(i)->setToolTip(QLatin1String(tips[i]));
    }
}

// Sends one event directly to the viewport, so the header has handled it when this returns. A move
// counts as a drag with the left button held unless Qt::NoButton is passed, which makes it a
// hover.
void mouse(QTrackHeaderView *header, QEvent::Type type, const QPoint &p, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget *vp = header->viewport();
    // Qt reports the buttons held after the event: none after a release, the pressed one after a
    // press and the dragging one during a move.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : (type == QEvent::MouseMove ? Qt::MouseButtons(button) : button);
    // A move event is not caused by a button, so Qt expects NoButton in this place even while one
    // is held.
    QMouseEvent ev(type, p, vp->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                   Qt::NoModifier);
    QApplication::sendEvent(vp, &ev);
}

void click(QTrackHeaderView *header, const QPoint &p)
{
    mouse(header, QEvent::MouseButtonPress, p);
    mouse(header, QEvent::MouseButtonRelease, p);
}

QLineEdit *openEditor(QTrackHeaderView *header)
{
    for (QLineEdit *e : header->viewport()->findChildren<QLineEdit *>()) {
        // Only a visible editor counts as open. One that is closed but still a child of the
        // viewport is passed over.
        if (e->isVisible())
            return e;
    }
    return nullptr;
}

// The rectangle of button i in a row, or an empty one when it takes no place.
QRect buttonRect(QTrackHeaderView *header, int row, int i)
{
    // Each entry pairs a button index with its rectangle. Only buttons that take a place in this
    // row are listed, so the position in the list is not the button index.
    for (const auto &p : header->buttonRects(header->sectionRect(row), row)) {
        if (p.first == i)
            return p.second;
    }
    return QRect();
}

QList<int> placedButtons(QTrackHeaderView *header, int row)
{
    QList<int> out;
    for (const auto &p : header->buttonRects(header->sectionRect(row), row))
        out << p.first;
    return out;
}

QImage shotOf(QTrackHeaderView *header)
{
    // The grab paints the viewport at once, so the picture shows the current state without events
    // having to be processed first.
    header->viewport()->update();
    return header->viewport()->grab().toImage();
}

// A header over tracks of its own: the spacer on row 0, then plain tracks.
struct LoneHeader
{
    QTrackModel model;
    QChunkRows rows;
    std::vector<std::unique_ptr<QTrackItemChunk>> tracks;
    // Members are destroyed in reverse order, so the header goes first, while the model, the rows
    // and the tracks it works on still exist. Keep it declared last.
    std::unique_ptr<QTrackHeaderView> header;

    explicit LoneHeader(int plain)
    {
        // The loop includes the spacer: three plain tracks give four, T0 to T3.
        for (int i = 0; i <= plain; ++i) {
            auto track = std::make_unique<QTrackItemChunk>();
            track->setReverseTrack(i == 0);
            track->setTrackName(QStringLiteral("T%1").arg(i).toStdString());
            track->setIndex(i);
            // The rows take a plain pointer, while ownership moves to the vector on the next line.
            // The pointer must be taken before the move, which leaves the local variable null.
            rows.append(track.get());
            tracks.push_back(std::move(track));
        }
        model.setRows(&rows);
        header = std::make_unique<QTrackHeaderView>(nullptr, Qt::Vertical);
        header->setModel(&model);
        header->setReverseOrder(true);
        header->setTrackDragEnabled(true);
        header->resizeSection(0, 0);
        for (int i = 1; i <= plain; ++i)
            header->resizeSection(i, 60);
        // Three rows of 60 need 180 of the 300 pixels, which leaves free space below the last row.
        header->resize(120, 300);
        header->show();
    }
    QPoint middleOf(int row) const
    {
        // Half the section height keeps the point clear of the top and bottom edges, where a press
        // would start a resize.
        return QPoint(40, header->sectionViewportPosition(row) + header->sectionSize(row) / 2);
    }
};

} // namespace

void TestTrackHeader::renameByDoubleClick_data()
{
    QTest::addColumn<int>("track"); // 0 the empty track, otherwise track n
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("opens");
    QTest::newRow("track") << 1 << true << true;
    QTest::newRow("empty track") << 0 << true << false;
    QTest::newRow("names locked") << 1 << false << false;
}

void TestTrackHeader::renameByDoubleClick()
{
    QFETCH(int, track);
    QFETCH(bool, editable);
    QFETCH(bool, opens);
    EditTimeline t(1, 2);
    QTrackHeaderView *header = t.timeline->trackHeaderView();
    header->setNameEditable(editable);
    // The empty track is found by its fixed row 1, right below the spacer. The next line confirms
    // that, so the data row really tests the empty track.
    const int row = track == 0 ? 1 : t.rowOf(t.track(track));
    QVERIFY(track != 0 || t.timeline->trackAtRow(row)->isEmptyTrack());
    const QPoint inName = header->nameRect(row).center();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, inName, header->viewport()->mapToGlobal(inName), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &dbl);
    QLineEdit *editor = openEditor(header);
    QCOMPARE(editor != nullptr, opens);
    // For the rows that must not open an editor the test ends here, since there is nothing to type
    // into.
    if (!opens)
        return;
    QCOMPARE(editor->text(), QStringLiteral("Track"));
    const QString before = t.dump();
    const int steps = t.stack->count();
    editor->setText(QStringLiteral("Voice over"));
    // Return is what commits the text. Setting it on the editor alone does not rename the track.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(QString::fromStdString(t.track(track)->trackName()), QStringLiteral("Voice over"));
    QCOMPARE(header->trackName(row), QStringLiteral("Voice over"));
    // The number of steps before the edit is also the index of the next command: with 3 commands
    // on the stack the new one has index 3.
    QCOMPARE(t.stack->text(steps), QStringLiteral("QTrackHeaderView::change trackName"));
    t.checkUndoRedo(before, steps);
    // The editor may disappear only after further events, so this keeps processing them until it
    // is gone or the time is up.
    QTRY_VERIFY(!openEditor(header));
}

void TestTrackHeader::namesAndNumbers()
{
    EditTimeline t(1, 2);
    QTrackHeaderView *header = t.timeline->trackHeaderView();
    QTrackItemChunk *top = t.track(1);
    // Without a track name the header falls back to the chunk's own name, which is set on the next
    // line.
    top->setTrackName(std::string());
    top->setName("Own name");
    QCOMPARE(header->trackName(t.rowOf(top)), QStringLiteral("Own name"));
    QCOMPARE(header->trackNumberText(t.rowOf(top)), QString::number(top->index()));
    // The spacer and the empty track carry neither.
    for (int row : {0, 1}) {
        QVERIFY(header->trackName(row).isEmpty());
        QVERIFY(header->trackNumberText(row).isEmpty());
        QVERIFY(placedButtons(header, row).isEmpty());
    }
    QCOMPARE(header->sectionSize(0), 0);
    // Resting on the name shows it as a tip, and the help event that follows leaves the tip up.
    const QPoint onName = header->nameRect(t.rowOf(top)).center();
    // The pointer first rests near the top of the row and then moves onto the name. No button is
    // held, so neither move starts a drag or a resize.
    mouse(header, QEvent::MouseMove, QPoint(onName.x(), header->sectionRect(t.rowOf(top)).top() + 2), Qt::NoButton);
    mouse(header, QEvent::MouseMove, onName, Qt::NoButton);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Own name"));
    QHelpEvent help(QEvent::ToolTip, onName, header->viewport()->mapToGlobal(onName));
    QApplication::sendEvent(header->viewport(), &help);
    // QToolTip hides with a short delay. A tip dismissed by the help event would still be visible
    // right away, so the check has to wait.
    QTest::qWait(500);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Own name"));
    // The tip belongs to the whole application and would otherwise still be up in the next test.
    QToolTip::hideText();
}

void TestTrackHeader::topEdgeResizeGrowsUpward()
{
    // A short timeline, so the rows scroll.
    EditTimeline t(1, 4, QSize(900, 220));
    QTrackHeaderView *header = t.timeline->trackHeaderView();
    QScrollBar *bar = t.view->verticalScrollBar();
    // The scroll range is set during layout, so the test waits for it. It must exceed 20, or the
    // next line would be clamped.
    QTRY_VERIFY(bar->maximum() > 20);
    bar->setValue(20);
    QTrackItemChunk *track = t.track(3);
    const int row = t.rowOf(track);
    const int top = header->sectionViewportPosition(row);
    // The space left below the scroll position must stay the same while the row grows: if the
    // range becomes 20 longer, the value rises by 20 too. The row's lower edge then stays put on
    // the screen and its top moves up.
    const int distance = bar->maximum() - bar->value();
    const QString before = t.dump();
    // Two pixels below the top lies within the resize edge. The 20 pixels upward that follow turn
    // a height of 60 into 80.
    mouse(header, QEvent::MouseButtonPress, QPoint(40, top + 2));
    mouse(header, QEvent::MouseMove, QPoint(40, top + 2 - 20));
    QCOMPARE(header->sectionSize(row), 80);
    // The height is kept in the header section, the track and the view's row. The three must
    // agree, or the header and the clips would drift apart.
    QCOMPARE(track->height(), 80);
    QCOMPARE(t.view->rowHeight(row), 80);
    QTRY_COMPARE(bar->maximum() - bar->value(), distance);
    // Measured from the press, this would be 60 + 400 = 460; the largest height of 200 cuts it
    // off.
    mouse(header, QEvent::MouseMove, QPoint(40, top + 2 - 400));
    QCOMPARE(header->sectionSize(row), 200);
    QCOMPARE(track->height(), 200);
    mouse(header, QEvent::MouseButtonRelease, QPoint(40, top + 2 - 400));
    // Back down: the smallest height holds.
    mouse(header, QEvent::MouseButtonPress, QPoint(40, header->sectionViewportPosition(row) + 1));
    mouse(header, QEvent::MouseMove, QPoint(40, header->sectionViewportPosition(row) + 400));
    QCOMPARE(header->sectionSize(row), 56);
    mouse(header, QEvent::MouseButtonRelease, QPoint(40, header->sectionViewportPosition(row) + 400));
    QVERIFY(t.dump() != before);
}

void TestTrackHeader::clickAndMoveEmitClickOnlyOnce_data()
{
    QTest::addColumn<int>("moveBy");
    QTest::addColumn<int>("clicks");
    QTest::newRow("click") << 0 << 1;
    QTest::newRow("press, move, release") << 5 << 0;
}

void TestTrackHeader::clickAndMoveEmitClickOnlyOnce()
{
    QFETCH(int, moveBy);
    QFETCH(int, clicks);
    EditTimeline t(1, 2);
    QTrackHeaderView *header = t.timeline->trackHeaderView();
    const int row = t.rowOf(t.track(2));
    QSignalSpy clicked(header, &QTrackHeaderView::emitTrackClicked);
    // 30 pixels down is the middle of a 60 pixel row, away from the edges that resize.
    const QPoint p(30, header->sectionViewportPosition(row) + 30);
    mouse(header, QEvent::MouseButtonPress, p);
    // A move of 5 pixels stays within the same row and still turns the press into something other
    // than a click.
    if (moveBy)
        mouse(header, QEvent::MouseMove, p + QPoint(moveBy, 0));
    mouse(header, QEvent::MouseButtonRelease, p + QPoint(moveBy, 0));
    QCOMPARE(clicked.count(), clicks);
    if (clicks)
        QCOMPARE(clicked.first().first().toInt(), row);
}

void TestTrackHeader::dragTrackAboveAnotherRow()
{
    LoneHeader h(3);
    QTrackHeaderView *header = h.header.get();
    QVERIFY(QTest::qWaitForWindowExposed(header));
    QSignalSpy moved(header, &QTrackHeaderView::emitTrackMovoTo);
    mouse(header, QEvent::MouseButtonPress, h.middleOf(3));
    // The drag passes over row 2 before it reaches row 1, so the picture below also shows that the
    // line left behind on row 2 has been wiped.
    mouse(header, QEvent::MouseMove, h.middleOf(2));
    mouse(header, QEvent::MouseMove, h.middleOf(1));
    // The drop line: a 2 px band in Light at the top of row 1's content, none on row 2.
    const QImage shot = shotOf(header);
    const QColor light = header->palette().color(QPalette::Light);
    // The first pixel of the row is its separator line. The band therefore covers the pixels 1 and
    // 2, and pixel 3 is background again.
    const int top1 = header->sectionViewportPosition(1);
    QCOMPARE(shot.pixelColor(30, top1 + 1), light);
    QCOMPARE(shot.pixelColor(30, top1 + 2), light);
    QVERIFY(shot.pixelColor(30, top1 + 3) != light);
    QVERIFY(shot.pixelColor(30, header->sectionViewportPosition(2) + 1) != light);
    mouse(header, QEvent::MouseButtonRelease, h.middleOf(1));
    QCOMPARE(moved.count(), 1);
    // The signal carries the dragged row first and the target row second.
    QCOMPARE(moved.first().at(0).toInt(), 3);
    QCOMPARE(moved.first().at(1).toInt(), 1);
    // Below the last row the target stays the last row, its line at the bottom.
    mouse(header, QEvent::MouseButtonPress, h.middleOf(1));
    // This point is 230 pixels below the top of row 3, far past its 60, so no row lies under the
    // pointer.
    mouse(header, QEvent::MouseMove, h.middleOf(3) + QPoint(0, 200));
    const QImage below = shotOf(header);
    // 59 is the last pixel of a 60 pixel row. At the bottom edge the line means that the track
    // goes after this row, not before it.
    QCOMPARE(below.pixelColor(30, header->sectionViewportPosition(3) + 59), light);
    mouse(header, QEvent::MouseButtonRelease, h.middleOf(3) + QPoint(0, 200));
    QCOMPARE(moved.count(), 2);
    QCOMPARE(moved.last().at(0).toInt(), 1);
    QCOMPARE(moved.last().at(1).toInt(), 3);
    // A press in a row's top or bottom edge is a resize, not a drag; a press and release is no move.
    mouse(header, QEvent::MouseButtonPress, QPoint(40, header->sectionViewportPosition(2) + 2));
    mouse(header, QEvent::MouseButtonRelease, QPoint(40, header->sectionViewportPosition(2) + 2));
    mouse(header, QEvent::MouseButtonPress, h.middleOf(2));
    mouse(header, QEvent::MouseButtonRelease, h.middleOf(2));
    QCOMPARE(moved.count(), 2);
}

void TestTrackHeader::dragOnTheTimelineStaysBelowTheEmptyTrack()
{
    EditTimeline t(1, 3);
    QTrackHeaderView *header = t.timeline->trackHeaderView();
    header->setTrackDragEnabled(true);
    t.track(1)->setTrackName("one");
    t.track(2)->setTrackName("two");
    t.track(3)->setTrackName("three");
    QCOMPARE(viewRows(t.timeline), QStringList({"spacer", "empty", "one", "two", "three"}));
    QSignalSpy moved(header, &QTrackHeaderView::emitTrackMovoTo);
    const QString before = t.dump();
    const int steps = t.stack->count();
    auto middle = [&](int row) { return QPoint(40, header->sectionViewportPosition(row) + 30); };
    mouse(header, QEvent::MouseButtonPress, middle(4));
    mouse(header, QEvent::MouseMove, middle(3));
    // 30 - 20 puts the pointer 10 pixels into row 1, the empty track. The spacer on row 0 and the
    // empty track on row 1 keep their places, so the target becomes row 2.
    mouse(header, QEvent::MouseMove, middle(1) - QPoint(0, 20));
    mouse(header, QEvent::MouseButtonRelease, middle(1) - QPoint(0, 20));
    // Above the empty track the first movable row is the limit.
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.first().at(0).toInt(), 4);
    QCOMPARE(moved.first().at(1).toInt(), 2);
    // On a timeline the tracks really change places: "three" moves from row 4 to row 2 and the
    // other two slide down by one.
    QCOMPARE(viewRows(t.timeline), QStringList({"spacer", "empty", "three", "one", "two"}));
    t.checkUndoRedo(before, steps);
}

void TestTrackHeader::hideAndLockButtons()
{
    EditTimeline t(1, 2);
    QTrackHeaderView *header = t.timeline->trackHeaderView();
    styleButtons(header);
    QTrackItemChunk *track = t.track(1);
    const int row = t.rowOf(track);
    // Of each pair only the button that applies is placed: hide for a visible track and lock for
    // an unlocked one.
    QCOMPARE(placedButtons(header, row), QList<int>({0, 2}));
    const QString before = t.dump();
    const int steps = t.stack->count();
    click(header, buttonRect(header, row, 0).center());
    QVERIFY(!track->isVisibleKey());
    // A hidden track shows the show button instead of the hide button.
    QCOMPARE(placedButtons(header, row), QList<int>({1, 2}));
    t.checkUndoRedo(before, steps);
    click(header, buttonRect(header, row, 1).center());
    QVERIFY(track->isVisibleKey());
    QCOMPARE(placedButtons(header, row), QList<int>({0, 2}));
    click(header, buttonRect(header, row, 2).center());
    QVERIFY(track->isLockedKey());
    QCOMPARE(placedButtons(header, row), QList<int>({0, 3}));
    click(header, buttonRect(header, row, 3).center());
    QVERIFY(!track->isLockedKey());
    // Clicks on buttons are no clicks on the track.
    QSignalSpy clicked(header, &QTrackHeaderView::emitTrackClicked);
    click(header, buttonRect(header, row, 0).center());
    QCOMPARE(clicked.count(), 0);
}

void TestTrackHeader::disabledButtonDoesNothing()
{
    EditTimeline t(1, 2);
    QTrackHeaderView *header = t.timeline->trackHeaderView();
    styleButtons(header);
    QTrackItemChunk *track = t.track(1);
    const int row = t.rowOf(track);
    QGMStyleButton *hide = header->headerButton(0);
    const QRect r = buttonRect(header, row, 0);
    // Drawn in the section's content (below its separator line), placed there the same way.
    const QRect drawn = header->buttonRects(header->sectionRect(row).adjusted(0, 1, 0, 0), row).first().second;
    const QImage enabledShot = shotOf(header).copy(drawn);
    // The flag is kept per track under the button as key, so this disables the button for this
    // track and not for the others.
    track->userMap()->value(hide)->enabled = false;
    QSignalSpy clicks(hide, &QGMStyleButton::emitClickIndex);
    const QString before = t.dump();
    const int steps = t.stack->count();
    mouse(header, QEvent::MouseMove, r.center(), Qt::NoButton);
    click(header, r.center());
    QCOMPARE(clicks.count(), 0);
    QVERIFY(track->isVisibleKey());
    QCOMPARE(t.dump(), before);
    QCOMPARE(t.stack->count(), steps);
    // Drawn with the strip's disabled frame, even under the pointer.
    const QImage disabledShot = shotOf(header).copy(drawn);
    QVERIFY(disabledShot != enabledShot);
    // The expected picture is put together by hand, the row's background first and the button on
    // top, so that it does not depend on the header's own painting.
    QImage expected(drawn.size(), QImage::Format_ARGB32);
    QColor even;
    QColor odd;
    header->rowColors(even, odd);
    // The background alternates with the track's index and not with its row: index 2 takes the
    // even colour, index 3 the odd one.
    expected.fill(track->index() % 2 == 0 ? even : odd);
    QPainter p(&expected);
    // The image is a strip of frames 20 pixels wide. The disabled one is the fourth and starts at
    // 3 x 20 = 60.
    p.drawImage(QPoint(0, 0), QImage(skin("/image/Timeline/btn_track_disable.png")), QRect(60, 0, 20, 20));
    p.end();
    QVERIFY(sameWithin(disabledShot, expected, 3));
}

void TestTrackHeader::buttonLayout_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QRect>("first");
    QTest::addColumn<QRect>("second");
    // Section 128 x 60, buttons 20 x 20, margin 5, spacing 10.
    QTest::newRow("column at the right edge") << true << QRect(103, 5, 20, 20) << QRect(103, 35, 20, 20);
    // Both are centred vertically at (60 - 20) / 2 = 20 and lie 20 + 10 = 30 apart. The last one
    // covers x 104 to 123, one pixel further right than the column's 103 to 122.
    QTest::newRow("row ending at the right edge") << false << QRect(74, 20, 20, 20) << QRect(104, 20, 20, 20);
}

void TestTrackHeader::buttonLayout()
{
    QFETCH(bool, vertical);
    QFETCH(QRect, first);
    QFETCH(QRect, second);
    EditTimeline t(1, 2);
    QTrackHeaderView *header = t.timeline->trackHeaderView();
    styleButtons(header);
    header->setButtonsVertical(vertical);
    const int row = t.rowOf(t.track(1));
    // A made-up rectangle keeps the expected numbers independent of the header's real size. The
    // row only decides which buttons are placed, here hide and lock.
    const QRect section(0, 0, 128, 60);
    const auto rects = header->buttonRects(section, row);
    QCOMPARE(rects.size(), 2);
    QCOMPARE(rects[0].second, first);
    QCOMPARE(rects[1].second, second);
}

void TestTrackHeader::trackImages()
{
    EditTimeline t(1, 2);
    QTrackHeaderView *header = t.timeline->trackHeaderView();
    header->setNameMargins(60, 5); // the name clear of the image
    QTrackItemChunk *track = t.track(1);
    const int row = t.rowOf(track);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mic.png"));
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(path));
    // The image sits 5 px from the left, centred in the row's content.
    const int top = header->sectionViewportPosition(row) + 1;
    // Half of the 16 pixel image added to its left edge of 5 gives x 13. The content is one pixel
    // lower than the section because of the separator line, hence the - 1.
    const QPoint inImage(5 + 8, top + (header->sectionSize(row) - 1) / 2);
    // Checked before an image is set, so that the red found later can only come from the file.
    QVERIFY(shotOf(header).pixelColor(inImage) != QColor(Qt::red));

    track->setTrackImage(path.toStdString());
    QCOMPARE(shotOf(header).pixelColor(inImage), QColor(Qt::red));

    // Text that looks like an address is a path like any other: nothing there, nothing drawn.
    const QImage held = red;
    // The text is the real address of a living red image. Code that read it as a pointer would
    // paint red here, and the check below would notice.
    track->setTrackImage(QStringLiteral("0x%1").arg(quintptr(&held), 0, 16).toStdString());
    QVERIFY(header->trackImageOf(row).isNull());
    QVERIFY(shotOf(header).pixelColor(inImage) != QColor(Qt::red));

    // With the key empty the header control supplies the image.
    struct GreenControl : QBaseTrackHeaderControl
    {
        QTrackItemChunk *wanted = nullptr;
        QImage trackImage(QTrackItemChunk *t) override
        {
            QImage green(10, 10, QImage::Format_ARGB32);
            // Blue stands for a wrong track, so the colour also proves that the header asks for
            // the right one.
            green.fill(t == wanted ? Qt::green : Qt::blue);
            return green;
        }
    };
    track->setTrackImage(std::string());
    auto *control = new GreenControl;
    control->wanted = track;
    header->setHeaderControl(control);
    // One reference belongs to the test, which created the control, and one to the header.
    // Replacing the control with null gives the header's back, and the release at the end drops
    // the test's own.
    QCOMPARE(control->refCount(), 2);
    // Half of the 10 pixel image puts x at 10. That point also lies within the 16 pixel red image,
    // so the same spot serves for both checks.
    const QPoint inGreen(5 + 5, top + (header->sectionSize(row) - 1) / 2);
    QCOMPARE(shotOf(header).pixelColor(inGreen), QColor(Qt::green));
    // A path wins over the control.
    track->setTrackImage(path.toStdString());
    QCOMPARE(shotOf(header).pixelColor(inGreen), QColor(Qt::red));
    header->setHeaderControl(nullptr);
    QCOMPARE(control->refCount(), 1);
    control->release();
}

void TestTrackHeader::dragsAndWheelGoToTheTrackView()
{
    EditTimeline t(1, 4, QSize(900, 220));
    QTrackHeaderView *header = t.timeline->trackHeaderView();
    QTemporaryDir dir;
    const QString movie = dir.filePath(QStringLiteral("a.mp4"));
    QFile f(movie);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(movie)});
    QSignalSpy entered(t.view, &QTrackView::emitDragEnter);
    QSignalSpy dropped(t.view, &QTrackView::emitDropFiles);
    const QPoint at(40, header->sectionViewportPosition(t.rowOf(t.track(1))) + 30);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The event goes to the header's viewport, yet the signals are watched on the track view: they
    // arrive only if the header hands the drag on.
    QApplication::sendEvent(header->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(entered.count(), 1);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(dropped.first().first().toStringList(), QStringList{movie});
    // The wheel over the header scrolls the track rows (and the header with them).
    QScrollBar *bar = t.view->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(0);
    // An angle of -120 is one notch of a common wheel, turned to scroll down. The bar starts at 0,
    // so any movement shows.
    QWheelEvent wheel(QPointF(at), QPointF(header->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(header->viewport(), &wheel);
    QVERIFY(bar->value() > 0);
    // The header's offset is compared with the bar's value as it is, so both count in pixels and
    // the header rows stay level with the tracks.
    QCOMPARE(header->offset(), bar->value());
}

// The whole timeline with the header, markers, the cut button and a pending library drop, saved for a look.
void TestTrackHeader::screenshot()
{
    EditTimeline t(1, 3, QSize(1000, 330));
    QTrackHeaderView *header = t.timeline->trackHeaderView();
    styleButtons(header);
    header->setButtonMargin(10);
    header->setNameMargins(15, 56);
    header->setNumberStyle(15, 5, 2, QColor(64, 64, 64));
    header->setRowColors(QColor(40, 40, 40), QColor(36, 36, 36));
    t.track(1)->setTrackName("Titles");
    t.track(2)->setTrackName("Camera");
    t.track(3)->setTrackName("Music");
    t.timeline->setRowTrackLocked(t.rowOf(t.track(3)), true);
    t.clip(t.track(2), 0, 3 * S);
    t.clip(t.track(3), 1 * S, 6 * S, TLMediaAudio);
    QTimeSignView *ruler = t.timeline->timeSignView();
    ruler->setMarkerImage(skin("/image/Timeline/btn_sign.png"));
    ruler->setShowLines(true);
    QTimeSignInfo marker;
    marker.name = QStringLiteral("intro");
    marker.time = 4 * S;
    ruler->addSignWithInfo(marker);
    marker.time = 8 * S;
    ruler->addSignWithInfo(marker);
    t.timeline->playControl()->setCurrentTime(1500 * MS, false);
    t.view->cutEventFilter()->setCutButtonVisible(true);
    t.view->cutEventFilter()->setCutButtonImage(skin("/image/Timeline/btn_tlCut.png"));
    // The connection ends with this object. It is declared after the timeline and so destroyed
    // before it, which keeps the lambda from running with a dangling reference.
    QObject context;
    QObject::connect(t.view, &QTrackView::emitDropAddChunk, &context, [&t](QMimeData *data) {
        const QVariant payload =
            QGMDragTokenRegistry::instance().resolve(data, QStringLiteral("image/x-timeLine-block"), t.view);
        for (const QVariant &seconds : payload.toList())
            t.view->createPendingBlock(seconds.toLongLong() * S, TLMediaVideo);
    });
    // The token must live as long as the drag, because the payload is looked up by its number. Its
    // list holds lengths in seconds, so this drag brings one block of 2 s.
    QGMDragToken token(QVariantList{2});
    QMimeData data;
    data.setData(QStringLiteral("image/x-timeLine-block"), QGMDragTokenRegistry::encode(token.token()));
    const QPoint at = t.at(t.track(1), 5 * S);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(t.view->handleDragEnter(&enter, t.view));
    // The text reads start + length in milliseconds: the block begins at the 5 s where the drag
    // entered and lasts 2 s.
    QCOMPARE(t.layout(t.track(1)), QStringLiteral("5000+2000"));
    QCoreApplication::processEvents();
    const QImage shot = t.timeline->grab().toImage();
    const QString file = QDir::temp().filePath(QStringLiteral("timeline_header_markers.png"));
    QVERIFY(shot.save(file));
    qInfo().noquote() << "screenshot:" << file;
    // The header's name text is drawn in its Text colour inside the name rectangle of "Camera".
    const int cameraRow = t.rowOf(t.track(2));
    // The name rectangle is in the viewport's coordinates, while the picture shows the whole
    // timeline, so it is shifted by the viewport's position there.
    const QRect name = header->nameRect(cameraRow).translated(header->viewport()->mapTo(t.timeline, QPoint()));
    const QColor text = header->palette().color(QPalette::Text);
    // The edges of letters are blended with the background, so a single pixel in the exact text
    // colour is enough. The search covers the first 40 columns, where the name begins.
    bool textFound = false;
    for (int x = name.left(); x < name.left() + 40 && !textFound; ++x)
        for (int y = name.top(); y <= name.bottom() && !textFound; ++y)
            textFound = shot.pixelColor(x, y) == text;
    QVERIFY(textFound);
    // The marker's pentagon in the ruler band at 4 s.
    const QPoint markerAt = ruler->mapTo(t.timeline, QPoint(t.timeline->timelineInfo()->timeToPos(4 * S),
                                                             ruler->height() - 7));
    // rgb() leaves the transparency out, so only the colours of the painted pixel and the image's
    // pixel are compared.
    QCOMPARE(shot.pixelColor(markerAt).rgb(), QImage(skin("/image/Timeline/btn_sign.png")).pixelColor(6, 7).rgb());
    // Takes the pending block back while the timeline and the token still exist.
    t.view->handleDragLeave();
}

QTEST_MAIN(TestTrackHeader)
#include "tst_track_header.moc"
