#pragma once

#include <QMap>
#include <QObject>
#include <QString>

// One decoded plane: width and height in pixels, the bytes (height x bytes per line, owned by the cache) and the
// line length. All zero (data null) means no image.
struct QGMTMImageData
{
    int width = 0;
    int height = 0;
    const unsigned char *data = nullptr;
    int bytesPerLine = 0;
};

// The program's cache of decoded mask planes (the alpha files of transitions and behaviour animations). A file is
// decoded once per key through the engine; every later request for the key returns the same buffer, which stays
// valid as long as the cache lives. A failed decode stores nothing, so the next request tries again.
// Used on one thread at a time (the start-up loader, then the GUI thread); no lock.
class QGMTMImageDataMgr : public QObject
{
public:
    static QGMTMImageDataMgr *instance();
    ~QGMTMImageDataMgr() override;

    // kind 1: the grey plane (engine pixel format 8, plane 0); any other kind: the alpha plane (format 317,
    // plane 3). An empty key or path, a file the engine cannot open or decode, or a picture larger than the
    // engine's 8192 x 8192 gives the zero record.
    QGMTMImageData imageData(const QString &key, const QString &path, int kind);
    void clear();
    int count() const { return m_images.size(); }

private:
    QGMTMImageDataMgr() = default;
    QMap<QString, QGMTMImageData> m_images;
};
