/*
 * Creates split-screen instances from their descriptor and drives the compositions that render the
 * cells. The clip's composition is made by the first video or split-screen read; later reads reuse
 * it and reopen it if it is closed. Both reads end in publishVideo, which gives the setting record
 * its own reference to the output. Previews use a second composition that lives from createSource
 * to releaseSource. A composition receives the cells and the name when it is made, so these have
 * to be set before the first read.
 */
#include "library/data/QGMTMSplitScreenRes.h"

#include "library/common/ResourceMediaInfo.h"
#include "splitscreen/QGMSSSplitScreenManager.h"
#include "splitscreen/records/QGMTMPictureSetting.h"
#include "splitscreen/QGMTSMediaManager.h"

QGMTMIObjectData *QGMTMSplitScreenInfo::createData()
{
    auto *data = new QGMTMSplitScreenData;
    data->setLibraryFlag(true);
    data->setCells(m_cells);
    data->fillFromDescriptor(this);
    return data;
}

QGMTMSplitScreenData::~QGMTMSplitScreenData()
{
    delete m_composition;
    delete m_previewComposition;
}

// Keeps the item size and the player configuration in step. A composition that already exists is
// not resized here; the read methods do that.
void QGMTMSplitScreenData::setResolution(const QSize &size)
{
    m_resolution = size;
    m_playerConfig.width = size.width();
    m_playerConfig.height = size.height();
}

// Assigns m_composition without deleting an earlier one, so callers check first that it is null.
// Without a config the player opens at m_resolution on a fully transparent background, so the
// resolution must be settled before the call.
void QGMTMSplitScreenData::createComposition(int mode, const QGMTMPlayerConfig *config)
{
    if (mode == 1) {
        m_composition = new QGMTSMediaManager;
    } else {
        m_composition = new QGMSSSplitScreenManager;
        m_composition->setWithSound(true);
    }
    m_composition->setPlayDuration(m_playDuration);
    m_composition->setSplitScreenName(name());
    if (config)
        m_composition->openPlayer(*config, true);
    else
        m_composition->openPlayer(m_resolution, QColor(0, 0, 0, 0), true);
    m_composition->setLayout(m_cells);
}

void QGMTMSplitScreenData::publishVideo(QGMTMVideoSetting &setting) const
{
    setting.setEngineHandle(nullptr);
    setting.height = m_resolution.height();
    setting.width = m_resolution.width();
    vl_handle output = m_composition->videoComposition();
    // The record gets a retained handle, so its reference is separate from the one the composition
    // holds. A composition without an output leaves the record with null.
    setting.setEngineHandle(output ? vlPlayerRetain(output) : nullptr);
}

bool QGMTMSplitScreenData::readVideoSetting(QGMTMVideoSetting &setting, const QSize &canvas, int mode)
{
    // A canvas the composition cannot take (a side beyond its limit) leaves the item at its own size, as the
    // composition stays: the two are saved, and must read back as they were.
    const bool usable = QGMSSSplitScreenPlayer::usableSize(canvas);
    if (!m_composition) {
        // This has to precede createComposition, which opens the player at m_resolution when it
        // gets no config.
        if (usable)
            m_resolution = canvas;
        createComposition(mode, nullptr);
    } else {
        // A repeated canvas of the same size skips the resize and goes straight to openIfClosed.
        if (usable && canvas != m_resolution) {
            m_resolution = canvas;
            m_composition->setResolutionAndReopen(canvas);
        }
        m_composition->openIfClosed();
    }
    publishVideo(setting);
    return true;
}

bool QGMTMSplitScreenData::readSplitScreenSetting(QGMTMVideoSetting &setting, const QGMTMPlayerConfig &config,
                                                  int mode)
{
    if (!m_composition) {
        m_playerConfig = config;
        createComposition(mode, &config);
    } else {
        if (config.width != m_playerConfig.width && config.height != m_playerConfig.height) {
            m_playerConfig = config;
            m_composition->setResolutionAndReopen(QSize(m_playerConfig.width, m_playerConfig.height));
        }
        m_composition->openIfClosed();
    }
    publishVideo(setting);
    return true;
}

// Makes no composition itself: before the first video read, or without an audio output, the record
// ends with a null handle and the result is still true.
bool QGMTMSplitScreenData::readAudioSetting(ResourceMediaInfo &setting, int)
{
    setting.setEngineHandle(nullptr);
    if (m_composition && m_composition->audioComposition())
        setting.setEngineHandle(vlPlayerRetain(m_composition->audioComposition()));
    return true;
}

// The duration is remembered even without a composition, so that createComposition can apply it
// later. The other two times are ignored.
void QGMTMSplitScreenData::setPlayTimes(qint64 duration, qint64, qint64)
{
    m_playDuration = duration;
    if (m_composition)
        m_composition->setPlayDuration(duration);
}

vl_handle QGMTMSplitScreenData::createSource(const QSize &canvas)
{
    if (!m_previewComposition) {
        m_previewComposition = new QGMSSSplitScreenManager;
        m_previewComposition->setPlayDuration(0);
        m_previewComposition->openPlayerToPreview(canvas, QColor(0, 0, 0, 0), false);
        m_previewComposition->setLayout(m_cells);
    } else if (!canvas.isEmpty() && canvas.height() != m_resolution.height()
               && canvas.width() != m_resolution.width()) {
        m_previewComposition->setResolutionAndReopen(canvas);
    }
    // A null output leaves the preview composition in place for the next call. Otherwise the
    // caller receives its own reference, which it gives back through releaseSource.
    vl_handle output = m_previewComposition->videoComposition();
    if (!output)
        return nullptr;
    vlCompSetFlags(output, 0x2000000);
    return vlPlayerRetain(output);
}

// The caller's reference is closed and released before the composition behind it is deleted. A
// null handle still drops the preview, so the next createSource builds a new one from the current
// cells.
void QGMTMSplitScreenData::releaseSource(vl_handle handle)
{
    if (handle) {
        vlPlayerClose(handle);
        vlPlayerRelease(handle);
    }
    delete m_previewComposition;
    m_previewComposition = nullptr;
}

// The copy gets a composition only if this item has one; otherwise its first read makes it. The
// preview composition is not copied. The new composition is sized but not opened here, which
// leaves that to openIfClosed in the copy's next read.
QGMTMIObjectData *QGMTMSplitScreenData::clone(int mode) const
{
    auto *copy = new QGMTMSplitScreenData;
    copy->setDescriptor(descriptor());
    copy->setName(name());
    copy->setThumbnail(thumbnail());
    copy->m_cells = m_cells;
    copy->setResolution(m_resolution);
    copy->m_libraryFlag = m_libraryFlag;
    if (m_composition) {
        auto *media = qobject_cast<QGMTSMediaManager *>(m_composition);
        // Mode 1 asks for a media composition; one made from a layout composition has no layers to take.
        if (mode == 1) {
            auto *target = new QGMTSMediaManager;
            target->setResolution(m_resolution);
            copy->m_composition = target;
        } else {
            copy->m_composition = new QGMSSSplitScreenManager;
            copy->m_composition->setWithSound(true);
            copy->m_composition->setResolution(m_resolution);
        }
        copy->m_composition->setPlayDuration(m_playDuration);
        copy->m_composition->setSplitScreenName(name());
        if (mode == 1) {
            if (media)
                static_cast<QGMTSMediaManager *>(copy->m_composition)->loadLayers(media->layerOrder());
        } else {
            copy->m_composition->setScreenInfos(m_composition->screenInfos());
        }
        // Besides the composition, this sets the copy's own duration field, which would otherwise
        // keep its default of 1000000.
        copy->setPlayTimes(m_playDuration, 0, 0);
    }
    return copy;
}

void QGMTMSplitScreenData::setComposition(QGMSSSplitScreenManager *composition)
{
    // Without this test, passing the current composition again would delete it and keep a dangling
    // pointer. Passing null drops the composition, and the next video read makes a new one.
    if (composition == m_composition)
        return;
    delete m_composition;
    m_composition = composition;
}
