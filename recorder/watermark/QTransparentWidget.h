#pragma once

// The click-through shade over the whole desktop: 20 % black with one cleared rectangle, the recording
// area, that shows through undimmed. It never takes mouse input (Qt::WindowTransparentForInput gives the X
// window an empty input shape), so clicks reach the windows below. GUI thread.

#include <QRect>
#include <QWidget>

class QTransparentWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QTransparentWidget(QWidget *parent = nullptr);
    ~QTransparentWidget() override;

    // Repaints only when the rectangle changed.
    void setAreaRect(const QRect &rect);
    QRect areaRect() const { return m_clearRect; }

public slots:
    void clearRectChange(QRect rect);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect m_clearRect = QRect(0, 0, 0, 0);
};
