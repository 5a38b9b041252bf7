// The per-clip overlay manager of watermark motions. Here only what the settings base needs of it:
// it is made with the settings object and keeps copies of the records the overlay draws from.
#pragma once

#include "engine/QClipSettingData.h"

#include <QMutex>

#include <memory>

class QBaseMediaSettings;
class QHeadTailTextManager;

class QWatermarkMotionManager
{
public:
    explicit QWatermarkMotionManager(QBaseMediaSettings *settings);
    virtual ~QWatermarkMotionManager();

    // Re-reads the settings' primary video and text records.
    void refreshRecords();
    // Re-reads the video record of the combined clip that contains the clip (none when it has none).
    void refreshParentRecord();
    // Re-reads the text record last sent to the engine (savedTextSetting).
    void refreshSecondTextRecord();
    void setHeadTailManager(QHeadTailTextManager *manager) { m_headTail = manager; }
    QHeadTailTextManager *headTailManager() const { return m_headTail; }

    // Copies of what was read, for the overlay; false when the record was not there.
    bool videoRecord(QVideoSettingData &out) const;
    bool textRecord(QTextSettingData &out) const;
    bool parentRecord(QVideoSettingData &out) const;
    bool secondTextRecord(QTextSettingData &out) const;
    QMutex *mutex() { return &m_mutex; }

private:
    QBaseMediaSettings *m_settings;
    QHeadTailTextManager *m_headTail = nullptr;
    mutable QMutex m_mutex{QMutex::Recursive};
    std::unique_ptr<QVideoSettingData> m_video, m_parent;
    std::unique_ptr<QTextSettingData> m_text, m_secondText;
};
