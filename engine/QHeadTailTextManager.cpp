/*
 * Keeps up to two effect items for one text, a head and a tail, and merges the subtitle text their
 * effects compose. createItem builds an item from a media description, whose effects are loaded
 * only for one subtype, and passes on the shared mutex. The manager owns both items and takes its
 * own mutex in every method that touches them. An end with no item, or whose item has no effect
 * manager, is skipped throughout.
 */
#include "engine/QHeadTailTextManager.h"

#include "engine/records/QBaseMediaInfo.h"
#include "engine/QThirdEffectManager.h"

#include <QMutexLocker>

// ---- QHeadTailMediaSetting ------------------------------------------------------------------------

QHeadTailMediaSetting::QHeadTailMediaSetting(int kind) : QBaseExtendMediaSetting(kind) {}

bool QHeadTailMediaSetting::prepareThirdEffects(const QBaseMediaInfo &info)
{
    // Other subtypes succeed without an effect manager being made here, so callers must expect
    // thirdEffectManager() to be null.
    if (info.mSubType != 5)
        return true;
    QThirdEffectManager *m = ensureThirdEffectManager();
    m->setKind(ThirdEffectHeadTail);
    m->loadEffects(info);
    return true;
}

void QHeadTailMediaSetting::setEffectTimes(qint64 offset, qint64 length, qint64 clipLength)
{
    QThirdEffectManager *m = thirdEffectManager();
    if (QHeadTailEffectInfo *effect = m ? m->headTailEffect() : nullptr)
        effect->setItemTiming(offset, length, clipLength, m_head);
}

// ---- QHeadTailTextManager -------------------------------------------------------------------------

namespace {

QThirdEffectManager *effectsOf(const QHeadTailMediaSetting *item) { return item ? item->thirdEffectManager() : nullptr; }

} // namespace

QHeadTailTextManager::QHeadTailTextManager(QBaseMediaSettings *settings) : m_settings(settings) {}

QHeadTailTextManager::~QHeadTailTextManager()
{
    delete m_head;
    delete m_tail;
}

bool QHeadTailTextManager::isEmpty() const
{
    QMutexLocker lock(&m_mutex);
    return !m_head && !m_tail;
}

bool QHeadTailTextManager::isEffectActive() const
{
    QMutexLocker lock(&m_mutex);
    for (const QHeadTailMediaSetting *item : {m_head, m_tail})
        if (QThirdEffectManager *m = effectsOf(item))
            if (m->changed())
                return true;
    return false;
}

void QHeadTailTextManager::setEffectActive(bool on)
{
    QMutexLocker lock(&m_mutex);
    for (QHeadTailMediaSetting *item : {m_head, m_tail})
        if (QThirdEffectManager *m = effectsOf(item))
            m->setChanged(on);
}

// The mutex is also remembered, so that items created later receive it in createItem.
void QHeadTailTextManager::setSharedLock(QMutex *shared)
{
    QMutexLocker lock(&m_mutex);
    m_shared = shared;
    for (QHeadTailMediaSetting *item : {m_head, m_tail})
        if (QThirdEffectManager *m = effectsOf(item))
            m->setMutex(shared);
}

// True as well when no end has effects; a single manager that does not keep alignment makes it
// false.
bool QHeadTailTextManager::isEffectReady() const
{
    QMutexLocker lock(&m_mutex);
    for (const QHeadTailMediaSetting *item : {m_head, m_tail})
        if (QThirdEffectManager *m = effectsOf(item))
            if (!m->keepsAlignment())
                return false;
    return true;
}

QHeadTailMediaSetting *QHeadTailTextManager::createItem(const QBaseMediaInfo &info, bool head)
{
    QMutexLocker lock(&m_mutex);
    // A reference to the member, so the delete and the assignment below act on the stored pointer
    // itself. Replacing an end invalidates pointers handed out for it earlier.
    QHeadTailMediaSetting *&slot = head ? m_head : m_tail;
    delete slot;
    slot = new QHeadTailMediaSetting(info.mType);
    // The end is set before the description is read, and setEffectTimes later passes it on to the
    // effect.
    slot->setHead(head);
    slot->initFromMediaInfo(info);
    if (QThirdEffectManager *m = slot->thirdEffectManager())
        m->setMutex(m_shared);
    return slot;
}

void QHeadTailTextManager::removeItem(bool head)
{
    QMutexLocker lock(&m_mutex);
    QHeadTailMediaSetting *&slot = head ? m_head : m_tail;
    delete slot;
    // Cleared because the other methods and the destructor test or delete this pointer again.
    slot = nullptr;
}

// The manager keeps ownership: the pointer is valid until createItem or removeItem is called for
// the same end, or the manager is destroyed.
QHeadTailMediaSetting *QHeadTailTextManager::item(bool head) const
{
    QMutexLocker lock(&m_mutex);
    return head ? m_head : m_tail;
}

bool QHeadTailTextManager::composeHeadTail(QTextSettingData &record)
{
    QMutexLocker lock(&m_mutex);
    // Both effects must start from the original text and type, but composing overwrites the
    // record, so these are saved first.
    const QByteArray text = record.text;
    const int asstype = record.asstype;
    QByteArray opening;
    if (QThirdEffectManager *m = effectsOf(m_head)) {
        m->composeSubtitle(record);
        opening = record.text;
    }
    if (QThirdEffectManager *m = effectsOf(m_tail)) {
        // Without this reset the tail would compose on top of the head's output.
        record.text = text;
        record.asstype = asstype;
        m->composeSubtitle(record);
        // With an opening "A" and a closing "B" the record ends as "A", a line break, "B"; a
        // closing that already starts with a break gets no second one. If the opening is empty,
        // the tail's text stands alone.
        if (!opening.isEmpty()) {
            const QByteArray closing = record.text;
            record.text = opening;
            if (!closing.startsWith('\n'))
                record.text += '\n';
            record.text += closing;
        }
    }
    return true;
}
