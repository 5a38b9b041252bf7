#include "splitscreen/QGMSSSplitScreenManager.h"

#include "splitscreen/QGMTSMediaManager.h"

namespace {

// The engine composes at most 8192 x 8192; a larger size from a project or a layout is refused.
bool usableSize(int width, int height)
{
    return width > 0 && height > 0 && width <= 8192 && height <= 8192;
}

} // namespace

QGMSSSplitScreenManager::~QGMSSSplitScreenManager()
{
    if (m_composition)
        vlPlayerRelease(m_composition);
}

void QGMSSSplitScreenManager::setPlayDuration(qint64 us)
{
    m_playDuration = us;
    if (m_composition)
        rebuild();
}

bool QGMSSSplitScreenManager::openPlayer(const QSize &size, const QColor &background, bool)
{
    if (!usableSize(size.width(), size.height()))
        return false;
    m_resolution = size;
    m_background = background;
    refresh();
    return true;
}

bool QGMSSSplitScreenManager::openPlayer(const QGMTMPlayerConfig &config, bool flag)
{
    openPlayer(QSize(config.width, config.height), config.backgroundColor, flag);
    return true;
}

bool QGMSSSplitScreenManager::openPlayerToPreview(const QSize &size, const QColor &background, bool flag)
{
    return openPlayer(size, background, flag);
}

void QGMSSSplitScreenManager::setCells(const QGMTMSplitScreenCellList &cells)
{
    m_screens.clear();
    for (const QGMTMSplitScreenCell &cell : cells)
        m_screens.append({cell, m_resolution, QString()});
    rebuild();
}

bool QGMSSSplitScreenManager::resize(int width, int height)
{
    if (!usableSize(width, height))
        return false;
    m_resolution = QSize(width, height);
    for (QGMSSScreenInfo &screen : m_screens)
        screen.resolution = m_resolution;
    rebuild();
    return true;
}

void QGMSSSplitScreenManager::refresh()
{
    if (m_composition || m_resolution.isEmpty())
        return;
    m_composition = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
    rebuild();
}

void QGMSSSplitScreenManager::setScreenInfos(const QGMSSScreenInfoList &screens)
{
    m_screens = screens;
    rebuild();
}

void QGMSSSplitScreenManager::placeFullCanvas(vl_handle node, const QString &media, const QString &mask)
{
    if (!media.isEmpty()) {
        vl_handle stream = vlStreamOpenFile(media.toUtf8().constData(), 0);
        if (stream) {
            vlNodeSetSource(node, stream);
            vlStreamRelease(stream);
        }
    }
    // The mask is drawn over the node's picture, so the picture covers the canvas as the mask does.
    vlNodeSetSize(node, 1.0, 1.0);
    vlNodeSetPosition(node, 0.0, 0.0);
    vlNodeSetWindow(node, 0, m_playDuration);
    if (!mask.isEmpty())
        vlNodeSetMaskFile(node, mask.toUtf8().constData());
}

void QGMSSSplitScreenManager::rebuild()
{
    if (!m_composition)
        return;
    vlCompBeginEdit(m_composition);
    vlCompSetCanvas(m_composition, m_resolution.width(), m_resolution.height());
    vlCompSetVideoNodeCount(m_composition, 0);
    vlCompSetVideoNodeCount(m_composition, m_screens.size());
    for (int i = 0; i < m_screens.size(); ++i) {
        const QGMSSScreenInfo &screen = m_screens.at(i);
        vl_handle node = vlCompVideoNode(m_composition, i);
        if (screen.mediaPath.isEmpty() && !screen.cell.image.isEmpty())
            vlNodeSetImageFile(node, screen.cell.image.toUtf8().constData());
        placeFullCanvas(node, screen.mediaPath, screen.cell.maskFile);
    }
    vlCompEndEdit(m_composition);
}

void QGMTSMediaManager::setMediaLayers(const QGMTSMediaLayerList &layers)
{
    m_layers = layers;
    rebuild();
}

void QGMTSMediaManager::rebuild()
{
    if (!m_composition)
        return;
    vlCompBeginEdit(m_composition);
    vlCompSetCanvas(m_composition, resolution().width(), resolution().height());
    vlCompSetVideoNodeCount(m_composition, 0);
    vlCompSetVideoNodeCount(m_composition, m_layers.size());
    for (int i = 0; i < m_layers.size(); ++i)
        placeFullCanvas(vlCompVideoNode(m_composition, i), m_layers.at(i).mediaPath, m_layers.at(i).maskFile);
    vlCompEndEdit(m_composition);
}
