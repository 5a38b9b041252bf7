#pragma once

// The recorder's dark look: free functions that give one control of the widget library its skin images
// (relative to recorderResDir), colours, font and size. Windows call them right after making a control.
// A null widget is ignored; a missing image file leaves the control without that skin.
// "(w, h)" functions resize the control; those marked "w > 0" only for a positive width.

#include <QColor>
#include <QPalette>
#include <QString>

class QLabel;
class QWidget;
class QGMBaseButton;
class QGMCheckBox;
class QGMRadioButton;
class QGMLineEdit;
class QGMTextEdit;
class QGMSpinBox;
class QGMDateTimeEdit;
class QGMComboBox;
class QGMSDComboBox;
class QGMBaseSlider;
class QGMMenu;
class QGMScrollBar;
class QBaseDrawWidget;

// Text, labels and fonts.
void setWidgetFont(QWidget *widget, int pixelSize); // Tahoma at that pixel size
// The colour for the role in every group; the disabled window text always becomes grey 102.
void setTextColor(QWidget *widget, QPalette::ColorRole role, const QColor &color);
void setLabelStyle(QLabel *label, int w, int h, int pixelSize, const QString &text, bool adjust);

// Buttons.
void setCommonButtonStyle(QWidget *button); // a style function of the registry: takes any widget
void setCommonButtonStyleSized(QGMBaseButton *button, int w, int h);
void setAltButtonStyle(QGMBaseButton *button, int w, int h);
void setColorButtonStyle(QGMBaseButton *button);
void setColorButtonStyleSized(QGMBaseButton *button, int w, int h);
void setResetButtonStyle(QGMBaseButton *button, int w, int h);
void setMenuButtonStyle(QGMBaseButton *button, int w, int h);
void setSettingTabButtonStyle(QGMBaseButton *button);

// Check and radio boxes.
void setRadioButtonStyle(QGMRadioButton *button);
void setCheckBoxStyle(QGMCheckBox *box);
void setSmallCheckBoxStyle(QGMCheckBox *box);

// Line and text edits.
void setCommonLineEditStyle(QWidget *edit); // a style function of the registry: takes any widget
void setLineEditStyle(QGMLineEdit *edit, int w, int h);
void setMainLineEditStyle(QGMLineEdit *edit, int w, int h);
void setReadOnlyEditStyle(QGMLineEdit *edit, int w, int h);
void setSearchEditStyle(QGMLineEdit *edit, int w, int h);
void setTextEditStyle(QGMTextEdit *edit);

// Spin boxes and time fields (QGMTimeEdit is a QGMDateTimeEdit).
void setSpinBoxStyle(QGMSpinBox *box, const QString &suffix, int w, int h);
void setTimeEditStyle(QGMDateTimeEdit *edit, int w, int h);
void setLargeTimeEditStyle(QGMDateTimeEdit *edit, int w, int h);
void setDateTimeEditStyle(QGMDateTimeEdit *edit, int w, int h);

// Combo boxes.
void setComboBoxStyle(QGMComboBox *box, int w, int h);
void setMainComboBoxStyle(QGMComboBox *box, int w, int h);
void setAltComboBoxStyle(QGMComboBox *box, int w, int h);
void setComboBoxPopupStyle(QGMComboBox *box);
void setComboBoxListStyle(QGMSDComboBox *box, int w, int h);

// Slider, menus and scroll bars.
void setSliderStyle(QGMBaseSlider *slider);
void setScrollBarColors(QGMMenu *menu);
void setDarkScrollBarStyle(QGMScrollBar *bar);
void setGreyScrollBarStyle(QGMScrollBar *bar);

// Window frames (the widget must be one of the QBaseDrawWidget window bases).
void setDarkWidgetBackground(QWidget *window);
void setDialogFrame(QWidget *window);
void setDialogBackground(QWidget *window);
void setDialogBackground4(QWidget *window); // also a style function of the registry
void setDialogBackground5(QWidget *window);
void setHistoryDialogFrame(QWidget *window);
