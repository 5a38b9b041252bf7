// Test media made on the spot with the ffmpeg command, and ffprobe's view of it.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace samples {

// Runs ffmpeg with args, writing to out. True when the file was made.
inline bool make(const QString &out, const QStringList &args)
{
    QProcess p;
    QStringList all{"-hide_banner", "-loglevel", "error", "-y"};
    all << args << out;
    p.start("ffmpeg", all);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning("ffmpeg failed: %s", p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// Makes several files in one ffmpeg run, each (output, arguments) as make() takes them: starting
// ffmpeg costs more than a small encode. As ffmpeg reads them, options before an "-i" belong to that
// input and the rest to the output; inputs given alike are read once. Should the run fail, each file
// is made alone, so that the warning names the one that cannot be made.
inline bool makeTogether(const QList<QPair<QString, QStringList>> &files)
{
    if (files.isEmpty())
        return true;
    QList<QStringList> inputs; // each: its options, "-i" and the source
    QStringList outputs;
    for (const auto &file : files) {
        QStringList pending;
        for (int i = 0; i < file.second.size(); ++i) {
            if (file.second[i] != "-i" || i + 1 == file.second.size()) {
                pending << file.second[i];
                continue;
            }
            pending << "-i" << file.second[++i];
            int index = inputs.indexOf(pending);
            if (index < 0) {
                index = inputs.size();
                inputs << pending;
            }
            outputs << "-map" << QString::number(index);
            pending.clear();
        }
        outputs << pending << file.first;
    }
    QStringList all{"-hide_banner", "-loglevel", "error", "-y"};
    for (const QStringList &input : inputs)
        all << input;
    QProcess p;
    p.start("ffmpeg", all << outputs);
    if (p.waitForFinished(120000) && p.exitCode() == 0)
        return true;
    qWarning("ffmpeg failed on the files together: %s", p.readAllStandardError().constData());
    p.kill();
    p.waitForFinished();
    for (const auto &file : files)
        if (!make(file.first, file.second))
            return false;
    return true;
}

// makeTogether() in two runs: files cut by a picture count (a still from an endless source) apart
// from the rest, as ffmpeg does not end a run that mixes an endless source with finite sound.
inline bool makeAll(const QList<QPair<QString, QStringList>> &files)
{
    QList<QPair<QString, QStringList>> counted, timed;
    for (const auto &file : files) {
        const bool cut = std::any_of(file.second.begin(), file.second.end(), [](const QString &a) {
            return a.startsWith("-frames") || a == "-vframes";
        });
        (cut ? counted : timed) << file;
    }
    return makeTogether(timed) && makeTogether(counted);
}

inline QJsonObject probe(const QString &path)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-show_format", "-show_streams", "-of", "json", path});
    p.waitForFinished(60000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// probe() with every stream's pictures or sound frames counted too ("nb_read_frames"): one ffprobe
// run in place of two.
inline QJsonObject probeCounted(const QString &path)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-count_frames", "-show_format", "-show_streams", "-of", "json", path});
    p.waitForFinished(60000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The first stream of a type ("video", "audio") in ffprobe's answer; attached pictures are not video.
inline QJsonObject stream(const QJsonObject &probed, const QString &type)
{
    for (const auto &v : probed.value("streams").toArray()) {
        QJsonObject s = v.toObject();
        if (s.value("codec_type").toString() != type)
            continue;
        if (type == "video" && s.value("disposition").toObject().value("attached_pic").toInt() == 1)
            continue;
        return s;
    }
    return {};
}

// MD5 of every decoded picture of the first video stream, in order.
inline QStringList frameHashes(const QString &file)
{
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", file, "-map", "0:v:0", "-f", "framemd5", "-"});
    p.waitForFinished(60000);
    QStringList out;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (!line.startsWith('#') && !line.trimmed().isEmpty())
            out << line.section(',', 5).trimmed();
    return out;
}

// How many pictures the first video stream decodes to.
inline int countFrames(const QString &file)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=nb_read_frames", "-of", "csv=p=0", file});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).section(',', 0, 0).trimmed().toInt();
}

// The chapters ffprobe lists for a file.
inline QJsonArray chapters(const QString &file)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-show_chapters", "-of", "json", file});
    p.waitForFinished(30000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object().value("chapters").toArray();
}

// A video whose frame N is a flat colour with red = N * 12, green = 255 - N * 12, blue 128.
inline QStringList numberedColourVideo(int frames, int rate)
{
    return {"-f", "lavfi", "-i",
            QString("color=c=black:s=64x48:r=%1:d=%2,format=yuv444p,geq=r='N*12':g='255-N*12':b='128'")
                .arg(rate).arg(double(frames) / rate),
            "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-pix_fmt", "yuv444p", "-g", "5"};
}

// A 25 fps video whose frame N is a flat colour: red (N mod 16) * 16 + 8, green (N / 16) * 16 + 8,
// blue 128 (numberOf reads N back). codec "h264": lossless H.264 with a key frame every 25 pictures,
// B-frames and a 440 Hz AAC tone; anything else: MJPEG pictures only.
inline QStringList numberedVideo(double seconds, const QString &codec)
{
    QStringList a{"-f", "lavfi", "-i",
                  QString("color=c=black:s=64x48:r=25:d=%1,format=yuv444p,"
                          "geq=r='mod(N,16)*16+8':g='floor(N/16)*16+8':b='128'")
                      .arg(seconds)};
    if (codec == "h264")
        a << "-f" << "lavfi" << "-i" << QString("sine=f=440:d=%1").arg(seconds) << "-c:v" << "libx264" << "-preset"
          << "ultrafast" << "-qp" << "0" << "-pix_fmt" << "yuv444p" << "-g" << "25" << "-bf" << "2" << "-c:a"
          << "aac" << "-shortest";
    else
        a << "-c:v" << "mjpeg" << "-q:v" << "2" << "-pix_fmt" << "yuvj444p";
    return a;
}

// The frame number of a colour of numberedVideo.
inline int numberOf(int r, int g)
{
    return int(std::lround((r - 8) / 16.0)) + 16 * int(std::lround((g - 8) / 16.0));
}

// Copies an MP4 with the display matrix (a b / c d, whole numbers) written into its track header:
// ffmpeg has no option for the mirrored ones.
inline bool withTrackMatrix(const QString &in, const QString &out, const QList<int> &m)
{
    QFile src(in);
    if (m.size() != 4 || !src.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = src.readAll();
    const int box = data.indexOf("tkhd");
    if (box < 4 || data.size() < box + 80 || data.at(box + 4) != 0) // a version 0 header
        return false;
    const qint32 values[9] = {m[0] * 65536, m[1] * 65536, 0, m[2] * 65536, m[3] * 65536, 0, 0, 0, 1 << 30};
    for (int i = 0; i < 9; ++i)
        qToBigEndian(values[i], data.data() + box + 44 + 4 * i);
    QFile dst(out);
    return dst.open(QIODevice::WriteOnly) && dst.write(data) == data.size();
}

} // namespace samples
