/*
 * Keeps the current and default audio values of the edited clip and moves them between the panel,
 * the clip's settings record and the timeline. The panel's setters update the cached value, write
 * the record field through the data changer, then signal the panel and, for volume and fades, the
 * changer. Changes made elsewhere come in through the updata slots, which only update the cache
 * and signal the panel. Undo and redo use setAudioData, which replaces a clip's values in one step
 * and may address a clip that is not selected.
 */
#include "attributes/QAudioController.h"

#include "attributes/QAttributeObservers.h"
#include "attributes/QMediaDataChanger.h"
#include "engine/QBaseMediaSettings.h"
#include "timeline/model/QMediaBlockChunk.h"

#include <algorithm>

// The level is taken from den_param alone; den_mode is not read, because the writers derive it
// from the level.
QAudioValueData QAudioValueData::fromRecord(const QAudioSettingData &record)
{
    QAudioValueData v;
    v.volume = record.volume;
    v.denoise = record.den_param;
    v.fadeIn = record.fadeIn;
    v.fadeOut = record.fadeOut;
    v.pitch = record.rate;
    return v;
}

// The size of T decides how many bytes are written at the position, so T must match the width of
// the record field. Callers check that a changer exists before coming here.
template <typename T>
void QAudioController::writeAudioField(int position, T value)
{
    dataChanger()->writeSettingField(SettingCategoryAudio, position, int(sizeof(T)), &value);
}

void QAudioController::mediaChangerChanged()
{
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    connect(changer, &QMediaDataChanger::emitUpdataAudioVolume, this, &QAudioController::updataAudioVolume,
            Qt::UniqueConnection);
    connect(changer, &QMediaDataChanger::emitUpdataAudioFadeIn, this, &QAudioController::updataAudioFadeIn,
            Qt::UniqueConnection);
    connect(changer, &QMediaDataChanger::emitUpdataAudioFadeOut, this, &QAudioController::updataAudioFadeOut,
            Qt::UniqueConnection);
    if (QAudioDataObserver *observer = changer->audioDataObserver())
        connect(observer, &QAudioDataObserver::emitMediaDurationChanged, this,
                &QAudioController::mediaDurationChanged, Qt::UniqueConnection);
}

// The flag of audioSetting selects the current record (false) or the default one (true). A failed
// read leaves the earlier values of that set in place.
void QAudioController::mediaDataSettingChanged()
{
    QBaseMediaSettings *settings = dataChanger() ? dataChanger()->mediaSettings() : nullptr;
    if (!settings)
        return;
    QAudioSettingData record;
    if (settings->audioSetting(record, false))
        m_current = QAudioValueData::fromRecord(record);
    if (settings->audioSetting(record, true))
        m_default = QAudioValueData::fromRecord(record);
}

// Nothing is written and no refresh is sent back to the changer, since the change came from there;
// echoing it would start a circle.
void QAudioController::updataAudioVolume(int volume)
{
    m_current.volume = volume;
    emit emitVolume(uint(volume));
}

void QAudioController::updataAudioFadeIn(qlonglong length)
{
    m_current.fadeIn = length;
    emit emitFadeIn(length);
}

void QAudioController::updataAudioFadeOut(qlonglong length)
{
    m_current.fadeOut = length;
    emit emitFadeOut(length);
}

// An unchanged value ends here, which also stops a value that comes back from a signal handler.
// Without a changer the value is cached but neither written nor signalled.
void QAudioController::setVolume(uint volume)
{
    if (m_current.volume == qint32(volume))
        return;
    m_current.volume = qint32(volume);
    if (!dataChanger())
        return;
    writeAudioField<qint32>(AudioField::volume, qint32(volume));
    emit emitVolume(volume);
    emit dataChanger()->emitRefreshAudioVolume();
}

// One level fills two fields: level 3 writes den_mode 1 and den_param 3, level 0 writes 0 to both.
void QAudioController::setDenoise(int level)
{
    if (m_current.denoise == level)
        return;
    m_current.denoise = level;
    if (!dataChanger())
        return;
    writeAudioField<qint32>(AudioField::den_mode, qint32(level != 0));
    writeAudioField<qint32>(AudioField::den_param, qint32(level));
    emit emitDenoise(level);
}

void QAudioController::setPitch(uint pitch)
{
    if (m_current.pitch == qint32(pitch))
        return;
    m_current.pitch = qint32(pitch);
    if (!dataChanger())
        return;
    writeAudioField<qint32>(AudioField::rate, qint32(pitch));
    emit emitPitch(pitch);
}

// With limit set, the length is held within the clip and the fade-out gives way if both no longer
// fit. In a clip of 1000 with a fade-out of 400, a fade-in of 700 exceeds the 600 left, so the
// fade-out becomes 300.
void QAudioController::setFadeInTime(qlonglong length, bool limit)
{
    const qint64 duration = limit ? getMaxDuration() : 0;
    // A fade longer than the clip would push the other fade below zero.
    if (duration > 0)
        length = std::clamp<qint64>(length, 0, duration);
    if (m_current.fadeIn == length)
        return;
    m_current.fadeIn = length;
    if (!dataChanger())
        return;
    writeAudioField<qint64>(AudioField::fadeIn, length);
    emit emitFadeIn(length);
    emit dataChanger()->emitRefreshAudioFadeIn();
    // Passing false for limit keeps the other setter from adjusting this fade in return, so the
    // two do not call each other in turn.
    if (limit && m_current.fadeIn > duration - m_current.fadeOut)
        setFadeOutTime(duration - m_current.fadeIn, false);
}

// The mirror of setFadeInTime: here the fade-in is the one shortened, and the new fade-out is
// kept.
void QAudioController::setFadeOutTime(qlonglong length, bool limit)
{
    const qint64 duration = limit ? getMaxDuration() : 0;
    if (duration > 0)
        length = std::clamp<qint64>(length, 0, duration);
    if (m_current.fadeOut == length)
        return;
    m_current.fadeOut = length;
    if (!dataChanger())
        return;
    writeAudioField<qint64>(AudioField::fadeOut, length);
    emit emitFadeOut(length);
    emit dataChanger()->emitRefreshAudioFadeOut();
    if (limit && m_current.fadeIn > duration - m_current.fadeOut)
        setFadeInTime(duration - m_current.fadeOut, false);
}

void QAudioController::mediaDurationChanged()
{
    if (hasEditBlock())
        emit emitMediaDurationChanged();
}

// Zero stands for no clip, and the fade setters clamp only against a duration above zero.
qint64 QAudioController::getMaxDuration()
{
    QMediaBlockChunk *clip = dataChanger() ? dataChanger()->editBlock() : nullptr;
    return clip ? clip->duration() : 0;
}

// The record is read first so that fields without a counterpart in the value set survive the
// write. The cached values and the signals are left to setAudioData.
bool QAudioController::applyAudioData(QMediaBlockChunk *clip, const QAudioValueData &data)
{
    QBaseMediaSettings *settings = clip ? clip->mediaSettings() : nullptr;
    QAudioSettingData record;
    if (!settings || !settings->audioSetting(record, false))
        return false;
    record.volume = data.volume;
    // The on flag goes with the level, as the single setter writes it: an undone denoise is off again.
    record.den_mode = data.denoise != 0;
    record.den_param = data.denoise;
    record.fadeIn = data.fadeIn;
    record.fadeOut = data.fadeOut;
    record.rate = data.pitch;
    settings->setAudioSetting(record, false);
    return true;
}

// The result says only that a changer was there, not that the record was written.
bool QAudioController::setAudioData(QMediaBlockChunk *clip, const QAudioValueData &data)
{
    const bool applied = applyAudioData(clip, data);
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return false;
    if (applied) {
        emit changer->emitUiSynchrRefreshData(clip);
        // The timeline draws the clip from its own copy of the fades and volume, also when it is not selected.
        if (QAudioDataObserver *observer = changer->audioDataObserver())
            observer->followOnTimeline(clip);
    }
    if (clip && clip == changer->editBlock()) {
        // The old values are copied before the cache is replaced, so handlers of the refresh
        // signals already see the new set. Only differing fields are signalled: undoing a fade-in
        // from 200 to 0 sends the fade-in refresh but not those for volume or fade-out.
        const QAudioValueData before = m_current;
        m_current = data;
        if (before.volume != data.volume)
            emit changer->emitRefreshAudioVolume();
        if (before.fadeIn != data.fadeIn)
            emit changer->emitRefreshAudioFadeIn();
        if (before.fadeOut != data.fadeOut)
            emit changer->emitRefreshAudioFadeOut();
        emit emitRefrshMediaToUi();
    }
    return true;
}
