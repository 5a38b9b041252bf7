// Attribute undo machinery on a real timeline: the program's undo context, finding a clip again by
// its track row and start, the reverse command through a real undo stack, and the counted holder of
// a clip's settings.
#include "attributes/QBaseUndoCommands.h"
#include "attributes/QAttributeModuleWgt.h"
#include "attributes/QMediaDataChanger.h"
#include "attributes/QTMMediaDataController.h"
#include "attributes/QTransformUndoCommans.h"
#include "attributes/QUndoManager.h"
#include "engine/QMediaSettingClasses.h"
#include "tests/engine/TimelineFixture.h"
#include "timeline/view/QTrackView.h"

#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

namespace {

constexpr qint64 kSecond = 1000000;

class CountedImageSetting : public QTLImageSetting
{
public:
    CountedImageSetting() { ++alive; }
    ~CountedImageSetting() override { --alive; }
    static int alive;
};
int CountedImageSetting::alive = 0;

// A module whose controller is the transform controller.
class TransformModule : public QAttributeModuleWgt
{
protected:
    QBaseMediaInfoController *createController() override { return new QTransformController(this); }
};

// A module without a controller.
class BareModule : public QAttributeModuleWgt
{
};

int alphaOf(QMediaBlockChunk *clip)
{
    QVideoSettingData v;
    return clip && clip->mediaSettings() && clip->mediaSettings()->videoSetting(v) ? v.alpha : -1;
}

} // namespace

class TestUndoCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void undoContextIsOneRecord();
    void clipsAreFoundByRowAndStart();
    void reverseCommandThroughTheStack();
    void settingsHolderClonesAndOwns();
    void attributeCommandFindsItsClipAgain();

private:
    QTemporaryDir m_dir;
    QString m_clipPath;
};

void TestUndoCommands::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    registerMediaInfoType();
    m_clipPath = m_dir.filePath("clip.mp4");
    QVERIFY(samples::make(m_clipPath, {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=2", "-f", "lavfi", "-i",
                                       "sine=frequency=440:sample_rate=48000:duration=2", "-shortest", "-pix_fmt",
                                       "yuv420p"}));
}

void TestUndoCommands::undoContextIsOneRecord()
{
    UndoContext *context = undoContext();
    QVERIFY(context);
    QCOMPARE(undoContext(), context);
    QCOMPARE(context->undoManager, nullptr);
    QCOMPARE(context->timeline, nullptr);
    QUndoManager manager;
    context->undoManager = &manager;
    QCOMPARE(undoContext()->undoManager, &manager);
    context->undoManager = nullptr;
    QVERIFY(currentMSecsSinceEpoch() > 1600000000000LL);
}

void TestUndoCommands::clipsAreFoundByRowAndStart()
{
    TimelineFixture f(64, 48);
    QGMTimeLineWgt *timeline = f.timeline.get();
    QTrackItemChunk *first = f.addTrack();
    QTrackItemChunk *second = f.addTrack();
    QMediaBlockChunk *a = f.addVideo(first, m_clipPath, 0, kSecond, 0, 2 * kSecond);
    QMediaBlockChunk *b = f.addVideo(second, m_clipPath, kSecond, kSecond, 0, 2 * kSecond);
    const int rowA = QBaseUndoCommands::trackRowOf(timeline, a);
    const int rowB = QBaseUndoCommands::trackRowOf(timeline, b);
    QVERIFY(rowA >= 0 && rowB >= 0 && rowA != rowB);
    QCOMPARE(QBaseUndoCommands::findMediaChunk(timeline, rowA, 0), a);
    QCOMPARE(QBaseUndoCommands::findMediaChunk(timeline, rowB, kSecond), b);
    QCOMPARE(QBaseUndoCommands::findMediaChunk(timeline, rowA, kSecond), nullptr);
    QCOMPARE(QBaseUndoCommands::findMediaChunk(timeline, 99, 0), nullptr);
    QCOMPARE(QBaseUndoCommands::findMediaChunk(timeline, -1, 0), nullptr);
    QCOMPARE(QBaseUndoCommands::findMediaChunk(nullptr, rowA, 0), nullptr);
    QMediaBlockChunk loose;
    QCOMPARE(QBaseUndoCommands::trackRowOf(timeline, &loose), -1);

    // A clip rebuilt at the same row and start is the one found afterwards.
    f.tracks->removeBlockChunk(first, a, true); // detaches only
    f.delegate->removeMediaSettings(a);
    delete a;
    QCOMPARE(QBaseUndoCommands::findMediaChunk(timeline, rowA, 0), nullptr);
    QMediaBlockChunk *again = f.addVideo(first, m_clipPath, 0, kSecond, 0, 2 * kSecond);
    QCOMPARE(QBaseUndoCommands::findMediaChunk(timeline, rowA, 0), again);
}

void TestUndoCommands::reverseCommandThroughTheStack()
{
    TimelineFixture f(64, 48);
    QTrackItemChunk *track = f.addTrack();
    QMediaBlockChunk *clip = f.addVideo(track, m_clipPath, 0, kSecond, 500000, 2 * kSecond);
    QBaseMediaSettings *settings = clip->mediaSettings();
    QVERIFY(settings);
    QVideoSettingData v;
    QAudioSettingData a;
    QVERIFY(settings->videoSetting(v));
    const bool hasSound = settings->audioSetting(a);
    const qint64 trimLeft = clip->trimLeft(), trimRight = clip->trimRight();

    QUndoStack stack;
    stack.push(new QMediaReverseCommands(f.manager.get(), f.timeline.get(), clip, true));
    // The push's redo changes nothing: the caller reversed the clip before recording.
    settings->videoSetting(v);
    QVERIFY(!v.bReverse);
    QVERIFY(!clip->getBool(GMTL_MEDIA_REVERSE_KEY));

    stack.undo();
    settings->videoSetting(v);
    QVERIFY(!v.bReverse);
    stack.redo();
    settings->videoSetting(v);
    QVERIFY(v.bReverse);
    if (hasSound) {
        settings->audioSetting(a);
        QVERIFY(a.bReverse);
    }
    QVERIFY(clip->getBool(GMTL_MEDIA_REVERSE_KEY));
    QCOMPARE(clip->trimLeft(), trimRight); // the track view turned the clip's window round
    stack.undo();
    settings->videoSetting(v);
    QVERIFY(!v.bReverse);
    QVERIFY(!clip->getBool(GMTL_MEDIA_REVERSE_KEY));
    QCOMPARE(clip->trimLeft(), trimLeft);

    // Once the clip moved in time the command finds nothing and changes nothing.
    clip->setStartTime(kSecond);
    stack.redo();
    settings->videoSetting(v);
    QVERIFY(!v.bReverse);
    QVERIFY(!clip->getBool(GMTL_MEDIA_REVERSE_KEY));
}

void TestUndoCommands::settingsHolderClonesAndOwns()
{
    {
        auto *settings = new CountedImageSetting;
        QVideoSettingData live, defaults;
        live.alpha = 40;
        live.source_path = "a.png";
        defaults.alpha = 200;
        settings->setVideoSetting(live, false);
        settings->setVideoSetting(defaults, true);
        settings->setCanvasSize(320, 240);
        auto *holder = new QTMMediaDataController(settings);
        QCOMPARE(holder->data(), static_cast<void *>(settings));
        QCOMPARE(holder->referenceCount(), 1);

        QBaseMediaDataController *copy = holder->clone();
        QVERIFY(copy);
        auto *copied = static_cast<QBaseMediaSettings *>(copy->data());
        QVERIFY(copied && copied != settings);
        QCOMPARE(copied->kind(), 3);
        QVideoSettingData v;
        QVERIFY(copied->videoSetting(v, false));
        QCOMPARE(v.alpha, 40);
        QCOMPARE(v.source_path, QString("a.png"));
        QVERIFY(copied->videoSetting(v, true));
        QCOMPARE(v.alpha, 200);
        int w = 0, h = 0;
        copied->canvasSize(w, h);
        QCOMPARE(QSize(w, h), QSize(320, 240));
        // The copy is independent of the original.
        v.alpha = 1;
        copied->setVideoSetting(v, false);
        settings->videoSetting(v, false);
        QCOMPARE(v.alpha, 40);
        copy->release();

        holder->retain();
        holder->release();
        QCOMPARE(CountedImageSetting::alive, 1);
        holder->release(); // the last reference deletes the settings with the holder
        QCOMPARE(CountedImageSetting::alive, 0);
    }
    QTMMediaDataController empty(nullptr);
    QCOMPARE(empty.clone(), nullptr);
}

void TestUndoCommands::attributeCommandFindsItsClipAgain()
{
    TimelineFixture f(64, 48);
    QTrackItemChunk *track = f.addTrack();
    QMediaBlockChunk *clip = f.addVideo(track, m_clipPath, kSecond, kSecond, 0, 2 * kSecond);
    QUndoStack stack;
    QUndoManager manager;
    manager.setUndoStack(&stack);
    manager.setUndoRecording(true);
    undoContext()->timeline = f.timeline.get();
    undoContext()->undoManager = &manager;
    QMediaDataChanger changer;
    TransformModule module;
    module.setDataChanger(&changer); // as the editor does: pages first, then the selection
    changer.setEditBlock(clip);
    auto *controller = qobject_cast<QTransformController *>(module.controller());
    QVERIFY(controller);

    // An edit made, then recorded: the push changes nothing more.
    const int oldAlpha = alphaOf(clip);
    const QTransformValueData before = controller->currentData();
    controller->setAplha(50);
    const QTransformValueData after = controller->currentData();
    const int newAlpha = alphaOf(clip);
    QVERIFY(newAlpha != oldAlpha);
    auto *command = new QTransformUndoCommans(&module, before, after);
    QCOMPARE(command->text(), QString("Transform Undo Commans"));
    QCOMPARE(command->editBlock(), clip);
    QCOMPARE(command->startTime(), kSecond);
    stack.push(command);
    QCOMPARE(alphaOf(clip), newAlpha);

    // Undo and redo apply whole value sets, push no command, and leave recording as it was.
    stack.undo();
    QCOMPARE(alphaOf(clip), oldAlpha);
    QCOMPARE(controller->currentData().opacity, before.opacity);
    QCOMPARE(stack.count(), 1);
    QVERIFY(manager.isUndoRecording());
    stack.redo();
    QCOMPARE(alphaOf(clip), newAlpha);

    // The clip rebuilt at the same row and start is the one undo changes.
    f.tracks->removeBlockChunk(track, clip, true);
    f.delegate->removeMediaSettings(clip);
    delete clip;
    QMediaBlockChunk *rebuilt = f.addVideo(track, m_clipPath, kSecond, kSecond, 0, 2 * kSecond);
    QVideoSettingData v;
    rebuilt->mediaSettings()->videoSetting(v);
    v.alpha = newAlpha;
    rebuilt->mediaSettings()->setVideoSetting(v);
    changer.setEditBlock(rebuilt);
    stack.undo();
    QCOMPARE(alphaOf(rebuilt), oldAlpha);

    // Moved in time, the clip is no longer the command's: redo changes nothing.
    rebuilt->setStartTime(0);
    stack.redo();
    QCOMPARE(alphaOf(rebuilt), oldAlpha);

    // Without a controller or a timeline nothing happens.
    BareModule bare;
    bare.setDataChanger(&changer);
    QTransformUndoCommans orphan(&bare, before, after);
    orphan.redo();
    orphan.redo();
    orphan.undo();
    QCOMPARE(alphaOf(rebuilt), oldAlpha);
    undoContext()->timeline = nullptr;
    rebuilt->setStartTime(kSecond);
    stack.redo();
    QCOMPARE(alphaOf(rebuilt), oldAlpha);
    undoContext()->undoManager = nullptr;
}

QTEST_MAIN(TestUndoCommands)
#include "tst_undo_commands.moc"
