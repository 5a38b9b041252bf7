/*
 * Edits the image watermark through rows of sliders and spin boxes, buttons and an alignment grid.
 * The page owns a private copy of the image settings; each control writes its value there and then
 * signals listeners to update, and saveToDesign copies the result out. In the other direction,
 * refreshControls and OnUpdateCtrlsVal load the controls from the copy with the signals of the
 * sliders and spin boxes blocked. A picture enters through setImageFile, which also picks a
 * starting size for the first one.
 */
#include "recorder/watermark/QImageWatermarkWgt.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/capture/devices/FitSizeInRect.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMSpinBox.h"

#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>

namespace recorder {

namespace {

// The second attempt hands the decoder only the bytes, so the file name plays no part in choosing
// the format. A null image means that both attempts failed.
QImage loadPicture(const QString &path)
{
    QImage image;
    if (image.load(path))
        return image;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        image = QImage::fromData(file.readAll());
    return image;
}

} // namespace

QImageWatermarkWgt::QImageWatermarkWgt(QWidget *parent) : QGMWidget(parent)
{
    setBackgroundColor(QColor(24, 24, 24));
    m_btnImage = new QGMBaseButton(this);
    m_btnImage->setObjectName(QStringLiteral("m_btnImage"));
    m_btnImage->setStateImageFile(recorderResDir() + QStringLiteral("/image/WatermarkDlg/btn_add_image.png"), 1);
    m_btnImage->resize(225, 60);
    setWidgetFont(m_btnImage, 12);
    m_btnDel = new QGMBaseButton(this);
    m_btnDel->setObjectName(QStringLiteral("m_btnDel"));
    m_btnDel->setStateImageFile(recorderResDir() + QStringLiteral("/image/WatermarkDlg/btn_delete.png"), 1);
    m_btnDel->setToolTip(tr("Delete"));
    m_btnDel->resize(20, 20);
    m_btnDel->hide();
    m_size = makeWatermarkRow(this, "Size", tr("Size:"), 400, 399, QStringLiteral("%"), 1);
    // The slider works on the alpha scale of 0 to 255 while the spin box shows percent, so the two
    // opacity handlers convert between them.
    m_opacity = makeWatermarkRow(this, "Opacity", tr("Opacity:"), 255, 100, QStringLiteral("%"));
    m_rotate = makeWatermarkRow(this, "Rotate", tr("Rotate:"), 360, 360, QString::fromUtf8("\u00b0"));
    m_labMirror = new QLabel(tr("Mirror:"), this);
    m_labMirror->setObjectName(QStringLiteral("m_labMirror"));
    m_btnMirrorH = new QGMBaseButton(this);
    m_btnMirrorH->setObjectName(QStringLiteral("m_btnMirrorH"));
    m_btnMirrorH->setToolTip(tr("Flip Horizontally"));
    m_btnMirrorH->setStateImageFile(recorderResDir() + QStringLiteral("/image/WatermarkDlg/btn_mirror_h.png"), 1);
    m_btnMirrorV = new QGMBaseButton(this);
    m_btnMirrorV->setObjectName(QStringLiteral("m_btnMirrorV"));
    m_btnMirrorV->setToolTip(tr("Flip Vertically"));
    m_btnMirrorV->setStateImageFile(recorderResDir() + QStringLiteral("/image/WatermarkDlg/btn_mirror_v.png"), 1);
    m_labPosition = new QLabel(tr("Position:"), this);
    m_labPosition->setObjectName(QStringLiteral("m_labPosition"));
    for (QLabel *label : {m_labMirror, m_labPosition}) {
        setTextColor(label, QPalette::WindowText, Qt::white);
        setWidgetFont(label, 12);
        label->adjustSize();
    }
    m_wgtAlign = new QNineGridsAlignmentWgt(this);
    m_wgtAlign->setObjectName(QStringLiteral("m_wgtAlign"));
    m_wgtAlign->resize(110, 110);
    m_wgtAlign->setButtonImage(recorderResDir() + QStringLiteral("/image/WatermarkDlg/btn_image_align.png"));
    m_chkTiled = new QGMCheckBox(this);
    m_chkTiled->setObjectName(QStringLiteral("m_chkTiled"));
    m_chkTiled->setText(tr("Tiled"));
    setCheckBoxStyle(m_chkTiled);
    setWidgetFont(m_chkTiled, 12);
    setTextColor(m_chkTiled, QPalette::WindowText, Qt::white);
    m_chkTiled->adjustSize();
    m_space = makeWatermarkRow(this, "Space", tr("Space:"), 40, 40, QStringLiteral("px"));
    m_staggered = makeWatermarkRow(this, "Staggered", tr("Staggered:"), 20, 40, QStringLiteral("px"));

    // A copy on the heap, so edits leave the stored settings alone until saveToDesign is used. It
    // has to exist before refreshControls below, which reads it.
    m_item = new ImageWatermarkSettings(RecorderSettings::getInstance()->watermark->image);

    connect(m_btnImage, &QAbstractButton::clicked, this, &QImageWatermarkWgt::on_m_btnImage_clicked);
    connect(m_btnDel, &QAbstractButton::clicked, this, &QImageWatermarkWgt::on_m_btnDel_clicked);
    connect(m_btnMirrorH, &QAbstractButton::clicked, this, &QImageWatermarkWgt::on_m_btnMirrorH_clicked);
    connect(m_btnMirrorV, &QAbstractButton::clicked, this, &QImageWatermarkWgt::on_m_btnMirrorV_clicked);
    connect(m_wgtAlign, &QNineGridsAlignmentWgt::emitAlignment, this, &QImageWatermarkWgt::OnAlingmentChanged);
    m_size.connectTo(this, &QImageWatermarkWgt::on_m_sliderSize_valueChanged,
                     &QImageWatermarkWgt::on_m_sbSize_valueChanged);
    m_opacity.connectTo(this, &QImageWatermarkWgt::on_m_sliderOpacity_valueChanged,
                        &QImageWatermarkWgt::on_m_sbOpacity_valueChanged);
    m_rotate.connectTo(this, &QImageWatermarkWgt::on_m_sliderRotate_valueChanged,
                       &QImageWatermarkWgt::on_m_sbRotate_valueChanged);
    m_space.connectTo(this, &QImageWatermarkWgt::on_m_sliderSpace_valueChanged,
                      &QImageWatermarkWgt::on_m_sbSpace_valueChanged);
    m_staggered.connectTo(this, &QImageWatermarkWgt::on_m_sliderStaggered_valueChanged,
                          &QImageWatermarkWgt::on_m_sbStaggered_valueChanged);
    connect(m_chkTiled, &QAbstractButton::toggled, this, &QImageWatermarkWgt::on_m_chkTiled_toggled);

    refreshControls();
}

QImageWatermarkWgt::~QImageWatermarkWgt()
{
    // The widgets go with their Qt parent, but the item is a plain object and needs its own
    // delete. A pointer obtained from item() ends here.
    delete m_item;
}

void QImageWatermarkWgt::saveToDesign(WatermarkSettings *design) const
{
    if (m_item && design)
        design->image = *m_item;
}

// Resets the item in place, so a pointer from item() stays valid, then brings the controls into
// line and asks for a redraw.
void QImageWatermarkWgt::resetItem()
{
    if (m_item)
        m_item->reset();
    refreshControls();
    emit emitUpdateWatermarkImage();
}

void QImageWatermarkWgt::showPath(int elideWidth)
{
    if (!m_item || m_item->imagePath.isEmpty()) {
        m_btnImage->setText(tr("Add image watermark"));
        m_btnImage->setToolTip(QString());
        m_btnDel->hide();
        return;
    }
    // Cutting in the middle keeps both the start of the path and the file name readable; the
    // tooltip carries the whole path.
    m_btnImage->setText(QFontMetrics(m_btnImage->font()).elidedText(m_item->imagePath, Qt::ElideMiddle, elideWidth));
    m_btnImage->setToolTip(m_item->imagePath);
    m_btnDel->show();
}

void QImageWatermarkWgt::refreshControls()
{
    if (!m_item)
        return;
    showPath(160);
    // Without the blocking, loading a value would run the handlers and write rounded numbers back:
    // a size of 33.4 would reach the spin box as 33 and return to the item as 33.
    const QSignalBlocker b1(m_size.slider), b2(m_size.spin), b3(m_opacity.slider), b4(m_opacity.spin),
        b5(m_rotate.slider), b6(m_rotate.spin), b7(m_space.slider), b8(m_space.spin), b9(m_staggered.slider),
        b10(m_staggered.spin), b11(m_chkTiled);
    m_size.slider->setValue(m_item->sizePercent);
    m_size.spin->setValue(int(m_item->sizePercent + 0.5));
    m_opacity.slider->setValue(m_item->alpha);
    // Integer arithmetic on the alpha: 128 * 100 / 255 shows as 50.
    m_opacity.spin->setValue(m_item->alpha * 100 / 255);
    m_rotate.slider->setValue(m_item->angle);
    m_rotate.spin->setValue(m_item->angle);
    m_space.slider->setValue(m_item->space);
    m_space.spin->setValue(m_item->space);
    m_staggered.slider->setValue(m_item->staggered);
    m_staggered.spin->setValue(m_item->staggered);
    m_wgtAlign->setAlignment(m_item->position);
    m_chkTiled->setChecked(m_item->tiled);
    // Called directly, because the check box is blocked here and its toggled handler does not run.
    applyTiling(m_item->tiled);
}

// Reloads just the angle, position and size after they were changed from outside through item().
// Everything touched is blocked, the grid included, so a listener that calls this does not set off
// another round of updates.
void QImageWatermarkWgt::OnUpdateCtrlsVal()
{
    if (!m_item)
        return;
    const QSignalBlocker b1(m_rotate.slider), b2(m_rotate.spin), b3(m_wgtAlign), b4(m_size.slider), b5(m_size.spin);
    m_rotate.slider->setValue(m_item->angle);
    m_rotate.spin->setValue(m_item->angle);
    m_wgtAlign->setAlignment(m_item->position);
    m_size.slider->setValue(m_item->sizePercent);
    m_size.spin->setValue(int(m_item->sizePercent + 0.5));
}

void QImageWatermarkWgt::OnAlingmentChanged(NineGridsAlignment cell)
{
    if (m_item)
        m_item->position = cell;
    // Handlers that send both signals send the geometry one first, so a directly connected
    // listener knows the new placement before it is asked to redraw.
    emit emitUpdateImageGeometry();
    emit emitUpdateWatermarkImage();
}

void QImageWatermarkWgt::on_m_sliderSize_valueChanged(double value)
{
    m_size.spinFollows(int(value + 0.5));
    // Stored after the spin box has moved, so the item ends with the slider's exact fraction: at
    // 12.4 the box gets 12 and the item keeps 12.4.
    if (m_item)
        m_item->sizePercent = value;
    emit emitUpdateImageGeometry();
    emit emitUpdateWatermarkImage();
}

// A whole percent from the box replaces any fraction the slider had left in the item.
void QImageWatermarkWgt::on_m_sbSize_valueChanged(int value)
{
    m_size.sliderFollows(value);
    if (m_item)
        m_item->sizePercent = value;
    emit emitUpdateImageGeometry();
    emit emitUpdateWatermarkImage();
}

void QImageWatermarkWgt::on_m_sliderOpacity_valueChanged(double value)
{
    // Alpha to rounded percent: 128 becomes 50.7 after the half is added and is cut to 50, while
    // the item below keeps 128.
    m_opacity.spinFollows(int(value * 100 / 255 + 0.5));
    if (m_item)
        m_item->alpha = int(value + 0.5);
    emit emitUpdateWatermarkImage();
}

void QImageWatermarkWgt::on_m_sbOpacity_valueChanged(int value)
{
    m_opacity.sliderFollows(value * 255 / 100.0);
    // Percent to rounded alpha: 50 gives 127.5, which is stored as 128.
    if (m_item)
        m_item->alpha = int(value * 255 / 100.0 + 0.5);
    emit emitUpdateWatermarkImage();
}

void QImageWatermarkWgt::on_m_sliderRotate_valueChanged(double value)
{
    m_rotate.spinFollows(int(value + 0.5));
    // The angle is kept in whole degrees, so a slider value of 44.6 is stored as 45. Rotation has
    // its own signal and does not send the geometry one.
    if (m_item)
        m_item->angle = int(value + 0.5);
    emit emitUpdateImageRotate();
    emit emitUpdateWatermarkImage();
}

void QImageWatermarkWgt::on_m_sbRotate_valueChanged(int value)
{
    m_rotate.sliderFollows(value);
    if (m_item)
        m_item->angle = value;
    emit emitUpdateImageRotate();
    emit emitUpdateWatermarkImage();
}

// The gap is stored in whole pixels, 12.6 as 13, and only a redraw is requested.
void QImageWatermarkWgt::on_m_sliderSpace_valueChanged(double value)
{
    m_space.spinFollows(int(value + 0.5));
    if (m_item)
        m_item->space = int(value + 0.5);
    emit emitUpdateWatermarkImage();
}

void QImageWatermarkWgt::on_m_sbSpace_valueChanged(int value)
{
    m_space.sliderFollows(value);
    if (m_item)
        m_item->space = value;
    emit emitUpdateWatermarkImage();
}

// Works like the spacing slider: rounded to whole pixels, with the spin box moved first and the
// item written last.
void QImageWatermarkWgt::on_m_sliderStaggered_valueChanged(double value)
{
    m_staggered.spinFollows(int(value + 0.5));
    if (m_item)
        m_item->staggered = int(value + 0.5);
    emit emitUpdateWatermarkImage();
}

void QImageWatermarkWgt::on_m_sbStaggered_valueChanged(int value)
{
    m_staggered.sliderFollows(value);
    if (m_item)
        m_item->staggered = value;
    emit emitUpdateWatermarkImage();
}

// Each click inverts the flag, so a second click undoes the first.
void QImageWatermarkWgt::on_m_btnMirrorH_clicked()
{
    if (m_item)
        m_item->mirrorH = !m_item->mirrorH;
    emit emitUpdateWatermarkImage();
}

void QImageWatermarkWgt::on_m_btnMirrorV_clicked()
{
    if (m_item)
        m_item->mirrorV = !m_item->mirrorV;
    emit emitUpdateWatermarkImage();
}

// Tiling and grid position exclude each other: with tiling on, the spacing and stagger rows are
// usable and the grid is disabled, and the reverse with it off. This only touches widgets; the
// flag in the item is written by the toggled handler.
void QImageWatermarkWgt::applyTiling(bool tiled)
{
    for (QWidget *w : {static_cast<QWidget *>(m_space.label), static_cast<QWidget *>(m_space.slider),
                       static_cast<QWidget *>(m_space.spin), static_cast<QWidget *>(m_staggered.label),
                       static_cast<QWidget *>(m_staggered.slider), static_cast<QWidget *>(m_staggered.spin)})
        w->setEnabled(tiled);
    m_wgtAlign->setEnabled(!tiled);
    const QString handle = tiled ? QStringLiteral("/image/common/slider_top.png")
                                 : QStringLiteral("/image/common/slider_top_dis.png");
    // The handle is a picture of its own, so it is exchanged along with the enabled state.
    m_space.slider->createHandleButton(recorderResDir() + handle);
    m_staggered.slider->createHandleButton(recorderResDir() + handle);
}

void QImageWatermarkWgt::on_m_chkTiled_toggled(bool tiled)
{
    applyTiling(tiled);
    if (m_item)
        m_item->tiled = tiled;
    emit emitUpdateImageGeometry();
    emit emitUpdateWatermarkImage();
}

void QImageWatermarkWgt::on_m_btnImage_clicked()
{
    QString folder = QStringLiteral("/");
    if (m_item && !m_item->imagePath.isEmpty()) {
        // Works on a copy, so the item's path keeps its form. With the separators unified one
        // search finds the folder: C:\\pics\\a.png opens the dialog in C:/pics.
        const QString path = QString(m_item->imagePath).replace(QLatin1Char('\\'), QLatin1Char('/'));
        folder = path.left(path.lastIndexOf(QLatin1Char('/')));
    }
    const QString path = QFileDialog::getOpenFileName(this, QString(), folder,
                                                      tr("Image (*.jpg *.jpeg *.png *.gif *.bmp *.tiff)"));
    // A cancelled dialog returns an empty path and leaves everything as it was.
    if (!path.isEmpty())
        setImageFile(path);
}

// Decodes the file before touching the item, so a file that does not load leaves the former
// picture in place and sends no signal.
bool QImageWatermarkWgt::setImageFile(const QString &path)
{
    const QImage image = loadPicture(path);
    if (image.isNull() || !m_item)
        return false;
    // Has to be read before the path is overwritten; it separates a first picture from a
    // replacement, which keeps the size the user has set.
    const bool hadImage = !m_item->imagePath.isEmpty();
    m_item->imagePath = path;
    m_item->imageWidth = image.width();
    m_item->imageHeight = image.height();
    showPath(136);
    if (!hadImage) {
        if (!m_previewSize.isEmpty()) {
            const int fw = fitSizeInRect(QRect(QPoint(0, 0), m_previewSize), image.size()).width();
            // The starting size is half of the fitted width, held between 1 and 50 percent. A
            // picture 1600 wide that fits at 400 gets 0.125, or 12.5 percent; one 100 wide fitted
            // at 400 would get 2.0 and is held at 0.5.
            const double scale = qBound(0.01, fw * 0.5 / image.width(), 0.5);
            m_item->sizePercent = scale * 100.0;
            // Blocked so that the spin box's rounded 13 does not replace the 12.5 just stored.
            const QSignalBlocker b1(m_size.slider), b2(m_size.spin);
            m_size.slider->setValue(m_item->sizePercent);
            m_size.spin->setValue(int(m_item->sizePercent + 0.5));
        }
        emit emitNewAddImage();
    }
    emit emitUpdateImageGeometry();
    emit emitUpdateWatermarkImage();
    return true;
}

void QImageWatermarkWgt::on_m_btnDel_clicked()
{
    // Only the path is cleared; angle, opacity and the rest remain. The next picture counts as a
    // first one again and gets a new starting size.
    if (m_item)
        m_item->imagePath.clear();
    showPath(160);
    emit emitUpdateImageGeometry();
    emit emitUpdateWatermarkImage();
}

// Stacks the controls from top to bottom, with y carrying the next free line; placeWatermarkRow
// returns the line below its row. The labels' own sizes feed into the positions, so they must have
// been adjusted before.
void QImageWatermarkWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    const int W = width(), m = 20;
    m_btnImage->setGeometry(m, 10, W - 2 * m, 60);
    // Sits on the image button's top right corner. QRect::right() is the last pixel inside, hence
    // the added one: at width 300 the button ends at 279 and this one starts at 260.
    m_btnDel->move(m_btnImage->geometry().right() + 1 - m_btnDel->width(), m_btnImage->y());
    int y = m_btnImage->geometry().bottom() + 1 + 8;
    y = placeWatermarkRow(m_size, y, W, 104);
    y = placeWatermarkRow(m_opacity, y, W, 104);
    y = placeWatermarkRow(m_rotate, y, W, 104);
    m_labMirror->move(m, y + 4);
    m_btnMirrorH->setGeometry(m_labMirror->geometry().right() + 8, y, 24, 24);
    m_btnMirrorV->setGeometry(m_btnMirrorH->geometry().right() + 9, y, 24, 24);
    y += 24 + 8;
    m_labPosition->move(m, y);
    m_wgtAlign->move(m, m_labPosition->geometry().bottom() + 6);
    y = m_wgtAlign->geometry().bottom() + 1 + 8;
    m_chkTiled->move(m, y);
    y += m_chkTiled->height() + 8;
    y = placeWatermarkRow(m_space, y, W, 90);
    placeWatermarkRow(m_staggered, y, W, 90);
}

void QImageWatermarkWgt::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(40, 40, 40));
    // The line is placed by the check box and the spacing row, so it follows whatever
    // updateDrawLayout set.
    const int y = m_chkTiled->geometry().center().y();
    painter.drawLine(m_space.slider->x(), y, m_space.spin->geometry().right(), y);
}

} // namespace recorder
