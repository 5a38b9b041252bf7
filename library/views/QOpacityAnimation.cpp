/*
 * Drives a graphics effect's opacity with a property animation and reduces each animated value to
 * a 0 or 1 state, which decides whether the widget is visible once the fade ends. setUpWidget must
 * have built the effect and the animation, which the constructor does for a non-null widget;
 * without them the fade, duration and opacity calls do nothing.
 */
#include "library/views/QOpacityAnimation.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

QOpacityAnimation::QOpacityAnimation(QWidget *widget, QObject *parent) : QObject(parent) { setUpWidget(widget); }

QOpacityAnimation::~QOpacityAnimation()
{
    // The effect belongs to the widget once installed.
    delete m_animation;
}

void QOpacityAnimation::setUpWidget(QWidget *widget)
{
    if (!widget)
        return;
    delete m_animation;
    m_animation = nullptr;
    // An installed effect is owned by the widget and goes with setGraphicsEffect(nullptr); an
    // effect that is not installed is deleted here, and the QPointer is null if the widget already
    // took it along.
    if (m_widget && m_widget->graphicsEffect() == m_effect)
        m_widget->setGraphicsEffect(nullptr); // deletes it
    else
        delete m_effect.data();
    m_effect = new QGraphicsOpacityEffect;
    m_animation = new QPropertyAnimation;
    connect(m_animation, &QPropertyAnimation::valueChanged, this, &QOpacityAnimation::aniValueChanged);
    connect(m_animation, &QPropertyAnimation::finished, this, &QOpacityAnimation::aniFinished);
    m_animation->setTargetObject(m_effect);
    m_animation->setPropertyName("opacity");
    m_widget = widget;
    m_effect->setOpacity(m_shown);
    widget->setGraphicsEffect(m_effect);
}

void QOpacityAnimation::setDuration(int ms)
{
    if (m_animation)
        m_animation->setDuration(ms);
}

void QOpacityAnimation::fadeIn()
{
    if (!m_animation || !m_effect || m_shown >= 1)
        return;
    m_animation->stop();
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->start();
}

void QOpacityAnimation::fadeOut()
{
    if (!m_animation || !m_effect || m_shown <= 0)
        return;
    m_animation->stop();
    m_animation->setStartValue(1.0);
    m_animation->setEndValue(0.0);
    m_animation->start();
}

void QOpacityAnimation::setOpacity(double value)
{
    if (!m_animation)
        return;
    m_shown = int(value);
    if (m_animation->state() == QAbstractAnimation::Running || !m_widget || !m_effect)
        return;
    m_widget->setVisible(m_shown != 0);
    m_effect->setOpacity(m_shown);
    m_widget->setGraphicsEffect(m_effect);
}

// Truncation makes 0.99 count as 0 and only 1.0 as 1, so during a fade-in the state stays 0 until
// the last step, and fadeOut is ignored until then.
void QOpacityAnimation::aniValueChanged(const QVariant &value) { m_shown = int(value.toDouble()); }

void QOpacityAnimation::aniFinished()
{
    if (m_widget)
        m_widget->setVisible(m_shown != 0);
}
