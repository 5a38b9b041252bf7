/*
 * Builds the page on which a text watermark is edited and keeps a private copy of the text item,
 * m_item, in step with its controls. A user's change enters through a slot, which writes the item,
 * updates any paired control and emits signals that ask for a new geometry, rotation or redraw. In
 * the other direction, refreshControls and the OnUpdate slots load the item into the controls with
 * signals blocked, so that loading is not taken for editing. Text is measured at a reference font
 * size, and the chosen size is kept as percentages of it. The design receives the edits only
 * through saveToDesign.
 */
#include "recorder/watermark/QTextWatermarkWgt.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/app/common/QColorButton.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMSDComboBox.h"
#include "widgets/QGMSpinBox.h"
#include "widgets/QGMTextEdit.h"

#include <QColorDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

namespace recorder {

namespace {

// Creates a white 12-size label owned by the page. It is sized to its text after the font is set,
// because updateDrawLayout places neighbours by the label's right and bottom edges.
QLabel *pageLabel(QWidget *page, const char *name, const QString &text)
{
    auto *label = new QLabel(text, page);
    label->setObjectName(QLatin1String(name));
    setTextColor(label, QPalette::WindowText, Qt::white);
    setWidgetFont(label, 12);
    label->adjustSize();
    return label;
}

// Creates a 24 x 24 toggle button owned by the page. Being checkable, it passes its new state with
// clicked(bool), which OnBtnFont stores as it comes.
QGMBaseButton *styleButton(QWidget *page, const char *name, const QString &tip, const QString &image)
{
    auto *button = new QGMBaseButton(page);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    button->setCheckable(true);
    button->setStateImageFile(recorderResDir() + image, 1);
    button->resize(24, 24);
    return button;
}

} // namespace

// Creates the controls, then the working item, then the connections, and loads the item last.
// refreshControls touches nearly every control as well as m_item, so it cannot run earlier.
QTextWatermarkWgt::QTextWatermarkWgt(QWidget *parent) : QGMWidget(parent)
{
    setBackgroundColor(QColor(24, 24, 24));
    m_labText = pageLabel(this, "m_labText", tr("Text watermark:"));
    m_teText = new QGMTextEdit(this);
    m_teText->setObjectName(QStringLiteral("m_teText"));
    m_teText->textEdit()->setPlaceholderText(tr("Please enter text."));
    setTextEditStyle(m_teText);
    m_teText->resize(225, 60);
    // Created after m_teText, so it stacks above the text box whose top right corner it covers.
    m_btnDel = new QGMBaseButton(this);
    m_btnDel->setObjectName(QStringLiteral("m_btnDel"));
    m_btnDel->setStateImageFile(recorderResDir() + QStringLiteral("/image/WatermarkDlg/btn_delete.png"), 1);
    m_btnDel->setToolTip(tr("Delete"));
    m_btnDel->resize(20, 20);
    m_btnDel->hide();
    m_labStyle = pageLabel(this, "m_labStyle", tr("Style:"));

    m_cmbFont = new QGMSDComboBox(this);
    m_cmbFont->setObjectName(QStringLiteral("m_cmbFont"));
    setComboBoxListStyle(m_cmbFont, 143, 24);
    m_cmbFont->setMaxVisibleItems(20);
    // The families must be listed before refreshControls looks up the item's font among them.
    m_cmbFont->addItems(QFontDatabase().families());
    m_cmbSize = new QGMSDComboBox(this);
    m_cmbSize->setObjectName(QStringLiteral("m_cmbSize"));
    setComboBoxListStyle(m_cmbSize, 72, 24);
    m_cmbSize->setMaxVisibleItems(20);
    // The line edit exists only once the box is editable. The completer and validator below, the
    // editingFinished connection and the destructor all rely on it.
    m_cmbSize->setEditable(true);
    m_cmbSize->setInsertPolicy(QComboBox::NoInsert);
    // Typed sizes are taken as typed: "3" must not complete to "350".
    m_cmbSize->setCompleter(nullptr);
    // Sizes from 1 to 5 pass the validator; OnFontSizeEditFinished then raises them to 6.
    m_cmbSize->setValidator(new QIntValidator(1, 1000, m_cmbSize));
    m_cmbSize->addItems({"1000", "900", "800", "700", "600", "500", "400", "350", "300", "250", "200", "144",
                         "120",  "104", "96",  "88",  "80",  "72",  "48",  "36",  "28",  "26",  "24",  "22",
                         "20",   "18",  "16",  "14",  "12",  "11",  "10",  "9",   "8",   "7",   "6"});
    m_btnColor = new QColorButton(this);
    m_btnColor->setObjectName(QStringLiteral("m_btnColor"));
    m_btnColor->resize(24, 24);
    m_btnBold = styleButton(this, "m_btnBold", tr("Bold"), QStringLiteral("/image/WatermarkDlg/btn_bold.png"));
    m_btnItalic =
        styleButton(this, "m_btnItalic", tr("Italic"), QStringLiteral("/image/WatermarkDlg/btn_italic.png"));
    m_btnUnderLine = styleButton(this, "m_btnUnderLine", tr("Underline"),
                                 QStringLiteral("/image/WatermarkDlg/btn_underline.png"));
    m_btnDeleteLine = styleButton(this, "m_btnDeleteLine", tr("Strikout"),
                                  QStringLiteral("/image/WatermarkDlg/btn_strikeout.png"));
    m_btnVertically = styleButton(this, "m_btnVertically", tr("Vertical"),
                                  QStringLiteral("/image/WatermarkDlg/btn_vertical.png"));

    // The two controls use different scales: the slider carries the alpha value up to 255, the
    // spin box a percentage. The opacity slots convert between them, while the other rows pass the
    // same number across.
    m_opacity = makeWatermarkRow(this, "Opacity", tr("Opacity:"), 255, 100, QStringLiteral("%"));
    m_rotate = makeWatermarkRow(this, "Rotate", tr("Rotate:"), 360, 360, QString::fromUtf8("\u00b0"));
    m_labPosition = pageLabel(this, "m_labPosition", tr("Position:"));
    m_wgtAlign = new QNineGridsAlignmentWgt(this);
    m_wgtAlign->setObjectName(QStringLiteral("m_wgtAlign"));
    m_wgtAlign->resize(110, 110);
    m_wgtAlign->setButtonImage(recorderResDir() + QStringLiteral("/image/WatermarkDlg/btn_text_align.png"));
    m_chkTiled = new QGMCheckBox(this);
    m_chkTiled->setObjectName(QStringLiteral("m_chkTiled"));
    m_chkTiled->setText(tr("Tiled"));
    setCheckBoxStyle(m_chkTiled);
    setWidgetFont(m_chkTiled, 12);
    setTextColor(m_chkTiled, QPalette::WindowText, Qt::white);
    m_chkTiled->adjustSize();
    m_space = makeWatermarkRow(this, "Space", tr("Space:"), 40, 40, QStringLiteral("px"));
    m_staggered = makeWatermarkRow(this, "Staggered", tr("Staggered:"), 20, 40, QStringLiteral("px"));

    // A copy owned by this page and deleted in its destructor: edits leave the stored settings
    // alone.
    m_item = new TextWatermarkSettings(RecorderSettings::getInstance()->watermark->text);

    connect(m_teText, &QGMTextEdit::textChanged, this, &QTextWatermarkWgt::on_m_teText_textChanged);
    connect(m_btnDel, &QAbstractButton::clicked, this, &QTextWatermarkWgt::on_m_btnDel_clicked);
    // activated fires only for a choice made by the user, not for setCurrentIndex, so loading the
    // item does not run these two slots.
    connect(m_cmbFont, QOverload<int>::of(&QComboBox::activated), this, &QTextWatermarkWgt::on_m_cmbFont_activated);
    connect(m_cmbSize, QOverload<int>::of(&QComboBox::activated), this, &QTextWatermarkWgt::on_m_cmbSize_activated);
    connect(m_cmbSize->lineEdit(), &QLineEdit::editingFinished, this, &QTextWatermarkWgt::OnFontSizeEditFinished);
    connect(m_btnColor, &QAbstractButton::clicked, this, &QTextWatermarkWgt::OnBtnColor);
    // The five toggles share one slot, which tells them apart by sender().
    for (QGMBaseButton *b : {m_btnBold, m_btnItalic, m_btnUnderLine, m_btnDeleteLine, m_btnVertically})
        connect(b, &QAbstractButton::clicked, this, &QTextWatermarkWgt::OnBtnFont);
    connect(m_wgtAlign, &QNineGridsAlignmentWgt::emitAlignment, this, &QTextWatermarkWgt::OnAlingmentChanged);
    m_opacity.connectTo(this, &QTextWatermarkWgt::on_m_sliderOpacity_valueChanged,
                        &QTextWatermarkWgt::on_m_sbOpacity_valueChanged);
    m_rotate.connectTo(this, &QTextWatermarkWgt::on_m_sliderRotate_valueChanged,
                       &QTextWatermarkWgt::on_m_sbRotate_valueChanged);
    m_space.connectTo(this, &QTextWatermarkWgt::on_m_sliderSpace_valueChanged,
                      &QTextWatermarkWgt::on_m_sbSpace_valueChanged);
    m_staggered.connectTo(this, &QTextWatermarkWgt::on_m_sliderStaggered_valueChanged,
                          &QTextWatermarkWgt::on_m_sbStaggered_valueChanged);
    connect(m_chkTiled, &QAbstractButton::toggled, this, &QTextWatermarkWgt::on_m_chkTiled_toggled);

    refreshControls();
}

QTextWatermarkWgt::~QTextWatermarkWgt()
{
    // A focused size box ends its edit when the page's window closes during QWidget's destructor; by then this
    // page and its item are gone.
    m_cmbSize->lineEdit()->disconnect(this);
    delete m_item;
    m_item = nullptr;
}

// Copies the item by value, so the page keeps its own and editing can go on afterwards. A null
// design is ignored.
void QTextWatermarkWgt::saveToDesign(WatermarkSettings *design) const
{
    if (m_item && design)
        design->text = *m_item;
}

// The refresh runs with signals blocked, so the redraw has to be asked for explicitly.
void QTextWatermarkWgt::resetItem()
{
    if (!m_item)
        return;
    m_item->reset();
    refreshControls();
    emit emitUpdateWatermarkText();
}

// Loads the whole item into the controls. It also writes back: a font family that is not installed
// and a font size below 1 are replaced in the item itself.
void QTextWatermarkWgt::refreshControls()
{
    if (!m_item)
        return;
    // Without the blockers each setValue would run its slot and write the item while it is still
    // being read. The style buttons need none, since setChecked does not emit clicked.
    const QSignalBlocker b1(m_opacity.slider), b2(m_opacity.spin), b3(m_rotate.slider), b4(m_rotate.spin),
        b5(m_space.slider), b6(m_space.spin), b7(m_staggered.slider), b8(m_staggered.spin), b9(m_chkTiled),
        b10(m_teText), b11(m_cmbFont), b12(m_cmbSize);
    m_opacity.slider->setValue(m_item->alpha);
    // Integer arithmetic truncates: alpha 128 gives 12800 / 255 = 50 percent.
    m_opacity.spin->setValue(m_item->alpha * 100 / 255);
    m_rotate.slider->setValue(m_item->rotation);
    m_rotate.spin->setValue(m_item->rotation);
    m_space.slider->setValue(m_item->space);
    m_space.spin->setValue(m_item->space);
    m_staggered.slider->setValue(m_item->staggered);
    m_staggered.spin->setValue(m_item->staggered);
    m_btnColor->setColor(m_item->color);
    m_btnBold->setChecked(m_item->bold);
    m_btnItalic->setChecked(m_item->italic);
    m_btnUnderLine->setChecked(m_item->underline);
    m_btnDeleteLine->setChecked(m_item->strikeOut);
    m_btnVertically->setChecked(m_item->vertical);
    m_wgtAlign->setAlignment(m_item->position);
    m_chkTiled->setChecked(m_item->tiled);
    // Called directly because the blocked checkbox cannot reach on_m_chkTiled_toggled.
    applyTiling(m_item->tiled);

    int index = -1;
    // An item without a family gets Arial Unicode MS, or else Arial. If the lookup finds nothing,
    // the first family in the list is taken.
    if (m_item->fontFamily.isEmpty()) {
        index = m_cmbFont->findText(QStringLiteral("Arial Unicode MS"));
        if (index < 0)
            index = m_cmbFont->findText(QStringLiteral("Arial"));
    } else {
        index = m_cmbFont->findText(m_item->fontFamily);
    }
    if (index < 0)
        index = 0;
    m_cmbFont->setCurrentIndex(index);
    // Keeps the item on the family the box shows, so that measuring uses the same one.
    m_item->fontFamily = m_cmbFont->currentText();
    if (m_item->fontSize < 1)
        m_item->fontSize = 28;
    // Turns the percentage back into a size, rounded to the nearest whole number: 150 percent of a
    // reference size of 20 shows 30.
    selectSizeEntry(int(m_item->sizePercentX * m_item->referenceFontSize / 100.0 + 0.5));
    // setPlainText resets the cursor and the undo history, so it is skipped when the text is
    // already the same.
    if (m_teText->textEdit()->toPlainText() != m_item->text)
        m_teText->textEdit()->setPlainText(m_item->text);
    // Set here as well, because on_m_teText_textChanged does not run while m_teText is blocked.
    m_btnDel->setVisible(!m_item->text.isEmpty());
}

// Selects the entry for a size. One that is missing, such as 35, is appended at the end and stays
// there, so the list is not strictly descending. Callers block m_cmbSize first.
void QTextWatermarkWgt::selectSizeEntry(int size)
{
    const QString text = QString::number(size);
    int index = m_cmbSize->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        m_cmbSize->addItem(text);
        index = m_cmbSize->count() - 1;
    }
    m_cmbSize->setCurrentIndex(index);
}

// Shows a rotation and grid position that were changed in the item from outside the page, which
// item() makes possible. The blockers keep them from coming back as user edits.
void QTextWatermarkWgt::OnUpdateCtrlsVal()
{
    if (!m_item)
        return;
    const QSignalBlocker b1(m_rotate.slider), b2(m_rotate.spin), b3(m_wgtAlign);
    m_rotate.slider->setValue(m_item->rotation);
    m_rotate.spin->setValue(m_item->rotation);
    m_wgtAlign->setAlignment(m_item->position);
}

// Shows the size after the item's scale was changed elsewhere, reading the horizontal percentage
// only. The box shows at least 6: 10 percent of a reference size of 40 is 4 and appears as 6,
// while the item keeps its 10 percent.
void QTextWatermarkWgt::OnUpdateFontSizeVal()
{
    if (!m_item)
        return;
    const QSignalBlocker block(m_cmbSize);
    selectSizeEntry(qMax(6, int(m_item->sizePercentX * m_item->referenceFontSize / 100.0 + 0.5)));
}

void QTextWatermarkWgt::OnBtnColor()
{
    // The dialog starts at black whatever the current colour is. Cancelling returns an invalid
    // colour, and nothing changes.
    const QColor color = QColorDialog::getColor(Qt::black, this, QString(), QColorDialog::DontUseNativeDialog);
    if (!color.isValid())
        return;
    m_btnColor->setColor(color);
    if (m_item)
        m_item->color = color;
    emit emitUpdateWatermarkText();
}

// Works only as a slot: called directly, sender() is null and no style is changed. The text is
// measured again because styles such as bold and vertical alter its extent.
void QTextWatermarkWgt::OnBtnFont(bool checked)
{
    QObject *from = sender();
    if (m_item) {
        if (from == m_btnBold)
            m_item->bold = checked;
        else if (from == m_btnItalic)
            m_item->italic = checked;
        else if (from == m_btnUnderLine)
            m_item->underline = checked;
        else if (from == m_btnDeleteLine)
            m_item->strikeOut = checked;
        else if (from == m_btnVertically)
            m_item->vertical = checked;
        measureText();
    }
    emit emitUpdateWatermarkText();
}

// The geometry signal goes out before the redraw, as in the other slots that move or resize the
// text.
void QTextWatermarkWgt::OnAlingmentChanged(NineGridsAlignment cell)
{
    if (m_item)
        m_item->position = cell;
    emit emitUpdateTextGeometry();
    emit emitUpdateWatermarkText();
}

// Converts alpha to a rounded percentage for the spin box: 128 * 100 / 255 + 0.5 = 50.7, shown as
// 50.
void QTextWatermarkWgt::on_m_sliderOpacity_valueChanged(double value)
{
    m_opacity.spinFollows(int(value * 100 / 255 + 0.5));
    if (m_item)
        m_item->alpha = int(value + 0.5);
    emit emitUpdateWatermarkText();
}

// The reverse conversion: 50 percent gives 127.5 + 0.5, so alpha 128. Slider and item receive the
// same rounding and agree.
void QTextWatermarkWgt::on_m_sbOpacity_valueChanged(int value)
{
    m_opacity.sliderFollows(value * 255 / 100.0 + 0.5);
    if (m_item)
        m_item->alpha = int(value * 255 / 100.0 + 0.5);
    emit emitUpdateWatermarkText();
}

// The slider delivers fractions; adding 0.5 before the cast rounds them, so 89.6 becomes 90 in
// both the spin box and the item.
void QTextWatermarkWgt::on_m_sliderRotate_valueChanged(double value)
{
    m_rotate.spinFollows(int(value + 0.5));
    if (m_item)
        m_item->rotation = int(value + 0.5);
    emit emitUpdateTextRotate();
    emit emitUpdateWatermarkText();
}

void QTextWatermarkWgt::on_m_sbRotate_valueChanged(int value)
{
    m_rotate.sliderFollows(value);
    if (m_item)
        m_item->rotation = value;
    emit emitUpdateTextRotate();
    emit emitUpdateWatermarkText();
}

void QTextWatermarkWgt::on_m_sliderSpace_valueChanged(double value)
{
    m_space.spinFollows(int(value + 0.5));
    if (m_item)
        m_item->space = int(value + 0.5);
    emit emitUpdateWatermarkText();
}

void QTextWatermarkWgt::on_m_sbSpace_valueChanged(int value)
{
    m_space.sliderFollows(value);
    if (m_item)
        m_item->space = value;
    emit emitUpdateWatermarkText();
}

void QTextWatermarkWgt::on_m_sliderStaggered_valueChanged(double value)
{
    m_staggered.spinFollows(int(value + 0.5));
    if (m_item)
        m_item->staggered = int(value + 0.5);
    emit emitUpdateWatermarkText();
}

void QTextWatermarkWgt::on_m_sbStaggered_valueChanged(int value)
{
    m_staggered.sliderFollows(value);
    if (m_item)
        m_item->staggered = value;
    emit emitUpdateWatermarkText();
}

// Spacing and stagger are enabled only for tiled text, the position grid only for a single one. It
// neither writes the item nor emits, so refreshControls can use it as well as the checkbox slot.
void QTextWatermarkWgt::applyTiling(bool tiled)
{
    for (QWidget *w : {static_cast<QWidget *>(m_space.label), static_cast<QWidget *>(m_space.slider),
                       static_cast<QWidget *>(m_space.spin), static_cast<QWidget *>(m_staggered.label),
                       static_cast<QWidget *>(m_staggered.slider), static_cast<QWidget *>(m_staggered.spin)})
        w->setEnabled(tiled);
    m_wgtAlign->setEnabled(!tiled);
    // The slider handles are given a separate image for the disabled state, chosen here along with
    // it.
    const QString handle = tiled ? QStringLiteral("/image/common/slider_top.png")
                                 : QStringLiteral("/image/common/slider_top_dis.png");
    m_space.slider->createHandleButton(recorderResDir() + handle);
    m_staggered.slider->createHandleButton(recorderResDir() + handle);
}

void QTextWatermarkWgt::on_m_chkTiled_toggled(bool tiled)
{
    applyTiling(tiled);
    if (m_item)
        m_item->tiled = tiled;
    emit emitUpdateTextGeometry();
    emit emitUpdateWatermarkText();
}

// Measures the text at the reference size, not the chosen one, which enters only through the
// percentages. It emits emitUpdateTextGeometry itself, so callers add only the redraw.
void QTextWatermarkWgt::measureText()
{
    if (!m_item)
        return;
    QFont font;
    font.setFamily(m_item->fontFamily);
    font.setPointSizeF(m_item->referenceFontSize);
    font.setBold(m_item->bold);
    font.setItalic(m_item->italic);
    font.setUnderline(m_item->underline);
    font.setStrikeOut(m_item->strikeOut);
    const QFontMetrics metrics(font);
    if (m_item->vertical) {
        m_item->textWidth = metrics.height();
        // Vertical text is one line height wide and one line height tall per character: 4
        // characters at height 30 give 30 x 120.
        m_item->textHeight = m_item->text.size() * metrics.height();
    } else {
        // Without the single-line flag, line breaks in the text count, so the size covers all its
        // lines.
        const QSize size = metrics.size(Qt::TextExpandTabs, m_item->text);
        m_item->textWidth = size.width();
        m_item->textHeight = size.height();
    }
    emit emitUpdateTextGeometry();
}

void QTextWatermarkWgt::on_m_teText_textChanged()
{
    const QString text = m_teText->textEdit()->toPlainText();
    m_btnDel->setVisible(!text.isEmpty());
    if (!m_item) {
        return;
    }
    // Must be read before the item's text is overwritten. The gesture rectangle is asked for only
    // when text first appears, and after measuring, so that its size is current.
    const bool wasEmpty = m_item->text.isEmpty();
    m_item->text = text;
    measureText();
    if (wasEmpty && !text.isEmpty())
        emit emitShowTextGestureRect();
    emit emitUpdateWatermarkText();
}

void QTextWatermarkWgt::on_m_btnDel_clicked()
{
    // Clearing goes through textChanged, which empties the item, hides this button and asks for
    // the redraw.
    m_teText->textEdit()->clear();
}

void QTextWatermarkWgt::on_m_cmbFont_activated(int)
{
    if (m_item) {
        m_item->fontFamily = m_cmbFont->currentText();
        measureText();
    }
    emit emitUpdateWatermarkText();
}

// Stores a size as a percentage of the reference: 30 over 20 gives 150. Both axes get the same
// value, so any unequal scaling ends here. A reference of 0 is refused because it would be the
// divisor.
void QTextWatermarkWgt::setSizeScales(int size)
{
    if (!m_item || m_item->referenceFontSize == 0)
        return;
    m_item->sizePercentX = size * 100.0 / m_item->referenceFontSize;
    m_item->sizePercentY = m_item->sizePercentX;
}

void QTextWatermarkWgt::on_m_cmbSize_activated(int)
{
    setSizeScales(m_cmbSize->currentText().toInt());
    measureText();
    emit emitUpdateWatermarkText();
}

// Applies a typed size. It runs whenever editing ends and also from mousePressEvent, so an
// unchanged size returns early without a redraw.
void QTextWatermarkWgt::OnFontSizeEditFinished()
{
    if (!m_item)
        return;
    int value = m_cmbSize->lineEdit()->text().toInt();
    if (value == m_item->fontSize)
        return;
    m_item->fontSize = value;
    // The box and the percentages use the bounded size: a typed 3 becomes 6. An empty box reads as
    // 0 and ends up as 6 too.
    const int bounded = qBound(6, value, 1000);
    if (bounded != value) {
        value = bounded;
        const QSignalBlocker block(m_cmbSize);
        m_cmbSize->lineEdit()->setText(QString::number(value));
    }
    setSizeScales(value);
    measureText();
    emit emitUpdateWatermarkText();
}

void QTextWatermarkWgt::mousePressEvent(QMouseEvent *event)
{
    // A click beside the size box ends its editing.
    if (m_cmbSize->hasFocus() || m_cmbSize->lineEdit()->hasFocus()) {
        // Called directly because the line edit does not emit editingFinished for text its
        // validator rejects, such as an empty box.
        OnFontSizeEditFinished();
        setFocus();
    }
    QGMWidget::mousePressEvent(event);
}

// Stacks the controls from top to bottom, with y carrying the next free position, so the order of
// the steps is the order on the page. QRect's bottom() and right() are the last pixel inside,
// hence the + 1 where an exact edge is needed.
void QTextWatermarkWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    const int W = width(), m = 20;
    m_labText->move(m, 10);
    m_teText->setGeometry(m, m_labText->geometry().bottom() + 6, W - 2 * m, 60);
    // Flush with the text box's right edge: a box at x 20 and 225 wide has right() 244, which puts
    // the 20-wide button at 225.
    m_btnDel->move(m_teText->geometry().right() + 1 - m_btnDel->width(), m_teText->y());
    int y = m_teText->geometry().bottom() + 1 + 8;
    m_labStyle->move(m, y + 4);
    m_cmbFont->move(m_labStyle->geometry().right() + 8, y);
    m_cmbSize->move(W - m - m_cmbSize->width(), y);
    y += 24 + 8;
    int x = m;
    for (QWidget *b : {static_cast<QWidget *>(m_btnColor), static_cast<QWidget *>(m_btnBold),
                       static_cast<QWidget *>(m_btnItalic), static_cast<QWidget *>(m_btnUnderLine),
                       static_cast<QWidget *>(m_btnDeleteLine), static_cast<QWidget *>(m_btnVertically)}) {
        b->move(x, y);
        // Each 24-wide button advances x by 32, so the six stand at 20, 52, 84 and so on up to
        // 180.
        x += b->width() + 8;
    }
    y += 24 + 8;
    y = placeWatermarkRow(m_opacity, y, W, 104);
    y = placeWatermarkRow(m_rotate, y, W, 104);
    m_labPosition->move(m, y);
    m_wgtAlign->move(m, m_labPosition->geometry().bottom() + 6);
    y = m_wgtAlign->geometry().bottom() + 1 + 8;
    m_chkTiled->move(m, y);
    y += m_chkTiled->height() + 8;
    y = placeWatermarkRow(m_space, y, W, 90);
    placeWatermarkRow(m_staggered, y, W, 90);
}

// Draws a separator at the height of the Tiled checkbox, after the base class has painted. Its
// ends come from the spacing row, so it follows whatever updateDrawLayout has placed.
void QTextWatermarkWgt::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(40, 40, 40));
    const int y = m_chkTiled->geometry().center().y();
    painter.drawLine(m_space.slider->x(), y, m_space.spin->geometry().right(), y);
}

} // namespace recorder
