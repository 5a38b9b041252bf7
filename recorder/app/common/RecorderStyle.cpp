/*
 * Puts the dark skin on the recorder's controls and windows. The public functions mostly pick
 * image names and a few numbers and hand them to shared helpers, so an edit in a helper such as
 * comboLook or timeEditLook changes each variant built on it. Nothing is remembered here between
 * calls: the look lives in the widget, and where two steps set the same property the later one
 * wins, which makes the order inside a function matter. Palettes are copied from the widget,
 * changed and written back, so roles not named here keep their colours.
 */
#include "recorder/app/common/RecorderStyle.h"

#include "widgets/QGMHelpers.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "widgets/QBaseDrawWidget.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMDateTimeEdit.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMMenu.h"
#include "widgets/QGMSDComboBox.h"
#include "widgets/QGMScrollBar.h"
#include "widgets/QGMSpinBox.h"
#include "widgets/QGMTextEdit.h"

#include <QAbstractItemView>
#include <QImage>
#include <QLabel>

namespace {

// Grey24 fills selected rows and is the text colour on the coloured buttons, Grey49 fills popups
// and menus, and Grey102 serves disabled text, popup borders and scroll bar sliders.
const QColor White(255, 255, 255);
const QColor Grey24(24, 24, 24);
const QColor Grey49(49, 49, 49);
const QColor Grey102(102, 102, 102);
// Buttons with a common, coloured or reset face use this for disabled text; the menu and setting
// tab buttons take Grey102 instead.
const QColor ButtonDisabledText(119, 115, 115);

// Joins the texts as they are, so the relative name must start with "/": "/image/a.png" becomes
// ".../recorder_res/image/a.png".
QString res(const char *relative)
{
    return recorderResDir() + QLatin1String(relative);
}

// Only the width decides. With w = 0 the widget keeps its size whatever h holds; with w = 120 the
// height is applied unchecked, so a caller giving a width must give a height too.
void resizeIfWide(QWidget *widget, int w, int h)
{
    if (w > 0)
        widget->resize(w, h);
}

// One colour serves the first three button states and only the fourth, disabled, differs, so
// hovering or pressing shows in the picture and not in the text.
void imageButton(QGMBaseButton *button, const char *image, const QColor &text, const QColor &disabled)
{
    // Nine parts: the faces are drawn at any size.
    button->setStateImageFile(res(image), 1);
    button->setTextColors(text, text, text, disabled);
    setWidgetFont(button, 12);
}

// For widgets that draw their caption with the WindowText role, such as check boxes, radio buttons
// and window titles.
void whiteWindowText(QWidget *widget, bool activeToo)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, White);
    if (activeToo)
        palette.setColor(QPalette::Active, QPalette::WindowText, White);
    // setColor without a group writes all groups, Disabled included, so the disabled grey has to
    // come after the white or it would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Grey102);
    widget->setPalette(palette);
}

void lineEditLook(QGMLineEdit *edit, const char *background, int leftMargin)
{
    edit->setBackgroundImageFile(res(background));
    edit->setTextMargins(leftMargin, 0, 0, 0);
    setWidgetFont(edit, 11);
    setTextColor(edit, QPalette::Text, White);
    // An edit draws its content with the Text role, so the disabled grey is written for that role
    // too. The palette is fetched after setTextColor; a copy taken earlier would put the old text
    // colour back.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Disabled, QPalette::Text, Grey102);
    edit->setPaletteAndTextColor(palette);
}

// The three time fields differ only in background, format, margins and font size. Resizing is left
// to the callers, because the date and time variant does it only for a positive width.
void timeEditLook(QGMDateTimeEdit *edit, const char *background, const QString &format, int leftMargin,
                  int arrowTop, int arrowRight, int arrowBottom, int pixelSize)
{
    edit->setBackgroundImageFile(res(background));
    edit->setStepButtonImageFiles(res("/image/common/spinbox_arrow_up.png"),
                                  res("/image/common/spinbox_arrow_down.png"), true);
    edit->setDisplayFormat(format);
    setSpinBoxTextMargins(edit, leftMargin, 0, 0, 0);
    edit->stepButtons().buttonX = -1;
    edit->stepButtons().setMargins(arrowTop, arrowRight, arrowBottom);
    setWidgetFont(edit, pixelSize);
    setTextColor(edit, QPalette::Text, White);
}

// w and h must be the real size of the box: the arrow position is worked out from w, and the
// resize at the end is unconditional.
void comboLook(QGMComboBox *box, const char *background, int w, int h, int textRight, bool frame, int itemHeight)
{
    box->setBackgroundImageFile(res(background));
    box->setArrowImageFile(res("/image/common/btn_arrow.png"), true);
    box->setBackgroundMultiState(true);
    // Puts the arrow 18 pixels before the right edge: a box 120 wide gets it at x = 102.
    box->setArrowGeometry(qint16(w - 18), -1, 0, 0);
    box->setDrawTextMargins(8, 0, textRight, 1);
    setComboBoxPopupStyle(box);
    // setComboBoxPopupStyle has just set a row height of 25, so a different one must be applied
    // after it; 0 keeps the 25.
    if (itemHeight > 0)
        box->setPopupItemHeight(itemHeight);
    // The frame is only ever switched on here; false leaves the box's own setting as it was.
    if (frame)
        box->setFrame(true);
    box->resize(w, h);
}

// Groove, arrow area and arrows all get the face colour, so the arrows blend into the bar and the
// grey slider alone stands out.
void scrollBarLook(QGMScrollBar *bar, const QColor &face)
{
    if (!bar)
        return;
    QGMScrollBarStyleRecord record;
    record.grooveColor = face;
    record.hoverGrooveColor = face;
    record.arrowAreaColor = face;
    record.arrowColor = face;
    record.arrowHoverColor = face;
    record.arrowPressedColor = face;
    record.sliderColor = Grey102;
    record.sliderPressedColor = Grey102;
    record.sliderHoverColor = Grey102;
    record.alwaysExpanded = true;
    record.arrowOutline = false;
    record.sliderMargin = 3;
    record.cornerRadius = 2;
    bar->setStyleRecord(record);
}

// The run-time cast gives null for a window without this frame class, which the callers take as
// nothing to do. The result is the same object seen through another type, not a new one to delete.
QBaseDrawWidget *frameOf(QWidget *window)
{
    return window ? dynamic_cast<QBaseDrawWidget *>(window) : nullptr;
}

// The frame is checked before anything is changed, so a window of another kind keeps its
// background, flags and title.
void dialogBackground(QWidget *window, const char *image)
{
    QBaseDrawWidget *frame = frameOf(window);
    if (!frame)
        return;
    frame->setBackgroundImageFile(res(image), true);
    setDialogFrame(window);
}

} // namespace

void setWidgetFont(QWidget *widget, int pixelSize)
{
    setTahomaPixelFont(widget, pixelSize);
}

void setTextColor(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    setPaletteRoleColor(widget, role, color, Grey102);
}

// With adjust the size comes from the text, and w and h are ignored. Otherwise both must be
// positive, or the label keeps its size.
void setLabelStyle(QLabel *label, int w, int h, int pixelSize, const QString &text, bool adjust)
{
    if (!label)
        return;
    setWidgetFont(label, pixelSize);
    setTextColor(label, QPalette::WindowText, White);
    label->setText(text);
    // Font and text are set by now; adjustSize measures both, so it would give a wrong size if it
    // ran earlier.
    if (adjust)
        label->adjustSize();
    else if (w > 0 && h > 0)
        label->resize(w, h);
}

// The cast makes this a no-op for null and for widgets of other classes, so it can be called on
// whatever widget comes along. The size is left alone.
void setCommonButtonStyle(QWidget *widget)
{
    if (auto *button = qobject_cast<QGMBaseButton *>(widget))
        imageButton(button, "/image/common/btn_common.png", White, ButtonDisabledText);
}

void setCommonButtonStyleSized(QGMBaseButton *button, int w, int h)
{
    if (!button)
        return;
    imageButton(button, "/image/common/btn_common.png", White, ButtonDisabledText);
    resizeIfWide(button, w, h);
}

void setAltButtonStyle(QGMBaseButton *button, int w, int h)
{
    if (!button)
        return;
    imageButton(button, "/image/common/btn_common1.png", White, ButtonDisabledText);
    resizeIfWide(button, w, h);
}

// The coloured face is the one that takes dark text when enabled.
void setColorButtonStyle(QGMBaseButton *button)
{
    if (button)
        imageButton(button, "/image/common/btn_common_color.png", Grey24, ButtonDisabledText);
}

void setColorButtonStyleSized(QGMBaseButton *button, int w, int h)
{
    if (!button)
        return;
    imageButton(button, "/image/common/btn_common_color.png", Grey24, ButtonDisabledText);
    resizeIfWide(button, w, h);
}

void setResetButtonStyle(QGMBaseButton *button, int w, int h)
{
    if (!button)
        return;
    imageButton(button, "/image/common/btn_reset_all.png", White, ButtonDisabledText);
    resizeIfWide(button, w, h);
}

// Gives a button the background and arrow of the main combo box. Both w and h must be the real
// size, since the text and arrow rectangles are computed from them even when no resize takes
// place.
void setMenuButtonStyle(QGMBaseButton *button, int w, int h)
{
    if (!button)
        return;
    imageButton(button, "/image/cmb_main.png", White, Grey102);
    resizeIfWide(button, w, h);
    button->setTextFlags(Qt::AlignVCenter);
    // Rectangles are inclusive corners: a zero width or height reads as "to the button's edge".
    button->setTextRect(8, 0, 8 + (w - 22) - 1, -1);
    button->setIconImageFile(res("/image/common/btn_arrow.png"));
    button->setIconMultiState(true);
    // An area of 10 by 6 pixels near the right edge, centred by the integer half of h - 5. For 120
    // by 24 it spans x 102 to 111 and y 9 to 14.
    button->setIconRect(w - 18, (h - 5) / 2, w - 18 + 10 - 1, (h - 5) / 2 + 6 - 1);
    button->setCheckable(true);
}

void setSettingTabButtonStyle(QGMBaseButton *button)
{
    if (!button)
        return;
    imageButton(button, "/image/SettingDlg/btn_scrolltab.png", White, Grey102);
    button->setCheckable(true);
    // Right 19 lies one left of 20 and bottom -1 one above 0, so width and height are both zero:
    // the text starts 20 pixels in and runs to the button's edges.
    button->setTextRect(20, 0, 19, -1);
    button->resize(164, 40);
    button->setTextFlags(Qt::AlignLeft | Qt::AlignVCenter);
}

void setRadioButtonStyle(QGMRadioButton *button)
{
    if (!button)
        return;
    // The radio takes the checked picture first: "yes" is the selected one.
    button->setImageFiles(res("/image/common/Edit_selections_yes.png"), res("/image/common/Edit_selections_no.png"),
                          false, false);
    setWidgetFont(button, 12);
    whiteWindowText(button, false);
}

void setCheckBoxStyle(QGMCheckBox *box)
{
    if (!box)
        return;
    box->setBoxImageFiles(res("/image/common/btn_check_on.png"), res("/image/common/btn_check_off.png"), QString(),
                          false);
    setWidgetFont(box, 12);
    whiteWindowText(box, true);
}

// For a box without a caption: text set before this call is cleared, and the size comes from the
// picture instead of from the caller.
void setSmallCheckBoxStyle(QGMCheckBox *box)
{
    if (!box)
        return;
    const QString off = res("/image/common/btn_check_off_1.png");
    box->setBoxImageFiles(res("/image/common/btn_check_on_1.png"), off, QString(), true);
    setWidgetFont(box, 12);
    whiteWindowText(box, true);
    box->setText(QString());
    // Loaded only to be measured. The box takes half the picture's width and its full height, so a
    // 32 by 16 picture gives a 16 by 16 box; an unreadable picture leaves the size unchanged.
    const QImage image(off);
    if (!image.isNull())
        box->resize(image.width() / 2, image.height());
}

void setCommonLineEditStyle(QWidget *widget)
{
    if (auto *edit = qobject_cast<QGMLineEdit *>(widget))
        lineEditLook(edit, "/image/common/edit.png", 4);
}

void setLineEditStyle(QGMLineEdit *edit, int w, int h)
{
    if (!edit)
        return;
    lineEditLook(edit, "/image/common/edit.png", 4);
    edit->resize(w, h);
}

void setMainLineEditStyle(QGMLineEdit *edit, int w, int h)
{
    if (!edit)
        return;
    lineEditLook(edit, "/image/edit_main.png", 8);
    edit->resize(w, h);
}

// Looks like the ordinary line edit, but its text is centred and cannot be edited. NoContextMenu
// makes Qt pass a right click on to the parent instead of opening the edit's own menu.
void setReadOnlyEditStyle(QGMLineEdit *edit, int w, int h)
{
    if (!edit)
        return;
    setLineEditStyle(edit, w, h);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setReadOnly(true);
    // QLineEdit::setReadOnly(true) switches to the arrow cursor, so the text cursor has to be put
    // back after it.
    edit->setCursor(Qt::IBeamCursor);
    edit->setAlignment(Qt::AlignCenter);
}

void setSearchEditStyle(QGMLineEdit *edit, int w, int h)
{
    if (!edit)
        return;
    edit->setBackgroundImageFile(res("/image/common/search.png"));
    edit->setSecondImageFile(res("/image/common/search_ico.png"));
    edit->setSecondImageRect(10, -1, 0, 0);
    // Keeps the text clear of the search icon, which starts at x = 10.
    edit->setTextMargins(30, 0, 0, 0);
    setWidgetFont(edit, 11);
    setTextColor(edit, QPalette::Text, White);
    edit->setPaletteAndTextColor(edit->palette());
    if (w >= 1)
        edit->resize(w, h);
}

// The background belongs to the outer widget, while font, colour and scrolling belong to the
// QTextEdit inside it. Hiding the scroll bar does not stop scrolling: long text still moves with
// the wheel and the cursor keys.
void setTextEditStyle(QGMTextEdit *edit)
{
    if (!edit)
        return;
    edit->setBackgroundImageFile(res("/image/common/edit.png"));
    edit->setTextMargins(1, 0, 2, 1);
    QTextEdit *inner = edit->textEdit();
    setWidgetFont(inner, 11);
    inner->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextColor(inner, QPalette::Text, White);
}

void setSpinBoxStyle(QGMSpinBox *box, const QString &suffix, int w, int h)
{
    if (!box)
        return;
    box->setBackgroundImageFile(res("/image/common/edit1.png"));
    // The spin box has no setter for skinned step buttons; they are made as the date-time edit makes its own.
    QGMStepButtons &steps = box->stepButtons();
    // Old buttons go first, so styling a box twice does not leave two pairs. The pointers are
    // cleared at once because the branch that makes new ones may be skipped, and they would then
    // point at deleted objects.
    delete steps.upButton;
    delete steps.downButton;
    steps.setButtons(nullptr, nullptr);
    const QString up = res("/image/common/spinbox_arrow_up.png");
    // Without the arrow picture no buttons are made, and the value is changed by keyboard or wheel
    // only.
    if (QImage(up).isNull() == false) {
        // The box is the parent of both buttons and deletes them with itself.
        auto *upButton = new QGMBaseButton(box);
        auto *downButton = new QGMBaseButton(box);
        upButton->setStateImageFile(up, 1);
        downButton->setStateImageFile(res("/image/common/spinbox_arrow_down.png"), 1);
        for (QGMBaseButton *b : {upButton, downButton}) {
            // A click on an arrow must not take the keyboard focus away from the number being
            // edited.
            b->setFocusPolicy(Qt::NoFocus);
            QObject::connect(b, &QAbstractButton::pressed, box, &QGMSpinBox::pressBtn);
            QObject::connect(b, &QAbstractButton::released, box, &QGMSpinBox::releseBtn);
        }
        QObject::connect(upButton, &QAbstractButton::clicked, box, &QAbstractSpinBox::stepUp);
        QObject::connect(downButton, &QAbstractButton::clicked, box, &QAbstractSpinBox::stepDown);
        steps.setButtons(upButton, downButton);
    }
    box->setSuffix(suffix);
    setSpinBoxTextMargins(box, 3, 0, 0, 0);
    steps.buttonX = -1;
    steps.setMargins(4, 6, 4);
    setWidgetFont(box, 12);
    QPalette palette = box->palette();
    palette.setColor(QPalette::WindowText, White);
    palette.setColor(QPalette::Text, White);
    palette.setColor(QPalette::Disabled, QPalette::Text, Grey102);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Grey102);
    box->setPalette(palette);
    box->setDisplayTextFlags(Qt::AlignRight);
    resizeIfWide(box, w, h);
    // Comes last because the buttons are placed from the box's final size and the margins set
    // above.
    steps.layout(box);
}

void setTimeEditStyle(QGMDateTimeEdit *edit, int w, int h)
{
    if (!edit)
        return;
    timeEditLook(edit, "/image/common/edit.png", QStringLiteral("hh:mm:ss"), 7, 4, 8, 4, 11);
    edit->resize(w, h);
}

void setLargeTimeEditStyle(QGMDateTimeEdit *edit, int w, int h)
{
    if (!edit)
        return;
    timeEditLook(edit, "/image/common/edit2.png", QStringLiteral("hh:mm:ss"), 4, 6, 6, 6, 12);
    edit->resize(w, h);
}

// Unlike the two time-only fields, this one keeps its size when w is not positive.
void setDateTimeEditStyle(QGMDateTimeEdit *edit, int w, int h)
{
    if (!edit)
        return;
    timeEditLook(edit, "/image/common/edit.png", QStringLiteral("yyyy/MM/dd hh:mm:ss"), 7, 4, 8, 4, 11);
    resizeIfWide(edit, w, h);
}

void setComboBoxStyle(QGMComboBox *box, int w, int h)
{
    if (box)
        comboLook(box, "/image/common/cmb_common.png", w, h, 17, true, 0);
}

// Its popup rows are 20 high instead of the 25 used by the other two variants, and no frame is
// switched on.
void setMainComboBoxStyle(QGMComboBox *box, int w, int h)
{
    if (box)
        comboLook(box, "/image/cmb_main.png", w, h, 18, false, 20);
}

void setAltComboBoxStyle(QGMComboBox *box, int w, int h)
{
    if (box)
        comboLook(box, "/image/common/cmb_common1.png", w, h, 17, true, 0);
}

// Covers the colours, font and popup list but no background, arrow or size; comboLook runs it as
// part of the full look.
void setComboBoxPopupStyle(QGMComboBox *box)
{
    if (!box)
        return;
    box->setTextColors(White, White, White, Grey102);
    box->setItemTextColors(White, White, White, Grey102);
    box->setPopupFrame(1, Grey102);
    box->setItemBackground(Grey49);
    box->setItemSelectedBackground(Grey24);
    box->setPopupMinWidth(86);
    box->setPopupItemHeight(25);
    // Starts from the box's own font, so weight and slant carry over and only family and size are
    // replaced.
    QFont popupFont = box->font();
    popupFont.setFamily(QStringLiteral("Tahoma"));
    popupFont.setPixelSize(12);
    box->setPopupFont(popupFont);
    setWidgetFont(box, 12);
    whiteWindowText(box, false);
}

void setComboBoxListStyle(QGMSDComboBox *box, int w, int h)
{
    if (!box)
        return;
    box->setBackgroundImageFile(res("/image/common/cmb_common.png"));
    box->setArrowImageFile(res("/image/common/btn_arrow.png"), true);
    box->setBackgroundMultiState(true);
    box->setArrowGeometry(qint16(w - 18), -1, 8, 0);
    box->setDrawTextMargins(8, 0, 17, 1);
    box->setRowHeight(20);
    box->setStateTextColors(White, White, White, Grey102);
    box->setPopupFrame(1, Grey102);
    box->setItemBackgroundColor(Grey49);
    box->setItemSelectedBackground(Grey24);
    box->setTextColors(White, White);
    box->itemDelegate()->setTextMargins(2, 0, 0, 0);
    box->itemDelegate()->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont itemFont = box->font();
    itemFont.setFamily(QStringLiteral("Tahoma"));
    itemFont.setPixelSize(12);
    box->setItemFont(itemFont);
    setWidgetFont(box, 12);
    auto *bar = new QGMScrollBar(Qt::Vertical, box->view());
    setGreyScrollBarStyle(bar);
    // The view takes ownership of the new bar and deletes its former one. The bar belongs to this
    // view only, so a view set later would need its own.
    box->view()->setVerticalScrollBar(bar);
    resizeIfWide(box, w, h);
}

void setSliderStyle(QGMBaseSlider *slider)
{
    if (!slider)
        return;
    slider->setOrientation(QGMBaseProgress::HorizontalBar);
    slider->setBackgroundImageFile(res("/image/common/slider_bottom.png"));
    slider->setFillImageFile(res("/image/common/slider_top.png"));
    slider->createHandleButton(res("/image/common/slider_btn.png"));
    slider->setMargins(4, 4);
    slider->clearFormat();
}

// Colours a menu's entries, borders and empty area.
void setScrollBarColors(QGMMenu *menu)
{
    if (!menu)
        return;
    menu->setBorderWidth(1);
    // Lighter than the disabled grey: with the same 102 every enabled entry read as disabled.
    menu->setItemTextColor(QColor(221, 221, 221));
    menu->setItemBackgroundColor(Grey49);
    menu->setEmptyAreaColor(Grey49);
    menu->setFrameColor(Grey49);
    menu->setSelectedTextColor(White);
    menu->setSelectedBackgroundColor(Grey24);
    menu->setDisabledTextColor(Grey102);
    menu->setDisabledBackgroundColor(Grey49);
    // The same grey as the entries' background, so a separator shows as a plain gap and not as a
    // line.
    menu->setSeparatorColor(Grey49);
}

void setDarkScrollBarStyle(QGMScrollBar *bar)
{
    scrollBarLook(bar, Grey24);
}

// The face matches the Grey49 rows of the combo box popup, so the bar merges with the list it
// scrolls.
void setGreyScrollBarStyle(QGMScrollBar *bar)
{
    scrollBarLook(bar, Grey49);
}

// Changes only the fill and the resize flags; window flags, title and font stay as they are.
void setDarkWidgetBackground(QWidget *window)
{
    if (QBaseDrawWidget *frame = frameOf(window)) {
        frame->setResizeFlags(0);
        frame->setBackgroundColor(Grey24);
    }
}

// Call it before the window is shown: Qt hides a visible window when its flags change.
void setDialogFrame(QWidget *window)
{
    QBaseDrawWidget *frame = frameOf(window);
    if (!frame)
        return;
    window->setAttribute(Qt::WA_TranslucentBackground, true);
    // Replaces the whole set of flags, so one set earlier, such as stay-on-top, is lost and has to
    // be added again afterwards.
    window->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    window->setWindowTitle(QLatin1String(RecorderTitle));
    frame->setTitleIconFile(res("/image/common/dlg_logo.png"));
    // An empty rectangle (right edge left of the left one) keeps the icon's own size.
    frame->setTitleIconRect(18, 13, 17, 12);
    frame->setTitleAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Zero width again means up to the edge. Rows 8 to 37 are 30 pixels high and end with the 38
    // pixel title bar.
    frame->setTitleTextRect(43, 8, 42, 8 + 30 - 1);
    whiteWindowText(window, false);
    frame->setTitleBarHeight(38);
    frame->setResizeFlags(0);
    setWidgetFont(window, 12);
    frame->setBackgroundCorners(50, 50, 50, 50, 50, 60, 50, 60);
}

void setDialogBackground(QWidget *window)
{
    dialogBackground(window, "/image/common/bg_1.png");
}

void setDialogBackground4(QWidget *window)
{
    dialogBackground(window, "/image/common/bg_4.png");
}

void setDialogBackground5(QWidget *window)
{
    dialogBackground(window, "/image/common/bg_5.png");
}

// The history window has its own measures: an opaque background, a title bar 30 high and an icon
// nearer the corner. It leaves the window title to the caller.
void setHistoryDialogFrame(QWidget *window)
{
    QBaseDrawWidget *frame = frameOf(window);
    if (!frame)
        return;
    frame->setBackgroundImageFile(res("/image/history_dlg/bg_history.png"), true);
    window->setAttribute(Qt::WA_TranslucentBackground, false);
    window->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    frame->setTitleIconFile(res("/image/common/dlg_logo.png"));
    frame->setTitleIconRect(10, 5, 9, 4);
    frame->setTitleAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    frame->setTitleTextRect(35, 0, 34, 30 - 1);
    whiteWindowText(window, false);
    frame->setTitleBarHeight(30);
    frame->setResizeFlags(0);
    setWidgetFont(window, 12);
    frame->setBackgroundCorners(50, 50, 50, 50, 50, 50, 50, 50);
}
