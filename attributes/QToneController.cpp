/*
 * Converts tone values between panel and record scale and keeps the edited clip's values in
 * m_current. A panel setter stores its value there, writes one record field through the changer
 * and then signals. Undo and redo take setToneData instead, which changes all four fields of the
 * given clip's record in one write. The defaults in m_default are loaded beside the current values
 * when the settings change.
 */
#include "attributes/QToneController.h"

#include "attributes/QVideoRecordAccess.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

qint32 QToneController::panelToRecord(int value)
{
    // Two slopes meet at the neutral 100: below zero a panel step is one record unit, above it
    // three. So -100 gives 0, -40 gives 60, 50 gives 250 and 100 gives 400.
    return value < 0 ? value + 100 : value * 300 / 100 + 100;
}

int QToneController::recordToPanel(qint32 record)
{
    // Negative values would read as huge unsigned ones: keep the record inside the range it can mean.
    const qint32 r = std::clamp<qint32>(record, 0, 400);
    // The upper half truncates: a record of 102 reads as 0 and 103 as 1. Values made by
    // panelToRecord are whole multiples of three above 100 and come back exactly.
    return r <= 100 ? r - 100 : (r - 100) * 100 / 300;
}

double QToneController::hueToRecord(int value)
{
    // Maps -100..100 to -180..180 degrees; 50 gives 90. Dividing by 100.0 keeps the fraction, so 1
    // gives 1.8.
    return value * 180 / 100.0;
}

int QToneController::recordToHue(double degrees)
{
    return truncRecordValue(degrees * 100 / 180);
}

QToneValueData QToneController::recordToValues(const QVideoSettingData &record)
{
    QToneValueData v;
    v.brightness = recordToPanel(record.brightness);
    v.saturation = recordToPanel(record.saturation);
    v.contrast = recordToPanel(record.contrast);
    v.hue = recordToHue(record.hue);
    return v;
}

void QToneController::mediaDataReset()
{
    m_current = QToneValueData();
    m_default = QToneValueData();
}

void QToneController::mediaDataSettingChanged()
{
    QVideoSettingData record;
    // The last argument picks the record: false reads the live values, true the defaults.
    if (currentVideoRecord(dataChanger(), record, false))
        m_current = recordToValues(record);
    if (currentVideoRecord(dataChanger(), record, true))
        m_default = recordToValues(record);
}

void QToneController::setBrightness(int value)
{
    // Stops a control that answers emitBrightness by calling this setter again from going round in
    // a loop. The other three setters rely on the same test.
    if (m_current.brightness == value)
        return;
    // Stored before the changer is checked, so the value is kept without a changer, though nothing
    // is written or signalled.
    m_current.brightness = value;
    if (!dataChanger())
        return;
    writeVideoField<qint32>(dataChanger(), VideoField::brightness, panelToRecord(value));
    emit emitBrightness(value);
}

void QToneController::setSaturation(int value)
{
    if (m_current.saturation == value)
        return;
    m_current.saturation = value;
    if (!dataChanger())
        return;
    writeVideoField<qint32>(dataChanger(), VideoField::saturation, panelToRecord(value));
    emit emitSaturation(value);
}

void QToneController::setContrast(int value)
{
    if (m_current.contrast == value)
        return;
    m_current.contrast = value;
    if (!dataChanger())
        return;
    writeVideoField<qint32>(dataChanger(), VideoField::contrast, panelToRecord(value));
    emit emitContrast(value);
}

void QToneController::setHue(int value)
{
    if (m_current.hue == value)
        return;
    m_current.hue = value;
    if (!dataChanger())
        return;
    // Hue is a double in the record, unlike the three qint32 fields, and the template argument has
    // to follow that.
    writeVideoField<double>(dataChanger(), VideoField::hue, hueToRecord(value));
    emit emitHue(value);
}

bool QToneController::applyToneData(QMediaBlockChunk *clip, int brightness, int saturation, int contrast, int hue)
{
    // Starts from the clip's full record, so fields outside the tone group, such as the colour
    // balance, keep their values when it is written back.
    QVideoSettingData record;
    if (!clipVideoRecord(clip, record))
        return false;
    record.brightness = panelToRecord(brightness);
    record.saturation = panelToRecord(saturation);
    record.contrast = panelToRecord(contrast);
    record.hue = hueToRecord(hue);
    clip->mediaSettings()->setVideoSetting(record, false);
    return true;
}

// The result tells whether a changer exists, not whether the clip took the values; applyToneData
// reports that.
bool QToneController::setToneData(QMediaBlockChunk *clip, int brightness, int saturation, int contrast, int hue)
{
    const bool applied = applyToneData(clip, brightness, saturation, contrast, hue);
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return false;
    if (applied)
        emit changer->emitUiSynchrRefreshData(clip);
    if (clip && clip == changer->editBlock()) {
        m_current = QToneValueData{brightness, saturation, contrast, hue};
        emit emitRefrshMediaToUi();
    }
    return true;
}

QString QToneController::showValueText() const
{
    QVideoSettingData r;
    if (!currentVideoRecord(dataChanger(), r))
        return QString();
    QString text;
    text += QStringLiteral("brightness:%1\n").arg(r.brightness);
    text += QStringLiteral("saturation:%1\n").arg(r.saturation);
    text += QStringLiteral("contrast:%1\n").arg(r.contrast);
    text += QStringLiteral("hue:%1\n").arg(r.hue);
    int red = int(2.5 * r.balance_red);
    const int blue = int(2.5 * r.balance_blue);
    const int green = int(2.5 * r.balance_green);
    // A negative green also lowers red by half its amount: -40 takes 20 off red before the offsets
    // are computed.
    if (green < 0)
        red += green / 2;
    // The usual RGB to chroma weights. A balance_red of 40 alone gives red 100, hence u -16 and v
    // 50. The cap applies to the upper end alone.
    const int u = std::min(int(0.5 * blue - 0.1687 * red - 0.3313 * green), 255);
    const int v = std::min(int(0.5 * red - 0.4187 * green - 0.0813 * blue), 255);
    text += QStringLiteral("offset_u:%1\n").arg(u);
    text += QStringLiteral("offset_v:%1\n").arg(v);
    return text;
}
