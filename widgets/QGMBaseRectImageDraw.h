#pragma once

// Drawing mix-in of the input controls (line edits, spin boxes, combo boxes,
// text and date-time edits): a background image drawn as nine parts (whole, or
// one frame of a four-frame state strip), an optional second image (arrow or
// icon) and a display text with margins and state colours. Nothing is drawn
// through the mix-in without a background image.

#include <QColor>
#include <QMargins>
#include <QRect>
#include <QString>

class QEvent;
class QImage;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QWidget;

class QGMBaseRectImageDraw
{
public:
    enum State { StateNormal = 0, StateHover = 1, StatePressed = 2, StateDisabled = 3 };
    enum WheelMode { WheelToBase = 0, WheelIgnored = 1, WheelWhenFocused = 2 };

    explicit QGMBaseRectImageDraw(QWidget *control);
    virtual ~QGMBaseRectImageDraw();

    virtual bool controlHasFocus() const;
    virtual void drawBackground(QPainter *painter);
    virtual void drawSecondImage(QPainter *painter);
    virtual void drawControlText(QPainter *painter);

    bool setBackgroundImageFile(const QString &file);
    bool setSecondImageFile(const QString &file);
    bool setSecondImage(const QImage &image);
    void setSecondImageRect(int left, int top, int right, int bottom);
    QRect secondImageRect() const;
    void setBackgroundMultiState(bool multiState);
    bool backgroundMultiState() const;
    void setDisplayText(const QString &text);
    QString controlDisplayText() const;
    void setDisplayTextVisible(bool visible);
    void setDisplayTextFlags(int flags);
    int displayTextFlags() const;
    void setDrawTextMargins(int left, int top, int right, int bottom);
    void setDrawTextMargins(const QMargins &margins);
    QMargins drawTextMargins() const;
    void setStateColors(const QColor &normal, const QColor &hover, const QColor &pressed, const QColor &disabled);
    void setForcePressed(bool on);
    void setFocusPressed(bool on);
    void setWheelMode(int mode);
    int wheelMode() const;
    bool hasBackground() const;
    int state() const;
    void resetState();
    QColor currentTextColor();
    void paintControl(QPaintEvent *event);

    // 1: pressed now, 2: was already pressed, 0: not handled.
    int handleMousePress(QMouseEvent *event);
    void handleMouseRelease(QMouseEvent *event);
    void handleEnter(QEvent *event);
    void handleLeave(QEvent *event);
    void handleChange(QEvent *event);

    // True when a wheel event must stop at the control (wheel mode 1, or 2 without focus).
    bool swallowsWheel() const;

private:
    struct Private;
    Private *d;
    void changeState(int state);

    QGMBaseRectImageDraw(const QGMBaseRectImageDraw &) = delete;
    QGMBaseRectImageDraw &operator=(const QGMBaseRectImageDraw &) = delete;
};
