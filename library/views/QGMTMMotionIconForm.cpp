/*
 * Shows a small click-through window at the pointer and paints an image, a frame and an optional
 * count badge in it. One flag and one guarded pointer at file scope serve the whole process:
 * instance() creates the window on demand while the flag is set, and destroyIcon() clears both. A
 * timer re-centres the window from construction until stopFollow(), and startFollow() restarts it.
 * setIconImage() and setCount() store what paintEvent() draws and request a repaint.
 */
#include "library/views/QGMTMMotionIconForm.h"

#include "effects/StartupTables.h"

#include "widgets/QGMHelpers.h"

#include <QCursor>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

bool g_iconEnabled = false;
// Guarded: whoever parents the window may delete it before destroyIcon runs.
QPointer<QGMTMMotionIconForm> g_icon;

} // namespace

QGMTMMotionIconForm::QGMTMMotionIconForm(QWidget *parent) : QGMDialog(parent)
{
    setWindowFlags(Qt::Tool | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowClickThrough(this);
    m_followTimer = new QTimer(this);
    connect(m_followTimer, &QTimer::timeout, this, &QGMTMMotionIconForm::onTimeout);
    m_followTimer->start(10);
}

QGMTMMotionIconForm::~QGMTMMotionIconForm()
{
    delete m_followTimer;
}

void QGMTMMotionIconForm::setIconEnabled(bool enabled)
{
    g_iconEnabled = enabled;
}

bool QGMTMMotionIconForm::isIconEnabled()
{
    return g_iconEnabled;
}

QGMTMMotionIconForm *QGMTMMotionIconForm::instance(QWidget *parent)
{
    if (!g_iconEnabled)
        return nullptr;
    // An existing window keeps its first parent. The argument counts when a window has to be made,
    // which includes the case where the old parent deleted the last one.
    if (!g_icon)
        g_icon = new QGMTMMotionIconForm(parent);
    return g_icon;
}

void QGMTMMotionIconForm::destroyIcon()
{
    g_iconEnabled = false;
    delete g_icon.data();
    g_icon = nullptr;
}

bool QGMTMMotionIconForm::setIconImage(const QImage &image)
{
    if (image.isNull())
        return false;
    m_image = image;
    update();
    return true;
}

void QGMTMMotionIconForm::setCount(int count)
{
    m_count = count;
    update();
}

void QGMTMMotionIconForm::startFollow()
{
    m_followTimer->start(10);
    // Placed before show(), so that the window does not first appear at its previous position.
    centreOnPointer();
    if (g_iconEnabled) {
        show();
        // Some window managers map a tool window without the input shape; set it again once mapped.
        setWindowClickThrough(this);
    }
}

void QGMTMMotionIconForm::stopFollow()
{
    m_followTimer->stop();
    hide();
}

QString QGMTMMotionIconForm::badgeText(int count)
{
    if (count <= 1)
        return QString();
    if (count >= 99)
        return QStringLiteral("%1+").arg(99);
    return QStringLiteral("%1").arg(count);
}

void QGMTMMotionIconForm::onTimeout()
{
    if (g_icon)
        g_icon->centreOnPointer();
}

void QGMTMMotionIconForm::centreOnPointer()
{
    const QPoint p = QCursor::pos();
    move(p.x() - width() / 2, p.y() - height() / 2);
}

void QGMTMMotionIconForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect r = rect();
    // Source mode writes the background's own alpha into the window instead of blending it; the
    // image and frame that follow need normal blending again.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(r, g_dragIconLook.background.toColor());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!m_image.isNull())
        painter.drawImage(r, m_image);
    painter.setPen(QPen(g_dragIconLook.framePen.toColor(), 1));
    painter.setBrush(Qt::NoBrush);
    // A 1 px outline covers one pixel more than the rectangle's size: in a 60 by 60 window the
    // rectangle is 59 by 59 and the frame still reaches the last row and column.
    painter.drawRect(QRect(r.topLeft(), r.bottomRight() - QPoint(1, 1)));
    const QString badge = badgeText(m_count);
    if (badge.isEmpty())
        return;
    const QRect badge_ = badgeRect(r, badge);
    painter.fillRect(badge_, g_dragIconLook.badgeFill.toColor());
    painter.setFont(badgeFont());
    painter.setPen(g_dragIconLook.badgeText.toColor());
    painter.drawText(badge_.adjusted(0, 0, 0, -2), Qt::AlignCenter, badge);
}

QFont QGMTMMotionIconForm::badgeFont()
{
    return g_dragIconLook.badgeFont.toFont();
}

QRect QGMTMMotionIconForm::badgeRect(const QRect &window, const QString &text)
{
    // 14 px wide, grown to the left when the text needs more, so that "99+" is never cut to "9...".
    const int width = qMax(14, QFontMetrics(badgeFont()).horizontalAdvance(text) + 2);
    // right() is inclusive: for a window from 0 to 59 and a width of 14 the badge covers x 45 to
    // 58 and y 1 to 12, which leaves the frame's pixel free.
    return QRect(QPoint(window.right() - width, window.top() + 1), QPoint(window.right() - 1, window.top() + 12));
}
