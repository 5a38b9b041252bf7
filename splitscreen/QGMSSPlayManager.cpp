/*
 * Builds the preview composition from a background and a silence source, fills both up to the play
 * duration and keeps them supplied through a callback. A new size or colour goes through close,
 * open and feed, which yields a new preview handle without attachments, so overlay and sound have
 * to be attached after it, as bindManager does. Those two compositions are borrowed: close
 * releases the preview and both sources but leaves them alone. Later edits only raise flags, which
 * updatePlayer clears.
 */
#include "splitscreen/QGMSSPlayManager.h"

#include "engine/QBaseMediaSettings.h"
#include "splitscreen/QGMSSSplitScreenManager.h"

#include <QDebug>

QGMSSPlayManager::QGMSSPlayManager(QObject *parent) : QObject(parent)
{
    open();
    feed();
}

QGMSSPlayManager::~QGMSSPlayManager()
{
    close();
}

QMediaFormatInfo QGMSSPlayManager::format() const
{
    QMutexLocker lock(&m_feedLock);
    return m_format;
}

qint64 QGMSSPlayManager::playDuration() const
{
    QMutexLocker lock(&m_feedLock);
    return m_playDuration;
}

void QGMSSPlayManager::setPlayDuration(qint64 us)
{
    QMutexLocker lock(&m_feedLock);
    m_playDuration = us;
}

void QGMSSPlayManager::open()
{
    // Copied before the lock is taken below: QMutex is not recursive, so calling format() inside
    // that block would deadlock.
    const QMediaFormatInfo f = format();
    {
        QMutexLocker lock(&m_feedLock);
        if (!m_bgSource)
            m_bgSource = vlSourceCreate(VL_SOURCE_VIDEO);
        if (!m_silenceSource)
            m_silenceSource = vlSourceCreate(VL_SOURCE_AUDIO);
    }
    setVideoFrameFormat(m_bgSource, f, 1);
    // The callback gets this object as its user pointer, so close has to unhook it before the
    // object goes away.
    vlSourceSetDataRequest(m_bgSource, &QGMSSPlayManager::sourceRequest, this);
    setAudioFrameFormat(m_silenceSource, f, 1);
    vlSourceSetDataRequest(m_silenceSource, &QGMSSPlayManager::sourceRequest, this);
    m_preview = vlPlayerCreate(VL_PLAYER_SPLIT_PREVIEW);
    if (vlCompLinkSources(m_preview, m_bgSource, m_silenceSource, 0, 0, 0, 0, 0) != 0)
        qDebug("--success--");
    else
        qDebug("--falur--");
    vlCompSetFrameRateFlag(m_preview, f.frameRateFlag);
    vlCompSetPadDropFlag(m_preview, f.padDropFlag);
    vlCompSetFrameRate(m_preview, f.frameRateNum, f.frameRateDen);
    vlCompSetOutputSwitch(m_preview, 1);
    // The node the overlay and the background sound attach to, selected for the calls addressed to the preview.
    vlCompSetVideoNodeCount(m_preview, 1);
    vlCompSelectVideoNode(m_preview, vlCompVideoNode(m_preview, 0));
    vlCompSetAudioNodeCount(m_preview, 1);
    vlCompSelectAudioNode(m_preview, vlCompAudioNode(m_preview, 0));
}

void QGMSSPlayManager::close()
{
    // The player goes first, so that it no longer draws on the sources when they are released.
    if (m_preview) {
        vlPlayerStop(m_preview);
        vlPlayerClose(m_preview);
        vlPlayerRelease(m_preview);
        m_preview = nullptr;
    }
    vl_handle bg, silence;
    {
        QMutexLocker lock(&m_feedLock);
        bg = m_bgSource;
        silence = m_silenceSource;
        // Nulled under the lock, so a request that copies the handles from now on gets null, and
        // open creates new sources.
        m_bgSource = m_silenceSource = nullptr;
    }
    for (vl_handle source : {bg, silence}) {
        if (!source)
            continue;
        // Unhooking and releasing run outside the lock: should the engine wait here for a running
        // request, that request can still take the lock and finish.
        vlSourceSetDataRequest(source, nullptr, nullptr);
        vlSourceRelease(source);
    }
}

void QGMSSPlayManager::feed()
{
    const QMediaFormatInfo f = format();
    const qint64 end = playDuration();
    feedBackgroundVideo(m_bgSource, f, 0, end, false);
    feedSilenceAudio(m_silenceSource, f, 0, end, false);
}

int QGMSSPlayManager::sourceRequest(void *user, int64_t a, int64_t)
{
    // The state is copied under the lock and used after it, so setters are not held up while
    // material is produced. Whichever source asked, both are fed from a to the end.
    auto *self = static_cast<QGMSSPlayManager *>(user);
    QMediaFormatInfo f;
    qint64 end;
    vl_handle bg, silence;
    {
        QMutexLocker lock(&self->m_feedLock);
        f = self->m_format;
        end = self->m_playDuration;
        bg = self->m_bgSource;
        silence = self->m_silenceSource;
    }
    // Nothing is produced past the play duration: the request would otherwise push a picture at a.
    if (a > end)
        return 2;
    feedBackgroundVideo(bg, f, a, end, false);
    feedSilenceAudio(silence, f, a, end, false);
    return 2;
}

void QGMSSPlayManager::bindManager(QGMSSSplitScreenManager *manager)
{
    if (!manager)
        return;
    // The duration comes first because setFormat feeds the new sources up to it. The attachments
    // come last because setFormat replaces the preview they belong to.
    setPlayDuration(manager->playDuration());
    setFormat(manager->previewBackgroundColor(), manager->resolution());
    attachOverlay(manager->videoComposition());
    attachBackgroundSound(manager->audioComposition());
}

bool QGMSSPlayManager::setFormat(const QColor &background, const QSize &size)
{
    if (size.isEmpty())
        return false;
    {
        // The block ends before close(), which takes the same lock.
        QMutexLocker lock(&m_feedLock);
        m_format.width = size.width();
        m_format.height = size.height();
        m_format.bgColor = background;
    }
    close();
    open();
    feed();
    return true;
}

bool QGMSSPlayManager::attachOverlay(vl_handle videoComposition)
{
    if (!videoComposition)
        return false;
    // Stored before the engine is asked, so after a refusal the next marked change tries the same
    // composition again.
    m_overlay = videoComposition;
    vlCompBeginEdit(m_preview);
    vlCompBeginEdit(m_overlay);
    vlPlayerSeek(m_overlay, 0);
    vlCompEndEdit(m_overlay);
    const int attached = vlNodeSetComposition(m_preview, m_overlay);
    vlCompSetOverlayOption(m_preview, 1);
    vlNodeSetSize(m_preview, 1.0, 1.0);
    vlCompEndEdit(m_preview);
    return attached != 0;
}

bool QGMSSPlayManager::attachBackgroundSound(vl_handle audioComposition)
{
    if (!audioComposition)
        return false;
    m_sound = audioComposition;
    vlCompBeginEdit(m_preview);
    vlCompBeginEdit(m_sound);
    vlPlayerSeek(m_sound, 0);
    vlCompEndEdit(m_sound);
    const int attached = vlAudioSetComposition(m_preview, m_sound);
    vlAudioSetMode(m_preview, 1);
    vlCompEndEdit(m_preview);
    return attached != 0;
}

bool QGMSSPlayManager::watermarkAudioBgChange()
{
    // Several edits between two ticks cost one re-attachment, since a flag set twice is still one
    // flag.
    m_overlayChanged = true;
    m_soundChanged = true;
    return true;
}

void QGMSSPlayManager::updatePlayer()
{
    if (!m_preview)
        return;
    if (m_overlayChanged) {
        // Cleared before the work, so a change marked during the re-attachment stays pending for
        // the next call. Without a preview the flags are left set.
        m_overlayChanged = false;
        reattachOverlay();
    }
    if (m_soundChanged) {
        m_soundChanged = false;
        reattachSound();
    }
}

void QGMSSPlayManager::reattachOverlay()
{
    if (!m_preview || !m_overlay)
        return;
    // The composition goes back to time 0 inside its own edit, nested in the preview's. The
    // overlay option is not repeated, as attachOverlay has set it on this preview; reattachSound
    // likewise leaves the audio mode alone.
    vlCompBeginEdit(m_preview);
    vlCompBeginEdit(m_overlay);
    vlPlayerSeek(m_overlay, 0);
    vlCompEndEdit(m_overlay);
    vlNodeSetComposition(m_preview, m_overlay);
    vlNodeSetSize(m_preview, 1.0, 1.0);
    vlCompEndEdit(m_preview);
}

void QGMSSPlayManager::reattachSound()
{
    if (!m_preview || !m_sound)
        return;
    vlCompBeginEdit(m_preview);
    vlCompBeginEdit(m_sound);
    vlPlayerSeek(m_sound, 0);
    vlCompEndEdit(m_sound);
    vlAudioSetComposition(m_preview, m_sound);
    vlCompEndEdit(m_preview);
}

void QGMSSPlayManager::playerSeek(qulonglong t)
{
    if (!m_preview)
        return;
    vlCompBeginEdit(m_preview);
    // The attached compositions are sought one by one to the same time as the preview, within one
    // edit of the preview, so that the three change together. An attachment not yet made is
    // skipped.
    for (vl_handle attached : {m_overlay, m_sound}) {
        if (!attached)
            continue;
        vlCompBeginEdit(attached);
        vlPlayerSeek(attached, qint64(t));
        vlCompEndEdit(attached);
    }
    vlPlayerSeek(m_preview, qint64(t));
    vlCompEndEdit(m_preview);
}
