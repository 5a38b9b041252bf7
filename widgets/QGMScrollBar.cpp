/*
 * Paints a flat scroll bar through a proxy style and supplies the widget that owns one such style.
 * Colours, margins and the optional arrow strip sit in a record that the style keeps and reads
 * while painting. A request to draw the bar enters at drawComplexControl, goes on to drawScrollBar
 * and, once the bar is expanded, to drawArrow for its two ends. The sub-control rectangles are
 * asked of the style, not computed here, so hit testing and painting agree on where the parts lie.
 */
#include "widgets/QGMScrollBar.h"

#include <QPainter>
#include <QPolygonF>
#include <QStyleOptionSlider>

// QProxyStyle takes ownership of a base style given here; with null it falls back on the
// application's style.
QGMScrollBarStyle::QGMScrollBarStyle(QStyle *baseStyle)
    : QProxyStyle(baseStyle)
{
}

QGMScrollBarStyle::~QGMScrollBarStyle() = default;

void QGMScrollBarStyle::setStyleRecord(const QGMScrollBarStyleRecord &record)
{
    // The record is read during painting, so new values show when the bar is next repainted.
    m_record = record;
}

QGMScrollBarStyleRecord QGMScrollBarStyle::styleRecord() const
{
    return m_record;
}

int QGMScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (metric == PM_ScrollBarExtent)
        return m_record.extent;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void QGMScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                           QPainter *painter, const QWidget *widget) const
{
    if (control == CC_ScrollBar) {
        // The type check is what makes the static_cast valid. A scroll bar option of another type
        // draws nothing and is not passed to the base style.
        if (option->type == QStyleOption::SO_Slider)
            drawScrollBar(static_cast<const QStyleOptionSlider *>(option), painter, widget);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QImage QGMScrollBarStyle::triangleImage(int w, int h, const QColor &color, bool outline, ArrowDirection direction)
{
    // A QImage with a zero side is null and cannot be painted on, hence the minimum of one pixel.
    QImage image(qMax(w, 1), qMax(h, 1), QImage::Format_ARGB32);
    QPainter p(&image);
    // A new QImage holds uninitialised pixels, so they are cleared before anything is blended over
    // them.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(image.rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (outline) {
        p.setPen(QPen(color, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(0, 0), QPoint(w - 1, h - 1)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    QPolygonF poly;
    // The triangle fills about the middle half of the image along its direction and the full size
    // across it. A 12 by 12 down arrow has its base from (0, 3.5) to (12, 3.5) and its tip at (6,
    // 9).
    switch (direction) {
    case ArrowLeft:
        poly << QPointF(0.75 * w - 0.5, 0) << QPointF(0.25 * w - 0.5, 0.5 * h) << QPointF(0.75 * w, h);
        break;
    case ArrowRight:
        poly << QPointF(0.25 * w + 0.5, 0) << QPointF(0.75 * w, 0.5 * h) << QPointF(0.25 * w + 0.5, h);
        break;
    case ArrowDown:
        poly << QPointF(0, 0.25 * h + 0.5) << QPointF(0.5 * w, 0.75 * h) << QPointF(w, 0.25 * h + 0.5);
        break;
    case ArrowUp:
        poly << QPointF(0, 0.75 * h) << QPointF(0.5 * w, 0.25 * h - 0.5) << QPointF(w, int(0.75 * h));
        break;
    }
    p.drawPolygon(poly, Qt::OddEvenFill);
    return image;
}

// The slider rectangle inset across the bar's thickness; a margin that would
// swallow the whole thickness is ignored.
static QRect insetAcross(const QRect &rect, int margin, bool horizontal)
{
    // With a thickness of 11, a margin of 5 leaves a slider 1 px thick, while 6 would need 12 px
    // and is reset to 0.
    const int thickness = horizontal ? rect.height() : rect.width();
    if (2 * margin > thickness)
        margin = 0;
    return horizontal ? rect.adjusted(0, margin, 0, -margin) : rect.adjusted(margin, 0, -margin, 0);
}

void QGMScrollBarStyle::drawScrollBar(const QStyleOptionSlider *option, QPainter *painter,
                                      const QWidget *widget) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);

    const bool noRange = option->maximum == option->minimum;
    State state = option->state;
    if (widget && widget->testAttribute(Qt::WA_UnderMouse) && widget->isActiveWindow())
        state |= State_MouseOver;
    if (noRange)
        state &= ~State_Enabled;
    const bool horizontal = state & State_Horizontal;
    // The half is an integer division: a bar 11 px thick gets a radius of 5.
    const qreal radius = m_record.cornerRadius >= 0
        ? m_record.cornerRadius
        : (horizontal ? option->rect.height() / 2 : option->rect.width() / 2);

    // Going through proxy() lets a style wrapped around this one have its say on the geometry.
    const QRect addLine = proxy()->subControlRect(CC_ScrollBar, option, SC_ScrollBarAddLine, widget);
    const QRect subLine = proxy()->subControlRect(CC_ScrollBar, option, SC_ScrollBarSubLine, widget);
    const QRect groove = proxy()->subControlRect(CC_ScrollBar, option, SC_ScrollBarGroove, widget);
    painter->fillRect(addLine, m_record.arrowAreaColor);
    painter->fillRect(subLine, m_record.arrowAreaColor);
    painter->fillRect(groove, m_record.grooveColor);
    // With nothing to scroll, the bar ends as plain filled areas, without slider or arrows, even
    // when alwaysExpanded is set.
    if (noRange) {
        painter->restore();
        return;
    }

    const QRect slider = insetAcross(proxy()->subControlRect(CC_ScrollBar, option, SC_ScrollBarSlider, widget),
                                     m_record.sliderMargin, horizontal);
    painter->setPen(Qt::NoPen);
    const bool expanded = (state & State_MouseOver) || m_record.alwaysExpanded;
    if (!expanded) {
        painter->setBrush(m_record.sliderColor);
        painter->drawRoundedRect(slider, radius, radius, Qt::AbsoluteSize);
        painter->restore();
        return;
    }

    // Painted over the flat groove, so the resting groove colour still shows in the corners
    // outside the rounding. The slider must come after it to stay visible.
    painter->setBrush(m_record.hoverGrooveColor);
    painter->drawRoundedRect(groove, radius, radius, Qt::AbsoluteSize);
    if (option->subControls & SC_ScrollBarAddLine)
        drawArrow(option, painter, widget, true, state);
    if (option->subControls & SC_ScrollBarSubLine)
        drawArrow(option, painter, widget, false, state);
    if (option->subControls & SC_ScrollBarSlider) {
        QColor color = m_record.sliderColor;
        // The slider changes colour only when it is itself the active part; hovering over an arrow
        // or the groove expands the bar but keeps the normal colour. Pressed wins over hover.
        if ((state & State_Enabled) && (option->activeSubControls & SC_ScrollBarSlider)) {
            if (state & State_Sunken)
                color = m_record.sliderPressedColor;
            else if (state & State_MouseOver)
                color = m_record.sliderHoverColor;
        }
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        painter->drawRoundedRect(slider, radius, radius, Qt::AbsoluteSize);
    }
    painter->restore();
}

// Takes the state from drawScrollBar instead of reading option->state, because the hover flag may
// have been added there. The state picks both the triangle's colour and, through index, the
// matching frame of the strip.
void QGMScrollBarStyle::drawArrow(const QStyleOptionSlider *option, QPainter *painter, const QWidget *widget,
                                  bool addLine, QStyle::State state) const
{
    const SubControl control = addLine ? SC_ScrollBarAddLine : SC_ScrollBarSubLine;
    const QRect rect = proxy()->subControlRect(CC_ScrollBar, option, control, widget);
    painter->fillRect(rect, m_record.arrowAreaColor);

    QColor color = m_record.arrowColor;
    int index = 0;
    if (!(state & State_Enabled)) {
        color = m_record.arrowDisabledColor;
        index = 3;
    } else if (option->activeSubControls & control) {
        if (state & State_Sunken) {
            color = m_record.arrowPressedColor;
            index = 2;
        } else if (state & State_MouseOver) {
            color = m_record.arrowHoverColor;
            index = 1;
        }
    }
    // The outline belongs to the generated triangle; an arrow strip is drawn without it.
    const bool outline = (index == 1 || index == 2) && m_record.arrowOutline;
    const bool horizontal = state & State_Horizontal;

    if (m_record.arrowImage.isNull()) {
        const ArrowDirection direction = addLine ? (horizontal ? ArrowRight : ArrowDown)
                                                 : (horizontal ? ArrowLeft : ArrowUp);
        painter->drawImage(rect.topLeft(), triangleImage(rect.width(), rect.height(), color, outline, direction));
        return;
    }
    // The strip is drawn for the up or left arrow; the add-line arrow uses it turned round.
    const QImage strip = addLine ? m_record.arrowImage.transformed(QTransform().rotate(180))
                                 : m_record.arrowImage;
    const int frameWidth = strip.width() / 4;
    // Turning the strip also reverses the frame order.
    const int frame = addLine ? 3 - index : index;
    // For a strip 44 px wide, each frame is 11 px. A hovered add-line arrow has index 1, so it
    // takes frame 2 of the turned strip, starting at x = 22. The frame is scaled to fill the
    // arrow's rectangle.
    painter->drawImage(rect, strip, QRect(frame * frameWidth, 0, frameWidth, strip.height()));
}

QGMScrollBar::QGMScrollBar(QWidget *parent)
    : QScrollBar(parent)
{
    setUp();
}

QGMScrollBar::QGMScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{
    // Equal minimum and maximum pin the thickness, whatever extent the style reports.
    if (orientation == Qt::Horizontal) {
        setMinimumHeight(10);
        setMaximumHeight(10);
    } else {
        setMinimumWidth(10);
        setMaximumWidth(10);
    }
    setUp();
}

// Both constructors must call this: the other methods use m_style without a null check.
void QGMScrollBar::setUp()
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Each bar gets a style of its own, so changing one bar's record leaves the others alone.
    m_style = new QGMScrollBarStyle(nullptr);
    setStyle(m_style);
}

QGMScrollBar::~QGMScrollBar()
{
    // QWidget::setStyle does not take ownership, so the bar frees the style itself.
    delete m_style;
}

void QGMScrollBar::setStyleRecord(const QGMScrollBarStyleRecord &record)
{
    m_style->setStyleRecord(record);
}

QGMScrollBarStyle *QGMScrollBar::scrollBarStyle() const
{
    return m_style;
}
