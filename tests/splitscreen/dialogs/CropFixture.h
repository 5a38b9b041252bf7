// A real file player on an anamorphic clip made by the ffmpeg command, for the crop tests.
#pragma once

#include "platform/vidloom/vidloom.h"
#include "tests/vidloom/MediaSamples.h"

#include <QTemporaryDir>
#include <QtTest>

namespace cropfixture {

// 720 x 576 coded, sample aspect 16:15, so it shows at 768 x 576 (4:3); the coded aspect is 1.25.
inline QString makeAnamorphic(const QTemporaryDir &dir)
{
    const QString path = dir.filePath("anamorphic.mp4");
    if (!samples::make(path, {"-f", "lavfi", "-i", "testsrc=size=720x576:rate=25", "-t", "1", "-vf", "setsar=16/15",
                              "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "ultrafast"}))
        return QString();
    return path;
}

// A file player with the media open, or null.
inline vl_handle openPlayer(const QString &path)
{
    vl_handle player = vlPlayerCreate(VL_PLAYER_FILE);
    vl_handle stream = vlStreamOpenFile(path.toUtf8().constData(), 0);
    if (!player || !stream) {
        if (stream)
            vlStreamRelease(stream);
        if (player)
            vlPlayerRelease(player);
        return nullptr;
    }
    const int ok = vlPlayerOpenStream(player, stream, 0, 0, nullptr, 0);
    vlStreamRelease(stream);
    if (!ok) {
        vlPlayerRelease(player);
        return nullptr;
    }
    return player;
}

} // namespace cropfixture
