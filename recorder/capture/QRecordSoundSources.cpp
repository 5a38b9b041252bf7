#include "recorder/capture/QRecordSoundSources.h"

// The sound capture library is built by its own folder; a tree without it records pictures only.
#if __has_include("recorder/capture/audio/QRecordAudioObject.h")
#include "recorder/capture/audio/QRecordAudioObject.h"
#define CB_SOUND_CAPTURE 1
#else
#define CB_SOUND_CAPTURE 0
#endif

QRecordSoundSources::QRecordSoundSources(QObject *parent) : QObject(parent)
{
#if CB_SOUND_CAPTURE
    m_system = new QRecordAudioObject(QRecordAudioObject::SystemSound, this);
    m_microphone = new QRecordAudioObject(QRecordAudioObject::Microphone, this);
    for (QRecordAudioObject *source : {m_system, m_microphone}) {
        source->setLevelMetering(true);
        connect(source, &QRecordAudioObject::emitAudioRecordFail, this, &QRecordSoundSources::emitAudioRecordFail);
        connect(source, &QRecordAudioObject::emitVolume, this, &QRecordSoundSources::emitAudioVolume);
    }
#endif
}

QRecordSoundSources::~QRecordSoundSources()
{
    stop();
}

void QRecordSoundSources::setRecorders(vl_handle system, vl_handle microphone)
{
    Q_UNUSED(system)
    Q_UNUSED(microphone)
#if CB_SOUND_CAPTURE
    m_system->setRecorder(system);
    m_microphone->setRecorder(microphone);
#endif
}

void QRecordSoundSources::setSystemVolume(float volume)
{
    Q_UNUSED(volume)
#if CB_SOUND_CAPTURE
    m_system->setVolume(volume);
#endif
}

void QRecordSoundSources::start(bool system, bool microphone)
{
    Q_UNUSED(system)
    Q_UNUSED(microphone)
#if CB_SOUND_CAPTURE
    if (microphone)
        m_microphone->start();
    if (system)
        m_system->start();
#endif
}

void QRecordSoundSources::stop()
{
#if CB_SOUND_CAPTURE
    m_system->stop();
    m_microphone->stop();
#endif
}

void QRecordSoundSources::setRecording(bool recording)
{
    Q_UNUSED(recording)
#if CB_SOUND_CAPTURE
    m_system->setRecording(recording);
    m_microphone->setRecording(recording);
#endif
}

void QRecordSoundSources::setMicrophonePauseOffset(qint64 offsetUs)
{
    Q_UNUSED(offsetUs)
#if CB_SOUND_CAPTURE
    m_microphone->setPauseOffset(offsetUs);
#endif
}

vl_handle QRecordSoundSources::microphoneEngineSource() const
{
#if CB_SOUND_CAPTURE
    return m_microphone->engineSource();
#else
    return nullptr;
#endif
}
