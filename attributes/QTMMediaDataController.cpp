/*
 * Owns one clip's settings object: data() hands it out untyped, the destructor deletes it, and
 * clone() fills a newly created object of the same kind from it.
 */
#include "attributes/QTMMediaDataController.h"

#include "engine/QMediaSettingClasses.h"

QTMMediaDataController::QTMMediaDataController(QBaseMediaSettings *settings)
    : QBaseMediaDataController(settings), m_settings(settings)
{
}

QTMMediaDataController::~QTMMediaDataController()
{
    delete m_settings;
}

void *QTMMediaDataController::data() const
{
    // The pointer leaves as void*, so a reader must cast it back to QBaseMediaSettings* and not to
    // a derived class.
    return m_settings;
}

QBaseMediaDataController *QTMMediaDataController::clone() const
{
    if (!m_settings)
        return nullptr;
    QMediaSettingCreator creator;
    QBaseMediaSettings *copy = creator.create(m_settings->kind());
    if (!copy)
        return nullptr;
    // false is the live copy and true the defaults. A record the source cannot supply is not set
    // on the copy.
    for (bool secondary : {false, true}) {
        QVideoSettingData v;
        if (m_settings->videoSetting(v, secondary))
            copy->setVideoSetting(v, secondary);
        QAudioSettingData a;
        if (m_settings->audioSetting(a, secondary))
            copy->setAudioSetting(a, secondary);
        QTextSettingData t;
        if (m_settings->textSetting(t, secondary))
            copy->setTextSetting(t, secondary);
    }
    int w = 0, h = 0;
    m_settings->canvasSize(w, h);
    copy->setCanvasSize(w, h);
    int num = 0, den = 0;
    m_settings->frameRate(num, den);
    copy->setFrameRate(num, den);
    return new QTMMediaDataController(copy);
}
