#pragma once

// The editor's dark skin: free functions that give one control its images (from the installation folder), colours,
// font and size. A null widget is ignored; a missing image keeps the control's previous image while colours, font
// and size are still applied. GUI thread only.

#include <QColor>
#include <QImage>
#include <QPalette>

class QGroupBox;
class QWidget;
class QGMBaseButton;
class QGMBaseProgress;
class QGMBaseSlider;
class QGMCheckBox;
class QGMComboBox;
class QGMDateTimeEdit;
class QGMDoubleSpinBox;
class QGMLineEdit;
class QGMMenu;
class QGMRadioButton;
class QGMScrollBar;
class QGMSDComboBox;
class QGMSpinBox;
class QGMTextEdit;
class QGMViewModelDrawAttribute;

namespace EditorSkin {
const QColor text(240, 240, 240);
const QColor disabledText(102, 97, 108);
const QColor face(64, 64, 64);
const QColor darkFace(36, 36, 36);
const QColor line(24, 24, 24);
const QColor track(102, 102, 102);
} // namespace EditorSkin

void initTahomaFont(QWidget *widget, int pixelSize);
void initTextColor(QWidget *widget, QPalette::ColorRole role, const QColor &color);
void initLabelStyle(QWidget *widget, int pixelSize);
QImage createColorSwatch(int width, int height, const QColor &color);
// The row font of a styled list or table: Tahoma at 13 px.
void initControlFont13(QGMViewModelDrawAttribute *attribute);

void initMenuStyle(QGMMenu *menu);
void initScrollBarStyle(QGMScrollBar *bar);
void initColorScrollBarStyle(QGMScrollBar *bar, const QColor &color);
void initSliderStyle(QGMBaseSlider *slider, bool progressLook, bool white);
void initVerticalSliderStyle(QGMBaseSlider *slider);
void initProgressBarStyle(QGMBaseProgress *bar);
void initLineEditStyle(QGMLineEdit *edit, int width, int height);
void initEditButtonStyle(QGMLineEdit *edit, int width, int height);
void initSearchEditStyle(QGMLineEdit *edit);
void initTextEditStyle(QGMTextEdit *edit);
void initSpinBoxStyle(QGMSpinBox *box);
void initDoubleSpinBoxStyle(QGMDoubleSpinBox *box);
void initTimeEditStyle(QGMDateTimeEdit *edit, int width, int height);
void initSDComboBoxStyle(QGMSDComboBox *box, int width, int height);
// faceImage: an image path in the installation folder replacing the common face; empty for the common face.
void initComboBoxStyle(QGMSDComboBox *box, int width, int height, const QString &faceImage = QString());
void initComboBoxSimpleStyle(QGMComboBox *box, int width, int height);
void initComboBoxScrollStyle(QGMComboBox *box, int width, int height, const QString &faceImage = QString());
void initCommonButtonStyle(QGMBaseButton *button, int width, int height);
void initCommonButton1Style(QGMBaseButton *button, int width, int height);
void initCommonButton2Style(QGMBaseButton *button, int width, int height);
void initCommonButton3Style(QGMBaseButton *button, int width, int height);
void initColorButtonStyle(QGMBaseButton *button, int width, int height);
void initTabButtonStyle(QGMBaseButton *button);
void initScrollTabButtonStyle(QGMBaseButton *button);
void initGroupBoxStyle(QGroupBox *box);
void initRadioButtonStyle(QGMRadioButton *button);
void initCheckBoxStyle(QGMCheckBox *box);
void initSwitchButtonStyle(QGMCheckBox *box);

// Frames of the frameless windows and dialogs (QBaseDrawWidget based); other widgets are ignored.
void initDialogFrameStyle(QWidget *dialog);
void initDialogBg1Style(QWidget *dialog);
void initDialogBg2Style(QWidget *dialog);
void initPlayDialogFrameStyle(QWidget *dialog);

// Shared colours and the looks the widget library's own dialogs and controls ask the style registry for.
void registerEditorStyles();
