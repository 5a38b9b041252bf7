// Shared helpers of the tag tests: samples made with ffmpeg, independent readers, the library.
#pragma once

#include "recorder/playback/tags/AudioTagEditor.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

namespace tagtest {

inline QByteArray run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

// A minimal file that passes the APE descriptor probe; ffmpeg cannot encode APE audio.
inline QByteArray apeLikeFile()
{
    QByteArray d("MAC ", 4);
    auto le16 = [&d](int v) { d.append(char(v & 0xFF)).append(char(v >> 8 & 0xFF)); };
    auto le32 = [&](quint32 v) { le16(int(v & 0xFFFF)); le16(int(v >> 16)); };
    le16(3990);
    le16(0);
    le32(52);   // descriptor length
    le32(24);   // header length
    le32(0); le32(0); le32(0); le32(0); le32(0);
    d.append(QByteArray(16, '\x11')); // MD5
    le16(2000); le16(0); le32(73728); le32(100); le32(10);
    le16(16); le16(2); le32(44100);
    for (int i = 0; i < 20000; ++i)
        d.append(char((i * 7919) & 0xFF));
    return d;
}

inline bool makeSample(const QString &format, const QString &path, int seconds = 2)
{
    if (format == "ape") {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(apeLikeFile()) > 0;
    }
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", QString("sine=f=440:d=%1").arg(seconds), "-ac", "2"};
    if (format == "ogg")
        args << "-c:a" << "libvorbis";
    if (format == "m4a")
        args << "-movflags" << "+faststart"; // media data behind "moov": chunk offsets must move
    args << path;
    int code = 0;
    run("ffmpeg", args, &code);
    return code == 0 && QFile::exists(path);
}

// The samples of several formats made by one ffmpeg run with an output for each: the same files as makeSample
// makes one at a time, for one program start.
inline bool makeSamples(const QStringList &formats, const QStringList &paths, int seconds = 2)
{
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", QString("sine=f=440:d=%1").arg(seconds)};
    int outputs = 0;
    for (int i = 0; i < formats.size(); ++i) {
        if (formats[i] == "ape") {
            if (!makeSample(formats[i], paths[i]))
                return false;
            continue;
        }
        args << "-map" << "0:a" << "-ac" << "2";
        if (formats[i] == "ogg")
            args << "-c:a" << "libvorbis";
        if (formats[i] == "m4a")
            args << "-movflags" << "+faststart";
        args << paths[i];
        ++outputs;
    }
    int code = 0;
    if (outputs)
        run("ffmpeg", args, &code);
    for (const QString &path : paths)
        if (!QFile::exists(path))
            return false;
    return code == 0;
}

// Hash of the decoded audio; for the APE stand-in, of its bytes before any tag.
inline QByteArray audioHash(const QString &format, const QString &path, const QString &map = "0:a")
{
    if (format == "ape") {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.read(apeLikeFile().size()), QCryptographicHash::Sha256).toHex();
    }
    return run("ffmpeg", {"-v", "error", "-i", path, "-map", map, "-f", "hash", "-hash", "sha256", "-"}).trimmed();
}

// audioHash of several files from one ffmpeg run with a hash output for each (map as audioHash's, "0:" standing for
// each input); a file the run cannot read gets its hash from a run of its own, so that it alone comes back empty.
inline QList<QByteArray> audioHashes(const QStringList &formats, const QStringList &paths, const QString &map = "0:a")
{
    QList<QByteArray> hashes;
    QStringList inputs, outputs, maps;
    QList<int> rows;
    QTemporaryDir out;
    for (int i = 0; i < paths.size(); ++i) {
        hashes << QByteArray();
        if (formats[i] == "ape") {
            hashes[i] = audioHash(formats[i], paths[i], map);
            continue;
        }
        const int input = rows.size();
        rows << i;
        inputs << "-i" << paths[i];
        maps << "-map" << QString::number(input) + map.mid(map.indexOf(':'));
        maps << "-f" << "hash" << "-hash" << "sha256" << out.filePath(QString::number(input));
    }
    int code = -1;
    if (!rows.isEmpty())
        run("ffmpeg", QStringList{"-v", "error", "-y"} + inputs + maps, &code);
    for (int input = 0; input < rows.size(); ++input) {
        const int i = rows[input];
        QFile f(out.filePath(QString::number(input)));
        if (code == 0 && f.open(QIODevice::ReadOnly))
            hashes[i] = f.readAll().trimmed();
        else
            hashes[i] = audioHash(formats[i], paths[i], map);
    }
    return hashes;
}

inline QByteArray pngPicture(int w = 64, int h = 48)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 3, y * 5, (x * y) & 0xFF));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG", 0);
    return bytes;
}

inline std::u16string wide(const QString &s)
{
    return std::u16string(reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size()));
}

inline QByteArray utf16le(const QString &s)
{
    return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

// Fields by id as the library reads them (texts as QString, the picture as its bytes).
struct LibraryTags
{
    int type = -1;
    QMap<int, QString> text;
    QByteArray picture;
};

inline LibraryTags readWithLibrary(const QString &path)
{
    LibraryTags out;
    IAudioTagEditor *e = createAudioTagEditor();
    if (e->open(wide(path).c_str()) == 0) {
        out.type = e->fileType();
        for (int i = 0; i < e->fieldCount(); ++i) {
            const TagField f = e->getField(i);
            if (f.kind == TagKindBinary && out.picture.isEmpty())
                out.picture = QByteArray(reinterpret_cast<const char *>(f.data), f.length);
            else if (f.kind == TagKindText && !out.text.contains(f.id))
                out.text[f.id] = QString::fromUtf16(reinterpret_cast<const char16_t *>(f.data), f.length / 2);
        }
    }
    destroyAudioTagEditor(e);
    return out;
}

// Writes the fields the way the recorder's callers do: clear everything, add each, save.
inline int writeWithLibrary(const QString &path, const QMap<int, QString> &fields, const QByteArray &picture = {})
{
    IAudioTagEditor *e = createAudioTagEditor();
    int r = e->open(wide(path).c_str());
    if (r == 0) {
        e->clearAllFields();
        for (int id = 0; id < 14; ++id) {
            if (id == TagPicture && !picture.isEmpty())
                e->addField(-1, id, TagKindBinary, picture.size(), picture.constData());
            else if (fields.contains(id)) {
                const QByteArray t = utf16le(fields[id]);
                e->addField(-1, id, TagKindText, t.size(), t.constData());
            }
        }
        r = e->save();
    }
    destroyAudioTagEditor(e);
    return r;
}

// Format and stream tags as ffprobe shows them, keys in lower case, values as raw bytes.
inline QMap<QString, QByteArray> ffprobeTags(const QString &path)
{
    const QByteArray out = run("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries", "format_tags:stream_tags", "-of",
                                           "default=noprint_wrappers=1", path});
    QMap<QString, QByteArray> tags;
    for (const QByteArray &line : out.split('\n')) {
        const int eq = line.indexOf('=');
        if (line.startsWith("TAG:") && eq > 0)
            tags.insert(QString::fromLatin1(line.mid(4, eq - 4)).toLower(), line.mid(eq + 1));
    }
    return tags;
}

inline QJsonObject mutagenRead(const QString &format, const QString &path)
{
    const QByteArray out = run("/usr/bin/python3", {MUTAGEN_SCRIPT, "read", format, path});
    return QJsonDocument::fromJson(out).object();
}

// mutagenRead of several files of one format from one interpreter start, in order.
inline QList<QJsonObject> mutagenReadMany(const QString &format, const QStringList &paths)
{
    const QByteArray out = run("/usr/bin/python3", QStringList{MUTAGEN_SCRIPT, "read-many", format} + paths);
    const QList<QByteArray> lines = out.split('\n');
    QList<QJsonObject> objects;
    for (int i = 0; i < paths.size(); ++i)
        objects << QJsonDocument::fromJson(lines.value(i)).object();
    return objects;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace tagtest
