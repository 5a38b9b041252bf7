// The sound preview of library items through a private PulseAudio server with a null sink: a generated 3 s tone
// plays, its progress grows on the node and in the item's bar, seeks, pauses and resumes without reopening, ends
// at 100 then 0, and the sink's monitor hears it only while it plays.
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMMediaManager.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMBaseDataPreviewWidget.h"
#include "library/views/QGMTMBasePlayObject.h"
#include "tests/editor/XSession.h"
#include "tests/support/RunDelay.h"
#include "tests/vidloom/MediaSamples.h"
#include "tests/vidloom/PulseServer.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

namespace {

constexpr int kBarWidth = 200;

// An audio item as the delegates draw it: a bar filled to "playing_progress" while the item plays or is paused.
class ItemWidget : public QWidget
{
public:
    ItemWidget(QGMTMDataNode *node, QGMTMBaseDataPreviewWidget *page) : m_node(node)
    {
        resize(kBarWidth, 20);
        connect(page, &QGMTMBaseDataPreviewWidget::nodeRefreshed, this, [this](QGMTMDataNode *n) {
            if (n == m_node)
                update();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        const double progress = m_node->getDouble(LibraryKeys::PlayingProgress);
        painter.fillRect(QRect(0, 0, int(kBarWidth * progress / 100.0), height()), Qt::yellow);
    }

private:
    QGMTMDataNode *m_node;
};

// Width of the filled part of the bar in a grab.
int barWidth(QWidget &widget)
{
    const QImage grab = widget.grab().toImage();
    int w = 0;
    while (w < grab.width() && grab.pixelColor(w, grab.height() / 2) == QColor(Qt::yellow))
        ++w;
    return w;
}

bool playing(const QGMTMDataNode *node)
{
    return node->getBool(LibraryKeys::NowPlaying);
}

double progress(const QGMTMDataNode *node)
{
    return node->getDouble(LibraryKeys::PlayingProgress);
}

} // namespace

class TestAudioPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void playSeekPauseResumeAndEnd();
    void anotherItemStopsTheFirst();
    void fileThatDoesNotOpenIsNotShownPlaying();
    void deletedNodeIsLeftAlone();
    void playObjectWithoutPlayer();

private:
    QGMTMDataNode *addAudioNode(const QString &file);
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    samples::PulseServer m_server;
    QGMTMMediaManager *m_manager = nullptr;
    QGMTMBaseDataPreviewWidget *m_page = nullptr;
};

void TestAudioPreview::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_server.start());
    m_server.use();
    vlEngineInit(0);
    QVERIFY(samples::make(path("tone.wav"), {"-f", "lavfi", "-i", "sine=f=440:d=3", "-c:a", "pcm_s16le"}));
    QVERIFY(samples::make(path("short.wav"), {"-f", "lavfi", "-i", "sine=f=660:d=1", "-c:a", "pcm_s16le"}));
}

void TestAudioPreview::init()
{
    m_manager = new QGMTMMediaManager;
    m_page = new QGMTMBaseDataPreviewWidget(m_manager);
    m_manager->setMainView(m_page);
}

void TestAudioPreview::cleanup()
{
    QGMTMPlayerManager::instance()->stopPlay();
    for (QGMTMDataNode *node : m_manager->nodes())
        delete node;
    delete m_page;
    delete m_manager;
}

QGMTMDataNode *TestAudioPreview::addAudioNode(const QString &file)
{
    auto *info = new QGMTMAudioInfo;
    info->filePath = file;
    auto *node = new QGMTMDataNode;
    node->setResourceInfo(info);
    node->setString(LibraryKeys::Id, file.toUtf8());
    m_manager->addNode(node);
    m_page->reloadNodes();
    return node;
}

void TestAudioPreview::playSeekPauseResumeAndEnd()
{
    QGMTMDataNode *node = addAudioNode(path("tone.wav"));
    ItemWidget item(node, m_page);
    item.show();
    QVERIFY(QTest::qWaitForWindowExposed(&item));
    QGMTMPlayerManager *preview = QGMTMPlayerManager::instance();

    preview->playNode(node);
    QCOMPARE(preview->currentNode(), node);
    QVERIFY(playing(node));
    vl_handle player = preview->playObject()->player();
    QVERIFY(player);
    QTRY_VERIFY_WITH_TIMEOUT(progress(node) > 5, 5000);
    const double early = progress(node);
    const int earlyBar = barWidth(item);
    QVERIFY(earlyBar > 0);
    QTRY_VERIFY(progress(node) > early + 3);
    QTRY_VERIFY(barWidth(item) > earlyBar);
    QTRY_COMPARE(barWidth(item), int(kBarWidth * progress(node) / 100.0));
    const int loud = m_server.loudestOnSink(300);
    QVERIFY2(loud > 2000, qPrintable(QString::number(loud)));

    // Half of the seek zone: the engine goes to 1.5 s. The tone plays on while this thread waits for a core on a
    // busy machine: what it sees afterwards may lie later by as much as it, the player and the server waited.
    const testsupport::RunDelay load({::getpid(), pid_t(m_server.processId())});
    preview->seekTo(0.5);
    const qint64 at = vlPlayerPosition(player);
    QVERIFY2(at >= 1450000 && at <= 1700000 + load.waited(),
             qPrintable(QStringLiteral("%1 us, waited %2 us").arg(at).arg(load.waited())));
    QTRY_VERIFY(progress(node) >= 50);

    preview->pausePlay();
    QVERIFY(!playing(node));
    QCOMPARE(preview->currentNode(), node);
    QTest::qWait(300);
    const double paused = progress(node);
    // A percent is 30 ms of the tone.
    QVERIFY2(paused >= 48 && paused <= 60 + load.waited() / 30000.0,
             qPrintable(QStringLiteral("%1 %, waited %2 us").arg(paused).arg(load.waited())));
    QTest::qWait(400);
    QCOMPARE(progress(node), paused);
    QThread::msleep(300); // what the server still holds plays out
    const int silent = m_server.loudestOnSink(300);
    QVERIFY2(silent < 100, qPrintable(QString::number(silent)));

    // Playing the paused item again resumes it on the same engine player.
    preview->playNode(node);
    QVERIFY(playing(node));
    QCOMPARE(preview->playObject()->player(), player);
    QTRY_VERIFY(progress(node) > paused + 3);
    QVERIFY(m_server.loudestOnSink(200) > 2000);

    // The end: 100, then 0 and not playing.
    QSignalSpy reported(preview->playObject(), &QGMTMBasePlayObject::emitPlayProgress);
    QSignalSpy finished(preview->playObject(), &QGMTMBasePlayObject::emitPlayFinished);
    QTRY_VERIFY_WITH_TIMEOUT(!preview->currentNode(), 4000);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!reported.isEmpty());
    QCOMPARE(reported.last().first().toDouble(), 100.0);
    QCOMPARE(progress(node), 0.0);
    QVERIFY(!playing(node));
    QTRY_COMPARE(barWidth(item), 0);
}

void TestAudioPreview::anotherItemStopsTheFirst()
{
    QGMTMDataNode *first = addAudioNode(path("tone.wav"));
    QGMTMDataNode *second = addAudioNode(path("short.wav"));
    QGMTMPlayerManager *preview = QGMTMPlayerManager::instance();
    preview->playNode(first);
    QTRY_VERIFY_WITH_TIMEOUT(progress(first) > 5, 5000);
    // Playing another item: the first goes back to 0 and not playing.
    preview->playNode(second);
    QCOMPARE(preview->currentNode(), second);
    QVERIFY(!playing(first));
    QCOMPARE(progress(first), 0.0);
    QVERIFY(playing(second));
    QTRY_VERIFY_WITH_TIMEOUT(progress(second) > 5, 5000);
    // Pressing another item stops the preview.
    preview->stopPlay();
    QVERIFY(!preview->currentNode());
    QVERIFY(!playing(second));
    QCOMPARE(progress(second), 0.0);
    QVERIFY(!preview->playObject()->isProgressTimerActive());
    QThread::msleep(300);
    QVERIFY(m_server.loudestOnSink(300) < 100);
}

void TestAudioPreview::fileThatDoesNotOpenIsNotShownPlaying()
{
    QGMTMDataNode *good = addAudioNode(path("tone.wav"));
    QGMTMDataNode *missing = addAudioNode(path("missing.wav"));
    QGMTMPlayerManager *preview = QGMTMPlayerManager::instance();
    preview->playNode(good);
    QVERIFY(playing(good));
    preview->playNode(missing);
    QVERIFY(!playing(missing));
    QVERIFY(!playing(good));
    QVERIFY(!preview->currentNode());
    QVERIFY(!preview->playObject()->isProgressTimerActive());
    QVERIFY(!preview->playObject()->OnPlay());
}

void TestAudioPreview::deletedNodeIsLeftAlone()
{
    QGMTMDataNode *node = addAudioNode(path("tone.wav"));
    QGMTMPlayerManager *preview = QGMTMPlayerManager::instance();
    preview->playNode(node);
    QTRY_VERIFY_WITH_TIMEOUT(progress(node) > 1, 5000);
    m_manager->removeNode(node); // deletes it
    QVERIFY(!preview->currentNode());
    QTest::qWait(300); // progress keeps coming and reaches no node
    preview->pausePlay();
    preview->stopPlay();
}

void TestAudioPreview::playObjectWithoutPlayer()
{
    QGMTMBasePlayObject object;
    QVector<QPair<unsigned char *, int>> audio;
    connect(&object, &QGMTMBasePlayObject::emitAudioData, this,
            [&audio](unsigned char *data, int count) { audio.append({data, count}); });
    QCOMPARE(object.duration(), qint64(1));
    object.progressValueChange(0.5); // nothing to seek
    QVERIFY(!object.OnPlay());
    QVERIFY(!object.OnPause());
    QVERIFY(!object.OnStop());
    QCOMPARE(audio.count(), 0);
    PlayObjectInfo info;
    info.path = path("short.wav");
    object.setPlayInfo(info);
    QVERIFY(object.isOpen());
    // Stopping hands on "no sound" even though the sound is not handed on.
    QVERIFY(!object.audioDataMode());
    QVERIFY(object.OnStop());
    QCOMPARE(audio.count(), 1);
    QVERIFY(!audio.first().first);
    QCOMPARE(audio.first().second, 0);
    object.OnClose();
    QVERIFY(!object.player());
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
    TestAudioPreview test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_audio_preview.moc"
