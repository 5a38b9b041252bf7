// Saves and opens (on the reading thread, until the finish) generated projects of video clips with edited
// settings, keyframes and markers on 10 tracks, and prints how the times grow with the number of clips.
// Usage: project_bench [small count] [large count]
#include "tests/project/ProjectFixture.h"

#include "timeline/view/QTLBasePrivateCommonApi.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace projecttest;

namespace {

struct Times
{
    qint64 save = 0;
    qint64 open = 0;
    qint64 bytes = 0;
};

QGMTMIObjectData *video(const QString &path, int i)
{
    auto *d = new QGMTMVideoData;
    d->setFilePath(path);
    d->setName(QStringLiteral("clip %1").arg(i));
    d->setDuration(1000000);
    d->setSize(160, 120);
    return d;
}

// Best of three saves and three opens, in ms.
bool measure(int count, const QString &media, const QString &folder, Times &out)
{
    Editor source;
    const QList<QTrackItemChunk *> tracks = source.userTracks(10);
    for (int i = 0; i < count; ++i) {
        QMediaBlockChunk *clip = source.place(tracks.at(i % 10), video(media, i), qint64(i / 10) * S);
        if (!clip)
            return false;
        QVideoSettingData v;
        if (source.settings(clip) && source.settings(clip)->videoSetting(v, false)) {
            v.angle = i % 360;
            v.alpha = 128 + i % 100;
            source.settings(clip)->setVideoSetting(v, false);
        }
        auto *values = new QKeyframeDataController(new QKeyframeValueData);
        values->value()->opacity = i % 100;
        auto *keyframe = new QKeyframeChunk;
        keyframe->setStartTime(S / 2);
        keyframe->setMediaDataController(values);
        values->release();
        clip->keyframeController()->appendKeyframe(keyframe);
        QTimeSignInfo sign;
        sign.name = QStringLiteral("m%1").arg(i);
        sign.time = S / 4;
        clip->mediaSignController()->signList().push_back(new QTimeSignInfo(sign));
    }
    const QString path = QStringLiteral("%1/bench-%2.qvproj").arg(folder).arg(count);
    out.save = out.open = -1;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer clock;
        clock.start();
        if (!source.manager.save(path))
            return false;
        const qint64 saved = clock.elapsed();
        out.save = out.save < 0 ? saved : qMin(out.save, saved);
    }
    out.bytes = QFileInfo(path).size();
    for (int round = 0; round < 3; ++round) {
        Editor opened;
        QElapsedTimer clock;
        clock.start();
        bool ok = false;
        if (!opened.openToFinish(path, &ok) || !ok)
            return false;
        const qint64 took = clock.elapsed();
        if (opened.timeline->trackManager(false)->totalBlockCount() != count)
            return false;
        out.open = out.open < 0 ? took : qMin(out.open, took);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    librarytest::usePrivateHome();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vlEngineInit(0);
    QTLBasePrivateCommonApi::setSpeedRateEnabled(true);
    const int small = argc > 1 ? QString(argv[1]).toInt() : 1000;
    const int large = argc > 2 ? QString(argv[2]).toInt() : 5000;
    QTemporaryDir folder;
    const QString media = folder.filePath("clip.mp4");
    if (!samples::make(media, {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-c:v", "libx264",
                               "-pix_fmt", "yuv420p"})) {
        std::printf("no test media\n");
        return 1;
    }
    Times a, b;
    if (!measure(small, media, folder.path(), a) || !measure(large, media, folder.path(), b)) {
        std::printf("a project did not save or open completely\n");
        return 1;
    }
    std::printf("%6d clips: save %6lld ms, open %6lld ms, %lld bytes\n", small, a.save, a.open, a.bytes);
    std::printf("%6d clips: save %6lld ms, open %6lld ms, %lld bytes\n", large, b.save, b.open, b.bytes);
    const double expected = double(large) / small;
    std::printf("save ratio %.2f, open ratio %.2f (clips %.1f times as many)\n", double(b.save) / qMax<qint64>(1, a.save),
                double(b.open) / qMax<qint64>(1, a.open), expected);
    return 0;
}
