/*
 * Offers the setters that fill the style's private data and the QStyle overrides that read it. Qt
 * calls the overrides; drawControl() is the way into the private helpers, which receive the item
 * option and share one painter. The drawing methods are const and leave the stored data alone, so
 * a popup can be repainted at any time from the same values. Setting a value triggers no repaint
 * or new layout.
 */
#pragma once

// Proxy style that paints QGMMenu popups in flat skin colours with optional
// check images. Created with no base style, so the application style draws
// whatever this style leaves alone.

#include <QColor>
#include <QImage>
#include <QProxyStyle>

class QStyleOptionMenuItem;

class QGMMenuStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // QProxyStyle takes ownership of a base style passed here.
    explicit QGMMenuStyle(QStyle *baseStyle = nullptr);
    ~QGMMenuStyle() override;

    // Reported as PM_MenuPanelWidth, so it affects the menu's layout, unlike the colours, which
    // matter to painting alone.
    void setPanelWidth(int width);
    int panelWidth() const;
    void setFrameColor(const QColor &color);
    void setEmptyAreaColor(const QColor &color);
    void setItemBackgroundColor(const QColor &color);
    void setItemTextColor(const QColor &color);
    void setSelectedBackgroundColor(const QColor &color);
    void setSelectedTextColor(const QColor &color);
    void setDisabledBackgroundColor(const QColor &color);
    void setDisabledTextColor(const QColor &color);
    void setSeparatorColor(const QColor &color);
    // A null image brings back the painted dot.
    void setRadioImage(const QImage &image);
    void setCheckImages(const QImage &checked, const QImage &unchecked);
    QColor frameColor() const;
    QColor itemBackgroundColor() const;
    QColor selectedBackgroundColor() const;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

    // Per-channel mix: second * (100 - percent) / 100 + percent * first / 100, alpha of first.
    static QColor mixColors(const QColor &first, const QColor &second, int percent);

private:
    // Calls the helpers below and restores the painter after them; they rely on that, so a new
    // caller must save and restore around them itself.
    void drawMenuItem(const QStyleOptionMenuItem *item, QPainter *painter, const QWidget *widget) const;
    void drawSeparator(const QStyleOptionMenuItem *item, QPainter *painter) const;
    void drawCheckIndicator(const QStyleOptionMenuItem *item, QPainter *painter, const QWidget *widget) const;
    // checkColumn must be the same value here and in drawItemText(), or icon and label drift
    // apart.
    void drawItemIcon(const QStyleOptionMenuItem *item, QPainter *painter, const QWidget *widget,
                      int checkColumn) const;
    void drawItemText(const QStyleOptionMenuItem *item, QPainter *painter, const QWidget *widget,
                      int checkColumn) const;
    void drawSubMenuArrow(const QStyleOptionMenuItem *item, QPainter *painter, const QWidget *widget) const;

    struct Private;
    Private *d;
};
