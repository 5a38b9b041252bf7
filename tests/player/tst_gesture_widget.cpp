// The transparent overlay of the transform handles: what each event becomes as a signal, in which
// order, and with which size or relative position.
#include "player/QGMGOGestureWidget.h"

#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

class TestGestureWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Spies note the events' pointers; the signals only need them counted.
        qRegisterMetaType<QMouseEvent *>("QMouseEvent*");
        qRegisterMetaType<QKeyEvent *>("QKeyEvent*");
        qRegisterMetaType<QFocusEvent *>("QFocusEvent*");
    }

    void init()
    {
        m_top = std::make_unique<QWidget>();
        m_top->resize(300, 200);
        m_overlay = new QGMGOGestureWidget(m_top.get());
        m_overlay->setGeometry(10, 20, 200, 100);
        m_top->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_top.get()));
    }
    void cleanup() { m_top.reset(); }

    void pointerEventsCarryPositionAndSize()
    {
        QSignalSpy press(m_overlay, &QGMGOGestureWidget::emitGestureMousePressPoint);
        QSignalSpy move(m_overlay, &QGMGOGestureWidget::emitGestureMouseMovePoint);
        QSignalSpy release(m_overlay, &QGMGOGestureWidget::emitGestureMouseRelease);
        QVERIFY(!m_overlay->hasFocus());

        // A hover move without a button still arrives (mouse tracking), with the event's own position.
        QPoint seen;
        connect(m_overlay, &QGMGOGestureWidget::emitGestureMouseMovePoint, this,
                [&](QMouseEvent *e, QSize) { seen = e->pos(); });
        QMouseEvent hover(QEvent::MouseMove, QPointF(40, 30), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_overlay, &hover);
        QCOMPARE(move.count(), 1);
        QCOMPARE(seen, QPoint(40, 30));
        QCOMPARE(move.at(0).at(1).toSize(), QSize(200, 100));

        // Any button presses; the overlay takes the focus for the arrow keys.
        QTest::mousePress(m_overlay, Qt::RightButton, {}, QPoint(12, 7));
        QCOMPARE(press.count(), 1);
        QCOMPARE(press.at(0).at(0).toPoint(), QPoint(12, 7));
        QCOMPARE(press.at(0).at(1).toSize(), QSize(200, 100));
        QVERIFY(m_overlay->hasFocus());
        QTest::mouseRelease(m_overlay, Qt::RightButton, {}, QPoint(12, 7));
        QCOMPARE(release.count(), 1);
        QCOMPARE(release.at(0).at(0).toSize(), QSize(200, 100));
    }

    void deleteComesBeforeTheKeyAndKeysGoOnToTheParent()
    {
        QStringList order;
        connect(m_overlay, &QGMGOGestureWidget::emitDeleteSeletedGestureData, this, [&] { order << "delete"; });
        connect(m_overlay, &QGMGOGestureWidget::emitKeyPressEvent, this, [&](QKeyEvent *e) {
            order << QKeySequence(e->key()).toString();
        });
        QSignalSpy released(m_overlay, &QGMGOGestureWidget::emitKeyReleaseEvent);
        // The parent sees the keys the overlay leaves unaccepted (the edit window's undo and redo).
        struct KeyCounter : QObject
        {
            int count = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                count += e->type() == QEvent::KeyPress;
                return false;
            }
        } counter;
        m_top->installEventFilter(&counter);
        m_overlay->setFocus();
        QTest::keyClick(m_overlay, Qt::Key_Delete);
        QTest::keyClick(m_overlay, Qt::Key_Left);
        QCOMPARE(order, QStringList({"delete", "Del", "Left"}));
        QCOMPARE(released.count(), 2);
        QCOMPARE(counter.count, 2);
    }

    void focusOutIsRelayed()
    {
        QSignalSpy out(m_overlay, &QGMGOGestureWidget::emitFocusOutEvent);
        auto *other = new QWidget(m_top.get());
        other->setFocusPolicy(Qt::StrongFocus);
        other->show();
        m_overlay->setFocus();
        QTRY_VERIFY(m_overlay->hasFocus());
        other->setFocus();
        QTRY_COMPARE(out.count(), 1);
    }

    void paintHandsOnAPainterOnTheWidget()
    {
        // The receiver draws during the signal; its strokes land on the overlay.
        connect(m_overlay, &QGMGOGestureWidget::emitGesturePaintEvent, this, [](QPainter *p, QSize size) {
            p->fillRect(QRect(QPoint(0, 0), size), Qt::green);
        });
        const QImage img = m_overlay->grab().toImage();
        QCOMPARE(img.size(), QSize(200, 100));
        QCOMPARE(QColor(img.pixel(199, 99)), QColor(Qt::green));
    }

    void dragPositionsAreFractionsOfTheWidget_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QPointF>("fraction");
        QTest::newRow("inside") << QPoint(50, 25) << QPointF(0.25, 0.25);
        QTest::newRow("right edge") << QPoint(200, 100) << QPointF(1.0, 1.0);
        QTest::newRow("outside") << QPoint(-20, 150) << QPointF(-0.1, 1.5);
    }
    void dragPositionsAreFractionsOfTheWidget()
    {
        QFETCH(QPoint, pos);
        QFETCH(QPointF, fraction);
        // Event pointers cannot go through a spy: the receivers note what they got.
        QList<QPointF> enter, moved, dropped;
        int left = 0;
        connect(m_overlay, &QGMGOGestureWidget::emitDragEnterEvent, this, [&](QDragEnterEvent *e, QPointF p) {
            enter << p;
            e->acceptProposedAction(); // as the work area does: moves only follow an accepted enter
        });
        connect(m_overlay, &QGMGOGestureWidget::emitDragMoveEvent, this, [&](QDragMoveEvent *, QPointF p) { moved << p; });
        connect(m_overlay, &QGMGOGestureWidget::emitDropEvent, this, [&](QDropEvent *, QPointF p) { dropped << p; });
        connect(m_overlay, &QGMGOGestureWidget::emitDragLeaveEvent, this, [&](QDragLeaveEvent *) { ++left; });
        QMimeData data;
        data.setText("clip");
        QDragEnterEvent e(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_overlay, &e);
        QDragMoveEvent m(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_overlay, &m);
        QDragLeaveEvent l;
        QApplication::sendEvent(m_overlay, &l);
        QApplication::sendEvent(m_overlay, &e);
        QDropEvent d(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_overlay, &d);
        QCOMPARE(enter, QList<QPointF>({fraction, fraction}));
        QCOMPARE(moved, QList<QPointF>({fraction}));
        QCOMPARE(dropped, QList<QPointF>({fraction}));
        QCOMPARE(left, 1);
        // The overlay leaves the decision to the receiver of the signal.
        // The drop is left to the receiver of the signal.
        QVERIFY(!d.isAccepted());
    }

private:
    std::unique_ptr<QWidget> m_top;
    QGMGOGestureWidget *m_overlay = nullptr;
};

QTEST_MAIN(TestGestureWidget)
#include "tst_gesture_widget.moc"
