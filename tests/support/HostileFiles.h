// Files that hostile project files name: a FIFO (opening it for reading blocks until a writer comes) and a picture
// bomb (a small PNG whose header announces 20000 x 20000 pixels, all of them there and zero).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <sys/stat.h>
#include <zlib.h>

namespace hostile {

inline bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

inline QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    uchar length[4];
    qToBigEndian<quint32>(quint32(data.size()), length);
    chunk.append(reinterpret_cast<const char *>(length), 4);
    const QByteArray body = QByteArray(type, 4) + data;
    chunk.append(body);
    uchar crc[4];
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))), crc);
    chunk.append(reinterpret_cast<const char *>(crc), 4);
    return chunk;
}

// An 8-bit grey PNG of side x side black pixels, deflated row by row (about 390 KB for 20000).
inline bool makePictureBomb(const QString &path, int side = 20000)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(side), reinterpret_cast<uchar *>(header.data()));
    qToBigEndian<quint32>(quint32(side), reinterpret_cast<uchar *>(header.data()) + 4);
    header[8] = 8; // bit depth
    header[9] = 0; // grey
    z_stream stream = {};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
        return false;
    const QByteArray row(side + 1, '\0'); // filter byte and the pixels
    QByteArray out(1 << 20, '\0');
    QByteArray data;
    for (int y = 0; y <= side; ++y) {
        const bool last = y == side;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        stream.avail_in = last ? 0 : uInt(row.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            data.append(out.constData(), out.size() - int(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", data)
                           + pngChunk("IEND", QByteArray());
    return file.write(png) == png.size();
}

} // namespace hostile
