// The window list on a private X server with a window manager and windows of a second process: stacking
// order, the minimised window at its restored rectangle, skip flags, tiny windows, own windows, overlaps,
// titles, process names, icons, and a live thumbnail of a covered window.

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/devices/QWindowEnumerator.h"
#include "recorder/capture/devices/QWndInfo.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <QtTest>

// X11 headers last: their macros clash with Qt names.
#include "tests/recorder/common/X11TestDisplay.h"

namespace {

// Paints the thumbnail of one window, as the picker's overlay does.
class ThumbnailView : public QWidget
{
public:
    QWndInfo *info = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (info)
            info->paintThumbnail(&painter);
    }
};

// Whether the manager's frame around a client window is on screen.
bool frameViewable(quint64 client)
{
    Display *dpy = XOpenDisplay(nullptr);
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    bool viewable = false;
    if (XQueryTree(dpy, Window(client), &root, &parent, &children, &count)) {
        XWindowAttributes attributes;
        viewable = XGetWindowAttributes(dpy, parent, &attributes) && attributes.map_state == IsViewable;
    }
    if (children)
        XFree(children);
    XCloseDisplay(dpy);
    return viewable;
}

QList<qint64> idsOf(const QList<QWndInfo *> &windows)
{
    QList<qint64> ids;
    for (const QWndInfo *info : windows)
        ids << info->windowId();
    return ids;
}

// The enumerator hands its records to the caller: a probe that only wants the ids frees them.
QList<qint64> listedIds(QWindowEnumerator &enumerator)
{
    const QList<QWndInfo *> windows = enumerator.enumerate();
    const QList<qint64> ids = idsOf(windows);
    qDeleteAll(windows);
    return ids;
}

} // namespace

class TestWindowList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void listedTopFirstWithNamesAndIcons();
    void skipFlagsAndTinyWindows();
    void ownAndOverlappingWindows();
    void thumbnailShowsACoveredWindow();

private:
    qint64 id(const QString &name) const { return qint64(m_ids.value(name)); }

    QProcess m_helper;
    QStringList m_lines;
    QHash<QString, quint64> m_ids;
    QRect m_miniRestored;
    QWidget *m_own = nullptr;
};

void TestWindowList::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed");
    connect(&m_helper, &QProcess::readyReadStandardOutput, this, [this] {
        while (m_helper.canReadLine())
            m_lines << QString::fromUtf8(m_helper.readLine()).trimmed();
    });
    m_helper.start(QStringLiteral(DEVICE_TEST_WINDOWS),
                   {"mini:600,400,200,150", "back:200,150,300,200", "front:100,100,300,200", "!tiny:700,100,9,9",
                    "!tall:720,100,9,12"});
    QVERIFY(m_helper.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(m_lines.filter(QStringLiteral("ready ")).size() == 5, 20000);
    for (const QString &line : m_lines.filter(QStringLiteral("ready ")))
        m_ids.insert(line.section(QLatin1Char(' '), 1, 1), line.section(QLatin1Char(' '), 2, 2).toULongLong());
    // Framed once the manager has put its extents on them.
    QTRY_VERIFY_WITH_TIMEOUT(windowRectOf(id("back")).top() < 150 && windowRectOf(id("mini")).top() < 400, 10000);

    m_own = new QWidget;
    m_own->setWindowTitle(QStringLiteral("own"));
    m_own->setGeometry(650, 300, 120, 120);
    m_own->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_own));

    m_miniRestored = windowRectOf(id("mini"));
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {"windowminimize", QString::number(id("mini"))});
    QVERIFY(xdotool.waitForFinished(10000) && xdotool.exitCode() == 0);
    QWindowEnumerator probe;
    probe.setSkipFlags(QWindowEnumerator::SkipMinimised);
    QTRY_VERIFY_WITH_TIMEOUT(!listedIds(probe).contains(id("mini")), 10000);
    // The manager unmaps the window at once but animates its frame away before putting it back.
    QTRY_VERIFY_WITH_TIMEOUT(!frameViewable(quint64(id("mini"))), 10000);
}

void TestWindowList::cleanupTestCase()
{
    delete m_own;
    if (m_helper.state() != QProcess::NotRunning) {
        m_helper.terminate();
        if (!m_helper.waitForFinished(5000))
            m_helper.kill();
    }
}

void TestWindowList::listedTopFirstWithNamesAndIcons()
{
    QWindowEnumerator enumerator;
    const QList<QWndInfo *> windows = enumerator.enumerate();
    const QList<qint64> ids = idsOf(windows);
    QVERIFY(ids.contains(id("front")) && ids.contains(id("back")));
    QVERIFY(ids.indexOf(id("tall")) < ids.indexOf(id("front")));
    QVERIFY(ids.indexOf(id("front")) < ids.indexOf(id("back")));
    QVERIFY(ids.indexOf(id("back")) < ids.indexOf(id("mini")));
    const QWndInfo *back = windows.at(ids.indexOf(id("back")));
    QCOMPARE(back->title(), QStringLiteral("back"));
    QCOMPARE(back->processName(), QStringLiteral("device_test_windows"));
    QCOMPARE(back->processId(), m_helper.processId());
    // The records handed out are copies, which leave the class name behind; a filled record has it.
    QWndInfo filled;
    QVERIFY(QWndInfo::fillFromWindow(quint64(id("back")), &filled));
    QCOMPARE(filled.className(), QStringLiteral("device_test_windows"));
    QVERIFY(!QWndInfo::fillFromWindow(0, &filled));
    QCOMPARE(back->windowRect(), windowRectOf(id("back")));
    const QImage icon = back->icon().toImage();
    QVERIFY(!icon.isNull());
    QCOMPARE(QColor(icon.pixel(icon.width() / 2, icon.height() / 2)), QColor(60, 200, 60));
    const QWndInfo *mini = windows.at(ids.indexOf(id("mini")));
    QCOMPARE(mini->windowRect(), m_miniRestored);
    qDeleteAll(windows);
}

void TestWindowList::skipFlagsAndTinyWindows()
{
    QWindowEnumerator enumerator;
    QList<QWndInfo *> windows = enumerator.enumerate();
    QList<qint64> ids = idsOf(windows);
    QVERIFY(!ids.contains(id("tiny"))); // 9 x 9
    QVERIFY(ids.contains(id("tall")));  // 9 x 12
    QVERIFY(ids.contains(id("mini")));
    QVERIFY(!ids.contains(qint64(m_own->winId())));
    qDeleteAll(windows);

    enumerator.setSkipFlags(0x4C);
    windows = enumerator.enumerate();
    ids = idsOf(windows);
    QVERIFY(!ids.contains(id("mini")));
    QVERIFY(ids.contains(id("front")));
    QVERIFY(ids.contains(qint64(m_own->winId()))); // 0x02 is not among them
    qDeleteAll(windows);
}

void TestWindowList::ownAndOverlappingWindows()
{
    QWindowEnumerator enumerator;
    const QRect ownRect = windowRectOf(qint64(m_own->winId()));
    QCOMPARE(enumerator.ownWindowsInRect(ownRect, 0), QList<qint64>());
    QCOMPARE(enumerator.ownWindowsInRect(ownRect, 2), QList<qint64>{qint64(m_own->winId())});
    QCOMPARE(enumerator.ownWindowsInRect(QRect(0, 0, 50, 50), 2), QList<qint64>());

    const QList<qint64> overFront = enumerator.windowsOverlapping(windowRectOf(id("front")));
    QVERIFY(overFront.contains(id("front")));
    QVERIFY(overFront.contains(id("back")));
    QVERIFY(!overFront.contains(id("tall")));
    QVERIFY(overFront.indexOf(id("front")) < overFront.indexOf(id("back")));
}

void TestWindowList::thumbnailShowsACoveredWindow()
{
    QWindowEnumerator enumerator;
    QList<QWndInfo *> windows = enumerator.enumerate();
    QWndInfo *back = windows.at(idsOf(windows).indexOf(id("back")));
    ThumbnailView view;
    view.info = back;
    view.resize(200, 200);
    QVERIFY(back->registerThumbnail(&view));
    QVERIFY(back->sourceSize().width() > 0);
    QTest::ignoreMessage(QtDebugMsg, "Has been registed!");
    QVERIFY(!back->registerThumbnail(&view));
    QVERIFY(back->updateThumbnail(QRect(0, 0, 200, 200)));
    // The middle of "back" lies under "front"; the refresh brings it once the client has drawn it again.
    const auto centreOf = [](const QImage &picture) {
        return picture.isNull() ? QColor() : QColor(picture.pixel(picture.width() / 2, picture.height() / 2));
    };
    QTRY_COMPARE_WITH_TIMEOUT(centreOf(back->thumbnailImage()), QColor(60, 200, 60), 10000);
    const QImage shown = view.grab().toImage();
    const QPoint centre = back->thumbnailRect().center();
    QCOMPARE(QColor(shown.pixel(centre)), QColor(60, 200, 60));
    shown.save(QStringLiteral("/tmp/recdev_thumbnail.png"));

    // A resized window gets a new pixmap of its new size, placed again.
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {"windowsize", QString::number(id("back")), "240", "240"});
    QVERIFY(xdotool.waitForFinished(10000) && xdotool.exitCode() == 0);
    QTRY_COMPARE_WITH_TIMEOUT(back->sourceSize(), QSize(240, 240), 10000);
    QCOMPARE(back->thumbnailRect(), QRect(0, 0, 200, 200));
    QTRY_COMPARE_WITH_TIMEOUT(centreOf(back->thumbnailImage()), QColor(60, 200, 60), 10000);
    qDeleteAll(windows);
}

int main(int argc, char **argv)
{
    X11TestDisplay display;
    if (!display.start(true)) {
        qWarning("No X server with a window manager for the window list tests (Xvfb or openbox missing)");
        return 0;
    }
    QApplication app(argc, argv);
    TestWindowList test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowlist.moc"
