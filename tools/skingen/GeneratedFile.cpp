/*
 * Encodes images in memory and compares the finished bytes with the file on disk before a write,
 * so an unchanged file is opened for reading alone.
 */
#include "GeneratedFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

QByteArray encodeGeneratedImage(const QImage &img, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (qstrcmp(format, "png") == 0)
        writer.setCompression(9);
    if (!writer.write(img))
        return QByteArray();
    return bytes;
}

bool writeIfChanged(const QString &path, const QByteArray &bytes)
{
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == bytes)
        return true;
    // A missing file failed to open above and lands here as well; its folders are made before the
    // write.
    old.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
