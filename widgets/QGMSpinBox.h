#pragma once

// Image-framed spin boxes with optional skinned step buttons (see QGMStepButtons).

#include "widgets/QGMBaseRectImageDraw.h"
#include "widgets/QGMStepButtons.h"

#include <QDoubleSpinBox>
#include <QSpinBox>

class QGMSpinBox : public QSpinBox, public QGMBaseRectImageDraw
{
    Q_OBJECT
public:
    explicit QGMSpinBox(QWidget *parent = nullptr);
    ~QGMSpinBox() override;

    // On success the platform frame becomes transparent.
    bool setBackgroundImageFile(const QString &file);
    QGMStepButtons &stepButtons() { return m_steps; }
    int repeatTimerId() const { return m_steps.repeatTimer; }

signals:
    void emitStartEditing();

public slots:
    void pressBtn();
    void releseBtn();

protected:
    void timerEvent(QTimerEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QGMStepButtons m_steps;
};

class QGMDoubleSpinBox : public QDoubleSpinBox, public QGMBaseRectImageDraw
{
    Q_OBJECT
public:
    explicit QGMDoubleSpinBox(QWidget *parent = nullptr);
    ~QGMDoubleSpinBox() override;

    // On success the platform frame becomes transparent.
    bool setBackgroundImageFile(const QString &file);
    QGMStepButtons &stepButtons() { return m_steps; }
    int repeatTimerId() const { return m_steps.repeatTimer; }

signals:
    void emitStartEditing();

public slots:
    void pressBtn();
    void releseBtn();

protected:
    void timerEvent(QTimerEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QGMStepButtons m_steps;
};

class QGMDoubleSpinBoxEx : public QGMDoubleSpinBox
{
    Q_OBJECT
public:
    explicit QGMDoubleSpinBoxEx(QWidget *parent = nullptr) : QGMDoubleSpinBox(parent) {}
};

void setSpinBoxTextMargins(QAbstractSpinBox *box, int left, int top, int right, int bottom);
