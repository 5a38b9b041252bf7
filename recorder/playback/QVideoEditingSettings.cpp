/*
 * Holds one edit configuration and copies it, or just its audio tags, in and out by value. The
 * address comparisons turn a call with the held record itself, reachable through editConfig(),
 * into a no-op.
 */
#include "recorder/playback/QVideoEditingSettings.h"

QVideoEditingSettings::QVideoEditingSettings(QObject *parent) : QObject(parent)
{
}

void QVideoEditingSettings::config(VEEditConfig &out) const
{
    if (&out != &m_config)
        out = m_config;
}

void QVideoEditingSettings::setConfigAndApply(const VEEditConfig &config)
{
    if (&config != &m_config)
        m_config = config;
}

void QVideoEditingSettings::audioTag(VEAudioTagInfo &out) const
{
    if (&out != &m_config.audioTag)
        out = m_config.audioTag;
}

void QVideoEditingSettings::setAudioTag(const VEAudioTagInfo &tags)
{
    if (&tags != &m_config.audioTag)
        m_config.audioTag = tags;
}
