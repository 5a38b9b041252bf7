#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

// One cell of a split-screen layout, in layout order: its name, its mask picture (white inside the cell), its
// placeholder picture and where the picture sits and media may be dropped.
struct QGMTMSplitScreenCell
{
    QString name;
    QString maskFile;
    QString image;
    quint32 imageWidth = 0;
    quint32 imageHeight = 0;
    QRectF imageRect; // x, y, width, height
    QRectF dragRect;

    bool operator==(const QGMTMSplitScreenCell &o) const
    {
        return name == o.name && maskFile == o.maskFile && image == o.image && imageWidth == o.imageWidth
               && imageHeight == o.imageHeight && imageRect == o.imageRect && dragRect == o.dragRect;
    }
};

using QGMTMSplitScreenCellList = QList<QGMTMSplitScreenCell>;

// The player configuration handed to a composition.
struct QGMTMPlayerConfig
{
    QColor backgroundColor = QColor(0, 0, 0, 255);
    int width = 800;
    int height = 600;
    int pixelFormat = 0;
    int sampleRate = 44100;
    int channels = 2;
    int sampleFormat = 2;
};
