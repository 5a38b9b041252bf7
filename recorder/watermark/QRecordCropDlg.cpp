/*
 * Lays a frame over the screen that works in one of three modes: choosing an area, editing it, or
 * showing a moving dashed border around it. Select mode takes precedence over the dashed border,
 * and with both off the base class does the editing. A selection starts in setSelectMode, may wait
 * for a picture of the screen, then follows the pointer by proposing windows or dragging a
 * rectangle, and ends in a signal with the area or a cancellation. Painting, mouse handling and
 * paintedRegion all branch on the same two flags, so a change to one mode concerns all three.
 */
#include "recorder/watermark/QRecordCropDlg.h"

#include "recorder/capture/devices/CurrentScreen.h"
#include "recorder/watermark/WindowSearch.h"
#include "widgets/QBaseDrawWidget.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QTransform>

namespace {

// Timer intervals in milliseconds: the dashes advance twenty times a second and the blink changes
// ten times a second.
constexpr int kBorderTick = 50;
constexpr int kFlickTick = 100;
// Time for the windows that the main window uncovered as it hid to paint themselves again before the screen
// is taken for the backdrop.
constexpr int kBackdropDelay = 200;

} // namespace

QRecordCropDlg::QRecordCropDlg(QWidget *parent)
    : QVariableSizeWgt(parent), m_borderTimer(new QTimer(this)), m_flickTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("QRecordCropDlg"));
    resize(400, 300);
    setWindowFlags(Qt::Tool | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowState(Qt::WindowNoState);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    connect(m_borderTimer, &QTimer::timeout, this, &QRecordCropDlg::recordTimer);
    connect(m_flickTimer, &QTimer::timeout, this, &QRecordCropDlg::OnFlickChange);
}

QRecordCropDlg::~QRecordCropDlg() = default;

void QRecordCropDlg::setSelectMode(bool on)
{
    m_selectMode = on;
    m_backdrop = QImage();
    m_backdropPending = false;
    if (!on && keyboardGrabber() == this)
        releaseKeyboard();
    if (on) {
        // The frame takes no focus; the keyboard is taken so that Escape reaches it while drawing.
        if (isVisible())
            grabKeyboard();
        // The overlay itself lies under the pointer, so its id is given to the window search to be
        // left out.
        setWindowSearchSkippedWindow(quint64(winId()));
        resetSelection();
        if (translucentWindowsNeedShape()) {
            // Until the screen is taken the overlay shows nothing, so that the picture holds none of it.
            m_backdropPending = true;
            QTimer::singleShot(kBackdropDelay, this, &QRecordCropDlg::takeBackdrop);
        }
    }
    // At once: the pointer may already be moving over the part of the screen the selection takes.
    updateShape();
    update();
}

void QRecordCropDlg::takeBackdrop()
{
    // The delayed call is not withdrawn when selecting ends early, so it may arrive when no
    // picture is wanted any more.
    if (!m_selectMode || !m_backdropPending)
        return;
    m_backdropPending = false;
    const QRect screenRect = currentScreenRect();
    QScreen *screen = QGuiApplication::screenAt(screenRect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        // The grab takes coordinates relative to the screen: an area starting at 1920 on a screen
        // that starts at 1920 becomes 0.
        const QRect within = screenRect.translated(-screen->geometry().topLeft());
        m_backdrop = screen->grabWindow(0, within.x(), within.y(), within.width(), within.height()).toImage();
    }
    // Without a picture the screen goes dark while selecting, but selecting still works.
    updateShape();
    // The pointer may have moved while the overlay let it through: propose what lies under it now.
    if (m_dragState == 0) {
        proposeWindowAt(QCursor::pos());
        emit emitSelectingAreaRect(m_selectionRect);
    }
    update();
    emit emitBackdropTaken();
}

// Leaves select mode without reporting an area. The backdrop is dropped at the next paint.
void QRecordCropDlg::cancelSelection()
{
    m_selectMode = false;
    if (keyboardGrabber() == this)
        releaseKeyboard();
    update();
    emit emitSelectCancelled();
}

void QRecordCropDlg::resetSelection()
{
    m_selectionRect = QRect(0, 0, 0, 0);
    // 0 means no button pressed yet and windows are proposed, 1 means a rectangle is being
    // dragged, 2 means it was released. Only this reset leads back to 0, and a drag can start only
    // from there.
    m_dragState = 0;
    m_pressPoint = QPoint(0, 0);
    m_currentPoint = QPoint(0, 0);
}

void QRecordCropDlg::setFlicker(bool on)
{
    m_flickerOn = on;
    if (on)
        m_borderTimer->start(kBorderTick);
    else
        m_borderTimer->stop();
    updateShape();
    // Paints at once instead of waiting for the event loop, so the change of mode shows
    // immediately.
    repaint();
}

// Stops only the movement; m_flickerOn stays as it is, so a paused border is still drawn with its
// dashes standing still.
void QRecordCropDlg::setFlickerPaused(bool paused)
{
    if (paused)
        m_borderTimer->stop();
    else
        m_borderTimer->start(kBorderTick);
    update();
}

void QRecordCropDlg::recordTimer()
{
    // A smaller phase pushes the dashes forward along the edge: with a tile of 20, phase 5 puts
    // the first joint 15 pixels from the start and phase 4 puts it at 16. Below zero the count
    // wraps to 20.
    if (--m_dashPhase < 0)
        m_dashPhase = 20;
    update();
}

// Starts a short blink of the dashes; calling it again while one runs starts the count anew.
void QRecordCropDlg::OnFlick()
{
    m_flickVisible = true;
    m_flickCountdown = 3;
    m_flickTimer->start(kFlickTick);
}

void QRecordCropDlg::OnFlickChange()
{
    // From 3, the first three ticks hide, show and hide the dashes; the fourth brings the count
    // below zero, stops the timer and leaves them visible.
    if (--m_flickCountdown < 0) {
        m_flickTimer->stop();
        m_flickVisible = true;
        m_flickCountdown = 3;
    } else {
        m_flickVisible = !m_flickVisible;
    }
    update();
}

// Runs the handlers directly, without Qt's delivery, so the event's position must already be in
// this widget's coordinates.
void QRecordCropDlg::forwardMouseEvent(QEvent *event)
{
    if (!event)
        return;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        mousePressEvent(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseButtonRelease:
        mouseReleaseEvent(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseMove:
        mouseMoveEvent(static_cast<QMouseEvent *>(event));
        break;
    default:
        break;
    }
}

void QRecordCropDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (m_selectMode)
            cancelSelection();
        return;
    }
    QVariableSizeWgt::keyPressEvent(event);
}

QRect QRecordCropDlg::normalizedRect(const QPoint &a, const QPoint &b)
{
    // The size is the plain difference of the points: (30,20) and (10,10) give a rectangle at
    // (10,10) of 20x10, whichever was pressed first.
    return QRect(qMin(a.x(), b.x()), qMin(a.y(), b.y()), qAbs(b.x() - a.x()), qAbs(b.y() - a.y()));
}

void QRecordCropDlg::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selectMode) {
        // While the dashed border shows, the area must not be moved or resized, so the base class
        // does not get the move.
        if (m_flickerOn) {
            setCursor(Qt::ArrowCursor);
            return;
        }
        QVariableSizeWgt::mouseMoveEvent(event);
        return;
    }
    setCursor(Qt::ArrowCursor);
    if (m_dragState == 0) {
        proposeWindowAt(event->globalPos());
    } else if (m_dragState == 1) {
        m_currentPoint = event->pos();
        // At once, not only at the next paint: a release may come before it.
        if (m_currentPoint != m_pressPoint)
            m_selectionRect = normalizedRect(m_pressPoint, m_currentPoint);
        update();
    }
    emit emitSelectingAreaRect(m_selectionRect);
}

void QRecordCropDlg::proposeWindowAt(const QPoint &globalPos)
{
    const QRect screen = currentScreenRect();
    // Global coordinates become relative to the current screen. A window beyond the left or top
    // edge is shifted in, and the far sides are cut: left 1800 with width 300 on a screen 1920
    // wide keeps 120.
    QRect rect = findWindowAt(globalPos).translated(-screen.topLeft());
    if (rect.left() < 0)
        rect.moveLeft(0);
    if (rect.left() + rect.width() > screen.width())
        rect.setWidth(screen.width() - rect.left());
    if (rect.top() < 0)
        rect.moveTop(0);
    if (rect.top() + rect.height() > screen.height())
        rect.setHeight(screen.height() - rect.top());
    m_selectionRect = rect;
    update();
}

void QRecordCropDlg::mousePressEvent(QMouseEvent *event)
{
    if (!m_selectMode) {
        QVariableSizeWgt::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton && m_dragState == 0) {
        m_dragState = 1;
        // The proposed rectangle is left alone here, so a click without movement selects the
        // window under the pointer.
        m_pressPoint = m_currentPoint = event->pos();
    } else if (event->button() == Qt::RightButton) {
        // The right button takes the window proposed under the pointer; with none proposed it cancels, as in the
        // magnifier's own picking, instead of making the smallest area in the corner.
        if (m_selectionRect.width() > 0 && m_selectionRect.height() > 0) {
            emit emitSelectAreaRect(m_selectionRect);
            m_selectMode = false;
            if (keyboardGrabber() == this)
                releaseKeyboard();
            update();
        } else {
            cancelSelection();
        }
    }
}

void QRecordCropDlg::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_selectMode) {
        if (event->button() == Qt::LeftButton && m_dragState == 1) {
            m_dragState = 2;
            m_currentPoint = event->pos();
            // Equal points mean a plain click, which must keep the proposed window instead of
            // turning it into an empty rectangle.
            if (m_currentPoint != m_pressPoint)
                m_selectionRect = normalizedRect(m_pressPoint, m_currentPoint);
            emit emitSelectAreaRect(m_selectionRect);
            update();
        }
        m_selectMode = false;
        if (keyboardGrabber() == this)
            releaseKeyboard();
    }
    QVariableSizeWgt::mouseReleaseEvent(event);
}

void QRecordCropDlg::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    // The mouse handlers and cancelSelection end select mode without freeing the screen picture;
    // it is released here, at the next paint.
    if (!m_selectMode && (!m_backdrop.isNull() || m_backdropPending)) {
        m_backdrop = QImage();
        m_backdropPending = false;
    }
    updateShape();
    QPainter painter(this);
    if (m_selectMode) {
        if (!m_backdrop.isNull())
            painter.drawImage(rect(), m_backdrop);
        painter.fillRect(rect(), QColor(0, 0, 0, 128));
        const bool dragged = (m_dragState == 1 && m_pressPoint != m_currentPoint) || m_dragState == 2;
        if (dragged)
            m_selectionRect = normalizedRect(m_pressPoint, m_currentPoint);
        // The cross hair belongs to the proposing stage and is left out once a rectangle is
        // dragged.
        drawSelection(painter, !dragged);
        return;
    }
    if (!m_flickerOn) {
        paintEditor(painter);
        // Listeners learn the edited area from each paint, so a slot that asks for another repaint
        // in answer would keep the painting going.
        emit emitRecordRect(QRect(m_areaPos, m_areaSize));
        return;
    }
    drawDashBorder(painter);
}

QRegion QRecordCropDlg::paintedRegion() const
{
    // Selecting takes the pointer over the whole screen, once there is a picture of it to show where needed.
    if (m_selectMode)
        return m_backdropPending ? QRegion() : QRegion(rect());
    if (!m_flickerOn)
        return QVariableSizeWgt::paintedRegion();
    // The dashes run along the border two pixels outside the area; none of the cut reaches into the area.
    const int grow = int(2 * devicePixelRatioF());
    // At a pixel ratio of 1, grow is 2 and the region is a ring 4 pixels wide around the area.
    const QRect area = areaRect();
    return QRegion(area.adjusted(-2 * grow, -2 * grow, 2 * grow, 2 * grow)) - QRegion(area);
}

void QRecordCropDlg::drawSelection(QPainter &painter, bool crossHair)
{
    const QRect shown = insideScreen(m_selectionRect, currentScreenRect().size());
    // Fills the whole rectangle with the frame colour, then the inside is restored, leaving a line
    // one pixel wide: left 10 and width 100 fill pixels 10 to 110, and the inside covers 11 to
    // 109.
    painter.fillRect(QRect(shown.left(), shown.top(), shown.width() + 1, shown.height() + 1), color());
    const QRect inside(shown.left() + 1, shown.top() + 1, shown.width() - 1, shown.height() - 1);
    if (!m_backdrop.isNull() && !inside.isEmpty()) {
        // The backdrop may hold more pixels than the window has (a scaled screen).
        const qreal scaleX = qreal(m_backdrop.width()) / qMax(1, width());
        const qreal scaleY = qreal(m_backdrop.height()) / qMax(1, height());
        // The source is given in backdrop pixels: with a picture 3840 wide behind a window 1920
        // wide, x 11 is read from 22.
        const QRectF source(inside.x() * scaleX, inside.y() * scaleY, inside.width() * scaleX,
                            inside.height() * scaleY);
        painter.drawImage(QRectF(inside), m_backdrop, source);
    } else {
        // Without a picture a hole is cut through the shade to the real screen. The normal mode
        // must return afterwards, or the fills below would clear as well.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(inside, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // Leaves a trace of alpha in the cleared part; some window systems let the mouse through
    // pixels that are fully clear.
    painter.fillRect(m_selectionRect, QColor(111, 0, 0, 5));
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    if (crossHair && m_dragState == 0) {
        painter.setPen(QColor(253, 94, 105, 255));
        painter.drawLine(0, pointer.y(), width(), pointer.y());
        painter.drawLine(pointer.x(), 0, pointer.x(), height());
    }
    emit emitCursorPos(pointer);
}

QImage QRecordCropDlg::makeDashImage() const
{
    // One period of the pattern, 15 pixels of dash and 5 of gap. During the hidden part of a blink
    // the tile stays clear, so the edges are walked as usual but nothing shows.
    QImage tile(20, 2, QImage::Format_ARGB32);
    tile.fill(Qt::transparent);
    if (m_flickVisible) {
        QPainter painter(&tile);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(0, 0, 15, 2, color());
    }
    return tile;
}

// Cuts an edge into tile-long pieces, the first shortened by the phase. From 0 to 50 with length
// 20 and phase 5 the pieces are 0 to 15, 15 to 35 and 35 to 50, and nextPhase is 15, so the next
// edge continues the pattern around the corner. Edges must be horizontal or vertical.
QVector<DashPiece> QRecordCropDlg::dashPieces(const QPoint &from, const QPoint &to, int length, int phase,
                                             int *nextPhase)
{
    QVector<DashPiece> pieces;
    const bool vertical = from.x() == to.x();
    const QPoint step = vertical ? QPoint(0, to.y() >= from.y() ? 1 : -1) : QPoint(to.x() >= from.x() ? 1 : -1, 0);
    const auto along = [vertical](const QPoint &p) { return vertical ? p.y() : p.x(); };
    const int direction = vertical ? step.y() : step.x();
    QPoint s = from + step * (length - phase);
    pieces.append({from, s, phase});
    // Strictly greater, so a remainder of exactly one tile goes to the last piece; nextPhase is
    // then the full length and the next edge starts with an empty piece.
    while (direction * (along(to) - along(s + step * length)) > 0) {
        pieces.append({s, s + step * length, 0});
        s += step * length;
    }
    pieces.append({s, to, 0});
    if (nextPhase)
        *nextPhase = qMin(qAbs(along(to) - along(s)), length);
    return pieces;
}

// Finds the part of the tile for one piece and the corner to draw it at. A piece that runs left or
// up is drawn from its end point, and its phase counts from the tile's far end: span 20, phase 5
// and a run of -15 take pixels 0 to 14, where a run of 15 takes 5 to 19. An empty piece leaves the
// target point untouched.
QRect QRecordCropDlg::dashPieceSource(const QPoint &a, const QPoint &b, bool vertical, const QSize &tile, int phase,
                                      QPoint *at)
{
    const int span = vertical ? tile.height() : tile.width();
    const int forward = vertical ? b.y() - a.y() : b.x() - a.x();
    const int n = qMin(span - phase, qAbs(forward));
    if (n <= 0)
        return QRect();
    const int first = forward > 0 ? phase : span - n - phase;
    if (at)
        *at = forward > 0 ? a : b;
    return vertical ? QRect(0, first, tile.width(), n) : QRect(first, 0, n, tile.height());
}

void QRecordCropDlg::drawDashPiece(QPainter &painter, const QPoint &a, const QPoint &b, bool vertical,
                                   const QImage &tile, int phase)
{
    QPoint at;
    const QRect source = dashPieceSource(a, b, vertical, tile.size(), phase, &at);
    if (!source.isEmpty())
        painter.drawImage(at, tile, source);
}

int QRecordCropDlg::drawDashEdge(QPainter &painter, const QPoint &from, const QPoint &to, const QImage &tile,
                                 int phase)
{
    const bool vertical = from.x() == to.x();
    int next = 0;
    // The tile has already been turned to lie along the edge, so its length is its height on
    // vertical edges.
    const int length = vertical ? tile.height() : tile.width();
    for (const DashPiece &piece : dashPieces(from, to, length, phase, &next))
        drawDashPiece(painter, piece.a, piece.b, vertical, tile, piece.phase);
    return next;
}

// Walks the border clockwise, and each edge hands its end phase to the next, so the order of the
// four calls matters. The tile is turned a quarter before each new edge so that dash and gap keep
// their order in the direction of travel.
void QRecordCropDlg::drawDashBorder(QPainter &painter)
{
    const int grow = int(2 * devicePixelRatioF());
    const QRect border = areaRect().adjusted(-grow, -grow, grow, grow);
    QImage tile = makeDashImage();
    QTransform quarter;
    quarter.rotate(90);
    // The two pixels left out at the start are the tile's thickness, the column that the left edge
    // covers.
    const int p2 = drawDashEdge(painter, QPoint(border.left() + 2, border.top()), border.topRight(), tile, m_dashPhase);
    tile = tile.transformed(quarter, Qt::SmoothTransformation);
    const int p3 = drawDashEdge(painter, QPoint(border.right(), border.top() + 2), border.bottomRight(), tile, p2);
    tile = tile.transformed(quarter, Qt::SmoothTransformation);
    const int p4 = drawDashEdge(painter, border.bottomRight(), QPoint(border.left() + 2, border.bottom()), tile, p3);
    tile = tile.transformed(quarter, Qt::SmoothTransformation);
    drawDashEdge(painter, border.bottomLeft(), QPoint(border.left(), border.top() + 2), tile, p4);
}
