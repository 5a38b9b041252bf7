/*
 * Shows one player in two panes of equal width and keeps a crop overlay lying over the right one.
 * Sizes flow from openMedia and updateDrawLayout into fitVideoWindows, which gives both panes
 * their picture shape; the right pane then reports its new video rectangle by signal, and passes
 * its mouse events on in the same way. As the overlay is placed in global coordinates, the widget
 * filters the events of its top-level window to move and raise it. The last class lays out the
 * play bar in one row.
 */
#include "QGMCropPlayerWidget.h"

#include "QGMCropBorderFrame.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

QGMCropVideoWindow::QGMCropVideoWindow(QWidget *parent) : QBaseVideoWindow(parent)
{
    // Without tracking, moves would arrive only while a button is held, and listeners could not
    // follow a hovering cursor.
    setMouseTracking(true);
}

void QGMCropVideoWindow::setVideoAspect(const QSize &aspect)
{
    setVideoSize(aspect.width(), aspect.height());
    emit emitVideoWidgetRectChange(renderRect());
}

void QGMCropVideoWindow::mousePressEvent(QMouseEvent *event)
{
    // Listeners get the live event, which is gone once the handler returns, so the connection has
    // to be direct, not queued.
    emit emitMousePressEvent(event);
}

void QGMCropVideoWindow::mouseMoveEvent(QMouseEvent *event)
{
    emit emitMouseMoveEvent(event);
}

void QGMCropVideoWindow::mouseReleaseEvent(QMouseEvent *event)
{
    emit emitMouseReleaseEvent(event);
}

QGMCropPlayerWidget::QGMCropPlayerWidget(QWidget *parent) : QBasePlayWidget(parent)
{
    m_rightPane = new QGMCropVideoWindow(this);
    replaceVideoWindow(true, m_rightPane, false);
    m_rightPane->show();
    m_overlay = new QGMCropBorderFrame(this);
    m_overlay->setHatched(true);
    m_overlay->setBackdrop(m_rightPane);
    m_overlay->hide();
}

QGMCropPlayerWidget::~QGMCropPlayerWidget()
{
    watchWindow(nullptr);
    delete m_overlay;
    m_overlay = nullptr;
}

QBaseVideoWindow *QGMCropPlayerWidget::leftPane() const
{
    return qobject_cast<QBaseVideoWindow *>(m_videoWindow);
}

void QGMCropPlayerWidget::setHandleImage(const QString &path)
{
    m_overlay->setHandleImage(path);
}

// False means no player or no video, and m_openSize then keeps its earlier value. On success
// m_openSize must be set before fitVideoWindows, which shapes the left pane by it.
bool QGMCropPlayerWidget::openMedia(const QString &path, int width, int height)
{
    openFile(path, width, height);
    if (!m_player || vlPlayerHasVideo(m_player) == 0)
        return false;
    // Without both sides the engine opens at the coded size, and so does the left pane.
    if (width > 0 && height > 0)
        m_openSize = QSize(width, height);
    else
        m_openSize = QSize(vlPlayerCodedWidth(m_player), vlPlayerCodedHeight(m_player));
    setCtrlVolume(100);
    volumeValueChange(100);
    fitVideoWindows();
    return true;
}

void QGMCropPlayerWidget::previewResolutionChange(QSize aspect)
{
    if (aspect == m_previewAspect)
        return;
    m_previewAspect = aspect;
    fitVideoWindows();
}

// The display size wins over the coded size if both its sides are at least 1: a display size of 0
// x 0 with a coded size of 1920 x 1080 shows 1920 x 1080.
void QGMCropPlayerWidget::fitVideoWindows()
{
    if (!m_player || !m_rightPane)
        return;
    const QSize display(vlPlayerDisplayWidth(m_player), vlPlayerDisplayHeight(m_player));
    const QSize coded(vlPlayerCodedWidth(m_player), vlPlayerCodedHeight(m_player));
    auto usable = [](const QSize &s) { return s.width() >= 1 && s.height() >= 1; };
    const QSize shown = usable(display) ? display : coded;
    // The pane's surface draws the whole picture in its own shape: the video rectangle, which all crop
    // coordinates refer to, must have that shape too, whatever preset the crop follows.
    m_rightPane->setVideoAspect(shown);
    if (QBaseVideoWindow *left = leftPane())
        left->setVideoSize(usable(m_openSize) ? m_openSize.width() : shown.width(),
                           usable(m_openSize) ? m_openSize.height() : shown.height());
}

void QGMCropPlayerWidget::updateDrawLayout()
{
    // The base lays out while the panes are still being made.
    if (!m_rightPane || !m_overlay)
        return;
    // There are 4 px at both sides and 4 px between the panes: 812 px give panes of 400 px at x =
    // 4 and x = 408. placeOverlay repeats this sum, so the two must change together.
    const int a = (width() - 12) / 2;
    if (QWidget *left = videoWindow())
        left->setGeometry(4, 4, a, height() - 4);
    m_rightPane->setGeometry(a + 8, 4, a, height() - 4);
    m_overlay->resize(a, height() - 4);
    fitVideoWindows();
    placeOverlay();
}

void QGMCropPlayerWidget::placeOverlay()
{
    if (!m_overlay)
        return;
    m_overlay->move(mapToGlobal(QPoint(0, 0)) + QPoint((width() - 12) / 2 + 8, 4));
}

void QGMCropPlayerWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(24, 24, 24));
}

void QGMCropPlayerWidget::showEvent(QShowEvent *event)
{
    QBasePlayWidget::showEvent(event);
    // window() depends on the parents at the time, so it is looked up on showing; a repeated show
    // in the same window returns early from watchWindow.
    watchWindow(window());
    placeOverlay();
    if (m_overlay) {
        m_overlay->show();
        m_overlay->raise();
    }
}

// Moves the filter from the old top-level window and its QWindow to the new ones. When this widget
// is itself the window, nothing is watched.
void QGMCropPlayerWidget::watchWindow(QWidget *window)
{
    if (window == m_watchedWindow)
        return;
    if (m_watchedWindow) {
        m_watchedWindow->removeEventFilter(this);
        if (m_watchedWindow->windowHandle())
            m_watchedWindow->windowHandle()->removeEventFilter(this);
    }
    m_watchedWindow = window;
    if (window && window != this) {
        window->installEventFilter(this);
        if (window->windowHandle())
            window->windowHandle()->installEventFilter(this);
    } else {
        m_watchedWindow = nullptr;
    }
}

bool QGMCropPlayerWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The overlay is a window of its own: the window manager raises the dialog over it on a click or when it
    // is activated (or maps the dialog after it), and moving the dialog leaves it behind.
    if (m_overlay && m_watchedWindow) {
        const bool onWindow = watched == m_watchedWindow || watched == m_watchedWindow->windowHandle();
        if (onWindow && (event->type() == QEvent::WindowActivate || event->type() == QEvent::MouseButtonPress
                         || event->type() == QEvent::Expose) && m_overlay->isVisible())
            m_overlay->raise();
        if (watched == m_watchedWindow && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            placeOverlay();
    }
    return QBasePlayWidget::eventFilter(watched, event);
}

void QGMCropPlayerWidget::hideEvent(QHideEvent *event)
{
    // A separate window does not vanish with the pane it covers, so it is hidden by hand.
    if (m_overlay)
        m_overlay->hide();
    QBasePlayWidget::hideEvent(event);
}

QGMCropPlayControl::QGMCropPlayControl(QWidget *parent) : QGMSSPlayControl(parent)
{
    setObjectName(QStringLiteral("QGMCropPlayControl"));
}

void QGMCropPlayControl::resizeEvent(QResizeEvent *event)
{
    QBasePlayControl::resizeEvent(event);
    auto place = [this](QWidget *w, int x) {
        w->move(x, (height() - w->height()) / 2);
        return x + w->width();
    };
    int x = place(m_btnBack, 16);
    // The returned edge is dropped here, so pause and play share one place.
    place(m_btnPause, x + 20);
    x = place(m_btnPlay, x + 20);
    x = place(m_btnFast, x + 20);
    x = place(m_btnStop, x + 20);
    x = place(m_playTimeLabel, x + 25);
    place(m_timeLabel, width() - 16 - m_timeLabel->width());
    // 20 px stay free on each side of the slider: a gap of 500 gives a width of 460, and one of 30
    // gives 0 instead of a negative width.
    const int gap = m_timeLabel->x() - x;
    m_videoProSlider->resize(std::max(0, gap - 40), m_videoProSlider->height());
    place(m_videoProSlider, x + 20);
}

void QGMCropPlayControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QColor(24, 24, 24));
    p.drawLine(10, height() - 1, width() - 11, height() - 1);
}
