#pragma once

#include "splitscreen/QGMSSSplitScreenManager.h"

// One media layer of a media composition: a file laid over the whole canvas, cut by an optional mask.
struct QGMTSMediaLayer
{
    QString mediaPath;
    QString maskFile;
    bool operator==(const QGMTSMediaLayer &o) const { return mediaPath == o.mediaPath && maskFile == o.maskFile; }
};

using QGMTSMediaLayerList = QList<QGMTSMediaLayer>;

// The media-layer form of the composition: free layers in place of a layout's cells.
class QGMTSMediaManager : public QGMSSSplitScreenManager
{
public:
    QGMTSMediaLayerList mediaLayers() const { return m_layers; }
    // Replaces every layer and rebuilds.
    void setMediaLayers(const QGMTSMediaLayerList &layers);

protected:
    void rebuild() override;

private:
    QGMTSMediaLayerList m_layers;
};
