/*
 * Plays library items through an engine player and mirrors the playback state into the library
 * node. The play object owns the engine handle and polls it with timers, turning position, end and
 * sound blocks into signals. The manager sits on top: playNode opens the node's file and starts
 * it, and the progress and finish signals come back to update the same node. The manager remembers
 * its node by pointer and serial and goes through currentNode before writing to it, since the node
 * may be deleted meanwhile.
 */
#include "library/views/QGMTMBasePlayObject.h"

#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMIObjectData.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/common/ResourceMediaInfo.h"

#include <QTimerEvent>

#include <cstring>
#include <memory>

namespace {

constexpr int kProgressInterval = 100;
constexpr int kAudioDataInterval = 50;
constexpr qint64 kNotifyInterval = 50000;
// Layout of an engine sound block: byte count at byte 40, samples from byte 44.
constexpr int kSoundBlockCountOffset = 40;
constexpr int kSoundBlockDataOffset = 44;

} // namespace

QGMTMBasePlayObject::QGMTMBasePlayObject(QObject *parent) : QObject(parent) {}

QGMTMBasePlayObject::~QGMTMBasePlayObject()
{
    releasePlayer();
}

// Drops the handle and the open flag together, so isOpen cannot stay true for a player that is
// gone. Timers are left to the callers.
void QGMTMBasePlayObject::releasePlayer()
{
    m_open = false;
    if (m_player) {
        vlPlayerRelease(m_player);
        m_player = nullptr;
    }
}

void QGMTMBasePlayObject::setPlayInfo(const PlayObjectInfo &info)
{
    m_sourcePlayer = info.handle;
    m_path = info.path;
    m_openParam1 = info.openWidth;
    m_openParam2 = info.openHeight;
    m_streamMode = info.streamKey;
    // openFile reads the player kind from this member rather than from an argument, so it has to
    // be set before the open below.
    m_playerKind = info.playerMode;
    m_startTime = info.startTime;
    m_userPointer = info.node;
    // An engine handle takes precedence over the path. The start time is applied only on that
    // route; openFile does not use it.
    if (m_sourcePlayer)
        openFromHandle(m_sourcePlayer, m_startTime);
    else
        openFile(m_path, m_streamMode, m_openParam1, m_openParam2);
}

bool QGMTMBasePlayObject::isPlaying() const
{
    return m_player && vlPlayerIsPlaying(m_player);
}

qint64 QGMTMBasePlayObject::duration() const
{
    return m_player ? vlPlayerDuration(m_player) : 1;
}

bool QGMTMBasePlayObject::OnPlay()
{
    if (!m_player || !vlPlayerPlay(m_player))
        return false;
    // Timers start only once the engine has accepted the play call. The sound mode is looked at
    // here alone, so switching it during playback takes effect at the next OnPlay.
    if (m_audioDataMode && !m_audioDataTimer.isActive())
        m_audioDataTimer.start(kAudioDataInterval, this);
    if (!m_progressTimer.isActive())
        m_progressTimer.start(kProgressInterval, this);
    return true;
}

bool QGMTMBasePlayObject::OnPause()
{
    if (!m_player || !vlPlayerPause(m_player))
        return false;
    m_progressTimer.stop();
    m_audioDataTimer.stop();
    return true;
}

bool QGMTMBasePlayObject::OnStop()
{
    if (!m_player || !vlPlayerStop(m_player))
        return false;
    m_progressTimer.stop();
    m_audioDataTimer.stop();
    // A null block with count 0 tells listeners that the sound has ended; OnPause sends nothing of
    // the kind.
    emit emitAudioData(nullptr, 0);
    return true;
}

void QGMTMBasePlayObject::OnClose()
{
    // Unlike in OnStop, the timers stop whatever the engine answers, because the player is
    // released right after. No closing sound block is emitted on this path.
    m_progressTimer.stop();
    m_audioDataTimer.stop();
    if (!m_player)
        return;
    vlPlayerStop(m_player);
    releasePlayer();
}

void QGMTMBasePlayObject::progressValueChange(double fraction)
{
    if (!m_player)
        return;
    const auto d = quint64(duration());
    // For a duration of 8000000 microseconds, a fraction of 0.25 seeks to 2000000.
    vlPlayerSeek(m_player, qint64(double(d) * fraction));
}

void QGMTMBasePlayObject::openFromHandle(vl_handle source, qint64 startTime)
{
    // A null source returns before anything is stopped, so the current player stays as it was.
    if (!source)
        return;
    OnStop();
    releasePlayer();
    // The retained reference is the one releasePlayer later gives back; the source handle remains
    // the caller's.
    m_player = vlPlayerRetain(source);
    if (!m_player)
        return;
    vlPlayerStop(m_player);
    vlPlayerSeek(m_player, startTime);
    vlPlayerSetNotifyInterval(m_player, kNotifyInterval);
    m_open = true;
}

bool QGMTMBasePlayObject::openFile(const QString &path, int streamMode, int openParam1, int openParam2)
{
    OnStop();
    releasePlayer();
    vl_handle stream = vlStreamOpenFile(path.toUtf8().constData(), 0);
    if (!stream)
        return false;
    vlStreamSetMode(stream, streamMode);
    m_player = vlPlayerCreate(m_playerKind);
    const bool opened = m_player && vlPlayerOpenStream(m_player, stream, openParam1, openParam2, nullptr, 0);
    // The local stream reference is given up whether or not the open succeeded, so neither path
    // leaks it.
    vlStreamRelease(stream);
    if (!opened)
        return false; // the unopened player goes with the next open, OnClose or the destructor
    vlPlayerSetNotifyInterval(m_player, kNotifyInterval);
    m_open = true;
    return true;
}

void QGMTMBasePlayObject::onPlayEnd()
{
    // Pausing comes first to stop the timers, so the end is not polled again. The 100 percent goes
    // out before the finish signal because the manager forgets its node on finish and would drop a
    // later progress value.
    OnPause();
    emit emitPlayProgress(100.0);
    emit emitPlayFinished();
}

void QGMTMBasePlayObject::updateProgress()
{
    quint64 d = quint64(duration());
    quint64 p = quint64(m_player ? vlPlayerPosition(m_player) : 0);
    // Position 0 sends no progress. Otherwise 2500000 of 10000000 gives 25 percent; a position of
    // 1 with a duration of 1 would read as 100 percent and is reported as 0 instead.
    if (p == 0)
        return;
    if (d == 0)
        d = 1;
    if (p == 1 && d == 1)
        p = 0;
    emit emitPlayProgress(double(p) / double(d) * 100.0);
}

void QGMTMBasePlayObject::playUpdateTimer()
{
    if (!m_player)
        return;
    if (vlPlayerIsAtEnd(m_player))
        onPlayEnd();
    else
        updateProgress();
}

void QGMTMBasePlayObject::updateAudioDataTimer()
{
    if (!m_player)
        return;
    vl_handle block = vlPlayerTakeSoundBlock(m_player, 1);
    if (block) {
        auto *bytes = reinterpret_cast<unsigned char *>(block);
        quint32 count = 0;
        std::memcpy(&count, bytes + kSoundBlockCountOffset, sizeof count);
        // The byte count is halved for the signal: a block of 4096 bytes is announced as 2048. The
        // pointer leads into the engine's block, which is returned just below, so a receiver must
        // copy what it wants to keep.
        emit emitAudioData(bytes + kSoundBlockDataOffset, int(count / 2));
    }
    vlPlayerReturnSoundBlock(m_player, block);
}

void QGMTMBasePlayObject::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_progressTimer.timerId())
        playUpdateTimer();
    else if (event->timerId() == m_audioDataTimer.timerId())
        updateAudioDataTimer();
    else
        QObject::timerEvent(event);
}

QGMTMPlayerManager *QGMTMPlayerManager::instance()
{
    // Created on first use and never deleted, so it is not torn down during static destruction at
    // exit.
    static QGMTMPlayerManager *manager = new QGMTMPlayerManager;
    return manager;
}

QGMTMPlayerManager::QGMTMPlayerManager(QObject *parent) : QObject(parent), m_playObject(new QGMTMBasePlayObject(this))
{
    connect(m_playObject, &QGMTMBasePlayObject::emitPlayFinished, this, &QGMTMPlayerManager::onPlayFinished);
    connect(m_playObject, &QGMTMBasePlayObject::emitPlayProgress, this, &QGMTMPlayerManager::onPlayProgress);
}

QGMTMPlayerManager::~QGMTMPlayerManager()
{
    delete m_playObject;
}

QGMTMDataNode *QGMTMPlayerManager::currentNode() const
{
    // The library may delete an item while it plays: a node that is gone is no longer current.
    return QGMTMDataNode::isLive(m_node, m_serial) ? m_node : nullptr;
}

void QGMTMPlayerManager::setCurrent(QGMTMDataNode *node)
{
    m_node = node;
    // The serial tells this node from a later one that happens to get the same address.
    m_serial = node ? node->serial() : 0;
}

namespace {

// Both values are written before the views are notified, so they repaint from a consistent pair.
// Pausing keeps the progress; stopping or finishing resets it.
void markPlaying(QGMTMDataNode *node, bool playing, bool resetProgress)
{
    node->setBool(LibraryKeys::NowPlaying, playing);
    if (resetProgress)
        node->setDouble(LibraryKeys::PlayingProgress, 0.0);
    node->notifyViews();
}

} // namespace

void QGMTMPlayerManager::playNode(QGMTMDataNode *node)
{
    if (!node)
        return;
    ResourceMediaInfo media;
    if (QGMTMBaseResources *descriptor = node->resourceInfo()) {
        std::unique_ptr<QGMTMIObjectData> instance(descriptor->createData());
        if (instance)
            instance->readAudioSetting(media, 0);
    }
    QGMTMDataNode *current = currentNode();
    // A paused node is still current, so it skips the open and resumes. After a stop or a finish
    // nothing is current, and the same node is opened afresh.
    if (current != node) {
        if (current)
            markPlaying(current, false, true);
        PlayObjectInfo info;
        info.path = media.path;
        info.node = node;
        m_playObject->setPlayInfo(info);
        // A file that does not open plays nothing: the item is not shown as playing.
        if (!m_playObject->isOpen()) {
            // The previous node was already marked idle and its player released, so nothing may
            // remain current.
            setCurrent(nullptr);
            return;
        }
    }
    markPlaying(node, true, false);
    setCurrent(node);
    if (!m_playObject->OnPlay()) {
        markPlaying(node, false, true);
        setCurrent(nullptr);
    }
}

void QGMTMPlayerManager::pausePlay()
{
    if (QGMTMDataNode *node = currentNode()) {
        markPlaying(node, false, false);
        m_playObject->OnPause();
    }
}

void QGMTMPlayerManager::stopPlay()
{
    if (QGMTMDataNode *node = currentNode()) {
        markPlaying(node, false, true);
        m_playObject->OnStop();
    }
    // Runs even when the node is gone, which clears a stale pointer.
    setCurrent(nullptr);
}

void QGMTMPlayerManager::seekTo(double fraction)
{
    m_playObject->progressValueChange(fraction);
}

void QGMTMPlayerManager::onPlayProgress(double percent)
{
    if (QGMTMDataNode *node = currentNode()) {
        node->setDouble(LibraryKeys::PlayingProgress, percent);
        node->notifyViews();
    }
}

void QGMTMPlayerManager::onPlayFinished()
{
    if (QGMTMDataNode *node = currentNode())
        markPlaying(node, false, true);
    setCurrent(nullptr);
}
