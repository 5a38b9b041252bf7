/*
 * Samples the screen under the cursor and paints the result as a magnifier and a colour panel.
 * startPick sets the mode's geometry and veil and starts a 50 ms timer; each tick stores the
 * cursor position, may sample a colour through colorAt and asks for a repaint. paintEvent then
 * draws from that stored state, with a fresh screen grab for the magnified view. m_veilAlpha ties
 * painting to sampling: colorAt removes the same veil that paintEvent lays down. stopPick ends the
 * cycle and hides the window.
 */
#include "widgets/QGMColorPickerTool.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

QGMColorPickerTool::QGMColorPickerTool(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_MouseTracking);
    // The palette serves as colour storage for the drawing code: Window and Text colour the label
    // panel, Link the cross-hair, Active Highlight the outer ring and Disabled Highlight the inner
    // one.
    QPalette pal = palette();
    pal.setColor(QPalette::Active, QPalette::Window, QColor(0, 0, 0, 180));
    pal.setColor(QPalette::Active, QPalette::Text, Qt::white);
    pal.setColor(QPalette::Active, QPalette::Link, QColor(0, 0, 255, 150));
    pal.setColor(QPalette::Active, QPalette::Highlight, Qt::black);
    pal.setColor(QPalette::Disabled, QPalette::Highlight, Qt::white);
    setPalette(pal);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    QFont f = font();
    f.setFamily("Tahoma");
    f.setPixelSize(12);
    setFont(f);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(0, 0, screen->size().width(), screen->size().height());
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
                   | Qt::FramelessWindowHint | Qt::Tool);
}

QGMColorPickerTool::~QGMColorPickerTool() = default;

bool QGMColorPickerTool::isPicking() const { return m_picking; }
QColor QGMColorPickerTool::pickedColor() const { return m_pickedColor; }

void QGMColorPickerTool::setAreaMode(bool on)
{
    // Qt hides a visible widget when its window flags change, so choose the mode before startPick,
    // which shows the window.
    m_areaMode = on;
    // The pointer belongs to the window below: clicks pass through the magnifier.
    setWindowFlag(Qt::WindowTransparentForInput, on);
}

void QGMColorPickerTool::setLabelTextFunc(LabelTextFunc func, void *data)
{
    m_labelFunc = func;
    m_labelData = data;
}

void QGMColorPickerTool::setCursorOffset(int dx, int dy)
{
    m_offset = QPoint(dx, dy);
    if (m_areaMode && m_picking)
        placeAreaWindow();
}

// These setters clamp instead of refusing a value. A running area-mode window takes its new size
// at the next timer tick.
void QGMColorPickerTool::setMagnifierWidth(int width) { m_width = qMax(1, width); }
void QGMColorPickerTool::setMagnifiedHeight(int height) { m_magnifiedHeight = qMax(1, height); }
void QGMColorPickerTool::setLabelHeight(int height) { m_labelHeight = qMax(0, height); }

void QGMColorPickerTool::setBorderWidths(int outer, int inner)
{
    m_blackRing = qMax(0, outer);
    m_whiteRing = qMax(0, inner);
}

// The lower bound of 1 matters because drawMagnifier divides by the zoom.
void QGMColorPickerTool::setZoom(int factor) { m_zoom = qMax(1, factor); }

QSize QGMColorPickerTool::areaWindowSize() const
{
    // With the defaults this is 126 wide and 80 + 2 * 3 + 25 = 111 high.
    return QSize(m_width, m_magnifiedHeight + 2 * ringWidth() + m_labelHeight);
}

void QGMColorPickerTool::placeAreaWindow()
{
    if (size() != areaWindowSize())
        resize(areaWindowSize());
    move(m_lastCursorPos + m_offset);
}

void QGMColorPickerTool::moveToPoint(int x, int y, bool repaint)
{
    m_lastCursorPos = QPoint(x, y);
    if (m_areaMode && m_picking)
        placeAreaWindow();
    if (repaint)
        update();
}

void QGMColorPickerTool::startPick()
{
    if (m_areaMode) {
        setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
        m_lastCursorPos = QCursor::pos();
        m_pickedColor = QColor(255, 255, 255, 0);
        // The magnifier shows at once: the user starts drawing where the pointer is.
        m_hasColor = true;
        // Without a veil colorAt returns the sample unchanged.
        m_veilAlpha = 0;
        m_picking = true;
        // Size and position are set before show(), so the window does not appear at its former
        // place first.
        placeAreaWindow();
        show();
        raise();
        m_sampleTimer.start(50, this);
        emit emitStartPick(true);
        return;
    }
    setCursor(Qt::CrossCursor);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen)
        setGeometry(screen->geometry());
    else if (QGuiApplication::primaryScreen())
        setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    showFullScreen();
    show();
    m_pickedColor = QColor(255, 255, 255, 0);
    // Nothing but the veil is drawn until the first tick has sampled a colour.
    m_hasColor = false;
    // Alpha 1 is almost invisible yet not fully transparent. On Windows, clicks fall through the
    // fully transparent pixels of such a window, and the pick would be lost.
    m_veilAlpha = 1;
    m_sampleTimer.start(50, this);
    m_picking = true;
    emit emitStartPick(true);
}

void QGMColorPickerTool::stopPick()
{
    if (m_picking) {
        // The signal goes out while isPicking() is still true, and a second stopPick emits
        // nothing.
        emit emitStartPick(false);
        m_picking = false;
    }
    m_sampleTimer.stop();
    m_hasColor = false;
    m_veilAlpha = 0;
    // repaint() draws at once, where update() would wait for the event loop and the window would
    // be hidden before that.
    repaint();
    hide();
}

void QGMColorPickerTool::mousePressEvent(QMouseEvent *event)
{
    if (m_areaMode) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::RightButton) {
        stopPick();
    } else if (event->button() == Qt::LeftButton) {
        // stopPick comes first because it sets the veil to 0 and hides the window, so colorAt has
        // no veil to subtract. Listeners therefore get emitStartPick(false) before the colour.
        stopPick();
        emit emitPickColor(colorAt(event->globalPos().x(), event->globalPos().y()));
    }
}

void QGMColorPickerTool::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && !m_areaMode)
        stopPick();
    else
        event->ignore();
}

void QGMColorPickerTool::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_sampleTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_lastCursorPos = QCursor::pos();
    m_hasColor = true;
    // Area mode skips this grab when neither swatch nor colour text is wanted; the magnifier makes
    // its own grab while painting.
    if (!m_areaMode || m_showColorSwatch || m_showColorText)
        m_pickedColor = colorAt(m_lastCursorPos.x(), m_lastCursorPos.y());
    if (m_areaMode)
        placeAreaWindow();
    update();
}

void QGMColorPickerTool::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_areaMode) {
        // Source mode overwrites the old pixels with transparency. Under SourceOver a transparent
        // fill would change nothing.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        painter.fillRect(rect(), QColor(255, 255, 255, m_veilAlpha));
    }
    if (!m_hasColor)
        return;
    // The area-mode window sits at the cursor plus the offset; the full-screen one maps the cursor in.
    const QPoint pos = m_areaMode ? -m_offset : mapFromGlobal(m_lastCursorPos);
    // Both drawing methods add the offset themselves. In area mode with the offset (0, 20), pos is
    // (0, -20), and adding the offset gives the window's corner (0, 0).
    drawColorInfo(&painter, m_pickedColor, pos.x(), pos.y());
    drawMagnifier(&painter, pos.x(), pos.y());
}

QColor QGMColorPickerTool::colorAt(int x, int y)
{
    // Each failure below returns this white with alpha 0, while a real sample has alpha 255, so
    // the alpha tells them apart.
    QColor color(255, 255, 255, 0);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return color;
    const QPixmap grab = screen->grabWindow(0, x, y, 2, 2);
    if (grab.isNull())
        return color;
    const QImage image = grab.toImage();
    if (image.isNull())
        return color;
    const QColor sample = image.pixelColor(0, 0);
    if (!sample.isValid())
        return color;
    // The tool lays a white veil of alpha a over the screen; undo its blend.
    const int a = m_veilAlpha;
    // Solves shown = (v * (255 - a) + 255 * a) / 255 for v, with rounding. For a = 1 a shown 101
    // becomes (100 * 255 + 127) / 254 = 100. The tool sets a to 0 or 1, so the divisor is not
    // zero.
    auto unveil = [a](int v) { return ((v - a) * 255 + (255 - a) / 2) / (255 - a); };
    return QColor(unveil(sample.red()), unveil(sample.green()), unveil(sample.blue()), 255);
}

QPixmap QGMColorPickerTool::grabZoomSource(int x, int y, int w, int h)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QPixmap();
    // w and h count device pixels, but grabWindow takes device-independent ones. With r = 2, x =
    // 500 and w = 30 it grabs 15 units from 492, which yield about 30 pixels around the cursor.
    const qreal r = qApp->devicePixelRatio();
    QPixmap pixmap = screen->grabWindow(0, int(x - w / r / 2), int(y - h / r / 2), int(w / r), int(h / r));
    if (pixmap.isNull())
        return pixmap;
    // The cross-hair goes into the small grab, so it is enlarged together with the pixels it
    // marks.
    QPainter p(&pixmap);
    p.setPen(palette().color(QPalette::Active, QPalette::Link));
    const int pw = pixmap.width();
    const int ph = pixmap.height();
    p.drawLine(0, (ph + 1) / 2, pw, (ph + 1) / 2);
    p.drawLine((pw + 1) / 2, 0, (pw + 1) / 2, ph);
    return pixmap;
}

QRect QGMColorPickerTool::drawMagnifier(QPainter *painter, int x, int y)
{
    const int ring = ringWidth();
    const QRect inner(x + m_offset.x() + ring, y + m_offset.y() + ring, m_width - 2 * ring, m_magnifiedHeight);
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(Qt::black);
    if (m_drawFrame) {
        // The rings are nested fills: the outer colour covers the whole frame, the inner colour a
        // smaller rectangle, and the picture goes on top.
        painter->fillRect(inner.adjusted(-ring, -ring, ring, ring),
                          palette().color(QPalette::Active, QPalette::Highlight));
        painter->fillRect(inner.adjusted(-m_whiteRing, -m_whiteRing, m_whiteRing, m_whiteRing),
                          palette().color(QPalette::Disabled, QPalette::Highlight));
    }
    // The grab is the view divided by the zoom: with the defaults 120 x 80 at zoom 4 needs 30 x 20
    // pixels.
    const QPixmap source = grabZoomSource(m_lastCursorPos.x(), m_lastCursorPos.y(), inner.width() / m_zoom,
                                          inner.height() / m_zoom);
    if (!source.isNull()) {
        QRect target(0, 0, source.width() * m_zoom, source.height() * m_zoom);
        // Integer division can leave the enlarged picture smaller than the view, so it is centred.
        // The clip keeps a larger one off the rings.
        target.moveCenter(inner.center());
        painter->setClipRect(inner);
        painter->drawPixmap(target, source);
    }
    painter->restore();
    return inner.adjusted(-ring, -ring, ring, ring);
}

void QGMColorPickerTool::drawColorInfo(QPainter *painter, const QColor &color, int x, int y)
{
    if (m_labelHeight <= 0)
        return;
    const QRect panel(x + m_offset.x(), y + m_offset.y() + 2 * ringWidth() + m_magnifiedHeight, m_width,
                      m_labelHeight);
    painter->save();
    // The panel colour is half transparent. Clearing first stops it from blending with the veil
    // already painted there.
    painter->setCompositionMode(QPainter::CompositionMode_Clear);
    painter->fillRect(panel, Qt::transparent);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->fillRect(panel, palette().color(QPalette::Active, QPalette::Window));
    QRect textRect = panel;
    if (m_showColorSwatch) {
        // A square with a 4 pixel margin: at label height 25 it runs from 4 to 20 both ways, 17
        // pixels, and the text starts at 25.
        const QRect swatch(QPoint(panel.left() + 4, panel.top() + 4),
                           QPoint(panel.left() + m_labelHeight - 1 - 4, panel.bottom() - 4));
        painter->fillRect(swatch, color);
        textRect = QRect(QPoint(swatch.right() + 5, panel.top()), QPoint(panel.right(), panel.bottom()));
    }
    QString text;
    // A label function replaces the RGB text, even when colour text is switched off.
    if (m_labelFunc)
        text = m_labelFunc(m_labelData);
    else if (m_showColorText)
        text = QString("RGB:%1,%2,%3").arg(color.red()).arg(color.green()).arg(color.blue());
    painter->setPen(palette().color(QPalette::Active, QPalette::Text));
    painter->drawText(textRect, m_labelFlags, text);
    painter->restore();
}
