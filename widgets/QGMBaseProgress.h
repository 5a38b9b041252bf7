#pragma once

// Image-drawn progress bar (horizontal, vertical with the minimum at the
// bottom, or a ring) and its draggable form. Both paint a groove image, a fill
// image and, for the slider, a handle button, and fall back to palette colours
// (groove Window, fill Highlight) when an image is missing. A range of zero
// width or a control of zero length draws and reports the neutral value: an
// empty bar with the handle at the start.

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

class QGMBaseButton;

class QGMBaseProgress : public QWidget
{
    Q_OBJECT
public:
    enum Orientation { HorizontalBar = 1, VerticalBar = 2, Ring = 3 };

    explicit QGMBaseProgress(QWidget *parent = nullptr);
    ~QGMBaseProgress() override;

    double value() const;
    double minimum() const;
    double maximum() const;
    void setOrientation(int orientation);
    int orientation() const;
    bool setBackgroundImageFile(const QString &path);
    bool setFillImageFile(const QString &path);
    void setFormat(const QString &format);
    void clearFormat();
    QString format() const;
    void setDecimals(int decimals);
    void setTextAlignment(int flags);
    void setRoundedEnds(bool rounded);
    void setCornerRadius(int radius);
    void setMargins(int start, int end);
    int startMargin() const;
    int endMargin() const;

    // The value's place in the range, 0 for a range of zero width.
    double fraction(double value) const;
    virtual QString valueText(double value) const;

signals:
    void valueChanged(double value);

public slots:
    void setRange(double minimum, double maximum);
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    void setValue(double value);
    void setValue(int value);
    void UpdateTime();

protected:
    void paintEvent(QPaintEvent *event) override;

    virtual void drawGroove(QPainter *painter);
    virtual void drawGrooveImage(QPainter *painter, int radius);
    virtual void drawFillImage(QPainter *painter, const QImage *image, int radius);
    virtual void drawFill(QPainter *painter);
    virtual void drawText(QPainter *painter);
    virtual void parseFormat();
    virtual void drawRingGroove(QPainter *painter, const QRectF &outer);
    virtual void drawRingValue(QPainter *painter, const QRectF &outer, double value, double spanDegrees);
    virtual void ringInnerRect(double diameter, QRectF &inner, double &innerDiameter);
    virtual void drawRingHole(QPainter *painter, const QRectF &hole);

    int length() const;
    QRect grooveRect() const;
    int cornerRadius();
    void drawThreeSlice(QPainter *painter, const QImage *image, const QRect &target, bool proportional, int cap);
    QImage makeFillImage(int radius) const;

private:
    struct Private;
    Private *d;
};

class QGMBaseSlider : public QGMBaseProgress
{
    Q_OBJECT
public:
    explicit QGMBaseSlider(QWidget *parent = nullptr);
    ~QGMBaseSlider() override;

    bool createHandleButton(const QString &imagePath);
    QGMBaseButton *handleButton() const;
    void setMargins(int start, int end);

    int usableLength() const;
    bool hitTest(int x, int y) const;
    int offsetForPosition(int x, int y) const;
    QPoint valueToPoint() const;

signals:
    void sendProgressValue(double fraction);
    void sendActiveValue(double value);
    void sendPressEvent(QMouseEvent *event);
    void sendReleseEvent(QMouseEvent *event);

public slots:
    void setValue(double value);
    void setValue(int value);
    void btnMouseMove(QMouseEvent *event, int pressX);
    void btnMouseDown(QMouseEvent *event, int pressX);
    void btnMouseRelease(QMouseEvent *event, int pressX);

protected:
    virtual void placeHandle();
    virtual void stepDown();
    virtual void stepUp();

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void moveToPosition(int x, int y);

    struct SliderPrivate;
    SliderPrivate *s;
};
