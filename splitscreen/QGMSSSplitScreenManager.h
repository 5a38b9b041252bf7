#pragma once

#include "library/data/QGMTMSplitScreenCell.h"
#include "platform/vidloom/vidloom.h"

#include <QSize>

// One cell of a composition: the cell's layout and the media placed in it (empty: the placeholder picture).
struct QGMSSScreenInfo
{
    QGMTMSplitScreenCell cell;
    QSize resolution;
    QString mediaPath;
};

using QGMSSScreenInfoList = QList<QGMSSScreenInfo>;

// A composition of a split-screen layout through the engine: one video node per cell, the cell's media (or its
// placeholder) filling the canvas and cut by the cell's mask. The composition itself is both the video and the
// audio output; it owns them, and callers take their own references (entry 32).
class QGMSSSplitScreenManager
{
public:
    QGMSSSplitScreenManager() = default;
    QGMSSSplitScreenManager(const QGMSSSplitScreenManager &) = delete;
    QGMSSSplitScreenManager &operator=(const QGMSSSplitScreenManager &) = delete;
    virtual ~QGMSSSplitScreenManager();

    void setLayout(bool layout) { m_layout = layout; }
    bool isLayout() const { return m_layout; }
    void setPlayDuration(qint64 us);
    qint64 playDuration() const { return m_playDuration; }
    // False for an empty size; otherwise stores it and builds the composition.
    bool openPlayer(const QSize &size, const QColor &background, bool);
    bool openPlayer(const QGMTMPlayerConfig &config, bool);
    bool openPlayerToPreview(const QSize &size, const QColor &background, bool);

    // One screen info per cell at the composition's resolution, then a rebuild.
    virtual void setCells(const QGMTMSplitScreenCellList &cells);
    // Ignored for an empty size; otherwise every screen info takes the new resolution and the nodes are rebuilt.
    virtual bool resize(int width, int height);
    // Builds the composition when it has no video output yet.
    virtual void refresh();

    QGMSSScreenInfoList screenInfos() const { return m_screens; }
    void setScreenInfos(const QGMSSScreenInfoList &screens);
    void setSplitScreenName(const QString &name) { m_name = name; }
    QString splitScreenName() const { return m_name; }
    void setResolution(const QSize &size) { m_resolution = size; }
    QSize resolution() const { return m_resolution; }
    QColor backgroundColor() const { return m_background; }

    vl_handle videoOutput() const { return m_composition; }
    vl_handle audioOutput() const { return m_composition; }

protected:
    // Lays the nodes out again from the screen infos (and the media layers of the subclass).
    virtual void rebuild();
    void placeFullCanvas(vl_handle node, const QString &media, const QString &mask);

    vl_handle m_composition = nullptr;

private:
    bool m_layout = false;
    qint64 m_playDuration = 0;
    QSize m_resolution;
    QColor m_background = QColor(0, 0, 0, 0);
    QString m_name;
    QGMSSScreenInfoList m_screens;
};
