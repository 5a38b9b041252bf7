/*
 * Gives the editor's widgets their dark look: each public function takes one widget and sets its
 * images, colours, font, margins and often its size. Images are loaded from the application folder
 * through image(), and the shared colours (text, disabledText, face, darkFace, line, track) come
 * from the EditorSkin namespace. Variants of one control go through a common helper in the unnamed
 * namespace and then adjust what differs, so later calls deliberately override earlier ones.
 * registerEditorStyles hands some of these functions to the style manager, using small adapters
 * where the signature is not a plain QWidget pointer.
 */
#include "editor/common/EditorSkins.h"

#include "editor/common/QEditorProduct.h"
#include "widgets/QBaseDrawWidget.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMDateTimeEdit.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMInitStyleManager.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMMenu.h"
#include "widgets/QGMSDComboBox.h"
#include "widgets/QGMScrollBar.h"
#include "widgets/QGMSpinBox.h"
#include "widgets/QGMTextEdit.h"
#include "widgets/QGMViewModelDrawAttribute.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QGroupBox>
#include <QListWidget>
#include <QPainter>

using namespace EditorSkin;

namespace {

// The relative path starts with a slash and is resolved against the application folder, not the
// working directory.
QString image(const char *relative) { return appFilePath(QLatin1String(relative)); }

// Shared by the common buttons. Null is accepted because the registry adapter passes on the result
// of a qobject_cast. A width or height of 0 leaves the button's size as it is.
void styleButton(QGMBaseButton *button, const char *strip, int width, int height, const QColor &normal,
                 const QColor &hover, const QColor &pressed)
{
    if (!button)
        return;
    button->setStateImageFile(image(strip), 0);
    button->setTextColors(normal, hover, pressed, disabledText);
    initTahomaFont(button, 13);
    if (width > 0 && height > 0)
        button->setFixedSize(width, height);
}

// For buttons that stay pressed: normal and hover text share one colour and the checked look is
// left to the strip and the pressed colour. A textLeft of 0 keeps the button's own text rectangle.
void checkableButton(QGMBaseButton *button, const char *strip, const QColor &pressed, int textLeft)
{
    if (!button)
        return;
    button->setStateImageFile(image(strip), 0);
    button->setTextColors(text, text, pressed, disabledText);
    initTahomaFont(button, 13);
    button->setCheckable(true);
    // Taken from the button's present size, so the button must have its final size before it is
    // styled. With textLeft 20, a button of 100 by 30 gets the edges 20, 0, 99, 29; a later resize
    // does not update them.
    if (textLeft)
        button->setTextRect(textLeft, 0, button->width() - 1, button->height() - 1);
}

// Used for check boxes and radio buttons, whose caption is drawn in WindowText. Starting from the
// widget's own palette keeps the roles not named here.
void boxTextColors(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, text);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, text);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    widget->setPalette(palette);
    initTahomaFont(widget, 13);
}

QPalette editPalette(QWidget *widget)
{
    QPalette palette = widget->palette();
    // Without a group, setColor covers active, inactive and disabled alike, so the disabled colour
    // has to be set after it or it would be overwritten.
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    return palette;
}

// The part common to all line edits. It does not test for null, so callers must; they may also
// replace the text margins afterwards, as the search edit does.
void skinLineEdit(QGMLineEdit *edit, const char *frame, int width, int height, int pixelSize)
{
    edit->setBackgroundImageFile(image(frame));
    edit->setPaletteAndTextColor(editPalette(edit));
    initTahomaFont(edit, pixelSize);
    edit->setTextMargins(6, 0, 10, 0);
    if (width > 0 && height > 0)
        edit->setFixedSize(width, height);
}

// A flat bar: groove and arrow areas share one colour and the slider looks the same in every
// state, so only the arrows react to the mouse. A disabled arrow takes the groove colour and
// disappears into it.
QGMScrollBarStyleRecord darkScrollBar(const QColor &groove)
{
    QGMScrollBarStyleRecord record;
    record.grooveColor = groove;
    record.hoverGrooveColor = groove;
    record.arrowAreaColor = groove;
    record.sliderColor = track;
    record.sliderHoverColor = track;
    record.sliderPressedColor = track;
    record.arrowColor = track;
    record.arrowHoverColor = QColor(140, 140, 140);
    record.arrowPressedColor = QColor(140, 140, 140);
    record.arrowDisabledColor = groove;
    return record;
}

// The popup list of a combo box scrolls with the dark bar.
void darkPopupScrollBar(QAbstractItemView *list)
{
    if (!list)
        return;
    // Qt hands the bar to the list and deletes the one it replaces, so styling the same box again
    // does not pile up scroll bars.
    auto *bar = new QGMScrollBar(Qt::Vertical, list);
    initScrollBarStyle(bar);
    list->setVerticalScrollBar(bar);
}

// A missing arrow image keeps the arrow the box has.
template <class Box>
void setArrowIfPresent(Box *box)
{
    const QString arrow = image("/image/common/btn_arrow.png");
    if (QFileInfo::exists(arrow))
        box->setArrowImageFile(arrow, true);
}

// An empty name selects the common face; any other is resolved against the application folder like
// the built-in images.
QString faceOrCommon(const QString &faceImage)
{
    return faceImage.isEmpty() ? image("/image/common/cmb_common.png") : appFilePath(faceImage);
}

// Common part of the two QGMSDComboBox styles; callers test for null and add the arrow, margins
// and popup bar where they want them.
void skinSDComboBox(QGMSDComboBox *box, const QString &faceFile, int width, int height, int pixelSize, int rowHeight)
{
    box->setBackgroundImageFile(faceFile);
    // The face is a strip of the four states: drawn whole it shows the hover and pressed frames inside the box.
    box->setBackgroundMultiState(true);
    box->setStateTextColors(text, text, text, disabledText);
    box->setItemBackgroundColor(track);
    box->setItemSelectedBackground(face);
    box->setTextColors(text, text);
    initTahomaFont(box, pixelSize);
    // Copies the box's font to the list, so it has to follow initTahomaFont; the other way round
    // the list would keep the earlier font.
    box->setItemFont(box->font());
    box->setRowHeight(rowHeight);
    box->setMaxVisibleItems(20);
    if (width > 0 && height > 0)
        box->setFixedSize(width, height);
}

// The QGMComboBox counterpart of skinSDComboBox. The popup rows use darkFace here instead of
// track, and the number of visible rows is left to the caller.
void skinComboBox(QGMComboBox *box, const QString &faceFile, int width, int height, int pixelSize, int rowHeight)
{
    box->setBackgroundImageFile(faceFile);
    // The face is a strip of the four states: drawn whole it shows the hover and pressed frames inside the box.
    box->setBackgroundMultiState(true);
    box->setTextColors(text, text, text, disabledText);
    box->setItemBackground(darkFace);
    box->setItemSelectedBackground(face);
    box->setItemTextColor(text);
    initTahomaFont(box, pixelSize);
    // As above, the popup takes the font just set on the box, so the order of these two calls
    // matters.
    box->setPopupFont(box->font());
    box->setPopupItemHeight(rowHeight);
    if (width > 0 && height > 0)
        box->setFixedSize(width, height);
}

// Null when the widget is null or not a QBaseDrawWidget; the dialog styles then leave the frame
// alone.
QBaseDrawWidget *frameOf(QWidget *widget) { return dynamic_cast<QBaseDrawWidget *>(widget); }

// A title rectangle of zero size at (x, y): the painter takes the icon's own size.
void setZeroIconRect(QBaseDrawWidget *frame, int x, int y) { frame->setTitleIconRect(x, y, x - 1, y - 1); }

// Adapter to the registry's QWidget signature. A widget of another class becomes null in the cast
// and is skipped by the function called; the two adapters below rely on the same.
void initDefaultButtonStyle(QWidget *widget)
{
    initCommonButtonStyle(qobject_cast<QGMBaseButton *>(widget), 80, 25);
}

void initDefaultLineEditStyle(QWidget *widget) { initLineEditStyle(qobject_cast<QGMLineEdit *>(widget), 150, 22); }

void initDefaultCheckBoxStyle(QWidget *widget) { initCheckBoxStyle(qobject_cast<QGMCheckBox *>(widget)); }

} // namespace

void initTahomaFont(QWidget *widget, int pixelSize)
{
    setTahomaPixelFont(widget, pixelSize);
}

// Adds the skin's disabled colour to the one given, so callers name only the enabled colour.
void initTextColor(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    setPaletteRoleColor(widget, role, color, disabledText);
}

void initLabelStyle(QWidget *widget, int pixelSize)
{
    if (!widget)
        return;
    initTahomaFont(widget, pixelSize);
    initTextColor(widget, QPalette::WindowText, text);
    // Makes the label visible as a side effect: a child appears with its parent, but a label
    // without a parent would open as a window of its own.
    widget->show();
}

void initControlFont13(QGMViewModelDrawAttribute *attribute)
{
    if (!attribute)
        return;
    // Changes a copy of the present font, so weight, italics and other traits survive; only family
    // and size are replaced.
    QFont font = attribute->font();
    font.setFamily(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    attribute->setFont(font);
}

QImage createColorSwatch(int width, int height, const QColor &color)
{
    QImage swatch(width, height, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. Clearing it first also lets a half-transparent colour
    // blend with nothing rather than with leftovers.
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.fillRect(swatch.rect(), color);
    painter.setPen(QColor(255, 255, 255));
    // A one-pixel outline covers one column and row more than the rectangle's size, hence the
    // minus 1: for 20 by 10 it runs over columns 0 to 19 and rows 0 to 9, just inside the image.
    painter.drawRect(0, 0, width - 1, height - 1);
    return swatch;
}

// Frame, empty area, ordinary and disabled rows all share darkFace, so the menu reads as one
// surface on which only the selected row and the separators stand out in face.
void initMenuStyle(QGMMenu *menu)
{
    if (!menu)
        return;
    menu->setCheckImageFiles(image("/image/common/menu_check.png"), image("/image/common/menu_uncheck.png"));
    menu->setFrameColor(darkFace);
    menu->setEmptyAreaColor(darkFace);
    menu->setItemBackgroundColor(darkFace);
    menu->setItemTextColor(text);
    menu->setSelectedBackgroundColor(face);
    menu->setSelectedTextColor(text);
    menu->setDisabledBackgroundColor(darkFace);
    menu->setDisabledTextColor(disabledText);
    menu->setSeparatorColor(face);
    menu->setBorderWidth(1);
}

void initScrollBarStyle(QGMScrollBar *bar)
{
    if (bar)
        bar->setStyleRecord(darkScrollBar(line));
}

// For a bar on a background other than the usual one: the given colour replaces line as groove,
// arrow area and disabled arrow.
void initColorScrollBarStyle(QGMScrollBar *bar, const QColor &color)
{
    if (bar)
        bar->setStyleRecord(darkScrollBar(color));
}

// progressLook chooses between two complete sets of images and margins. white picks the fill image
// within the progress look and has no effect without it.
void initSliderStyle(QGMBaseSlider *slider, bool progressLook, bool white)
{
    if (!slider)
        return;
    if (progressLook) {
        slider->setFillImageFile(image(white ? "/image/common/prog_top_white.png" : "/image/common/prog_top.png"));
        slider->setBackgroundImageFile(image("/image/common/prog_bottom.png"));
        slider->createHandleButton(image("/image/common/slider_btn_round.png"));
        slider->setMargins(4, 3);
    } else {
        slider->setFillImageFile(image("/image/common/slider_top.png"));
        slider->setBackgroundImageFile(image("/image/common/slider_bottom.png"));
        slider->createHandleButton(image("/image/common/slider_btn.png"));
        slider->setMargins(7, 5);
    }
    slider->clearFormat();
}

// The upright slider has one look only, with its own images and the margin on the other axis: 0
// and 5 instead of 7 and 5.
void initVerticalSliderStyle(QGMBaseSlider *slider)
{
    if (!slider)
        return;
    slider->setOrientation(Qt::Vertical);
    slider->setFillImageFile(image("/image/common/v_slider_top.png"));
    slider->setBackgroundImageFile(image("/image/common/v_slider_bottom.png"));
    slider->createHandleButton(image("/image/common/v_slider_btn.png"));
    slider->setMargins(0, 5);
    slider->clearFormat();
}

// Shares its groove and fill images with the progress look of initSliderStyle, but has no handle
// and therefore no margins.
void initProgressBarStyle(QGMBaseProgress *bar)
{
    if (!bar)
        return;
    bar->setBackgroundImageFile(image("/image/common/prog_bottom.png"));
    bar->setFillImageFile(image("/image/common/prog_top.png"));
    initTextColor(bar, QPalette::WindowText, text);
    initTahomaFont(bar, 13);
    bar->setMargins(0, 0);
}

void initLineEditStyle(QGMLineEdit *edit, int width, int height)
{
    if (edit)
        skinLineEdit(edit, "/image/common/edit.png", width, height, 12);
}

void initEditButtonStyle(QGMLineEdit *edit, int width, int height)
{
    if (!edit)
        return;
    skinLineEdit(edit, "/image/common/editbtn.png", width, height, 13);
    edit->setPlaceholderStyle(QColor(180, 180, 180), true);
}

// Takes no size: the search field is always 175 by 26.
void initSearchEditStyle(QGMLineEdit *edit)
{
    if (!edit)
        return;
    skinLineEdit(edit, "/image/common/search.png", 175, 26, 13);
    edit->setSecondImageFile(image("/image/common/search_ico.png"));
    edit->setPlaceholderStyle(QColor(162, 162, 162), true);
    // Replaces the margins skinLineEdit has just set, so it must come after it. The left one grows
    // from 6 to 26, which keeps the typed text clear of the search icon.
    edit->setTextMargins(26, 0, 6, 0);
}

void initTextEditStyle(QGMTextEdit *edit)
{
    if (!edit)
        return;
    edit->setBackgroundImageFile(image("/image/common/textedit.png"));
    edit->setTextMargins(5, 2, 6, 2);
    // The text itself belongs to an inner QTextEdit, so colour and font go there while the frame
    // image and margins stay on the outer widget.
    if (QTextEdit *inner = edit->textEdit()) {
        initTextColor(inner, QPalette::Text, text);
        initTahomaFont(inner, 13);
        // No bar is shown however long the text gets; it can still be scrolled with the cursor or
        // the wheel.
        inner->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

void initSpinBoxStyle(QGMSpinBox *box)
{
    if (!box)
        return;
    box->setBackgroundImageFile(image("/image/common/edit.png"));
    box->setPalette(editPalette(box));
    initTahomaFont(box, 12);
    // With the step buttons gone, the value changes by typing, the arrow keys or the wheel.
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignVCenter);
    // StrongFocus takes focus by Tab and click but not by the wheel, so scrolling over the box
    // does not move the focus into it.
    box->setFocusPolicy(Qt::StrongFocus);
    box->setDrawTextMargins(4, 0, 4, 0);
    box->setFixedSize(50, 22);
}

// Differs from the integer box in the font size, 13 instead of 12, and in the step of 0.1, which
// replaces Qt's default of 1.
void initDoubleSpinBoxStyle(QGMDoubleSpinBox *box)
{
    if (!box)
        return;
    box->setBackgroundImageFile(image("/image/common/edit.png"));
    box->setPalette(editPalette(box));
    initTahomaFont(box, 13);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setSingleStep(0.1);
    box->setFocusPolicy(Qt::StrongFocus);
    box->setDrawTextMargins(4, 0, 4, 0);
    box->setFixedSize(50, 22);
}

void initTimeEditStyle(QGMDateTimeEdit *edit, int width, int height)
{
    if (!edit)
        return;
    edit->setBackgroundImageFile(image("/image/common/edit.png"));
    // Without the arrow images the edit keeps the step buttons it has.
    const QString up = image("/image/common/time_edit_arrow_up.png");
    // Only the up arrow is looked for; the down arrow is taken to be installed along with it.
    if (QFileInfo::exists(up))
        edit->setStepButtonImageFiles(up, image("/image/common/time_edit_arrow_down.png"), false);
    edit->setPalette(editPalette(edit));
    initTahomaFont(edit, 13);
    // Whole seconds only: a time with milliseconds is shown without them.
    edit->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    edit->setDrawTextMargins(4, 0, 6, 0);
    edit->setFocusPolicy(Qt::StrongFocus);
    if (width > 0 && height > 0)
        edit->setFixedSize(width, height);
}

// The plain variant: no arrow image, popup scroll bar or text margins are set, so the box keeps
// those it has.
void initSDComboBoxStyle(QGMSDComboBox *box, int width, int height)
{
    if (box)
        skinSDComboBox(box, image("/image/common/cmb_common.png"), width, height, 13, 24);
}

void initComboBoxStyle(QGMSDComboBox *box, int width, int height, const QString &faceImage)
{
    if (!box)
        return;
    skinSDComboBox(box, faceOrCommon(faceImage), width, height, 12, 22);
    setArrowIfPresent(box);
    darkPopupScrollBar(box->view());
    // The right margin of 20 keeps long entries from running under the arrow.
    box->setDrawTextMargins(6, 0, 20, 1);
}

// Unlike initComboBoxScrollStyle it leaves the popup's scroll bar alone, limits the popup to 20
// rows and uses the larger font and row height, 13 and 24 instead of 12 and 22.
void initComboBoxSimpleStyle(QGMComboBox *box, int width, int height)
{
    if (!box)
        return;
    skinComboBox(box, image("/image/common/cmb_common.png"), width, height, 13, 24);
    setArrowIfPresent(box);
    box->setDrawTextMargins(6, 0, 20, 1);
    box->setMaxVisibleItems(20);
    box->setFocusPolicy(Qt::StrongFocus);
}

void initComboBoxScrollStyle(QGMComboBox *box, int width, int height, const QString &faceImage)
{
    if (!box)
        return;
    skinComboBox(box, faceOrCommon(faceImage), width, height, 12, 22);
    setArrowIfPresent(box);
    // The box's own popup list is preferred when it has one, otherwise the standard view gets the
    // bar. The cast gives both branches of the conditional one type.
    darkPopupScrollBar(box->popupList() ? static_cast<QAbstractItemView *>(box->popupList()) : box->view());
    box->setPopupOffset(0, 5);
    box->setDrawTextMargins(6, 0, 20, 1);
}

// The standard button: text turns white under the mouse and dims while pressed. Variants 1 and 3
// differ from it only in the image strip.
void initCommonButtonStyle(QGMBaseButton *button, int width, int height)
{
    styleButton(button, "/image/common/btn_common.png", width, height, text, QColor(255, 255, 255),
                QColor(145, 138, 151));
}

void initCommonButton1Style(QGMBaseButton *button, int width, int height)
{
    styleButton(button, "/image/common/btn_common1.png", width, height, text, QColor(255, 255, 255),
                QColor(145, 138, 151));
}

// One dark text colour serves the normal, hover and pressed states; only the disabled state
// differs.
void initCommonButton2Style(QGMBaseButton *button, int width, int height)
{
    const QColor dark(24, 18, 29);
    styleButton(button, "/image/common/btn_common2.png", width, height, dark, dark, dark);
}

void initCommonButton3Style(QGMBaseButton *button, int width, int height)
{
    styleButton(button, "/image/common/btn_common3.png", width, height, text, QColor(255, 255, 255),
                QColor(145, 138, 151));
}

void initColorButtonStyle(QGMBaseButton *button, int width, int height)
{
    // Tested here although styleButton tests it too, because the rectangles below are set on the
    // button directly.
    if (!button)
        return;
    initCommonButtonStyle(button, width, height);
    button->setIconRect(4, 4, width - 5, height - 5);
    button->setTextRect(height + 2, 0, width - 1, height - 1);
}

void initTabButtonStyle(QGMBaseButton *button)
{
    checkableButton(button, "/image/common/btn_tab.png", QColor(255, 203, 45), 0);
}

void initScrollTabButtonStyle(QGMBaseButton *button)
{
    // The 20 pixels reserve the left end of the tab, and they make this style depend on the
    // button's size at the time of the call.
    checkableButton(button, "/image/common/btn_scrolltab.png", QColor(247, 199, 64), 20);
}

void initGroupBoxStyle(QGroupBox *box)
{
    if (!box)
        return;
    // Each arg call fills the lowest marker still open, so the calls must keep the order %1 to %5.
    // The top margin of 2ex is the strip the title sits in, as its origin is the margin. With a
    // border width of 0px the border colour is not visible.
    box->setStyleSheet(QStringLiteral("QGroupBox{border:0px solid %1; border-radius:5px;margin-top:%2ex;background:%3;}"
                                      "QGroupBox::title {color: %4;subcontrol-origin: margin;"
                                      "subcontrol-position: top left;left:%5px;padding:0px;}")
                           .arg(QStringLiteral("#404040"))
                           .arg(2)
                           .arg(QColor(48, 48, 48).name())
                           .arg(QStringLiteral("#f0f0f0"))
                           .arg(25));
    initTextColor(box, QPalette::WindowText, text);
    initTahomaFont(box, 12);
}

void initRadioButtonStyle(QGMRadioButton *button)
{
    if (!button)
        return;
    // Only the "yes" image is looked for; without it the button keeps the indicator it has, and
    // the text colours are still applied.
    if (QFile::exists(image("/image/common/Edit_selections_yes.png")))
        button->setImageFiles(image("/image/common/Edit_selections_yes.png"),
                              image("/image/common/Edit_selections_no.png"), false, false);
    boxTextColors(button);
}

void initCheckBoxStyle(QGMCheckBox *box)
{
    if (!box)
        return;
    // The checked image stands for the whole set of three: if it is absent, none is replaced.
    if (QFile::exists(image("/image/common/btn_check.png")))
        box->setBoxImageFiles(image("/image/common/btn_check.png"), image("/image/common/btn_uncheck1.png"),
                              image("/image/common/btn_partially.png"), false);
    boxTextColors(box);
}

// A check box drawn as an on/off switch. The "off" image is loaded here just to learn its size and
// whether it can be read; if not, the box keeps its look and size.
void initSwitchButtonStyle(QGMCheckBox *box)
{
    if (!box)
        return;
    const QString off = image("/image/common/button_off.png");
    const QImage offImage(off);
    if (!offImage.isNull()) {
        box->setBoxImageFiles(image("/image/common/button_on.png"), off, QString(), false);
        // Half the image's width is used: an image of 80 by 20 gives a switch of 40 by 20. The
        // "on" image is not measured, so it is taken to match.
        box->setFixedSize(offImage.width() / 2, offImage.height());
    }
    boxTextColors(box);
}

// The frame shared by both dialog backgrounds. Widgets that are not a QBaseDrawWidget are left
// untouched, window flags included.
void initDialogFrameStyle(QWidget *dialog)
{
    QBaseDrawWidget *frame = frameOf(dialog);
    if (!frame)
        return;
    dialog->setAttribute(Qt::WA_TranslucentBackground, true);
    // Replaces all window flags, and Qt hides a visible window when they change, so style a dialog
    // before showing it.
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setWindowTitle(EditorProduct::title());
    frame->setTitleIconFile(image("/image/common/dlg_logo.png"));
    // Becomes the edges 18, 13, 17, 12, the empty rectangle that stands for the icon's own size.
    setZeroIconRect(frame, 18, 13);
    frame->setTitleAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Edges again, not a size: rows 8 to 37 make a height of 30, while the right edge lies one
    // before the left, giving a width of 0.
    frame->setTitleTextRect(43, 8, 42, 8 + 30 - 1);
    initTextColor(dialog, QPalette::WindowText, text);
    frame->setTitleBarHeight(38);
    frame->setResizeFlags(0);
    initTahomaFont(dialog, 13);
    frame->setBackgroundCorners(58, 58, 58, 58, 58, 58, 58, 58);
}

// Only the background image is set here; the rest is left to the shared frame style, which repeats
// the test for a frame.
void initDialogBg1Style(QWidget *dialog)
{
    if (QBaseDrawWidget *frame = frameOf(dialog))
        frame->setBackgroundImageFile(image("/image/common/bg_1.png"), false);
    initDialogFrameStyle(dialog);
}

void initDialogBg2Style(QWidget *dialog)
{
    if (QBaseDrawWidget *frame = frameOf(dialog))
        frame->setBackgroundImageFile(image("/image/common/bg_2.png"), false);
    initDialogFrameStyle(dialog);
}

// Stands apart from initDialogFrameStyle: the window is opaque, the title band is 30 high instead
// of 38, the window title is left alone, and a resize border of 2 is set.
void initPlayDialogFrameStyle(QWidget *dialog)
{
    QBaseDrawWidget *frame = frameOf(dialog);
    if (!frame)
        return;
    frame->setBackgroundImageFile(image("/image/PlayerImage/play_dlg.png"), false);
    dialog->setAttribute(Qt::WA_TranslucentBackground, false);
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    frame->setTitleIconFile(image("/image/common/dlg_logo.png"));
    setZeroIconRect(frame, 10, 5);
    frame->setTitleAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Rows 0 to 29 fill the title band of 30 exactly; the width is 0 as in the other frame style.
    frame->setTitleTextRect(35, 0, 34, 29);
    initTextColor(dialog, QPalette::WindowText, text);
    frame->setTitleBarHeight(30);
    frame->setResizeBorderWidth(2);
    initTahomaFont(dialog, 13);
    frame->setBackgroundCorners(50, 55, 50, 55, 50, 55, 50, 55);
}

void registerEditorStyles()
{
    QGMInitStyleManager *registry = QGMInitStyleManager::instance();
    QGMStyleColors colors;
    // Starts from the registry's own colours, so those not assigned below go back unchanged;
    // leaving this out would reset them to whatever a fresh QGMStyleColors holds.
    registry->fillColor(colors);
    colors.windowText = text;
    colors.colorB = disabledText;
    colors.colorC = text;
    colors.link = text;
    registry->setColors(colors);

    // Number 23 is registered three times and told apart by name: only GM_MSG_CENTER_DLG gets the
    // first background, while Common and GMABOUT_DLG share the second.
    registry->addStyle(23, initDialogBg2Style, QStringLiteral("Common"));
    registry->addStyle(23, initDialogBg2Style, QStringLiteral("GMABOUT_DLG"));
    registry->addStyle(2, initDefaultButtonStyle, QStringLiteral("Common"));
    registry->addStyle(12, initDefaultLineEditStyle, QStringLiteral("Common"));
    registry->addStyle(23, initDialogBg1Style, QStringLiteral("GM_MSG_CENTER_DLG"));
    registry->addStyle(3, initDefaultCheckBoxStyle, QStringLiteral("Common"));
}
