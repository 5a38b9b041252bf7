/*
 * Keeps the timeline's sound controls and the clips' audio records in step, in both directions. An
 * edit on the timeline arrives from the event filter, is stored by timelineEdited in the clip's
 * record and, for the current block, is passed on to the subject's observers. A change announced
 * by the subject takes the other way: settingsEdited reads the record and has the filter bring the
 * timeline up to date. Both depend on the subject's current block and on the filter found through
 * the track view.
 */
#include "engine/QMediaObservers.h"

#include "engine/QBaseMediaSettings.h"
#include "engine/QTrackMediaDelegate.h"
#include "timeline/edit/QTLAttachedItemFilters.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMHelpers.h"

// ---- subjects ------------------------------------------------------------------------------------

void QBaseObserverSubject::attach(QBaseObserver *observer)
{
    // Duplicates are not filtered: an observer attached twice is notified twice, and needs two
    // detach calls, since each removes one entry.
    if (observer)
        m_observers.append(observer);
}

void QBaseObserverSubject::detach(QBaseObserver *observer)
{
    if (observer)
        m_observers.removeOne(observer);
}

int QBaseObserverSubject::notifyAll()
{
    // The size is read again on each pass, so an observer attached during an update is reached in
    // the same round.
    for (int i = 0; i < m_observers.size(); ++i)
        m_observers.at(i)->update();
    return m_observers.size();
}

// The same number means different things to the two observer kinds: 1 is geometry for a setting
// observer and volume for an audio observer. The setting cast is tried first, so an object of both
// kinds gets only that call. Unlisted numbers do nothing, and the returned count includes a
// skipped sender.
int QBaseObserverSubject::notifyPosition(int position, QBaseObserver *sender)
{
    for (int i = 0; i < m_observers.size(); ++i) {
        QBaseObserver *o = m_observers.at(i);
        if (o == sender)
            continue;
        if (auto *s = dynamic_cast<QMediaSettingObserver *>(o)) {
            switch (position) {
            case 1: s->geometryChanged(); break;
            case 2: s->rotateChanged(); break;
            case 3: s->textGeometryChanged(); break;
            case 4: s->mirrorFlipChanged(); break;
            case 5: s->textContentChanged(); break;
            case 6: s->keyframeGeometryChanged(); break;
            }
        } else if (auto *a = dynamic_cast<QMediaAudioObserver *>(o)) {
            switch (position) {
            case 1: a->volumeChanged(); break;
            case 2: a->fadeInChanged(); break;
            case 3: a->fadeOutChanged(); break;
            case 4: a->enableChanged(); break;
            case 5: a->muteChanged(); break;
            }
        }
    }
    return m_observers.size();
}

void QMediaChunkSubject::setCurrentBlock(QTLMediaChunk *block)
{
    // Assigned before notifying, so that observers asking for the current block during update()
    // get the new one. Setting the same block again notifies as well.
    m_block = block;
    notifyAll();
}

QBaseMediaSettings *QMediaChunkSubject::currentSettings() const
{
    auto *clip = dynamic_cast<QMediaBlockChunk *>(m_block);
    return m_delegate && clip ? m_delegate->mediaSettings(clip) : nullptr;
}

// ---- the timeline's sound observer ---------------------------------------------------------------

QTLAudioEventFilter *QTLAudioDataObserver::filter() const
{
    return m_timeline && m_timeline->trackView() ? m_timeline->trackView()->audioEventFilter() : nullptr;
}

void QTLAudioDataObserver::setTimeline(QGMTimeLineWgt *timeline)
{
    // Stored first because filter() goes through m_timeline. The track view must exist by now,
    // otherwise no edit signal is connected.
    m_timeline = timeline;
    QTLAudioEventFilter *f = filter();
    if (!f)
        return;
    connect(f, &QTLAudioEventFilter::emitVolumeEdited, this, &QTLAudioDataObserver::tlVolumeEdited);
    connect(f, &QTLAudioEventFilter::emitFadeInEdited, this, &QTLAudioDataObserver::tlFadeInEdited);
    connect(f, &QTLAudioEventFilter::emitFadeOutEdited, this, &QTLAudioDataObserver::tlFadeOutEdited);
    connect(f, &QTLAudioEventFilter::emitAudioEnableChange, this, &QTLAudioDataObserver::tlEnableEdited);
    connect(f, &QTLAudioEventFilter::emitAudioMuteEdited, this, &QTLAudioDataObserver::tlAudioMuteEdited);
}

void QTLAudioDataObserver::tlVolumeEdited(QMediaBlockChunk *block) { timelineEdited(block, Volume); }
void QTLAudioDataObserver::tlFadeInEdited(QMediaBlockChunk *block) { timelineEdited(block, FadeIn); }
void QTLAudioDataObserver::tlFadeOutEdited(QMediaBlockChunk *block) { timelineEdited(block, FadeOut); }
void QTLAudioDataObserver::tlEnableEdited(QMediaBlockChunk *block) { timelineEdited(block, Enable); }
void QTLAudioDataObserver::tlAudioMuteEdited(QMediaBlockChunk *block) { timelineEdited(block, Mute); }

void QTLAudioDataObserver::timelineEdited(QMediaBlockChunk *block, Field field)
{
    if (!block)
        return;
    QTLAudioController *audio = block->audioController();
    QBaseMediaSettings *settings = block->mediaSettings();
    QAudioSettingData record;
    // The whole record is read, one field is changed and the whole is written back, so the other
    // sound values survive the edit.
    if (!settings || !settings->audioSetting(record))
        return;
    switch (field) {
    case Volume:
        // Always stored: the same volume set again still refreshes the sound.
        record.volume = int(audio->volume(false) * 200);
        break;
    case FadeIn:
        // An unchanged value leaves here, without a store, a refresh signal or a notification; the
        // cases below do the same.
        if (record.fadeIn == audio->fadeIn(false))
            return;
        record.fadeIn = audio->fadeIn(false);
        break;
    case FadeOut:
        if (record.fadeOut == audio->fadeOut(false))
            return;
        record.fadeOut = audio->fadeOut(false);
        break;
    case Enable:
        if (record.bIsEnable == block->haveAudioEnable())
            return;
        record.bIsEnable = block->haveAudioEnable();
        break;
    case Mute:
        if (record.bMute == audio->isMuted())
            return;
        record.bMute = audio->isMuted();
        break;
    }
    // Stored before the signal, so that whoever refreshes the media finds the new value in the
    // settings.
    settings->setAudioSetting(record);
    emit emitRefreshMedia(block);
    auto *subject = dynamic_cast<QMediaAudioSubject *>(this->subject());
    // An edit of a block that is not the current one is stored and refreshed, but the observers
    // are showing another block and hear nothing.
    if (!subject || subject->currentBlock() != block)
        return;
    switch (field) {
    case Volume: subject->notifyVolumeChanged(this); break;
    case FadeIn: subject->notifyFadeInChanged(this); break;
    case FadeOut: subject->notifyFadeOutChanged(this); break;
    case Enable: subject->notifyEnableChanged(this); break;
    case Mute: subject->notifyMuteChanged(this); break;
    }
}

void QTLAudioDataObserver::volumeChanged() { settingsEdited(Volume); }
void QTLAudioDataObserver::fadeInChanged() { settingsEdited(FadeIn); }
void QTLAudioDataObserver::fadeOutChanged() { settingsEdited(FadeOut); }

void QTLAudioDataObserver::settingsEdited(Field field)
{
    auto *subject = dynamic_cast<QMediaChunkSubject *>(this->subject());
    auto *block = subject ? dynamic_cast<QMediaBlockChunk *>(subject->currentBlock()) : nullptr;
    QBaseMediaSettings *settings = block ? block->mediaSettings() : nullptr;
    QAudioSettingData record;
    if (!settings || !settings->audioSetting(record))
        return;
    QTLAudioEventFilter *f = filter();
    QTLAudioController *audio = block->audioController();
    if (field == Volume) {
        const double volume = record.volume / 200.0;
        // The record's scale is brought to the block's first, 100 becoming 0.5, and the doubles
        // are compared with a tolerance. Equal values are not sent, which keeps a change from
        // echoing between the two sides.
        if (!isDoubleEqual(volume, audio->volume(false)) && f)
            f->syncVolume(block, volume);
    } else if (field == FadeIn) {
        if (record.fadeIn != audio->fadeIn(false) && f)
            f->syncFadeIn(block, record.fadeIn);
    } else if (field == FadeOut) {
        if (record.fadeOut != audio->fadeOut(false) && f)
            f->syncFadeOut(block, record.fadeOut);
    }
}
