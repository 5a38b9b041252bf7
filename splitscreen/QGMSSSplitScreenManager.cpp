/*
 * Keeps a video composition, and with sound an audio one, in step with a list of cells. The player
 * half stores the output format, opens and releases the engine objects, and answers the render
 * thread's data requests with background pictures and silence. The manager half owns the live and
 * the saved cells and gives each live cell one layer and one track. A fresh open has no layers, so
 * whoever opens must build afterwards. A build stores engine ids in the cells, and the later
 * single-cell updates select their node by those ids. Node setters act on the selected node, so a
 * selection comes before them.
 */
#include "splitscreen/QGMSSSplitScreenManager.h"

#include "engine/QBaseMediaSettings.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

// ---- player --------------------------------------------------------------------------------------------------

QGMSSSplitScreenPlayer::QGMSSSplitScreenPlayer(QObject *parent) : QObject(parent)
{
    // The default format is switched to its variant with an alpha plane. storeConfig later takes
    // the configuration's pixel format as it is, without this switch.
    if (m_format.mVframeFormat == VL_PIX_YUV420P)
        m_format.mVframeFormat = VL_PIX_YUVA420P;
}

QGMSSSplitScreenPlayer::~QGMSSSplitScreenPlayer()
{
    releaseAll();
}

bool QGMSSSplitScreenPlayer::usableSize(const QSize &size)
{
    // QSize counts as empty when either side is 0 or less. 8192 x 8192 passes, 8193 x 1 does not.
    return !size.isEmpty() && size.width() <= 8192 && size.height() <= 8192;
}

QMediaFormatInfo QGMSSSplitScreenPlayer::outputFormat() const
{
    QMutexLocker lock(&m_feedLock);
    return m_format;
}

qint64 QGMSSSplitScreenPlayer::sourceEndTime() const
{
    QMutexLocker lock(&m_feedLock);
    return m_sourceEndTime;
}

void QGMSSSplitScreenPlayer::setSourceEndTime(qint64 us)
{
    QMutexLocker lock(&m_feedLock);
    m_sourceEndTime = us;
}

void QGMSSSplitScreenPlayer::setFormatSize(const QSize &size)
{
    // The resolution and the configuration are written outside the lock because the data requests
    // read neither; only m_format is shared with the render thread.
    m_resolution = size;
    m_config.width = size.width();
    m_config.height = size.height();
    QMutexLocker lock(&m_feedLock);
    m_format.width = size.width();
    m_format.height = size.height();
}

void QGMSSSplitScreenPlayer::setResolution(const QSize &size)
{
    setFormatSize(size);
}

void QGMSSSplitScreenPlayer::setBackgroundColor(const QColor &color)
{
    m_bgColor = color;
    m_config.backgroundColor = color;
    QMutexLocker lock(&m_feedLock);
    m_format.bgColor = color;
}

void QGMSSSplitScreenPlayer::storeConfig(const QGMTMPlayerConfig &config)
{
    m_config = config;
    m_bgColor = config.backgroundColor;
    m_resolution = QSize(config.width, config.height);
    QMutexLocker lock(&m_feedLock);
    m_format.width = config.width;
    m_format.height = config.height;
    m_format.bgColor = config.backgroundColor;
    m_format.mVframeFormat = config.pixelFormat;
    m_format.sampleRate = config.sampleRate;
    m_format.channels = config.channels;
    m_format.sampleFormat = config.sampleFormat;
}

bool QGMSSSplitScreenPlayer::openPlayer(const QSize &size, const QColor &background, bool applyFormat)
{
    // Checked before anything is stored, so a refused call leaves the running compositions and the
    // old values alone. The values must be stored before openAll, which takes its copy of the
    // format once at the start.
    if (!usableSize(size))
        return false;
    m_applyFormat = applyFormat;
    setFormatSize(size);
    setBackgroundColor(background);
    releaseAll();
    openAll();
    return true;
}

bool QGMSSSplitScreenPlayer::openPlayer(const QGMTMPlayerConfig &config, bool applyFormat)
{
    if (!usableSize(QSize(config.width, config.height)))
        return false;
    m_applyFormat = applyFormat;
    storeConfig(config);
    releaseAll();
    openAll();
    return true;
}

bool QGMSSSplitScreenPlayer::openPlayerToPreview(const QSize &size, const QColor &background, bool applyFormat)
{
    // openPlayer checks the size too, but by then the end time would already be 0; checking here
    // keeps a refused call without effect. The 0 stays in force for later opens until
    // setSourceEndTime is called again.
    if (!usableSize(size))
        return false;
    setSourceEndTime(0);
    return openPlayer(size, background, applyFormat);
}

void QGMSSSplitScreenPlayer::closePlayer()
{
    if (m_video)
        vlPlayerClose(m_video);
}

// Can run on a player that was never opened, and twice in a row, since each handle is tested and
// then set to null. The compositions go first, then the two sources that fed them.
void QGMSSSplitScreenPlayer::releaseAll()
{
    if (m_video) {
        vlPlayerStop(m_video);
        vlPlayerClose(m_video);
        vlPlayerRelease(m_video);
        m_video = nullptr;
    }
    if (m_audio) {
        vlPlayerClose(m_audio);
        vlPlayerRelease(m_audio);
        m_audio = nullptr;
    }
    vl_handle bg, silence;
    {
        // The handles are taken out under the lock, but the engine is called after it is released.
        // A data request takes the same non-recursive lock in feedState, so holding it here could
        // deadlock if an engine call waited for a running request.
        QMutexLocker lock(&m_feedLock);
        bg = m_bgSource;
        silence = m_silenceSource;
        m_bgSource = m_silenceSource = nullptr;
    }
    // A retained composition may outlive us: its sources must not call back into a manager that is gone.
    for (vl_handle source : {bg, silence}) {
        if (!source)
            continue;
        vlSourceSetDataRequest(source, nullptr, nullptr);
        vlSourceRelease(source);
    }
}

// Expects releaseAll to have run: the handles are overwritten here without being released. Creates
// the compositions and their sources but no cell layers.
void QGMSSSplitScreenPlayer::openAll()
{
    const QMediaFormatInfo format = outputFormat();
    m_video = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
    if (m_applyFormat)
        vlPlayerSetVideoOption(m_video, 1, format.mVframeFormat);
    vl_handle bg = vlSourceCreate(VL_SOURCE_VIDEO);
    setVideoFrameFormat(bg, format, 1);
    {
        // The handle is stored before the data request is registered, so that even the first
        // request finds it in feedState.
        QMutexLocker lock(&m_feedLock);
        m_bgSource = bg;
    }
    vlSourceSetDataRequest(m_bgSource, &QGMSSSplitScreenPlayer::videoRequest, this);
    // A failed link is only logged; opening goes on and the caller is not told.
    if (vlCompLinkSources(m_video, m_bgSource, nullptr, 0, 0, 0, 0, 0) == 1)
        qDebug("--QGMSSSplitScreenPlayer-UMResult_true---V-");
    else
        qDebug("--QGMSSSplitScreenPlayer-UMResult_false--V--");
    vlCompSetFrameRateFlag(m_video, format.frameRateFlag);
    vlCompSetFrameRate(m_video, format.frameRateNum, format.frameRateDen);

    // The sound switch is read here only, so setWithSound takes effect at the next open. Without
    // sound m_audio stays null and the audio methods of the manager return early.
    if (m_withSound) {
        m_audio = vlPlayerCreate(VL_PLAYER_AUDIO_COMPOSITION);
        if (m_applyFormat)
            vlPlayerSetAudioOption(m_audio, 1, format.sampleFormat);
        vl_handle silence = vlSourceCreate(VL_SOURCE_AUDIO);
        setAudioFrameFormat(silence, format, 1);
        {
            QMutexLocker lock(&m_feedLock);
            m_silenceSource = silence;
        }
        vlSourceSetDataRequest(m_silenceSource, &QGMSSSplitScreenPlayer::audioRequest, this);
        if (vlCompLinkSources(m_audio, nullptr, m_silenceSource, 0, 0, 0, 0, 0) == 1)
            qDebug("--QGMSSSplitScreenPlayer-UMResult_true-A--");
        else
            qDebug("--QGMSSSplitScreenPlayer-UMResult_false--A--");
        vlCompSetPadDropFlag(m_audio, format.padDropFlag);
    }

    // Both sources get a first feed from time 0 here, without waiting for a request. For a still
    // preview the end is 0 as well.
    const qint64 end = sourceEndTime();
    if (m_bgSource)
        feedBackgroundVideo(m_bgSource, format, 0, end, false);
    if (m_silenceSource)
        feedSilenceAudio(m_silenceSource, format, 0, end, false);
}

QGMSSSplitScreenPlayer::FeedState QGMSSSplitScreenPlayer::feedState(vl_handle QGMSSSplitScreenPlayer::*source) const
{
    // The member pointer chooses which source handle to read. One lock covers all three values, so
    // a request cannot combine a new format with an old end time or source.
    QMutexLocker lock(&m_feedLock);
    return {m_format, m_sourceEndTime, this->*source};
}

int QGMSSSplitScreenPlayer::videoRequest(void *user, int64_t a, int64_t)
{
    // The user pointer is the player that openAll registered. With an end time of 0, a request at
    // 0 is still fed and one at 1 is not.
    const FeedState feed = static_cast<QGMSSSplitScreenPlayer *>(user)->feedState(&QGMSSSplitScreenPlayer::m_bgSource);
    // Nothing past the source end time: the request would otherwise push a picture at a.
    if (a > feed.end)
        return 2;
    feedBackgroundVideo(feed.source, feed.format, a, feed.end, false);
    return 2;
}

int QGMSSSplitScreenPlayer::audioRequest(void *user, int64_t a, int64_t)
{
    const FeedState feed =
        static_cast<QGMSSSplitScreenPlayer *>(user)->feedState(&QGMSSSplitScreenPlayer::m_silenceSource);
    if (a > feed.end)
        return 2;
    feedSilenceAudio(feed.source, feed.format, a, feed.end, false);
    return 2;
}

// ---- manager -------------------------------------------------------------------------------------------------

QGMSSSplitScreenManager::QGMSSSplitScreenManager(QObject *parent) : QGMSSSplitScreenPlayer(parent) {}

QGMSSSplitScreenManager::~QGMSSSplitScreenManager()
{
    deleteCells();
}

// Pointers handed out by screenInfos or savedScreenInfos dangle after this, so holders must fetch
// the lists again whenever the cells are replaced.
void QGMSSSplitScreenManager::deleteCells()
{
    qDeleteAll(m_cells);
    qDeleteAll(m_saved);
    m_cells.clear();
    m_saved.clear();
}

void QGMSSSplitScreenManager::refitCells()
{
    for (QGMSSSplitScreenInfo *cell : qAsConst(m_cells))
        cell->setResolutionAndFit(resolution().width(), resolution().height());
}

void QGMSSSplitScreenManager::setScreenInfos(const QGMSSSplitScreenInfoList &cells)
{
    if (!cells.isEmpty()) {
        // Copies first: the given cells may be our own.
        QGMSSSplitScreenInfoList fresh, saved;
        for (QGMSSSplitScreenInfo *cell : cells) {
            auto *copy = new QGMSSSplitScreenInfo;
            copy->assignCell(*cell);
            fresh.append(copy);
            // The saved copy is an object of its own, so edits to the live cell do not reach it
            // before commit.
            auto *keep = new QGMSSSplitScreenInfo;
            keep->assignCell(*cell);
            saved.append(keep);
        }
        deleteCells();
        m_cells = fresh;
        m_saved = saved;
    }
    // The build runs for an empty list too; the cells there are then get new layers and tracks.
    buildVideoLayers();
    buildAudioTracks();
}

void QGMSSSplitScreenManager::applyConfig(const QGMTMPlayerConfig &config)
{
    // A refused size ends the call with the old compositions and cells intact. After a successful
    // open the cells are refitted first, because the build sends their geometry to the engine.
    if (!openPlayer(config, applyFormat()))
        return;
    refitCells();
    buildVideoLayers();
    buildAudioTracks();
}

// Changes the lists only; the caller has to build afterwards, as setLayout does. The resolution
// should be set before, since every new cell takes it over.
void QGMSSSplitScreenManager::replaceCells(const QGMTMSplitScreenCellList &items)
{
    if (items.isEmpty())
        return;
    deleteCells();
    for (const QGMTMSplitScreenCell &item : items) {
        auto *cell = new QGMSSSplitScreenInfo;
        cell->setName(item.name);
        cell->setMackFile(item.maskFile);
        cell->setPlaceholderImage(item.image);
        cell->setImageSize(int(item.imageWidth), int(item.imageHeight));
        cell->setImageRect(item.imageRect);
        cell->setDragRect(item.dragRect);
        cell->setResolution(resolution());
        cell->clearMedia();
        m_cells.append(cell);
        // Copied last, when the live cell is complete, so that revert returns to the whole layout
        // state.
        auto *saved = new QGMSSSplitScreenInfo;
        saved->assignCell(*cell);
        m_saved.append(saved);
    }
}

void QGMSSSplitScreenManager::setLayout(const QGMTMSplitScreenCellList &items)
{
    replaceCells(items);
    buildVideoLayers();
    buildAudioTracks();
}

void QGMSSSplitScreenManager::setResolutionAndReopen(const QSize &size)
{
    if (!usableSize(size))
        return;
    // The size must be in the format before openAll reads it. Background, sound switch and format
    // flag keep their values, unlike with openPlayer, which takes new ones for the background and
    // the flag.
    setFormatSize(size);
    releaseAll();
    openAll();
    refitCells();
    buildVideoLayers();
    buildAudioTracks();
}

void QGMSSSplitScreenManager::revert()
{
    // Values are assigned into the existing cells instead of replacing them, so pointers to live
    // cells stay valid. The loop stops at the shorter list.
    for (int i = 0; i < m_cells.size() && i < m_saved.size(); ++i)
        m_cells[i]->assignCell(*m_saved.at(i));
    buildVideoLayers();
    buildAudioTracks();
}

void QGMSSSplitScreenManager::commit()
{
    // The lists are paired by index, so nothing is saved when their counts differ. No build is
    // needed, as the live cells do not change.
    if (m_saved.isEmpty() || m_saved.size() != m_cells.size())
        return;
    for (int i = 0; i < m_cells.size(); ++i)
        m_saved[i]->assignCell(*m_cells.at(i));
}

void QGMSSSplitScreenManager::openIfClosed()
{
    // Closed means here that there is no video handle, as before the first open or after
    // releaseAll.
    if (m_video)
        return;
    releaseAll();
    openAll();
    buildVideoLayers();
    buildAudioTracks();
}

void QGMSSSplitScreenManager::buildVideoLayers()
{
    if (!m_video)
        return;
    if (m_cells.isEmpty()) {
        vlCompSetVideoNodeCount(m_video, 0);
        return;
    }
    // The count goes through 0 so that the layers are made anew instead of being reused with
    // settings of earlier cells. Ids from before this point are no longer to be used.
    vlCompSetVideoNodeCount(m_video, 0);
    vlCompSetVideoNodeCount(m_video, m_cells.size());
    vlCompBeginEdit(m_video);
    for (int i = 0; i < m_cells.size(); ++i) {
        vl_handle id = vlCompVideoNode(m_video, i);
        // Kept in the cell because updateCellVideo selects the layer by it later.
        m_cells[i]->setVideoLayerId(id);
        vlCompSelectVideoNode(m_video, id);
        applyCellWithSource(m_cells[i]);
    }
    vlCompEndEdit(m_video);
}

void QGMSSSplitScreenManager::buildAudioTracks()
{
    if (!m_audio)
        return;
    if (m_cells.isEmpty()) {
        vlCompSetAudioNodeCount(m_audio, 0);
        return;
    }
    vlCompSetAudioNodeCount(m_audio, 0);
    vlCompSetAudioNodeCount(m_audio, m_cells.size());
    vlCompBeginEdit(m_audio);
    // Every cell gets a track and an id, even without sound, so that track i belongs to cell i and
    // a later media change has a track to write to. Sound is applied only for media that has
    // audio.
    for (int i = 0; i < m_cells.size(); ++i) {
        vlCompPrepareAudioTrack(m_audio, i);
        vl_handle id = vlCompAudioNode(m_audio, i);
        m_cells[i]->setAudioTrackId(id);
        vlCompSelectAudioNode(m_audio, id);
        const QGMSSResourceInfo info = m_cells[i]->resourceInfo();
        if (!info.m_resourcesPath.isEmpty() && info.m_hasAudio)
            applySound(m_cells[i]->audio(), true);
    }
    vlCompEndEdit(m_audio);
}

bool QGMSSSplitScreenManager::isEmptyCell(const QGMSSBaseWatermarkInfo *cell)
{
    // The type test also guards the cast below. Other kinds of items are never empty cells, so
    // their pictures are not suppressed.
    if (!cell || cell->type() != QGMSSBaseWatermarkInfo::SplitScreen)
        return false;
    const auto *c = static_cast<const QGMSSSplitScreenInfo *>(cell);
    return c->resourceInfo().m_resourcesPath.isEmpty() && c->placeholderImage().isEmpty();
}

void QGMSSSplitScreenManager::applyCellWithSource(const QGMSSBaseWatermarkInfo *cell)
{
    const QGMSSImageSetting s = cell->image();
    // An empty cell normally has its image, mask and source cleared. With bDragMainImage set it
    // takes the other branch and shows its picture, which applyTone then tints.
    if (s.image.isEmpty() || (isEmptyCell(cell) && !s.bDragMainImage)) {
        vlNodeSetImageFile(m_video, nullptr);
        vlNodeSetMaskFile(m_video, nullptr);
        vlNodeSetSource(m_video, nullptr);
    } else {
        vlNodeSetMaskFile(m_video, s.mask_image.toUtf8().constData());
        vlNodeSetImageFile(m_video, s.image.toUtf8().constData());
    }
    applyPictureSettings(s);
}

void QGMSSSplitScreenManager::applyTone(const QGMSSImageSetting &s)
{
    // Colour balance as offsets of the two colour differences (the JPEG weights); a negative green also pulls
    // the red axis.
    const int r = s.green < 0 ? s.red + s.green / 2 : s.red;
    // For red 0, green -100, blue 0 the red axis becomes -50, giving u = trunc(41.565) = 41 and v
    // = trunc(16.87) = 16. Without the pull on red it would be 33 and 41.
    const int u = int(std::trunc(0.5 * s.blue - (0.1687 * r + 0.3313 * s.green)));
    const int v = int(std::trunc(0.5 * r - 0.4187 * s.green - 0.0813 * s.blue));
    // Written on every call, 0 included, so that the tint disappears once the drag flag is
    // cleared.
    vlNodeSetTint(m_video, s.bDragMainImage ? 0x80FF0000u : 0u);
    vlNodeSetColorBalance(m_video, std::min(u, 255), std::min(v, 255));
}

// Writes every setting each time to the selected layer, without comparing with earlier values. The
// image and mask files are left alone, which makes this the path for changes of settings only.
void QGMSSSplitScreenManager::applyPictureSettings(const QGMSSImageSetting &s)
{
    vlNodeSetMaskSmall(m_video, 1);
    vlNodeSetAppend(m_video, 1);
    vlNodeSetMirror(m_video, s.mirror);
    vlNodeSetBrightnessFactor(m_video, s.brightness);
    // Saturation and contrast are 100-neutral here, levels (0 neutral) in the engine.
    vlNodeSetSaturation(m_video, vlColourPercentToLevel(s.saturation));
    vlNodeSetHue(m_video, s.hue);
    vlNodeSetBrightness(m_video, s.offset_y);
    vlNodeSetContrast(m_video, vlColourPercentToLevel(s.contrast));
    applyTone(s);
    vlNodeSetDenoise(m_video, int(s.bilateral_radius), int(s.bilateral_blur));
    vlNodeSetSharpen(m_video, s.sharpen);
    vlNodeSetBorder(m_video, s.border);
    vlNodeSetOpacity(m_video, s.alpha);
    vlNodeSetPosition(m_video, s.pos_x, s.pos_y);
    vlNodeSetSize(m_video, s.width, s.height);
    vlNodeSetSourceWindow(m_video, s.splitTime, 0);
    // A vertical flip shows as a half turn on top of the rotation; the horizontal part is the mirror.
    vlNodeSetRotation(m_video, s.vFlip ? (s.angle + 180) % 360 : s.angle);
}

void QGMSSSplitScreenManager::applySound(const QGMSSAudioSetting &setting, bool withSource)
{
    const QGMSSAudioSetting s = setting;
    // With source, an empty path clears the track's file and the settings below are still written.
    if (withSource)
        vlAudioSetSoundFile(m_audio, s.path.isEmpty() ? nullptr : s.path.toUtf8().constData());
    else if (s.path.isEmpty())
        return;
    vlAudioSetLoop(m_audio, s.loop, 0);
    vlAudioSetMode(m_audio, s.mode);
    vlAudioSetVolume(m_audio, s.volume);
    vlAudioSetWeight(m_audio, s.weight);
    vlAudioSetWindow(m_audio, s.start_time, s.duration);
    vlAudioSetSourceWindow(m_audio, s.split_time, s.split_duration);
}

// Does not test m_video itself: callers must make sure the composition is open and that the cell's
// layer id comes from the latest build.
void QGMSSSplitScreenManager::updateCellVideo(QGMSSBaseWatermarkInfo *cell, bool withSource)
{
    if (!cell)
        return;
    vlCompBeginEdit(m_video);
    vlCompSelectVideoNode(m_video, cell->videoLayerId());
    // An empty cell takes the full path even for a change of settings, because its picture depends
    // on the drag flag and applyPictureSettings would not show or remove it.
    if (withSource || isEmptyCell(cell))
        applyCellWithSource(cell);
    else
        applyPictureSettings(cell->image());
    vlCompEndEdit(m_video);
}

void QGMSSSplitScreenManager::updateCellAudio(QGMSSBaseWatermarkInfo *cell, bool withSource)
{
    if (!cell)
        return;
    vlCompBeginEdit(m_audio);
    vlCompSelectAudioNode(m_audio, cell->audioTrackId());
    applySound(cell->audio(), withSource);
    vlCompEndEdit(m_audio);
}

void QGMSSSplitScreenManager::updateSplitScreenOne(QGMSSSplitScreenInfo *cell, bool withSource)
{
    // The list is searched by pointer, so a cell that was deleted or belongs to someone else is
    // ignored without being dereferenced; a copy with equal contents does not count either.
    if (m_video && cell && m_cells.contains(cell))
        updateCellVideo(cell, withSource);
}

void QGMSSSplitScreenManager::updateSplitScreenAudioOne(QGMSSSplitScreenInfo *cell, bool withSource)
{
    if (m_audio && cell && m_cells.contains(cell))
        updateCellAudio(cell, withSource);
}

void QGMSSSplitScreenManager::changeResourceToSplitScreen(QGMSSSplitScreenInfo *cell)
{
    if (m_cells.isEmpty() || !m_cells.contains(cell))
        return;
    // For a cell whose media changed: files and settings are both sent again.
    // changeDataToSplitScreen sends the settings alone and leaves the loaded sound file in place.
    updateSplitScreenOne(cell, true);
    updateSplitScreenAudioOne(cell, true);
}

void QGMSSSplitScreenManager::changeDataToSplitScreen(QGMSSSplitScreenInfo *cell)
{
    if (m_cells.isEmpty() || !m_cells.contains(cell))
        return;
    updateSplitScreenOne(cell, false);
    updateSplitScreenAudioOne(cell, false);
}
