/*
 * Keeps two lists of owned clips alive through a reference count that starts at 1 for the creator.
 * The last release deletes the object, and its destructor deletes the clips.
 */
#include "engine/QPresetMediaDelegate.h"

#include "timeline/model/QMediaBlockChunk.h"

QPresetMediaDelegate::QPresetMediaDelegate(QObject *parent) : QObject(parent) {}

QPresetMediaDelegate::~QPresetMediaDelegate() { clearItems(); }

void QPresetMediaDelegate::retain() { m_refs.fetch_add(1); }

void QPresetMediaDelegate::release()
{
    // fetch_sub returns the count before the decrement, so just one caller sees 1 and deletes.
    if (m_refs.fetch_sub(1) == 1)
        delete this;
}

void QPresetMediaDelegate::countList(const QList<QMediaBlockChunk *> &list, int &withVideo, int &withAudio)
{
    for (QMediaBlockChunk *item : list) {
        if (!item)
            continue;
        if (item->hasVideo())
            ++withVideo;
        if (item->audioObject())
            ++withAudio;
    }
}

void QPresetMediaDelegate::countFirstList(int &withVideo, int &withAudio) const { countList(m_first, withVideo, withAudio); }
void QPresetMediaDelegate::countSecondList(int &withVideo, int &withAudio) const { countList(m_second, withVideo, withAudio); }

void QPresetMediaDelegate::clearItems()
{
    // Deleting leaves dangling pointers in the list until it is cleared.
    qDeleteAll(m_first);
    m_first.clear();
    qDeleteAll(m_second);
    m_second.clear();
}
