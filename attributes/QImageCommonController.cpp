/*
 * Converts compositing values between the units of the module and those of the video record. The
 * slots edit one value of the current clip and signal it; setCompositingValues() writes a full set
 * to a given clip. Both directions must use matching factors, or a value would drift when read
 * back.
 */
#include "attributes/QImageCommonController.h"

#include "attributes/QVideoRecordAccess.h"

double QImageCommonController::denoiseToRecord(int denoise)
{
    // The divisor is a double to keep fractions: 55 gives 550 / 100.0 = 5.5, where integer
    // division would give 5.
    return denoise * 10 / 100.0;
}

double QImageCommonController::sharpenToRecord(int sharpen)
{
    // Maps 1000 to 0.19 and 500 to 0.095; recordToValues() applies the inverse.
    return sharpen * 0.19 / 1000;
}

QCompositingValueData QImageCommonController::recordToValues(const QVideoSettingData &record)
{
    QCompositingValueData v;
    v.denoise = truncRecordValue(record.bilateral_radius * 100 / 10);
    v.secondDenoise = truncRecordValue(record.bilateral_blur * 100 / 10);
    // A zero or negative record value reads as no sharpening.
    v.sharpen = record.sharpen > 0 ? truncRecordValue(record.sharpen * 1000 / 0.19) : 0;
    v.blur = record.blur_variance;
    v.mixMode = quint32(record.mix_mode);
    return v;
}

void QImageCommonController::mediaDataReset()
{
    m_current.mixMode = 0;
    m_default = m_current;
}

void QImageCommonController::mediaDataSettingChanged()
{
    // An area tool's sharpen field means something else; its page has no compositing module.
    if (currentIsToolMedia(dataChanger()))
        return;
    QVideoSettingData record;
    if (currentVideoRecord(dataChanger(), record, false))
        m_current = recordToValues(record);
    if (currentVideoRecord(dataChanger(), record, true))
        m_default = recordToValues(record);
}

void QImageCommonController::setMixMode(uint mode)
{
    if (m_current.mixMode == mode || currentIsToolMedia(dataChanger()))
        return;
    m_current.mixMode = mode;
    if (!dataChanger())
        return;
    writeVideoField<qint32>(dataChanger(), VideoField::mix_mode, qint32(mode));
    emit emitMixMode(mode);
}

void QImageCommonController::setSharpen(int sharpen)
{
    if (m_current.sharpen == sharpen || currentIsToolMedia(dataChanger()))
        return;
    m_current.sharpen = sharpen;
    if (!dataChanger())
        return;
    writeVideoField<double>(dataChanger(), VideoField::sharpen, sharpenToRecord(sharpen));
    emit emitSharpen(sharpen);
}

void QImageCommonController::setDenoise(int denoise)
{
    // Both fields are tested, so a record read as 30 and 50 is still evened out when 30 is set.
    if (m_current.denoise == denoise && m_current.secondDenoise == denoise)
        return;
    m_current.denoise = denoise;
    m_current.secondDenoise = denoise;
    if (!dataChanger())
        return;
    writeVideoField<double>(dataChanger(), VideoField::bilateral_radius, denoiseToRecord(denoise));
    writeVideoField<double>(dataChanger(), VideoField::bilateral_blur, denoiseToRecord(denoise));
    emit emitDenoise(denoise);
}

void QImageCommonController::setGaussianBlur(double blur)
{
    if (updateVideoField<double>(dataChanger(), m_current.blur, blur, VideoField::blur_variance))
        emit emitGaussianBlur(blur);
}

bool QImageCommonController::applyCompositingValues(QMediaBlockChunk *clip, const QCompositingValueData &values)
{
    // Blur and blend mode are copied unscaled; the other three values need conversion.
    QVideoSettingData record;
    if (!clipVideoRecord(clip, record))
        return false;
    record.bilateral_radius = denoiseToRecord(values.denoise);
    record.bilateral_blur = denoiseToRecord(values.secondDenoise);
    record.sharpen = sharpenToRecord(values.sharpen);
    record.blur_variance = values.blur;
    record.mix_mode = qint32(values.mixMode);
    clip->mediaSettings()->setVideoSetting(record, false);
    return true;
}

bool QImageCommonController::setCompositingValues(QMediaBlockChunk *clip, const QCompositingValueData &values)
{
    // The clip is written even when there is no changer, though the call then returns false.
    const bool applied = applyCompositingValues(clip, values);
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return false;
    if (applied)
        emit changer->emitUiSynchrRefreshData(clip);
    if (clip && clip == changer->editBlock()) {
        // Set before the signal so that the module refreshes from the new values.
        m_current = values;
        emit emitRefrshMediaToUi();
    }
    return true;
}
