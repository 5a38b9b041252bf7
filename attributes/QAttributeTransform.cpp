/*
 * Drives the flip, opacity, rotation, scale and position of a clip from its controls, with undo.
 * Control signals run slots that call the controller's setters, and the controller's signals come
 * back through the sourceChange slots to update the controls and reset buttons. Slider and box
 * edits store a start value in m_values and are recorded when they finish, while a flip is a
 * single click and pushes its command itself. In the geometry-only form the flip, opacity and
 * rotation controls exist but stay hidden, so the shared code can use them without null checks.
 */
#include "attributes/QAttributeTransform.h"

#include "attributes/QBaseMediaControl.h"
#include "attributes/QMediaGeometryController.h"
#include "attributes/QTransformUndoCommans.h"
#include "attributes/QUndoManager.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMSpinBox.h"

#include <QLabel>

// The undo callback captures this and is run by m_values after construction has set up the rows,
// so it may be stored before the controls exist.
QAttributeTransform::QAttributeTransform(QWidget *parent, bool geometryOnly)
    : QAttributeModuleWgt(parent)
    , m_geometryOnly(geometryOnly)
    , m_values([this](const QTransformValueData &before, const QTransformValueData &after, const QString &text) {
          pushCommand(before, after, text);
      })
{
    m_flip = new QFilpCtrl(this);
    m_opacity = new QSliderCtrl(this);
    m_opacity->setRange(0, 100);
    m_opacity->spinBox()->setSuffix(QStringLiteral("%"));
    m_rotate = new QSliderCtrl(this);
    m_rotate->setRange(0, 360);
    m_rotate->spinBox()->setSuffix(QStringLiteral("\u00b0"));
    m_scale = new QMutualSliderCtrl(this);
    // The two ranges differ on purpose of use: dragging covers 1 to 400 percent, typing goes up to
    // 9999.
    m_scale->slider()->setRange(1.0, 400.0);
    m_scale->spinBox()->setRange(1, 9999);
    m_scale->spinBox()->setSuffix(QStringLiteral("%"));
    m_point = new QPointCtrl(this);
    // The boxes show tenths as one decimal: a stored 125 is 12.5 here, and one step of 0.1 is one
    // stored unit.
    for (QGMDoubleSpinBox *box : {m_point->xSpinBox(), m_point->ySpinBox()}) {
        box->setRange(-9999, 9999);
        box->setDecimals(1);
        box->setSingleStep(0.1);
    }

    connect(m_flip, &QFilpCtrl::emitHorFilp, this, &QAttributeTransform::OnHorFilp);
    connect(m_flip, &QFilpCtrl::emitVerFilp, this, &QAttributeTransform::OnVerFilp);
    // Both sliders share sliderChange, which tells them apart by sender(). A third slider added to
    // this list needs a branch there too.
    for (QSliderCtrl *slider : {m_opacity, m_rotate}) {
        connect(slider, QOverload<double>::of(&QSliderCtrl::emitSliderChange), this,
                &QAttributeTransform::sliderChange);
        connect(slider, &QSliderCtrl::emitSliderEditStart, this, &QAttributeTransform::sliderEditStarted);
        connect(slider, &QSliderCtrl::emitSliderEditFinished, this, &QAttributeTransform::sliderEditFinished);
        // A value typed into the box is an edit of its own and is recorded like a drag.
        connect(slider, &QSliderCtrl::emitSpinEditStart, this, &QAttributeTransform::sliderEditStarted);
        connect(slider, &QSliderCtrl::emitSpinEditFinished, this, &QAttributeTransform::sliderEditFinished);
    }
    // The slider sends a share of its track and the box a percentage, hence two slots for one
    // value.
    connect(m_scale->slider(), &QGMBaseSlider::sendProgressValue, this, &QAttributeTransform::scaleSliderEditChangeed);
    connect(m_scale->spinBox(), QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &QAttributeTransform::scaleSpinChangeed);
    connect(m_scale, &QMutualSliderCtrl::emitSliderEditStart, this, &QAttributeTransform::sliderEditStarted);
    connect(m_scale, &QMutualSliderCtrl::emitSpinEditStart, this, &QAttributeTransform::sliderEditStarted);
    connect(m_scale, &QMutualSliderCtrl::emitSliderEditFinished, this, &QAttributeTransform::sliderEditFinished);
    connect(m_scale, &QMutualSliderCtrl::emitSpinEditFinished, this, &QAttributeTransform::sliderEditFinished);
    // valueChanged updates the clip while the user types; the start and finish signals connected
    // below frame those changes as one edit for undo.
    connect(m_point->xSpinBox(), QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &QAttributeTransform::posXChange);
    connect(m_point->ySpinBox(), QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &QAttributeTransform::posYChange);
    for (QGMDoubleSpinBox *box : {m_point->xSpinBox(), m_point->ySpinBox()}) {
        connect(box, &QGMDoubleSpinBox::emitStartEditing, this, &QAttributeTransform::pointStartEdit);
        connect(box, &QGMDoubleSpinBox::editingFinished, this, &QAttributeTransform::pointFinishEdit);
    }

    // A child widget that is not hidden would appear with its parent even without a row, so
    // leaving out addControlRow is not enough.
    if (geometryOnly) {
        m_flip->hide();
        m_opacity->hide();
        m_rotate->hide();
    } else {
        addControlRow(m_flip);
        addControlRow(m_opacity);
        addControlRow(m_rotate);
    }
    addControlRow(m_scale);
    addControlRow(m_point);

    using Data = QTransformValueData;
    using Table = decltype(m_values);
    m_values.add(Table::number(m_opacity, &Data::opacity, &QTransformController::setAplha,
                               QStringLiteral("Undo Commans:Transform Opacity"),
                               QStringLiteral("Undo Commans:Transform reset Opacity")));
    m_values.add(Table::number(m_rotate, &Data::rotate, &QTransformController::setRotate,
                               QStringLiteral("Undo Commans:Transform Rotate"),
                               QStringLiteral("Undo Commans:Transform reset Rotate")));
    // The scale has no field of its own in the row: it follows from the clip's width and height.
    // restore therefore takes the size in a record from the current percentage back to the one at
    // the start of the edit, using the canvas size, and leaves the other fields as they are.
    Table::Row scale;
    scale.control = m_scale;
    scale.restore = [this](Data &d, double start) {
        QTransformController *c = transformController();
        double cw = 0, ch = 0;
        c->canvasSize(&cw, &ch);
        const QPair<double, double> size =
            QMediaGeometryController::instance()->rescaleSize(d.width, d.height, c->scaleValue(), start, cw, ch);
        d.width = size.first;
        d.height = size.second;
    };
    scale.editText = QStringLiteral("Undo Commans:Transform Scale");
    // The controller comes in as an argument, so nothing is captured; restore has no such argument
    // and captures this to reach it.
    scale.reset = [](QTransformController &c, const Data &) { c.resetScaleValue(); };
    scale.resetText = QStringLiteral("Commans:Transform reset Scale");
    m_values.add(scale);
    // The two boxes identify edits, and m_point identifies the reset of both axes. The lambda
    // turns a start value from box units into tenths: 12.5 becomes 125.
    m_values.addPoint(
        m_point->xSpinBox(), m_point->ySpinBox(), m_point, [](double start) { return int(start * 10); },
        QStringLiteral("Undo Commans:Transform point"), QStringLiteral("Undo Commans:Transform reset point"));
    // Redo repeats the reset of this row only; the other rows keep what they hold.
    m_values.setResetRedo(Table::ResetRedo::Current);

    // Connected after the controls are built, because the slots write to them unchecked.
    if (QTransformController *c = transformController()) {
        connect(c, &QTransformController::emitPosX, this, &QAttributeTransform::sourceChangePosX);
        connect(c, &QTransformController::emitPosY, this, &QAttributeTransform::sourceChangeposY);
        connect(c, &QTransformController::emitAplha, this, &QAttributeTransform::sourceChangeAplha);
        connect(c, &QTransformController::emitRotate, this, &QAttributeTransform::sourceChangeRotate);
        connect(c, &QTransformController::emitScalcW, this, &QAttributeTransform::sourceChangeScalcW);
        connect(c, &QTransformController::emitScalcH, this, &QAttributeTransform::sourceChangeScalcH);
        connect(c, &QTransformController::emitScalcWH, this, &QAttributeTransform::sourceChangeScalcWH);
        connect(c, &QTransformController::emitScaleChange, this, &QAttributeTransform::scaleValueChanged);
        connect(c, &QTransformController::emitRefrshMediaToUi, this, &QAttributeTransform::undoRefrshMediaToUi);
        // The controller is told the same mode as the widget, so the two agree on which values are
        // in use.
        c->setGeometryOnly(geometryOnly);
    }
    retranslate();
    adjustHeight();
}

QBaseMediaInfoController *QAttributeTransform::createController()
{
    return new QTransformController(this);
}

// The cast matches the type made by createController and gives null for another class.
QTransformController *QAttributeTransform::transformController()
{
    return qobject_cast<QTransformController *>(controller());
}

// The constructor calls this for the first texts, so the controls must exist by then. Suffixes
// such as % are set once in the constructor and are not translated.
void QAttributeTransform::retranslate()
{
    setTitle(tr("Transform"));
    m_flip->setLabelText(tr("Flip:"));
    m_flip->horButton()->setToolTip(tr("Flip Horizontal"));
    m_flip->verButton()->setToolTip(tr("Flip Vertical"));
    m_opacity->setLabelText(tr("Opacity:"));
    m_rotate->setLabelText(tr("Rotate:"));
    m_scale->setLabelText(tr("Scale:"));
    m_point->setLabelText(tr("Position:"));
    m_point->xLabel()->setText(tr("X"));
    m_point->yLabel()->setText(tr("Y"));
}

// Creates the button on the first call and returns the same one afterwards, so the click is
// connected once. The caller does not own it: it is a child of this module.
QGMBaseButton *QAttributeTransform::addEditButton()
{
    if (!m_editButton) {
        m_editButton = new QGMBaseButton(this);
        // Without the image the button would have no size from it, so a fixed 24 by 22 keeps it
        // usable.
        if (!m_editButton->setStateImageFile(appFilePath(QStringLiteral("/image/Editor/btn_edit.png")), 0))
            m_editButton->resize(24, 22);
        connect(m_editButton, &QGMBaseButton::clicked, this, &QAttributeTransform::emitBtnEdit);
        // A child created after its parent became visible stays hidden until it is shown
        // explicitly.
        m_editButton->show();
        updateDrawLayout();
    }
    return m_editButton;
}

// The base layout runs first, as the button takes its y from the title label. In a module 300
// wide, a button 24 wide goes to x = 256. The button is optional, hence the check.
void QAttributeTransform::updateDrawLayout()
{
    QAttributeModuleWgt::updateDrawLayout();
    if (m_editButton)
        m_editButton->move(width() - 20 - m_editButton->width(), titleLabel()->y());
}

void QAttributeTransform::mediaAttributeRefresh()
{
    QTransformController *c = transformController();
    if (!c)
        return;
    // A copy, since setting a box emits valueChanged and so calls a controller setter before the
    // remaining values are shown.
    const QTransformValueData current = c->currentData();
    sourceChangePosX(current.x);
    sourceChangeposY(current.y);
    sourceChangeAplha(current.opacity);
    sourceChangeRotate(current.rotate);
    sourceChangeScalcW(current.scaleW);
    sourceChangeScalcH(current.scaleH);
    sourceChangeScalcWH(c->scaleValue());
    // The percentage alone does not tell whether the scale is changed, so the controller is asked.
    m_scale->showResetButton(c->isScaleChanged());
}

void QAttributeTransform::undoRefrshMediaToUi()
{
    mediaAttributeRefresh();
}

void QAttributeTransform::pushCommand(const QTransformValueData &before, const QTransformValueData &after,
                                      const QString &text)
{
    pushValueCommand<QTransformUndoCommans>(this, before, after, text);
}

// A click has no start and finish, so the command is pushed here and not through m_values. The
// record before the flip is copied, or it would change along with the controller's data.
void QAttributeTransform::OnHorFilp()
{
    QTransformController *c = transformController();
    if (!c)
        return;
    const QTransformValueData before = c->currentData();
    c->setHorFilp(!c->currentData().horFlip);
    pushCommand(before, c->currentData(), QStringLiteral("Undo Commans:Transform HorFilp"));
}

void QAttributeTransform::OnVerFilp()
{
    QTransformController *c = transformController();
    if (!c)
        return;
    // Copied before either flag changes and paired with the record after both, so the two changes
    // form one undo step.
    const QTransformValueData before = c->currentData();
    // The vertical flip turns the picture upside down: both flags change.
    c->setHorFilp(!c->currentData().horFlip);
    c->setVerFilp(!c->currentData().verFlip);
    pushCommand(before, c->currentData(), QStringLiteral("Undo Commans:Transform VerFilp"));
}

void QAttributeTransform::posXChange(double x)
{
    if (QTransformController *c = transformController())
        c->setPosX(int(x * 10));
}

void QAttributeTransform::posYChange(double y)
{
    if (QTransformController *c = transformController())
        c->setPosY(int(y * 10));
}

// The value is cut to a whole unit: 49.9 becomes 49. sliderEditFinished compares in the same
// units.
void QAttributeTransform::sliderChange(double value)
{
    QTransformController *c = transformController();
    if (!c)
        return;
    if (sender() == m_opacity)
        c->setAplha(int(value));
    else if (sender() == m_rotate)
        c->setRotate(int(value));
}

void QAttributeTransform::scaleSliderEditChangeed(double fraction)
{
    QTransformController *c = transformController();
    if (!c)
        return;
    QGMBaseSlider *slider = m_scale->slider();
    double v = (slider->maximum() - slider->minimum()) * fraction;
    if (v < 0)
        v = 1;
    c->setScaleWH(v);
    m_scale->spinBox()->setValue(v);
}

// The focus check also breaks a loop: a drag sets the box, the box emits valueChanged, and without
// the check that would set the scale again.
void QAttributeTransform::scaleSpinChangeed(double percent)
{
    // Only typing counts: the box also changes when the slider or the canvas sets it.
    if (!m_scale->spinBox()->hasFocus())
        return;
    if (QTransformController *c = transformController())
        c->setScaleWH(percent);
    m_scale->slider()->setValue(percent);
}

// The position has one reset button for two axes, so a difference in either shows it: with
// defaults of 0, x = 0 and y = -5 are enough.
void QAttributeTransform::showPointReset()
{
    QTransformController *c = transformController();
    if (!c)
        return;
    const QTransformValueData &current = c->currentData();
    const QTransformValueData &defaults = c->defaultData();
    m_point->showResetButton(current.x != defaults.x || current.y != defaults.y);
}

// Takes tenths, so 125 is shown as 12.5. A box with focus is left alone so that typing is not
// overwritten, but the reset button still follows the controller.
void QAttributeTransform::sourceChangePosX(int x)
{
    if (!m_point->xSpinBox()->hasFocus())
        m_point->xSpinBox()->setValue(x / 10.0);
    showPointReset();
}

void QAttributeTransform::sourceChangeposY(int y)
{
    if (!m_point->ySpinBox()->hasFocus())
        m_point->ySpinBox()->setValue(y / 10.0);
    showPointReset();
}

void QAttributeTransform::sourceChangeAplha(int opacity)
{
    m_opacity->setValue(opacity);
    if (QTransformController *c = transformController())
        m_opacity->showResetButton(opacity != c->defaultData().opacity);
}

// Without a controller there is no default to compare with, and the reset button stays as it was.
void QAttributeTransform::sourceChangeRotate(int rotate)
{
    m_rotate->setValue(rotate);
    if (QTransformController *c = transformController())
        m_rotate->showResetButton(rotate != c->defaultData().rotate);
}

void QAttributeTransform::sourceChangeScalcW(int)
{
    // The per-axis percentages have no row: the Scale row shows the uniform scale.
}

// Empty like its width counterpart; it keeps the signal and the refresh in step for both axes.
void QAttributeTransform::sourceChangeScalcH(int)
{
}

// Sets both halves of the control. The change in the box does not come back to the controller
// unless the box has focus.
void QAttributeTransform::sourceChangeScalcWH(double percent)
{
    m_scale->slider()->setValue(percent);
    m_scale->spinBox()->setValue(percent);
}

void QAttributeTransform::scaleValueChanged(bool changed)
{
    m_scale->showResetButton(changed);
}

// The value is taken in box units; the lambda given to addPoint turns it into tenths later.
void QAttributeTransform::pointStartEdit()
{
    if (auto *box = qobject_cast<QGMDoubleSpinBox *>(sender()))
        m_values.startEdit(box->value());
}

void QAttributeTransform::pointFinishEdit()
{
    auto *box = qobject_cast<QGMDoubleSpinBox *>(sender());
    if (QTransformController *c = transformController(); box && c)
        m_values.finishEdit(*c, box, box->value());
}

// A scale edit that starts at 0 or below is stored as starting at 1, the lowest percentage of the
// controls, because restore rescales the clip's size to this value. So 0 becomes 1 and 55 stays
// 55; the other sliders keep their value, where 0 is valid.
void QAttributeTransform::sliderEditStarted(double value)
{
    m_values.startEdit(sender() == m_scale && value <= 0 ? 1 : value);
}

// A drag from 45.2 to 45.9 degrees is 45 at both ends and leaves no undo step. The scale is not
// compared this way, since its fractions count: 100.2 and 100.8 percent are different sizes.
void QAttributeTransform::sliderEditFinished(double value)
{
    QTransformController *c = transformController();
    if (!c || !undoContext()->undoManager)
        return;
    // Opacity and rotation are kept in whole units: a drag that ends on the start's unit changed nothing.
    if ((sender() == m_opacity || sender() == m_rotate) && int(m_values.startValue()) == int(value))
        return;
    m_values.finishEdit(*c, sender(), value);
}

// The control given is the key of its row in m_values, which holds the reset action and the undo
// text.
void QAttributeTransform::OnChangeToDefault(QBaseMediaControl *control)
{
    QTransformController *c = transformController();
    if (c && control)
        m_values.reset(*c, control);
}
