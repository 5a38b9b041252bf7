#pragma once

// What the recording-session tests and their child recorder share: a private home for the recorder's files,
// the installed resources, the engine, the fake camera service as the only camera service, and ffprobe's view
// of a packed recording's payload.

#include "FakeCameraHub.h"

#include "../../settings/RecorderTestHome.h"

#include "platform/vidloom/vidloom.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/devices/CameraInfo.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderSettings.h"

#include <QCameraInfo>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QProcess>
#include <QString>

namespace session {

// Home, resources, engine and camera service; the hub of the fake service, or null when it did not load.
// pluginFolder receives a link to the system's image formats (JPG thumbnails) beside the fake service.
inline IFakeCameraHub *setUp(const QString &home, const QString &pluginFolder)
{
    useTestHome(home);
    setRecorderResDir(QStringLiteral(CB_INSTALL_DIR "/recorder_res"));
    vlEngineInit(-1);
    vlEngineSetFontFolder(CB_INSTALL_DIR);
    QFile::link(QLibraryInfo::location(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats"),
                pluginFolder + QStringLiteral("/imageformats"));
    QCoreApplication::setLibraryPaths({QStringLiteral(FAKECAMERA_PLUGIN_ROOT), pluginFolder});
    QPluginLoader loader(QStringLiteral(FAKECAMERA_PLUGIN_FILE));
    IFakeCameraHub *hub = qobject_cast<IFakeCameraHub *>(loader.instance());
    registerCameraMetaTypes();
    RecorderSettings *settings = RecorderSettings::getInstance();
    // No sound unless a test asks for it: the sound sources need a sound server.
    settings->areaInfo->setAudioSourceOn(QRecordAreaInfo::SystemSound, false);
    settings->areaInfo->setAudioSourceOn(QRecordAreaInfo::Microphone, false);
    settings->webcam->flipH = false;
    settings->webcam->flipV = false;
    settings->webcam->angle = 0;
    settings->webcam->shape = 0;
    settings->general->snapshotFormat = QStringLiteral("PNG");
    return hub;
}

inline FakeCameraDevice camera(const QByteArray &id, const QSize &size, const QImage &picture = QImage(),
                               double rate = 30)
{
    FakeCameraDevice d;
    d.id = id;
    d.description = QString::fromLatin1(id);
    FakeCameraMode m;
    m.size = size;
    m.frameRate = rate;
    d.modes = {m};
    d.picture = picture;
    return d;
}

inline CameraInfo systemCamera(const QByteArray &id)
{
    for (const QCameraInfo &info : QCameraInfo::availableCameras()) {
        if (info.deviceName() == QLatin1String(id))
            return CameraInfo(info);
    }
    return CameraInfo();
}

// Every pixel tells where it lies: red grows with x, green with y, blue is fixed.
inline QImage coordinatePicture(int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, qRgb(x * 255 / (w - 1), y * 255 / (h - 1), 90));
    return picture;
}

// The camera point a pixel of a coordinate picture shows.
inline QPointF sourceOf(const QImage &picture, int x, int y, const QSize &source)
{
    const QRgb c = picture.pixel(x, y);
    return QPointF(qRed(c) * (source.width() - 1) / 255.0, qGreen(c) * (source.height() - 1) / 255.0);
}

inline QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(120000);
    return p.readAllStandardOutput();
}

// What ffmpeg and ffprobe are told to read a packed recording's payload: the header skipped and the
// container named, since they probe the format from the file's first byte, the header included.
inline QStringList payloadInput(bool packed)
{
    if (!packed)
        return {};
    return {QStringLiteral("-skip_initial_bytes"), QString::number(VL_PACKED_HEADER_SIZE), QStringLiteral("-f"),
            QStringLiteral("mp4")};
}

// ffprobe of a file, skipping the packed header when asked: the first video stream and the format.
struct Probe
{
    QString container;
    double duration = 0;      // the format's
    int width = 0, height = 0;
    int frames = 0;           // pictures decoded
    double lastFrameTime = -1; // presentation time of the last picture
    QList<double> frameTimes;  // of every picture, in order
    bool hasAudio = false;
};

inline Probe probe(const QString &path, bool packed = true)
{
    const QStringList skip = payloadInput(packed);
    Probe out;
    const QJsonObject info = QJsonDocument::fromJson(
                                 run(QStringLiteral("ffprobe"),
                                     QStringList{"-v", "error"} + skip
                                         + QStringList{"-count_frames", "-show_format", "-show_streams", "-of", "json",
                                                       path}))
                                 .object();
    out.container = info.value("format").toObject().value("format_name").toString();
    out.duration = info.value("format").toObject().value("duration").toString().toDouble();
    for (const auto &v : info.value("streams").toArray()) {
        const QJsonObject s = v.toObject();
        if (s.value("codec_type").toString() == "audio")
            out.hasAudio = true;
        if (s.value("codec_type").toString() != "video" || out.width)
            continue;
        out.width = s.value("width").toInt();
        out.height = s.value("height").toInt();
        out.frames = s.value("nb_read_frames").toString().toInt();
    }
    const QList<QByteArray> lines = run(QStringLiteral("ffprobe"),
                                        QStringList{"-v", "error"} + skip
                                            + QStringList{"-select_streams", "v:0", "-show_entries",
                                                          "frame=pts_time", "-of", "csv=p=0", path})
                                        .split('\n');
    for (const QByteArray &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        out.lastFrameTime = line.trimmed().split(',').first().toDouble();
        out.frameTimes << out.lastFrameTime;
    }
    return out;
}

// Every picture of the payload at its size, as 32-bit images (keep the recordings small).
inline QList<QImage> pictures(const QString &path, const QSize &size, bool packed = true)
{
    QStringList args = QStringList{"-v", "error"} + payloadInput(packed);
    // Every decoded picture once: no pictures repeated or dropped to a constant rate.
    args << "-i" << path << "-vsync" << "passthrough" << "-f" << "rawvideo" << "-pix_fmt" << "bgra" << "-";
    const QByteArray raw = run(QStringLiteral("ffmpeg"), args);
    const int bytes = size.width() * size.height() * 4;
    QList<QImage> out;
    for (int at = 0; bytes > 0 && at + bytes <= raw.size(); at += bytes)
        out << QImage(reinterpret_cast<const uchar *>(raw.constData() + at), size.width(), size.height(),
                      QImage::Format_RGB32)
                   .copy();
    return out;
}

} // namespace session
