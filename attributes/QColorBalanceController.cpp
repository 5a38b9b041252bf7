/*
 * Moves colour balance values between a clip's video record and m_current. Slots change one axis
 * of the edited clip and signal it, while setColorBalanceValues() writes all three axes to a given
 * clip and refreshes the module when that clip is being edited.
 */
#include "attributes/QColorBalanceController.h"

#include "attributes/QVideoRecordAccess.h"

namespace {

QColorBalanceValueData balanceOf(const QVideoSettingData &record)
{
    // The initialiser follows the member order red, blue, green; all three share one type, so a
    // swap would compile unnoticed.
    return QColorBalanceValueData{record.balance_red, record.balance_blue, record.balance_green};
}

} // namespace

void QColorBalanceController::mediaDataReset()
{
    m_current = QColorBalanceValueData();
    m_default = QColorBalanceValueData();
}

void QColorBalanceController::mediaDataSettingChanged()
{
    QVideoSettingData record;
    // A failed read keeps the previous values. The record is converted before the next call reuses
    // it.
    if (currentVideoRecord(dataChanger(), record, false))
        m_current = balanceOf(record);
    if (currentVideoRecord(dataChanger(), record, true))
        m_default = balanceOf(record);
}

void QColorBalanceController::setBalanceRed(int value)
{
    if (updateVideoField<qint32>(dataChanger(), m_current.red, value, VideoField::balance_red))
        emit emitBalanceRed(value);
}

void QColorBalanceController::setBalanceBlue(int value)
{
    if (updateVideoField<qint32>(dataChanger(), m_current.blue, value, VideoField::balance_blue))
        emit emitBalanceBlue(value);
}

void QColorBalanceController::setBalanceGreen(int value)
{
    if (updateVideoField<qint32>(dataChanger(), m_current.green, value, VideoField::balance_green))
        emit emitBalanceGreen(value);
}

bool QColorBalanceController::applyColorBalanceValues(QMediaBlockChunk *clip, const QColorBalanceValueData &values)
{
    // Loading the whole record first preserves its other settings when it is stored again.
    QVideoSettingData record;
    if (!clipVideoRecord(clip, record))
        return false;
    record.balance_red = values.red;
    record.balance_blue = values.blue;
    record.balance_green = values.green;
    clip->mediaSettings()->setVideoSetting(record, false);
    return true;
}

bool QColorBalanceController::setColorBalanceValues(QMediaBlockChunk *clip, const QColorBalanceValueData &values)
{
    const bool applied = applyColorBalanceValues(clip, values);
    QMediaDataChanger *changer = dataChanger();
    // The result reports whether a changer exists, not whether the clip accepted the values.
    if (!changer)
        return false;
    if (applied)
        emit changer->emitUiSynchrRefreshData(clip);
    if (clip && clip == changer->editBlock()) {
        // Taken over before the signal, so listeners reading currentData() get the new balance.
        m_current = values;
        emit emitRefrshMediaToUi();
    }
    return true;
}
