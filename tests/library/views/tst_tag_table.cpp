// The library's category bar on a real display with a window manager, driven by the real pointer: its arrows
// follow the scroll position and fade away after the pointer left, arrow clicks scroll, and each category icon
// shows its upper frame, or its lower one while selected, as read back from the screen.

#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMBaseViewWidget.h"
#include "library/views/QGMTMTagTableWidget.h"
#include "library/views/QGMTMViewDataRefreshThread.h"
#include "library/views/QOpacityAnimation.h"
#include "tests/library/views/ViewTestNodes.h"
#include "widgets/QGMBaseButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/recorder/common/X11TestDisplay.h"
#include "tests/recorder/panels/XTestPointer.h"
#include "tests/support/RunDelay.h"

namespace {

qint64 g_displayServer = 0; // the display server's process id
// How long a pointer-driven change may take to show: a limit for a failure, the time bounds are checked apart.
constexpr int kPointerWaitMs = 10000;

const QColor Background(60, 20, 90);
const QColor Normal(220, 40, 40);
const QColor Selected(40, 200, 60);
const QColor FileIcon(30, 60, 220);

// A category icon: two 30 x 30 frames stacked, the normal look above the selected one.
QString writeIcon(const QString &path, const QColor &upper, const QColor &lower)
{
    QImage icon(30, 60, QImage::Format_ARGB32);
    icon.fill(upper);
    QPainter(&icon).fillRect(0, 30, 30, 30, lower);
    icon.save(path, "PNG");
    return path;
}

struct Categories
{
    QTemporaryDir folder;
    QGMTMBaseNode root;
    std::vector<std::unique_ptr<QGMTMBaseNode>> owned;

    explicit Categories(int count)
    {
        const QString icon = writeIcon(folder.filePath("icon.png"), Normal, Selected);
        for (int i = 0; i < count; ++i)
            add(QStringLiteral("category %1").arg(i), icon);
    }
    QGMTMBaseNode *add(const QString &name, const QString &iconPath)
    {
        auto *node = new QGMTMBaseNode;
        node->setName(name.toUtf8());
        node->setIconPath(iconPath.toUtf8());
        root.appendChild(node);
        owned.emplace_back(node);
        return node;
    }
};

// A bar of 50 x 200 (four rows) in a window of its own, arrows with drawn 24 x 24 frames.
struct Bar
{
    QWidget window;
    QGMTMTagTableWidget *bar = new QGMTMTagTableWidget(&window);

    explicit Bar(QGMTMBaseNode *root)
    {
        window.setWindowTitle(QStringLiteral("tag table"));
        window.resize(200, 260);
        window.move(300, 200);
        bar->setBackgroundColor(Background);
        bar->upButton()->setStateImage(testStrip(24, 24, QColor(250, 250, 250)), 0);
        bar->downButton()->setStateImage(testStrip(24, 24, QColor(250, 250, 250)), 0);
        bar->setGeometry(20, 30, 50, 200);
        bar->setViewData(root);
    }
    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowExposed(&window) && QTest::qWaitFor([&] { return window.isActiveWindow(); }, 3000);
    }
    QScrollBar *scroll() const { return bar->view()->verticalScrollBar(); }
    QPoint global(const QPoint &local) const { return bar->mapToGlobal(local); }
    // The pixel of the screen at a point of the bar.
    QColor screenPixel(const QPoint &local) const
    {
        const QPoint at = global(local);
        return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
    }
    bool upShown() const { return bar->upButton()->isVisible(); }
    bool downShown() const { return bar->downButton()->isVisible(); }
};

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 8 && qAbs(a.green() - b.green()) < 8 && qAbs(a.blue() - b.blue()) < 8;
}

} // namespace

class tst_TagTable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void fewRowsShowNoArrow();
    void arrowsFollowScrollPosition_data();
    void arrowsFollowScrollPosition();
    void arrowClicksScroll();
    void arrowsFadeAfterLeaving();
    void selectedRowShowsLowerFrame();
    void iconTextIsAFileName();
    void loaderCacheComesFirst();
    void selectionAndToolTips();

private:
    XTestPointer *pointer = nullptr;
    std::unique_ptr<XTestPointer> m_pointer;
};

void tst_TagTable::init()
{
    if (!m_pointer)
        m_pointer.reset(new XTestPointer);
    pointer = m_pointer.get();
    QVERIFY(pointer->isOpen());
    pointer->moveTo(QPoint(5, 5));
}

void tst_TagTable::fewRowsShowNoArrow()
{
    Categories categories(3);
    Bar bar(&categories.root);
    QVERIFY(bar.show());
    pointer->moveTo(bar.global(QPoint(25, 60)));
    pointer->moveTo(bar.global(QPoint(25, 70)));
    QTest::qWait(300);
    QCOMPARE(bar.scroll()->maximum(), 0);
    QVERIFY(!bar.upShown());
    QVERIFY(!bar.downShown());
    // The wheel does not scroll either.
    pointer->press(5);
    pointer->release(5);
    QTest::qWait(100);
    QCOMPARE(bar.scroll()->value(), 0);
    QVERIFY(!bar.upShown() && !bar.downShown());
}

void tst_TagTable::arrowsFollowScrollPosition_data()
{
    QTest::addColumn<QString>("where"); // top, middle, bottom
    QTest::addColumn<int>("wheelButton"); // 4 up, 5 down
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");

    QTest::newRow("top") << "top" << 4 << false << true;
    QTest::newRow("middle") << "middle" << 5 << true << true;
    QTest::newRow("bottom") << "bottom" << 5 << true << false;
}

void tst_TagTable::arrowsFollowScrollPosition()
{
    QFETCH(QString, where);
    QFETCH(int, wheelButton);
    QFETCH(bool, up);
    QFETCH(bool, down);

    Categories categories(10);
    Bar bar(&categories.root);
    QVERIFY(bar.show());
    QCOMPARE(bar.scroll()->maximum(), 10 * 50 - 200);
    if (where == QLatin1String("middle"))
        bar.scroll()->setValue(100);
    else if (where == QLatin1String("bottom"))
        bar.scroll()->setValue(bar.scroll()->maximum());

    // One notch of the real wheel over the bar, toward the nearer end.
    pointer->moveTo(bar.global(QPoint(25, 100)));
    pointer->press(wheelButton);
    pointer->release(wheelButton);
    QTest::qWait(300);
    QCOMPARE(bar.upShown(), up);
    QCOMPARE(bar.downShown(), down);
    if (up)
        QCOMPARE(bar.bar->upFade()->effect()->opacity(), 1.0);
    if (down)
        QCOMPARE(bar.bar->downFade()->effect()->opacity(), 1.0);
    // The arrows stand over the ends of the column.
    QCOMPARE(bar.bar->upButton()->geometry(), QRect(13, 0, 24, 24));
    QCOMPARE(bar.bar->downButton()->geometry(), QRect(13, 176, 24, 24));
}

void tst_TagTable::arrowClicksScroll()
{
    Categories categories(10);
    Bar bar(&categories.root);
    QVERIFY(bar.show());
    bar.scroll()->setValue(20);
    pointer->moveTo(bar.global(QPoint(25, 100)));
    pointer->moveTo(bar.global(QPoint(25, 110)));
    QVERIFY(QTest::qWaitFor([&] { return bar.upShown() && bar.downShown(); }, kPointerWaitMs));

    // Up at 20: to the top, not below, and the up arrow goes at once.
    pointer->click(bar.global(QPoint(25, 12)));
    QTRY_COMPARE(bar.scroll()->value(), 0);
    QVERIFY(!bar.upShown());
    QVERIFY(bar.downShown());

    // Down: one step of 28 px; the up arrow is back.
    pointer->click(bar.global(QPoint(25, 188)));
    QTRY_COMPARE(bar.scroll()->value(), 28);
    QTRY_VERIFY(bar.upShown());

    // At the bottom the down arrow goes.
    bar.scroll()->setValue(bar.scroll()->maximum() - 10);
    pointer->click(bar.global(QPoint(25, 188)));
    QTRY_COMPARE(bar.scroll()->value(), bar.scroll()->maximum());
    QTRY_VERIFY(!bar.downShown());
    QVERIFY(bar.upShown());
}

void tst_TagTable::arrowsFadeAfterLeaving()
{
    Categories categories(10);
    Bar bar(&categories.root);
    QVERIFY(bar.show());
    bar.scroll()->setValue(100);
    pointer->moveTo(bar.global(QPoint(25, 100)));
    pointer->moveTo(bar.global(QPoint(25, 110)));
    QVERIFY(QTest::qWaitFor([&] { return bar.upShown() && bar.downShown(); }, kPointerWaitMs));

    QElapsedTimer clock;
    // The pointer's leave comes through the display server: its waits for a core on a busy machine, and this
    // process's, delay what the timers see, and are excused from the upper bound.
    const testsupport::RunDelay load({::getpid(), pid_t(g_displayServer)});
    pointer->moveTo(bar.global(QPoint(120, 110)));
    clock.start();
    // Still there a while after leaving, gone within the delay plus the fade.
    QTest::qWait(300);
    QVERIFY(bar.upShown() && bar.downShown());
    QVERIFY(QTest::qWaitFor([&] { return !bar.upShown() && !bar.downShown(); }, kPointerWaitMs));
    const qint64 gone = clock.elapsed();
    QVERIFY2(gone >= 500, qPrintable(QString::number(gone)));
    QVERIFY2(gone - load.waited() / 1000 <= 500 + 200 + 250,
             qPrintable(QStringLiteral("%1 ms, waited %2 us").arg(gone).arg(load.waited())));

    // Resting on an arrow keeps them; leaving it for the bar hides them a second after the last move.
    pointer->moveTo(bar.global(QPoint(25, 110)));
    pointer->moveTo(bar.global(QPoint(25, 100)));
    QVERIFY(QTest::qWaitFor([&] { return bar.upShown() && bar.downShown(); }, kPointerWaitMs));
    pointer->moveTo(bar.global(QPoint(25, 10)));
    QTest::qWait(1300);
    QVERIFY(bar.upShown() && bar.downShown());
    pointer->moveTo(bar.global(QPoint(25, 60)));
    const testsupport::RunDelay again({::getpid(), pid_t(g_displayServer)});
    clock.restart();
    QVERIFY(QTest::qWaitFor([&] { return !bar.upShown() && !bar.downShown(); }, kPointerWaitMs));
    QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(clock.elapsed() - again.waited() / 1000 <= 1000 + 200 + 250,
             qPrintable(QStringLiteral("%1 ms, waited %2 us").arg(clock.elapsed()).arg(again.waited())));
}

void tst_TagTable::selectedRowShowsLowerFrame()
{
    Categories categories(3);
    Bar bar(&categories.root);
    QSignalSpy selected(bar.bar, &QGMTMBasePanelTag::emitSelectedTag);
    QVERIFY(bar.show());
    QTest::qWait(200);

    // Row 0 is selected by the node hand-over: its lower frame; the others their upper one, centred in the cell.
    QVERIFY(near(bar.screenPixel(QPoint(25, 25)), Selected));
    QVERIFY(near(bar.screenPixel(QPoint(25, 75)), Normal));
    QVERIFY(near(bar.screenPixel(QPoint(11, 75)), Normal));
    QVERIFY(near(bar.screenPixel(QPoint(38, 89)), Normal));
    QVERIFY(!near(bar.screenPixel(QPoint(25, 125)), Selected));

    // A click on the second row selects it and reports its category.
    pointer->click(bar.global(QPoint(25, 75)));
    QVERIFY(QTest::qWaitFor([&] { return !selected.isEmpty(); }, kPointerWaitMs));
    QCOMPARE(selected.last().at(0).value<QGMTMBaseNode *>(), categories.owned.at(1).get());
    QTest::qWait(100);
    QVERIFY(near(bar.screenPixel(QPoint(25, 75)), Selected));
    QVERIFY(near(bar.screenPixel(QPoint(25, 25)), Normal));
}

void tst_TagTable::iconTextIsAFileName()
{
    Categories categories(0);
    // A file named "0x0" in the working folder is an icon like any other.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(categories.folder.path()));
    writeIcon(categories.folder.filePath("0x0"), FileIcon, FileIcon);
    QGMTMBaseNode *named = categories.add("named", "0x0");
    // A text that looks like the address of a picture in memory is a file name too, and no such file exists.
    QImage inMemory(30, 60, QImage::Format_ARGB32);
    inMemory.fill(Selected);
    const QString address = QStringLiteral("0x%1").arg(quintptr(&inMemory), 0, 16);
    QGMTMBaseNode *addressed = categories.add("addressed", address);
    QGMTMBaseNode *missing = categories.add("missing", categories.folder.filePath("none.png"));

    Bar bar(&categories.root);
    QVERIFY(bar.show());
    QTest::qWait(200);
    QCOMPARE(bar.bar->delegate()->iconImage(named).pixelColor(15, 45), FileIcon);
    QVERIFY(bar.bar->delegate()->iconImage(addressed).isNull());
    QVERIFY(bar.bar->delegate()->iconImage(missing).isNull());
    QVERIFY(near(bar.screenPixel(QPoint(25, 25)), FileIcon));
    QVERIFY(!near(bar.screenPixel(QPoint(25, 75)), Selected));
    QVERIFY(!near(bar.screenPixel(QPoint(25, 75)), Normal));
    QDir::setCurrent(previous);
}

void tst_TagTable::loaderCacheComesFirst()
{
    Categories categories(0);
    QGMTMBaseNode *node = categories.add("cached", writeIcon(categories.folder.filePath("own.png"), Normal, Normal));
    node->setString(LibraryKeys::ImagePath, writeIcon(categories.folder.filePath("loaded.png"), FileIcon, FileIcon).toUtf8());
    QGMTMViewDataRefreshThread loader;
    QGMTMTagDelegate delegate;
    delegate.setImageCache(&loader);
    QCOMPARE(delegate.iconImage(node).pixelColor(5, 5), Normal);

    loader.requestItems({static_cast<QTreeNode *>(node)});
    QVERIFY(QTest::qWaitFor([&] { return !loader.cachedImage(node).isNull(); }, 3000));
    QCOMPARE(delegate.iconImage(node).pixelColor(5, 5), FileIcon);

    // Once the loader lets it go, the icon's own file again.
    loader.removeItem(static_cast<QTreeNode *>(node));
    QCOMPARE(delegate.iconImage(node).pixelColor(5, 5), Normal);
}

void tst_TagTable::selectionAndToolTips()
{
    Categories categories(3);
    QGMTMBaseNode *first = categories.owned.at(0).get();
    first->setString(LibraryKeys::CategoryDescription, "Your files");
    first->setNames({{"DE", "Medien"}});
    Bar bar(&categories.root);
    QSignalSpy selected(bar.bar, &QGMTMBasePanelTag::emitSelectedTag);

    bar.bar->SetSelectedTag(0);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).value<QGMTMBaseNode *>(), first);
    bar.bar->SetSelectedTag(2);
    QCOMPARE(selected.last().at(0).value<QGMTMBaseNode *>(), categories.owned.at(2).get());
    QCOMPARE(bar.bar->view()->currentIndex().row(), 2);

    const QModelIndex firstRow = bar.bar->view()->model()->index(0, 0);
    QCOMPARE(bar.bar->view()->showToolTipText(firstRow), QString());
    QGMTMBaseViewWidget::setLibraryLanguageCode("DE");
    bar.bar->retranslate();
    QGMTMBaseViewWidget::setLibraryLanguageCode(QString());
    QCOMPARE(bar.bar->view()->showToolTipText(firstRow), QStringLiteral("<b>Medien</b><br/>Your files"));
    QCOMPARE(bar.bar->view()->showToolTipText(bar.bar->view()->model()->index(1, 0)),
             QStringLiteral("<b>category 1</b><br/>"));
}

int main(int argc, char **argv)
{
    X11TestDisplay display;
    if (!display.start(true)) {
        qWarning("cannot start Xvfb with openbox");
        return 1;
    }
    g_displayServer = display.serverProcessId();
    QApplication app(argc, argv);
    tst_TagTable test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tag_table.moc"
