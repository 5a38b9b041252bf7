// The import fixture of the media bin tests: a folder of real media made with the ffmpeg command, with the
// kinds the bin must tell apart and the files it must refuse, and ffprobe's and ffmpeg's view of them.
#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QtTest>

#include <cmath>

namespace mediafolder {

inline bool ffmpeg(const QStringList &args)
{
    QProcess p;
    p.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning("ffmpeg failed: %s", p.readAllStandardError().constData());
        return false;
    }
    return true;
}

inline QJsonObject ffprobe(const QString &path)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-show_format", "-show_streams", "-of", "json", path});
    p.waitForFinished(60000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The first stream of a type; cover pictures are not video.
inline QJsonObject firstStream(const QJsonObject &probed, const QString &type)
{
    for (const auto &v : probed.value("streams").toArray()) {
        const QJsonObject s = v.toObject();
        if (s.value("codec_type").toString() != type)
            continue;
        if (type == "video" && s.value("disposition").toObject().value("attached_pic").toInt() == 1)
            continue;
        return s;
    }
    return {};
}

// Kinds as the descriptors give them.
enum { Audio = 0x101, Picture = 0x102, Video = 0x104, Refused = 0 };

struct Entry
{
    const char *file;
    int kind;
};

// Every file of the folder and the kind it must be filed as (Refused: on the failure list).
inline QList<Entry> entries()
{
    return {{"movie.mp4", Video},   {"movie.mkv", Video},      {"song.mp3", Audio},   {"cover.mp3", Audio},
            {"tone.wav", Audio},    {"still.png", Picture},    {"photo.jpg", Picture}, {"anim.gif", Video},
            {"single.gif", Picture}, {"damaged.mp4", Refused}, {"clip.mp4", Picture}, {"notes.txt", Refused}};
}

// Makes the folder; false when ffmpeg failed.
inline bool make(const QString &dir)
{
    QDir().mkpath(dir);
    const auto at = [&dir](const char *name) { return dir + "/" + name; };
    const QString pattern = "testsrc2=size=320x240:rate=25";
    if (!ffmpeg({"-f", "lavfi", "-i", pattern + ":duration=2", "-f", "lavfi", "-i",
                 "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                 "-c:a", "aac", "-shortest", at("movie.mp4")}))
        return false;
    if (!ffmpeg({"-f", "lavfi", "-i", "testsrc=size=256x144:rate=30:duration=1.5", "-c:v", "libx264", "-pix_fmt",
                 "yuv420p", at("movie.mkv")}))
        return false;
    if (!ffmpeg({"-f", "lavfi", "-i", "sine=frequency=330:sample_rate=44100:duration=3", "-c:a", "libmp3lame",
                 "-b:a", "128k", at("song.mp3")}))
        return false;
    if (!ffmpeg({"-f", "lavfi", "-i", "smptebars=size=300x300", "-frames:v", "1", at("cover.png")}))
        return false;
    if (!ffmpeg({"-i", at("song.mp3"), "-i", at("cover.png"), "-map", "0:a", "-map", "1:v", "-c:a", "copy",
                 "-c:v", "png", "-disposition:v", "attached_pic", "-id3v2_version", "3", at("cover.mp3")}))
        return false;
    QFile::remove(at("cover.png"));
    if (!ffmpeg({"-f", "lavfi", "-i", "sine=frequency=550:sample_rate=22050:duration=1", "-ac", "2", "-c:a",
                 "pcm_s16le", at("tone.wav")}))
        return false;
    if (!ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=640x360", "-frames:v", "1", at("still.png")}))
        return false;
    if (!ffmpeg({"-f", "lavfi", "-i", "testsrc=size=400x300", "-frames:v", "1", at("photo.jpg")}))
        return false;
    if (!ffmpeg({"-f", "lavfi", "-i", "testsrc=size=120x90:rate=10", "-frames:v", "10", at("anim.gif")}))
        return false;
    if (!ffmpeg({"-f", "lavfi", "-i", "testsrc=size=120x90", "-frames:v", "1", at("single.gif")}))
        return false;
    QFile whole(at("movie.mp4"));
    QFile damaged(at("damaged.mp4"));
    if (!whole.open(QIODevice::ReadOnly) || !damaged.open(QIODevice::WriteOnly))
        return false;
    damaged.write(whole.read(4096));
    damaged.close();
    if (!QFile::copy(at("still.png"), at("clip.mp4")))
        return false;
    QFile notes(at("notes.txt"));
    return notes.open(QIODevice::WriteOnly) && notes.write("not media\n") > 0;
}

// ffmpeg's first picture of the file scaled to size (the cover for a song), or a null image.
inline QImage referenceFrame(const QString &media, const QSize &size, const QString &scratch)
{
    if (!ffmpeg({"-i", media, "-frames:v", "1", "-vf",
                 QString("scale=%1:%2:flags=bilinear").arg(size.width()).arg(size.height()), scratch}))
        return QImage();
    return QImage(scratch).convertToFormat(QImage::Format_RGB32);
}

// Peak signal-to-noise ratio of two pictures of one size over R, G and B, in dB (100 for identical ones).
inline double psnr(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size() || x.isNull())
        return 0.0;
    double sum = 0.0;
    for (int r = 0; r < x.height(); ++r) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(r));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c) {
            const double dr = qRed(p[c]) - qRed(q[c]), dg = qGreen(p[c]) - qGreen(q[c]),
                         db = qBlue(p[c]) - qBlue(q[c]);
            sum += dr * dr + dg * dg + db * db;
        }
    }
    const double mse = sum / (3.0 * x.width() * x.height());
    return mse <= 0.0 ? 100.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

inline QString md5Name(const QString &path)
{
    return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex()) + ".png";
}

} // namespace mediafolder
