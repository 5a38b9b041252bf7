#pragma once

#include <QGraphicsOpacityEffect>
#include <QObject>
#include <QPointer>
#include <QVariant>

class QPropertyAnimation;
class QWidget;

// Fades one widget in or out through an opacity effect and hides it once it has faded out. The widget counts
// as shown only at full opacity: a fade-in ignores a shown widget, a fade-out a hidden one.
class QOpacityAnimation : public QObject
{
    Q_OBJECT
public:
    explicit QOpacityAnimation(QWidget *widget, QObject *parent = nullptr);
    ~QOpacityAnimation() override;

    void setDuration(int ms);
    void fadeIn();
    void fadeOut();
    // Shows (1) or hides (0; anything below 1 counts as 0) the widget at once, unless a fade is running, which
    // then decides the end state alone.
    void setOpacity(double value);

    int shown() const { return m_shown; }
    QGraphicsOpacityEffect *effect() const { return m_effect; }
    QPropertyAnimation *animation() const { return m_animation; }

public slots:
    void aniValueChanged(const QVariant &value);
    void aniFinished();

private:
    void setUpWidget(QWidget *widget);

    // The widget (and with it the effect) may go first.
    QPointer<QGraphicsOpacityEffect> m_effect;
    QPropertyAnimation *m_animation = nullptr;
    QPointer<QWidget> m_widget;
    int m_shown = 0;
};
