#pragma once

#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMResourceData.h"
#include "library/data/QGMTMSplitScreenCell.h"

class QGMSSSplitScreenManager;

// A split-screen layout: the descriptor of the split-screen category and the instance that composes the cells'
// media through the engine and hands the composition's outputs to the clip's setting records.

// The layout's divider line: its mask, its thumbnail and its name.
struct QGMTMSplitScreenLine
{
    QString maskFile;
    QString thumbnail;
    QString name;
};

// What the layout shows behind its cells: a picture, or else a plain colour.
struct QGMTMSplitScreenBackground
{
    QString imagePath;
    int colourIndex = -1; // the chosen entry of the colour list; -1 none
    int colour = -1;      // plain colour value; -1 none
};

class QGMTMSplitScreenInfo : public QGMTMBaseResources
{
public:
    QGMTMIObjectData *createData() override;
    int resourceType() const override { return 64; }

    void setCells(const QGMTMSplitScreenCellList &cells) { m_cells = cells; }
    QGMTMSplitScreenCellList cells() const { return m_cells; }
    void setLine(const QGMTMSplitScreenLine &line) { m_line = line; }
    QGMTMSplitScreenLine line() const { return m_line; }
    void setBackground(const QGMTMSplitScreenBackground &background) { m_background = background; }
    QGMTMSplitScreenBackground background() const { return m_background; }

private:
    QGMTMSplitScreenCellList m_cells;
    QGMTMSplitScreenLine m_line;
    QGMTMSplitScreenBackground m_background;
};

// Owns its compositions (the clip's and the preview's); the setting records and callers hold only their own
// references to the outputs (entry 32), which they release (entry 1272).
class QGMTMSplitScreenData : public QGMTMResourceData
{
public:
    QGMTMSplitScreenData() = default;
    ~QGMTMSplitScreenData() override;

    int resourceType() const override { return 64; }
    // Mode 1 makes a media composition, any other a layout composition.
    bool readVideoSetting(QGMTMVideoSetting &setting, const QSize &canvas, int mode) override;
    bool readSplitScreenSetting(QGMTMVideoSetting &setting, const QGMTMPlayerConfig &config, int mode) override;
    bool readAudioSetting(ResourceMediaInfo &setting, int) override;
    vl_handle createSource(const QSize &canvas) override;
    void releaseSource(vl_handle handle) override;
    QGMTMIObjectData *clone(int mode) const override;

    void setPlayTimes(qint64 duration, qint64, qint64);
    QSize resolution() const { return m_resolution; }
    void setResolution(const QSize &size);
    void setCells(const QGMTMSplitScreenCellList &cells) { m_cells = cells; }
    QGMTMSplitScreenCellList cells() const { return m_cells; }
    void setPlayDuration(qint64 us) { m_playDuration = us; }
    qint64 playDuration() const { return m_playDuration; }
    QGMTMPlayerConfig playerConfig() const { return m_playerConfig; }
    void setLibraryFlag(bool on) { m_libraryFlag = on; }
    bool libraryFlag() const { return m_libraryFlag; }
    QGMSSSplitScreenManager *composition() const { return m_composition; }
    // Takes over a composition read from a project; an earlier one is deleted.
    void setComposition(QGMSSSplitScreenManager *composition);
    QGMSSSplitScreenManager *previewComposition() const { return m_previewComposition; }

private:
    void createComposition(int mode, const QGMTMPlayerConfig *config);
    void publishVideo(QGMTMVideoSetting &setting) const;

    QGMSSSplitScreenManager *m_composition = nullptr;
    QGMSSSplitScreenManager *m_previewComposition = nullptr;
    QGMTMSplitScreenCellList m_cells;
    qint64 m_playDuration = 1000000;
    QSize m_resolution = QSize(0, 0);
    QGMTMPlayerConfig m_playerConfig;
    bool m_libraryFlag = false;
};
