/*
 * Builds the attribute rows and keeps their widgets placed and in step. Constructors create and
 * style the widgets and connect them to the row's signals; updateLayout() places label and reset
 * button in the base class, then the editors at offsets from the right edge. The base class's
 * resize and show handlers call updateLayout(), so the subclasses need no event handlers for it.
 * In QSliderCtrl and QDoubleSliderCtrl the slider and spin box set each other, and the loop
 * settles because Qt's spin boxes emit valueChanged only for a real change.
 */
#include "attributes/QBaseMediaControl.h"

#include "editor/common/EditorSkins.h"
#include "editor/common/LanguageTables.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMColorPickerTool.h"
#include "widgets/QGMDateTimeEdit.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMSDComboBox.h"
#include "widgets/QGMSpinBox.h"
#include "widgets/QGMTextEdit.h"

#include <QColorDialog>
#include <QFontMetrics>
#include <QIcon>
#include <QPixmap>
#include <QLabel>

namespace {

// setLabelText() compares two text lines with the row height, so in a row of 34 a label wraps only
// while its font is at most 17 pixels high.
constexpr int RowHeight = 34;
constexpr int TextRowHeight = 70;

// A skinned button from an image strip of the installation folder; without the image it keeps a usable size.
QGMBaseButton *imageButton(QWidget *parent, const char *image, int fallbackWidth, int fallbackHeight)
{
    auto *button = new QGMBaseButton(parent);
    if (!button->setStateImageFile(appFilePath(QLatin1String(image)), 0))
        button->resize(fallbackWidth, fallbackHeight);
    // With NoFocus a click leaves the keyboard focus in the editor that has it, so the click does
    // not by itself end a running edit.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// What every editing widget of the rows shares: 11-pixel font and strong focus.
void editorFont(QWidget *widget)
{
    initTahomaFont(widget, 11);
    widget->setFocusPolicy(Qt::StrongFocus);
}

// Takes QAbstractSpinBox, the common Qt base of the integer, decimal and date-time editors, so one
// helper serves them all.
void spinSetup(QAbstractSpinBox *box)
{
    editorFont(box);
    box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

QBaseMediaControl::QBaseMediaControl(QWidget *parent)
    : QWidget(parent)
{
    m_label = new QLabel(this);
    initLabelStyle(m_label, 11);
    initTextColor(m_label, QPalette::WindowText, QColor(200, 200, 200));
    m_resetButton = imageButton(this, "/image/Editor/btn_reset.png", 20, 20);
    // The explicit hide() keeps the button hidden when the row is shown, which would otherwise
    // show its children too.
    m_resetButton->hide();
    setFixedHeight(RowHeight);
}

QBaseMediaControl::~QBaseMediaControl()
{
    // Deleting a focused editor makes it report the end of its edit; by then the subclass that owns the
    // connection is gone.
    disconnectChildren(this);
}

void disconnectChildren(QObject *receiver)
{
    // The search is recursive, so editors nested inside a composite widget are found as well.
    const QList<QObject *> children = receiver->findChildren<QObject *>();
    // The null signal and null method are wildcards: whatever the child sends to the receiver is
    // cut, including lambdas that use the receiver as context. Connections to other objects stay.
    for (QObject *child : children)
        QObject::disconnect(child, nullptr, receiver, nullptr);
}

// Tries one line, then two, then an elided line. m_labelText keeps the full string, because
// updateLayout() has to fit it again from the start after a change of width.
void QBaseMediaControl::setLabelText(const QString &text)
{
    const int language = languageType();
    // The font has to be set before the metrics are taken, as all the fitting tests below measure
    // with it.
    initTahomaFont(m_label, (language == 1 || language == 4) ? 12 : 11);
    m_labelText = text;
    // Row width less editor width less 15: a 300-pixel row with the default 170 leaves 115. A row
    // of 100 gives -85, which is why the room is clamped with qMax() where it serves as a size.
    const int room = labelRoom();
    const QFontMetrics metrics(m_label->font());
    // Two lines fit in the row: a label of two or more words is broken rather than cut in the middle.
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, qMax(0, room), 1000), Qt::TextWordWrap, text);
    // Word wrapping cannot break a single word, so the width test rejects a word wider than the
    // room. The height tests reject text that needs three lines and rows too low for two.
    const bool twoLines = text.trimmed().contains(QLatin1Char(' ')) && wrapped.width() <= room
                          && wrapped.height() <= 2 * metrics.height() && 2 * metrics.height() <= height();
    // Each branch sets wrap flag, tool tip and text, since the label may still carry the settings
    // of an earlier text or width.
    if (metrics.horizontalAdvance(text) <= room) {
        m_label->setWordWrap(false);
        m_label->setToolTip(QString());
        m_label->setText(text);
    } else if (twoLines) {
        m_label->setWordWrap(true);
        m_label->setToolTip(QString());
        m_label->setText(text);
    } else {
        m_label->setWordWrap(false);
        m_label->setToolTip(text);
        m_label->setText(metrics.elidedText(text, Qt::ElideMiddle, qMax(0, room)));
    }
    placeLabel();
}

// Relies on the wrap flag left by setLabelText(). A wrapped label gets the full row height; a
// single line gets a 20-pixel strip, at y = (34 - 20) / 2 = 7 in a standard row.
void QBaseMediaControl::placeLabel()
{
    if (m_label->wordWrap())
        m_label->setGeometry(10, 0, labelRoom(), height());
    else
        m_label->setGeometry(10, (height() - 20) / 2, labelRoom(), 20);
}

// Overrides have to run this before placing their editors, because reservedRight() reads the reset
// button position set here.
void QBaseMediaControl::updateLayout()
{
    // The flag is raised by a resize, so a mere show skips the text measuring. setLabelText() ends
    // with placeLabel() itself, hence the call in the other branch alone.
    if (m_reElide) {
        setLabelText(m_labelText);
        m_reElide = false;
    } else {
        placeLabel();
    }
    // One pixel stays free at the right: a 20-pixel button in a 300-pixel row goes to x = 279.
    m_resetButton->move(width() - m_resetButton->width() - 1, (height() - m_resetButton->height()) / 2);
}

void QBaseMediaControl::showResetButton(bool show)
{
    // Changes visibility alone; rows that size their editor with reservedRight() take the new room
    // at their next updateLayout().
    m_resetButton->setVisible(show);
}

int QBaseMediaControl::reservedRight() const
{
    // isHidden() tells whether the button itself is hidden. isVisible() would also be false while
    // a parent is hidden, and the room would then be wrong before the row appears.
    if (m_resetButton->isHidden())
        return 20;
    // With the button at x = 279 in a 300-pixel row this gives 305 - 279 = 26: the button's 20,
    // the pixel at its right and a gap of 5.
    return width() + 5 - m_resetButton->x();
}

void QBaseMediaControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The room for the label depends on the width, so the text has to be fitted again and the flag
    // must be up before updateLayout() runs.
    m_reElide = true;
    updateLayout();
}

void QBaseMediaControl::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Picks up what changed while the row was hidden, such as a reset button switched on or an
    // editor of another size.
    updateLayout();
}

// ---------------------------------------------------------------------------------------------------------------

QSliderCtrl::QSliderCtrl(QWidget *parent)
    : QBaseMediaControl(parent)
{
    m_slider = new QGMBaseSlider(this);
    initSliderStyle(m_slider, false, false);
    m_spin = new QGMSpinBox(this);
    initSpinBoxStyle(m_spin);
    spinSetup(m_spin);

    connect(m_slider, QOverload<double>::of(&QGMBaseSlider::valueChanged), this, &QSliderCtrl::sliderValue);
    connect(m_spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &QSliderCtrl::spinValue);
    connect(m_slider, &QGMBaseSlider::sendPressEvent, this, &QSliderCtrl::sliderPressEvent);
    connect(m_slider, &QGMBaseSlider::sendReleseEvent, this, &QSliderCtrl::sliderReleseEvent);
    connect(m_spin, &QGMSpinBox::emitStartEditing, this, &QSliderCtrl::spinStartEditing);
    connect(m_spin, &QGMSpinBox::editingFinished, this, &QSliderCtrl::spinEditEnd);
}

// For -50..50 the offset is 50 and the slider runs 0..100, so the value -20 sits at position 30.
// For 0..200 the offset is 0 and positions equal values. Call it before setValue(), which computes
// the position from the offset.
void QSliderCtrl::setRange(int start, int end)
{
    m_spin->setRange(start, end);
    if (start < 0) {
        m_offset = -start;
        m_slider->setRange(0.0, double(end) - double(start));
    } else {
        m_offset = 0;
        m_slider->setRange(start, end);
    }
}

void QSliderCtrl::setValue(int value)
{
    m_slider->setValue(double(value) + m_offset);
    m_spin->setValue(value);
}

int QSliderCtrl::value() const
{
    // The spin box carries the real value; the slider's position still includes the offset.
    return m_spin->value();
}

void QSliderCtrl::updateLayout()
{
    QBaseMediaControl::updateLayout();
    const int right = width();
    m_spin->move(right - 72, centredTop(m_spin->height()));
    // Ends at right - 77 whatever the editor width, 5 pixels before the spin box. In a 300-pixel
    // row with the default width the slider spans 124 to 223 and the spin box starts at 228.
    m_slider->setGeometry(right - editorWidth() - 6, (height() - 17) / 2, editorWidth() - 71, 17);
}

// The cast cuts toward zero: with offset 50, position 47.6 is -2.4 and the spin box shows -2. The
// spin box is set first, so value() is already up to date when the signals go out; the double
// overload carries the uncut value.
void QSliderCtrl::sliderValue(double position)
{
    const double v = position - m_offset;
    m_spin->setValue(int(v));
    emit emitSliderChange(int(v));
    emit emitSliderChange(v);
}

// Runs for typed numbers and also when sliderValue() changes the number, in which case the slider
// is set back to a whole position.
void QSliderCtrl::spinValue(int value)
{
    m_slider->setValue(double(value) + m_offset);
}

void QSliderCtrl::sliderPressEvent(QMouseEvent *)
{
    // The offset is taken off, so listeners get a value and not a position. It may have a
    // fraction, unlike the spin box's edit signals.
    emit emitSliderEditStart(m_slider->value() - m_offset);
}

void QSliderCtrl::sliderReleseEvent(QMouseEvent *)
{
    emit emitSliderEditFinished(m_slider->value() - m_offset);
}

void QSliderCtrl::spinStartEditing()
{
    emit emitSpinEditStart(m_spin->value());
}

void QSliderCtrl::spinEditEnd()
{
    emit emitSpinEditFinished(m_spin->value());
}

// ---------------------------------------------------------------------------------------------------------------

QMutualSliderCtrl::QMutualSliderCtrl(QWidget *parent)
    : QBaseMediaControl(parent)
{
    m_slider = new QGMBaseSlider(this);
    initSliderStyle(m_slider, false, false);
    m_spin = new QGMDoubleSpinBoxEx(this);
    initDoubleSpinBoxStyle(m_spin);
    spinSetup(m_spin);
    m_spin->setSingleStep(1);
    m_spin->setDecimals(1);
    // Placed at right - 72, the 50 pixels end just before right - 22, and a 20-pixel reset button
    // starts at right - 21.
    m_spin->setFixedSize(50, 20);

    // The slider's raw value is reported, with no offset or scale. Giving this as context ties the
    // lambdas to the row, so disconnectChildren() cuts them too.
    connect(m_slider, &QGMBaseSlider::sendPressEvent, this, [this] { emit emitSliderEditStart(m_slider->value()); });
    connect(m_slider, &QGMBaseSlider::sendReleseEvent, this,
            [this] { emit emitSliderEditFinished(m_slider->value()); });
    connect(m_spin, &QGMDoubleSpinBox::emitStartEditing, this, [this] { emit emitSpinEditStart(m_spin->value()); });
    connect(m_spin, &QGMDoubleSpinBox::editingFinished, this, [this] { emit emitSpinEditFinished(m_spin->value()); });
}

void QMutualSliderCtrl::updateLayout()
{
    QBaseMediaControl::updateLayout();
    const int right = width();
    m_spin->move(right - 72, centredTop(m_spin->height()));
    m_slider->setGeometry(right - editorWidth() - 6, (height() - 17) / 2, editorWidth() - 71, 17);
}

// ---------------------------------------------------------------------------------------------------------------

QDoubleSliderCtrl::QDoubleSliderCtrl(QWidget *parent)
    : QBaseMediaControl(parent)
{
    // Twenty less than the default: the label gains 20 pixels, and the slider shrinks to 150 - 71
    // = 79.
    setEditorWidth(150);
    m_slider = new QGMBaseSlider(this);
    initSliderStyle(m_slider, false, false);
    m_slider->setRange(0.0, 100.0);
    m_spin = new QGMDoubleSpinBox(this);
    initDoubleSpinBoxStyle(m_spin);
    spinSetup(m_spin);
    m_spin->setSingleStep(0.1);
    m_spin->setDecimals(2);
    m_spin->setRange(0.0, 1.0);

    connect(m_slider, QOverload<double>::of(&QGMBaseSlider::valueChanged), this, &QDoubleSliderCtrl::sliderValue);
    connect(m_spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &QDoubleSliderCtrl::spinValue);
    // Slider and spin box share one pair of edit signals, and both report the spin box's value.
    // Listeners need no scaling and cannot tell which widget was used.
    connect(m_slider, &QGMBaseSlider::sendPressEvent, this, [this] { emit emitSliderEditStart(m_spin->value()); });
    connect(m_slider, &QGMBaseSlider::sendReleseEvent, this,
            [this] { emit emitSliderEditFinished(m_spin->value()); });
    connect(m_spin, &QGMDoubleSpinBox::emitStartEditing, this, [this] { emit emitSliderEditStart(m_spin->value()); });
    connect(m_spin, &QGMDoubleSpinBox::editingFinished, this,
            [this] { emit emitSliderEditFinished(m_spin->value()); });
}

void QDoubleSliderCtrl::setSpinRange(double minimum, double maximum)
{
    m_spin->setRange(minimum, maximum);
}

void QDoubleSliderCtrl::setSpinValue(double value)
{
    // A changed value makes the spin box call spinValue(), which moves the slider and emits
    // emitValueChange(), so setting it from code notifies listeners as well.
    m_spin->setValue(value);
}

void QDoubleSliderCtrl::updateLayout()
{
    QBaseMediaControl::updateLayout();
    const int right = width();
    m_spin->move(right - 72, centredTop(m_spin->height()));
    m_slider->setGeometry(right - editorWidth() - 6, (height() - 17) / 2, editorWidth() - 71, 17);
}

void QDoubleSliderCtrl::sliderValue(double position)
{
    // A range of zero width has no scale: its side stays at its minimum.
    const double sliderSpan = m_slider->maximum() - m_slider->minimum();
    if (isDoubleEqual(sliderSpan, 0.0)) {
        m_spin->setValue(m_spin->minimum());
        return;
    }
    // With the constructor's ranges position 25 gives 1.0 * 25 / 100 = 0.25. At two decimals 25.3
    // still rounds to 0.25, so the spin box does not change and emitValueChange() is not sent.
    m_spin->setValue((m_spin->maximum() - m_spin->minimum()) * position / sliderSpan);
}

void QDoubleSliderCtrl::spinValue(double value)
{
    const double spinSpan = m_spin->maximum() - m_spin->minimum();
    // Guards the division below. With the constructor's ranges a value of 0.4 puts the slider at
    // 100 * 0.4 / 1 = 40.
    if (isDoubleEqual(spinSpan, 0.0))
        m_slider->setValue(m_slider->minimum());
    else
        m_slider->setValue((m_slider->maximum() - m_slider->minimum()) * value / spinSpan);
    emit emitValueChange(value);
}

// ---------------------------------------------------------------------------------------------------------------

QColorCtrl::QColorCtrl(QWidget *parent)
    : QBaseMediaControl(parent)
{
    m_colorButton = new QGMBaseButton(this);
    initColorButtonStyle(m_colorButton, 50, 20);
    m_colorButton->setFixedSize(50, 20);
    connect(m_colorButton, &QGMBaseButton::clicked, this, &QColorCtrl::OnBtnColor);
    // Has to follow setFixedSize(), because setColor() derives the swatch from the button: 50 x 20
    // less 8 each way gives 42 x 12.
    setColor(int(0xffffffffu));
}

// Takes the colour as 0xAARRGGBB. An opaque colour has the top bit set and is a negative int, so
// the cast through quint32 recovers the bits. No signal is sent from here; emitColorChange() is
// left to the user's choices.
void QColorCtrl::setColor(int argb)
{
    m_color = argb;
    const QImage swatch = createColorSwatch(m_colorButton->width() - 8, m_colorButton->height() - 8,
                                            QColor::fromRgba(QRgb(quint32(argb))));
    m_colorButton->setIconImage(swatch);
    // Without its skin image the button paints as a plain push button, which shows this icon instead.
    m_colorButton->setIcon(QIcon(QPixmap::fromImage(swatch)));
    m_colorButton->setIconSize(swatch.size());
    m_colorButton->update();
    update();
}

void QColorCtrl::updateLayout()
{
    QBaseMediaControl::updateLayout();
    m_colorButton->move(width() - editorWidth(), centredTop(m_colorButton->height()));
}

void QColorCtrl::OnBtnColor()
{
    const QColor chosen = QColorDialog::getColor(QColor::fromRgba(QRgb(quint32(m_color))), this, QString(),
                                                 QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog);
    // A cancelled dialog returns an invalid colour; the row then keeps its own and sends nothing.
    if (!chosen.isValid())
        return;
    // The shifts are done unsigned because an alpha of 255 moved up 24 bits does not fit a signed
    // int. Opaque red becomes 0xffff0000, which is -65536 as int.
    const int argb = int((quint32(chosen.alpha()) << 24) | (quint32(chosen.red()) << 16) |
                         (quint32(chosen.green()) << 8) | quint32(chosen.blue()));
    setColor(argb);
    emit emitColorChange(argb);
}

// ---------------------------------------------------------------------------------------------------------------

QColorPickerCtrl::QColorPickerCtrl(QWidget *parent)
    : QColorCtrl(parent)
{
    m_pickButton = imageButton(this, "/image/Editor/btn_pick.png", 20, 20);
    connect(m_pickButton, &QGMBaseButton::clicked, this, &QColorPickerCtrl::OnBtnSelect);
}

void QColorPickerCtrl::updateLayout()
{
    QColorCtrl::updateLayout();
    // QRect::right() is the last pixel inside the rectangle, so 1 leads to the edge and 5 is the
    // gap. A colour button at 130, 50 wide, has right() 179 and the pick button goes to 185.
    m_pickButton->move(colorButton()->geometry().right() + 1 + 5, centredTop(m_pickButton->height()));
}

void QColorPickerCtrl::OnBtnSelect()
{
    // The tool is made at the first click and then kept, so its signals are connected once; until
    // then pickerTool() returns null. Connecting before startPick() lets listeners hear of the
    // first pick too.
    if (!m_picker) {
        m_picker = new QGMColorPickerTool(this);
        connect(m_picker, &QGMColorPickerTool::emitPickColor, this, &QColorPickerCtrl::selectColor);
        connect(m_picker, &QGMColorPickerTool::emitStartPick, this, &QColorPickerCtrl::emitStartPick);
    }
    m_picker->startPick();
}

void QColorPickerCtrl::selectColor(const QColor &color)
{
    // rgba() packs the colour in the same order as OnBtnColor(), so listeners get one format from
    // both ways of choosing.
    const int argb = int(color.rgba());
    setColor(argb);
    emit emitColorChange(argb);
}

// ---------------------------------------------------------------------------------------------------------------

QComboboxCtrl::QComboboxCtrl(QWidget *parent)
    : QBaseMediaControl(parent)
{
    m_combo = new QGMSDComboBox(this);
    initComboBoxStyle(m_combo, 120, 22);
    editorFont(m_combo);
}

void QComboboxCtrl::placeArrow()
{
    // The arrow's x follows from the combo's width, so this has to run after each change of width:
    // at 150 pixels the arrow starts at 132.
    m_combo->setArrowGeometry(qint16(m_combo->width() - 18), -1, 0, 0);
}

void QComboboxCtrl::updateLayout()
{
    QBaseMediaControl::updateLayout();
    // The default width leaves 170 - 20 = 150 while the reset button is hidden and 170 - 26 = 144
    // with a 20-pixel button shown. qMax() keeps a small editor width from giving a negative size.
    m_combo->setFixedWidth(qMax(0, editorWidth() - reservedRight()));
    m_combo->move(width() - editorWidth(), centredTop(m_combo->height()));
    placeArrow();
}

QEQCombobox::QEQCombobox(QWidget *parent)
    : QComboboxCtrl(parent)
{
    m_eqButton = imageButton(this, "/image/Editor/btn_eq.png", 44, 22);
}

void QEQCombobox::updateLayout()
{
    // Calls the base row directly and skips QComboboxCtrl's version, which would size the combo
    // without regard to the equaliser button.
    QBaseMediaControl::updateLayout();
    const int right = width();
    m_eqButton->move(right - 71, centredTop(m_eqButton->height()));
    QGMSDComboBox *combo = comboBox();
    // The combo ends at right - 77, 6 pixels before the button at right - 71; the default editor
    // width gives it 93 pixels.
    combo->setFixedWidth(editorWidth() - 77);
    combo->move(right - editorWidth(), centredTop(combo->height()));
    placeArrow();
}

// ---------------------------------------------------------------------------------------------------------------

QFilpCtrl::QFilpCtrl(QWidget *parent)
    : QBaseMediaControl(parent)
{
    m_hor = imageButton(this, "/image/Editor/btn_flip_H.png", 28, 22);
    m_ver = imageButton(this, "/image/Editor/btn_flip_V.png", 28, 22);
    // Clicks are passed on signal to signal; the row keeps no flip state of its own.
    connect(m_hor, &QGMBaseButton::clicked, this, &QFilpCtrl::emitHorFilp);
    connect(m_ver, &QGMBaseButton::clicked, this, &QFilpCtrl::emitVerFilp);
}

void QFilpCtrl::updateLayout()
{
    QBaseMediaControl::updateLayout();
    m_hor->move(width() - editorWidth(), centredTop(m_hor->height()));
    // Placed from the first button's real width, which may come from its image rather than from
    // the fallback of 28.
    m_ver->move(m_hor->x() + m_hor->width() + 10, centredTop(m_ver->height()));
}

// ---------------------------------------------------------------------------------------------------------------

QPointCtrl::QPointCtrl(QWidget *parent)
    : QBaseMediaControl(parent)
{
    // The row adds no signals for these boxes; their edits are reached through xSpinBox() and
    // ySpinBox().
    auto makeBox = [this] {
        auto *box = new QGMDoubleSpinBox(this);
        initDoubleSpinBoxStyle(box);
        spinSetup(box);
        box->setSingleStep(1);
        box->setDecimals(1);
        box->setRange(-1000, 1000);
        return box;
    };
    auto makeLabel = [this] {
        auto *label = new QLabel(this);
        initLabelStyle(label, 11);
        initTextColor(label, QPalette::WindowText, QColor(200, 200, 200));
        label->resize(20, 20);
        return label;
    };
    // Qt's default tab order follows creation, so Tab goes from x to y.
    m_x = makeBox();
    m_y = makeBox();
    m_xLabel = makeLabel();
    m_yLabel = makeLabel();
}

void QPointCtrl::updateLayout()
{
    QBaseMediaControl::updateLayout();
    const int right = width();
    // Fixed offsets, independent of editorWidth(): in a 300-pixel row the boxes start at 150 and
    // 228. Their 20-pixel labels start 25 before them, at 125 and 203, leaving a gap of 5.
    m_x->move(right - 150, centredTop(m_x->height()));
    m_xLabel->move(m_x->x() - 25, centredTop(m_xLabel->height()));
    m_y->move(right - 72, centredTop(m_y->height()));
    m_yLabel->move(m_y->x() - 25, centredTop(m_yLabel->height()));
}

// ---------------------------------------------------------------------------------------------------------------

QCheckboxCtrl::QCheckboxCtrl(QWidget *parent)
    : QBaseMediaControl(parent)
{
    m_check = new QGMCheckBox(this);
    initCheckBoxStyle(m_check);
    editorFont(m_check);
}

void QCheckboxCtrl::updateLayout()
{
    QBaseMediaControl::updateLayout();
    m_check->move(width() - editorWidth(), centredTop(m_check->height()) + 2);
}

// ---------------------------------------------------------------------------------------------------------------

QTextEditCtrl::QTextEditCtrl(QWidget *parent)
    : QBaseMediaControl(parent)
{
    // Replaces the 34 pixels set by the base constructor.
    setFixedHeight(TextRowHeight);
    label()->hide();
    m_edit = new QGMTextEdit(this);
    initTextEditStyle(m_edit);
    // Font and focus policy go to the inner editor, since that is the widget that takes the
    // typing.
    editorFont(m_edit->textEdit());
    connect(m_edit->textEdit(), &QGMBaseTextEdit::emitStartEditing, this,
            [this] { emit emitTextEditStart(m_edit->textEdit()->toPlainText()); });
    connect(m_edit->textEdit(), &QGMBaseTextEdit::editingFinished, this,
            [this] { emit emitTextEditFinished(m_edit->textEdit()->toPlainText()); });
}

void QTextEditCtrl::updateLayout()
{
    QBaseMediaControl::updateLayout();
    // In a 300-pixel row with the reset button hidden the editor is 300 - 20 - 10 = 270 wide and
    // ends at 280; its height is 70 - 10 = 60.
    m_edit->setGeometry(10, 5, width() - reservedRight() - 10, height() - 10);
}

// ---------------------------------------------------------------------------------------------------------------

QButtonRowCtrl::QButtonRowCtrl(const char *const images[4], QWidget *parent)
    : QBaseMediaControl(parent)
{
    // The array parameter is really a pointer, so its length is not checked: callers have to pass
    // four paths.
    for (int i = 0; i < 4; ++i) {
        m_buttons[i] = imageButton(this, images[i], 24, 22);
        // The buttons toggle independently; no exclusive group is set up here.
        m_buttons[i]->setCheckable(true);
    }
}

QGMBaseButton *QButtonRowCtrl::button(int index) const
{
    // An index outside 0..3 gives null, so callers with a computed index have to test the result.
    return (index >= 0 && index < 4) ? m_buttons[index] : nullptr;
}

void QButtonRowCtrl::updateLayout()
{
    QBaseMediaControl::updateLayout();
    int x = width() - editorWidth();
    for (QGMBaseButton *b : m_buttons) {
        b->move(x, centredTop(b->height()));
        // Steps by the real width: four 24-pixel buttons in a 300-pixel row start at 130, 159, 188
        // and 217.
        x += b->width() + 5;
    }
}

namespace {
// An image's place in the array is the index button() takes, so reordering the entries changes
// which button callers get.
const char *const FontStyleImages[4] = {"/image/Editor/btn_blod.png", "/image/Editor/btn_Italic.png",
                                        "/image/Editor/btn_underline.png", "/image/Editor/btn_strikeout.png"};
const char *const AlignmentImages[4] = {"/image/Editor/btn_align_left.png", "/image/Editor/btn_align_center.png",
                                        "/image/Editor/btn_align_right.png",
                                        "/image/Editor/btn_align_justified.png"};
} // namespace

QFontStyleCtrl::QFontStyleCtrl(QWidget *parent)
    : QButtonRowCtrl(FontStyleImages, parent)
{
}

QTextAlignmentCtrl::QTextAlignmentCtrl(QWidget *parent)
    : QButtonRowCtrl(AlignmentImages, parent)
{
}

// ---------------------------------------------------------------------------------------------------------------

QDSpinBoxCtrl::QDSpinBoxCtrl(QWidget *parent)
    : QBaseMediaControl(parent)
{
    m_spin = new QGMDoubleSpinBox(this);
    initDoubleSpinBoxStyle(m_spin);
    spinSetup(m_spin);
    m_spin->setSingleStep(0.1);
    m_spin->setDecimals(2);
    m_spin->setRange(0.0, 1.0);
    // The row reports the start and end of an edit; values in between have to be taken from
    // spinBox() directly.
    connect(m_spin, &QGMDoubleSpinBox::emitStartEditing, this, [this] { emit emitSpinEditStart(m_spin->value()); });
    connect(m_spin, &QGMDoubleSpinBox::editingFinished, this, [this] { emit emitSpinEditFinished(m_spin->value()); });
}

void QDSpinBoxCtrl::updateLayout()
{
    QBaseMediaControl::updateLayout();
    m_spin->move(width() - editorWidth(), centredTop(m_spin->height()));
}

// ---------------------------------------------------------------------------------------------------------------

QDateTimeCtrl::QDateTimeCtrl(QWidget *parent)
    : QBaseMediaControl(parent)
{
    m_edit = new QGMDateTimeEdit(this);
    initTimeEditStyle(m_edit, 120, 22);
    spinSetup(m_edit);
    m_edit->setStepButtonImageFiles(QString(), QString(), false);
    // Removes the arrows; the arrow keys and the wheel can still step the time.
    m_edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_edit->setDisplayFormat(QStringLiteral("hh:mm:ss.zzz"));
    // time() leaves out the date that a date-time editor also holds, so listeners get the time of
    // day with its milliseconds.
    connect(m_edit, &QGMDateTimeEdit::emitStartEditing, this, [this] { emit emitTimeEditStart(m_edit->time()); });
    connect(m_edit, &QGMDateTimeEdit::editingFinished, this, [this] { emit emitTimeEditFinished(m_edit->time()); });
}

void QDateTimeCtrl::updateLayout()
{
    QBaseMediaControl::updateLayout();
    // Leaves the same room for the reset button as the combo box row: 150 pixels while it is
    // hidden, at the default editor width.
    m_edit->setFixedWidth(qMax(0, editorWidth() - reservedRight()));
    m_edit->move(width() - editorWidth(), centredTop(m_edit->height()));
}
