/*
 * Keeps one frame width and one frame colour, which the drawing and layout overrides read each
 * time Qt asks, so both follow a change together.
 */
#pragma once

// Proxy style of the skinned combo boxes: the popup becomes a plain list with a
// solid frame, placed over the combo box.

#include <QColor>
#include <QProxyStyle>

class QGMComboboxStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // QProxyStyle takes ownership of the base style; with null it uses the application's default
    // style.
    explicit QGMComboboxStyle(QStyle *baseStyle = nullptr);

    // Stores the values only. No repaint or new layout is requested, so a popup already on screen
    // shows them when it is next laid out and painted.
    void setFrame(int width, const QColor &color);
    int frameWidth() const { return m_frameWidth; }
    QColor frameColor() const { return m_frameColor; }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sc,
                         const QWidget *widget) const override;

private:
    // Frame of a style on which setFrame() was not called: one pixel wide, grey.
    QColor m_frameColor{130, 135, 144};
    int m_frameWidth = 1;
};
