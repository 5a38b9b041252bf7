/*
 * Builds the form's rows on a shared base that owns the caption and the reset button. Resize and
 * show events call the virtual layoutParts; each subclass runs the base version first, because it
 * then places its own widgets between the caption's right edge and, where it needs one, the reset
 * button's left edge. In the slider row the slider and the number box update each other, and user
 * changes leave as emitSliderChange. The other rows leave their values to the page, which reads
 * the child widgets or their signals.
 */
#include "splitscreen/QGMSSBaseMediaControl.h"

#include "editor/common/EditorSkins.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMSSDateTimeEdit.h"
#include "widgets/QGMSpinBox.h"

#include <QFontMetrics>
#include <QLabel>

#include <cmath>

namespace {

const QColor captionColor(200, 200, 200);
constexpr int CaptionWidth = 80;

// A four-state image button from the installation folder; without its image it keeps a usable size.
QGMBaseButton *stripButton(QWidget *parent, const char *image)
{
    auto *button = new QGMBaseButton(parent);
    if (!button->setStateImageFile(appFilePath(QLatin1String(image)), 0))
        button->resize(20, 20);
    // A click on the button leaves the keyboard focus where it was, for example in a number box.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

QGMSSBaseMediaControl::QGMSSBaseMediaControl(QWidget *parent)
    : QWidget(parent)
{
    m_label = new QLabel(this);
    initLabelStyle(m_label, 13);
    initTextColor(m_label, QPalette::WindowText, captionColor);
    m_label->resize(CaptionWidth, 20);
    m_resetButton = stripButton(this, "/image/Editor/btn_reset.png");
    // Hidden but still laid out; the owning page decides when it shows.
    m_resetButton->hide();
    setFixedHeight(30);
}

QGMSSBaseMediaControl::~QGMSSBaseMediaControl()
{
    // A focused box that is deleted reports its last edit; the subclass that handles it is already gone.
    const QList<QObject *> children = findChildren<QObject *>();
    // Cuts only the connections from the children to this row. The children are still alive here,
    // as QWidget's destructor deletes them after this body.
    for (QObject *child : children)
        disconnect(child, nullptr, this, nullptr);
}

void QGMSSBaseMediaControl::setLabelText(const QString &text)
{
    // The whole text is kept, so labelText() never returns the elided form.
    m_text = text;
    const QFontMetrics metrics(m_label->font());
    if (metrics.horizontalAdvance(text) < CaptionWidth + 1) {
        m_label->setText(text);
        // Removes the tooltip a longer caption may have left.
        m_label->setToolTip(QString());
    } else {
        m_label->setText(metrics.elidedText(text, Qt::ElideMiddle, CaptionWidth));
        m_label->setToolTip(text);
    }
}

void QGMSSBaseMediaControl::layoutParts()
{
    m_label->move(20, centredTop(m_label->height()));
    // Placed even while hidden, since subclasses measure from its x; their widgets therefore do
    // not jump when it appears.
    m_resetButton->move(width() - m_resetButton->width() - 1, centredTop(m_resetButton->height()));
}

int QGMSSBaseMediaControl::resetLeft() const
{
    return m_resetButton ? m_resetButton->x() : width();
}

void QGMSSBaseMediaControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void QGMSSBaseMediaControl::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A child that changed its size while the row kept its own causes no resize event here, so
    // showing the row lays it out again.
    layoutParts();
}

// The row paints nothing itself; its child widgets still paint themselves.
void QGMSSBaseMediaControl::paintEvent(QPaintEvent *)
{
}

// ---------------------------------------------------------------------------------------------------------------

QGMSSSliderCtrl::QGMSSSliderCtrl(QWidget *parent)
    : QGMSSBaseMediaControl(parent)
{
    m_slider = new QGMBaseSlider(this);
    initSliderStyle(m_slider, false, false);
    m_spin = new QGMSpinBox(this);
    initSpinBoxStyle(m_spin);
    initTahomaFont(m_spin, 11);
    setFixedHeight(40);

    connect(m_slider, &QGMBaseSlider::sendActiveValue, this, &QGMSSSliderCtrl::sliderValue);
    connect(m_spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &QGMSSSliderCtrl::spinValue);
}

void QGMSSSliderCtrl::setRange(int start, int end)
{
    m_spin->setRange(start, end);
    if (start < 0) {
        // The slider starts at 0, so the start itself is what moves it there (half the span only for a range
        // symmetric about 0).
        m_offset = -start;
        m_slider->setRange(0.0, double(end - start));
    } else {
        m_offset = 0;
        m_slider->setRange(start, end);
    }
}

void QGMSSSliderCtrl::setValue(int v)
{
    m_slider->setValue(double(v) + m_offset);
    // A value shown from code is never a user change, also while the box keeps the focus of an earlier edit:
    // the page would otherwise write the shown (rounded) value back into the cell it just selected.
    const bool blocked = m_spin->blockSignals(true);
    // With the signals blocked, spinValue does not run either, so the slider is set only once,
    // above. The earlier blocking state is put back afterwards, which keeps a block made by a
    // caller.
    m_spin->setValue(v);
    m_spin->blockSignals(blocked);
}

void QGMSSSliderCtrl::sliderValue(double position)
{
    const double exact = position - m_offset;
    // Cut towards zero, not rounded down: with offset 100, position 57.4 is exactly -42.6 and the
    // box shows -42.
    const int whole = int(std::trunc(exact));
    // The box follows without speaking for itself: it has no focus while the handle is dragged, and the signals
    // below carry the exact value.
    const bool blocked = m_spin->blockSignals(true);
    m_spin->setValue(whole);
    m_spin->blockSignals(blocked);
    // Both overloads fire for one movement, the whole number first and then the exact value, so a
    // receiver should connect to just one of them.
    emit emitSliderChange(whole);
    emit emitSliderChange(exact);
}

void QGMSSSliderCtrl::spinValue(int value)
{
    m_slider->setValue(double(value) + m_offset);
    // A change without keyboard focus, such as the box clamping its value to a new range, moves
    // the slider but is not reported as a user edit.
    if (m_spin->hasFocus()) {
        emit emitSliderChange(value);
        emit emitSliderChange(double(value));
    }
}

void QGMSSSliderCtrl::layoutParts()
{
    QGMSSBaseMediaControl::layoutParts();
    const int right = resetButton() ? resetButton()->x() : width();
    m_spin->move(right - m_spin->width() - 10, centredTop(m_spin->height()));
    // QRect::right() is x + width - 1, so the added 1 gives the first free pixel: the caption at
    // 20 with width 80 ends at 99, and the slider starts at 100.
    const int left = captionLabel()->geometry().right() + 1;
    // The slider takes what is left between the caption and the box. In a row 300 wide with a
    // reset button of 20 and a box of 50, the reset button is at 279, the box at 219 and the
    // slider 114 wide. In a narrow row the width stops at 0 instead of turning negative.
    m_slider->setGeometry(left, centredTop(m_slider->height()), qMax(0, m_spin->x() - 5 - left), m_slider->height());
}

// ---------------------------------------------------------------------------------------------------------------

QGMSSFilpCtrl::QGMSSFilpCtrl(QWidget *parent)
    : QGMSSBaseMediaControl(parent)
{
    m_horButton = stripButton(this, "/image/Editor/btn_flip_H.png");
    m_verButton = stripButton(this, "/image/Editor/btn_flip_V.png");
    // The clicks are passed straight on as the row's own signals; the row keeps no flip state.
    connect(m_horButton, &QPushButton::clicked, this, &QGMSSFilpCtrl::emitHorFilp);
    connect(m_verButton, &QPushButton::clicked, this, &QGMSSFilpCtrl::emitVerFilp);
}

void QGMSSFilpCtrl::layoutParts()
{
    QGMSSBaseMediaControl::layoutParts();
    m_horButton->move(captionLabel()->geometry().right() + 1 + 7, centredTop(m_horButton->height()));
    m_verButton->move(m_horButton->geometry().right() + 1 + 10, centredTop(m_verButton->height()));
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

QLabel *axisLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->resize(20, 25);
    // Right-aligned, so the text ends next to the box that follows it.
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    initLabelStyle(label, 13);
    initTextColor(label, QPalette::WindowText, captionColor);
    return label;
}

QGMDoubleSpinBox *axisBox(QWidget *parent)
{
    auto *box = new QGMDoubleSpinBox(parent);
    initDoubleSpinBoxStyle(box);
    initTahomaFont(box, 11);
    box->setSingleStep(1.0);
    box->setDecimals(1);
    // The box clamps values outside this range, so a larger coordinate cannot be shown or entered.
    box->setRange(-10000.0, 10000.0);
    box->setFixedSize(45, 20);
    QPalette palette = box->palette();
    // Only the disabled group changes; the enabled text keeps the colour the style gave it.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(102, 97, 108));
    box->setPalette(palette);
    return box;
}

} // namespace

QGMSSPointCtrl::QGMSSPointCtrl(QWidget *parent)
    : QGMSSBaseMediaControl(parent)
{
    m_xLabel = axisLabel(this);
    m_yLabel = axisLabel(this);
    m_xBox = axisBox(this);
    m_yBox = axisBox(this);
    setFixedHeight(40);
}

void QGMSSPointCtrl::layoutParts()
{
    QGMSSBaseMediaControl::layoutParts();
    // The X pair is packed from the left and the Y pair from the right, so extra width opens
    // between them. In a row 300 wide with a reset button of 20, the X label is at 94 and its box
    // at 119, the Y box at 224 and its label at 199.
    m_xLabel->setGeometry(captionLabel()->geometry().right() + 1 - 6, centredTop(25), m_xLabel->width(), 25);
    m_xBox->move(m_xLabel->geometry().right() + 1 + 5, centredTop(m_xBox->height()));
    const int right = resetButton() ? resetButton()->x() : width();
    m_yBox->move(right - m_yBox->width() - 10, centredTop(m_yBox->height()));
    m_yLabel->setGeometry(m_yBox->x() - 25, centredTop(25), m_yLabel->width(), 25);
}

// ---------------------------------------------------------------------------------------------------------------

QGMSSDateTimeEditCtrl::QGMSSDateTimeEditCtrl(QWidget *parent)
    : QGMSSBaseMediaControl(parent)
{
    m_edit = new QGMSSDateTimeEdit(this);
    initTimeEditStyle(m_edit, 120, 22);
    initTahomaFont(m_edit, 11);
    m_edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The skin may have given it step buttons of its own; this row edits by typing only.
    QGMStepButtons &steps = m_edit->stepButtons();
    // Either button may be missing, so each is tested before it is hidden.
    if (steps.upButton)
        steps.upButton->hide();
    if (steps.downButton)
        steps.downButton->hide();
    // The milliseconds have three digits, padded with zeros: 7 ms after 01:02:03 shows as
    // 01:02:03.007.
    m_edit->setDisplayFormat(QStringLiteral("hh:mm:ss.zzz"));
    setFixedHeight(40);
}

void QGMSSDateTimeEditCtrl::layoutParts()
{
    QGMSSBaseMediaControl::layoutParts();
    m_edit->move(captionLabel()->geometry().right() + 1 + 5, centredTop(m_edit->height()));
}
