/*
 * Edits the crop rectangle of a clip. mediaDataChanged opens the clip's source in the operation
 * widget and then loads the crop kept by its resource; mediaDataApply writes the result to both
 * the clip's video setting and the resource. displayAspect and openSize turn the clip's box into
 * the ratio and pixel size used for opening. Reading and writing the resource's crop share
 * withResourceCrop, so both cover the same resource types.
 */
#include "QVideoCropEditDlg.h"

#include "QGMCropOperationWidget.h"
#include "QGMCropPlayerWidget.h"
#include "editor/common/EditorSkins.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/records/QClipSettingData.h"
#include "library/data/QGMTMIObjectData.h"
#include "library/data/QGMTMItemData.h"
#include "library/data/QGMTMMediaData.h"
#include "splitscreen/records/QGMTMPictureSetting.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"

#include <cmath>

namespace {

// Hands the crop record a resource instance keeps to f, which may change it; false for kinds without one.
template <class F>
bool withResourceCrop(QGMTMIObjectData *resource, F &&f)
{
    if (!resource)
        return false;
    // The type number selects the class, but the cast still has to confirm it; on a mismatch f
    // isn't called and the result is false.
    switch (resource->resourceType()) {
    case 2:
        if (auto *b = dynamic_cast<QGMTMBackgroundData *>(resource)) {
            f(b->crop);
            return true;
        }
        return false;
    case 4:
    case 256:
        if (auto *e = dynamic_cast<QGMTMElementData *>(resource)) {
            f(e->crop);
            return true;
        }
        return false;
    case 258:
    case 260:
        if (auto *m = dynamic_cast<QGMTMVisualMediaData *>(resource)) {
            // Here f works on a copy, which has to be set back for a change to last. A plain read
            // sets the same value again.
            QGMTMCropSetting crop = m->cropSetting();
            f(crop);
            m->setCropSetting(crop);
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace

bool readResourceCrop(QGMTMIObjectData *resource, QGMTMCropSetting &out)
{
    // When this returns false, out is left untouched, so the caller's defaults survive.
    return withResourceCrop(resource, [&](QGMTMCropSetting &crop) { out = crop; });
}

bool writeResourceCrop(QGMTMIObjectData *resource, const QGMTMCropSetting &in)
{
    return withResourceCrop(resource, [&](QGMTMCropSetting &crop) { crop = in; });
}

QVideoCropEditDlg::QVideoCropEditDlg(const QMediaFormatInfo &format, QWidget *parent) : QBaseSettingDlg(format, parent)
{
    setTitleText(tr("Crop Edit"));
    m_operation = new QGMCropOperationWidget(this);
    m_operation->setHandleImage(appFilePath(QStringLiteral("/image/PlayerImage/bg_border_line.png")));
    m_btnOk = new QGMBaseButton(this);
    m_btnOk->setText(tr("OK"));
    initCommonButton1Style(m_btnOk, 80, 25);
    m_btnCancel = new QGMBaseButton(this);
    m_btnCancel->setText(tr("Cancel"));
    initCommonButton1Style(m_btnCancel, 80, 25);
    connect(m_btnOk, &QPushButton::clicked, this, &QBaseSettingDlg::OnBtnOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &QWidget::close);
    setFixedSize(825, 500);
    setResizeFlags(0);
    setBackgroundCorners(60, 60, 60, 60, 60, 60, 60, 60);
}

QVideoCropEditDlg::~QVideoCropEditDlg()
{
    delete m_operation;
    m_operation = nullptr;
    delete m_btnOk;
    delete m_btnCancel;
}

QBasePlayWidget *QVideoCropEditDlg::playerWidget() const
{
    return m_operation ? m_operation->playerWidget() : nullptr;
}

void QVideoCropEditDlg::applyPlayerSettings(vl_handle player)
{
    applyHue(player);
}

double QVideoCropEditDlg::displayAspect(const QMediaFormatInfo &format, double boxWidth, double boxHeight,
                                        double scaleX, double scaleY)
{
    // The box sides act as fractions of the frame and the scales as percentages. A 1920x1080 frame
    // with a 0.5 x 1.0 box at scale 100 gives 960 by 1080, an aspect of about 0.889.
    const double w = format.width * boxWidth * scaleX / 100.0;
    const double h = format.height * boxHeight * scaleY / 100.0;
    // A zero side gives no aspect at all rather than zero, infinity or NaN.
    if (!(w > 0.0) || !(h > 0.0) || !std::isfinite(w) || !std::isfinite(h))
        return 0.0;
    const double r = w / h;
    // Two finite positive sides can still divide to infinity or to zero if one is huge and the
    // other tiny.
    return std::isfinite(r) && r > 0.0 ? r : 0.0;
}

QSize QVideoCropEditDlg::openSize(double r, double fw, double fh)
{
    if (!(r > 0.0) || !std::isfinite(r) || !(fw > 0.0) || !(fh > 0.0) || !std::isfinite(fw) || !std::isfinite(fh))
        return QSize(0, 0);
    double l, h;
    // One side keeps the frame's length and the other grows, so the result covers the whole frame.
    // For 1920x1080, an aspect of 1 gives 1920x1920 and an aspect of 2 gives 2160x1080. Adding 0.5
    // before the cast to int rounds to the nearest pixel.
    if (r < fw / fh) {
        l = fw;
        h = fw / r + 0.5;
    } else {
        l = r * fh + 0.5;
        h = fh;
    }
    // The limit also keeps the casts below within the range of int.
    if (l > 1e6 || h > 1e6)
        return QSize(0, 0);
    return QSize(int(l), int(h));
}

void QVideoCropEditDlg::mediaDataChanged()
{
    QGMTMIObjectData *resource = resourceData();
    if (!mediaChunk() || !resource)
        return;
    const QMediaFormatInfo &format = *formatInfo();
    QGMTMVideoSetting source;
    if (!resource->readVideoSetting(source, QSize(format.width, format.height), 0) || source.path.isEmpty())
        return;

    // Both stay zero if the clip has no video setting to read.
    double r = 0.0;
    QSize open(0, 0);
    QVideoSettingData record;
    if (mediaSettings() && mediaSettings()->videoSetting(record, false)) {
        r = displayAspect(format, record.width, record.height, record.scale_x, record.scale_y);
        open = openSize(r, record.extra[0], record.extra[1]);
    }
    m_operation->openMedia(source.path, open.width(), open.height(), r);

    QGMVCCropSettings settings;
    QGMTMCropSetting stored;
    if (readResourceCrop(resource, stored))
        settings = cropSettingsFromStored(stored);
    // The stored crop carries no usable aspect, so it is taken from the box of the second video
    // setting, the one read with true.
    if (settings.resScale < 1e-6) {
        QVideoSettingData secondary;
        if (mediaSettings() && mediaSettings()->videoSetting(secondary, true))
            settings.resScale =
                displayAspect(format, secondary.width, secondary.height, secondary.scale_x, secondary.scale_y);
    }
    // The clip's box changed its aspect since the crop was made: the preset no longer fits, keep the rectangle.
    if (settings.ratio_type != kCropPresetCustom && std::fabs(settings.resScale) > 0.00001
        && std::fabs(settings.resScale - r) > 0.00001) {
        // For example, a crop made at 1.7778 in a box that is now 1.0 differs by 0.7778, far above
        // the tolerance. A stored aspect near zero counts as unknown and never gets here.
        settings.ratio_type = kCropPresetCustom;
        // The un_ fields take the current rectangle too, so both sets agree after the switch to
        // custom.
        settings.croppan_un_left = settings.croppan_left;
        settings.croppan_un_top = settings.croppan_top;
        settings.croppan_un_width = settings.croppan_width;
        settings.croppan_un_height = settings.croppan_height;
        settings.crop_changed = false;
    }
    m_operation->setCropSettings(settings);

    showResourceName(resource);
    // Runs after openMedia, so the hue goes to the handle the widget has with this source open.
    applyPlayerSettings(m_operation->engineHandle());
}

void QVideoCropEditDlg::mediaDataApply()
{
    QGMVCCropSettings settings;
    m_operation->cropSettings(settings);
    // Clamping comes before both writes, so the video setting and the resource receive the same
    // limited rectangle.
    clampCropRects(settings);
    if (!mediaSettings())
        return;
    QVideoSettingData record;
    // The record is read first and written back whole, so its fields other than the crop keep
    // their values.
    if (mediaSettings()->videoSetting(record, false)) {
        record.cropf_left = settings.croppan_left;
        record.cropf_top = settings.croppan_top;
        record.cropf_width = settings.croppan_width;
        record.cropf_height = settings.croppan_height;
        mediaSettings()->setVideoSetting(record, false);
    }
    // Runs even if no video setting could be read; resource types without a crop are left as they
    // are.
    writeResourceCrop(resourceData(), cropSettingsToStored(settings));
}

void QVideoCropEditDlg::mediaDataRestore()
{
    if (m_operation)
        m_operation->restoreCropSettings();
}

void QVideoCropEditDlg::updateDrawLayout()
{
    QBaseSettingDlg::updateDrawLayout();
    if (m_operation)
        placeBody(m_operation, 30, m_btnOk, m_btnCancel);
}

void QVideoCropEditDlg::moveEvent(QMoveEvent *event)
{
    QBaseSettingDlg::moveEvent(event);
    // The overlay doesn't get its place from the layout alone; a move has to update it too.
    if (m_operation)
        m_operation->placeOverlay();
}
