/*
 * Holds a clip's audio state and replaces its waveform object; mute, highlight and handle flags
 * have no saved copy.
 */
#include "timeline/model/QTLAudioController.h"
#include "widgets/QWriteCount.h"

#include "timeline/model/QMediaDataRefresh.h"

QTLAudioController::QTLAudioController(QMediaBlockChunk *clip)
    : m_clip(clip)
{
}

QTLAudioController::~QTLAudioController()
{
    // Deleting the thread object stops its worker before the clip goes.
    delete m_refreshObject;
}

void QTLAudioController::saveState()
{
    modelwrites::note();
    m_savedVolume = m_volume;
    m_savedFadeIn = m_fadeIn;
    m_savedFadeOut = m_fadeOut;
}

void QTLAudioController::setAudioRefreshObject(QBaseAudioRefreshObject *object)
{
    // Setting the same object again must return here, or the delete below would leave
    // m_refreshObject dangling.
    if (object == m_refreshObject)
        return;
    delete m_refreshObject;
    modelwrites::note();
    m_refreshObject = object;
}
