#pragma once

// The rows of the split-screen attribute form: a caption, the editing widgets and a reset button at the right end
// that the owning page shows while the value differs from the cell's default. The rows hold no cell data; the page
// reads their signals and child widgets and writes the cell itself.

#include <QString>
#include <QWidget>

class QLabel;
class QGMBaseButton;
class QGMBaseSlider;
class QGMDoubleSpinBox;
class QGMSpinBox;
class QGMSSDateTimeEdit;

class QGMSSBaseMediaControl : public QWidget
{
    Q_OBJECT
public:
    explicit QGMSSBaseMediaControl(QWidget *parent = nullptr);
    ~QGMSSBaseMediaControl() override;

    // Shown whole below 81 px; wider captions are elided in the middle to 80 px with the whole text as tooltip.
    virtual void setLabelText(const QString &text);
    virtual void layoutParts();

    QString labelText() const { return m_text; }
    QLabel *captionLabel() const { return m_label; }
    QGMBaseButton *resetButton() const { return m_resetButton; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    // Left edge of the reset button, or the width when there is none.
    int resetLeft() const;
    int centredTop(int childHeight) const { return (height() - childHeight) / 2; }

private:
    QLabel *m_label = nullptr;
    QGMBaseButton *m_resetButton = nullptr;
    QString m_text;
};

// Integer slider with a number box. A range that starts below 0 runs the slider from 0 with an offset, so that
// -100..100 is a slider of 0..200 with offset 100.
class QGMSSSliderCtrl : public QGMSSBaseMediaControl
{
    Q_OBJECT
public:
    explicit QGMSSSliderCtrl(QWidget *parent = nullptr);

    void setRange(int start, int end);
    // Shows v; raises no change signal, also while the number box has keyboard focus.
    void setValue(int v);
    void layoutParts() override;

    QGMBaseSlider *slider() const { return m_slider; }
    QGMSpinBox *spinBox() const { return m_spin; }
    int offset() const { return m_offset; }

signals:
    void emitSliderChange(int value);
    void emitSliderChange(double value);

public slots:
    void sliderValue(double position);
    void spinValue(int value);

private:
    QGMBaseSlider *m_slider = nullptr;
    QGMSpinBox *m_spin = nullptr;
    int m_offset = 0;
};

class QGMSSFilpCtrl : public QGMSSBaseMediaControl
{
    Q_OBJECT
public:
    explicit QGMSSFilpCtrl(QWidget *parent = nullptr);

    void layoutParts() override;
    QGMBaseButton *horizontalButton() const { return m_horButton; }
    QGMBaseButton *verticalButton() const { return m_verButton; }

signals:
    void emitHorFilp();
    void emitVerFilp();

private:
    QGMBaseButton *m_horButton = nullptr;
    QGMBaseButton *m_verButton = nullptr;
};

// X and Y number boxes; the page connects their valueChanged(double) itself.
class QGMSSPointCtrl : public QGMSSBaseMediaControl
{
    Q_OBJECT
public:
    explicit QGMSSPointCtrl(QWidget *parent = nullptr);

    void layoutParts() override;
    QLabel *xLabel() const { return m_xLabel; }
    QLabel *yLabel() const { return m_yLabel; }
    QGMDoubleSpinBox *xBox() const { return m_xBox; }
    QGMDoubleSpinBox *yBox() const { return m_yBox; }

private:
    QLabel *m_xLabel = nullptr;
    QLabel *m_yLabel = nullptr;
    QGMDoubleSpinBox *m_xBox = nullptr;
    QGMDoubleSpinBox *m_yBox = nullptr;
};

// A time edit "hh:mm:ss.zzz"; the page connects its timeChanged(QTime) itself.
class QGMSSDateTimeEditCtrl : public QGMSSBaseMediaControl
{
    Q_OBJECT
public:
    explicit QGMSSDateTimeEditCtrl(QWidget *parent = nullptr);

    void layoutParts() override;
    QGMSSDateTimeEdit *timeEdit() const { return m_edit; }

private:
    QGMSSDateTimeEdit *m_edit = nullptr;
};
