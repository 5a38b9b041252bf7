/*
 * Builds the setting panels for one split-screen cell: transform, compositing, tone, color balance
 * and audio. setSplitScreenInfo() stores the cell, takes its default settings and has the panel
 * fill its controls. From then on a user's change runs through a slot that copies the cell's
 * current setting, changes the fields concerned, shows or hides the reset button and commits the
 * copy, which writes it to the cell and emits a signal. Reset buttons share one slot per panel,
 * which finds the control by sender(). The slots do nothing until a cell is set.
 */
#include "splitscreen/QGMSSSpWgt.h"

#include "editor/common/EditorSkins.h"
#include "splitscreen/QGMSSBaseMediaControl.h"
#include "splitscreen/QGMSSWatermarkInfo.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMSSDateTimeEdit.h"
#include "widgets/QGMSpinBox.h"

#include <QLabel>
#include <QPainter>

#include <cmath>

namespace {

int truncated(double v)
{
    return int(std::trunc(v));
}

// The shown percentage of a picture: its larger side against the picture's own size.
double scalePercent(const QGMSSImageSetting &s)
{
    const int fw = int(unsigned(s.filewidth)), fh = int(unsigned(s.fileheight));
    return fitScalePercent(s.width, s.height, fw, fh, fw, fh);
}

// A difference equal to the tolerance already counts as different.
bool differs(double a, double b, double tolerance)
{
    return std::abs(a - b) >= tolerance;
}

} // namespace

// The title label stays hidden until setTitle() gives it a text. It fills its own background, with
// the color that resizeEvent() puts into its palette.
QGMSSBaseWgt::QGMSSBaseWgt(QWidget *parent)
    : QWidget(parent)
{
    m_titleLabel = new QLabel(this);
    initTahomaFont(m_titleLabel, 13);
    initTextColor(m_titleLabel, QPalette::WindowText, QColor(240, 240, 240));
    m_titleLabel->setAutoFillBackground(true);
    m_titleLabel->hide();
}

QGMSSBaseWgt::~QGMSSBaseWgt()
{
    // The controls are also child widgets of the panel. Deleting them here is still correct, since
    // a deleted child leaves its parent's child list and QWidget's destructor does not meet it
    // again.
    qDeleteAll(m_controls);
    m_controls.clear();
}

void QGMSSBaseWgt::setTitle(const QString &title)
{
    m_title = title;
    m_titleLabel->setText(title);
    // The label is in no layout, so it has to be sized to its text by hand. Its position follows
    // at the next layoutControls().
    m_titleLabel->resize(m_titleLabel->sizeHint());
    m_titleLabel->setVisible(!title.isEmpty());
}

void QGMSSBaseWgt::drawHeader(QPainter *painter)
{
    const QRect label = m_titleLabel->geometry();
    const int y = label.center().y();
    painter->setPen(m_lineColor);
    // The line starts 20 pixels after the label and ends 20 pixels before the panel's right edge,
    // at the label's middle height. QRect::right() is the last pixel inside the rectangle, hence
    // the + 1.
    painter->drawLine(label.right() + 1 + 20, y, width() - 20, y);
}

// Centers the title in the header height and stacks the controls below it in list order, each
// keeping its own height and taking the panel's width less 10 pixels on both sides.
void QGMSSBaseWgt::layoutControls()
{
    m_titleLabel->move(25, (m_headerHeight - m_titleLabel->height()) / 2);
    int y = m_titleLabel->geometry().bottom() + 1 + 5;
    for (QWidget *control : qAsConst(m_controls)) {
        // isHidden() tells whether the control itself was hidden. isVisible() would also be false
        // while the panel is not yet on screen, and the layout made in the constructors would then
        // skip its controls.
        if (control->isHidden())
            continue;
        control->setGeometry(10, y, width() - 20, control->height());
        y += control->height();
    }
}

void QGMSSBaseWgt::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawHeader(&painter);
}

void QGMSSBaseWgt::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QPalette palette = m_titleLabel->palette();
    palette.setColor(QPalette::Window, m_fillColor);
    m_titleLabel->setPalette(palette);
    // Control widths derive from the panel width, so they are laid out again at each new size.
    layoutControls();
}

// ---------------------------------------------------------------------------------------------------------------

QGMSSSpWgt::QGMSSSpWgt(QWidget *parent)
    : QGMSSBaseWgt(parent)
{
}

// Fixes the panel's height to 40 pixels plus the heights of the controls that are not hidden, plus
// 5 if it has controls. Two controls of 50 pixels give 40 + 100 + 5 = 145. It must be called again
// after a control is shown or hidden.
void QGMSSSpWgt::adjustHeight()
{
    int h = 40;
    for (QWidget *control : qAsConst(m_controls))
        if (!control->isHidden())
            h += control->height();
    if (!m_controls.isEmpty())
        h += 5;
    setFixedHeight(h);
    // Qt puts off the resize event of a widget not yet shown and sends none for an unchanged size,
    // so the controls are placed directly here.
    layoutControls();
}

void QGMSSSpWgt::setSplitScreenInfo(QGMSSBaseWatermarkInfo *info)
{
    // The type check is what makes the cast below valid. Null or another kind of layer leaves the
    // panel on the cell it already had.
    if (!info || info->type() != QGMSSBaseWatermarkInfo::SplitScreen)
        return;
    m_cell = static_cast<QGMSSSplitScreenInfo *>(info);
    // The defaults must be in place before refreshFromInfo(), which compares the cell's values
    // with them to decide which reset buttons to show.
    m_defaultImage = m_cell->fittedImageSetting();
    m_defaultAudio = m_cell->defaultAudioSetting();
    refreshFromInfo();
    // Comes after the refresh because the refresh can show or hide a row, as the transform panel
    // does with its split time.
    adjustHeight();
}

// Creates a slider row and wires its reset button. The value signal is left to the caller, because
// some panels listen to the int overload and others to the double one.
QGMSSSliderCtrl *QGMSSSpWgt::addSlider(const QString &caption, int start, int end, const QString &suffix)
{
    auto *control = new QGMSSSliderCtrl(this);
    control->setRange(start, end);
    control->setLabelText(caption);
    if (!suffix.isEmpty())
        control->spinBox()->setSuffix(suffix);
    wireReset(control);
    addControl(control);
    return control;
}

// Sends the reset button's click to onBtnReset(), where each panel tells its buttons apart by
// sender().
void QGMSSSpWgt::wireReset(QGMSSBaseMediaControl *control)
{
    connect(control->resetButton(), &QPushButton::clicked, this, &QGMSSSpWgt::onBtnReset);
}

// Stores the whole record, so callers start from a fresh copy of the cell's setting and change
// just their own fields. The cell is updated before the signal, so a listener that reads it finds
// the new values.
void QGMSSSpWgt::commitImage(const QGMSSImageSetting &s)
{
    m_cell->setImageSetting(s);
    emit emitSettingFormChanged(m_cell, false);
}

void QGMSSSpWgt::commitAudio(const QGMSSAudioSetting &s)
{
    m_cell->setAudioSetting(s);
    emit emitAudioSettingFormChange(m_cell, false);
}

// ---------------------------------------------------------------------------------------------------------------

QGMSSSpImageTransformWgt::QGMSSSpImageTransformWgt(QWidget *parent)
    : QGMSSSpWgt(parent)
{
    setTitle(tr("Transform"));

    m_flip = new QGMSSFilpCtrl(this);
    m_flip->setLabelText(tr("Flip:"));
    m_flip->setFixedHeight(50);
    m_flip->horizontalButton()->setToolTip(tr("Flip Horizontal"));
    m_flip->verticalButton()->setToolTip(tr("Flip Vertical"));
    connect(m_flip, &QGMSSFilpCtrl::emitHorFilp, this, &QGMSSSpImageTransformWgt::onHorFilp);
    connect(m_flip, &QGMSSFilpCtrl::emitVerFilp, this, &QGMSSSpImageTransformWgt::onVerFilp);
    wireReset(m_flip);
    addControl(m_flip);

    m_rotate = addSlider(tr("Rotate:"), 0, 360, QStringLiteral("\u00b0"));
    connect(m_rotate, QOverload<int>::of(&QGMSSSliderCtrl::emitSliderChange), this,
            &QGMSSSpImageTransformWgt::onRotate);

    m_position = new QGMSSPointCtrl(this);
    m_position->setLabelText(tr("Position:"));
    m_position->xLabel()->setText(tr("X"));
    m_position->yLabel()->setText(tr("Y"));
    wireReset(m_position);
    addControl(m_position);

    m_scale = addSlider(tr("Scale:"), 0, 400, QStringLiteral("%"));

    m_splitTime = new QGMSSDateTimeEditCtrl(this);
    m_splitTime->setLabelText(tr("Split Time:"));
    // Hidden until refreshFromInfo() finds a cell whose content has a split time to edit.
    m_splitTime->hide();
    wireReset(m_splitTime);
    addControl(m_splitTime);

    // Connected last, when the controls it needs exist and have their ranges and captions.
    connectEditors(true);
    adjustHeight();
}

// Attaches or detaches the slots of the position boxes, the scale slider and the time edit, so
// that code can fill them without the change being taken for user input. Calls have to alternate:
// attaching twice in a row would run each slot twice per change.
void QGMSSSpImageTransformWgt::connectEditors(bool on)
{
    const auto boxSignal = QOverload<double>::of(&QDoubleSpinBox::valueChanged);
    const auto scaleSignal = QOverload<double>::of(&QGMSSSliderCtrl::emitSliderChange);
    if (on) {
        connect(m_position->xBox(), boxSignal, this, &QGMSSSpImageTransformWgt::onPosition);
        connect(m_position->yBox(), boxSignal, this, &QGMSSSpImageTransformWgt::onPosition);
        connect(m_scale, scaleSignal, this, &QGMSSSpImageTransformWgt::onScale);
        connect(m_splitTime->timeEdit(), &QDateTimeEdit::timeChanged, this,
                &QGMSSSpImageTransformWgt::onTimeChanged);
    } else {
        disconnect(m_position->xBox(), boxSignal, this, &QGMSSSpImageTransformWgt::onPosition);
        disconnect(m_position->yBox(), boxSignal, this, &QGMSSSpImageTransformWgt::onPosition);
        disconnect(m_scale, scaleSignal, this, &QGMSSSpImageTransformWgt::onScale);
        disconnect(m_splitTime->timeEdit(), &QDateTimeEdit::timeChanged, this,
                   &QGMSSSpImageTransformWgt::onTimeChanged);
    }
}

// Shows the picture's center offset in pixels of the cell's resolution: an offset of 0.25 on a
// frame 1920 wide shows as 480. Callers detach the editors first, since setting the x box alone
// would otherwise run onPosition() with the old y value.
void QGMSSSpImageTransformWgt::showPosition(const QGMSSImageSetting &s)
{
    const QSize res = m_cell->resolution();
    double cx = 0, cy = 0;
    rectToCenterOffset(s.pos_x, s.pos_y, s.width, s.height, res.width(), res.height(), cx, cy);
    m_position->xBox()->setValue(cx * res.width());
    m_position->yBox()->setValue(cy * res.height());
}

void QGMSSSpImageTransformWgt::showScale(const QGMSSImageSetting &s)
{
    m_scale->setValue(truncated(scalePercent(s)));
}

void QGMSSSpImageTransformWgt::showSplitTime(const QGMSSImageSetting &s)
{
    // Microseconds become milliseconds and are then split into clock fields: 3723004000 µs is
    // 3723004 ms, shown as 1 h, 2 min, 3 s and 4 ms.
    const qint64 ms = s.splitTime / 1000;
    m_splitTime->timeEdit()->setTime(QTime(int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60),
                                           int(ms % 1000)));
}

// Shows a reset button where the value differs from the cell's default. Position and size are
// fractions that went through conversions, so they get a tolerance: 0.00001 is about 0.02 pixel on
// a frame 1920 wide.
void QGMSSSpImageTransformWgt::showResetButtons(const QGMSSImageSetting &s)
{
    const QGMSSImageSetting &d = m_defaultImage;
    m_flip->resetButton()->setVisible(s.mirror != d.mirror || s.vFlip != d.vFlip);
    m_rotate->resetButton()->setVisible(s.angle != d.angle);
    m_position->resetButton()->setVisible(differs(s.pos_x, d.pos_x, 0.00001) || differs(s.pos_y, d.pos_y, 0.00001));
    m_scale->resetButton()->setVisible(differs(s.width, d.width, 0.00001) || differs(s.height, d.height, 0.00001));
    m_splitTime->resetButton()->setVisible(s.splitTime != d.splitTime);
}

// The reverse of showPosition(): turns the pixel values in the boxes into the picture's position.
// The width and height in s must already be the final ones, as the position is computed from the
// center and the size together.
void QGMSSSpImageTransformWgt::placeFromBoxes(QGMSSImageSetting &s) const
{
    const QSize res = m_cell->resolution();
    // Without a resolution there is nothing to divide by, so the position falls back to 0, 0.
    if (res.width() == 0 || res.height() == 0) {
        s.pos_x = s.pos_y = 0;
        return;
    }
    const double cx = m_position->xBox()->value() / res.width();
    const double cy = m_position->yBox()->value() / res.height();
    centerOffsetToRect(cx, cy, s.width, s.height, res.width(), res.height(), s.pos_x, s.pos_y);
}

// Needs m_cell to be set, which setSplitScreenInfo() sees to before calling it. The reset buttons
// are set after the controls, from the stored setting and not from the rounded values on display.
void QGMSSSpImageTransformWgt::refreshFromInfo()
{
    const QGMSSImageSetting s = m_cell->imageSetting();
    connectEditors(false);
    m_rotate->setValue(s.angle);
    showPosition(s);
    showScale(s);
    showSplitTime(s);
    connectEditors(true);
    showResetButtons(s);
    const QGMSSResourceInfo info = m_cell->resourceInfo();
    // The split time row appears for a cell that has a resource and is not just a still picture.
    m_splitTime->setVisible(!info.m_resourcesPath.isEmpty() && !info.m_onlyPicture);
}

void QGMSSSpImageTransformWgt::onHorFilp()
{
    if (!m_cell)
        return;
    QGMSSImageSetting s = m_cell->imageSetting();
    // mirror switches between 0 and 1.
    s.mirror = 1 - s.mirror;
    m_flip->resetButton()->setVisible(s.mirror != m_defaultImage.mirror || s.vFlip != m_defaultImage.vFlip);
    commitImage(s);
}

// A vertical flip switches both mirror and vFlip. From 0 and false, one click gives 1 and true,
// and a second click returns to the start.
void QGMSSSpImageTransformWgt::onVerFilp()
{
    if (!m_cell)
        return;
    QGMSSImageSetting s = m_cell->imageSetting();
    s.mirror = 1 - s.mirror;
    s.vFlip = !s.vFlip;
    m_flip->resetButton()->setVisible(s.mirror != m_defaultImage.mirror || s.vFlip != m_defaultImage.vFlip);
    commitImage(s);
}

void QGMSSSpImageTransformWgt::onRotate(int value)
{
    if (!m_cell)
        return;
    QGMSSImageSetting s = m_cell->imageSetting();
    s.angle = value;
    m_rotate->resetButton()->setVisible(s.angle != m_defaultImage.angle);
    commitImage(s);
}

// Both boxes share this slot, so the value passed in is ignored and placeFromBoxes() reads the two
// boxes itself.
void QGMSSSpImageTransformWgt::onPosition(double)
{
    if (!m_cell)
        return;
    QGMSSImageSetting s = m_cell->imageSetting();
    placeFromBoxes(s);
    m_position->resetButton()->setVisible(differs(s.pos_x, m_defaultImage.pos_x, 0.00001)
                                          || differs(s.pos_y, m_defaultImage.pos_y, 0.00001));
    commitImage(s);
}

// Resizes the picture around its center. The center is taken from the old position and size, then
// the size goes from the present percentage to the new one, and finally the position is worked out
// again from the kept center. Reading the center after the resize would make the picture drift.
void QGMSSSpImageTransformWgt::onScale(double value)
{
    if (!m_cell)
        return;
    QGMSSImageSetting s = m_cell->imageSetting();
    const QSize res = m_cell->resolution();
    const int fw = int(unsigned(s.filewidth)), fh = int(unsigned(s.fileheight));
    double cx = 0, cy = 0;
    rectToCenterOffset(s.pos_x, s.pos_y, s.width, s.height, res.width(), res.height(), cx, cy);
    // The current percentage is computed afresh from the setting, because the slider shows it with
    // the fraction cut off.
    rescaleByPercent(s.width, s.height, scalePercent(s), value, fw, fh, s.width, s.height);
    centerOffsetToRect(cx, cy, s.width, s.height, res.width(), res.height(), s.pos_x, s.pos_y);
    m_scale->resetButton()->setVisible(differs(s.width, m_defaultImage.width, 0.00001)
                                       || differs(s.height, m_defaultImage.height, 0.00001));
    commitImage(s);
}

void QGMSSSpImageTransformWgt::onTimeChanged(const QTime &time)
{
    if (!m_cell)
        return;
    // The clock time in microseconds: 00:01:02.500 gives (62 * 1000 + 500) * 1000 = 62500000. The
    // hour is widened to qint64 first, since a 32-bit int of microseconds would overflow after
    // about 35 minutes.
    const qint64 us = ((qint64(time.hour()) * 3600 + time.minute() * 60 + time.second()) * 1000 + time.msec()) * 1000;
    QGMSSImageSetting s = m_cell->imageSetting();
    QGMSSAudioSetting a = m_cell->audioSetting();
    s.splitTime = us;
    a.split_time = us;
    m_splitTime->resetButton()->setVisible(s.splitTime != m_defaultImage.splitTime);
    // Picture and sound of the cell share one split time. Both records are stored before either
    // signal goes out, so a listener does not find one changed and the other not.
    m_cell->setImageSetting(s);
    m_cell->setAudioSetting(a);
    emit emitSettingFormChanged(m_cell, false);
    emit emitAudioSettingFormChange(m_cell, false);
}

void QGMSSSpImageTransformWgt::onBtnReset()
{
    if (!m_cell)
        return;
    QObject *button = sender();
    QGMSSImageSetting s = m_cell->imageSetting();
    const QGMSSImageSetting &d = m_defaultImage;
    // The editors are detached while the controls are set back, otherwise their slots would commit
    // settings of their own in the middle of the reset. Each way out of this method below must
    // attach them again.
    connectEditors(false);
    if (button == m_flip->resetButton()) {
        s.mirror = d.mirror;
        s.vFlip = d.vFlip;
    } else if (button == m_rotate->resetButton()) {
        s.angle = d.angle;
        m_rotate->setValue(s.angle);
    } else if (button == m_position->resetButton()) {
        s.pos_x = d.pos_x;
        s.pos_y = d.pos_y;
        // The default position is shown for the picture's current size, so the boxes can differ
        // from those of the untouched cell if the picture has been scaled.
        showPosition(s);
    } else if (button == m_scale->resetButton()) {
        s.width = d.width;
        s.height = d.height;
        showScale(s);
        // The centre stays where the boxes show it.
        placeFromBoxes(s);
    } else if (button == m_splitTime->resetButton()) {
        // Split time is handled to its end here, because it changes the audio record too and so
        // needs two stores and two signals, where the common ending commits the picture alone.
        QGMSSAudioSetting a = m_cell->audioSetting();
        s.splitTime = d.splitTime;
        a.split_time = m_defaultAudio.split_time;
        showSplitTime(s);
        connectEditors(true);
        static_cast<QWidget *>(button)->hide();
        m_cell->setAudioSetting(a);
        m_cell->setImageSetting(s);
        emit emitSettingFormChanged(m_cell, false);
        emit emitAudioSettingFormChange(m_cell, false);
        return;
    } else {
        connectEditors(true);
        return;
    }
    connectEditors(true);
    // The button is known to be one of this panel's reset buttons here, as other senders have
    // returned above.
    static_cast<QWidget *>(button)->hide();
    commitImage(s);
}

// ---------------------------------------------------------------------------------------------------------------

QGMSSSpCompositingWgt::QGMSSSpCompositingWgt(QWidget *parent)
    : QGMSSSpWgt(parent)
{
    setTitle(tr("Compositing"));
    m_opacity = addSlider(tr("Opacity:"), 0, 100);
    m_denoise = addSlider(tr("Denoise:"), 0, 100);
    m_sharpness = addSlider(tr("Sharpness:"), 0, 100);
    // The three sliders share one slot, which finds out by sender() which of them moved.
    for (QGMSSSliderCtrl *c : {m_opacity, m_denoise, m_sharpness})
        connect(c, QOverload<double>::of(&QGMSSSliderCtrl::emitSliderChange), this,
                &QGMSSSpCompositingWgt::onSliderChange);
    adjustHeight();
}

void QGMSSSpCompositingWgt::show(const QGMSSImageSetting &s)
{
    const QGMSSImageSetting &d = m_defaultImage;
    // The slider's 0 to 100 stands for 0 to 255 in alpha, 0 to 10 in bilateral_radius and 0 to
    // 0.19 in sharpen. An alpha of 128 shows as 50 (50.19 cut), a radius of 2.5 as 25.
    m_opacity->setValue(truncated(s.alpha / 2.55));
    m_denoise->setValue(truncated(s.bilateral_radius * 100 / 10));
    m_sharpness->setValue(truncated(s.sharpen * 100 / 0.19));
    m_opacity->resetButton()->setVisible(s.alpha != d.alpha);
    // One slider step is 0.1 here, so a tolerance of 0.05 ignores conversion noise and still
    // notices a single step. The sharpness tolerance of 0.00185 lies just under its step of
    // 0.0019.
    m_denoise->resetButton()->setVisible(differs(s.bilateral_radius, d.bilateral_radius, 0.05)
                                         || differs(s.bilateral_blur, d.bilateral_blur, 0.05));
    m_sharpness->resetButton()->setVisible(differs(s.sharpen, d.sharpen, 0.00185));
}

void QGMSSSpCompositingWgt::refreshFromInfo()
{
    show(m_cell->imageSetting());
}

void QGMSSSpCompositingWgt::onSliderChange(double value)
{
    if (!m_cell)
        return;
    QGMSSImageSetting s = m_cell->imageSetting();
    const QGMSSImageSetting &d = m_defaultImage;
    QObject *control = sender();
    if (control == m_opacity) {
        // The fraction is cut off, so a slider value of 50 is stored as 127 and not 127.5.
        s.alpha = truncated(value * 2.55);
        m_opacity->resetButton()->setVisible(s.alpha != d.alpha);
    } else if (control == m_denoise) {
        // One slider drives both values, so they are equal after a change. Defaults may hold two
        // different numbers, which is why the reset restores each from its own field.
        s.bilateral_radius = s.bilateral_blur = value * 10 / 100;
        m_denoise->resetButton()->setVisible(differs(s.bilateral_radius, d.bilateral_radius, 0.05)
                                             || differs(s.bilateral_blur, d.bilateral_blur, 0.05));
    } else if (control == m_sharpness) {
        s.sharpen = value / 100 * 0.19;
        m_sharpness->resetButton()->setVisible(differs(s.sharpen, d.sharpen, 0.00185));
    } else {
        // A call that comes from none of the sliders leaves the cell untouched and emits nothing.
        return;
    }
    commitImage(s);
}

void QGMSSSpCompositingWgt::onBtnReset()
{
    if (!m_cell)
        return;
    QObject *button = sender();
    QGMSSImageSetting s = m_cell->imageSetting();
    const QGMSSImageSetting &d = m_defaultImage;
    if (button == m_opacity->resetButton()) {
        // The default goes into the record itself, not by way of the slider, whose whole steps
        // could not hold it exactly.
        s.alpha = d.alpha;
        m_opacity->setValue(truncated(s.alpha / 2.55));
    } else if (button == m_denoise->resetButton()) {
        s.bilateral_radius = d.bilateral_radius;
        s.bilateral_blur = d.bilateral_blur;
        m_denoise->setValue(truncated(s.bilateral_radius * 100 / 10));
    } else if (button == m_sharpness->resetButton()) {
        s.sharpen = d.sharpen;
        m_sharpness->setValue(truncated(s.sharpen * 100 / 0.19));
    } else {
        return;
    }
    static_cast<QWidget *>(button)->hide();
    // The commit comes last, so the cell ends with the exact default even if setting the slider
    // made it report a value meanwhile.
    commitImage(s);
}

// ---------------------------------------------------------------------------------------------------------------

QGMSSSpColorEffectWgt::QGMSSSpColorEffectWgt(QWidget *parent)
    : QGMSSSpWgt(parent)
{
    setTitle(tr("Tone"));
    m_brightness = addSlider(tr("Brightness:"), -100, 100);
    m_saturation = addSlider(tr("Saturation:"), -100, 100);
    m_contrast = addSlider(tr("Contrast:"), -100, 100);
    m_hue = addSlider(tr("Hue:"), -100, 100);
    // These sliders report through the int overload, so the slot works in whole steps.
    for (QGMSSSliderCtrl *c : {m_brightness, m_saturation, m_contrast, m_hue})
        connect(c, QOverload<int>::of(&QGMSSSliderCtrl::emitSliderChange), this,
                &QGMSSSpColorEffectWgt::onSliderChange);
    adjustHeight();
}

void QGMSSSpColorEffectWgt::show(const QGMSSImageSetting &s)
{
    const QGMSSImageSetting &d = m_defaultImage;
    // Brightness is kept in offset_y; the record's brightness field is not used by this panel.
    // Saturation and contrast are stored around 100, so a stored 130 shows as 30. Hue is divided
    // by 1.8, which maps -180 to 180 onto the slider's -100 to 100.
    m_brightness->setValue(truncated(s.offset_y / 2.55));
    m_saturation->setValue(s.saturation - 100);
    m_contrast->setValue(s.contrast - 100);
    m_hue->setValue(truncated(s.hue / 1.8));
    m_brightness->resetButton()->setVisible(s.offset_y != d.offset_y);
    m_saturation->resetButton()->setVisible(s.saturation != d.saturation);
    m_contrast->resetButton()->setVisible(s.contrast != d.contrast);
    m_hue->resetButton()->setVisible(s.hue != d.hue);
}

void QGMSSSpColorEffectWgt::refreshFromInfo()
{
    show(m_cell->imageSetting());
}

void QGMSSSpColorEffectWgt::onSliderChange(int value)
{
    if (!m_cell)
        return;
    QGMSSImageSetting s = m_cell->imageSetting();
    const QGMSSImageSetting &d = m_defaultImage;
    QObject *control = sender();
    if (control == m_brightness) {
        // Cut toward zero on both sides: 10 is stored as 25 and -10 as -25.
        s.offset_y = truncated(value * 2.55);
        m_brightness->resetButton()->setVisible(s.offset_y != d.offset_y);
    } else if (control == m_saturation) {
        // The slider's -100 to 100 becomes 0 to 200, with 100 as the middle.
        s.saturation = value + 100;
        m_saturation->resetButton()->setVisible(s.saturation != d.saturation);
    } else if (control == m_contrast) {
        s.contrast = value + 100;
        m_contrast->resetButton()->setVisible(s.contrast != d.contrast);
    } else if (control == m_hue) {
        // For example, a slider value of 25 is stored as 45.
        s.hue = truncated(value * 1.8);
        m_hue->resetButton()->setVisible(s.hue != d.hue);
    } else {
        return;
    }
    commitImage(s);
}

// Puts back one field from the cell's default and leaves the other tone values as they are. The
// slider is set from the restored value with the same formula as in show().
void QGMSSSpColorEffectWgt::onBtnReset()
{
    if (!m_cell)
        return;
    QObject *button = sender();
    QGMSSImageSetting s = m_cell->imageSetting();
    const QGMSSImageSetting &d = m_defaultImage;
    if (button == m_brightness->resetButton()) {
        s.offset_y = d.offset_y;
        m_brightness->setValue(truncated(s.offset_y / 2.55));
    } else if (button == m_saturation->resetButton()) {
        s.saturation = d.saturation;
        m_saturation->setValue(s.saturation - 100);
    } else if (button == m_contrast->resetButton()) {
        s.contrast = d.contrast;
        m_contrast->setValue(s.contrast - 100);
    } else if (button == m_hue->resetButton()) {
        s.hue = d.hue;
        m_hue->setValue(truncated(s.hue / 1.8));
    } else {
        return;
    }
    static_cast<QWidget *>(button)->hide();
    commitImage(s);
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

// "Cyan-Red:" from two separately translated words.
QString pairCaption(const QString &first, const QString &second)
{
    return first + QLatin1Char('-') + second + QLatin1Char(':');
}

} // namespace

// Each slider runs between two opposite colors: negative values belong to the first word of its
// caption, positive ones to the second, and 0 is the middle.
QGMSSSpColorBalanceWgt::QGMSSSpColorBalanceWgt(QWidget *parent)
    : QGMSSSpWgt(parent)
{
    setTitle(tr("Color Balance"));
    m_red = addSlider(pairCaption(tr("Cyan"), tr("Red")), -100, 100);
    m_blue = addSlider(pairCaption(tr("Yellow"), tr("Blue")), -100, 100);
    m_green = addSlider(pairCaption(tr("Purple"), tr("Green")), -100, 100);
    for (QGMSSSliderCtrl *c : {m_red, m_blue, m_green})
        connect(c, QOverload<double>::of(&QGMSSSliderCtrl::emitSliderChange), this,
                &QGMSSSpColorBalanceWgt::onSliderChange);
    adjustHeight();
}

void QGMSSSpColorBalanceWgt::show(const QGMSSImageSetting &s)
{
    const QGMSSImageSetting &d = m_defaultImage;
    // Reverses the factor used in onSliderChange(), so a stored 128 shows as 50 and a stored -128
    // as -50.
    m_red->setValue(truncated(s.red / 2.55));
    m_blue->setValue(truncated(s.blue / 2.55));
    m_green->setValue(truncated(s.green / 2.55));
    m_red->resetButton()->setVisible(s.red != d.red);
    m_blue->resetButton()->setVisible(s.blue != d.blue);
    m_green->resetButton()->setVisible(s.green != d.green);
}

void QGMSSSpColorBalanceWgt::refreshFromInfo()
{
    show(m_cell->imageSetting());
}

void QGMSSSpColorBalanceWgt::onSliderChange(double value)
{
    if (!m_cell)
        return;
    QGMSSImageSetting s = m_cell->imageSetting();
    const QGMSSImageSetting &d = m_defaultImage;
    QObject *control = sender();
    if (control == m_red) {
        // One slider step is 2.55 in the record, cut toward zero: -30 gives -76.5 and is stored as
        // -76.
        s.red = truncated(value * 2.55);
        m_red->resetButton()->setVisible(s.red != d.red);
    } else if (control == m_blue) {
        s.blue = truncated(value * 2.55);
        m_blue->resetButton()->setVisible(s.blue != d.blue);
    } else if (control == m_green) {
        s.green = truncated(value * 2.55);
        m_green->resetButton()->setVisible(s.green != d.green);
    } else {
        return;
    }
    commitImage(s);
}

// Resets just the color whose button was clicked; the other two keep their values, because the
// record starts as a copy of the cell's current setting.
void QGMSSSpColorBalanceWgt::onBtnReset()
{
    if (!m_cell)
        return;
    QObject *button = sender();
    QGMSSImageSetting s = m_cell->imageSetting();
    const QGMSSImageSetting &d = m_defaultImage;
    if (button == m_red->resetButton()) {
        s.red = d.red;
        m_red->setValue(truncated(s.red / 2.55));
    } else if (button == m_blue->resetButton()) {
        s.blue = d.blue;
        m_blue->setValue(truncated(s.blue / 2.55));
    } else if (button == m_green->resetButton()) {
        s.green = d.green;
        m_green->setValue(truncated(s.green / 2.55));
    } else {
        return;
    }
    static_cast<QWidget *>(button)->hide();
    commitImage(s);
}

// ---------------------------------------------------------------------------------------------------------------

QGMSSSpAudioWgt::QGMSSSpAudioWgt(QWidget *parent)
    : QGMSSSpWgt(parent)
{
    setTitle(tr("Audio"));
    m_volume = addSlider(tr("Volume:"), 0, 100);
    connect(m_volume, QOverload<int>::of(&QGMSSSliderCtrl::emitSliderChange), this, &QGMSSSpAudioWgt::onVolume);
    adjustHeight();
}

// The volume is stored in the slider's own 0 to 100 scale, so it needs no conversion in either
// direction.
void QGMSSSpAudioWgt::refreshFromInfo()
{
    const QGMSSAudioSetting a = m_cell->audioSetting();
    m_volume->setValue(a.volume);
    m_volume->resetButton()->setVisible(a.volume != m_defaultAudio.volume);
}

void QGMSSSpAudioWgt::onVolume(int value)
{
    if (!m_cell)
        return;
    QGMSSAudioSetting a = m_cell->audioSetting();
    a.volume = value;
    m_volume->resetButton()->setVisible(a.volume != m_defaultAudio.volume);
    // Goes through the audio record and its own signal, so listeners to picture changes are not
    // called for a volume change.
    commitAudio(a);
}

void QGMSSSpAudioWgt::onBtnReset()
{
    // The panel has a single reset button, so one test replaces the chain of cases the other
    // panels need.
    if (!m_cell || sender() != m_volume->resetButton())
        return;
    QGMSSAudioSetting a = m_cell->audioSetting();
    a.volume = m_defaultAudio.volume;
    m_volume->setValue(a.volume);
    m_volume->resetButton()->hide();
    commitAudio(a);
}
