/*
 * Moves a clip's equaliser state between its audio record and the values held for the module.
 * Loading copies the record into a current and a default state. Writing fetches the whole record
 * first, changes the equaliser part and stores it back, so the other audio fields keep their
 * values. Edits from the module pass through refreshEqData and upEqData to the changer's settings,
 * while setEqData and applyEqData write to the clip they are given.
 */
#include "attributes/QAudioEQController.h"

#include "attributes/QMediaDataChanger.h"
#include "engine/QBaseMediaSettings.h"
#include "timeline/model/QMediaBlockChunk.h"

#include <algorithm>

void QAudioEQData::setBands(const double *hz, const double *db, uint count)
{
    if (!hz || !db || count == 0) {
        m_hz.clear();
        m_db.clear();
        return;
    }
    m_hz.assign(hz, hz + count);
    m_db.assign(db, db + count);
}

void QAudioEQData::fromRecord(const QAudioSettingData &record)
{
    // A record's count never reaches past its arrays here.
    const int n = std::max(0, std::min({record.eq_count, int(record.eq_hz.size()), int(record.eq_db.size())}));
    // An eq_count of 10 with only 8 gains stored takes 8 bands; a count of 0 or less empties both
    // arrays.
    setBands(record.eq_hz.data(), record.eq_db.data(), uint(n));
    rate = uint(record.rate);
    index = record.eq_index;
}

void QAudioEQData::toRecord(QAudioSettingData &record) const
{
    record.setEqualizer(int(count()), frequencies(), gains());
    record.rate = int(rate);
    record.eq_index = index;
}

QAudioEQController::QAudioEQController(QObject *parent) : QBaseMediaInfoController(parent) {}

QAudioEQController::~QAudioEQController() = default;

void QAudioEQController::mediaDataSettingChanged()
{
    // The custom curve goes first, even when there are no settings to load; the current and
    // default states then keep their old values.
    m_custom.reset();
    QBaseMediaSettings *settings = dataChanger() ? dataChanger()->mediaSettings() : nullptr;
    if (!settings)
        return;
    QAudioSettingData record;
    if (settings->audioSetting(record, false))
        m_current.fromRecord(record);
    if (settings->audioSetting(record, true))
        m_default.fromRecord(record);
}

void QAudioEQController::saveCustomedValue()
{
    if (!m_custom)
        m_custom = std::make_unique<QAudioEQData>(m_current);
    *m_custom = m_current;
}

void QAudioEQController::setCustomedInfo(int index, const QAudioEQData &data)
{
    // Every field of the custom state is overwritten below, so copying the current state only
    // provides the object.
    if (!m_custom)
        m_custom = std::make_unique<QAudioEQData>(m_current);
    m_custom->index = index;
    m_custom->setBands(data.frequencies(), data.gains(), data.count());
    m_custom->rate = data.rate;
}

void QAudioEQController::setEqIndex(uint index)
{
    if (m_current.index == qint32(index))
        return;
    m_current.index = qint32(index);
    emit emitEqIndex(int(index));
}

void QAudioEQController::refreshEqData(const double *hz, const double *db, uint count, uint rate)
{
    m_current.setBands(hz, db, count);
    m_current.rate = rate;
    upEqData();
}

void QAudioEQController::upEqData()
{
    QMediaDataChanger *changer = dataChanger();
    QBaseMediaSettings *settings = changer ? changer->mediaSettings() : nullptr;
    QAudioSettingData record;
    if (!settings || !settings->audioSetting(record, false))
        return;
    // Only the bands, the rate and the index are replaced in the record just read.
    m_current.toRecord(record);
    settings->setAudioSetting(record, false);
    emit changer->emitSettingChangedRefresh();
}

bool QAudioEQController::applyEqData(QMediaBlockChunk *clip, const QAudioEQData &data)
{
    QBaseMediaSettings *settings = clip ? clip->mediaSettings() : nullptr;
    QAudioSettingData record;
    if (!settings || !settings->audioSetting(record, false))
        return false;
    data.toRecord(record);
    settings->setAudioSetting(record, false);
    return true;
}

bool QAudioEQController::setEqData(QMediaBlockChunk *clip, const QAudioEQData &data)
{
    const bool applied = applyEqData(clip, data);
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return false;
    if (applied)
        emit changer->emitUiSynchrRefreshData(clip);
    // The null test matters when nothing is being edited: a null clip would otherwise equal a null
    // edit block and replace the current state.
    if (clip && clip == changer->editBlock()) {
        m_current = data;
        emit emitRefrshMediaToUi();
    }
    return true;
}
