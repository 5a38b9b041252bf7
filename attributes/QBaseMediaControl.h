// The rows of the attribute modules: a fixed-height strip with a label on the left, the editing widgets on the
// right and a reset button at the far right. The controls hold no attribute values; they lay out the styled
// widgets, convert slider positions and turn the widgets' edit events into a few signals.
#pragma once

#include <QColor>
#include <QString>
#include <QTime>
#include <QWidget>

class QLabel;
class QMouseEvent;
class QGMBaseButton;
class QGMBaseSlider;
class QGMCheckBox;
class QGMColorPickerTool;
class QGMDateTimeEdit;
class QGMDoubleSpinBox;
class QGMDoubleSpinBoxEx;
class QGMSDComboBox;
class QGMSpinBox;
class QGMTextEdit;

// Cuts every connection from the receiver's descendants to it: run from a destructor before QWidget's
// deletes the children, whose last signals would otherwise reach a half-destroyed receiver.
void disconnectChildren(QObject *receiver);

class QBaseMediaControl : public QWidget
{
    Q_OBJECT
public:
    explicit QBaseMediaControl(QWidget *parent = nullptr);
    ~QBaseMediaControl() override;

    // A label that does not fit on one line before the editing widgets is broken at a blank onto two lines when
    // they hold it, else elided in the middle (full text as tool tip).
    virtual void setLabelText(const QString &text);
    virtual void updateLayout();

    void showResetButton(bool show);
    QString key() const { return m_key; }
    void setKey(const QString &key) { m_key = key; }
    void *userPointer() const { return m_userPointer; }
    void setUserPointer(void *pointer) { m_userPointer = pointer; }

    QLabel *label() const { return m_label; }
    QGMBaseButton *resetButton() const { return m_resetButton; }
    QString labelText() const { return m_labelText; }
    int editorWidth() const { return m_editorWidth; }

protected:
    void setEditorWidth(int width) { m_editorWidth = width; }
    // Horizontal room the editing widgets leave for the reset button: 20 while it is hidden.
    int reservedRight() const;
    // Top of a widget of the given height centred in the row.
    int centredTop(int widgetHeight) const { return (height() - widgetHeight) / 2; }

    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    int labelRoom() const { return width() - m_editorWidth - 15; }
    void placeLabel();

    QLabel *m_label = nullptr;
    QGMBaseButton *m_resetButton = nullptr;
    void *m_userPointer = nullptr; // not owned
    QString m_key;
    int m_editorWidth = 170;
    QString m_labelText;
    bool m_reElide = false;
};

// Integer slider with a spin box; a range starting below 0 runs on a slider starting at 0 (the offset).
class QSliderCtrl : public QBaseMediaControl
{
    Q_OBJECT
public:
    explicit QSliderCtrl(QWidget *parent = nullptr);

    void setRange(int start, int end);
    void setValue(int value);
    int value() const;
    QGMBaseSlider *slider() const { return m_slider; }
    QGMSpinBox *spinBox() const { return m_spin; }
    void updateLayout() override;

signals:
    void emitSliderChange(int value);
    void emitSliderChange(double value);
    void emitSliderEditStart(double value);
    void emitSliderEditFinished(double value);
    void emitSpinEditStart(double value);
    void emitSpinEditFinished(double value);

public slots:
    void sliderValue(double position);
    void spinValue(int value);
    void sliderPressEvent(QMouseEvent *event);
    void sliderReleseEvent(QMouseEvent *event);
    void spinStartEditing();
    void spinEditEnd();

private:
    QGMBaseSlider *m_slider = nullptr;
    QGMSpinBox *m_spin = nullptr;
    int m_offset = 0;
};

// Slider and decimal spin box that the module keeps in step itself.
class QMutualSliderCtrl : public QBaseMediaControl
{
    Q_OBJECT
public:
    explicit QMutualSliderCtrl(QWidget *parent = nullptr);

    QGMBaseSlider *slider() const { return m_slider; }
    QGMDoubleSpinBoxEx *spinBox() const { return m_spin; }
    void updateLayout() override;

signals:
    void emitSliderEditStart(double value);
    void emitSliderEditFinished(double value);
    void emitSpinEditStart(double value);
    void emitSpinEditFinished(double value);

private:
    QGMBaseSlider *m_slider = nullptr;
    QGMDoubleSpinBoxEx *m_spin = nullptr;
};

// Slider over 0..100 driving a spin box over a small decimal range, scaled by the ratio of the two spans.
class QDoubleSliderCtrl : public QBaseMediaControl
{
    Q_OBJECT
public:
    explicit QDoubleSliderCtrl(QWidget *parent = nullptr);

    QGMBaseSlider *slider() const { return m_slider; }
    QGMDoubleSpinBox *spinBox() const { return m_spin; }
    void setSpinRange(double minimum, double maximum);
    void setSpinValue(double value);
    void updateLayout() override;

signals:
    void emitValueChange(double value);
    void emitSliderEditStart(double value);
    void emitSliderEditFinished(double value);

public slots:
    void sliderValue(double position);
    void spinValue(double value);

private:
    QGMBaseSlider *m_slider = nullptr;
    QGMDoubleSpinBox *m_spin = nullptr;
};

// A colour swatch button; a click opens the colour dialog.
class QColorCtrl : public QBaseMediaControl
{
    Q_OBJECT
public:
    explicit QColorCtrl(QWidget *parent = nullptr);

    void setColor(int argb);
    int color() const { return m_color; }
    QGMBaseButton *colorButton() const { return m_colorButton; }
    void updateLayout() override;

signals:
    void emitColorChange(int argb);

public slots:
    void OnBtnColor();

private:
    QGMBaseButton *m_colorButton = nullptr;
    int m_color = 0;
};

// The colour control plus a button that picks a colour from the screen.
class QColorPickerCtrl : public QColorCtrl
{
    Q_OBJECT
public:
    explicit QColorPickerCtrl(QWidget *parent = nullptr);

    QGMBaseButton *pickButton() const { return m_pickButton; }
    QGMColorPickerTool *pickerTool() const { return m_picker; }
    void updateLayout() override;

signals:
    void emitStartPick(bool picking);

public slots:
    void OnBtnSelect();
    void selectColor(const QColor &color);

private:
    QGMBaseButton *m_pickButton = nullptr;
    QGMColorPickerTool *m_picker = nullptr;
};

class QComboboxCtrl : public QBaseMediaControl
{
    Q_OBJECT
public:
    explicit QComboboxCtrl(QWidget *parent = nullptr);

    QGMSDComboBox *comboBox() const { return m_combo; }
    void updateLayout() override;

protected:
    void placeArrow();

private:
    QGMSDComboBox *m_combo = nullptr;
};

// The combo box control with an equaliser button beside the list.
class QEQCombobox : public QComboboxCtrl
{
    Q_OBJECT
public:
    explicit QEQCombobox(QWidget *parent = nullptr);

    QGMBaseButton *eqButton() const { return m_eqButton; }
    void updateLayout() override;

private:
    QGMBaseButton *m_eqButton = nullptr;
};

class QFilpCtrl : public QBaseMediaControl
{
    Q_OBJECT
public:
    explicit QFilpCtrl(QWidget *parent = nullptr);

    QGMBaseButton *horButton() const { return m_hor; }
    QGMBaseButton *verButton() const { return m_ver; }
    void updateLayout() override;

signals:
    void emitHorFilp();
    void emitVerFilp();

private:
    QGMBaseButton *m_hor = nullptr;
    QGMBaseButton *m_ver = nullptr;
};

class QPointCtrl : public QBaseMediaControl
{
    Q_OBJECT
public:
    explicit QPointCtrl(QWidget *parent = nullptr);

    QGMDoubleSpinBox *xSpinBox() const { return m_x; }
    QGMDoubleSpinBox *ySpinBox() const { return m_y; }
    QLabel *xLabel() const { return m_xLabel; }
    QLabel *yLabel() const { return m_yLabel; }
    void updateLayout() override;

private:
    QGMDoubleSpinBox *m_x = nullptr;
    QGMDoubleSpinBox *m_y = nullptr;
    QLabel *m_xLabel = nullptr;
    QLabel *m_yLabel = nullptr;
};

class QCheckboxCtrl : public QBaseMediaControl
{
    Q_OBJECT
public:
    explicit QCheckboxCtrl(QWidget *parent = nullptr);

    QGMCheckBox *checkBox() const { return m_check; }
    void updateLayout() override;

private:
    QGMCheckBox *m_check = nullptr;
};

// A 70-pixel row holding a multi-line editor across its width; no label.
class QTextEditCtrl : public QBaseMediaControl
{
    Q_OBJECT
public:
    explicit QTextEditCtrl(QWidget *parent = nullptr);

    QGMTextEdit *textEdit() const { return m_edit; }
    void updateLayout() override;

signals:
    void emitTextEditStart(const QString &text);
    void emitTextEditFinished(const QString &text);

private:
    QGMTextEdit *m_edit = nullptr;
};

// A row of four checkable image buttons, 5 pixels apart.
class QButtonRowCtrl : public QBaseMediaControl
{
    Q_OBJECT
public:
    QGMBaseButton *button(int index) const;
    void updateLayout() override;

protected:
    QButtonRowCtrl(const char *const images[4], QWidget *parent);

private:
    QGMBaseButton *m_buttons[4] = {nullptr, nullptr, nullptr, nullptr};
};

// Bold, italic, underline, strike-out.
class QFontStyleCtrl : public QButtonRowCtrl
{
    Q_OBJECT
public:
    explicit QFontStyleCtrl(QWidget *parent = nullptr);
};

// Left, centre, right, justified.
class QTextAlignmentCtrl : public QButtonRowCtrl
{
    Q_OBJECT
public:
    explicit QTextAlignmentCtrl(QWidget *parent = nullptr);
};

class QDSpinBoxCtrl : public QBaseMediaControl
{
    Q_OBJECT
public:
    explicit QDSpinBoxCtrl(QWidget *parent = nullptr);

    QGMDoubleSpinBox *spinBox() const { return m_spin; }
    void updateLayout() override;

signals:
    void emitSpinEditStart(double value);
    void emitSpinEditFinished(double value);

private:
    QGMDoubleSpinBox *m_spin = nullptr;
};

class QDateTimeCtrl : public QBaseMediaControl
{
    Q_OBJECT
public:
    explicit QDateTimeCtrl(QWidget *parent = nullptr);

    QGMDateTimeEdit *timeEdit() const { return m_edit; }
    void updateLayout() override;

signals:
    void emitTimeEditStart(const QTime &time);
    void emitTimeEditFinished(const QTime &time);

private:
    QGMDateTimeEdit *m_edit = nullptr;
};
