// The animated preview of a library item in a real window: a generated GIF whose frame N is a flat red of N x 255 / 7
// plays after the pointer rests 500 ms, in ascending frames at its own pace, rests on its last frame for a second
// and starts again; leaving early shows nothing; media without pictures shows nothing.
#include "library/data/QGMTMMediaManager.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMAnimationFrames.h"
#include "library/views/QGMTMBaseDataPreviewWidget.h"
#include "tests/editor/XSession.h"
#include "tests/support/RunDelay.h"
#include "tests/vidloom/MediaSamples.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

namespace {

constexpr int kFrames = 8;

// One item as the delegates draw it: the animation frame over the thumbnail (grey) while the node has one.
class ItemWidget : public QWidget
{
public:
    ItemWidget(QGMTMDataNode *node, QGMTMBaseDataPreviewWidget *page) : m_node(node)
    {
        resize(64, 48);
        connect(page, &QGMTMBaseDataPreviewWidget::nodeRefreshed, this, [this](QGMTMDataNode *n) {
            if (n == m_node)
                update();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QImage frame = m_node->thumbnailImage();
        if (frame.isNull())
            painter.fillRect(rect(), Qt::gray);
        else
            painter.drawImage(rect(), frame);
    }

private:
    QGMTMDataNode *m_node;
};

// The frame number a grab shows, or -1 for the plain thumbnail.
int frameShown(QWidget &widget)
{
    const QImage grab = widget.grab().toImage();
    const QColor c = grab.pixelColor(grab.width() / 2, grab.height() / 2);
    if (c == QColor(Qt::gray))
        return -1;
    return qRound(c.red() / (255.0 / 7));
}

// Frame numbers seen in grabs every few milliseconds for ms, each with the time it first appeared.
struct Seen
{
    int frame;
    qint64 at;
};
QVector<Seen> watch(QWidget &widget, int ms)
{
    QVector<Seen> seen;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        const int f = frameShown(widget);
        if (seen.isEmpty() || seen.last().frame != f)
            seen.append({f, clock.elapsed()});
        QTest::qWait(8);
    }
    return seen;
}

} // namespace

class TestAnimatedPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void restingPlaysAscendingFramesAndRestsOnTheLast();
    void leavingWithinTheDelayShowsNothing();
    void mediaWithoutPicturesShowsNothing();
    void sameFileInAnotherSpellingDoesNotRestart();
    void deletedNodeIsLeftAlone();
    void frameIntervalOfRate_data();
    void frameIntervalOfRate();
    void frameIntervalOfFile_data();
    void frameIntervalOfFile();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QGMTMMediaManager *m_manager = nullptr;
    QGMTMBaseDataPreviewWidget *m_page = nullptr;
    QGMTMDataNode *m_node = nullptr;
    ItemWidget *m_item = nullptr;
};

void TestAnimatedPreview::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString numbered = QString("color=c=black:s=32x24:r=%1:d=%2,format=rgb24,geq=r='N*255/7':g=0:b=0");
    QVERIFY(samples::make(path("Numbered.gif"), {"-f", "lavfi", "-i", numbered.arg(25).arg(kFrames / 25.0)}));
    QVERIFY(samples::make(path("ntsc.mp4"), {"-f", "lavfi", "-i", numbered.arg("30000/1001").arg(0.3), "-c:v",
                                             "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv444p"}));
    QVERIFY(samples::make(path("fast.mp4"), {"-f", "lavfi", "-i", numbered.arg(1000).arg(0.05), "-c:v", "libx264",
                                             "-preset", "ultrafast", "-pix_fmt", "yuv444p"}));
    QVERIFY(samples::make(path("tone.wav"), {"-f", "lavfi", "-i", "sine=f=440:d=1", "-c:a", "pcm_s16le"}));
}

void TestAnimatedPreview::init()
{
    m_manager = new QGMTMMediaManager;
    m_page = new QGMTMBaseDataPreviewWidget(m_manager);
    m_manager->setMainView(m_page);
    m_node = new QGMTMDataNode;
    m_node->setString(LibraryKeys::AnimationPath, path("Numbered.gif").toUtf8());
    QVERIFY(m_manager->addNode(m_node));
    m_page->reloadNodes();
    m_item = new ItemWidget(m_node, m_page);
    m_item->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_item));
}

void TestAnimatedPreview::cleanup()
{
    QGMTMAniFramesManager::instance()->stopNodeAnimation();
    delete m_item;
    m_manager->removeNode(m_node); // deletes it
    m_node = nullptr;
    delete m_page;
    delete m_manager;
}

void TestAnimatedPreview::restingPlaysAscendingFramesAndRestsOnTheLast()
{
    QGMTMAniFramesManager *animation = QGMTMAniFramesManager::instance();
    animation->playNodeAnimation(m_node);
    QCOMPARE(animation->currentNode(), m_node);
    const QVector<Seen> seen = watch(*m_item, 2200);
    // Nothing for the first half second, then frames 0 .. 7 in order.
    QVERIFY(seen.size() > 4);
    QCOMPARE(seen.at(0).frame, -1);
    QVERIFY2(seen.at(1).at >= 450 && seen.at(1).at <= 700, qPrintable(QString::number(seen.at(1).at)));
    QCOMPARE(seen.at(1).frame, 0);
    int last = 0;
    int i = 2;
    for (; i < seen.size() && seen.at(i).frame > last; ++i) {
        QVERIFY(seen.at(i).frame > seen.at(i - 1).frame);
        last = seen.at(i).frame;
    }
    QCOMPARE(last, kFrames - 1);
    // The last frame stays about a second, then the animation starts again from frame 0.
    QVERIFY(i < seen.size());
    QCOMPARE(seen.at(i).frame, 0);
    const qint64 rested = seen.at(i).at - seen.at(i - 1).at;
    QVERIFY2(rested >= 950 && rested <= 1300, qPrintable(QString::number(rested)));
    // Frames 0 .. 7 took about seven intervals of 40 ms.
    const qint64 played = seen.at(i - 1).at - seen.at(1).at;
    QVERIFY2(played >= 7 * 40 - 30 && played <= 7 * 40 + 150, qPrintable(QString::number(played)));

    animation->stopNodeAnimation();
    QVERIFY(!animation->currentNode());
    QVERIFY(m_node->thumbnailImage().isNull());
    QTRY_COMPARE(frameShown(*m_item), -1);
}

void TestAnimatedPreview::leavingWithinTheDelayShowsNothing()
{
    QGMTMAniFramesManager *animation = QGMTMAniFramesManager::instance();
    animation->playNodeAnimation(m_node);
    QTest::qWait(400);
    animation->stopNodeAnimation();
    const QVector<Seen> seen = watch(*m_item, 900);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().frame, -1);
    QVERIFY(!animation->frames()->isPlaying());
}

void TestAnimatedPreview::mediaWithoutPicturesShowsNothing()
{
    m_node->setString(LibraryKeys::AnimationPath, path("tone.wav").toUtf8());
    QGMTMAniFramesManager *animation = QGMTMAniFramesManager::instance();
    animation->playNodeAnimation(m_node);
    const QVector<Seen> seen = watch(*m_item, 900);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().frame, -1);
    QVERIFY(!animation->frames()->isPlaying());
    // An item without an animation stops whatever plays.
    m_node->setString(LibraryKeys::AnimationPath, QByteArray());
    animation->playNodeAnimation(m_node);
    QVERIFY(!animation->currentNode());
}

void TestAnimatedPreview::sameFileInAnotherSpellingDoesNotRestart()
{
    QGMTMAniFramesManager *animation = QGMTMAniFramesManager::instance();
    animation->playNodeAnimation(m_node);
    QTRY_VERIFY_WITH_TIMEOUT(animation->frames()->isPlaying(), 2000);
    // Hovering the item again with its path spelt with backslashes and in lower case keeps it playing.
    QString other = path("Numbered.gif").toLower();
    other.replace('/', '\\');
    m_node->setString(LibraryKeys::AnimationPath, other.toUtf8());
    animation->playNodeAnimation(m_node);
    QVERIFY(animation->frames()->isPlaying());
    QVERIFY(!animation->frames()->currentFrame().isNull());
    // Another file restarts it: back to waiting for the start delay.
    m_node->setString(LibraryKeys::AnimationPath, path("ntsc.mp4").toUtf8());
    animation->playNodeAnimation(m_node);
    QVERIFY(!animation->frames()->isPlaying());
    QVERIFY(animation->frames()->currentFrame().isNull());
    QTRY_VERIFY_WITH_TIMEOUT(animation->frames()->isPlaying(), 2000);
}

void TestAnimatedPreview::deletedNodeIsLeftAlone()
{
    QGMTMAniFramesManager *animation = QGMTMAniFramesManager::instance();
    animation->playNodeAnimation(m_node);
    QTRY_VERIFY_WITH_TIMEOUT(animation->frames()->isPlaying(), 2000);
    delete m_item;
    m_item = nullptr;
    m_manager->removeNode(m_node); // deletes it
    m_node = nullptr;
    // Frames keep coming; none reaches the deleted node.
    QTest::qWait(300);
    QVERIFY(!animation->currentNode());
    animation->stopNodeAnimation();
}

void TestAnimatedPreview::frameIntervalOfRate_data()
{
    QTest::addColumn<uint>("num");
    QTest::addColumn<uint>("den");
    QTest::addColumn<int>("interval");
    QTest::newRow("25/1") << 25u << 1u << 40;
    QTest::newRow("30000/1001") << 30000u << 1001u << 33;
    QTest::newRow("0/1") << 0u << 1u << 100;
    QTest::newRow("1000/1") << 1000u << 1u << 100;
    QTest::newRow("25/0") << 25u << 0u << 100;
    QTest::newRow("largest values") << 4294967295u << 4294967295u << 1000;
}

void TestAnimatedPreview::frameIntervalOfRate()
{
    QFETCH(uint, num);
    QFETCH(uint, den);
    QFETCH(int, interval);
    QCOMPARE(QGMTMAnimationFrames::intervalForRate(num, den), interval);
}

void TestAnimatedPreview::frameIntervalOfFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("interval");
    QTest::newRow("GIF at 25 per second") << "Numbered.gif" << 40;
    QTest::newRow("video at 30000/1001") << "ntsc.mp4" << 33;
    QTest::newRow("video at 1000 per second") << "fast.mp4" << 100;
}

void TestAnimatedPreview::frameIntervalOfFile()
{
    QFETCH(QString, file);
    QFETCH(int, interval);
    QGMTMAnimationFrames frames;
    QVector<qint64> times;
    // What the program waited for a core by each frame: a frame made late by a busy machine is excused that much.
    QVector<qint64> waits;
    QElapsedTimer clock;
    clock.start();
    const testsupport::RunDelay delay;
    connect(&frames, &QGMTMAnimationFrames::emitCurrentFrames, this, [&](const QImage &) {
        times << clock.elapsed();
        waits << std::max<qint64>(0, delay.waited() / 1000);
    });
    frames.setAnimationPath(path(file));
    frames.startAnimation();
    QTRY_VERIFY_WITH_TIMEOUT(times.size() >= 4, 3000);
    QCOMPARE(frames.frameInterval(), interval);
    // The frames come at that pace.
    const double pace = double(times.at(3) - times.at(1)) / 2;
    const double excused = double(waits.at(3) - waits.at(1)) / 2;
    QVERIFY2(qAbs(pace - interval) <= 12 + excused,
             qPrintable(QString("%1 ms a frame (%2 ms waited for a core)").arg(pace).arg(excused)));
    frames.stopAnimation();
    QVERIFY(frames.currentFrame().isNull());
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
    TestAnimatedPreview test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_animated_preview.moc"
