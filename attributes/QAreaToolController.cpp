/*
 * Keeps two snapshots of an area tool's values, current and default, and moves edits into the
 * clip's video record. A setter first checks the tool kind and whether the value differs, then
 * updates the snapshot, writes the record field and emits its signal for the module. Undo and redo
 * go through setAreaToolValues() instead, which writes a whole set at once and then has the module
 * refresh. recordToValues() reverses the scales used by both paths, so a changed factor must
 * change in all three places.
 */
#include "attributes/QAreaToolController.h"

#include "attributes/QVideoRecordAccess.h"
#include "engine/QMediaSettingClasses.h"

#include <QDebug>

namespace {

// An inverted channel is stored as one marker value in its offset field, not as a flag.
// recordToValues() compares for equality, so another offset reads as not inverted, and switching
// off writes 0.
qint32 invertedOffset(bool on)
{
    return on ? QAreaToolController::InvertedOffset : 0;
}

} // namespace

// The result is compared as a whole in editsTool(), so a kind maps to exactly one bit. With 0 no
// setter passes its check.
int QAreaToolController::toolBitOfKind(int toolKind)
{
    switch (toolKind) {
    case 1: return MosaicBit;
    case 2: return MagnifyBit;
    case 3: return InvertBit;
    case 4: return BlurBit;
    case 5: return SharpenBit;
    case 6: return SmoothBit;
    case 8: return FilterColorBit;
    case 9: return FilterEffectBit;
    default: return 0; // 7 tone and 10 colour balance have modules of their own
    }
}

QAreaToolValueData QAreaToolController::recordToValues(const QVideoSettingData &r)
{
    QAreaToolValueData v;
    // The record holds a thousandth of the shown value: 0.05 becomes 50.
    v.mosaic = truncRecordValue(r.mosaic * 1000);
    // Width alone is read, since setMagnify() and applyAreaToolValues() write the same percentage
    // to both scales.
    v.magnify = r.overlayScaleW;
    v.invertY = r.offset_y == InvertedOffset;
    v.invertU = r.offset_u == InvertedOffset;
    v.invertV = r.offset_v == InvertedOffset;
    v.blur = r.blur_variance;
    // One signed field carries two values: positive is sharpen, negative is smooth. A record value
    // of -0.25 gives smooth 250 and sharpen 0, so at most one of them is nonzero.
    v.sharpen = r.sharpen > 0 ? truncRecordValue(r.sharpen * 1000) : 0;
    v.smooth = r.sharpen < 0 ? truncRecordValue(-r.sharpen * 1000) : 0;
    v.filterColor = truncRecordValue(r.param_strength);
    // The effect strength is stored a hundred times larger: 5000 reads as 50.
    v.filterEffect = truncRecordValue(r.filterEff_strength / 100);
    return v;
}

int QAreaToolController::toolMask() const
{
    QMediaDataChanger *changer = dataChanger();
    auto *tool = changer ? dynamic_cast<QToolMediaSetting *>(changer->mediaSettings()) : nullptr;
    return tool ? toolBitOfKind(tool->toolKind()) : 0;
}

bool QAreaToolController::isToolMedia() const
{
    return currentIsToolMedia(dataChanger());
}

QString QAreaToolController::toolName() const
{
    QMediaDataChanger *changer = dataChanger();
    QMediaBlockChunk *clip = changer ? changer->editBlock() : nullptr;
    return clip ? QString::fromStdString(clip->chunkName()) : QString();
}

// Refreshes both snapshots from the record. Media that is not a tool leaves them as they were, and
// so does a record that cannot be read.
void QAreaToolController::mediaDataSettingChanged()
{
    if (!isToolMedia())
        return;
    QVideoSettingData record;
    // The last argument picks the record: false for the current values, true for the defaults that
    // the reset buttons compare with.
    if (currentVideoRecord(dataChanger(), record, false))
        m_current = recordToValues(record);
    if (currentVideoRecord(dataChanger(), record, true))
        m_default = recordToValues(record);
}

void QAreaToolController::setMosaic(int value)
{
    // Stopping at an equal value also ends the loop in which a control, updated by the signal
    // below, reports the same value again.
    if (!editsTool(MosaicBit) || m_current.mosaic == value)
        return;
    m_current.mosaic = value;
    if (!dataChanger())
        return;
    writeVideoField<double>(dataChanger(), VideoField::mosaic, value / 1000.0);
    emit emitMosaic(value);
}

void QAreaToolController::setMagnify(int percent)
{
    if (!editsTool(MagnifyBit) || m_current.magnify == percent)
        return;
    m_current.magnify = percent;
    if (!dataChanger())
        return;
    // Both scales get the same percentage, so the magnified picture keeps its proportions.
    writeVideoField<qint32>(dataChanger(), VideoField::overlayScaleW, percent);
    writeVideoField<qint32>(dataChanger(), VideoField::overlayScaleH, percent);
    emit emitMagnify(percent);
}

void QAreaToolController::setInvertY(bool on)
{
    if (!editsTool(InvertBit) || m_current.invertY == on)
        return;
    m_current.invertY = on;
    if (!dataChanger())
        return;
    writeVideoField<qint32>(dataChanger(), VideoField::offset_y, invertedOffset(on));
    emit emitInvertY(on);
}

void QAreaToolController::setInvertU(bool on)
{
    if (!editsTool(InvertBit) || m_current.invertU == on)
        return;
    m_current.invertU = on;
    if (!dataChanger())
        return;
    writeVideoField<qint32>(dataChanger(), VideoField::offset_u, invertedOffset(on));
    emit emitInvertU(on);
}

void QAreaToolController::setInvertV(bool on)
{
    if (!editsTool(InvertBit) || m_current.invertV == on)
        return;
    m_current.invertV = on;
    if (!dataChanger())
        return;
    writeVideoField<qint32>(dataChanger(), VideoField::offset_v, invertedOffset(on));
    emit emitInvertV(on);
}

void QAreaToolController::setInvertUV(bool on)
{
    // Both channels must already match before the call is skipped. With U on and V off, a call
    // with either state still goes through and brings them together.
    if (!editsTool(InvertBit) || (m_current.invertU == on && m_current.invertV == on))
        return;
    m_current.invertU = on;
    m_current.invertV = on;
    if (!dataChanger())
        return;
    writeVideoField<qint32>(dataChanger(), VideoField::offset_u, invertedOffset(on));
    writeVideoField<qint32>(dataChanger(), VideoField::offset_v, invertedOffset(on));
    emit emitInvertUV(on);
}

void QAreaToolController::setBlur(double value)
{
    // Blur is compared and stored as a double without scaling, so half steps such as 12.5 survive.
    if (!editsTool(BlurBit) || m_current.blur == value)
        return;
    m_current.blur = value;
    if (!dataChanger())
        return;
    writeVideoField<double>(dataChanger(), VideoField::blur_variance, value);
    emit emitBlur(value);
}

void QAreaToolController::setSharpen(int value)
{
    if (!editsTool(SharpenBit) || m_current.sharpen == value)
        return;
    m_current.sharpen = value;
    if (!dataChanger())
        return;
    writeVideoField<double>(dataChanger(), VideoField::sharpen, value / 1000.0);
    emit emitSharpen(value);
}

void QAreaToolController::setSmooth(int value)
{
    if (!editsTool(SmoothBit) || m_current.smooth == value)
        return;
    m_current.smooth = value;
    if (!dataChanger())
        return;
    // Smooth goes into the sharpen field with its sign turned: 250 is written as -0.25.
    const double written = -value / 1000.0;
    qDebug() << "setSmooth--" << written;
    writeVideoField<double>(dataChanger(), VideoField::sharpen, written);
    emit emitSmooth(value);
}

void QAreaToolController::setFliterColor(int value)
{
    if (!editsTool(FilterColorBit) || m_current.filterColor == value)
        return;
    m_current.filterColor = value;
    if (!dataChanger())
        return;
    const double written = double(value);
    qDebug() << "setFliterColor--" << written;
    writeVideoField<double>(dataChanger(), VideoField::param_strength, written);
    emit emitFliterColor(value);
}

void QAreaToolController::setFliterEffect(int value)
{
    if (!editsTool(FilterEffectBit) || m_current.filterEffect == value)
        return;
    m_current.filterEffect = value;
    if (!dataChanger())
        return;
    // The factor mirrors the division in recordToValues(): 50 is written as 5000.
    const double written = value * 100.0;
    qDebug() << "setFliterEffect--" << written;
    writeVideoField<double>(dataChanger(), VideoField::filterEff_strength, written);
    emit emitFliterEffect(value);
}

bool QAreaToolController::applyAreaToolValues(QMediaBlockChunk *clip, const QAreaToolValueData &values)
{
    // The existing record is read first and then changed in part, so fields that do not belong to
    // the area tool keep their values when it is written back.
    QVideoSettingData r;
    if (!clipVideoRecord(clip, r))
        return false;
    r.mosaic = values.mosaic / 1000.0;
    r.overlayScaleW = values.magnify;
    r.overlayScaleH = values.magnify;
    r.offset_y = invertedOffset(values.invertY);
    r.offset_u = invertedOffset(values.invertU);
    r.offset_v = invertedOffset(values.invertV);
    r.blur_variance = values.blur;
    // Sharpen and smooth share the signed field; smooth wins when both are set.
    if (values.smooth != 0)
        r.sharpen = -values.smooth / 1000.0;
    else if (values.sharpen != 0)
        r.sharpen = values.sharpen / 1000.0;
    else
        r.sharpen = 0;
    r.param_strength = double(values.filterColor);
    r.filterEff_strength = values.filterEffect * 100.0;
    clip->mediaSettings()->setVideoSetting(r, false);
    return true;
}

bool QAreaToolController::setAreaToolValues(QMediaBlockChunk *clip, const QAreaToolValueData &values)
{
    const bool applied = applyAreaToolValues(clip, values);
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return false;
    // Announced only after the record was really written.
    if (applied)
        emit changer->emitUiSynchrRefreshData(clip);
    // Without the null check, a null clip would match an empty edit block and replace the current
    // values.
    if (clip && clip == changer->editBlock()) {
        // The snapshot must be replaced before the signal, because the module's refresh reads it
        // through currentData().
        m_current = values;
        emit emitRefrshMediaToUi();
    }
    return true;
}
