// The manager of a text clip's opening and closing text items. Here only what the settings base and
// the text application need of it: its items check, the changed flag and the text composition.
#pragma once

#include "engine/QClipSettingData.h"

#include <QMutex>

class QBaseMediaSettings;

class QHeadTailTextManager
{
public:
    explicit QHeadTailTextManager(QBaseMediaSettings *settings) : m_settings(settings) {}
    virtual ~QHeadTailTextManager() = default;

    // True while the clip has no opening or closing text item.
    bool isEmpty() const { return m_itemCount == 0; }
    // Whether an item's effect changed since the text was last sent.
    bool isEffectActive() const { return m_active; }
    void setEffectActive(bool on) { m_active = on; }
    // True when every item's effect keeps the text's alignment.
    bool isEffectReady() const { return true; }
    // Composes the items' effect text into the record; false when no item produced any (the items
    // themselves come with the opening and closing text Parts, so none does yet).
    bool composeHeadTail(QTextSettingData &) { return false; }

    QBaseMediaSettings *settings() const { return m_settings; }
    QMutex *mutex() { return &m_mutex; }

private:
    QBaseMediaSettings *m_settings;
    QMutex m_mutex;
    int m_itemCount = 0;
    bool m_active = false;
};
