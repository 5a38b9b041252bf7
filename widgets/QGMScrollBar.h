#pragma once

// Thin flat scroll bar. At rest only a rounded slider on the groove shows; with
// the cursor over the bar (or always, when the record says so) a rounded groove,
// arrow areas with triangles and a state-coloured slider appear.

#include <QColor>
#include <QImage>
#include <QProxyStyle>
#include <QScrollBar>

struct QGMScrollBarStyleRecord
{
    QColor grooveColor{240, 240, 240};
    QColor hoverGrooveColor{149, 149, 153};
    QImage arrowImage; // optional four-frame strip: normal, hover, pressed, disabled
    int extent = 11;
    bool alwaysExpanded = false;
    QColor arrowAreaColor{240, 240, 240};
    QColor arrowColor{111, 115, 123};
    QColor arrowHoverColor{89, 90, 93};
    QColor arrowPressedColor{124, 125, 128};
    QColor arrowDisabledColor{240, 240, 240};
    bool arrowOutline = true;
    QColor sliderColor{96, 96, 96};
    QColor sliderPressedColor{96, 96, 96};
    QColor sliderHoverColor{96, 96, 96};
    int sliderMargin = 0;
    int cornerRadius = -1; // below 0: half the bar's thickness
};

class QGMScrollBarStyle : public QProxyStyle
{
    Q_OBJECT
public:
    enum ArrowDirection { ArrowLeft, ArrowRight, ArrowUp, ArrowDown };

    explicit QGMScrollBarStyle(QStyle *baseStyle = nullptr);
    ~QGMScrollBarStyle() override;

    void setStyleRecord(const QGMScrollBarStyleRecord &record);
    QGMScrollBarStyleRecord styleRecord() const;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;

    static QImage triangleImage(int w, int h, const QColor &color, bool outline, ArrowDirection direction);

private:
    void drawScrollBar(const QStyleOptionSlider *option, QPainter *painter, const QWidget *widget) const;
    void drawArrow(const QStyleOptionSlider *option, QPainter *painter, const QWidget *widget, bool addLine,
                   QStyle::State state) const;

    QGMScrollBarStyleRecord m_record;
};

class QGMScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    explicit QGMScrollBar(QWidget *parent = nullptr);
    // With an orientation the thickness is fixed at 10 px.
    QGMScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);
    ~QGMScrollBar() override;

    void setStyleRecord(const QGMScrollBarStyleRecord &record);
    QGMScrollBarStyle *scrollBarStyle() const;

private:
    void setUp();

    QGMScrollBarStyle *m_style = nullptr;
};
