#pragma once

// A frameless, translucent bubble window with an arrow on one of its edges, for pointing at a control: the
// arrow's tip is what gets placed (moveArrowTo). The bubble is a rounded rectangle in the bubble colour, or a
// nine-patch background image; one content widget fills it.

#include "widgets/QGMWidget.h"

#include <QColor>
#include <QImage>
#include <QPointer>

class QPainter;

class QGMToolTipsDialog : public QGMDialog
{
    Q_OBJECT
public:
    // Edges the arrow can stick out of.
    enum ArrowSide { ArrowLeft = 1, ArrowRight = 2, ArrowTop = 3, ArrowBottom = 4 };

    explicit QGMToolTipsDialog(QWidget *parent = nullptr);
    ~QGMToolTipsDialog() override;

    // A triangle pointing left, filled and outlined in the colour, on a transparent width x height image.
    static QImage makeArrowTriangle(const QColor &color, int width, int height);

    // The arrow as it points for side 1; the other sides rotate it. A null image keeps the arrow as it is.
    void setArrowImage(const QImage &image);
    void setArrowSide(int side);
    // The arrow's distance from the start of its edge.
    void setArrowOffset(int offset);
    // A missing file keeps the previous background.
    void setBubbleImage(const QString &path);
    void setContentWidget(QWidget *widget);
    void setContentMargins(int left, int top, int right, int bottom);
    // Moves the window so that the arrow's tip lies on the global point.
    void moveArrowTo(const QPoint &globalPoint);

    QPoint arrowPos() const;
    QPoint arrowTip() const;
    QRect bubbleRect() const;

    int arrowSide() const { return m_arrowSide; }
    int arrowOffset() const { return m_arrowOffset; }
    QColor bubbleColor() const { return m_bubbleColor; }
    QWidget *contentWidget() const { return m_content; }
    QGMWidget *arrowWidget() const { return m_arrow; }
    bool hasBubbleImage() const { return !m_background.isNull(); }

    void updateDrawLayout() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildArrow();
    void paintBubble(QPainter *painter);
    void updateShape();

    int m_marginLeft = 0, m_marginTop = 0, m_marginRight = 0, m_marginBottom = 0;
    QPointer<QWidget> m_content;
    int m_arrowSide = ArrowLeft;
    int m_arrowOffset = 39;
    QImage m_arrowImage;
    QImage m_turnedArrow;
    QColor m_bubbleColor = QColor(255, 140, 58);
    QGMWidget *m_arrow = nullptr;
    QImage m_background;
};
