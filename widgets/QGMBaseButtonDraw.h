#pragma once

// Drawing mix-in of the skinned buttons: a four-frame state strip (normal,
// hover, pressed, disabled; frame width = strip width / 4), an optional icon,
// a state-coloured text and a count badge. The served button's event overrides
// call the handle* functions first, then the Qt handler.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QVariant>

class QAbstractButton;
class QEvent;
class QFocusEvent;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QTimerEvent;

class QGMBaseButtonDraw
{
public:
    enum State { StateNormal = 0, StateHover = 1, StatePressed = 2, StateDisabled = 3 };

    explicit QGMBaseButtonDraw(QAbstractButton *button);
    virtual ~QGMBaseButtonDraw();

    virtual void setUserData(const QVariant &data);
    virtual QVariant userData() const;
    virtual void focusInHook(QFocusEvent *event);
    virtual void focusOutHook(QFocusEvent *event);
    virtual void drawStateImage(QPainter *painter);
    virtual void drawText(QPainter *painter);
    virtual void drawExtra(QPainter *painter);
    virtual void drawIcon(QPainter *painter);
    virtual void drawOverlay(QPainter *painter);
    virtual void drawCountBadge(QPainter *painter);

    bool setStateImageFile(const QString &file, int ninePatch);
    bool setStateImage(const QImage &image, int ninePatch);
    bool setIconImageFile(const QString &file);
    bool setIconImage(const QImage &image);
    void setIconMultiState(bool multiState);
    void setIconRect(int left, int top, int right, int bottom);
    QRect iconRect() const;
    void setTextRect(int left, int top, int right, int bottom);
    QRect textRect() const;
    void setTextFlags(int flags);
    void setTextColor(const QColor &color);
    void setTextColors(const QColor &normal, const QColor &hover, const QColor &pressed, const QColor &disabled);
    QColor currentTextColor() const;
    void setState(int state);
    int state() const;
    void setButtonTag(int tag);
    int buttonTag() const;
    void setResultCode(int code);
    int resultCode() const;
    void setArrowCursorOnEnter(bool on);
    bool arrowCursorOnEnter() const;
    int pressOffsetX() const;
    int pressOffsetY() const;
    bool hasStateImage() const;
    bool isPressed() const;
    int itemCount() const;
    void increaseItemCount();
    void paintButton(QPaintEvent *event);

    // Attention blink: every period the button switches between its normal and its hover face. The served
    // button passes its timer events to handleBlinkTimer.
    void startBlink(int periodMs);
    void stopBlink();
    bool isBlinking() const;
    bool blinkPhase() const;
    bool handleBlinkTimer(QTimerEvent *event);

    bool handleMousePress(QMouseEvent *event);
    bool handleMouseRelease(QMouseEvent *event);
    void handleEnter(QEvent *event);
    void handleLeave(QEvent *event);
    void handleChange(QEvent *event);

private:
    struct Private;
    Private *d;
    void changeState(int state);

    QGMBaseButtonDraw(const QGMBaseButtonDraw &) = delete;
    QGMBaseButtonDraw &operator=(const QGMBaseButtonDraw &) = delete;
};
