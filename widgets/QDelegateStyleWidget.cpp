/*
 * A proxy style that replaces the drawing of push buttons with pictures cut from one strip.
 * drawControl() catches the push-button element once a strip is set and passes it to drawButton(),
 * which paints the frame and then the label; other elements, and buttons without a strip, go to
 * the base style. The drawing steps are virtual, so a subclass can replace one and keep the rest.
 */
#include "widgets/QDelegateStyleWidget.h"

#include "widgets/QBaseDrawWidget.h"

#include <QPainter>
#include <QStyleOptionButton>

QDelegateStyleWidget::QDelegateStyleWidget(QStyle *baseStyle)
    : QProxyStyle(baseStyle)
{
}

QDelegateStyleWidget::~QDelegateStyleWidget() = default;

void QDelegateStyleWidget::setStateImage(const QImage &strip)
{
    m_strip = strip;
}

QImage QDelegateStyleWidget::stateImage() const
{
    return m_strip;
}

void QDelegateStyleWidget::setNinePatch(bool ninePatch)
{
    m_ninePatch = ninePatch;
}

bool QDelegateStyleWidget::ninePatch() const
{
    return m_ninePatch;
}

void QDelegateStyleWidget::setButtonRect(const QRect &rect)
{
    m_buttonRect = rect;
}

QRect QDelegateStyleWidget::buttonRect() const
{
    return m_buttonRect;
}

void QDelegateStyleWidget::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                       const QWidget *widget) const
{
    if (element == QStyle::CE_PushButton && !m_strip.isNull()) {
        drawButton(option, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void QDelegateStyleWidget::drawButton(const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    // The cast also yields null for a null option, so the steps below run only with a real button
    // option.
    if (!qstyleoption_cast<const QStyleOptionButton *>(option))
        return;
    drawButtonFrame(option, painter, widget);
    drawButtonLabel(option, painter, widget);
}

// The order of the tests decides when several flags are set: a button both hovered and sunken gets
// frame 1, not 2.
int QDelegateStyleWidget::frameIndexForState(QStyle::State state)
{
    if (state & QStyle::State_MouseOver)
        return 1;
    if (state & QStyle::State_Sunken)
        return 2;
    if (!(state & QStyle::State_Enabled))
        return 3;
    return 0;
}

void QDelegateStyleWidget::drawButtonFrame(const QStyleOption *option, QPainter *painter, const QWidget *) const
{
    // Checked again because this method is public and can be called without going through
    // drawButton().
    if (!option || !painter || m_strip.isNull())
        return;
    // A strip 100 pixels wide has frames of 25, and the hover frame covers x 25 to 49. A strip
    // narrower than 4 pixels gives 0 and nothing is painted.
    const int quarter = m_strip.width() / 4;
    if (quarter <= 0)
        return;
    const int index = frameIndexForState(option->state);
    const QImage frame = m_strip.copy(index * quarter, 0, quarter, m_strip.height());
    painter->save();
    drawImageNinePatch(painter, option->rect, &frame, m_ninePatch);
    painter->restore();
}

// Draws no text by default; a subclass can override it to add a label on top of the frame.
void QDelegateStyleWidget::drawButtonLabel(const QStyleOption *, QPainter *, const QWidget *) const
{
}
