#pragma once

#include "splitscreen/QGMSSSplitScreenManager.h"

using QGMSSLayerList = QList<QGMSSBaseWatermarkInfo *>;

// The composition of a template layout: a full-frame background under the cells, picture and text overlays over
// them, then a full-frame filter and a frame on top. The layer order (not owning) is the engine's layer order.
class QGMTSMediaManager : public QGMSSSplitScreenManager
{
    Q_OBJECT
public:
    explicit QGMTSMediaManager(QObject *parent = nullptr);
    ~QGMTSMediaManager() override;

    // Bottom to top: background, cells, overlays, filter, frame.
    QGMSSLayerList layerOrder() const { return m_order; }
    QGMSSLayerList savedLayerOrder() const { return m_savedOrder; }
    QGMSSLayerList overlays() const { return m_overlays; }
    QGMSSBaseWatermarkInfo *background() const { return m_background; }
    QGMSSBaseWatermarkInfo *frame() const { return m_frame; }
    QGMSSBaseWatermarkInfo *filter() const { return m_filter; }
    QGMSSBaseWatermarkInfo *savedBackground() const { return m_savedBackground; }
    QGMSSBaseWatermarkInfo *savedFrame() const { return m_savedFrame; }
    QGMSSBaseWatermarkInfo *savedFilter() const { return m_savedFilter; }

    // Replaces everything by copies of the given layers (usually another media manager's layer order).
    void loadLayers(const QGMSSLayerList &layers);

    void applyConfig(const QGMTMPlayerConfig &config) override;
    void setLayout(const QGMTMSplitScreenCellList &items) override;
    void setResolutionAndReopen(const QSize &size) override;
    void revert() override;
    void commit() override;
    void buildVideoLayers() override;
    void buildAudioTracks() override;
    void updateCellVideo(QGMSSBaseWatermarkInfo *layer, bool withSource) override;

private:
    static QGMSSBaseWatermarkInfo *copyOverlay(const QGMSSBaseWatermarkInfo *layer);
    void rebuildOrders();
    void resaveCells();
    void applyLayer(QGMSSBaseWatermarkInfo *layer, bool withSource);
    void applyOverlayPicture(const QGMSSImageSetting &s);
    void applyText(QGMSSTextSetting &s);
    void applyTextEffect(QGMSSTextSetting &s);

    QGMSSBaseWatermarkInfo *m_background;
    QGMSSBaseWatermarkInfo *m_frame;
    QGMSSBaseWatermarkInfo *m_filter;
    QGMSSBaseWatermarkInfo *m_savedBackground;
    QGMSSBaseWatermarkInfo *m_savedFrame;
    QGMSSBaseWatermarkInfo *m_savedFilter;
    QGMSSLayerList m_overlays;
    QGMSSLayerList m_savedOverlays;
    QGMSSLayerList m_order;
    QGMSSLayerList m_savedOrder;
};
