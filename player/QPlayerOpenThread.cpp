#include "player/QPlayerOpenThread.h"

#include "player/MediaStreamHelpers.h"

QPlayerOpenThread::QPlayerOpenThread(QObject *parent)
    : QThread(parent)
{
}

QPlayerOpenThread::~QPlayerOpenThread()
{
    if (isRunning()) {
        vlEngineSetAbort(1);
        wait();
        vlEngineSetAbort(0);
    }
    // A player nobody took over would otherwise stay alive.
    vlPlayerRelease(takeResult());
}

bool QPlayerOpenThread::startOpen(const QString &path, int mode, int width, int height)
{
    wait();
    // Taken over by now, or never wanted: a result still here belongs to nobody else.
    vlPlayerRelease(takeResult());
    m_path = path;
    m_mode = mode;
    m_width = width;
    m_height = height;
    start(QThread::InheritPriority);
    return true;
}

vl_handle QPlayerOpenThread::openPlayer(const QString &path, int mode, int width, int height)
{
    // The program's own recordings carry a packed header in front of the media: the stream starts past it.
    vl_handle stream = openMediaStream(path, mode);
    if (!stream)
        return nullptr;
    vl_handle player = createPlayer();
    if (vlPlayerOpenStream(player, stream, width, height, nullptr, 0) == 0) {
        vlPlayerRelease(player);
        player = nullptr;
    }
    vlStreamRelease(stream);
    return player;
}

vl_handle QPlayerOpenThread::createPlayer()
{
    return vlPlayerCreate(VL_PLAYER_FILE);
}

void QPlayerOpenThread::afterOpen()
{
}

void QPlayerOpenThread::run()
{
    emit emitStartOpen();
    m_result.store(openPlayer(m_path, m_mode, m_width, m_height));
    afterOpen();
    emit emitFinishOpen();
}
