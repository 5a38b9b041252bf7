/*
 * Keeps the edited clip's transform in m_current and moves it to and from the video record.
 * Setters compare with m_current, store the value, write the field through the changer and signal.
 * Undo and redo use setTransformData, which writes a whole set into a given clip. The updata slots
 * go the other way: they follow the changer's signals and take values over without writing. The
 * scale percent is derived from sizes in m_current and the canvas, so mediaDataSettingChanged has
 * to load the values first.
 */
#include "attributes/QTransformController.h"

#include "attributes/QMediaDataChanger.h"
#include "attributes/QMediaGeometryController.h"
#include "attributes/QSettingFieldPositions.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/QTLPlayManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "widgets/QGMHelpers.h"
#include "attributes/AttributeUnits.h"

namespace {

using attributeunits::PositionFactor;

using attributeunits::geometry;

double recordX(int tenths)
{
    // Zero stands in for the other coordinate and its half of the result is dropped, so this
    // relies on the axes being converted independently.
    return geometry()->fromCanvasPoint(tenths, 0, PositionFactor).first;
}

double recordY(int tenths)
{
    return geometry()->fromCanvasPoint(0, tenths, PositionFactor).second;
}

} // namespace

QTransformController::QTransformController(QObject *parent)
    : QBaseMediaInfoController(parent)
{
}

int QTransformController::alphaToOpacity(int alpha)
{
    // Adding 128, about half of 255, rounds to the nearest percent: alpha 127 is 49.8 percent and
    // gives 50, alpha 255 gives 100.
    return int((unsigned(alpha) * 100u + 128u) / 255u);
}

int QTransformController::opacityToAlpha(int opacity)
{
    // Adding 50 rounds to nearest, so 50 percent gives 128. Every whole percent from 0 to 100
    // survives the trip to alpha and back.
    return (opacity * 255 + 50) / 100;
}

int QTransformController::recordAngleToRotate(int angle)
{
    // A full turn is kept as typed; anything larger wraps.
    return angle == 360 ? 360 : angle % 360;
}

// Fills every field except blur, which has no source here and keeps the value the caller passed
// in.
void QTransformController::recordToValues(const QVideoSettingData &record, QTransformValueData &values)
{
    values.horFlip = record.mirror;
    values.verFlip = record.vFlip;
    values.opacity = alphaToOpacity(record.alpha);
    values.rotate = recordAngleToRotate(record.angle);
    const QPoint p = geometry()->toCanvasPoint(record.xpos, record.ypos, PositionFactor);
    values.x = p.x();
    values.y = p.y();
    // The fraction is cut off, not rounded: 99.9 reads as 99.
    values.scaleW = int(record.scale_x);
    values.scaleH = int(record.scale_y);
    values.width = record.width;
    values.height = record.height;
    values.baseWidth = record.extra[0];  // base_width
    values.baseHeight = record.extra[1]; // base_height
}

bool QTransformController::currentRecord(QVideoSettingData &record) const
{
    QMediaDataChanger *changer = dataChanger();
    QBaseMediaSettings *settings = changer ? changer->mediaSettings() : nullptr;
    return settings && settings->videoSetting(record, false);
}

// The size of T decides how many bytes land at the position, so T must be the field's exact type.
// Callers name it explicitly, since an int passed for a double field would otherwise be written as
// an int.
template <typename T>
void QTransformController::writeVideo(int position, T value)
{
    if (QMediaDataChanger *changer = dataChanger())
        changer->writeSettingField(SettingCategoryVideo, position, int(sizeof(T)), &value);
}

double QTransformController::scaleValue() const
{
    // Worked out on each call, because the percent depends on the canvas size as well as on the
    // stored size.
    double cw = 0, ch = 0;
    canvasSize(&cw, &ch);
    return geometry()->scalePercent(m_current.width, m_current.height, int(m_current.baseWidth),
                                    int(m_current.baseHeight), cw, ch);
}

void QTransformController::notifyScaleChange()
{
    emit emitScaleChange(isScaleChanged());
}

bool QTransformController::isScaleChanged() const
{
    return !isDoubleEqual(m_current.width, m_default.width) || !isDoubleEqual(m_current.height, m_default.height);
}

void QTransformController::mediaChangerChanged()
{
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    // Unique connections keep a second call with the same changer from making every slot run
    // twice.
    connect(changer, &QMediaDataChanger::emitUpdataImageRatate, this, &QTransformController::updataRotate,
            Qt::UniqueConnection);
    connect(changer, &QMediaDataChanger::emitUpdataGeometry, this, &QTransformController::updataGeometry,
            Qt::UniqueConnection);
    connect(changer, &QMediaDataChanger::emitUpdataMirrorFlip, this, &QTransformController::updataMirrorFlip,
            Qt::UniqueConnection);
}

void QTransformController::mediaDataReset()
{
    m_current = QTransformValueData();
    m_default = QTransformValueData();
}

void QTransformController::mediaDataSettingChanged()
{
    QMediaDataChanger *changer = dataChanger();
    QBaseMediaSettings *settings = changer ? changer->mediaSettings() : nullptr;
    QVideoSettingData record;
    // Without a picture the values of the previous clip must not stay on show.
    if (!settings || !settings->videoSetting(record, false)) {
        mediaDataReset();
        notifyScaleChange();
        return;
    }
    // Both sets are loaded before notifyScaleChange, which compares their sizes.
    recordToValues(record, m_current);
    QVideoSettingData defaults;
    if (settings->videoSetting(defaults, true))
        recordToValues(defaults, m_default);
    else
        m_default = QTransformValueData();
    notifyScaleChange();
}

void QTransformController::setHorFilp(bool on)
{
    if (m_current.horFlip == on)
        return;
    // As in the other single-value setters, the value is kept even without a changer; the write
    // and the signals are then left out.
    m_current.horFlip = on;
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    writeVideo<bool>(VideoField::mirror, on);
    emit emitHorFilp(on);
    emit changer->emitRefreshMirrorFlip();
}

void QTransformController::setVerFilp(bool on)
{
    if (m_current.verFlip == on)
        return;
    m_current.verFlip = on;
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    writeVideo<bool>(VideoField::vFlip, on);
    emit emitVerFilp(on);
    emit changer->emitRefreshMirrorFlip();
}

void QTransformController::setPosX(int x)
{
    if (m_current.x == x)
        return;
    m_current.x = x;
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    // The record takes the converted canvas position, while m_current and the signal stay in
    // tenths: 125 stands for 12.5 pixels.
    writeVideo<double>(VideoField::xpos, recordX(x));
    emit emitPosX(x);
    emit changer->emitRefreshDataGeometry();
}

void QTransformController::setPosY(int y)
{
    if (m_current.y == y)
        return;
    m_current.y = y;
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    writeVideo<double>(VideoField::ypos, recordY(y));
    emit emitPosY(y);
    emit changer->emitRefreshDataGeometry();
}

void QTransformController::setAplha(int opacity)
{
    if (m_current.opacity == opacity)
        return;
    m_current.opacity = opacity;
    if (!dataChanger())
        return;
    // The record holds alpha from 0 to 255, while m_current and the signal carry the percent.
    writeVideo<qint32>(VideoField::alpha, opacityToAlpha(opacity));
    emit emitAplha(opacity);
}

void QTransformController::setRotate(int rotate)
{
    if (m_current.rotate == rotate)
        return;
    m_current.rotate = rotate;
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    // Written as given, without wrapping. An angle of 450 therefore comes back as 90 when the
    // record is next read.
    writeVideo<qint32>(VideoField::angle, rotate);
    emit emitRotate(rotate);
    emit changer->emitRefreshDataRatate();
}

void QTransformController::setScalcW(int percent)
{
    if (m_current.scaleW == percent)
        return;
    m_current.scaleW = percent;
    if (!dataChanger())
        return;
    // Changes the record's own scale percent and leaves width and height alone; setScaleWH does
    // the reverse.
    writeVideo<double>(VideoField::scale_x, double(percent));
    emit emitScalcW(percent);
}

void QTransformController::setScalcH(int percent)
{
    if (m_current.scaleH == percent)
        return;
    m_current.scaleH = percent;
    if (!dataChanger())
        return;
    writeVideo<double>(VideoField::scale_y, double(percent));
    emit emitScalcH(percent);
}

void QTransformController::setScaleWH(double percent)
{
    // The percent is not stored anywhere, so the old one must be taken from the current size
    // before that size is replaced.
    const double old = scaleValue();
    if (isDoubleEqual(percent, old))
        return;
    double cw = 0, ch = 0;
    canvasSize(&cw, &ch);
    const QPair<double, double> size = geometry()->rescaleSize(m_current.width, m_current.height, old, percent, cw, ch);
    // A rescale that leaves the size as it was ends here, without a write or a refresh.
    if (isDoubleEqual(size.first, m_current.width) && isDoubleEqual(size.second, m_current.height))
        return;
    m_current.width = size.first;
    m_current.height = size.second;
    // Has to follow the two assignments, since it compares the stored size with the default one.
    notifyScaleChange();
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    writeVideo<double>(VideoField::width, size.first);
    writeVideo<double>(VideoField::height, size.second);
    emit changer->emitRefreshDataGeometry();
}

// Resets the size alone; position, rotation, flips, opacity and the two scale percents stay.
void QTransformController::resetScaleValue()
{
    m_current.width = m_default.width;
    m_current.height = m_default.height;
    // Sent after the size is restored, because scaleValue reads it from m_current, and before the
    // changer check, so the module is told even without a changer.
    emit emitScalcWH(scaleValue());
    emit emitScaleChange(false);
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    writeVideo<double>(VideoField::width, m_current.width);
    writeVideo<double>(VideoField::height, m_current.height);
    emit changer->emitRefreshDataGeometry();
}

bool QTransformController::applyTransformData(QMediaBlockChunk *clip, const QTransformValueData &data)
{
    QBaseMediaSettings *settings = clip ? clip->mediaSettings() : nullptr;
    // The live record is the starting point, so fields that the active mode skips keep their
    // values.
    QVideoSettingData record;
    if (!settings || !settings->videoSetting(record, false))
        return false;
    // Opacity converts as in the single setter, so that a redo gives the record the edit gave.
    if (m_inFilterPanel) {
        record.alpha = opacityToAlpha(data.opacity);
    } else {
        if (!m_geometryOnly) {
            record.mirror = data.horFlip;
            record.vFlip = data.verFlip;
            record.alpha = opacityToAlpha(data.opacity);
            record.angle = data.rotate;
        }
        record.xpos = recordX(data.x);
        record.ypos = recordY(data.y);
        record.scale_x = double(data.scaleW);
        record.scale_y = double(data.scaleH);
        record.width = data.width;
        record.height = data.height;
    }
    settings->setVideoSetting(record, false);
    // Comes after the record is stored, so the play manager is called when the clip already has
    // its new size.
    if (QTLPlayManager *manager = geometry()->playManager())
        manager->changeCombinerTextRefreshWH(clip);
    return true;
}

bool QTransformController::setTransformData(QMediaBlockChunk *clip, const QTransformValueData &data)
{
    const bool applied = applyTransformData(clip, data);
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return false;
    // Sent for any clip that took the values; what follows concerns the edited clip alone.
    if (applied)
        emit changer->emitUiSynchrRefreshData(clip);
    if (clip && clip == changer->editBlock()) {
        // These comparisons need the old m_current. If the assignment came first, they would find
        // no difference and the refreshes would not be sent.
        if (data.rotate != m_current.rotate)
            emit changer->emitRefreshDataRatate();
        if (data.x != m_current.x || data.y != m_current.y || !isDoubleEqual(data.width, m_current.width) ||
            !isDoubleEqual(data.height, m_current.height))
            emit changer->emitRefreshDataGeometry();
        m_current = data;
        notifyScaleChange();
        emit emitRefrshMediaToUi();
    }
    return true;
}

void QTransformController::updataRotate(int rotate)
{
    const int r = rotate % 360;
    // Both sides are wrapped, so a stored 360 and an incoming 0 count as equal and 360 stays on
    // show. By contrast, -90 and 270 count as different.
    if (m_current.rotate % 360 == r)
        return;
    m_current.rotate = r;
    emit emitRotate(r);
}

void QTransformController::updataMirrorFlip()
{
    // The slot receives no values, so both flips are read back from the record.
    QVideoSettingData record;
    if (!currentRecord(record))
        return;
    m_current.horFlip = record.mirror;
    m_current.verFlip = record.vFlip;
}

void QTransformController::updataGeometry()
{
    QVideoSettingData record;
    if (!currentRecord(record))
        return;
    const QPoint p = geometry()->toCanvasPoint(record.xpos, record.ypos, PositionFactor);
    m_current.x = p.x();
    m_current.y = p.y();
    // Position is signalled on every call, even if unchanged; the scale signals below need a
    // changed size.
    emit emitPosX(m_current.x);
    emit emitPosY(m_current.y);
    if (isDoubleEqual(record.width, m_current.width) && isDoubleEqual(record.height, m_current.height))
        return;
    double cw = 0, ch = 0;
    canvasSize(&cw, &ch);
    // Uses the record's new size with the base size already in m_current, which this slot does not
    // reload.
    const double percent = geometry()->scalePercent(record.width, record.height, int(m_current.baseWidth),
                                                    int(m_current.baseHeight), cw, ch);
    // A zero percent is no usable scale, so the previous size stays in m_current and no scale
    // signal is sent.
    if (isDoubleEqual(percent, 0.0))
        return;
    m_current.width = record.width;
    m_current.height = record.height;
    notifyScaleChange();
    emit emitScalcWH(percent);
}
