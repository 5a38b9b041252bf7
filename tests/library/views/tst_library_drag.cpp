// Dragging library items onto a drop widget under a real X display with a window manager, the pointer driven
// through XTest: the token names the dragged descriptors in selection order, a selection with an item not yet
// downloaded starts no drag, the same format and bytes offered by another program are refused, and the floating
// icon shows the thumbnail in its frame with its count badge, follows the pointer, lets the widget below take the
// drop and is gone afterwards.

#include "library/views/QGMTMBaseListWidget.h"
#include "library/views/QGMTMMotionIconForm.h"
#include "tests/library/views/ForeignDragSource.h"
#include "tests/library/views/ViewTestNodes.h"
#include "tests/support/TestProcess.h"
#include "widgets/QGMDragTokenRegistry.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QtTest>

#include "tests/recorder/common/X11TestDisplay.h"
#include "tests/recorder/panels/XTestPointer.h"

namespace {

const QString kFormat = QStringLiteral("application/x-cutbench-library-items");
const QColor kAccent(255, 203, 45);
const QColor kThumbnail(30, 60, 200);

// Takes library items as a timeline drop handler does: only what resolves to descriptors of this process.
class DropTarget : public QWidget
{
public:
    DropTarget()
    {
        setAcceptDrops(true);
        setWindowTitle("drop target");
    }
    QGMTMResourceList dropped;
    QByteArray seenBytes;
    int drops = 0;
    int refused = 0;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override { consider(event); }
    void dragMoveEvent(QDragMoveEvent *event) override { consider(event); }
    void dropEvent(QDropEvent *event) override
    {
        ++drops;
        const QGMTMResourceList items = QGMTMBaseViewWidget::draggedResources(event->mimeData(), kFormat, event->source());
        if (items.isEmpty()) {
            ++refused;
            event->ignore();
            return;
        }
        dropped = items;
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }

private:
    void consider(QDragMoveEvent *event)
    {
        if (event->mimeData()->hasFormat(kFormat))
            seenBytes = event->mimeData()->data(kFormat);
        if (QGMTMBaseViewWidget::draggedResources(event->mimeData(), kFormat, event->source()).isEmpty()) {
            ++refused;
            event->ignore();
        } else {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        }
    }
};

// What was seen of the drag icon while the drag ran.
struct DragRun
{
    bool started = false;
    bool iconShown = false;
    bool iconCentred = false;
    bool iconFollowed = false;
    bool targetBelowIcon = false;
    QImage icon;
    QImage screenAtIcon; // what the X server shows where the icon is, drag picture included
    QGMTMResourceList dropped;
};

bool near(const QPoint &a, const QPoint &b)
{
    return (a - b).manhattanLength() <= 2;
}

} // namespace

class tst_LibraryDrag : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tokenNamesDescriptorsInSelectionOrder();
    void iconBadge_data();
    void iconBadge();
    void itemNotDownloadedStartsNoDrag();
    void dragFromUnselectedItemLeavesNoBand();
    void foreignSourceRefused();

private:
    void showFixture(int count);
    DragRun dragFrom(QGMTMDataNode *node, bool expectDrag = true);
    QPoint globalCentreOf(QGMTMDataNode *node) const;
    void selectRows(const QList<int> &rows);

    std::unique_ptr<XTestPointer> m_pointerOwner;
    XTestPointer *m_pointer = nullptr;
    std::unique_ptr<ViewTestNodes> m_nodes;
    std::unique_ptr<QGMTMBaseListWidget> m_list;
    std::unique_ptr<DropTarget> m_target;
};

void tst_LibraryDrag::initTestCase()
{
    // Owned by the test object, so that its display connection closes before the X server goes away.
    m_pointerOwner = std::make_unique<XTestPointer>();
    QVERIFY(m_pointerOwner->isOpen());
    m_pointer = m_pointerOwner.get();
}

void tst_LibraryDrag::showFixture(int count)
{
    m_list.reset();
    m_target.reset();
    m_nodes = std::make_unique<ViewTestNodes>();
    for (int i = 0; i < count; ++i)
        m_nodes->add(QStringLiteral("item %1").arg(i), kThumbnail);
    m_list = std::make_unique<QGMTMBaseListWidget>();
    m_list->setDragMimeType(kFormat);
    m_list->setBackgroundColor(QColor(38, 35, 41));
    m_list->setNodeList(&m_nodes->nodes);
    m_list->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setGeometry(40, 60, 420, 320);
    m_list->show();
    m_target = std::make_unique<DropTarget>();
    m_target->setGeometry(560, 60, 300, 300);
    m_target->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    QVERIFY(QTest::qWaitForWindowExposed(m_target.get()));
    QTRY_VERIFY(!m_list->loadedImage(m_nodes->nodes.first()).isNull());
}

QPoint tst_LibraryDrag::globalCentreOf(QGMTMDataNode *node) const
{
    const QRect r = m_list->view()->visualRect(m_list->proxyIndexOfNode(node));
    return m_list->view()->viewport()->mapToGlobal(r.center());
}

void tst_LibraryDrag::selectRows(const QList<int> &rows)
{
    QItemSelectionModel *selection = m_list->view()->selectionModel();
    selection->clearSelection();
    for (int row : rows)
        selection->select(m_list->sortModel()->index(row, 0), QItemSelectionModel::Select);
}

DragRun tst_LibraryDrag::dragFrom(QGMTMDataNode *node, bool expectDrag)
{
    DragRun run;
    QTimer poll;
    poll.setInterval(20);
    // The drag runs its own event loop inside the pointer moves below; the rest of the gesture happens in here.
    connect(&poll, &QTimer::timeout, this, [&]() {
        QGMTMMotionIconForm *icon = QGMTMMotionIconForm::instance();
        if (run.started || !icon || !icon->isVisible())
            return;
        run.started = true;
        poll.stop();
        run.iconShown = true;
        const QPoint to = m_target->mapToGlobal(m_target->rect().center());
        m_pointer->dragTo(QCursor::pos(), to, 6);
        // The icon follows once the display server and the drag's loop have had their turn.
        QTest::qWaitFor([&] { return near(icon->geometry().center(), QCursor::pos()) && near(QCursor::pos(), to); },
                        10000);
        run.iconCentred = near(icon->geometry().center(), QCursor::pos()) && near(QCursor::pos(), to);
        run.targetBelowIcon = QApplication::widgetAt(QCursor::pos()) == m_target.get();
        run.icon = icon->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QRect g = icon->geometry();
        run.screenAtIcon = QGuiApplication::primaryScreen()
                               ->grabWindow(0, g.x(), g.y(), g.width(), g.height())
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32);
        m_pointer->moveTo(to + QPoint(20, 15));
        QTest::qWaitFor([&] { return near(icon->geometry().center(), to + QPoint(20, 15)); }, 10000);
        run.iconFollowed = near(icon->geometry().center(), to + QPoint(20, 15));
        m_pointer->release();
    });
    poll.start();
    const QPoint from = globalCentreOf(node);
    m_pointer->moveTo(from);
    m_pointer->press();
    m_pointer->dragTo(from, from + QPoint(0, 40), 6);
    QTest::qWait(200);
    if (!run.started)
        m_pointer->release();
    QTest::qWait(100);
    if (expectDrag && !run.started)
        qWarning("no drag icon appeared");
    run.dropped = m_target->dropped;
    return run;
}

void tst_LibraryDrag::tokenNamesDescriptorsInSelectionOrder()
{
    showFixture(4);
    selectRows({2, 0, 3});
    QGMTMDataNode *pressed = m_nodes->nodes.at(2);
    const DragRun run = dragFrom(pressed);
    QVERIFY(run.started);
    QCOMPARE(m_target->drops, 1);
    const QGMTMResourceList expected{m_nodes->nodes.at(2)->resourceInfo(), m_nodes->nodes.at(0)->resourceInfo(),
                                     m_nodes->nodes.at(3)->resourceInfo()};
    QCOMPARE(run.dropped, expected);
    // The token was forgotten when the drag ended: the same bytes resolve to nothing now.
    quint64 token = 0;
    QVERIFY(QGMDragTokenRegistry::decode(m_target->seenBytes, &token));
    QVERIFY(!QGMDragTokenRegistry::instance().contains(token));
}

void tst_LibraryDrag::iconBadge_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("badge");

    QTest::newRow("one item") << 1 << "";
    QTest::newRow("five items") << 5 << "5";
    QTest::newRow("120 items") << 120 << "99+";
}

void tst_LibraryDrag::iconBadge()
{
    QFETCH(int, count);
    QFETCH(QString, badge);

    showFixture(count);
    QList<int> rows;
    for (int i = 0; i < count; ++i)
        rows << i;
    selectRows(rows);
    const DragRun run = dragFrom(m_nodes->nodes.first());
    QVERIFY(run.iconShown);
    QVERIFY2(run.iconCentred, "the icon is centred on the pointer");
    QVERIFY2(run.iconFollowed, "the icon follows the pointer");
    QVERIFY2(run.targetBelowIcon, "the widget below the icon is found under the pointer");
    QCOMPARE(run.dropped.size(), count);
    QCOMPARE(QGMTMMotionIconForm::badgeText(count), badge);

    // The 80 x 60 thumbnail fitted into 50 x 50, in a 1 px frame.
    const QImage &icon = run.icon;
    if (!qEnvironmentVariableIsEmpty("LIBRARY_VIEW_GRABS"))
        icon.save(qEnvironmentVariable("LIBRARY_VIEW_GRABS") + QStringLiteral("/drag_icon_%1.png").arg(count));
    QCOMPARE(icon.size(), QSize(50, 37));
    const int w = icon.width(), h = icon.height();
    for (const QPoint &p : {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, 0), QPoint(w / 2, h - 1)})
        QCOMPARE(QColor(icon.pixel(p)).rgb(), kAccent.rgb());
    QCOMPARE(QColor(icon.pixel(w / 2, h / 2)).rgb(), kThumbnail.rgb());
    QCOMPARE(QColor(icon.pixel(3, h - 4)).rgb(), kThumbnail.rgb());
    // On the screen (no compositing manager here) only the icon shows: the drag's own picture leaves no square.
    QCOMPARE(run.screenAtIcon.size(), icon.size());
    QRect stray;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (QColor(run.screenAtIcon.pixel(x, y)).rgb() != QColor(icon.pixel(x, y)).rgb())
                stray |= QRect(x, y, 1, 1);
    if (!qEnvironmentVariableIsEmpty("LIBRARY_VIEW_GRABS"))
        run.screenAtIcon.save(qEnvironmentVariable("LIBRARY_VIEW_GRABS") + QStringLiteral("/drag_screen_%1.png").arg(count));
    QVERIFY2(stray.isEmpty(), qPrintable(QStringLiteral("pixels unlike the icon in (%1, %2) %3 x %4")
                                             .arg(stray.x()).arg(stray.y()).arg(stray.width()).arg(stray.height())));

    // The badge: accent colour in the top-right corner with the count in black, only for more than one item.
    const QRect badgeRect = QGMTMMotionIconForm::badgeRect(icon.rect(), badge);
    int accent = 0, dark = 0;
    for (int y = badgeRect.top(); y <= badgeRect.bottom(); ++y) {
        for (int x = badgeRect.left(); x <= badgeRect.right(); ++x) {
            const QColor c(icon.pixel(x, y));
            accent += c.rgb() == kAccent.rgb() ? 1 : 0;
            dark += c.lightness() < 60 ? 1 : 0;
        }
    }
    if (badge.isEmpty()) {
        QCOMPARE(accent, 0);
    } else {
        QVERIFY2(accent > badgeRect.width() * badgeRect.height() / 2, "badge background");
        QVERIFY2(dark > 4, "badge text");
        // The whole text fits the badge, "99+" included.
        QVERIFY(QFontMetrics(QGMTMMotionIconForm::badgeFont()).horizontalAdvance(badge) <= badgeRect.width());
    }

    // Gone after the drop.
    QVERIFY(!QGMTMMotionIconForm::instance());
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QGMTMMotionIconForm *>(w) || !w->isVisible());
}

void tst_LibraryDrag::itemNotDownloadedStartsNoDrag()
{
    showFixture(3);
    ViewTestNodes::setDownload(m_nodes->nodes.at(1), true, 0);
    m_list->refreshNode(m_nodes->nodes.at(1));
    selectRows({0, 1});
    QSignalSpy errors(m_list.get(), &QGMTMBaseViewWidget::emitErrorModelIndexList);
    const DragRun run = dragFrom(m_nodes->nodes.at(0), false);
    QVERIFY(!run.started);
    QCOMPARE(m_target->drops, 0);
    QVERIFY(m_target->seenBytes.isEmpty());
    QCOMPARE(errors.count(), 0);
    QVERIFY(!m_list->lastDrag());
    QVERIFY(!QGMTMMotionIconForm::instance());

    // Once it is downloaded the same selection drags.
    ViewTestNodes::setDownload(m_nodes->nodes.at(1), true, 5);
    selectRows({0, 1});
    const DragRun again = dragFrom(m_nodes->nodes.at(0));
    QVERIFY(again.started);
    QCOMPARE(again.dropped.size(), 2);
}

// Pressing an item that is not selected yet and moving away both drags it and (until the drag took over)
// spans a band; the release goes to the drop target, and the band must not stay drawn in the list.
void tst_LibraryDrag::dragFromUnselectedItemLeavesNoBand()
{
    showFixture(3);
    const QColor bandColour(255, 0, 255);
    m_list->view()->setBandBorderColor(bandColour);
    m_list->view()->selectionModel()->clearSelection();
    const DragRun run = dragFrom(m_nodes->nodes.at(0));
    QVERIFY(run.started);
    QCOMPARE(run.dropped.size(), 1);
    QVERIFY(!m_list->view()->band().active);
    QVERIFY(!m_list->view()->band().buttonHeld);
    QTest::qWait(50);
    const QImage shot = m_list->view()->viewport()->grab().toImage();
    if (!qEnvironmentVariableIsEmpty("LIBRARY_VIEW_GRABS"))
        shot.save(qEnvironmentVariable("LIBRARY_VIEW_GRABS") + QStringLiteral("/after_drag.png"));
    int band = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            band += shot.pixelColor(x, y) == bandColour;
    QCOMPARE(band, 0);
}

void tst_LibraryDrag::foreignSourceRefused()
{
    showFixture(1);
    // A live token of this process, offered by another program under the same format with the same bytes.
    QGMDragToken token(QVariant::fromValue(QGMTMResourceList{m_nodes->nodes.first()->resourceInfo()}));
    const QByteArray bytes = QGMDragTokenRegistry::encode(token.token());
    QProcess other;
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start(QCoreApplication::applicationFilePath(),
                {"--foreign-drag", kFormat, QString::fromLatin1(bytes.toHex()), "40", "420"});
    QVERIFY(other.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(other.canReadLine() || other.waitForReadyRead(100), 15000);
    const QList<QByteArray> ready = other.readLine().trimmed().split(' ');
    QCOMPARE(ready.value(0), QByteArray("ready"));
    const QPoint from(ready.value(1).toInt(), ready.value(2).toInt());

    const QPoint to = m_target->mapToGlobal(m_target->rect().center());
    m_pointer->moveTo(from);
    m_pointer->press();
    m_pointer->dragTo(from, to, 8);
    QTest::qWait(150);
    m_pointer->release();
    QVERIFY(waitForProcessEnd(other, 15000));
    const QByteArray result = other.readAll().trimmed();

    QCOMPARE(m_target->seenBytes, bytes);
    QVERIFY(m_target->refused > 0);
    QVERIFY(m_target->dropped.isEmpty());
    QCOMPARE(result, QByteArray("dropped 0"));
    // The same bytes from a widget of this process resolve.
    QMimeData data;
    data.setData(kFormat, bytes);
    QCOMPARE(QGMTMBaseViewWidget::draggedResources(&data, kFormat, m_list.get()).size(), 1);
    QVERIFY(QGMTMBaseViewWidget::draggedResources(&data, kFormat, nullptr).isEmpty());
}

int main(int argc, char **argv)
{
    if (argc >= 6 && qstrcmp(argv[1], "--foreign-drag") == 0)
        return runForeignDragSource(argc, argv, Qt::CopyAction);
    X11TestDisplay display;
    if (!display.start(true)) {
        qWarning("cannot start Xvfb with openbox");
        return 1;
    }
    QApplication app(argc, argv);
    tst_LibraryDrag test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_library_drag.moc"
