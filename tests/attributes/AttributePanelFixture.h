// Clips of every kind on a real timeline whose play manager mirrors them into the engine's preview
// composition, a settings subject wired as the work area wires it, and the undo context.
#pragma once

#include "attributes/QMediaGeometryController.h"
#include "attributes/QUndoManager.h"
#include "engine/records/QBaseMediaInfo.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/QMediaObservers.h"
#include "tests/engine/TimelineFixture.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "timeline/model/QTLMotionController.h"

#include <QTemporaryDir>
#include <QUndoStack>

#include <memory>

// Records which change hooks a view other than the attribute panel (the canvas, say) received.
struct RecordingObserver : QMediaSettingObserver
{
    QStringList calls;
    void update() override { calls << QStringLiteral("update"); }
    void geometryChanged() override { calls << QStringLiteral("geometry"); }
    void rotateChanged() override { calls << QStringLiteral("rotate"); }
    void textGeometryChanged() override { calls << QStringLiteral("textGeometry"); }
    void mirrorFlipChanged() override { calls << QStringLiteral("flip"); }
    void textContentChanged() override { calls << QStringLiteral("textContent"); }
    void keyframeGeometryChanged() override { calls << QStringLiteral("keyframeGeometry"); }
};

struct AttributePanelFixture
{
    static constexpr qint64 kSecond = 1000000;
    static constexpr int kCanvasW = 160;
    static constexpr int kCanvasH = 120;

    TimelineFixture timeline{kCanvasW, kCanvasH};
    QMediaSettingsSubject subject;
    RecordingObserver canvas;
    QUndoStack stack;
    QUndoManager undoManager;

    AttributePanelFixture()
    {
        // As the work area: the clips' settings place them through the geometry controller.
        timeline.delegate->setGeometryConverter(QMediaGeometryController::instance());
        subject.setTrackMediaDelegate(timeline.delegate);
        subject.attach(&canvas);
        canvas.setSubject(&subject);
        undoManager.setUndoStack(&stack);
        undoContext()->undoManager = &undoManager;
        undoContext()->timeline = timeline.timeline.get();
        QMediaGeometryController::instance()->setPlayManager(timeline.manager.get());
    }

    ~AttributePanelFixture()
    {
        stack.clear();
        undoContext()->undoManager = nullptr;
        undoContext()->timeline = nullptr;
        QMediaGeometryController::instance()->setPlayManager(nullptr);
    }

    void attach(QMediaSettingObserver *observer)
    {
        subject.attach(observer);
        observer->setSubject(&subject);
    }

    // A clip of a settings kind (1 video, 2 sound, 3 picture, 4 text, 12 filter picture, 13 tool media, 15
    // combined) placed on the track.
    QMediaBlockChunk *addClip(QTrackItemChunk *track, int kind, int mediaType, qint64 start,
                              const QString &source = QString(), bool withSound = false, double w = 1.0,
                              double h = 1.0, double baseW = 0, double baseH = 0)
    {
        QBaseMediaInfo info;
        info.mType = kind;
        info.mHasVideo = kind != 2 && kind != 4;
        info.mHasAudio = withSound || kind == 2;
        info.mSourcePath = source.toUtf8();
        if (kind == 4) {
            info.mText = "Hello";
        } else if (kind != 2) {
            QVideoSettingData v;
            v.source_path = source;
            v.width = w;
            v.height = h;
            v.extra[0] = baseW; // the content's pixel size
            v.extra[1] = baseH;
            info.setVideoData(v);
        }
        if (info.mHasAudio) {
            QAudioSettingData a;
            a.source_path = source;
            info.setAudioData(a);
        }
        QMediaBlockChunk *clip = TimelineFixture::makeClip(info, mediaType, start, 2 * kSecond, 0, 2 * kSecond);
        clip->setHasVideo(info.mHasVideo);
        clip->setHasAudio(info.mHasAudio);
        timeline.tracks->addBlockChunk(track, clip);
        return clip;
    }

    static void addMotion(QMediaBlockChunk *clip, bool shownFlag)
    {
        auto *motion = new QMotionBlockChunk;
        motion->setHidden(shownFlag);
        clip->motionController()->appendMotion(motion);
    }

    QVideoSettingData video(QMediaBlockChunk *clip, bool defaults = false) const
    {
        QVideoSettingData v;
        clip->mediaSettings()->videoSetting(v, defaults);
        return v;
    }
};
