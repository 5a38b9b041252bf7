/*
 * Holds the effect settings next to the state of one click, which the mouse handlers write and
 * painting reads. The setters take a repaint flag that is false by default, so a batch of changes
 * shows up with the last call that passes true. Click state moves from pressed to released to
 * idle, and the two flags are not set together.
 */
#pragma once

// Live preview of the mouse page: the cursor effects drawn on a sample background, with clicks made on the
// preview animated (a ring or a turning picture that grows and fades out within a second of the release).

#include "widgets/QGMWidget.h"

#include <QColor>
#include <QImage>

class QTimer;

class QCursorPreviewWidget : public QGMWidget
{
    Q_OBJECT
public:
    explicit QCursorPreviewWidget(QWidget *parent = nullptr);
    ~QCursorPreviewWidget() override;

    void setShowCursor(bool on, bool repaint = false);
    void setHighlightOn(bool on, bool repaint = false);
    void setLeftClickOn(bool on, bool repaint = false);
    void setRightClickOn(bool on, bool repaint = false);
    void setHighlightColorMode(bool colorMode, bool repaint = false);
    void setLeftClickColorMode(bool colorMode, bool repaint = false);
    void setRightClickColorMode(bool colorMode, bool repaint = false);
    void setHighlightColor(const QColor &color, bool repaint = false);
    void setLeftClickColor(const QColor &color, bool repaint = false);
    void setRightClickColor(const QColor &color, bool repaint = false);
    void setEffectSize(int size, bool repaint = false);
    void setEffectOpacity(int opacity, bool repaint = false);
    void setHighlightPicture(int index, bool repaint = false);
    void setLeftClickPicture(int index, bool repaint = false);
    void setRightClickPicture(int index, bool repaint = false);
    void reset();

    // True from an accepted press until the fade has ended or the effect of that button is
    // switched off.
    bool isAnimating() const;
    bool isShowCursor() const { return m_showCursor; }
    bool isHighlightOn() const { return m_highlightOn; }
    bool isLeftClickOn() const { return m_leftOn; }
    bool isRightClickOn() const { return m_rightOn; }
    int effectSize() const { return m_size; }
    int effectOpacity() const { return m_opacity; }
    QColor highlightColor() const { return m_highlightColor; }

public slots:
    void OnUpdateMouse();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void drawClick(QPainter &painter, const QPointF &centre, bool colorMode, const QImage &picture,
                   const QColor &color);
    void stopClickAnimation();

    bool m_showCursor = true;
    bool m_highlightOn = false;
    bool m_leftOn = false;
    bool m_rightOn = false;
    bool m_highlightColorMode = true;
    bool m_leftColorMode = true;
    bool m_rightColorMode = true;
    // Loaded by picture index; a null image means that nothing is drawn for that effect in picture
    // mode.
    QImage m_highlightPicture;
    QImage m_leftPicture;
    QImage m_rightPicture;
    QColor m_highlightColor{252, 202, 0};
    QColor m_leftColor{217, 37, 43};
    QColor m_rightColor{55, 136, 228};
    // Scales the highlight but not the click effects; 500 is its natural size.
    int m_size = 500;
    // Applies to the highlight alone, 255 being opaque. Clicks have their own fade.
    int m_opacity = 255;
    bool m_pressed = false;
    // Keeps its value after the animation, so it has to be read together with m_pressed and
    // m_released.
    int m_lastButton = 0; // 1 left, 2 right
    // Both times are in microseconds, with -1 for not set.
    qint64 m_pressTime = -1;
    qint64 m_releaseTime = -1;
    bool m_released = false;
    // A child of the widget, which deletes it. It runs during a click animation.
    QTimer *m_timer;
    QImage m_background;
};

// "%1.png" with index + 1 in the highlight or click picture folder of the recorder's resources.
QString cursorEffectPicturePath(bool highlight, int index);
