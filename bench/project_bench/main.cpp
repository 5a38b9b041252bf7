// Saves and opens generated projects of 1,000 and 5,000 clips on 10 tracks, the way the editor does: the save on
// the calling thread, the open on the project's reading thread until its finish, into a fresh editor. The clips
// are videos, sounds and pictures made from library resources over real files (made with the ffmpeg command),
// with keyframes, markers, speed changes, groups and edited settings on some of them. Prints the best of three
// runs of each and the 5k / 1k ratios.
// Usage: project_bench [small clips] [large clips] [tracks]

#include "tests/project/ProjectFixture.h"

#include "engine/QBaseMediaSettings.h"
#include "engine/QKeyframingMotions.h"
#include "engine/QMediaBlockCreator.h"
#include "engine/QTLPlayManager.h"
#include "engine/QTrackMediaDelegate.h"
#include "library/data/QGMTMMediaData.h"
#include "platform/vidloom/vidloom.h"
#include "project/QProjectFile.h"
#include "project/QProjectFileManager.h"
#include "project/QTrackBlockFile.h"
#include "project/QUIFileDelegate.h"
#include "timeline/edit/QTLSpeedRateEventFilter.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLBlockGroupManager.h"
#include "timeline/model/QTLMediaSignController.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTimeSignView.h"
#include "timeline/view/QTrackView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using projecttest::S;

struct Media
{
    QString video, audio, picture;
};

using projecttest::Editor;

// The play manager's own format, as the program starts with (the test editor sets a smaller one).
void useProgramFormat(Editor &editor)
{
    editor.play->setMediaFormatInfo(QMediaFormatInfo());
}

QGMTMIObjectData *resourceFor(int kind, const Media &media, int i)
{
    const QString name = QStringLiteral("Clip %1 – Straße").arg(i);
    if (kind == 0) {
        auto *d = new QGMTMVideoData;
        d->setFilePath(media.video);
        d->setName(name);
        d->setDuration(2 * S);
        d->setSize(160, 120);
        d->setAspectRatio(4, 3);
        return d;
    }
    if (kind == 1) {
        auto *d = new QGMTMAudioData;
        d->setFilePath(media.audio);
        d->setName(name);
        d->setDuration(2 * S);
        return d;
    }
    auto *d = new QGMTMPictureData;
    d->setFilePath(media.picture);
    d->setName(name);
    d->setDuration(2 * S);
    d->setSize(64, 48);
    return d;
}

// clips spread over tracks, each one after the other with a gap; every clip a little different.
int build(Editor &editor, int clips, int tracks, const Media &media)
{
    QList<QTrackItemChunk *> rows = editor.userTracks(tracks);
    QGMTLRecordingOff off(editor.timeline->undoManager());
    int made = 0;
    for (int i = 0; i < clips; ++i) {
        QTrackItemChunk *track = rows.at(i % tracks);
        const qint64 start = qint64(i / tracks) * 3 * S;
        QMediaBlockChunk *clip = editor.place(track, resourceFor(i % 3, media, i), start);
        if (!clip)
            continue;
        ++made;
        if (i % 4 == 0 && clip->keyframeController()) {
            for (qint64 t : {qint64(0), S / 2}) {
                auto *values = new QKeyframeDataController(new QKeyframeValueData);
                values->value()->xpos = double(i) / 7.0;
                values->value()->opacity = t ? 60 : 100;
                auto *keyframe = new QKeyframeChunk;
                keyframe->setStartTime(t);
                keyframe->setMediaDataController(values);
                values->release();
                clip->keyframeController()->appendKeyframe(keyframe);
            }
        }
        if (i % 5 == 0 && clip->mediaSignController()) {
            QTimeSignInfo sign;
            sign.name = QStringLiteral("Marke %1").arg(i);
            sign.time = S / 4;
            clip->mediaSignController()->signList().push_back(new QTimeSignInfo(sign));
        }
        if (i % 30 == 0)
            editor.timeline->trackView()->speedRateEventFilter()->initMediaSpeedData(clip, {{S / 4, S / 2}});
        if (i % 11 == 0)
            clip->setGroupIndex(i % 50);
        if (QBaseMediaSettings *settings = editor.delegate->mediaSettings(clip)) {
            QVideoSettingData v;
            if (i % 2 == 0 && settings->videoSetting(v, false)) {
                v.alpha = 100 + i % 100;
                v.xpos = double(i % 13) / 13.0;
                settings->setVideoSetting(v, false);
            }
        }
    }
    editor.timeline->blockGroupManager()->reloadGroupInfo();
    return made;
}

struct Times
{
    double save = 1e300, open = 1e300;
    qint64 bytes = 0;
    int clips = 0, opened = 0;
};

Times measure(int clips, int tracks, const Media &media, const QString &folder)
{
    Times best;
    const QString path = folder + QStringLiteral("/bench-%1.qvproj").arg(clips);
    Editor source;
    useProgramFormat(source);
    best.clips = build(source, clips, tracks, media);
    for (int run = 0; run < 3; ++run) {
        // One editor at a time owns the process's project context, as in the program.
        source.project.setContext(source.timeline.get(), nullptr, source.play.get());
        QElapsedTimer clock;
        clock.start();
        if (!source.manager.save(path)) {
            std::fprintf(stderr, "save failed\n");
            return best;
        }
        best.save = std::min(best.save, clock.nsecsElapsed() / 1e6);
        best.bytes = QFileInfo(path).size();

        Editor opened;
        useProgramFormat(opened);
        opened.manager.setFilePath(path);
        QEventLoop loop;
        QObject::connect(&opened.manager, &QProjectFileManager::emitRestoreFinish, &loop, &QEventLoop::quit);
        clock.restart();
        if (!opened.manager.open()) {
            std::fprintf(stderr, "open refused\n");
            return best;
        }
        loop.exec();
        best.open = std::min(best.open, clock.nsecsElapsed() / 1e6);
        if (!opened.manager.lastReadSucceeded())
            std::fprintf(stderr, "open failed: %s\n", qPrintable(opened.manager.lastReadError()));
        best.opened = opened.timeline->trackManager(false)->totalBlockCount();
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int small = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int large = argc > 2 ? std::atoi(argv[2]) : 5000;
    const int tracks = argc > 3 ? std::atoi(argv[3]) : 10;
    vlEngineInit(0);

    QTemporaryDir dir;
    Media media{dir.filePath("clip.mp4"), dir.filePath("tone.wav"), dir.filePath("still.png")};
    if (!samples::make(media.video, {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi",
                                     "-i", "sine=duration=2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                     "-shortest"})
        || !samples::make(media.audio, {"-f", "lavfi", "-i", "sine=frequency=440:duration=2"})
        || !samples::make(media.picture, {"-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1"})) {
        std::fprintf(stderr, "ffmpeg could not make the media\n");
        return 1;
    }

    std::printf("%8s %8s %10s %10s %10s\n", "clips", "opened", "bytes", "save ms", "open ms");
    const Times a = measure(small, tracks, media, dir.path());
    std::printf("%8d %8d %10lld %10.1f %10.1f\n", a.clips, a.opened, a.bytes, a.save, a.open);
    const Times b = measure(large, tracks, media, dir.path());
    std::printf("%8d %8d %10lld %10.1f %10.1f\n", b.clips, b.opened, b.bytes, b.save, b.open);
    const double clipRatio = double(b.clips) / std::max(1, a.clips);
    std::printf("ratio %d / %d clips (%.1fx): save %.2f, open %.2f\n", large, small, clipRatio, b.save / a.save,
                b.open / a.open);
    return a.clips == small && b.clips == large && a.opened == a.clips && b.opened == b.clips ? 0 : 1;
}
