#pragma once

// Image-framed spin boxes with optional skinned step buttons (see QGMStepButtons).

#include "widgets/QGMStepBox.h"

#include <QDoubleSpinBox>
#include <QSpinBox>

class QGMSpinBox : public QGMStepBox<QSpinBox, QGMSpinBox>
{
    Q_OBJECT
public:
    explicit QGMSpinBox(QWidget *parent = nullptr);
    ~QGMSpinBox() override;

    // On success the platform frame becomes transparent.
    bool setBackgroundImageFile(const QString &file);
    int repeatTimerId() const { return m_steps.repeatTimer; }

signals:
    void emitStartEditing();

public slots:
    void pressBtn();
    void releseBtn();
};

class QGMDoubleSpinBox : public QGMStepBox<QDoubleSpinBox, QGMDoubleSpinBox>
{
    Q_OBJECT
public:
    explicit QGMDoubleSpinBox(QWidget *parent = nullptr);
    ~QGMDoubleSpinBox() override;

    // On success the platform frame becomes transparent.
    bool setBackgroundImageFile(const QString &file);
    int repeatTimerId() const { return m_steps.repeatTimer; }

signals:
    void emitStartEditing();

public slots:
    void pressBtn();
    void releseBtn();
};

class QGMDoubleSpinBoxEx : public QGMDoubleSpinBox
{
    Q_OBJECT
public:
    explicit QGMDoubleSpinBoxEx(QWidget *parent = nullptr) : QGMDoubleSpinBox(parent) {}
};

void setSpinBoxTextMargins(QAbstractSpinBox *box, int left, int top, int right, int bottom);
