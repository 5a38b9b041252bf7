/*
 * Runs the system sound and microphone captures as a pair and passes their signals on as one set.
 * setRecorders hands out the recorders, prepare may connect the system sound early, start notes
 * which sources were asked for, and setLost turns the captures' reports into one signal per
 * change. allLost compares the sources started with those lost.
 */
#include "recorder/capture/QRecordSoundSources.h"

#include "recorder/capture/audio/QRecordAudioObject.h"

QRecordSoundSources::QRecordSoundSources(QObject *parent) : QObject(parent)
{
    m_system = new QRecordAudioObject(QRecordAudioObject::SystemSound, this);
    m_microphone = new QRecordAudioObject(QRecordAudioObject::Microphone, this);
    for (QRecordAudioObject *source : {m_system, m_microphone}) {
        source->setLevelMetering(true);
        connect(source, &QRecordAudioObject::emitAudioRecordFail, this, [this, source] { setLost(source, true); });
        connect(source, &QRecordAudioObject::emitAudioRecordBack, this, [this, source] { setLost(source, false); });
        connect(source, &QRecordAudioObject::emitVolume, this, &QRecordSoundSources::emitAudioVolume);
    }
}

QRecordSoundSources::~QRecordSoundSources()
{
    // The sources are children, deleted in ~QObject when m_lost is already gone, so the captures
    // end here first.
    stop();
}

void QRecordSoundSources::setRecorders(vl_handle system, vl_handle microphone)
{
    m_system->setRecorder(system);
    m_microphone->setRecorder(microphone);
}

void QRecordSoundSources::setSystemVolume(float volume)
{
    m_system->setVolume(volume);
}

void QRecordSoundSources::setMicrophoneName(const QByteArray &name)
{
    m_microphone->setDeviceName(name);
}

void QRecordSoundSources::setLost(QRecordAudioObject *source, bool lost)
{
    const bool known = m_lost.contains(source);
    m_lost.removeAll(source);
    if (lost)
        m_lost << source;
    // Only a change is passed on: a source lost twice in a row gives one fail, and a return
    // without a loss before it gives nothing.
    if (lost && !known)
        emit emitAudioRecordFail(source->source());
    else if (!lost && known)
        emit emitAudioRecordBack(source->source());
}

bool QRecordSoundSources::allLost() const
{
    // With nothing started the loop below would find nothing to object to and the answer would be
    // true.
    if (m_started.isEmpty())
        return false;
    for (QRecordAudioObject *source : m_started) {
        if (!m_lost.contains(source))
            return false;
    }
    return true;
}

void QRecordSoundSources::prepare(bool system)
{
    if (!system) {
        m_system->stop();
        return;
    }
    if (m_system->isRunning() && m_system->isCapturing())
        return;
    // Without a recorder a capture that fails ends without a report; start tries it again.
    m_system->stop();
    // The system sound has no recorder from here on, so setRecorders must follow before it can be
    // recorded.
    m_system->setRecorder(nullptr);
    m_system->start();
}

void QRecordSoundSources::start(bool system, bool microphone)
{
    m_lost.clear();
    m_started.clear();
    // Filled before the first start call, so that allLost, asked meanwhile, counts both sources
    // and not the microphone alone.
    if (microphone)
        m_started << m_microphone;
    if (system)
        m_started << m_system;
    m_missingAtStart = 0;
    if (microphone)
        m_microphone->start();
    if (!system)
        m_system->stop();
    else if (!m_system->isRunning() || !m_system->isCapturing())
        m_system->start();
    // A source missing here is not marked as lost: allLost goes by the fail and back signals
    // alone.
    for (QRecordAudioObject *source : qAsConst(m_started)) {
        if (!source->isCapturing())
            m_missingAtStart |= source->source();
    }
}

void QRecordSoundSources::stop()
{
    m_system->stop();
    m_microphone->stop();
}

void QRecordSoundSources::setRecording(bool recording)
{
    m_system->setRecording(recording);
    m_microphone->setRecording(recording);
}

void QRecordSoundSources::setMicrophonePauseOffset(qint64 offsetUs)
{
    m_microphone->setPauseOffset(offsetUs);
}

QString QRecordSoundSources::microphoneDescription() const
{
    // A microphone the last start did not start keeps the name of an earlier recording's device.
    return m_started.contains(m_microphone) ? m_microphone->deviceDescription() : QString();
}

vl_handle QRecordSoundSources::microphoneEngineSource() const
{
    return m_microphone->engineSource();
}
