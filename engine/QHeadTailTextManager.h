// The opening and closing text items of a text clip: each a small settings object whose third-effect
// manager holds the item's title effect, and the manager that keeps both and composes their
// effects into the clip's text record each time the text is drawn.
#pragma once

#include "engine/records/QClipSettingData.h"
#include "engine/QMotionSettings.h"

#include <QMutex>

class QBaseMediaInfo;
class QBaseMediaSettings;

class QHeadTailMediaSetting : public QBaseExtendMediaSetting
{
public:
    explicit QHeadTailMediaSetting(int kind);

    // Sub-kind 5: the description's title effect goes to an opening/closing effect.
    bool prepareThirdEffects(const QBaseMediaInfo &info) override;

    void setHead(bool head) { m_head = head; }
    bool isHead() const { return m_head; }
    // The item's offset and length and its clip's length (µs), for the effect's time windows.
    void setEffectTimes(qint64 offset, qint64 length, qint64 clipLength);
    void setValue(int value) { m_value = value; }
    int value() const { return m_value; }

private:
    int m_value = 0;
    bool m_head = true;
};

// Render threads compose while the GUI thread replaces items: both take the manager's lock.
class QHeadTailTextManager
{
public:
    explicit QHeadTailTextManager(QBaseMediaSettings *settings);
    ~QHeadTailTextManager();

    QHeadTailTextManager(const QHeadTailTextManager &) = delete;
    QHeadTailTextManager &operator=(const QHeadTailTextManager &) = delete;

    bool isEmpty() const;
    // Whether either item's effect changed since the text was last sent.
    bool isEffectActive() const;
    void setEffectActive(bool on);
    // The overlay manager's lock, shared with the items' effects.
    void setSharedLock(QMutex *lock);
    // True when both items' effects keep the text's alignment; an absent item counts as keeping it.
    bool isEffectReady() const;
    // Replaces the item of that side with one made from the description.
    QHeadTailMediaSetting *createItem(const QBaseMediaInfo &info, bool head);
    void removeItem(bool head);
    QHeadTailMediaSetting *item(bool head) const;
    // Writes the items' tagged text into the record; true.
    bool composeHeadTail(QTextSettingData &record);

    QBaseMediaSettings *settings() const { return m_settings; }
    QMutex *mutex() const { return &m_mutex; }

private:
    QBaseMediaSettings *m_settings;
    QHeadTailMediaSetting *m_head = nullptr;
    QHeadTailMediaSetting *m_tail = nullptr;
    mutable QMutex m_mutex{QMutex::Recursive};
    QMutex *m_shared = nullptr;
};
