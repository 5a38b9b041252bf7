// Shared pieces of the split-screen composition tests: clips made by the ffmpeg command, masks drawn here, a
// 2 x 2 layout over them, and pixels read back from the engine's rendered frames.
#pragma once

#include "library/data/QGMTMSplitScreenCell.h"
#include "platform/vidloom/vidloom.h"
#include "splitscreen/QGMSSSplitScreenManager.h"
#include "tests/vidloom/MediaSamples.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace splitfixture {

constexpr int kW = 128, kH = 72; // the composition frame
constexpr int kGap = 4;          // pixels between the masks, where the background shows

struct Rgb
{
    int r = -1, g = -1, b = -1;
};

inline QByteArray show(const Rgb &c)
{
    return QByteArray::number(c.r) + "," + QByteArray::number(c.g) + "," + QByteArray::number(c.b);
}

inline bool near(const Rgb &a, const Rgb &b, int tolerance = 24)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The frame at t as a QImage (ARGB32, straight alpha), null when nothing was rendered.
inline QImage render(vl_handle composition, qint64 t = 0)
{
    vl_handle frame = vlCompRenderFrame(composition, t);
    if (!frame)
        return QImage();
    const int w = vlFrameWidth(frame), h = vlFrameHeight(frame), stride = vlFramePlaneStride(frame, 0);
    QImage out(w, h, QImage::Format_ARGB32);
    const auto *base = static_cast<const uint8_t *>(vlFramePlaneData(frame, 0));
    for (int y = 0; y < h; ++y)
        memcpy(out.scanLine(y), base + y * stride, size_t(w) * 4);
    vlFrameRelease(frame);
    return out;
}

inline Rgb at(const QImage &image, int x, int y)
{
    if (image.isNull())
        return {};
    const QRgb p = image.pixel(x, y);
    return {qRed(p), qGreen(p), qBlue(p)};
}

// The four quadrants of the frame, as fractions.
inline QRectF quadrant(int i)
{
    return QRectF((i % 2) * 0.5, (i / 2) * 0.5, 0.5, 0.5);
}

// The pixel centre of quadrant i.
inline QPoint centre(int i)
{
    return QPoint((i % 2) * kW / 2 + kW / 4, (i / 2) * kH / 2 + kH / 4);
}

struct Media
{
    QTemporaryDir dir;
    QStringList masks;  // white inside quadrant i, kGap pixels short of its inner edges
    QStringList clips;  // 1 s, 25 fps, red, green, blue, yellow
    QString halves;     // 256 x 72: left half red, right half blue (wider than a cell)
    QString topBottom;  // 64 x 64: top half red, bottom half blue
    QString fullMask;   // 64 x 64 white
    QString tone;       // 1 s of a 1 kHz sine at full scale, with a grey picture
    QString frameColour; // 128 x 72 opaque magenta picture

    bool make()
    {
        if (!dir.isValid())
            return false;
        for (int i = 0; i < 4; ++i) {
            QImage mask(kW, kH, QImage::Format_Grayscale8);
            mask.fill(0);
            QPainter p(&mask);
            QRect r((i % 2) * kW / 2, (i / 2) * kH / 2, kW / 2, kH / 2);
            r.adjust(i % 2 ? kGap : 0, i / 2 ? kGap : 0, i % 2 ? 0 : -kGap, i / 2 ? 0 : -kGap);
            p.fillRect(r, Qt::white);
            p.end();
            masks << dir.filePath(QString("mask%1.png").arg(i));
            if (!mask.save(masks.last()))
                return false;
        }
        const QStringList colours{"red", "lime", "blue", "yellow"};
        for (int i = 0; i < 4; ++i) {
            clips << dir.filePath(QString("clip%1.mp4").arg(i));
            if (!samples::make(clips.last(), {"-f", "lavfi", "-i", QString("color=c=%1:s=64x36:r=25:d=1").arg(colours.at(i)),
                                              "-c:v", "mpeg4", "-q:v", "2"}))
                return false;
        }
        halves = dir.filePath("halves.png");
        QImage h(256, 72, QImage::Format_RGB32);
        h.fill(Qt::red);
        QPainter(&h).fillRect(128, 0, 128, 72, Qt::blue);
        topBottom = dir.filePath("topbottom.png");
        QImage tb(64, 64, QImage::Format_RGB32);
        tb.fill(Qt::red);
        QPainter(&tb).fillRect(0, 32, 64, 32, Qt::blue);
        fullMask = dir.filePath("full.png");
        QImage white(64, 64, QImage::Format_Grayscale8);
        white.fill(255);
        frameColour = dir.filePath("frame.png");
        QImage magenta(kW, kH, QImage::Format_RGB32);
        magenta.fill(QColor(255, 0, 255));
        tone = dir.filePath("tone.mkv");
        return h.save(halves) && tb.save(topBottom) && white.save(fullMask) && magenta.save(frameColour)
               && samples::make(tone, {"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=1",
                                       "-f", "lavfi", "-i", "color=c=gray:s=64x36:r=25:d=1", "-af", "volume=6dB",
                                       "-c:a", "pcm_s16le", "-c:v", "mpeg4", "-shortest"});
    }

    QGMTMSplitScreenCellList layout() const
    {
        QGMTMSplitScreenCellList cells;
        for (int i = 0; i < 4; ++i) {
            QGMTMSplitScreenCell c;
            c.name = QString("cell%1").arg(i);
            c.maskFile = masks.at(i);
            c.imageRect = quadrant(i);
            c.dragRect = quadrant(i);
            cells << c;
        }
        return cells;
    }
};

inline QGMSSResourceInfo mediaInfo(const QString &path, int w, int h, bool audio = false, qint64 duration = 1000000)
{
    QGMSSResourceInfo info;
    info.m_resourcesPath = path;
    info.m_width = w;
    info.m_height = h;
    info.m_hasAudio = audio;
    info.m_duration = duration;
    return info;
}

} // namespace splitfixture
