#pragma once

#include "widgets/QGMWidget.h"

#include <QImage>

class QTLPlayControl;

// The cut button riding on the play head line over the tracks: a four-frame
// strip (normal, hover, pressed, nothing to split), or a translucent green
// placeholder without image. It only draws; the cut editor handles the mouse.
// Coordinates are the overlay's (its parent).
class QTLCutBtnDrawWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QTLCutBtnDrawWgt(QWidget *parent);

    void setImage(const QString &path);
    void setPlayControl(QTLPlayControl *control);
    void setHoverState(int state);
    int hoverState() const { return m_hoverState; }
    void setCanSplit(bool on);
    bool canSplit() const { return m_canSplit; }
    void setPosition(int x, int y);
    QRect buttonRect() const { return QRect(m_x, m_y, m_frameWidth, m_frameHeight); }
    // x centred on the play head line, y kept inside the widget.
    void updatePosition();
    // The play head's content x (rounded scale conversion).
    int playHeadX() const;

public slots:
    void playTimeRefresh() { update(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    int m_x = 0;
    int m_y = 0;
    int m_frameWidth = 20;
    int m_frameHeight = 40;
    int m_hoverState = 0;
    QTLPlayControl *m_playControl = nullptr;
    bool m_canSplit = false;
};
