#include "attributes/QChromaKeyController.h"

#include "attributes/QVideoRecordAccess.h"

QChromaKeyValueData QChromaKeyController::recordToValues(const QVideoSettingData &record)
{
    QChromaKeyValueData v;
    v.enable = record.key_enable;
    v.automatic = record.key_auto;
    v.keyColor = qint32(record.key_color);
    v.threshold = record.key_threshold;
    v.alphaRange = record.key_alpharange;
    v.alphaChannel = record.key_bAlphaChannel;
    return v;
}

void QChromaKeyController::mediaDataReset()
{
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
    if (currentVideoRecord(dataChanger(), record, false))
        m_current = recordToValues(record);
    if (currentVideoRecord(dataChanger(), record, true))
        m_default = recordToValues(record);
}

void QChromaKeyController::setChromaEnable(bool on)
{
    if (m_current.enable == on)
        return;
    m_current.enable = on;
    if (!dataChanger())
        return;
    writeVideoField<bool>(dataChanger(), VideoField::key_enable, on);
    emit emitChromaEnable(on);
}

void QChromaKeyController::setTempChromaEnable(bool on)
{
    writeVideoField<bool>(dataChanger(), VideoField::key_enable, on);
}

void QChromaKeyController::setChromaAuto(bool on)
{
    if (m_current.automatic == on)
        return;
    m_current.automatic = on;
    if (!dataChanger())
        return;
    writeVideoField<bool>(dataChanger(), VideoField::key_auto, on);
    emit emitChromaAuto(on);
}

void QChromaKeyController::setChromaColor(int argb)
{
    if (m_current.keyColor == argb)
        return;
    m_current.keyColor = argb;
    if (!dataChanger())
        return;
    writeVideoField<qint32>(dataChanger(), VideoField::key_color, argb);
    emit emitChromaColor(argb);
}

void QChromaKeyController::setChromaThreshold(int threshold)
{
    if (m_current.threshold == threshold)
        return;
    m_current.threshold = threshold;
    if (!dataChanger())
        return;
    writeVideoField<qint32>(dataChanger(), VideoField::key_threshold, threshold);
    emit emitChromaThreshold(threshold);
}

void QChromaKeyController::setChromaAlphaRange(int range)
{
    if (m_current.alphaRange == range)
        return;
    m_current.alphaRange = range;
    if (!dataChanger())
        return;
    writeVideoField<qint32>(dataChanger(), VideoField::key_alpharange, range);
    emit emitChromaAlphaRange(range);
}

void QChromaKeyController::setChromaAlphaChannel(bool on)
{
    if (m_current.alphaChannel == on)
        return;
    m_current.alphaChannel = on;
    if (!dataChanger())
        return;
    writeVideoField<bool>(dataChanger(), VideoField::key_bAlphaChannel, on);
    emit emitAlphaChannel(on);
}

bool QChromaKeyController::applyChromaKeyValues(QMediaBlockChunk *clip, const QChromaKeyValueData &values)
{
    QVideoSettingData record;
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
    if (applied)
        emit changer->emitUiSynchrRefreshData(clip);
    if (clip && clip == changer->editBlock()) {
        m_current = values;
        emit emitRefrshMediaToUi();
    }
    return true;
}
