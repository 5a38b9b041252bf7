/*
 * Keeps two copies of the key's settings, the current clip's values and the defaults, and writes
 * user edits to the video record one field at a time. Each setter passes its cached value along
 * with the new one and emits its own signal when the update reports success. Undo and redo take
 * another path: they write all six fields in one go and ask the module for a full refresh.
 */
#include "attributes/QChromaKeyController.h"

#include "attributes/QVideoRecordAccess.h"

QChromaKeyValueData QChromaKeyController::recordToValues(const QVideoSettingData &record)
{
    QChromaKeyValueData v;
    v.enable = record.key_enable;
    v.automatic = record.key_auto;
    // The colour is unsigned in the record and signed here, with the same bits: opaque green
    // 0xff00ff00 reads as -16711936. applyChromaKeyValues casts it back.
    v.keyColor = qint32(record.key_color);
    v.threshold = record.key_threshold;
    v.alphaRange = record.key_alpharange;
    v.alphaChannel = record.key_bAlphaChannel;
    return v;
}

void QChromaKeyController::mediaDataReset()
{
    // Both copies start from opaque green with the key switched off, so there are usable values
    // even before a record has been read.
    QChromaKeyValueData v;
    v.keyColor = qint32(0xff00ff00u);
    v.threshold = 5;
    v.alphaRange = 10;
    m_current = v;
    m_default = v;
}

void QChromaKeyController::mediaDataSettingChanged()
{
    QVideoSettingData record;
    // The two reads are independent. When one fails, its copy keeps the values it had, whether
    // from the reset or from an earlier clip.
    if (currentVideoRecord(dataChanger(), record, false))
        m_current = recordToValues(record);
    if (currentVideoRecord(dataChanger(), record, true))
        m_default = recordToValues(record);
}

void QChromaKeyController::setChromaEnable(bool on)
{
    if (updateVideoField<bool>(dataChanger(), m_current.enable, on, VideoField::key_enable))
        emit emitChromaEnable(on);
}

void QChromaKeyController::setTempChromaEnable(bool on)
{
    // Unlike setChromaEnable, this neither hands over m_current nor emits emitChromaEnable, so the
    // cached switch can still tell the caller which state to restore.
    writeVideoField<bool>(dataChanger(), VideoField::key_enable, on);
}

void QChromaKeyController::setChromaAuto(bool on)
{
    if (updateVideoField<bool>(dataChanger(), m_current.automatic, on, VideoField::key_auto))
        emit emitChromaAuto(on);
}

void QChromaKeyController::setChromaColor(int argb)
{
    if (updateVideoField<qint32>(dataChanger(), m_current.keyColor, argb, VideoField::key_color))
        emit emitChromaColor(argb);
}

void QChromaKeyController::setChromaThreshold(int threshold)
{
    if (updateVideoField<qint32>(dataChanger(), m_current.threshold, threshold, VideoField::key_threshold))
        emit emitChromaThreshold(threshold);
}

void QChromaKeyController::setChromaAlphaRange(int range)
{
    if (updateVideoField<qint32>(dataChanger(), m_current.alphaRange, range, VideoField::key_alpharange))
        emit emitChromaAlphaRange(range);
}

void QChromaKeyController::setChromaAlphaChannel(bool on)
{
    if (updateVideoField<bool>(dataChanger(), m_current.alphaChannel, on, VideoField::key_bAlphaChannel))
        emit emitAlphaChannel(on);
}

bool QChromaKeyController::applyChromaKeyValues(QMediaBlockChunk *clip, const QChromaKeyValueData &values)
{
    QVideoSettingData record;
    // The record is read first so that the fields outside the key survive the write below. That
    // write uses the clip and its settings unchecked and relies on this test having passed.
    if (!clipVideoRecord(clip, record))
        return false;
    record.key_enable = values.enable;
    record.key_auto = values.automatic;
    record.key_color = quint32(values.keyColor);
    record.key_threshold = values.threshold;
    record.key_alpharange = values.alphaRange;
    record.key_bAlphaChannel = values.alphaChannel;
    clip->mediaSettings()->setVideoSetting(record, false);
    return true;
}

bool QChromaKeyController::setChromaKeyValues(QMediaBlockChunk *clip, const QChromaKeyValueData &values)
{
    const bool applied = applyChromaKeyValues(clip, values);
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return false;
    // Announced only after a successful write, since there is nothing new to show otherwise.
    if (applied)
        emit changer->emitUiSynchrRefreshData(clip);
    // Undo can reach a clip that is no longer the edited one. The cached values describe the
    // edited clip, so they must not be replaced in that case.
    if (clip && clip == changer->editBlock()) {
        m_current = values;
        emit emitRefrshMediaToUi();
    }
    return true;
}
