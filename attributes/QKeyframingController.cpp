/*
 * Edits the values of the active keyframe. Observer signals load them through keyframeToValues()
 * into m_current; the setters update m_current first, then write through the pointer from
 * activeValue() and end in afterWrite(). Undo and redo enter through setKeyframeData(), which may
 * address a keyframe that is not active. The observer's signals have an effect only once
 * mediaChangerChanged() has connected them.
 */
#include "attributes/QKeyframingController.h"

#include "attributes/QAttributeObservers.h"
#include "attributes/QMediaDataChanger.h"
#include "attributes/QMediaGeometryController.h"
#include "engine/records/QBaseMediaInfo.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/QKeyframingMotions.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "widgets/QGMHelpers.h"
#include "attributes/AttributeUnits.h"

#include <algorithm>

namespace {

using attributeunits::PositionFactor;
// Lower bound for scale percentages read from a keyframe, which keeps zero and negative scales out
// of the controller values.
constexpr double SmallestScale = 0.00001;

using attributeunits::geometry;

double scaleOf(double percent)
{
    // The first test catches values too near zero to tell apart, the second catches negatives: -5
    // and 0 both become 0.00001, while 80 stays 80.
    return isDoubleEqual(percent, 0.0) || percent < SmallestScale ? SmallestScale : percent;
}

// Scaling back to the neutral size stores it without rounding residue.
double storedScale(double percent)
{
    return isDoubleEqual(percent, 100.0) ? 100.0 : percent;
}

bool hasBaseSize(const QTransformValueData &v)
{
    // Both sides are required because setScaleWH() divides by each of them.
    return !isDoubleEqual(v.baseWidth, 0.0) && !isDoubleEqual(v.baseHeight, 0.0);
}

} // namespace

QKeyframingObserver *QKeyframingController::observer() const
{
    // Looked up on each call instead of being cached, so a replaced changer takes effect at once.
    QMediaDataChanger *changer = dataChanger();
    return changer ? changer->keyframingObserver() : nullptr;
}

QKeyframeValueData *QKeyframingController::activeValue() const
{
    QKeyframingObserver *o = observer();
    return o ? o->currentKeyframeValue() : nullptr;
}

void QKeyframingController::afterWrite(bool moved)
{
    QKeyframingObserver *o = observer();
    if (!o)
        return;
    // The keyframe item is refreshed after each write; opacity and blur pass false and so skip the
    // geometry notice.
    o->refreshKeyframeChunk();
    if (moved)
        o->NotifySubjectKeyframeGeometry();
}

void QKeyframingController::keyframeToValues(const QKeyframeValueData &value, QTransformValueData &out) const
{
    out.opacity = value.opacity;
    out.rotate = recordAngleToRotate(value.angle);
    const QPoint p = geometry()->toCanvasPoint(value.xpos, value.ypos, PositionFactor);
    out.x = p.x();
    out.y = p.y();
    out.blur = value.blur_variance;
    out.width = scaleOf(value.scaleW);
    out.height = scaleOf(value.scaleH);
    // Zero marks the clip size as unknown. It stays that way if the function returns early or
    // finds no record, and hasBaseSize() tests for it.
    out.baseWidth = 0;
    out.baseHeight = 0;
    QMediaDataChanger *changer = dataChanger();
    QBaseMediaSettings *settings = changer ? changer->mediaSettings() : nullptr;
    const QSize canvas = geometry()->canvasSize();
    if (!settings || !canvas.isValid())
        return;
    QVideoSettingData video;
    if (settings->videoSetting(video, true)) {
        // The record holds fractions of the canvas: a width of 0.5 on a 1920 pixel canvas gives
        // 960.
        out.baseWidth = canvas.width() * video.width;
        out.baseHeight = canvas.height() * video.height;
    }
    // Read last, so the text box decides the base size whenever the settings offer a text record.
    QTextSettingData text;
    if (settings->textSetting(text, false)) {
        out.baseWidth = canvas.width() * text.box_width;
        out.baseHeight = canvas.height() * text.box_height;
    }
}

double QKeyframingController::scaleValue() const
{
    // For scales of 80 and 50 this is 80, which setScaleWH() then takes as the old percentage.
    return std::max(m_current.width, m_current.height);
}

bool QKeyframingController::isBlurSupported() const
{
    QKeyframingObserver *o = observer();
    QKeyframeChunk *item = o ? o->currentKeyframeData() : nullptr;
    // A missing keyframe or an unrelated chunk type ends up as null here and counts as not
    // supporting blur.
    auto *clip = item ? dynamic_cast<QBaseTrackChunk *>(item->mediaChunk()) : nullptr;
    return clip && clip->mediaType() != TLMediaText && clip->mediaType() != TLMediaCombined;
}

void QKeyframingController::mediaChangerChanged()
{
    QKeyframingObserver *o = observer();
    if (!o)
        return;
    // The unique connection keeps the slots from running twice when the same observer is met
    // again.
    connect(o, &QKeyframingObserver::emitKeyframeDataChanged, this, &QKeyframingController::keyframeDataChanged,
            Qt::UniqueConnection);
    connect(o, &QKeyframingObserver::emitUpdataKeyframeGeometryUi, this,
            &QKeyframingController::updataKeyframeGeometryUi, Qt::UniqueConnection);
}

void QKeyframingController::mediaDataSettingChanged()
{
    // Keyframe values are read when the keyframe selection or its geometry changes, not with the clip's.
}

void QKeyframingController::keyframeDataChanged()
{
    if (QKeyframeValueData *value = activeValue()) {
        keyframeToValues(*value, m_current);
        // Defaults go through the same conversion as a real keyframe, so both sets share their
        // units and base size.
        keyframeToValues(QKeyframeValueData(), m_default);
    }
    // Sent without an active keyframe too; m_current then still holds the last values.
    emit emitDataChangeToUi();
}

void QKeyframingController::updataKeyframeGeometryUi()
{
    QKeyframeValueData *value = activeValue();
    if (!value)
        return;
    // Reloads every value, but the signals below cover just position, rotation and scale.
    keyframeToValues(*value, m_current);
    emit emitPosX(m_current.x);
    emit emitPosY(m_current.y);
    emit emitRotate(m_current.rotate);
    notifyScaleChange();
    emit emitScalcWH(scaleValue());
}

void QKeyframingController::setPosX(int x)
{
    // Since m_current is stored before the signal goes out, a listener that sets the same value
    // again stops here.
    if (m_current.x == x)
        return;
    m_current.x = x;
    QKeyframeValueData *value = activeValue();
    if (!value)
        return;
    // Only the x half of the result is used; the 0 fills the y argument and ypos keeps its value.
    value->xpos = geometry()->fromCanvasPoint(x, 0, PositionFactor).first;
    emit emitPosX(x);
    afterWrite(true);
}

void QKeyframingController::setPosY(int y)
{
    if (m_current.y == y)
        return;
    m_current.y = y;
    QKeyframeValueData *value = activeValue();
    if (!value)
        return;
    // The mirror case of setPosX(): the y half is taken and xpos is left alone.
    value->ypos = geometry()->fromCanvasPoint(0, y, PositionFactor).second;
    emit emitPosY(y);
    afterWrite(true);
}

void QKeyframingController::setAplha(int opacity)
{
    if (m_current.opacity == opacity)
        return;
    m_current.opacity = opacity;
    QKeyframeValueData *value = activeValue();
    if (!value)
        return;
    value->opacity = opacity;
    emit emitAplha(opacity);
    afterWrite(false);
}

void QKeyframingController::setRotate(int rotate)
{
    if (m_current.rotate == rotate)
        return;
    m_current.rotate = rotate;
    QKeyframeValueData *value = activeValue();
    if (!value)
        return;
    value->angle = rotate;
    emit emitRotate(rotate);
    afterWrite(true);
}

void QKeyframingController::setBlur(double blur)
{
    if (m_current.blur == blur)
        return;
    m_current.blur = blur;
    QKeyframeValueData *value = activeValue();
    if (!value)
        return;
    value->blur_variance = blur;
    emit emitBlur(blur);
    afterWrite(false);
}

void QKeyframingController::setScaleWH(double percent)
{
    const double old = scaleValue();
    if (isDoubleEqual(percent, old))
        return;
    // A zero scale would lose the picture's proportions for good, so a tiny one replaces it.
    if (isDoubleEqual(percent, 0.0))
        percent = 0.01;
    // Without the clip's size there is nothing to scale: dividing by it would store NaN.
    if (!hasBaseSize(m_current))
        return;
    // The sizes passed are pixels times percent: a base width of 400 at 50 percent goes in as
    // 20000. Dividing by the base afterwards gives a percentage again, so a returned 40000 becomes
    // 100.
    const QPair<double, double> size = geometry()->rescaleSize(m_current.baseWidth * m_current.width,
                                                               m_current.baseHeight * m_current.height, old,
                                                               percent, 0, 0);
    const double w = size.first / m_current.baseWidth;
    const double h = size.second / m_current.baseHeight;
    // If the geometry controller hands back the same size, nothing is stored or signalled.
    if (isDoubleEqual(w, m_current.width) && isDoubleEqual(h, m_current.height))
        return;
    m_current.width = w;
    m_current.height = h;
    notifyScaleChange();
    QKeyframeValueData *value = activeValue();
    if (!value)
        return;
    // The keyframe gets an exact 100.0 near the neutral size, while m_current keeps the computed
    // value.
    value->scaleW = storedScale(w);
    value->scaleH = storedScale(h);
    afterWrite(true);
}

void QKeyframingController::resetScaleValue()
{
    if (isDoubleEqual(m_current.width, m_default.width) && isDoubleEqual(m_current.height, m_default.height))
        return;
    m_current.width = m_default.width;
    m_current.height = m_default.height;
    notifyScaleChange();
    if (QKeyframeValueData *value = activeValue()) {
        value->scaleW = 100.0;
        value->scaleH = 100.0;
        afterWrite(true);
    }
    // Sent even when no keyframe is active, as m_current has changed by then.
    emit emitScalcWH(100.0);
}

bool QKeyframingController::applyKeyframeData(QKeyframeChunk *item, const QTransformValueData &data)
{
    QKeyframeValueData *value = item ? blockKeyframeValue(item) : nullptr;
    if (!value)
        return false;
    // The reverse of keyframeToValues(), except that base width and height are not written: they
    // belong to the clip.
    value->angle = data.rotate;
    value->opacity = data.opacity;
    value->xpos = geometry()->fromCanvasPoint(data.x, 0, PositionFactor).first;
    value->ypos = geometry()->fromCanvasPoint(0, data.y, PositionFactor).second;
    value->scaleW = storedScale(data.width);
    value->scaleH = storedScale(data.height);
    value->blur_variance = data.blur;
    return true;
}

bool QKeyframingController::setKeyframeData(QKeyframeChunk *item, const QTransformValueData &data)
{
    QKeyframingObserver *o = observer();
    if (!dataChanger() || !o)
        return false;
    // A successful apply implies a non-null item, so it can be dereferenced for its clip.
    if (applyKeyframeData(item, data))
        emit o->emitRefreshKeyframeChunk(dynamic_cast<QMediaBlockChunk *>(item->mediaChunk()));
    if (item && item == o->currentKeyframeData()) {
        // Must be worked out before m_current takes the data over, or the comparison would always
        // find them equal. Opacity and blur are left out because they do not move the picture.
        const bool moved = data.rotate != m_current.rotate || data.x != m_current.x || data.y != m_current.y ||
                           !isDoubleEqual(data.width, m_current.width) ||
                           !isDoubleEqual(data.height, m_current.height);
        if (moved)
            o->NotifySubjectKeyframeGeometry();
        m_current = data;
        notifyScaleChange();
        emit emitRefrshMediaToUi();
    }
    return true;
}
