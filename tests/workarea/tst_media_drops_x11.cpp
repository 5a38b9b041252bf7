// Real drags under Xvfb onto the work area's track view and preview canvas: a drag of this process with a live
// token of the drag registry adds its video (on the canvas centred at the drop point), while a forged token of
// this process and a drag that another program offers under the clip type add nothing.

#include "editor/common/SettingsStore.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/QTrackMediaDelegate.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/views/QGMTMBaseViewWidget.h"
#include "player/QGMGOGestureWidget.h"
#include "player/QGestureEditWindow.h"
#include "player/gesture/QGestureSubject.h"
#include "player/preview/QPlayAreaWgt.h"
#include "player/preview/QTLPlayWidget.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMDragTokenRegistry.h"

#include "tests/workarea/WorkAreaFixture.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoCommand>
#include <QtTest>

#include <functional>
#include <memory>

#include "tests/library/views/ForeignDragSource.h"
#include "tests/recorder/common/X11TestDisplay.h"
#include "tests/recorder/panels/XTestPointer.h"
#include "tests/support/TestProcess.h"

namespace {

const QString kBlockType = QStringLiteral("image/x-timeLine-block");

} // namespace

class TestMediaDrops : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_video;
    std::unique_ptr<QGMTMVideoInfo> m_resource;
    std::unique_ptr<XTestPointer> m_pointer;
    std::unique_ptr<WorkAreaFixture> f;

    QWidget *canvas() const
    {
        auto *window = qobject_cast<QGestureEditWindow *>(f->work->gestureWindow());
        return window ? window->gestureWidget() : nullptr;
    }

    QPoint targetPoint(int target, double fx, double fy) const
    {
        if (target == 0) {
            QWidget *viewport = f->work->timeline()->trackView()->viewport();
            return viewport->mapToGlobal(QPoint(viewport->width() / 2, 12));
        }
        QWidget *c = canvas();
        return c->mapToGlobal(QPoint(int(fx * c->width()), int(fy * c->height())));
    }

    // Moves over the target until it has seen the drag enter (a machine under load answers late), then lets go.
    void overTargetAndRelease(const QPoint &to, const int &entered, const QPoint &via = QPoint())
    {
        if (!via.isNull()) {
            // Over this point first until the target has seen the drag, then on to the drop point.
            m_pointer->dragTo(QCursor::pos(), via, 5);
            QElapsedTimer waited;
            waited.start();
            for (int nudge = 0; !entered && waited.elapsed() < 10000; nudge ^= 1)
                m_pointer->moveTo(via + QPoint(nudge, 0));
            m_pointer->dragTo(via, to, 8);
        }
        m_pointer->dragTo(QCursor::pos(), to + QPoint(-30, -10), 5);
        m_pointer->dragTo(to + QPoint(-30, -10), to, 5);
        QElapsedTimer waited;
        waited.start();
        for (int nudge = 0; !entered && waited.elapsed() < 10000; nudge ^= 1)
            m_pointer->moveTo(to + QPoint(nudge, 0));
        m_pointer->moveTo(to);
        QTest::qWait(200);
        m_pointer->release();
    }

    // Presses at from, moves until the drag runs, then onto the target; false when no drag started.
    bool drag(const QPoint &from, const QPoint &to, const std::function<bool()> &running, const int &entered,
              const QPoint &via = QPoint())
    {
        bool started = false;
        QTimer poll;
        poll.setInterval(20);
        QElapsedTimer since;
        since.start();
        connect(&poll, &QTimer::timeout, this, [&] {
            if (started)
                return;
            if (!running()) {
                if (since.elapsed() > 3000) {
                    poll.stop();
                    m_pointer->release();
                }
                return;
            }
            started = true;
            poll.stop();
            overTargetAndRelease(to, entered, via);
        });
        poll.start();
        m_pointer->moveTo(from);
        m_pointer->press();
        m_pointer->dragTo(from, from + QPoint(0, 25), 6);
        QTest::qWait(300);
        if (!started)
            m_pointer->release();
        QTest::qWait(150);
        return started;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The resolution prompt that ends a road is not the subject here.
        QVERIFY(writeSetting(QStringLiteral("REMIND_ITEM"), QStringLiteral("isAskResolution"), QStringLiteral("N")));
        m_pointer = std::make_unique<XTestPointer>();
        QVERIFY(m_pointer->isOpen());
        m_video = m_dir.filePath("clip.mp4");
        QVERIFY(samples::make(m_video, {"-f", "lavfi", "-i", "testsrc=s=160x90:d=2:r=25", "-c:v", "mpeg4"}));
        m_resource = std::make_unique<QGMTMVideoInfo>();
        m_resource->filePath = m_video;
        m_resource->setTitle(QFileInfo(m_video).fileName());
        m_resource->width = 160;
        m_resource->height = 90;
        m_resource->onlyVideo = true;
        m_resource->setDuration(2000000);
    }

    void init()
    {
        f = std::make_unique<WorkAreaFixture>();
        f->work->bindGesture();
        f->work->move(0, 0);
        QVERIFY(QTest::qWaitForWindowExposed(f->work.get()));
        // Without the panels' layout the preview and the timeline are placed by hand; the overlay follows the player.
        f->work->playArea()->setGeometry(300, 0, 640, 400);
        f->work->timeline()->setGeometry(0, 420, 1200, 380);
        QVERIFY(canvas());
        // The window manager places the work area after it was shown; the overlay, a window of its own, is put
        // over the player again until it sits there.
        const auto canvasRect = [this] { return QRect(canvas()->mapToGlobal(QPoint(0, 0)), canvas()->size()); };
        QTRY_VERIFY([&] {
            f->work->updatePlayerGestureOperatingPos();
            f->work->gestureWindow()->show();
            QTest::qWait(100);
            const QRect player(f->work->playWidget()->mapToGlobal(QPoint(0, 0)), f->work->playWidget()->size());
            return canvas()->isVisible() && canvas()->width() > 100 && player.contains(canvasRect().center());
        }());
    }

    void cleanup() { f.reset(); }

    void drops_data()
    {
        QTest::addColumn<int>("source"); // 0 this process, live token; 1 this process, forged token; 2 other program
        QTest::addColumn<int>("target"); // 0 track view, 1 preview canvas
        QTest::addColumn<double>("fx");  // canvas fractions of the drop point
        QTest::addColumn<double>("fy");
        QTest::addColumn<int>("clips");
        QTest::addColumn<bool>("editOpen"); // a selected clip is there and an edit is still open
        QTest::newRow("live token onto the track view") << 0 << 0 << 0.0 << 0.0 << 1 << false;
        QTest::newRow("live token onto the canvas centre") << 0 << 1 << 0.5 << 0.5 << 1 << false;
        QTest::newRow("live token off the centre") << 0 << 1 << 0.75 << 0.25 << 1 << false;
        QTest::newRow("live token onto the canvas, edit open") << 0 << 1 << 0.75 << 0.25 << 0 << true;
        QTest::newRow("forged token onto the track view") << 1 << 0 << 0.0 << 0.0 << 0 << false;
        QTest::newRow("forged token onto the canvas") << 1 << 1 << 0.5 << 0.5 << 0 << false;
        QTest::newRow("other program onto the track view") << 2 << 0 << 0.0 << 0.0 << 0 << false;
        QTest::newRow("other program onto the canvas") << 2 << 1 << 0.5 << 0.5 << 0 << false;
    }

    void drops()
    {
        QFETCH(int, source);
        QFETCH(int, target);
        QFETCH(double, fx);
        QFETCH(double, fy);
        QFETCH(int, clips);
        QFETCH(bool, editOpen);
        // The timeline refuses the add: the clip the user had selected must not move to the drop point.
        QMediaBlockChunk *selected = nullptr;
        std::unique_ptr<QUndoCommand> open;
        if (editOpen) {
            selected = f->addClip(f->addTrack(), 1, TLMediaVideo, 0, 2 * kSecond, m_video);
            selected->setCheckState(2);
            f->updateDuration();
            open = std::make_unique<QUndoCommand>();
            f->work->timeline()->trackView()->undoManager()->setParentCommand(open.get());
        }
        QGMDragToken live(QVariant::fromValue(QGMTMResourceList{m_resource.get()}));
        const QPoint to = targetPoint(target, fx, fy);
        QTrackManager *tracks = f->tracks();
        // The target has seen the drag: a refusal below is the target's answer, not a drag that never arrived.
        int entered = 0;
        // The counting relay ends with this row: a later row's drag must not count into a finished call's locals.
        QObject relay;
        if (target == 0)
            connect(f->work->timeline()->trackView(), &QTrackView::emitDragEnter, &relay, [&] { ++entered; });
        else
            connect(QGestureSubject::instance(), &QBaseGestureSubject::emitGestureDragEnterEvent, &relay,
                    [&] { ++entered; });

        if (source < 2) {
            ForeignDragSource local(kBlockType,
                                    QGMDragTokenRegistry::encode(source == 0 ? live.token() : live.token() ^ 0x77ULL),
                                    Qt::CopyAction | Qt::MoveAction);
            local.setGeometry(1400, 80, 120, 120);
            local.show();
            QVERIFY(QTest::qWaitForWindowExposed(&local));
            QVERIFY(drag(local.mapToGlobal(QPoint(60, 60)), to, [&] { return local.dragging; }, entered));
            if (!clips && !editOpen)
                QCOMPARE(local.result, Qt::IgnoreAction);
        } else {
            // Another program offers the clip type with eight bytes that are a live token here.
            QProcess other;
            other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            other.start(QCoreApplication::applicationFilePath(),
                        {"--foreign-drag", kBlockType, QString::fromLatin1(QGMDragTokenRegistry::encode(live.token()).toHex()),
                         "1400", "300"});
            QVERIFY(other.waitForStarted(10000));
            QTRY_VERIFY_WITH_TIMEOUT(other.canReadLine() || other.waitForReadyRead(100), 15000);
            const QList<QByteArray> ready = other.readLine().trimmed().split(' ');
            QCOMPARE(ready.value(0), QByteArray("ready"));
            const QPoint from(ready.value(1).toInt(), ready.value(2).toInt());
            m_pointer->moveTo(from);
            m_pointer->press();
            m_pointer->dragTo(from, from + QPoint(0, 25), 6);
            overTargetAndRelease(to, entered);
            QVERIFY(waitForProcessEnd(other, 15000));
            QCOMPARE(other.readAll().trimmed(), QByteArray("dropped 0"));
        }
        QVERIFY(entered > 0);
        if (editOpen) {
            f->work->timeline()->trackView()->undoManager()->setParentCommand(nullptr);
            QCOMPARE(tracks->totalBlockCount(), 1);
            QVideoSettingData video;
            QVERIFY(f->work->mediaDelegate()->mediaSettings(selected)->videoSetting(video));
            QCOMPARE(video.xpos, 0.0);
            QCOMPARE(video.ypos, 0.0);
            return;
        }
        QTRY_COMPARE(tracks->totalBlockCount(), clips);
        QVERIFY(f->work->isVisible());
        if (!clips)
            return;
        QList<QMediaBlockChunk *> added;
        tracks->selectedBlocks(added);
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first()->mediaType(), 1);
        if (target != 1)
            return;
        // The clip's centre lies at the drop point: its position is the point's offset from the canvas centre.
        QBaseMediaSettings *settings = f->work->mediaDelegate()->mediaSettings(added.first());
        QVERIFY(settings);
        QVideoSettingData video;
        QVERIFY(settings->videoSetting(video));
        const double pixelX = 1.0 / canvas()->width(), pixelY = 1.0 / canvas()->height();
        QVERIFY2(qAbs(video.xpos - (fx - 0.5)) <= 2 * pixelX, qPrintable(QString::number(video.xpos)));
        QVERIFY2(qAbs(video.ypos - (fy - 0.5)) <= 2 * pixelY, qPrintable(QString::number(video.ypos)));
        // The picture shows under the handles, also where no compositing manager makes the overlay see-through.
        QImage screen;
        const auto litAroundDrop = [&] {
            screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            int lit = 0;
            for (int dy = -10; dy < 10; ++dy)
                for (int dx = -10; dx < 10; ++dx) {
                    const QColor c = screen.pixelColor(to + QPoint(dx, dy));
                    lit += c.red() + c.green() + c.blue() > 60;
                }
            return lit;
        };
        QTRY_VERIFY_WITH_TIMEOUT(litAroundDrop() > 300, 10000);
        screen.save(QDir(QStringLiteral(CB_BINARY_DIR)).filePath(QStringLiteral("media_drop_canvas_%1.png").arg(int(fx * 100))));
    }

    // Dropped below the last track the clip gets a track of its own; the clips of the track the pointer was not
    // over stay where they were.
    void dropBelowTheLastTrack()
    {
        QTrackView *view = f->work->timeline()->trackView();
        QTrackManager *tracks = f->tracks();
        // The user's track shown lowest, with a clip at the start.
        QTrackItemChunk *lowest = nullptr;
        for (int row = view->model()->rowCount() - 1; row >= 0 && !lowest; --row) {
            QTrackItemChunk *track = view->trackOfRow(row);
            if (track && !track->isEmptyTrack() && !track->isReverseTrack())
                lowest = track;
        }
        QVERIFY(lowest);
        QMediaBlockChunk *kept = f->addClip(lowest, 1, TLMediaVideo, 0, 2 * kSecond, m_video);
        f->updateDuration();
        const QRect last = view->visualRect(view->model()->index(view->model()->rowCount() - 1, 0));
        const QPoint below(60, last.bottom() + 20);
        QVERIFY(below.y() < view->viewport()->height() - 20);
        const QPoint to = view->viewport()->mapToGlobal(below);
        const int tracksBefore = tracks->trackCount();

        int entered = 0;
        connect(view, &QTrackView::emitDragEnter, this, [&] { ++entered; });
        QGMDragToken live(QVariant::fromValue(QGMTMResourceList{m_resource.get()}));
        ForeignDragSource source(kBlockType, QGMDragTokenRegistry::encode(live.token()), Qt::CopyAction | Qt::MoveAction);
        source.setGeometry(1400, 80, 120, 120);
        source.show();
        QVERIFY(QTest::qWaitForWindowExposed(&source));
        // The drag comes in over the lowest track and is let go below it.
        const QRect lowestRow = view->visualRect(view->model()->index(f->work->timeline()->rowOfTrack(lowest), 0));
        const QPoint over = view->viewport()->mapToGlobal(QPoint(400, lowestRow.center().y()));
        QVERIFY(drag(source.mapToGlobal(QPoint(60, 60)), to, [&] { return source.dragging; }, entered, over));
        QTRY_COMPARE(tracks->totalBlockCount(), 2);

        QCOMPARE(kept->ownerTrack(), lowest);
        QCOMPARE(kept->startTime(), qint64(0));
        QCOMPARE(lowest->childCount(), 1);
        QList<QMediaBlockChunk *> added;
        tracks->selectedBlocks(added);
        QCOMPARE(added.size(), 1);
        QVERIFY(added.first()->ownerTrack() && added.first()->ownerTrack() != lowest);
        QCOMPARE(added.first()->ownerTrack()->childCount(), 1);
        QCOMPARE(tracks->trackCount(), tracksBefore + 1);
    }
};

int main(int argc, char **argv)
{
    if (argc >= 6 && qstrcmp(argv[1], "--foreign-drag") == 0)
        return runForeignDragSource(argc, argv, Qt::CopyAction | Qt::MoveAction);
    QTemporaryDir home;
    for (const char *sub : {"data", "config", "cache", "runtime"})
        QDir().mkpath(home.path() + "/" + sub);
    QFile::setPermissions(home.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home.path() + "/runtime").toUtf8());
    X11TestDisplay display;
    if (!display.start(true, "1600x1000x24")) {
        qWarning("cannot start Xvfb with openbox");
        return 1;
    }
    QApplication app(argc, argv);
    TestMediaDrops test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_media_drops_x11.moc"
