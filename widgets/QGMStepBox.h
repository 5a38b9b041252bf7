#pragma once

// The part the image-drawn spin boxes and the date-time edit share: the
// rect-image face, the wheel rule, the repeat timer of the step buttons and
// their layout. Box is the Qt spin box class; Owner, the class built on it,
// declares the emitStartEditing() signal and the pressBtn()/releseBtn() slots
// (templates cannot carry signals or slots).

#include "widgets/QGMBaseRectImageDraw.h"
#include "widgets/QGMStepButtons.h"

#include <QFocusEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimerEvent>
#include <QWheelEvent>

template <class Box, class Owner>
class QGMStepBox : public Box, public QGMBaseRectImageDraw
{
public:
    explicit QGMStepBox(QWidget *parent)
        : Box(parent)
        , QGMBaseRectImageDraw(this)
    {
        this->setAcceptDrops(false);
        this->setAttribute(Qt::WA_MacShowFocusRect, false);
    }

    QGMStepButtons &stepButtons() { return m_steps; }

protected:
    // On success the platform frame under the type selector becomes transparent.
    bool setTransparentBackground(const QString &file, const QString &selector)
    {
        if (!QGMBaseRectImageDraw::setBackgroundImageFile(file))
            return false;
        this->setStyleSheet(selector + QStringLiteral(" {background-color:transparent;border:none}"));
        return true;
    }

    void pressStep(QObject *sender) { m_steps.press(this, sender); }
    void releaseStep() { m_steps.release(this); }

    void timerEvent(QTimerEvent *event) override
    {
        Box::timerEvent(event);
        const int step = m_steps.tick(event->timerId());
        if (step > 0)
            this->stepUp();
        else if (step < 0)
            this->stepDown();
    }

    void wheelEvent(QWheelEvent *event) override
    {
        if (swallowsWheel())
            return;
        Box::wheelEvent(event);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        Box::focusInEvent(event);
        emit static_cast<Owner *>(this)->emitStartEditing();
    }

    void paintEvent(QPaintEvent *event) override
    {
        paintControl(event);
        if (!m_steps.upButton)
            Box::paintEvent(event);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        Box::resizeEvent(event);
        m_steps.layout(this);
    }

    void showEvent(QShowEvent *event) override
    {
        Box::showEvent(event);
        m_steps.layout(this);
    }

    QGMStepButtons m_steps;
};
