/*
 * Plays one animation file on timers and hands its pictures to a library node. A start delay leads
 * to onSpcaeTimer(), which opens the player and reads the frame rate; onTimer() then emits a
 * picture and steps on, and after the last one a pause leads back to it. The manager in the second
 * half ties this player to a current node, kept as pointer and serial, and puts each picture into
 * that node as its thumbnail image.
 */
#include "library/views/QGMTMAnimationFrames.h"

#include "library/data/QGMTMTreeNodes.h"
#include "player/MediaStreamHelpers.h"

#include <QTimer>

#include <memory>

QGMTMAnimationFrames::QGMTMAnimationFrames(QObject *parent)
    : QObject(parent), m_startTimer(new QTimer), m_frameTimer(new QTimer), m_loopTimer(new QTimer)
{
    connect(m_startTimer, &QTimer::timeout, this, &QGMTMAnimationFrames::onSpcaeTimer);
    connect(m_frameTimer, &QTimer::timeout, this, &QGMTMAnimationFrames::onTimer);
    connect(m_loopTimer, &QTimer::timeout, this, &QGMTMAnimationFrames::onCenterSpcaeTimer);
    // Frame intervals of 33 or 40 ms must keep their pace.
    m_frameTimer->setTimerType(Qt::PreciseTimer);
}

QGMTMAnimationFrames::~QGMTMAnimationFrames()
{
    // The timers were made without a parent, so nothing else deletes them.
    delete m_startTimer;
    delete m_frameTimer;
    delete m_loopTimer;
    releasePlayer();
}

void QGMTMAnimationFrames::setAnimationPath(const QString &path)
{
    m_path = path;
}

void QGMTMAnimationFrames::startAnimation()
{
    // A delay already running is not restarted. onSpcaeTimer() reads m_path when the delay ends,
    // so a path set in the meantime is the one that opens.
    if (m_path.isEmpty() || m_startTimer->isActive())
        return;
    m_startTimer->start(int(m_startDelay));
}

void QGMTMAnimationFrames::stopAnimation()
{
    releasePlayer();
    m_startTimer->stop();
    m_frameTimer->stop();
    m_loopTimer->stop();
    m_currentFrame = QImage();
}

bool QGMTMAnimationFrames::isPlaying() const
{
    return m_player && (m_frameTimer->isActive() || m_loopTimer->isActive());
}

int QGMTMAnimationFrames::intervalForRate(unsigned num, unsigned den)
{
    if (num == 0 || den == 0 || quint64(num) == quint64(den) * 1000)
        return 100;
    // For 30000 / 1001 this gives 1001000 / 30000 = 33 ms, and for 25 / 1 it gives 40 ms. The
    // 64-bit product keeps a large den from overflowing.
    return int(quint64(den) * 1000 / num);
}

void QGMTMAnimationFrames::releasePlayer()
{
    if (m_player) {
        vlPlayerRelease(m_player);
        m_player = nullptr;
    }
}

void QGMTMAnimationFrames::onSpcaeTimer()
{
    m_startTimer->stop();
    if (m_path.isEmpty())
        return;
    releasePlayer();
    m_player = vlPlayerCreate(VL_PLAYER_ANIMATION);
    if (!m_player)
        return;
    vlPlayerSetVideoOption(m_player, 1, VL_PIX_RGB32);
    vl_handle stream = openMediaStream(m_path);
    if (!stream) {
        releasePlayer();
        return;
    }
    const bool opened = vlPlayerOpenAnimation(m_player, stream) != 0;
    // This reference to the stream is given back whether or not the animation opened, so the exits
    // below need not release it.
    vlStreamRelease(stream);
    if (!opened || !vlPlayerHasVideo(m_player)) {
        releasePlayer();
        return;
    }
    vl_handle info = vlInfoCreate(VL_PLAYER_ANIMATION);
    if (!info || !vlInfoFillFromPlayer(info, m_player)) {
        if (info)
            vlInfoRelease(info);
        releasePlayer();
        return;
    }
    m_frameInterval = intervalForRate(vlInfoFrameRateNum(info), vlInfoFrameRateDen(info));
    vlInfoRelease(info);
    if (!m_frameTimer->isActive()) {
        // The first picture is shown at once; the timer alone would bring it one interval late.
        onTimer();
        m_frameTimer->start(m_frameInterval);
    }
}

void QGMTMAnimationFrames::onTimer()
{
    if (!m_player) {
        m_frameTimer->stop();
        m_currentFrame = QImage();
        return;
    }
    // The extracted image belongs to the caller, and the unique_ptr frees it after the copy. When
    // nothing could be extracted, an empty image is emitted.
    std::unique_ptr<QImage> taken(extractFrameImage(m_player, 0, 0));
    m_currentFrame = taken ? *taken : QImage();
    emit emitCurrentFrames(m_currentFrame);
    if (!vlPlayerStep(m_player, 1)) {
        vlPlayerStop(m_player);
        m_frameTimer->stop();
        m_loopTimer->start(int(m_loopPause));
    }
}

void QGMTMAnimationFrames::onCenterSpcaeTimer()
{
    // QTimer repeats by default, so the pause is stopped by hand to fire once per round.
    m_loopTimer->stop();
    if (!m_frameTimer->isActive()) {
        onTimer();
        m_frameTimer->start(m_frameInterval);
    }
}

namespace {

// Backslashes and case do not make another file of the same animation.
QString normalisedPath(const QString &path)
{
    QString p = path;
    // So "Lib\A.gif" and "lib/a.gif" compare equal.
    p.replace('\\', '/');
    return p.toLower();
}

QString animationPathOf(const QGMTMDataNode *node)
{
    return QString::fromUtf8(node->getString(LibraryKeys::AnimationPath));
}

} // namespace

QGMTMAniFramesManager *QGMTMAniFramesManager::instance()
{
    // Made on the first call and not deleted at exit.
    static QGMTMAniFramesManager *manager = new QGMTMAniFramesManager;
    return manager;
}

QGMTMAniFramesManager::QGMTMAniFramesManager(QObject *parent)
    : QObject(parent), m_frames(new QGMTMAnimationFrames(this))
{
    connect(m_frames, &QGMTMAnimationFrames::emitCurrentFrames, this, &QGMTMAniFramesManager::currentFrames);
}

QGMTMAniFramesManager::~QGMTMAniFramesManager()
{
    delete m_frames;
}

// Makes node the animated one. A null node changes nothing, a node without a path stops the
// playing, and asking again for the current node with the same path lets the animation run on
// without a restart.
void QGMTMAniFramesManager::playNodeAnimation(QGMTMDataNode *node)
{
    if (!node)
        return;
    const QString path = animationPathOf(node);
    if (path.isEmpty()) {
        m_frames->stopAnimation();
        m_node = nullptr;
        return;
    }
    // Compared in normal form, but opened as stored: file names are case-sensitive here.
    QGMTMDataNode *current = currentNode();
    if (!current) {
        m_frames->stopAnimation();
        m_frames->setAnimationPath(path);
        m_frames->startAnimation();
    } else if (current == node) {
        if (normalisedPath(m_frames->animationPath()) != normalisedPath(path)) {
            m_frames->stopAnimation();
            m_frames->setAnimationPath(path);
            m_frames->startAnimation();
        }
    } else {
        m_frames->setAnimationPath(path);
        m_frames->startAnimation();
    }
    m_node = node;
    m_serial = node->serial();
}

void QGMTMAniFramesManager::stopNodeAnimation()
{
    // The timers stop before the node's image is cleared, so no later picture can bring it back.
    m_frames->stopAnimation();
    if (QGMTMDataNode *node = currentNode()) {
        node->setThumbnailImage(QImage());
        node->notifyViews();
    }
    m_node = nullptr;
}

void QGMTMAniFramesManager::currentFrames(QImage frame)
{
    if (QGMTMDataNode *node = currentNode()) {
        node->setThumbnailImage(frame);
        node->notifyViews();
    }
}

QGMTMDataNode *QGMTMAniFramesManager::currentNode() const
{
    // The library may delete the item while it animates: a node that is gone is no longer current.
    return QGMTMDataNode::isLive(m_node, m_serial) ? m_node : nullptr;
}
