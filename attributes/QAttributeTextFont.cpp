/*
 * Connects the widgets for a text clip's content and letter formatting with a QTextFontController
 * that holds the values. A user action runs from a widget signal to a slot that calls a controller
 * setter and records the data before and after it for undo. Controller signals come back through
 * the sourceChange slots, which update the widgets and their reset buttons. Text and spacing reach
 * the controller on every change, but give one undo step per edit, built at its end from
 * m_startText or m_startValue. Focus tests, comparisons and the choice of user-only signals keep a
 * refresh from being taken for a new edit.
 */
#include "attributes/QAttributeTextFont.h"

#include "attributes/QBaseMediaControl.h"
#include "attributes/QTextUndoCommans.h"
#include "attributes/QUndoManager.h"
#include "editor/common/EditorSkins.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMSDComboBox.h"
#include "widgets/QGMSpinBox.h"
#include "widgets/QGMTextEdit.h"
#include "workarea/common/QManagerMode.h"
#include "attributes/AttributeUnits.h"

#include <QFontDatabase>
#include <QIntValidator>
#include <QLineEdit>

namespace {

const QString ArialUnicode = QStringLiteral("Arial Unicode MS");

using attributeunits::hundredths;

// Alignment buttons are left, centre, right, justified; the types left, right, centre, justified.
int alignButtonIndex(QTextFontEditorInfo::AlignType align)
{
    switch (align) {
    case QTextFontEditorInfo::AlignLeft:
        return 0;
    case QTextFontEditorInfo::AlignRight:
        return 2;
    case QTextFontEditorInfo::AlignJustified:
        return 3;
    default:
        // AlignCenter and any value without a case of its own end here, so the result stays within
        // 0 to 3 and can be used as a button index directly.
        return 1;
    }
}

} // namespace

// The list is filled by the first call, which has to come after the application object exists
// because QFontDatabase needs it. Fonts that are registered later do not show up. The returned
// reference stays valid until the process ends.
const QStringList &QAttributeTextFont::fontFamilies()
{
    static const QStringList families = QFontDatabase().families(QFontDatabase::Any);
    return families;
}

// Creates the controls first, then their connections and rows, then the connections from the
// controller. retranslate() has to stay near the end, as it uses the controls without testing them
// for null.
QAttributeTextFont::QAttributeTextFont(QWidget *parent)
    : QAttributeModuleWgt(parent)
{
    m_text = new QTextEditCtrl(this);
    m_family = new QComboboxCtrl(this);
    m_color = new QColorCtrl(this);
    m_size = new QComboboxCtrl(this);
    m_style = new QFontStyleCtrl(this);
    m_spacingH = new QDSpinBoxCtrl(this);
    m_spacingV = new QDSpinBoxCtrl(this);
    m_align = new QTextAlignmentCtrl(this);

    QGMBaseTextEdit *editor = m_text->textEdit()->textEdit();
    connect(editor, &QTextEdit::textChanged, this, &QAttributeTextFont::textEditChange);
    connect(m_text, &QTextEditCtrl::emitTextEditStart, this, &QAttributeTextFont::textEditStarted);
    connect(m_text, &QTextEditCtrl::emitTextEditFinished, this, &QAttributeTextFont::textEditFinished);

    QGMSDComboBox *family = m_family->comboBox();
    family->clear();
    const QStringList &families = fontFamilies();
    // The name is added only when the font database does not list it, whatever its case, so it
    // does not appear twice.
    if (!families.contains(ArialUnicode, Qt::CaseInsensitive))
        family->addItem(ArialUnicode);
    family->addItems(families);
    // activated() is sent for a choice by the user, not for setCurrentIndex() in code. With
    // currentIndexChanged() each refresh from the controller would come back as an edit and push
    // an undo step.
    connect(family, QOverload<int>::of(&QComboBox::activated), this, &QAttributeTextFont::indexFamilyChange);

    connect(m_color, &QColorCtrl::emitColorChange, this, &QAttributeTextFont::textColorChange);

    QGMSDComboBox *size = m_size->comboBox();
    // This has to come first: lineEdit() returns null and setCompleter() has no effect while the
    // box is not editable.
    size->setEditable(true);
    // A typed size that is not in the list stays a typed size; the list keeps the standard sizes.
    size->setInsertPolicy(QComboBox::NoInsert);
    // No completion: the box's inline one turns a typed "2" into the listed "20".
    size->setCompleter(nullptr);
    QLineEdit *sizeEdit = size->lineEdit();
    sizeEdit->setTextMargins(2, 0, 20, 0);
    sizeEdit->setAlignment(Qt::Alignment(129));
    initTahomaFont(sizeEdit, 11);
    // The line edit sends editingFinished() only for text the validator accepts, so an empty field
    // or 1500 does not reach textSizeEditFinish(). The line edit is the validator's parent and
    // deletes it.
    sizeEdit->setValidator(new QIntValidator(0, 1000, sizeEdit));
    for (int n : QFontDatabase::standardSizes())
        size->addItem(QString::number(n));
    connect(size, QOverload<int>::of(&QComboBox::activated), this, &QAttributeTextFont::indexTextSizeChange);
    connect(sizeEdit, &QLineEdit::editingFinished, this, &QAttributeTextFont::textSizeEditFinish);

    // The four buttons of a row share one slot, which finds the pressed one by comparing sender()
    // with the buttons.
    for (int i = 0; i < 4; ++i) {
        connect(m_style->button(i), &QGMBaseButton::clicked, this, &QAttributeTextFont::OnStyleButton);
        connect(m_align->button(i), &QGMBaseButton::clicked, this, &QAttributeTextFont::OnAlignButton);
    }
    // The justified button is hidden but stays connected, and sourceChangeAlign() still checks it
    // for a clip with that alignment.
    m_align->button(3)->hide();

    for (QDSpinBoxCtrl *spin : {m_spacingH, m_spacingV}) {
        // Range and decimals are set before valueChanged() is connected below, so setting them up
        // cannot write a value to the controller. The upper limit of 100 equals 10000 in the
        // controller's integer units.
        spin->spinBox()->setRange(0, 100);
        spin->spinBox()->setDecimals(1);
        // Start and end of an edit come from the control, while the running values come from the
        // spin box inside it. sliderEditFinished() relies on this when it compares sender() with
        // m_spacingH and m_spacingV.
        connect(spin, &QDSpinBoxCtrl::emitSpinEditStart, this, &QAttributeTextFont::sliderEditStarted);
        connect(spin, &QDSpinBoxCtrl::emitSpinEditFinished, this, &QAttributeTextFont::sliderEditFinished);
    }
    connect(m_spacingH->spinBox(), QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &QAttributeTextFont::textSpaceChanged);
    connect(m_spacingV->spinBox(), QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &QAttributeTextFont::lineSpaceChanged);

    addControlRow(m_text);
    addControlRow(m_family);
    addControlRow(m_color);
    addControlRow(m_size);
    addControlRow(m_style);
    addControlRow(m_align);
    addControlRow(m_spacingH);
    addControlRow(m_spacingV);

    // These connections are the way back from the data to the widgets. The slots behind them must
    // not record undo steps, since they also run for changes that did not start in this module.
    if (QTextFontController *c = fontController()) {
        connect(c, &QTextFontController::emitText, this, &QAttributeTextFont::sourceChangeText);
        connect(c, &QTextFontController::emitFamily, this, &QAttributeTextFont::sourceChangeFamily);
        connect(c, &QTextFontController::emitTextColor, this, &QAttributeTextFont::sourceChangeTextColor);
        connect(c, &QTextFontController::emitTextSize, this, &QAttributeTextFont::sourceChangeTextSize);
        connect(c, &QTextFontController::emitTextBold, this, &QAttributeTextFont::sourceChangeTextBold);
        connect(c, &QTextFontController::emitTextItalic, this, &QAttributeTextFont::sourceChangeTextItalic);
        connect(c, &QTextFontController::emitTextUnderline, this, &QAttributeTextFont::sourceChangeUnderline);
        connect(c, &QTextFontController::emitTextStrikeout, this, &QAttributeTextFont::sourceChangeTextStrikeout);
        connect(c, &QTextFontController::emitTextSpacingH, this, &QAttributeTextFont::sourceChangeTextSpacingH);
        connect(c, &QTextFontController::emitTextSpacingV, this, &QAttributeTextFont::sourceChangeTextSpacingV);
        connect(c, &QTextFontController::emitTextAlignType, this, &QAttributeTextFont::sourceChangeAlign);
        connect(c, &QTextFontController::emitRefrshMediaToUi, this, &QAttributeTextFont::undoRefrshMediaToUi);
    }

    m_saveStyle = new QGMBaseButton(this);
    m_saveStyle->setText(QStringLiteral("Save Style"));
    initCommonButtonStyle(m_saveStyle, 80, 22);
    connect(m_saveStyle, &QGMBaseButton::clicked, this, &QAttributeTextFont::saveTextStyle);
    // This sets the state at creation only; later switches of the mode arrive through
    // runManagerMode().
    m_saveStyle->setVisible(workAreaManagerMode());

    retranslate();
    adjustHeight();
}

QBaseMediaInfoController *QAttributeTextFont::createController()
{
    return new QTextFontController(this);
}

// Gives null when there is no controller or it has another type, so the callers test the result
// before use.
QTextFontController *QAttributeTextFont::fontController()
{
    return qobject_cast<QTextFontController *>(controller());
}

// Sets texts only and keeps all values, so it can run again after a change of language.
void QAttributeTextFont::retranslate()
{
    setTitle(tr("Font"));
    m_family->setLabelText(tr("Font:"));
    m_color->setLabelText(tr("Color:"));
    m_size->setLabelText(tr("Size:"));
    m_style->setLabelText(tr("Font Style:"));
    m_style->button(0)->setToolTip(tr("Bold"));
    m_style->button(1)->setToolTip(tr("Italic"));
    m_style->button(2)->setToolTip(tr("Underline"));
    m_style->button(3)->setToolTip(tr("Strikeout"));
    m_align->setLabelText(tr("Text Align:"));
    m_align->button(0)->setToolTip(tr("Align Left"));
    m_align->button(1)->setToolTip(tr("Align Center"));
    m_align->button(2)->setToolTip(tr("Align Right"));
    m_align->button(3)->setToolTip(tr("Align Justified"));
    m_spacingH->setLabelText(tr("Text Space:"));
    m_spacingV->setLabelText(tr("Line Space:"));
}

void QAttributeTextFont::updateDrawLayout()
{
    QAttributeModuleWgt::updateDrawLayout();
    // The button is null until the constructor has reached it, and a layout pass before that skips
    // it. Otherwise it sits 5 pixels from the right and bottom edges: a module 300 wide and a
    // button 80 wide give x = 215.
    if (m_saveStyle)
        m_saveStyle->move(width() - m_saveStyle->width() - 5, height() - m_saveStyle->height() - 5);
}

void QAttributeTextFont::runManagerMode(bool on)
{
    m_saveStyle->setVisible(on);
}

// An empty text means that the calling slot did not recognise its sender, so nothing was changed
// and nothing is recorded.
void QAttributeTextFont::pushCommand(const QTextFontEditorInfo &before, const QTextFontEditorInfo &after,
                                     const QString &text)
{
    if (!text.isEmpty())
        pushValueCommand<QTextFontUndoCommans>(this, before, after, text);
}

// Passes the text on at each keystroke without an undo step; textEditFinished() records the whole
// edit later.
void QAttributeTextFont::textEditChange()
{
    QGMBaseTextEdit *editor = m_text->textEdit()->textEdit();
    // setPlainText() in sourceChangeText() also sends textChanged(). Without the focus the change
    // is taken as such a refresh and is not written back to the controller.
    if (!editor->hasFocus())
        return;
    if (QTextFontController *c = fontController())
        c->setText(editor->toPlainText());
}

void QAttributeTextFont::indexFamilyChange(int index)
{
    QTextFontController *c = fontController();
    if (!c)
        return;
    // The copy has to be taken before the setter runs, because the undo step needs the old values.
    // The other slots that change and record in one go keep the same order.
    const QTextFontEditorInfo before = c->currentData();
    // Entry 0 is stored as an empty family name, and sourceChangeFamily() shows an empty name as
    // entry 0 again.
    c->setFamily(index == 0 ? QString() : m_family->comboBox()->itemText(index));
    pushCommand(before, c->currentData(), QStringLiteral("Undo Commans:TextFont Family"));
}

void QAttributeTextFont::textColorChange(int colour)
{
    QTextFontController *c = fontController();
    if (!c)
        return;
    const QTextFontEditorInfo before = c->currentData();
    c->setTextColor(colour);
    pushCommand(before, c->currentData(), QStringLiteral("Undo Commans:TextFont Color"));
}

// Both ways of setting a size end here, the choice from the list and the typed number. Text that
// is not a number becomes 0 through toUInt().
void QAttributeTextFont::respondTextSize(const QString &text)
{
    QTextFontController *c = fontController();
    if (!c)
        return;
    const QTextFontEditorInfo before = c->currentData();
    c->setTextSize(text.toUInt());
    pushCommand(before, c->currentData(), QStringLiteral("Undo Commans:TextFont Size"));
}

void QAttributeTextFont::indexTextSizeChange(int index)
{
    m_size->comboBox()->lineEdit()->setFocus();
    // The text is read from the chosen entry by its index, so it does not depend on what the line
    // edit shows at this moment.
    respondTextSize(m_size->comboBox()->itemText(index));
}

// Handles typed sizes that are not in the list. With 37 and Return, the modified flag is set, gets
// cleared, no entry matches, and 37 goes to respondTextSize(). When the focus leaves afterwards,
// the cleared flag ends the call early.
void QAttributeTextFont::textSizeEditFinish()
{
    // sender() is null when the slot is called directly, and the call then does nothing.
    auto *edit = qobject_cast<QLineEdit *>(sender());
    // The box reports the end again when it loses the focus after Return: one typed size is one edit.
    if (!edit || !edit->isModified())
        return;
    edit->setModified(false);
    // A listed size comes through activated().
    if (m_size->comboBox()->findText(edit->text(), Qt::MatchFixedString) >= 0)
        return;
    respondTextSize(edit->text());
}

// The clicked button has already switched when this runs, so checked is the new state and goes to
// the controller as it is. For an unknown sender the text stays empty and pushCommand() drops the
// step.
void QAttributeTextFont::OnStyleButton(bool checked)
{
    QTextFontController *c = fontController();
    if (!c)
        return;
    const QTextFontEditorInfo before = c->currentData();
    QString text;
    if (sender() == m_style->button(0)) {
        c->setTextBold(checked);
        text = QStringLiteral("Undo Commans:TextFont Bold");
    } else if (sender() == m_style->button(1)) {
        c->setTextItalic(checked);
        text = QStringLiteral("Undo Commans:TextFont Italic");
    } else if (sender() == m_style->button(2)) {
        c->setTextUnderline(checked);
        text = QStringLiteral("Undo Commans:TextFont Underline");
    } else if (sender() == m_style->button(3)) {
        c->setTextStrikeout(checked);
        text = QStringLiteral("Undo Commans:TextFont Strikeout");
    }
    pushCommand(before, c->currentData(), text);
}

// The checked state is ignored and only the sender counts, because a click on the active button
// would switch it off, although one alignment is always in force.
void QAttributeTextFont::OnAlignButton(bool)
{
    QTextFontController *c = fontController();
    if (!c)
        return;
    const QTextFontEditorInfo before = c->currentData();
    QString text;
    if (sender() == m_align->button(0)) {
        c->setAlignType(QTextFontEditorInfo::AlignLeft);
        // The tests follow no index order: button 2 is right and button 1 is centre, which has to
        // agree with alignButtonIndex() and the tooltips in retranslate().
        text = QStringLiteral("Undo Commans:TextFont Align_Left");
    } else if (sender() == m_align->button(2)) {
        c->setAlignType(QTextFontEditorInfo::AlignRight);
        text = QStringLiteral("Undo Commans:TextFont Align_Right");
    } else if (sender() == m_align->button(1)) {
        c->setAlignType(QTextFontEditorInfo::AlignCenter);
        text = QStringLiteral("Undo Commans:TextFont Align_Mid");
    } else if (sender() == m_align->button(3)) {
        c->setAlignType(QTextFontEditorInfo::AlignJustified);
        text = QStringLiteral("Undo Commans:TextFont Align_Justified");
    }
    pushCommand(before, c->currentData(), text);
    // The buttons show the current alignment only, also when the click hit the checked one.
    sourceChangeAlign(c->currentData().align);
}

// Runs for each step of the spin box and records nothing; the undo step for the whole edit comes
// from sliderEditFinished().
void QAttributeTextFont::textSpaceChanged(double value)
{
    if (QTextFontController *c = fontController())
        c->setTextSpacingH(hundredths(value));
}

void QAttributeTextFont::lineSpaceChanged(double value)
{
    if (QTextFontController *c = fontController())
        c->setTextSpacingV(hundredths(value));
}

void QAttributeTextFont::saveTextStyle()
{
    if (QTextFontController *c = fontController())
        c->saveTextStyle();
}

// Shows the controller's complete data in the widgets, each through the slot that also handles its
// single change, so the reset buttons are updated along the way.
void QAttributeTextFont::mediaAttributeRefresh()
{
    QTextFontController *c = fontController();
    if (!c)
        return;
    // The values are copied first. Setting a spin box can send valueChanged() and so reach the
    // controller in the middle of the refresh, and the copy keeps the remaining values as they
    // were at the start.
    const QTextFontEditorInfo current = c->currentData();
    sourceChangeText(current.text);
    sourceChangeFamily(current.family);
    // A clip with a font file of its own cannot choose a family, so the control is locked while
    // fontFile is set.
    m_family->setEnabled(current.fontFile.isEmpty());
    sourceChangeTextColor(current.colour);
    sourceChangeTextSize(uint(current.size));
    sourceChangeTextBold(current.bold);
    sourceChangeTextItalic(current.italic);
    sourceChangeUnderline(current.underline);
    sourceChangeTextStrikeout(current.strikeout);
    sourceChangeAlign(current.align);
    sourceChangeTextSpacingH(current.spacingH);
    sourceChangeTextSpacingV(current.spacingV);
}

void QAttributeTextFont::undoRefrshMediaToUi()
{
    mediaAttributeRefresh();
}

void QAttributeTextFont::sourceChangeText(const QString &text)
{
    QGMBaseTextEdit *editor = m_text->textEdit()->textEdit();
    // While the user types, the controller's signal brings back the text the editor already has.
    // Setting it again would move the cursor to the start and clear the editor's own undo history.
    if (editor->toPlainText() != text)
        editor->setPlainText(text);
}

void QAttributeTextFont::sourceChangeFamily(const QString &family)
{
    QGMSDComboBox *combo = m_family->comboBox();
    if (family.isEmpty())
        combo->setCurrentIndex(0);
    else
        combo->setCurrentText(family);
    // The reset button depends on the controller's data and not on the argument, so the controller
    // must hold the new value before it sends its signal. The other sourceChange slots work the
    // same way.
    if (QTextFontController *c = fontController())
        m_family->showResetButton(c->currentData().family != c->defaultData().family);
}

void QAttributeTextFont::sourceChangeTextColor(int colour)
{
    if (m_color->color() != colour)
        m_color->setColor(colour);
    if (QTextFontController *c = fontController())
        m_color->showResetButton(c->currentData().colour != c->defaultData().colour);
}

void QAttributeTextFont::sourceChangeTextSize(uint size)
{
    // The list's current entry follows the size shown, none for a size that is not listed: typing a listed
    // size is only taken by the list when it differs from its current entry.
    QGMSDComboBox *combo = m_size->comboBox();
    const QString text = QString::number(size);
    // The match covers the whole entry, so 2 does not find 20. The index is -1 for a size that is
    // not listed.
    const int index = combo->findText(text, Qt::MatchFixedString);
    if (combo->currentIndex() != index)
        combo->setCurrentIndex(index);
    // This has to follow setCurrentIndex(), which replaces the text of an editable box with that
    // of the entry. For size 37 the index -1 leaves the field empty, and this line then writes 37.
    // It also clears the modified flag that textSizeEditFinish() tests.
    combo->setEditText(text);
    if (QTextFontController *c = fontController())
        m_size->showResetButton(c->currentData().size != c->defaultData().size);
}

// setChecked() does not send clicked(), so OnAlignButton() can call this slot without starting a
// loop.
void QAttributeTextFont::sourceChangeAlign(QTextFontEditorInfo::AlignType align)
{
    for (int i = 0; i < 4; ++i)
        m_align->button(i)->setChecked(false);
    m_align->button(alignButtonIndex(align))->setChecked(true);
    if (QTextFontController *c = fontController())
        m_align->showResetButton(c->currentData().align != c->defaultData().align);
}

// The four style flags share one reset button, which appears as soon as one flag differs from its
// default.
void QAttributeTextFont::showStyleReset()
{
    QTextFontController *c = fontController();
    if (!c)
        return;
    const QTextFontEditorInfo &a = c->currentData();
    const QTextFontEditorInfo &b = c->defaultData();
    m_style->showResetButton(a.bold != b.bold || a.italic != b.italic || a.underline != b.underline ||
                             a.strikeout != b.strikeout);
}

void QAttributeTextFont::sourceChangeTextBold(bool on)
{
    // The buttons are connected through clicked(), which setChecked() does not send, so showing a
    // state does not count as an edit.
    m_style->button(0)->setChecked(on);
    showStyleReset();
}

void QAttributeTextFont::sourceChangeTextItalic(bool on)
{
    m_style->button(1)->setChecked(on);
    showStyleReset();
}

void QAttributeTextFont::sourceChangeUnderline(bool on)
{
    m_style->button(2)->setChecked(on);
    showStyleReset();
}

void QAttributeTextFont::sourceChangeTextStrikeout(bool on)
{
    m_style->button(3)->setChecked(on);
    showStyleReset();
}

void QAttributeTextFont::sourceChangeTextSpacingH(int spacing)
{
    QGMDoubleSpinBox *box = m_spacingH->spinBox();
    // Adding 0.5 rounds to the nearest integer, so a product that lands just below 250 still
    // counts as 250. When the box already shows the value it is left alone, which keeps the echo
    // of a user's own step from setting it again. Otherwise a spacing of 250 is shown as 2.5.
    if (spacing != int(box->value() * 100 + 0.5))
        box->setValue(spacing / 100.0);
    if (QTextFontController *c = fontController())
        m_spacingH->showResetButton(c->currentData().spacingH != c->defaultData().spacingH);
}

void QAttributeTextFont::sourceChangeTextSpacingV(int spacing)
{
    QGMDoubleSpinBox *box = m_spacingV->spinBox();
    if (spacing != int(box->value() * 100 + 0.5))
        box->setValue(spacing / 100.0);
    if (QTextFontController *c = fontController())
        m_spacingV->showResetButton(c->currentData().spacingV != c->defaultData().spacingV);
}

// Both spacing boxes use the same start value, so an edit has to end before the one in the other
// box begins.
void QAttributeTextFont::sliderEditStarted(double value)
{
    m_startValue = value;
}

// Records a finished spacing edit as one step. The controller has followed each value by now, so
// the old data is rebuilt from the current data with only the edited field put back. From 1.0 to
// 2.5, before holds 100 and after holds 250, and the values between leave no trace. An edit that
// ends where it began records nothing.
void QAttributeTextFont::sliderEditFinished(double value)
{
    QTextFontController *c = fontController();
    if (!c || !sender() || !undoContext()->undoManager || isDoubleEqual(value, m_startValue))
        return;
    const QTextFontEditorInfo after = c->currentData();
    QTextFontEditorInfo before = after;
    QString text;
    if (sender() == m_spacingH) {
        before.spacingH = hundredths(m_startValue);
        text = QStringLiteral("Undo Commans:Text spacing_h");
    } else if (sender() == m_spacingV) {
        before.spacingV = hundredths(m_startValue);
        text = QStringLiteral("Undo Commans:Text spacing_v");
    }
    pushCommand(before, after, text);
    // A box reports the end again when it loses the focus after Return: no new edit.
    m_startValue = value;
}

void QAttributeTextFont::textEditStarted(const QString &text)
{
    m_startText = text;
}

// Works like sliderEditFinished(): the controller already has the new text from textEditChange(),
// and only the text field is put back for the old state. Starting with "Hi" and ending with "Hi
// all" gives one step, however many keys were pressed.
void QAttributeTextFont::textEditFinished(const QString &text)
{
    QTextFontController *c = fontController();
    if (!c || !sender() || !undoContext()->undoManager || text == m_startText)
        return;
    const QTextFontEditorInfo after = c->currentData();
    QTextFontEditorInfo before = after;
    if (sender() == m_text) {
        before.text = m_startText;
        pushCommand(before, after, QStringLiteral("Undo Commans:Text content"));
    }
    // A second end without a new start now finds equal texts and returns early.
    m_startText = text;
}

// Sets the values behind one control back to their defaults through the normal setters, whose
// signals then update the widgets. The control is found by its pointer, and one that does not
// belong to this module changes nothing.
void QAttributeTextFont::OnChangeToDefault(QBaseMediaControl *control)
{
    QTextFontController *c = fontController();
    if (!c || !control)
        return;
    const QTextFontEditorInfo before = c->currentData();
    const QTextFontEditorInfo defaults = c->defaultData();
    QString text;
    if (control == m_family) {
        c->setFamily(defaults.family);
        text = QStringLiteral("Undo Commans:Text Font reset Family");
    } else if (control == m_color) {
        c->setTextColor(defaults.colour);
        text = QStringLiteral("Undo Commans:Text Font reset Color");
    } else if (control == m_size) {
        c->setTextSize(uint(defaults.size));
        text = QStringLiteral("Undo Commans:Text Font reset Size");
    } else if (control == m_style) {
        // One reset button covers the whole row, so the four flags are reset together and share a
        // single undo step.
        c->setTextBold(defaults.bold);
        c->setTextItalic(defaults.italic);
        c->setTextUnderline(defaults.underline);
        c->setTextStrikeout(defaults.strikeout);
        text = QStringLiteral("Undo Commans:Text Font reset Style");
    } else if (control == m_align) {
        c->setAlignType(defaults.align);
        text = QStringLiteral("Undo Commans:Text Font reset Align");
    } else if (control == m_spacingH) {
        c->setTextSpacingH(defaults.spacingH);
        text = QStringLiteral("Undo Commans:Text Font reset Space");
    } else if (control == m_spacingV) {
        c->setTextSpacingV(defaults.spacingV);
        text = QStringLiteral("Undo Commans:Text Font reset lineSpace");
    } else {
        return;
    }
    // Redo applies the whole default set.
    pushCommand(before, defaults, text);
}
