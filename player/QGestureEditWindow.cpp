/*
 * Joins three parties around the preview's picture: the overlay that receives input, the manager
 * that acts on it, and the subject that holds the elements. Pointer and key events go from the
 * overlay to the manager, whose signals come back to this window and are passed to the subject as
 * GestureItem values. Changes in the subject take the opposite way and are converted to settings
 * for the manager. Drag events skip the manager and go straight from the overlay to the subject.
 * Until a subject is bound, the slots that need one do nothing.
 */
#include "player/QGestureEditWindow.h"

#include "player/QGMGOGestureManager.h"
#include "player/QGMGOGestureWidget.h"
#include "platform/system/X11Window.h"

#include <QKeyEvent>
#include <QPainter>

#include <cmath>

QGestureEditWindow::QGestureEditWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setAcceptDrops(true);
    // The predicate is handed over as a function rather than a value, so the compositing state can
    // be asked again later and need not be fixed at construction.
    m_backdrop = new QBackdropCopy(this, [] { return !x11CompositingManagerRunning(); });
    registerGestureItemTypes();
    m_overlay = new QGMGOGestureWidget(this);
    m_manager = new QGMGOGestureManager(this);
    m_manager->setSnapEnabled(true);

    // Direct connections only: the manager finds the overlay as the sender, and a press re-enters the
    // manager through these slots before its own signals return.
    connect(m_overlay, &QGMGOGestureWidget::emitGestureMouseMovePoint, m_manager, &QGMGOGestureManager::GestureMouseMovePoint);
    connect(m_overlay, &QGMGOGestureWidget::emitGestureMousePressPoint, m_manager,
            &QGMGOGestureManager::GestureMousePressPoint);
    connect(m_overlay, &QGMGOGestureWidget::emitGestureMouseRelease, m_manager, &QGMGOGestureManager::GestureMouseRelease);
    connect(m_overlay, &QGMGOGestureWidget::emitGesturePaintEvent, m_manager, &QGMGOGestureManager::GesturePaintEvent);
    connect(m_overlay, &QGMGOGestureWidget::emitKeyPressEvent, m_manager, &QGMGOGestureManager::GestureKeyPressEvent);
    connect(m_overlay, &QGMGOGestureWidget::emitKeyReleaseEvent, m_manager, &QGMGOGestureManager::GestureKeyReleaseEvent);
    connect(m_overlay, &QGMGOGestureWidget::emitFocusOutEvent, m_manager, &QGMGOGestureManager::GestureFocusOutEvent);
    // Delete goes past the manager: the window hands it to the subject, which owns the selection
    // to be removed.
    connect(m_overlay, &QGMGOGestureWidget::emitDeleteSeletedGestureData, this, &QGestureEditWindow::deleteSeleteGestureData);
    // update() has several overloads, hence the explicit choice of the one without arguments. It
    // only schedules a repaint, which then returns to the manager through emitGesturePaintEvent.
    connect(m_manager, &QGMGOGestureManager::emitUpdatePaint, m_overlay, QOverload<>::of(&QWidget::update));
    // This signal is a question: the slot answers by calling setGestureDatas on the manager, so
    // with a direct connection the fresh list is in place when the emit returns.
    // emitPressSaveAllGestureDatas below works the same way with setAllGestureDatas.
    connect(m_manager, &QGMGOGestureManager::emitMousePressGetGestureDatas, this,
            &QGestureEditWindow::mousePressGetGestureDatas);
    connect(m_manager, &QGMGOGestureManager::emitCurrentGestureDataChange, this,
            &QGestureEditWindow::gestureGestureDataChange);
    connect(m_manager, &QGMGOGestureManager::emitUpdateGestureData, this, &QGestureEditWindow::updateGestureData);
    connect(m_manager, &QGMGOGestureManager::emitPressSaveAllGestureDatas, this,
            &QGestureEditWindow::mousePressGetAllGestureDatas);
    connect(m_manager, &QGMGOGestureManager::emitGestureOperateStart, this, &QGestureEditWindow::gestureOperateStart);
    connect(m_manager, &QGMGOGestureManager::emitGestureOperateEnd, this, &QGestureEditWindow::gestureOperateEnd);
}

QGestureEditWindow::~QGestureEditWindow()
{
    // The overlay's focus-out during teardown must not reach a manager that is already gone.
    disconnect(m_overlay, nullptr, m_manager, nullptr);
}

QGMGOGestureSetting QGestureEditWindow::settingFromGestureItem(const GestureItem &item)
{
    QGMGOGestureSetting s;
    s.x = item.x;
    s.y = item.y;
    s.width = item.width;
    s.height = item.height;
    s.scaleX = item.scaleX;
    s.scaleY = item.scaleY;
    s.key = item.key;
    s.angle = item.angle;
    s.flipHorizontal = item.flipHorizontal;
    s.flipVertical = item.flipVertical;
    s.isText = item.isText;
    s.rotatable = item.rotatable;
    s.cornerHandlesOnly = item.cornerHandlesOnly;
    s.onKeyframe = item.onKeyframe;
    s.keyframeTime = item.keyframeTime;
    // The lock is worked out anew at each conversion, as the item carries no such field. Sizes are
    // canvas fractions, so the limit of 0.00001 is about 0.02 pixels on a canvas 1920 wide.
    // Elements other than text are not locked here, however small.
    s.locked = item.isText && (std::fabs(item.height) < 0.00001 || std::fabs(item.width) < 0.00001);
    return s;
}

// Counterpart of settingFromGestureItem, except that locked is not carried back. A field added to
// one of the two has to be added to the other, or it is lost when an element goes through the
// manager.
GestureItem QGestureEditWindow::gestureItemFromSetting(const QGMGOGestureSetting &s)
{
    GestureItem item;
    item.x = s.x;
    item.y = s.y;
    item.width = s.width;
    item.height = s.height;
    item.scaleX = s.scaleX;
    item.scaleY = s.scaleY;
    item.key = s.key;
    item.angle = s.angle >= 0 ? s.angle % 360 : s.angle + 360;
    item.flipHorizontal = s.flipHorizontal;
    item.flipVertical = s.flipVertical;
    item.isText = s.isText;
    item.rotatable = s.rotatable;
    item.cornerHandlesOnly = s.cornerHandlesOnly;
    item.onKeyframe = s.onKeyframe;
    item.keyframeTime = s.keyframeTime;
    return item;
}

// Order is kept. Only the setting is filled in; highlight, canvas size and rotate handle side
// start at their defaults, so hover state does not survive a new list.
QList<QGMGOGestureItem> QGestureEditWindow::toManagerItems(const QList<GestureItem> &items)
{
    QList<QGMGOGestureItem> out;
    for (const GestureItem &item : items) {
        QGMGOGestureItem g;
        g.setting = settingFromGestureItem(item);
        out << g;
    }
    return out;
}

void QGestureEditWindow::bindGestureWidget(QBaseGestureSubject *subject)
{
    m_subject = subject;
    // With no subject the pointer is still stored, so the slots that test m_subject stop acting.
    if (!subject)
        return;
    connect(subject, &QBaseGestureSubject::emitItemSelectChanged, this, &QGestureEditWindow::itemSelectChanged);
    connect(subject, &QBaseGestureSubject::emitUptateItemGeometry, this, &QGestureEditWindow::uptateItemGeometry);
    connect(subject, &QBaseGestureSubject::emitPlayState, this, &QGestureEditWindow::prohibitOperation);
    connect(subject, &QBaseGestureSubject::emitResolutionChange, this, &QGestureEditWindow::resolutionChange);
    connect(subject, &QBaseGestureSubject::emitUptateItemRotate, this, &QGestureEditWindow::uptateItemRotate);
    // The signal reports later changes only, so the resolution the subject already has is applied
    // here by hand.
    resolutionChange();
    // These chain signal to signal. Qt's drag event objects live only as long as the overlay's
    // handler, so the subject has to accept or refuse them during the emit and must not keep the
    // pointers.
    connect(m_overlay, &QGMGOGestureWidget::emitDragEnterEvent, subject, &QBaseGestureSubject::emitGestureDragEnterEvent);
    connect(m_overlay, &QGMGOGestureWidget::emitDragLeaveEvent, subject, &QBaseGestureSubject::emitGestureDragLeaveEvent);
    connect(m_overlay, &QGMGOGestureWidget::emitDragMoveEvent, subject, &QBaseGestureSubject::emitGestureDragMoveEvent);
    connect(m_overlay, &QGMGOGestureWidget::emitDropEvent, subject, &QBaseGestureSubject::emitGestureDropEvent);
}

void QGestureEditWindow::fitOverlay(int rw, int rh)
{
    // Without a usable resolution the overlay keeps its last geometry.
    if (rw <= 0 || rh <= 0)
        return;
    const int W = width(), H = height();
    // Ratios in single precision, so that equal ratios compare equal.
    const float windowRatio = H > 0 ? float(double(W) / H) : 0.0f;
    const float projectRatio = float(double(rw) / rh);
    int ow, oh;
    // A window narrower than the project is filled in width, otherwise in height. For a 1920x1080
    // project, a 1000x600 window gives an overlay of 1000x562 at y 19, and a 1200x600 window gives
    // 1066x600 at x 67. A window of height 0 has ratio 0 and takes the first branch.
    if (windowRatio < projectRatio) {
        ow = W;
        oh = int(double(W) * rh / rw);
    } else {
        oh = H;
        ow = int(double(H) * rw / rh);
    }
    m_overlay->setGeometry((W - ow) / 2, (H - oh) / 2, ow, oh);
}

void QGestureEditWindow::resolutionChange()
{
    if (!m_subject)
        return;
    const int rw = m_subject->resolutionWidth();
    const int rh = m_subject->resolutionHeight();
    fitOverlay(rw, rh);
    // The manager gets the project's own pixel size here; the overlay's size on screen reaches it
    // separately with the paint and mouse signals.
    m_manager->setCanvasResolution(QSize(rw, rh));
}

// The selected items become both the manager's working list and its selection. An empty list is
// passed on as well and so clears both.
void QGestureEditWindow::itemSelectChanged(QList<GestureItem> items)
{
    const QList<QGMGOGestureItem> converted = toManagerItems(items);
    m_manager->setGestureDatas(converted);
    m_manager->setSelectedGestureDatas(converted);
}

void QGestureEditWindow::uptateItemRotate(GestureItem item)
{
    // A key of 0 means no element, so there is nothing to update.
    if (item.key)
        m_manager->updateItemSetting(settingFromGestureItem(item));
}

void QGestureEditWindow::prohibitOperation(bool hidden) { m_manager->setHandlesHidden(hidden); }

// A move and a rotation take the same path, because the whole setting is handed over in either
// case.
void QGestureEditWindow::uptateItemGeometry(GestureItem item) { uptateItemRotate(item); }

void QGestureEditWindow::mousePressGetGestureDatas()
{
    // m_subject is a QPointer: it is null before binding and becomes null again when the subject
    // is destroyed, so the slots test it at each call.
    if (!m_subject)
        return;
    QList<GestureItem> items;
    m_subject->playTimeGestureItems(items);
    // Passed on even when empty, so that a press where no element is present leaves no old ones to
    // be hit.
    m_manager->setGestureDatas(toManagerItems(items));
}

void QGestureEditWindow::mousePressGetAllGestureDatas()
{
    if (!m_subject)
        return;
    QList<GestureItem> items;
    m_subject->allGestureItems(items);
    // With no elements at all the guides of the last press stay.
    if (!items.isEmpty())
        m_manager->setAllGestureDatas(toManagerItems(items));
}

void QGestureEditWindow::gestureGestureDataChange(QGMGOGestureSetting setting)
{
    if (!m_subject)
        return;
    // A press on nothing is reported too, as a default item, so that the subject hears of it.
    // updateGestureData drops an empty setting instead, since there is no element to change.
    m_subject->pressGestureItem(setting.key ? gestureItemFromSetting(setting) : GestureItem());
}

void QGestureEditWindow::updateGestureData(QGMGOGestureSetting setting)
{
    if (m_subject && setting.key)
        m_subject->updateGestureItem(gestureItemFromSetting(setting));
}

// Nothing has to be prepared when an operation begins; only its end is passed to the subject.
void QGestureEditWindow::gestureOperateStart() {}

void QGestureEditWindow::gestureOperateEnd()
{
    if (m_subject)
        m_subject->endGestureOperate();
}

void QGestureEditWindow::deleteSeleteGestureData()
{
    if (m_subject)
        m_subject->deleteGestureSelection();
}

// Keys pressed on the overlay arrive here after the manager has had them, because the overlay
// leaves them unaccepted.
void QGestureEditWindow::keyPressEvent(QKeyEvent *event)
{
    // The window is no dialog to be dismissed: Escape does nothing.
    if (event->key() == Qt::Key_Escape)
        return;
    // An exact comparison: Ctrl+Z matches, while Ctrl+Shift+Z does not and emits nothing.
    if (event->modifiers() == Qt::ControlModifier) {
        if (event->key() == Qt::Key_Z)
            emit emitUndo();
        else if (event->key() == Qt::Key_Y)
            emit emitRedo();
    }
    QDialog::keyPressEvent(event);
}

void QGestureEditWindow::setBackdrop(QWidget *widget)
{
    m_backdrop->setBackdrop(widget);
}

void QGestureEditWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Source mode stores colour and alpha as given instead of blending them with what is already
    // there, which the nearly transparent fill below depends on.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The copied picture takes the place of the transparent fill, which would show as black
    // without compositing.
    if (m_backdrop->active()) {
        m_backdrop->paint(painter);
        return;
    }
    // Alpha 1 rather than 0: a fully transparent window would let the pointer through to the picture.
    painter.fillRect(rect(), QColor(0, 0, 0, 1));
}

// The project's resolution has not changed, so only the overlay is fitted again and the manager's
// canvas resolution stays. Resizes before binding are made up for by the resolutionChange call in
// bindGestureWidget.
void QGestureEditWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_subject)
        fitOverlay(m_subject->resolutionWidth(), m_subject->resolutionHeight());
}
