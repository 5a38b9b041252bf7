#pragma once

// Proxy style that paints push buttons inside item views from a four-frame
// state strip (normal, hover, pressed, disabled). The owning QGMStyleButton
// fills the strip and the nine-patch flag before each paint.

#include <QImage>
#include <QProxyStyle>
#include <QRect>

class QStyleOption;

class QDelegateStyleWidget : public QProxyStyle
{
    Q_OBJECT
public:
    explicit QDelegateStyleWidget(QStyle *baseStyle = nullptr);
    ~QDelegateStyleWidget() override;

    void setStateImage(const QImage &strip);
    QImage stateImage() const;
    void setNinePatch(bool ninePatch);
    bool ninePatch() const;
    void setButtonRect(const QRect &rect);
    QRect buttonRect() const;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;

    virtual void drawButton(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
    virtual void drawButtonFrame(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
    virtual void drawButtonLabel(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;

    // Strip frame for a style state: hover wins over pressed, pressed over disabled.
    static int frameIndexForState(QStyle::State state);

private:
    QImage m_strip;
    bool m_ninePatch = false;
    QRect m_buttonRect;
};
