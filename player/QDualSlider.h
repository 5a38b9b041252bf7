#pragma once

// Trim slider of the preview control bar and the media player dialog: a
// groove, a selection between an in and an out handle, and a separate
// progress handle for the play position. Positions go in as percentages and
// come out as fractions of the usable width U = width - 2 x margin; a slider
// too narrow for its handles (U <= 0) hands out 0.

#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

class QGMBaseButton;

// Image button used for the three handles; reports drags with the press offset.
class QSliderButton : public QPushButton
{
    Q_OBJECT
public:
    explicit QSliderButton(QWidget *parent = nullptr);
    ~QSliderButton() override;

    bool setImage(const QString &path);
    // The same from an image in memory (tests and generated skins).
    bool setImageData(const QImage &image);
    int drawState() const { return m_state; }
    void setDrawState(int state);

signals:
    void mouseMove(QMouseEvent *event, int pressX);
    void mouseMoveY(QMouseEvent *event, int pressY);
    void mouseDown(QMouseEvent *event, int pressX);
    void mouseDownY(QMouseEvent *event, int pressY);
    void mouseUp(QMouseEvent *event, int pressX);
    void mouseUpY(QMouseEvent *event, int pressY);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QImage *m_image = nullptr; // owned; four frames side by side
    int m_state = 0;
    int m_pressX = 0;
    int m_pressY = 0;
};

class QDualSlider : public QWidget
{
    Q_OBJECT
public:
    explicit QDualSlider(QWidget *parent = nullptr);
    ~QDualSlider() override;

    void setBottomImage(const QString &path);
    void setTopImage(const QString &path);
    void setStartButtonImage(const QString &path, int rowOffset = 0);
    void setEndButtonImage(const QString &path);
    void setProgressButtonImage(const QString &path, int y);
    // In-memory forms of the image setters; a null image acts as a missing file.
    void setBottomImage(const QImage &image);
    void setTopImage(const QImage &image);
    void setStartButtonImage(const QImage &image, int rowOffset = 0);
    void setEndButtonImage(const QImage &image);
    void setProgressButtonImage(const QImage &image, int y);

    void setRangePainting(bool on);
    void setCapWidth(int width);
    virtual void setStartPos(float percent);
    virtual void setEndPos(float percent);
    void setRange(float inPercent, float outPercent);
    void setProgressPos(float percent, bool emitValue);
    float startRatio() const;
    float endRatio() const;
    float progressRatio() const;
    void setStartTip(const QString &text);
    void setEndTip(const QString &text);

    int usableWidth() const { return width() - 2 * m_margin; }
    float startPosition() const { return m_inPos; }
    float endPosition() const { return m_outPos; }
    float progressPosition() const { return m_progressPos; }
    float value() const { return m_value; }
    QSliderButton *startButton() const { return m_inHandle; }
    QSliderButton *endButton() const { return m_outHandle; }
    QSliderButton *progressButton() const { return m_progressHandle; }

signals:
    void sendProgressValue(double fraction);
    void sendEndProgressValue(double fraction);
    void sendPlayProValue(double fraction);
    void emitPreviousFrame();
    void emitNextFrame();
    void emitMousePress();
    void emitmouseRelease();

public slots:
    virtual void btnMouseMove(QMouseEvent *event, int pressX);
    virtual void btnEndMouseMove(QMouseEvent *event, int pressX);
    virtual void btnProMouseMove(QMouseEvent *event, int pressX);
    virtual void btnMousePress(QMouseEvent *event, int pressX);
    void btnMouseRelease(QMouseEvent *event, int pressX);
    void setValue(float value);
    void setShowValue(bool show);
    void setShowValue();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

    // The recorder's trim slider shares these.
    float fraction(float position) const;
    QSliderButton *makeHandle(const QImage &image);
    void clickOrDragGroove(int globalX, bool dragging);
    void showTip(QSliderButton *handle, const QString &text);

    QPixmap *m_inImage = nullptr;
    QPixmap *m_outImage = nullptr;
    QPixmap *m_progressImage = nullptr;
    QPixmap *m_groove = nullptr;
    QPixmap *m_selection = nullptr;
    int m_grooveWidth = 0;
    int m_grooveHeight = 0;
    QSliderButton *m_inHandle = nullptr;
    QSliderButton *m_outHandle = nullptr;
    QSliderButton *m_progressHandle = nullptr;
    float m_inPos = 0;
    float m_outPos = 0;
    float m_progressPos = 0;
    qint64 m_minimum = 0;
    qint64 m_maximum = 100;
    float m_value = 0;
    int m_handleRow = 0;
    int m_margin = 0;
    int m_leftOffset = 0;
    int m_rightOffset = 0;
    int m_progressWidth = 0;
    int m_progressRow = 0;
    bool m_rangePainting = false;
    int m_capWidth = 5;
    bool m_showValue = false;
    bool m_hovered = false;
};

// Mark In, Mark Out and Add beside the trim slider.
class QTrimControlWgt : public QWidget
{
    Q_OBJECT
public:
    explicit QTrimControlWgt(QWidget *parent = nullptr);

    QGMBaseButton *markInButton() const { return m_markIn; }
    QGMBaseButton *markOutButton() const { return m_markOut; }
    QGMBaseButton *addButton() const { return m_add; }

signals:
    void emitTrimStart();
    void emitTrimEnd();
    void emitTrimAdd();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutButtons();

    QGMBaseButton *m_markIn = nullptr;
    QGMBaseButton *m_markOut = nullptr;
    QGMBaseButton *m_add = nullptr;
};
