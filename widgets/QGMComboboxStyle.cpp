/*
 * Overrides the few style answers that shape a combo box popup and passes the rest to the base
 * style. The frame is made by two overrides that must agree: drawPrimitive() fills the whole
 * rectangle with the frame colour, and subElementRect() insets the contents by the frame width, so
 * that only the border stays visible once the contents are painted on top.
 */
#include "widgets/QGMComboboxStyle.h"

#include <QPainter>
#include <QStyleOption>

QGMComboboxStyle::QGMComboboxStyle(QStyle *baseStyle)
    : QProxyStyle(baseStyle)
{
}

void QGMComboboxStyle::setFrame(int width, const QColor &color)
{
    m_frameWidth = width;
    m_frameColor = color;
}

void QGMComboboxStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                     const QWidget *widget) const
{
    if (element == PE_Frame) {
        painter->save();
        painter->fillRect(option->rect, m_frameColor);
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QRect QGMComboboxStyle::subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const
{
    // A 100 x 50 frame with width 1 leaves 98 x 48 for the contents, starting at (1, 1).
    if (element == SE_FrameContents)
        return option->rect.adjusted(m_frameWidth, m_frameWidth, -m_frameWidth, -m_frameWidth);
    return QProxyStyle::subElementRect(element, option, widget);
}

int QGMComboboxStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ComboBoxFrameWidth:
        return 10;
    // Zero margins leave no gap around the entries.
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int QGMComboboxStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                QStyleHintReturn *returnData) const
{
    // Zero asks for the list-like popup instead of the menu-like one that some base styles choose.
    if (hint == SH_ComboBox_Popup)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QSize QGMComboboxStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                         const QWidget *widget) const
{
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

QRect QGMComboboxStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sc,
                                       const QWidget *widget) const
{
    // The popup gets the combo box's own size at its origin, in widget coordinates; without a
    // widget the size comes from the option.
    if (control == CC_ComboBox && sc == SC_ComboBoxListBoxPopup)
        return QRect(QPoint(0, 0), widget ? widget->size() : option->rect.size());
    return QProxyStyle::subControlRect(control, option, sc, widget);
}
