// The gesture edit window against a scripted subject: conversions between the subject's items and the
// manager's settings, the overlay's placement at the project's aspect ratio, the keys the window
// handles, and what its slots ask of the subject.
#include "player/QGMGOGestureManager.h"
#include "player/QGMGOGestureWidget.h"
#include "player/QGestureEditWindow.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Hands out the items it is given and notes what it is asked.
class ScriptedSubject : public QBaseGestureSubject
{
public:
    // The default is 16:9, so the 400 x 225 windows used below are filled by the overlay and leave
    // no bars.
    int width = 1600, height = 900;
    // Two separate lists, so a test can empty what allGestureItems() hands out and leave the
    // answer of playTimeGestureItems() alone.
    QList<GestureItem> playItems, allItems;
    QList<GestureItem> pressed, updated;
    int deletes = 0, ends = 0;

    int resolutionWidth() override { return width; }
    int resolutionHeight() override { return height; }
    bool playTimeGestureItems(QList<GestureItem> &items) override
    {
        // Appends to the caller's list instead of replacing it, and returns true even when nothing
        // was added. A caller finds out about "no items" from the list, not from the return value.
        items << playItems;
        return true;
    }
    bool allGestureItems(QList<GestureItem> &items) override
    {
        items << allItems;
        return true;
    }
    bool pressGestureItem(GestureItem item) override
    {
        // Kept in order of arrival, so a test can match each entry to the call that caused it.
        pressed << item;
        return true;
    }
    // Not recorded, so no test here can tell whether the window called it.
    bool clearGestureSelection() override { return true; }
    bool updateGestureItem(GestureItem item) override
    {
        updated << item;
        return true;
    }
    bool deleteGestureSelection() override
    {
        ++deletes;
        return true;
    }
    bool endGestureOperate() override
    {
        ++ends;
        return true;
    }
};

// Position and size are fractions of the project's picture. A key of 0 makes an item that the
// window does not take for an element.
GestureItem itemAt(double x, double y, double w, double h, quintptr key)
{
    GestureItem item;
    item.x = x;
    item.y = y;
    item.width = w;
    item.height = h;
    item.key = key;
    return item;
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows.
class TestGestureEditWindow : public QObject
{
    Q_OBJECT

private slots:
    // The rows fit (angle + 360) % 360 with C++'s truncating remainder: -30 gives 330, 400 gives
    // 40 and 360 gives 0. Only one turn is added, so -400 keeps its sign and gives -40.
    void angleReachesTheSubjectNonNegativeOnce_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<int>("expected");
        QTest::newRow("-30") << -30 << 330;
        QTest::newRow("400") << 400 << 40;
        QTest::newRow("-400") << -400 << -40;
        QTest::newRow("359") << 359 << 359;
        QTest::newRow("360") << 360 << 0;
    }
    void angleReachesTheSubjectNonNegativeOnce()
    {
        QFETCH(int, angle);
        QFETCH(int, expected);
        QGMGOGestureSetting s;
        s.angle = angle;
        s.key = 7;
        s.flipVertical = true;
        s.onKeyframe = true;
        s.keyframeTime = 123;
        const GestureItem item = QGestureEditWindow::gestureItemFromSetting(s);
        QCOMPARE(item.angle, expected);
        // The angle must land in GestureItem::angle alone; gestureAngle is a field of its own and
        // stays at 0.
        QCOMPARE(item.gestureAngle, 0);
        // The cast gives QCOMPARE two operands of the same type.
        QCOMPARE(item.key, quintptr(7));
        QVERIFY(item.flipVertical && item.onKeyframe);
        QCOMPARE(item.keyframeTime, qint64(123));
    }

    // One tiny side is enough to lock a text: 0.000009 locks and 0.00002 does not, so the limit
    // lies between them. A tiny negative size counts as empty too, while a picture stays unlocked
    // even at width 0.
    void emptyTextElementsArriveLocked_data()
    {
        QTest::addColumn<bool>("isText");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("locked");
        QTest::newRow("text, no width") << true << 0.000009 << 0.2 << true;
        QTest::newRow("text, negative tiny height") << true << 0.2 << -0.000001 << true;
        QTest::newRow("text, sized") << true << 0.00002 << 0.2 << false;
        QTest::newRow("picture, no width") << false << 0.0 << 0.2 << false;
    }
    void emptyTextElementsArriveLocked()
    {
        QFETCH(bool, isText);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, locked);
        GestureItem item = itemAt(0.1, 0.2, width, height, 9);
        item.isText = isText;
        // Differs from angle on purpose: were the two fields mixed up, the setting would show 45
        // instead of -30.
        item.gestureAngle = 45;
        item.angle = -30;
        const QGMGOGestureSetting s = QGestureEditWindow::settingFromGestureItem(item);
        QCOMPARE(s.locked, locked);
        QCOMPARE(s.angle, -30); // unchanged on the way to the manager
        QCOMPARE(s.isText, isText);
        QCOMPARE(s.key, quintptr(9));
    }

    // The overlay takes the largest fit and is centred, with fractions cut off. 1600 x 900 in 400
    // x 400 gives a height of 225 and a top of 175 / 2 = 87; 800 x 600 in 400 x 200 gives a width
    // of 266 and a left of 134 / 2 = 67.
    void overlayKeepsTheProjectAspect_data()
    {
        QTest::addColumn<QSize>("project");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("overlay");
        QTest::newRow("16:9 in 400 x 400") << QSize(1600, 900) << QSize(400, 400) << QRect(0, 87, 400, 225);
        QTest::newRow("4:3 in 400 x 200") << QSize(800, 600) << QSize(400, 200) << QRect(67, 0, 266, 200);
        QTest::newRow("same aspect") << QSize(320, 180) << QSize(640, 360) << QRect(0, 0, 640, 360);
    }
    void overlayKeepsTheProjectAspect()
    {
        QFETCH(QSize, project);
        QFETCH(QSize, window);
        QFETCH(QRect, overlay);
        ScriptedSubject subject;
        // Set before binding, because the geometry is compared right after bindGestureWidget()
        // with no signal in between.
        subject.width = project.width();
        subject.height = project.height();
        QGestureEditWindow w;
        w.resize(window);
        w.bindGestureWidget(&subject);
        QCOMPARE(w.gestureWidget()->geometry(), overlay);
        QCOMPARE(w.gestureManager()->canvasResolution(), project);
        // A resize of the shown window refits, a format change refits and passes the new resolution on.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Swaps the sides, so 640 x 360 becomes 360 x 640. The 400 x 400 row keeps its size, so
        // that row does not exercise a real resize.
        w.resize(window.height(), window.width());
        QCOMPARE(w.gestureWidget()->geometry().center(), QRect(QPoint(), w.size()).center());
        subject.width = 100;
        subject.height = 100;
        // The signal carries no values: the window has to read the resolution back from the
        // subject, so both fields must be set before it is emitted.
        emit subject.emitResolutionChange();
        // A square project is limited by the shorter side of the window.
        const int side = qMin(w.width(), w.height());
        QCOMPARE(w.gestureWidget()->size(), QSize(side, side));
        QCOMPARE(w.gestureManager()->canvasResolution(), QSize(100, 100));
    }

    void aSubjectWithoutResolutionLeavesTheOverlay()
    {
        ScriptedSubject subject;
        // The height stays 900: one missing dimension is enough to make the window skip the
        // placement.
        subject.width = 0;
        QGestureEditWindow w;
        w.resize(300, 300);
        // A geometry that no fit into 300 x 300 would produce, so any placement shows up in the
        // comparison.
        w.gestureWidget()->setGeometry(1, 2, 30, 40);
        w.bindGestureWidget(&subject);
        QCOMPARE(w.gestureWidget()->geometry(), QRect(1, 2, 30, 40));
    }

    void keysOfTheWindow()
    {
        QGestureEditWindow w;
        w.resize(400, 300);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy undo(&w, &QGestureEditWindow::emitUndo);
        QSignalSpy redo(&w, &QGestureEditWindow::emitRedo);
        QSignalSpy rejected(&w, &QDialog::rejected);
        QWidget *overlay = w.gestureWidget();
        overlay->setFocus();
        // Focus may arrive only after events have been processed, hence the retrying check.
        QTRY_VERIFY(overlay->hasFocus());
        // The keys reach the window through the overlay that has the focus.
        QTest::keyClick(overlay, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(overlay, Qt::Key_Y, Qt::ControlModifier);
        QTest::keyClick(overlay, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(overlay, Qt::Key_Z);
        // Read after all four presses, so a further undo or redo from Ctrl+Shift+Z or a plain Z
        // would raise a count to 2.
        QCOMPARE(undo.count(), 1);
        QCOMPARE(redo.count(), 1);
        QTest::keyClick(overlay, Qt::Key_Escape);
        QTest::keyClick(&w, Qt::Key_Escape);
        // A QDialog rejects and closes on Escape by default. The window must swallow the key both
        // when it comes through the overlay and when it is sent to the window directly.
        QCOMPARE(rejected.count(), 0);
        QVERIFY(w.isVisible());
    }

    void deleteKeyAsksTheSubject()
    {
        ScriptedSubject subject;
        QGestureEditWindow w;
        w.resize(400, 225);
        w.bindGestureWidget(&subject);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.gestureWidget()->setFocus();
        QTest::keyClick(w.gestureWidget(), Qt::Key_Delete);
        // Exactly one request: overlay and window must not both act on the same key press.
        QCOMPARE(subject.deletes, 1);
    }

    void slotsAskTheBoundSubjectOnly()
    {
        // Created before the subject because the first half needs an unbound window. At the end of
        // the scope the subject is therefore destroyed first, unlike in the other tests that bind
        // one.
        QGestureEditWindow w;
        w.resize(400, 225);
        // Unbound: nothing to ask, nothing breaks.
        w.mousePressGetGestureDatas();
        w.mousePressGetAllGestureDatas();
        QGMGOGestureSetting s;
        // With a key set, updateGestureData() cannot return early for want of one, so the call
        // gets as far as the absent subject.
        s.key = 5;
        w.gestureGestureDataChange(s);
        w.updateGestureData(s);
        w.gestureOperateEnd();
        w.deleteSeleteGestureData();
        QVERIFY(w.gestureManager()->candidateItems().isEmpty());

        ScriptedSubject subject;
        subject.playItems = {itemAt(0.1, 0.1, 0.2, 0.2, 1), itemAt(0.5, 0.5, 0.2, 0.2, 2)};
        subject.allItems = subject.playItems;
        w.bindGestureWidget(&subject);
        w.mousePressGetGestureDatas();
        QCOMPARE(w.gestureManager()->candidateItems().size(), 2);
        // The manager keeps the subject's order: the second item handed out is the second
        // candidate.
        QCOMPARE(w.gestureManager()->candidateItems().at(1).setting.key, quintptr(2));
        w.mousePressGetAllGestureDatas();
        QCOMPARE(w.gestureManager()->referenceItems().size(), 2);
        // No elements at all: the guides of the last press stay.
        subject.allItems.clear();
        w.mousePressGetAllGestureDatas();
        QCOMPARE(w.gestureManager()->referenceItems().size(), 2);

        // A press on nothing hands the subject a default item; updates without a key are dropped.
        s.angle = -90;
        w.gestureGestureDataChange(s);
        w.gestureGestureDataChange(QGMGOGestureSetting());
        QCOMPARE(subject.pressed.size(), 2);
        // The setting still has key 5 from the unbound half; its angle passes through the same
        // conversion as above, -90 + 360 = 270.
        QCOMPARE(subject.pressed.at(0).angle, 270);
        QCOMPARE(subject.pressed.at(1).key, quintptr(0));
        w.updateGestureData(QGMGOGestureSetting());
        w.updateGestureData(s);
        // Two calls but one entry: the default setting has key 0 and never reaches the subject.
        QCOMPARE(subject.updated.size(), 1);
        w.gestureOperateEnd();
        QCOMPARE(subject.ends, 1);
    }

    void subjectSignalsReachTheManager()
    {
        ScriptedSubject subject;
        QGestureEditWindow w;
        w.resize(400, 225);
        w.bindGestureWidget(&subject);
        // One signal fills both lists of the manager, the selection and the candidates.
        emit subject.emitItemSelectChanged({itemAt(0.1, 0.1, 0.2, 0.2, 1), itemAt(0.4, 0.1, 0.2, 0.2, 2)});
        QCOMPARE(w.gestureManager()->selectedItems().size(), 2);
        QCOMPARE(w.gestureManager()->candidateItems().size(), 2);

        // Key 2 picks the second selected item; the update is matched by key and not by position
        // in the selection.
        GestureItem moved = itemAt(0.3, 0.3, 0.2, 0.2, 2);
        emit subject.emitUptateItemGeometry(moved);
        QCOMPARE(w.gestureManager()->selectedItems().at(1).setting.x, 0.3);
        moved.angle = 45;
        emit subject.emitUptateItemRotate(moved);
        QCOMPARE(w.gestureManager()->selectedItems().at(1).setting.angle, 45);
        // Items without a key are no element.
        emit subject.emitUptateItemGeometry(itemAt(0.9, 0.9, 0.1, 0.1, 0));
        // The item without a key was at 0.9, so an update applied to the first entry by mistake
        // would show here.
        QCOMPARE(w.gestureManager()->selectedItems().at(0).setting.x, 0.1);

        emit subject.emitPlayState(true);
        QVERIFY(w.gestureManager()->handlesHidden());
        emit subject.emitPlayState(false);
        QVERIFY(!w.gestureManager()->handlesHidden());
    }

    void dropsOnTheOverlayGoToTheSubject()
    {
        ScriptedSubject subject;
        QGestureEditWindow w;
        w.resize(400, 225);
        w.bindGestureWidget(&subject);
        QPointF where;
        // Sender and receiver live in one thread, so the lambda runs inside the emit and the
        // result can be compared right after it.
        connect(&subject, &QBaseGestureSubject::emitGestureDropEvent, this, [&](QDropEvent *, QPointF p) { where = p; });
        QMimeData data;
        QDropEvent drop(QPointF(100, 45), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The relative point travels beside the event and matches its pixels: 100 / 400 = 0.25 and
        // 45 / 225 = 0.2. Had the signal not been passed on, the result would still be (0, 0).
        emit w.gestureWidget()->emitDropEvent(&drop, QPointF(0.25, 0.2));
        QCOMPARE(where, QPointF(0.25, 0.2));
    }
};

QTEST_MAIN(TestGestureEditWindow)
#include "tst_gesture_edit_window.moc"
