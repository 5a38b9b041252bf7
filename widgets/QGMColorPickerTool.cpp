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

void QGMColorPickerTool::startPick()
{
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
    m_hasColor = false;
    m_veilAlpha = 1;
    m_sampleTimer.start(50, this);
    m_picking = true;
    emit emitStartPick(true);
}

void QGMColorPickerTool::stopPick()
{
    if (m_picking) {
        emit emitStartPick(false);
        m_picking = false;
    }
    m_sampleTimer.stop();
    m_hasColor = false;
    m_veilAlpha = 0;
    repaint();
    hide();
}

void QGMColorPickerTool::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        stopPick();
    } else if (event->button() == Qt::LeftButton) {
        stopPick();
        emit emitPickColor(colorAt(event->globalPos().x(), event->globalPos().y()));
    }
}

void QGMColorPickerTool::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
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
    m_pickedColor = colorAt(m_lastCursorPos.x(), m_lastCursorPos.y());
    update();
}

void QGMColorPickerTool::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255, m_veilAlpha));
    if (!m_hasColor)
        return;
    const QPoint pos = mapFromGlobal(m_lastCursorPos);
    drawColorInfo(&painter, m_pickedColor, pos.x(), pos.y());
    drawMagnifier(&painter, pos.x(), pos.y());
}

QColor QGMColorPickerTool::colorAt(int x, int y)
{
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
    auto unveil = [a](int v) { return ((v - a) * 255 + (255 - a) / 2) / (255 - a); };
    return QColor(unveil(sample.red()), unveil(sample.green()), unveil(sample.blue()), 255);
}

QPixmap QGMColorPickerTool::grabZoomSource(int x, int y, int w, int h)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QPixmap();
    const qreal r = qApp->devicePixelRatio();
    QPixmap pixmap = screen->grabWindow(0, int(x - w / r / 2), int(y - h / r / 2), int(w / r), int(h / r));
    if (pixmap.isNull())
        return pixmap;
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
    const QRect inner(x + OffsetX + RingWidth, y + OffsetY + RingWidth, MagnifierWidth - 2 * RingWidth,
                      MagnifierHeight);
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(Qt::black);
    const int outer = BlackRing + WhiteRing;
    painter->fillRect(inner.adjusted(-outer, -outer, outer, outer),
                      palette().color(QPalette::Active, QPalette::Highlight));
    painter->fillRect(inner.adjusted(-WhiteRing, -WhiteRing, WhiteRing, WhiteRing),
                      palette().color(QPalette::Disabled, QPalette::Highlight));
    const QPixmap source = grabZoomSource(m_lastCursorPos.x(), m_lastCursorPos.y(), inner.width() / Zoom,
                                          inner.height() / Zoom);
    if (!source.isNull()) {
        QRect target(0, 0, source.width() * Zoom, source.height() * Zoom);
        target.moveCenter(inner.center());
        painter->drawPixmap(target, source);
    }
    painter->restore();
    return inner.adjusted(-RingWidth, -RingWidth, RingWidth, RingWidth);
}

void QGMColorPickerTool::drawColorInfo(QPainter *painter, const QColor &color, int x, int y)
{
    const QRect panel(x + OffsetX, y + OffsetY + 2 * RingWidth + MagnifierHeight, MagnifierWidth, PanelHeight);
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Clear);
    painter->fillRect(panel, Qt::transparent);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->fillRect(panel, palette().color(QPalette::Active, QPalette::Window));
    const QRect swatch(QPoint(panel.left() + 4, panel.top() + 4),
                       QPoint(panel.left() + PanelHeight - 1 - 4, panel.bottom() - 4));
    painter->fillRect(swatch, color);
    const QRect textRect(QPoint(swatch.right() + 5, panel.top()), QPoint(panel.right(), panel.bottom()));
    painter->setPen(palette().color(QPalette::Active, QPalette::Text));
    painter->drawText(textRect, TextFlags,
                      QString("RGB:%1,%2,%3").arg(color.red()).arg(color.green()).arg(color.blue()));
    painter->restore();
}
