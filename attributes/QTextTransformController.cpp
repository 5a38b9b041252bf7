/*
 * Translates between a clip's text record and the units of the transform panel, holding the edited
 * values in m_current and the reset values in m_default. Loading a clip fills both. The
 * single-value setters compare with m_current, store the new value, write it to the record and
 * then signal, while the updata slots carry changes from the canvas the other way without writing.
 * Undo and redo replay whole value sets through setTextTransformData(), which touches m_current
 * only when the clip is the one being edited.
 */
#include "attributes/QTextTransformController.h"

#include "attributes/QMediaDataChanger.h"
#include "attributes/QMediaGeometryController.h"
#include "attributes/QSettingFieldPositions.h"
#include "engine/QBaseMediaSettings.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "widgets/QGMHelpers.h"
#include "attributes/AttributeUnits.h"

namespace {

using attributeunits::PositionFactor;

using attributeunits::geometry;

double renderedSize(double v)
{
    // The scale steps divide by it.
    return isDoubleEqual(v, 0.0) ? 0.00001 : v;
}

} // namespace

QTextTransformController::QTextTransformController(QObject *parent)
    : QBaseMediaInfoController(parent)
{
}

void QTextTransformController::recordToValues(const QTextSettingData &record, QTextTransformValueData &data,
                                              bool asStored)
{
    // The added 128 makes each whole percent survive the trip through setAplha(): 50 is stored as
    // 128, and (12800 + 128) / 255 gives 50 again.
    data.opacity = int((unsigned(record.alpha) * 100u + 128u) / 255u);
    // A full turn stays 360 instead of collapsing to 0, while 725 becomes 5. The remainder keeps
    // its sign, so -90 stays -90. Defaults are taken over unreduced through asStored.
    data.rotation = (asStored || record.text_angle == 360) ? record.text_angle : record.text_angle % 360;
    const QPoint p = geometry()->toCanvasPoint(record.xpos, record.ypos, PositionFactor);
    data.x = p.x();
    data.y = p.y();
    data.scaleX = record.scale_x;
    data.scaleY = record.scale_y;
    data.renderedWidth = renderedSize(record.box_width);
    data.renderedHeight = renderedSize(record.box_height);
    data.uniformScale = record.scale_wh;
}

double QTextTransformController::scaleValue() const
{
    return qMax(m_current.scaleX, m_current.scaleY);
}

void QTextTransformController::notifyScaleChange()
{
    // Compares in whole hundredths, so 100.004 still counts as 100. The small addition offsets
    // binary rounding: 1.15 * 100 comes out just below 115 and would be cut to 114.
    auto whole = [](double v) { return qint64((v + 0.001) * 100); };
    const bool changed = whole(m_current.scaleX) != whole(m_default.scaleX) ||
                         whole(m_current.scaleY) != whole(m_default.scaleY);
    emit emitScaleChange(changed);
}

bool QTextTransformController::rescaledPair(const QTextTransformValueData &data, double from, double to, double &sx,
                                            double &sy) const
{
    double W = 0, H = 0;
    canvasSize(&W, &H);
    // Without a canvas (no play manager yet) the pair cannot be worked out: nothing changes.
    if (isDoubleEqual(W, 0.0) || isDoubleEqual(H, 0.0))
        return false;
    // Canvas and text size are multiplied in to get real lengths for rescaleSize() and divided out
    // again below, which returns sx and sy to the unit of scaleX and scaleY. The rendered sizes
    // must not be zero; recordToValues() replaces a zero with 0.00001.
    const double w = W * data.scaleX * data.renderedWidth;
    const double h = H * data.scaleY * data.renderedHeight;
    const QPair<double, double> size = geometry()->rescaleSize(w, h, from, to, 0, 0);
    sx = size.first / (W * data.renderedWidth);
    sy = size.second / (H * data.renderedHeight);
    return true;
}

void QTextTransformController::mediaChangerChanged()
{
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    // Unique connections let this run repeatedly for the same changer; otherwise one canvas move
    // would call the slot several times.
    connect(changer, &QMediaDataChanger::emitUpdataTextRatate, this, &QTextTransformController::updataRotate,
            Qt::UniqueConnection);
    connect(changer, &QMediaDataChanger::emitUpdataTextMediaGeometry, this,
            &QTextTransformController::updataGeometry, Qt::UniqueConnection);
}

void QTextTransformController::mediaDataReset()
{
    m_default = QTextTransformValueData();
    m_default.renderedWidth = 0;
    m_default.renderedHeight = 0;
    m_current = m_default;
}

void QTextTransformController::mediaDataSettingChanged()
{
    QMediaDataChanger *changer = dataChanger();
    QBaseMediaSettings *settings = changer ? changer->mediaSettings() : nullptr;
    if (!settings)
        return;
    QTextSettingData record;
    // False asks for the clip's own record and true, below, for the defaults. If either read
    // fails, the values held before remain.
    if (settings->textSetting(record, false))
        recordToValues(record, m_current, false);
    QTextSettingData defaults;
    if (settings->textSetting(defaults, true))
        recordToValues(defaults, m_default, true);
    // Only the scale state is announced here; the other values can be read from currentData() and
    // defaultData().
    notifyScaleChange();
}

void QTextTransformController::setPosX(int x)
{
    // Also ends the loop when a control that was set by emitPosX calls back with the same value.
    if (m_current.x == x)
        return;
    m_current.x = x;
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    // Only the x half of the result is used, so the 0 passed for y has no effect on what is
    // written.
    const double v = geometry()->fromCanvasPoint(x, 0, PositionFactor).first;
    // The 8 is the byte size of the double behind the pointer, as 4 is for the qint32 in
    // setRotate(). Changing the type of v means changing the size too.
    changer->writeSettingField(SettingCategoryText, TextField::xpos, 8, &v);
    emit emitPosX(x);
    emit changer->emitRefreshDataTextGeometry();
}

void QTextTransformController::setPosY(int y)
{
    if (m_current.y == y)
        return;
    m_current.y = y;
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    const double v = geometry()->fromCanvasPoint(0, y, PositionFactor).second;
    changer->writeSettingField(SettingCategoryText, TextField::ypos, 8, &v);
    emit emitPosY(y);
    emit changer->emitRefreshDataTextGeometry();
}

void QTextTransformController::setRotate(int rotate)
{
    if (m_current.rotation == rotate)
        return;
    // Kept as given, without reduction to one turn, so 360 stays distinct from 0.
    m_current.rotation = rotate;
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    const qint32 v = rotate;
    changer->writeSettingField(SettingCategoryText, TextField::text_angle, 4, &v);
    emit emitRotate(rotate);
    emit changer->emitRefreshDataRatate();
}

void QTextTransformController::setAplha(int opacity)
{
    if (m_current.opacity == opacity)
        return;
    m_current.opacity = opacity;
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    const qint32 v = (opacity * 255 + 50) / 100;
    changer->writeSettingField(SettingCategoryText, TextField::alpha, 4, &v);
    emit emitAplha(opacity);
}

void QTextTransformController::setScaleWh(double percent)
{
    const double current = scaleValue();
    if (isDoubleEqual(percent, current))
        return;
    // The next call takes the present scale as its starting point, and no proportion can be formed
    // from zero.
    if (isDoubleEqual(percent, 0.0))
        percent = 0.01;
    double sx = 0, sy = 0;
    if (!rescaledPair(m_current, current, percent, sx, sy))
        return;
    // A request for 0 while the scale is already 0.01 passes the first test, so the resulting pair
    // is compared as well.
    if (isDoubleEqual(sx, m_current.scaleX) && isDoubleEqual(sy, m_current.scaleY))
        return;
    m_current.scaleX = sx;
    m_current.scaleY = sy;
    QMediaDataChanger *changer = dataChanger();
    QBaseMediaSettings *settings = changer ? changer->mediaSettings() : nullptr;
    if (!settings)
        return;
    // Both axes and the relayout flag have to change together, so the whole record is read,
    // altered and stored instead of writing single fields.
    QTextSettingData record;
    if (settings->textSetting(record, false)) {
        record.relayout = true;
        record.scale_x = sx;
        record.scale_y = sy;
        if (settings->setTextSetting(record, false))
            emit changer->emitSettingChangedRefresh();
    }
    notifyScaleChange();
    emit emitScaleWh(percent);
    emit changer->emitRefreshDataTextGeometry();
}

void QTextTransformController::resetScale()
{
    m_current.scaleX = m_default.scaleX;
    m_current.scaleY = m_default.scaleY;
    // Sent before the settings are looked up, so listeners return to the default scale even when
    // no clip settings are available.
    emit emitScaleWh(scaleValue());
    emit emitScaleChange(false);
    QMediaDataChanger *changer = dataChanger();
    QBaseMediaSettings *settings = changer ? changer->mediaSettings() : nullptr;
    if (!settings)
        return;
    QTextSettingData record;
    if (settings->textSetting(record, false)) {
        record.relayout = true;
        record.scale_x = m_current.scaleX;
        record.scale_y = m_current.scaleY;
        if (settings->setTextSetting(record, false))
            emit changer->emitSettingChangedRefresh();
    }
    emit emitScaleWh(scaleValue());
    emit emitScaleChange(false);
    emit changer->emitRefreshDataTextGeometry();
}

void QTextTransformController::updataGeometry()
{
    QMediaDataChanger *changer = dataChanger();
    QBaseMediaSettings *settings = changer ? changer->mediaSettings() : nullptr;
    QTextSettingData record;
    if (!settings || !settings->textSetting(record, false))
        return;
    const QPoint p = geometry()->toCanvasPoint(record.xpos, record.ypos, PositionFactor);
    // Both coordinates are stored before either signal goes out. A listener that answers through
    // setPosX() or setPosY() then finds an equal value and nothing is written back.
    m_current.x = p.x();
    m_current.y = p.y();
    emit emitPosX(m_current.x);
    emit emitPosY(m_current.y);
    m_current.scaleX = record.scale_x;
    m_current.scaleY = record.scale_y;
    notifyScaleChange();
    emit emitScaleWh(scaleValue());
}

void QTextTransformController::updataRotate(int rotate)
{
    const int r = rotate % 360;
    // Compared within one turn: if 360 is shown and the canvas reports 0 or 720, nothing changes
    // and 360 stays.
    if (m_current.rotation % 360 == r)
        return;
    m_current.rotation = r;
    emit emitRotate(r);
}

// Writes to the given clip without signals and without touching m_current, so it also serves clips
// that are not being edited. The box size and uniform scale in data are not written.
bool QTextTransformController::applyTextTransformData(QMediaBlockChunk *clip, const QTextTransformValueData &data)
{
    QBaseMediaSettings *settings = clip ? clip->mediaSettings() : nullptr;
    QTextSettingData record;
    if (!settings || !settings->textSetting(record, false))
        return false;
    const QPair<double, double> p = geometry()->fromCanvasPoint(data.x, data.y, PositionFactor);
    record.xpos = p.first;
    record.ypos = p.second;
    // Cuts where setAplha() rounds, so 50 percent gives 127 here and 128 there; recordToValues()
    // reads both as 50.
    record.alpha = data.opacity * 255 / 100;
    record.text_angle = data.rotation;
    record.relayout = true;
    record.scale_x = data.scaleX;
    record.scale_y = data.scaleY;
    settings->setTextSetting(record, false);
    return true;
}

bool QTextTransformController::setTextTransformData(QMediaBlockChunk *clip, const QTextTransformValueData &data)
{
    const bool applied = applyTextTransformData(clip, data);
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return false;
    if (applied)
        emit changer->emitUiSynchrRefreshData(clip);
    // For another clip the panel's values must stay as they are, since they describe the edit
    // block.
    if (clip && clip == changer->editBlock()) {
        if (data.rotation != m_current.rotation)
            emit changer->emitRefreshDataRatate();
        if (data.x != m_current.x || data.y != m_current.y || !isDoubleEqual(data.scaleX, m_current.scaleX) ||
            !isDoubleEqual(data.scaleY, m_current.scaleY))
            emit changer->emitRefreshDataTextGeometry();
        // Must follow the comparisons above, which need the previous values, and precede
        // notifyScaleChange(), which reads the new ones.
        m_current = data;
        notifyScaleChange();
        emit emitRefrshMediaToUi();
    }
    return true;
}

QTextMediaGeometryDelegate *QTextMediaGeometryDelegate::instance()
{
    // Shared by all callers; the object it is given is held as a plain pointer and not owned.
    static QTextMediaGeometryDelegate *delegate = new QTextMediaGeometryDelegate;
    return delegate;
}
