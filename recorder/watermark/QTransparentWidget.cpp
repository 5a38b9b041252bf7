#include "recorder/watermark/QTransparentWidget.h"

#include "widgets/QBaseDrawWidget.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace {

QRect desktopRect()
{
    QRect desktop;
    for (QScreen *screen : QGuiApplication::screens())
        desktop |= screen->geometry();
    return desktop;
}

} // namespace

QTransparentWidget::QTransparentWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QTransparentWidget"));
    setWindowTitle(QStringLiteral("Form"));
    const QRect desktop = desktopRect();
    setGeometry(0, 0, desktop.width(), desktop.height());
    setWindowFlags(windowFlags() | Qt::Tool | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint |
                   Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowState(Qt::WindowFullScreen);
    setFocusPolicy(Qt::NoFocus);
    setWindowOpacity(1.0);
}

QTransparentWidget::~QTransparentWidget() = default;

void QTransparentWidget::setAreaRect(const QRect &rect)
{
    if (rect.topLeft() == m_clearRect.topLeft() && rect.size() == m_clearRect.size())
        return;
    m_clearRect = rect;
    repaint();
}

void QTransparentWidget::clearRectChange(QRect rect)
{
    m_clearRect = rect;
    repaint();
}

void QTransparentWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    // Without a compositing manager the dimming would come out as solid black over the whole desktop, the area
    // included: there the shade shows nothing (a pixel outside the window as its shape hides it).
    if (translucentWindowsNeedShape())
        setMask(QRegion(-2, -2, 1, 1));
    else if (!mask().isEmpty())
        clearMask();
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 51));
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(m_clearRect, Qt::transparent);
}
