// The edit configuration of one history item; the item owns it for the history window's lifetime.
#pragma once

#include "recorder/playback/VEEditConfig.h"

#include <QObject>

class QVideoEditingSettings : public QObject
{
    Q_OBJECT

public:
    explicit QVideoEditingSettings(QObject *parent = nullptr);

    // The held configuration itself; the player's trim controls write the trim range through it.
    VEEditConfig &editConfig() { return m_config; }
    // Copies the held configuration out (nothing when given the held record).
    void config(VEEditConfig &out) const;
    // Replaces the held configuration (nothing when given the held record).
    void setConfigAndApply(const VEEditConfig &config);
    void audioTag(VEAudioTagInfo &out) const;
    void setAudioTag(const VEAudioTagInfo &tags);
    // Whether the tags were read from the item's file yet (the writer replaces every tag of the file, so
    // unread tags would be erased by an edit of one field).
    bool audioTagRead() const { return m_audioTagRead; }
    void setAudioTagRead(bool read) { m_audioTagRead = read; }

private:
    VEEditConfig m_config;
    bool m_audioTagRead = false;
};
