/*
 * Joins the parts of the split-screen editor: media panel, player, cell list, attribute form and a
 * gesture overlay that floats over the picture as its own window. An edit, gesture or drop on a
 * cell goes through refreshCell, which updates the cell in the manager and then tells the play
 * manager; a selection goes to setSplitScreenInfo, which fills the form. setSplitScreenManager
 * must come first, as refreshCell does nothing without a manager. m_dragOver and m_dragTarget
 * carry one drag across overlay and list. The event filters keep the overlay over the picture and
 * above the editor.
 */
#include "splitscreen/QGMSSSplitScreenWidget.h"

#include "library/data/QGMTMBaseManager.h"
#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMBaseListWidget.h"
#include "library/views/QGMTMBasePreviewTool.h"
#include "library/views/QGMTMBaseTableWidget.h"
#include "library/views/QGMTMTemplateDelegate.h"
#include "library/views/QGMTMBaseViewWidget.h"
#include "player/QBaseVideoWindow.h"
#include "widgets/QGMVideoShowWidget.h"
#include "splitscreen/QGMSSGestureOperatingForm.h"
#include "splitscreen/QGMSSMediaPreviewWidget.h"
#include "splitscreen/QGMSSPlayManager.h"
#include "splitscreen/QGMSSPlayerWidget.h"
#include "splitscreen/QGMSSSplitScreenListWidget.h"
#include "splitscreen/QGMSSSplitScreenManager.h"
#include "splitscreen/QGMSSSplitScreenSetForm.h"
#include "splitscreen/records/QGMTMPictureSetting.h"
#include "editor/common/EditorSkins.h"
#include "platform/system/X11Window.h"
#include "widgets/QBaseDrawWidget.h"
#include "widgets/QGMBaseSortModel.h"
#include "widgets/QGMScrollBar.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <QMimeData>

#include <memory>

const char *const QGMSSSplitScreenWidget::kDragFormat = "gmss/text/uri-list";

QGMSSSplitScreenWidget::QGMSSSplitScreenWidget(QWidget *parent) : QWidget(parent)
{
    // One format string serves the media panel, the cell list, the overlay and droppableResource.
    // If one of them used another, drags from the panel would no longer be recognised there.
    const QString format = QString::fromLatin1(kDragFormat);

    // The panel makes its own import control, tool row and menus.
    m_mediaPanel = new QGMSSMediaPreviewWidget(this);
    m_mediaPanel->setMimeType(format);

    m_player = new QGMSSPlayerWidget(this);
    m_player->setBackgroundColor(QColor(24, 24, 24));
    m_playControl = new QGMSSPlayControl(this);
    m_player->setPlayControl(m_playControl);

    m_cellList = new QGMSSSplitScreenListWidget(this);
    m_cellList->setPanelColor(QColor(40, 40, 40));
    initColorScrollBarStyle(m_cellList->verticalBar(), QColor(40, 40, 40));
    initColorScrollBarStyle(m_cellList->horizontalBar(), QColor(40, 40, 40));
    m_cellList->setItemSize(100, 64);
    m_cellList->setSpacing(15);
    QGMViewModelDrawAttribute &look = m_cellList->proxy()->drawAttribute();
    look.setRowBackgroundColors(QColor(32, 32, 32), QColor(32, 32, 32));
    look.setHoverColors(QColor(64, 64, 64), QColor(136, 136, 136));
    look.setRowTextColors(QColor(136, 136, 136), QColor(136, 136, 136));
    QGMSSSplitScreenDelegate *delegate = m_cellList->delegate();
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    delegate->setFont(font);
    delegate->setTextAlignment(Qt::AlignCenter);
    delegate->setSelectedFrameWidth(2);
    delegate->setSelectedColor(QColor(255, 203, 45));
    delegate->setImageBackground(QColor(24, 24, 24));
    delegate->setFillColor(QColor(24, 24, 24));
    delegate->setBorderColor(QColor(64, 64, 64));
    delegate->setNumberColor(QColor(64, 64, 64));
    m_cellList->setMimeType(format);
    m_cellListManager = new QGMSSSplitScreenListManager(this);

    m_overlay = new QGMSSGestureOperatingForm(this);
    m_overlay->setMimeType(format);
    m_overlay->show();
    // nativeEventFilter only deals with X11 stacking, so it is installed on the xcb platform
    // alone.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        QCoreApplication::instance()->installNativeEventFilter(this);

    m_form = new QGMSSSplitScreenSetForm(this);
    m_form->setBackgroundColor(QColor(49, 49, 49));
    m_form->setContentColor(QColor(24, 24, 24));
    // Disabled until there is a cell to edit; setSplitScreenInfo enables it.
    m_form->setEnabled(false);
    m_form->setHeaderShown(true, 39);
    QLabel *header = m_form->headerLabel();
    initLabelStyle(header, 13);
    header->setText(tr("Attributes"));
    header->setAlignment(Qt::AlignCenter);
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, QColor(40, 40, 40));
    header->setPalette(palette);

    connect(m_form, &QGMSSSplitScreenSetForm::emitSettingFormChanged, this,
            &QGMSSSplitScreenWidget::imageSettingFormChanged);
    connect(m_form, &QGMSSSplitScreenSetForm::emitAudioSettingFormChange, this,
            &QGMSSSplitScreenWidget::audioSettingFormChanged);

    // The overlay and the list report a drag through separate signals, but their handlers meet in
    // acceptEnter, moveInto, endDragOver, clearDragFlags and dropOn, so a drag behaves alike over
    // both.
    connect(m_overlay, &QGMSSGestureOperatingForm::emitDragEnterEvent, this,
            &QGMSSSplitScreenWidget::gestureDragEnterEvent);
    connect(m_overlay, &QGMSSGestureOperatingForm::emitDragMoveInEvent, this,
            &QGMSSSplitScreenWidget::gestureDragMoveInEvent);
    connect(m_overlay, &QGMSSGestureOperatingForm::emitDragMoveOutEvent, this,
            &QGMSSSplitScreenWidget::gestureDragMoveOutEvent);
    connect(m_overlay, &QGMSSGestureOperatingForm::emitDragLeaveEvent, this,
            &QGMSSSplitScreenWidget::gestureDragLeaveEvent);
    connect(m_overlay, &QGMSSGestureOperatingForm::emitDropEvent, this, &QGMSSSplitScreenWidget::gestureDropEvent);
    connect(m_cellList, &QGMSSSplitScreenListWidget::emitListWidgetDragEnterEvent, this,
            &QGMSSSplitScreenWidget::listWidgetDragEnterEvent);
    connect(m_cellList, &QGMSSSplitScreenListWidget::emitListWidgetDragMoveInEvent, this,
            &QGMSSSplitScreenWidget::listWidgetDragMoveInEvent);
    connect(m_cellList, &QGMSSSplitScreenListWidget::emitListWidgetDragMoveOutEvent, this,
            &QGMSSSplitScreenWidget::listWidgetDragMoveOutEvent);
    connect(m_cellList, &QGMSSSplitScreenListWidget::emitListWidgetDragLeaveEvent, this,
            &QGMSSSplitScreenWidget::listWidgetDragLeaveEvent);
    connect(m_cellList, &QGMSSSplitScreenListWidget::emitListWidgetDropEvent, this,
            &QGMSSSplitScreenWidget::listWidgetDropEvent);
}

QGMSSSplitScreenWidget::~QGMSSSplitScreenWidget()
{
    // The filters come off before anything is deleted, so that eventFilter is not called for these
    // windows while the members it reads are going away.
    if (m_watchedWindow) {
        m_watchedWindow->removeEventFilter(this);
        if (m_watchedWindow->windowHandle())
            m_watchedWindow->windowHandle()->removeEventFilter(this);
    }
    // The player may have replaced its picture window during the editor's life, so an entry here
    // can be null.
    for (const QPointer<QObject> &watched : qAsConst(m_watchedPicture)) {
        if (watched)
            watched->removeEventFilter(this);
    }
    m_watchedPicture.clear();
    // The panel first; the library's remaining views then show it without this panel's changes pending.
    delete m_mediaPanel;
    m_mediaPanel = nullptr;
    if (m_library)
        m_library->refreshAllViews();
    // The panels point at the play manager and the list manager: they go first.
    delete m_player;
    // Set to null because eventFilter tests m_player before it asks for the video window.
    m_player = nullptr;
    delete m_playControl;
    delete m_playManager;
    m_playManager = nullptr;
    delete m_cellList;
    delete m_cellListManager;
    deleteOverlay();
    delete m_form;
    // Qt ignores this call when the filter was not installed, so the platform need not be tested
    // again.
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

// Can be called again with the same or another manager. The cells are replaced each time, while
// the play manager and the signal connections are made on the first call only.
void QGMSSSplitScreenWidget::setSplitScreenManager(QGMSSSplitScreenManager *manager)
{
    if (!manager)
        return;
    m_manager = manager;
    const QList<QGMSSSplitScreenInfo *> cells = manager->screenInfos();
    // The manager may have made its cells anew (at the old addresses too): until the list selects one of the
    // new cells, the form, disabled, takes no edit for a cell that may be gone. The list and the overlay take the
    // new cells first, as disabling the form repaints the window at once and they would paint the old ones.
    m_shownCell = nullptr;
    // Reset directly and not through endDragOver, which would clear the tint on the old target and
    // refresh it, though that cell may no longer exist.
    m_dragTarget = nullptr;
    m_dragOver = false;
    m_cellListManager->setScreenInfos(cells);
    m_cellListManager->setSplitScreenName(manager->splitScreenName());
    if (m_overlay)
        m_overlay->setScreenInfos(cells);
    m_form->setEnabled(false);
    m_cellList->setListManager(m_cellListManager);

    // The play manager also marks the first call. Connecting again on a later call would run each
    // handler twice for one signal.
    if (!m_playManager) {
        m_playManager = new QGMSSPlayManager(this);
        if (m_overlay) {
            connect(m_overlay, &QGMSSGestureOperatingForm::emitUpdateSplitScreenInfo, this,
                    &QGMSSSplitScreenWidget::gestureUpdateSplitScreenInfo);
            connect(m_overlay, &QGMSSGestureOperatingForm::emitUpdateSplitScreenInfo, this,
                    &QGMSSSplitScreenWidget::setSplitScreenInfo);
            connect(m_overlay, &QGMSSGestureOperatingForm::emitDeleteSelectedChanged, this,
                    &QGMSSSplitScreenWidget::gestureDeleteSelectedChanged);
            // Overlay and list mirror each other's selection: a cell picked on the picture is
            // selected in the list, and one picked in the list is passed to the overlay below.
            // Both also fill the form.
            connect(m_overlay, &QGMSSGestureOperatingForm::emitSelectedChanged, m_cellList,
                    &QGMSSSplitScreenListWidget::setSelectIndex);
            connect(m_overlay, &QGMSSGestureOperatingForm::emitSelectedChanged, this,
                    &QGMSSSplitScreenWidget::setSplitScreenInfo);
            connect(m_cellList, &QGMSSSplitScreenListWidget::emitListSelectedChanged, m_overlay.data(),
                    &QGMSSGestureOperatingForm::setSelectChange);
        }
        connect(m_cellList, &QGMSSSplitScreenListWidget::emitListSelectedChanged, this,
                &QGMSSSplitScreenWidget::setSplitScreenInfo);
        connect(m_cellList, &QGMSSSplitScreenListWidget::emitListUpdateSplitScreenInfo, this,
                &QGMSSSplitScreenWidget::listUpdateSplitScreenInfo);
        connect(m_player, &QGMSSPlayerWidget::emitPlayerStateChanged, this,
                &QGMSSSplitScreenWidget::playerStateChanged);
        connect(m_player, &QGMSSPlayerWidget::emitMousePressEvent, this,
                &QGMSSSplitScreenWidget::playerMousePressEvent);
    }
    // Bound first, so the player is handed a play manager that already has its split-screen
    // manager.
    m_playManager->bindManager(manager);
    m_player->setPlayManager(m_playManager);

    // Comes last, when the connections and the preview are in place, so that the selection signal
    // finds its receivers. Without cells the form stays disabled.
    if (!cells.isEmpty())
        m_cellList->setSelectIndex(cells.first());
}

// Gives the panel its library and then styles the views the panel has. Title, lists, scroll bars,
// delegates and sort models are each tested first, so a part that is absent is passed over. A null
// library changes nothing.
void QGMSSSplitScreenWidget::setMediaLibrary(QGMTMBaseManager *library)
{
    if (!library)
        return;
    m_library = library;
    m_mediaPanel->setMediaLibrary(library);
    // The panel's look in this editor.
    m_mediaPanel->setBackgroundColor(QColor(24, 24, 24));
    if (QGMTMBasePreviewTitle *title = m_mediaPanel->title()) {
        m_mediaPanel->setHiddenTitle(false);
        title->setFixedHeight(38);
        title->setBackgroundColor(QColor(40, 40, 40));
        if (QLabel *label = title->label()) {
            // The label skin keeps the weight the label had, and the library's title is bold.
            initLabelStyle(label, 13);
            QFont font = label->font();
            font.setBold(false);
            label->setFont(font);
        }
        // Last, so the label is sized and centred for its final font.
        title->setTitle(tr("Media"));
    }
    if (auto *tool = qobject_cast<QGMWidget *>(m_mediaPanel->previewTool()))
        tool->setBackgroundColor(QColor(49, 49, 49));
    const QColor handle(36, 36, 36);
    if (QGMTMBaseListWidget *list = m_mediaPanel->listWidget()) {
        for (QGMScrollBar *bar : {list->verticalBar(), list->horizontalBar()}) {
            if (bar)
                initColorScrollBarStyle(bar, handle);
        }
        // Three list styles under the keys 0, 1 and 2, each with a smaller size than the one
        // before: 104 by 88, 80 by 66 and 59 by 56.
        QGMTMListStyleSizes sizes;
        sizes.insert(0, {QSize(104, 88), 0, 26});
        sizes.insert(1, {QSize(80, 66), 1, 12});
        sizes.insert(2, {QSize(59, 56), 2, 10});
        list->setStyleSizes(sizes);
        if (list->delegate()) {
            QFont font(QStringLiteral("Tahoma"));
            font.setPixelSize(13);
            list->delegate()->setFont(font);
            list->delegate()->setSelectedColor(QColor(255, 203, 45));
        }
        // The cast gives null when the sort model is missing or of another kind, and the row
        // colours are then left alone.
        if (auto *sort = qobject_cast<QGMBaseSortModel *>(list->sortModel())) {
            sort->drawAttribute().setRowBackgroundColors(QColor(32, 32, 32), QColor(32, 32, 32));
            sort->drawAttribute().setHoverColors(QColor(64, 64, 64), QColor(136, 136, 136));
            sort->drawAttribute().setRowTextColors(QColor(136, 136, 136), QColor(136, 136, 136));
        }
        list->setBackgroundColor(handle);
    }
    if (QGMTMBaseTableWidget *table = m_mediaPanel->tableWidget()) {
        for (QGMScrollBar *bar : {table->verticalBar(), table->horizontalBar()}) {
            if (bar)
                initColorScrollBarStyle(bar, handle);
        }
        if (QHeaderView *header = table->view() ? table->view()->horizontalHeader() : nullptr) {
            QFont font = header->font();
            font.setPixelSize(13);
            header->setFont(font);
        }
        // The selected row: fill and text. The table's own background stays the panel's list colour.
        if (table->delegate()) {
            table->delegate()->setHighlightColor(QColor(102, 102, 102));
            table->delegate()->setHighlightedTextColor(QColor(136, 136, 136));
        }
        if (auto *sort = qobject_cast<QGMBaseSortModel *>(table->sortModel())) {
            sort->drawAttribute().setRowBackgroundColors(QColor(32, 32, 32), QColor(40, 40, 40));
            sort->drawAttribute().setHoverColors(QColor(64, 64, 64), QColor(136, 136, 136));
            sort->drawAttribute().setRowTextColors(QColor(136, 136, 136), QColor(136, 136, 136));
        }
        table->setBackgroundColor(handle);
    }
    m_mediaPanel->show();
    layoutPanels();
}

// ---- selection and refresh -------------------------------------------------------------------------------------

void QGMSSSplitScreenWidget::setSplitScreenInfo(QGMSSSplitScreenInfo *cell)
{
    // A null cell is recorded and announced too, but the form then keeps what it shows and stays
    // enabled or disabled as it was.
    m_shownCell = cell;
    if (cell) {
        m_form->setSplitScreenInfo(cell);
        m_form->setEnabled(true);
    }
    emit emitShownCellChanged(cell);
}

// The one path by which a changed cell reaches the preview. video and audio choose which half is
// updated, and withSource is passed on to the manager. Without a manager or a cell nothing
// happens; without a play manager the cell is still updated, only no preview is told.
void QGMSSSplitScreenWidget::refreshCell(QGMSSSplitScreenInfo *cell, bool video, bool audio, bool withSource)
{
    if (!m_manager || !cell)
        return;
    const vl_handle preview = m_playManager ? m_playManager->previewComposition() : nullptr;
    // Brackets the updates as one edit of the preview composition. The handle is kept in a local
    // so that the begin and the end go to the same composition, and both are skipped when there is
    // none.
    if (preview)
        vlCompBeginEdit(preview);
    if (video)
        m_manager->updateSplitScreenOne(cell, withSource);
    if (audio)
        m_manager->updateSplitScreenAudioOne(cell, withSource);
    if (preview)
        vlCompEndEdit(preview);
    // The play manager is told only after the edit has been closed, and only about the halves that
    // were updated.
    if (!m_playManager)
        return;
    if (video)
        m_playManager->watermarkChange();
    if (audio)
        m_playManager->audioBgChange();
}

// Refreshes both halves. The drag code calls this with withSource false, as a tint changes how the
// cell looks and not its media.
void QGMSSSplitScreenWidget::settingFormChanged(QGMSSSplitScreenInfo *cell, bool withSource)
{
    refreshCell(cell, true, true, withSource);
}

void QGMSSSplitScreenWidget::imageSettingFormChanged(QGMSSSplitScreenInfo *cell, bool withSource)
{
    refreshCell(cell, true, false, withSource);
}

void QGMSSSplitScreenWidget::audioSettingFormChanged(QGMSSSplitScreenInfo *cell, bool withSource)
{
    refreshCell(cell, false, true, withSource);
}

// A gesture on the picture refreshes the cell with withSource false, unlike the delete and list
// handlers below, which pass true. The form is then filled again with the cell's new values.
void QGMSSSplitScreenWidget::gestureUpdateSplitScreenInfo(QGMSSSplitScreenInfo *cell)
{
    refreshCell(cell, true, true, false);
    setSplitScreenInfo(cell);
}

void QGMSSSplitScreenWidget::gestureDeleteSelectedChanged(QGMSSSplitScreenInfo *cell)
{
    refreshCell(cell, true, true, true);
    // The overlay made this change, so the list has to be told to refresh the row of this cell.
    m_cellList->refreshIndexFromInfo(cell);
    setSplitScreenInfo(cell);
}

void QGMSSSplitScreenWidget::listUpdateSplitScreenInfo(QGMSSSplitScreenInfo *cell)
{
    refreshCell(cell, true, true, true);
    setSplitScreenInfo(cell);
}

// ---- playback and overlay --------------------------------------------------------------------------------------

void QGMSSSplitScreenWidget::playerStateChanged()
{
    if (!m_overlay)
        return;
    if (m_player->isPlaying()) {
        m_overlay->hide();
    } else {
        m_overlay->show();
        placeOverlay();
    }
}

// A press on the player brings back an overlay that is hidden while nothing plays. During playback
// it stays hidden.
void QGMSSSplitScreenWidget::playerMousePressEvent(QMouseEvent *)
{
    if (m_overlay && !m_player->isPlaying() && m_overlay->isHidden()) {
        m_overlay->show();
        placeOverlay();
    }
}

// Lays the overlay exactly over the visible picture, and on the way starts to watch picture
// windows it has not seen before. It is called after layout, after playback and on each move or
// resize of a watched window, so it has to be cheap to repeat.
void QGMSSSplitScreenWidget::placeOverlay()
{
    if (!m_overlay)
        return;
    auto *window = qobject_cast<QBaseVideoWindow *>(m_player->videoWindow());
    if (!window)
        return;
    // The picture window may have been made anew since the last time.
    QGMVideoShowWidget *surface = window->renderSurface();
    // This test must come before the loop below, which adds the surface to m_watchedPicture. After
    // it, the surface would count as known and would never be connected. The overlay is the
    // context object, so the connection ends with it.
    if (surface && !m_watchedPicture.contains(surface)) {
        // Where the overlay paints the picture beneath it itself (no compositing manager), a new picture repaints it.
        connect(surface, &QGMVideoShowWidget::emitDrawImageData, m_overlay.data(), [overlay = m_overlay.data()] {
            if (overlay->isVisible() && translucentWindowsNeedShape())
                overlay->update();
        }, Qt::QueuedConnection);
    }
    // Each window gets the filter once. The surface can be null, or can be replaced while the
    // video window stays, so the two are checked apart.
    for (QObject *watched : {static_cast<QObject *>(window), static_cast<QObject *>(window->renderSurface())}) {
        if (watched && !m_watchedPicture.contains(watched)) {
            watched->installEventFilter(this);
            m_watchedPicture << watched;
        }
    }
    const QRect picture = window->renderRect();
    // With no picture there is nothing to lie over, and the overlay keeps its last geometry.
    if (picture.isEmpty())
        return;
    // Mapped through the video window itself, wherever the player has put it.
    m_overlay->setGeometry(QRect(window->mapToGlobal(picture.topLeft()), picture.size()));
}

void QGMSSSplitScreenWidget::deleteOverlay()
{
    delete m_overlay.data();
}

// Playback is stopped before the manager commits the cells. The panels need no refresh, as they
// already show the values being kept.
void QGMSSSplitScreenWidget::applyEdit()
{
    m_player->OnStop();
    if (m_manager)
        m_manager->commit();
}

// Undoes the edit in a fixed order: stop playback, let the manager revert, then bring the preview,
// the list, the overlay and the form up to date with the reverted cells. Refilling the form also
// emits emitShownCellChanged again.
void QGMSSSplitScreenWidget::cancelEdit()
{
    m_player->OnStop();
    if (!m_manager)
        return;
    m_manager->revert();
    // The cells were rebuilt from the saved ones: the preview attaches them again, the panels repaint.
    if (m_playManager)
        m_playManager->watermarkAudioBgChange();
    m_cellList->view()->viewport()->update();
    if (m_overlay)
        m_overlay->update();
    // The form would go on showing the values the edit gave up.
    if (m_shownCell)
        setSplitScreenInfo(m_shownCell);
}

// Receives the events of the editor's top-level window, its QWindow, the video window and the
// render surface. It only reacts to them and does not consume them.
bool QGMSSSplitScreenWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The overlay is a window of its own: it follows the editor's window and the picture by hand.
    // The window manager raises the editor's window on a click, when it takes the focus or as it moves, over the
    // overlay too (which a drag from the media panel then would not reach): the overlay goes back on top.
    const bool raised = (watched == m_watchedWindow
                         && (event->type() == QEvent::WindowActivate || event->type() == QEvent::Move))
                        || (m_watchedWindow && watched == m_watchedWindow->windowHandle()
                            && event->type() == QEvent::MouseButtonPress);
    // The press is looked for on the QWindow, because one that a child widget accepts does not
    // reach the top-level widget. A hidden overlay is left alone, since it is placed again when
    // shown.
    if (raised && m_overlay && m_overlay->isVisible())
        m_overlay->raise();
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        auto *window = qobject_cast<QBaseVideoWindow *>(m_player ? m_player->videoWindow() : nullptr);
        // A move of the editor's window counts even though nothing changes inside it: the overlay
        // has a position on the screen, not in the editor.
        if (watched == m_watchedWindow || (window && (watched == window || watched == window->renderSurface())))
            placeOverlay();
    }
    return QWidget::eventFilter(watched, event);
}

// A window manager may restack the program's window together with the windows that are its own (the editor's
// dialog) but not with theirs, leaving the overlay under the dialog after a click on the program's window, with
// no event of its own: the stacking order is watched, and the overlay goes back over the dialog.
bool QGMSSSplitScreenWidget::nativeEventFilter(const QByteArray &eventType, void *message, long *)
{
    // Runs for each native event of the program, so the cheap tests come first. The event type is
    // compared before x11IsStackingChange reads the message, which is an xcb event only under that
    // name. The check itself waits for the event loop, outside the filter.
    if (m_overlay && m_overlay->isVisible() && eventType == "xcb_generic_event_t" && x11IsStackingChange(message))
        QTimer::singleShot(0, this, &QGMSSSplitScreenWidget::keepOverlayAbove);
    // False lets Qt go on to handle the event as usual.
    return false;
}

// Raises the overlay only when it lies below the editor. With overlay 4 and editor 6 it is raised;
// with overlay 7 and editor 6 nothing happens. Raising is a stacking change too and leads back
// here, so without this comparison the two would go on calling each other.
void QGMSSSplitScreenWidget::keepOverlayAbove()
{
    if (!m_overlay || !m_overlay->isVisible() || !window()->isVisible())
        return;
    const int overlay = x11StackingIndex(m_overlay->winId()), editor = x11StackingIndex(window()->winId());
    // A negative index means that the window has no known place in the stack, and nothing is
    // compared then.
    if (overlay >= 0 && editor >= 0 && overlay < editor)
        m_overlay->raise();
}

void QGMSSSplitScreenWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The top-level window changes if this widget is moved into another one. The old window then
    // loses both filters before the new one gets them, so that it can no longer move the overlay.
    if (window() != m_watchedWindow) {
        if (m_watchedWindow) {
            m_watchedWindow->removeEventFilter(this);
            if (m_watchedWindow->windowHandle())
                m_watchedWindow->windowHandle()->removeEventFilter(this);
        }
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
        // The filter on the QWindow is what lets eventFilter see presses made on child widgets.
        if (m_watchedWindow->windowHandle())
            m_watchedWindow->windowHandle()->installEventFilter(this);
    }
    attachOverlay();
    layoutPanels();
}

void QGMSSSplitScreenWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    attachOverlay();
    layoutPanels();
}

// The overlay was shown before this window existed (a resize may come before it does): once it exists the overlay
// becomes its own, and shown again, so that the window manager keeps it above this window.
void QGMSSSplitScreenWidget::attachOverlay()
{
    // Returns until both native windows exist, and again once the overlay belongs to this window.
    // That is why showEvent and resizeEvent can call it each time without the hide and show being
    // repeated.
    if (!m_overlay || !m_overlay->windowHandle() || !window()->windowHandle()
        || m_overlay->windowHandle()->transientParent() == window()->windowHandle())
        return;
    m_overlay->windowHandle()->setTransientParent(window()->windowHandle());
    // Waits for the event loop, so the overlay may have been hidden or deleted meanwhile and is
    // tested again. The timer has this widget as its context and is dropped if the widget goes
    // first.
    QTimer::singleShot(0, this, [this] {
        if (m_overlay && m_overlay->isVisible()) {
            m_overlay->hide();
            m_overlay->show();
            m_overlay->raise();
            placeOverlay();
        }
    });
}

// Side panels have fixed widths and the middle column takes the rest, with one free pixel between
// neighbours. At 1200 by 800 the media panel covers columns 0 to 299, the middle 301 to 908 and
// the form 910 to 1199. In the middle the player covers rows 0 to 572, the control 574 to 648 and
// the list 650 to 799.
void QGMSSSplitScreenWidget::layoutPanels()
{
    const int w = width(), h = height();
    m_mediaPanel->setGeometry(0, 0, 300, h);
    m_player->setGeometry(301, 0, w - 592, h - 227);
    m_playControl->setGeometry(301, h - 226, w - 592, 75);
    m_cellList->setGeometry(301, h - 150, w - 592, 150);
    m_form->setGeometry(w - 290, 0, 290, h);
    // Follows the geometry changes above, as the picture has moved with the player.
    placeOverlay();
}

// ---- drag and drop ---------------------------------------------------------------------------------------------

QGMTMIResources *QGMSSSplitScreenWidget::droppableResource(const QMimeData *data, const QObject *source) const
{
    // Only a drag of this process under a token its registry handed out names descriptors.
    const QGMTMResourceList resources =
        QGMTMBaseViewWidget::draggedResources(data, QString::fromLatin1(kDragFormat), source);
    if (resources.isEmpty() || !resources.first() || resources.first()->resourceType() == ResourceAudio)
        return nullptr;
    return resources.first();
}

void QGMSSSplitScreenWidget::acceptEnter(QDragEnterEvent *event)
{
    // The action is set by hand and confirmed with accept, since acceptProposedAction would put
    // the proposed action back. An ignored enter keeps Qt from sending the moves that would tint
    // cells.
    if (droppableResource(event->mimeData(), event->source())) {
        event->setDropAction(cellDropAction(event));
        event->accept();
    } else {
        event->ignore();
    }
}

void QGMSSSplitScreenWidget::gestureDragEnterEvent(QDragEnterEvent *event)
{
    acceptEnter(event);
}

void QGMSSSplitScreenWidget::listWidgetDragEnterEvent(QDragEnterEvent *event, const QModelIndex &)
{
    acceptEnter(event);
}

// Moves the drag tint to the given cell. Going from cell A to cell B clears and refreshes A, tints
// and refreshes B, then remembers B as the target. A null cell changes nothing.
void QGMSSSplitScreenWidget::moveInto(QGMSSSplitScreenInfo *cell)
{
    // Drag moves arrive in a stream, and each refresh updates picture and sound, so staying on the
    // same cell must end here.
    if (!cell || (m_dragOver && cell == m_dragTarget))
        return;
    // Into a touching cell straight from another: the one left behind loses its tint.
    if (m_dragOver && m_dragTarget) {
        m_dragTarget->setDragMask(false);
        settingFormChanged(m_dragTarget, false);
    }
    m_dragOver = true;
    cell->setDragMask(true);
    settingFormChanged(cell, false);
    m_dragTarget = cell;
}

void QGMSSSplitScreenWidget::gestureDragMoveInEvent(QDragMoveEvent *, QGMSSSplitScreenInfo *cell)
{
    moveInto(cell);
}

void QGMSSSplitScreenWidget::listWidgetDragMoveInEvent(QDragMoveEvent *, const QModelIndex &index)
{
    moveInto(cellOfListIndex(index));
}

// Takes the tint off the remembered target and forgets it. With no target only the flag is reset,
// so a second call does no harm.
void QGMSSSplitScreenWidget::endDragOver()
{
    m_dragOver = false;
    if (m_dragTarget) {
        m_dragTarget->setDragMask(false);
        settingFormChanged(m_dragTarget, false);
        m_dragTarget = nullptr;
    }
}

void QGMSSSplitScreenWidget::clearDragFlags()
{
    endDragOver();
    // Every cell: the overlay marks each cell the pointer crosses, and a tint left on one would be saved.
    if (!m_manager)
        return;
    // Only cells that still carry a mark are refreshed, which spares the others an update. The
    // target was already dealt with by endDragOver.
    for (QGMSSSplitScreenInfo *cell : m_manager->screenInfos()) {
        if (cell->isDragMask() || cell->imageSetting().bDragMainImage) {
            cell->setDragMask(false);
            settingFormChanged(cell, false);
        }
    }
}

// Unlike a leave, a move out of a cell ends only the tint of the target, as the drag is still
// going on and may enter the next cell.
void QGMSSSplitScreenWidget::gestureDragMoveOutEvent(QDragMoveEvent *)
{
    if (m_dragOver)
        endDragOver();
}

void QGMSSSplitScreenWidget::listWidgetDragMoveOutEvent(QDragMoveEvent *)
{
    if (m_dragOver)
        endDragOver();
}

void QGMSSSplitScreenWidget::gestureDragLeaveEvent(QDragLeaveEvent *)
{
    clearDragFlags();
}

void QGMSSSplitScreenWidget::listWidgetDragLeaveEvent(QDragLeaveEvent *)
{
    clearDragFlags();
}

void QGMSSSplitScreenWidget::gestureDropEvent(QDropEvent *event, QGMSSSplitScreenInfo *cell)
{
    dropOn(event, cell);
}

void QGMSSSplitScreenWidget::listWidgetDropEvent(QDropEvent *event, const QModelIndex &index)
{
    dropOn(event, cellOfListIndex(index));
}

// Turns a list row into its cell. An invalid index or a row without a node gives null, which
// moveInto ignores and dropOn refuses.
QGMSSSplitScreenInfo *QGMSSSplitScreenWidget::cellOfListIndex(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    QGMSSSplitScreenNode *node = m_cellListManager->node(index.row());
    return node ? node->cell() : nullptr;
}

// Puts the first dragged resource into the cell. Everything that can fail is done before
// changeMedia, so a refused drop leaves the cell's media as it was. Each way out clears the drag
// marks, because no leave event follows a drop.
void QGMSSSplitScreenWidget::dropOn(QDropEvent *event, QGMSSSplitScreenInfo *cell)
{
    QGMTMIResources *resource = droppableResource(event->mimeData(), event->source());
    // contains compares pointers only, so a cell the manager no longer has is turned away without
    // being read.
    if (!resource || !cell || !m_manager || !m_manager->screenInfos().contains(cell)) {
        clearDragFlags();
        event->ignore();
        return;
    }
    // createData hands over a new object, and the unique_ptr frees it on each way out.
    std::unique_ptr<QGMTMIObjectData> data(resource->createData());
    if (!data) {
        clearDragFlags();
        event->ignore();
        return;
    }
    QGMTMVideoSetting setting;
    const bool described = data->readVideoSetting(setting, QSize(0, 0), 0);
    // Called before the result is looked at, so the marks go whether or not the media could be
    // read, and before the new media is put into the cell.
    clearDragFlags();
    if (!described) {
        event->ignore();
        return;
    }

    QGMSSResourceInfo info;
    QGMTMDisplayInfo display;
    resource->displayInfo(display);
    info.m_thumbnail = display.thumbnailPath;
    // A thumbnail the library made in memory comes as the picture itself.
    if (m_library) {
        // Finds the library node that holds this same descriptor, compared by pointer, and takes
        // over its picture. Without a library or a matching node the image stays empty and only
        // the thumbnail path is set.
        for (QGMTMDataNode *node : m_library->nodes()) {
            if (node && node->resourceInfo() == resource) {
                info.m_thumbnailImage = node->thumbnailImage();
                break;
            }
        }
    }
    info.m_resourcesPath = setting.path;
    // A duration of 0 marks a still picture; a clip with any other duration does not.
    info.m_onlyPicture = setting.duration == 0;
    info.m_hasAudio = !setting.onlyPicture;
    info.m_width = setting.width;
    info.m_height = setting.height;
    info.m_duration = setting.duration;
    info.m_displayHeight = setting.displayHeight;
    info.m_displayWidth = setting.displayWidth;
    // From here on the drop has succeeded. The cell takes all the details at once, and only then
    // is the event accepted and the rest of the editor told.
    cell->changeMedia(info);
    event->setDropAction(cellDropAction(event));
    event->accept();

    // Refreshes picture and sound with withSource true, as the cell has a new source now, and
    // fills the form, where the audio section is shown or hidden to suit the new media.
    listUpdateSplitScreenInfo(cell);
    // The row is refreshed before it is selected, so that the list shows the new media when the
    // selection moves to it.
    m_cellList->refreshIndexFromInfo(cell);
    m_cellList->setSelectIndex(cell);
    setSplitScreenInfo(cell);
}
