#pragma once

// Frameless top-level windows that move when their inside is dragged and resize from their edges and
// corners while keeping the aspect ratio of the geometry they had at the press. Positions are global.

#include "widgets/QGMWidget.h"

#include <QPoint>
#include <QRect>

class QMoveStretchWidget : public QGMWidget
{
    Q_OBJECT
public:
    enum HitZone {
        TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3,
        LeftEdge = 4, TopEdge = 5, RightEdge = 6, BottomEdge = 7,
        Inside = -1, NoPress = 0xFFFF
    };

    explicit QMoveStretchWidget(QWidget *parent = nullptr);
    ~QMoveStretchWidget() override;

    void setMovable(bool on) { m_movable = on; }
    bool isMovable() const { return m_movable; }
    void setStretchable(bool on) { m_stretchable = on; }
    bool isStretchable() const { return m_stretchable; }
    int hitZone() const { return m_hitZone; }
    bool isPressed() const { return m_pressed; }

    // The zone of a global point in a geometry as a press sees it (4-px bands), and the cursor shape a
    // hovering pointer gets (3-px bands).
    static int zoneAt(const QRect &geometry, const QPoint &point);
    static Qt::CursorShape cursorAt(const QRect &geometry, const QPoint &point);
    // The geometry after dragging zone from pressPos to point, the aspect of pressGeometry kept.
    static QRect stretchedGeometry(const QRect &pressGeometry, const QPoint &pressPos, int zone, QPoint point);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_movable = true;
    bool m_stretchable = true;
    bool m_pressed = false;
    QPoint m_pressGlobalPos;
    QRect m_pressGeometry;
    int m_hitZone = NoPress;
};
