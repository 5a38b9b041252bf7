#pragma once

#include <QAbstractNativeEventFilter>
#include <QModelIndex>
#include <QPointer>
#include <QWidget>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QMouseEvent;
class QGMSSGestureOperatingForm;
class QGMSSMediaPreviewWidget;
class QGMSSPlayControl;
class QGMSSPlayManager;
class QGMSSPlayerWidget;
class QGMSSSplitScreenInfo;
class QGMSSSplitScreenListManager;
class QGMSSSplitScreenListWidget;
class QGMSSSplitScreenManager;
class QGMSSSplitScreenSetForm;
class QGMTMBaseManager;
class QGMTMIResources;

// The body of the split-screen edit dialog: the preview with the cell overlay over its picture, the cell list under
// it, the attribute form and the media panel. It keeps one cell selected in all of them, turns drops of library
// media into cell media and refreshes the changed cell in the composition and the preview.
class QGMSSSplitScreenWidget : public QWidget, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    static const char *const kDragFormat;

    explicit QGMSSSplitScreenWidget(QWidget *parent = nullptr);
    ~QGMSSSplitScreenWidget() override;

    void setSplitScreenManager(QGMSSSplitScreenManager *manager);
    QGMSSSplitScreenManager *splitScreenManager() const { return m_manager; }
    // The user's media library; the panel shows it and the drop takes thumbnails held in memory from its items.
    void setMediaLibrary(QGMTMBaseManager *library);
    QGMSSMediaPreviewWidget *mediaPanel() const { return m_mediaPanel; }
    QGMSSPlayerWidget *playerWidget() const { return m_player; }
    QGMSSPlayControl *playControl() const { return m_playControl; }
    QGMSSPlayManager *playManager() const { return m_playManager; }
    QGMSSGestureOperatingForm *overlay() const { return m_overlay; }
    QGMSSSplitScreenListWidget *cellList() const { return m_cellList; }
    QGMSSSplitScreenListManager *cellListManager() const { return m_cellListManager; }
    QGMSSSplitScreenSetForm *attributeForm() const { return m_form; }
    QGMSSSplitScreenInfo *dragTarget() const { return m_dragTarget; }
    // The cell the form shows.
    QGMSSSplitScreenInfo *shownCell() const { return m_shownCell; }

    void placeOverlay();
    void deleteOverlay();
    void applyEdit();
    void cancelEdit();

signals:
    // The form is to show this cell.
    void emitShownCellChanged(QGMSSSplitScreenInfo *cell);

public slots:
    void gestureDragEnterEvent(QDragEnterEvent *event);
    void listWidgetDragEnterEvent(QDragEnterEvent *event, const QModelIndex &index);
    void gestureDragMoveInEvent(QDragMoveEvent *event, QGMSSSplitScreenInfo *cell);
    void listWidgetDragMoveInEvent(QDragMoveEvent *event, const QModelIndex &index);
    void gestureDragMoveOutEvent(QDragMoveEvent *event);
    void listWidgetDragMoveOutEvent(QDragMoveEvent *event);
    void gestureDragLeaveEvent(QDragLeaveEvent *event);
    void listWidgetDragLeaveEvent(QDragLeaveEvent *event);
    void gestureDropEvent(QDropEvent *event, QGMSSSplitScreenInfo *cell);
    void listWidgetDropEvent(QDropEvent *event, const QModelIndex &index);
    void settingFormChanged(QGMSSSplitScreenInfo *cell, bool withSource);
    void imageSettingFormChanged(QGMSSSplitScreenInfo *cell, bool withSource);
    void audioSettingFormChanged(QGMSSSplitScreenInfo *cell, bool withSource);
    void playerStateChanged();
    void playerMousePressEvent(QMouseEvent *event);
    void gestureUpdateSplitScreenInfo(QGMSSSplitScreenInfo *cell);
    void gestureDeleteSelectedChanged(QGMSSSplitScreenInfo *cell);
    void listUpdateSplitScreenInfo(QGMSSSplitScreenInfo *cell);
    void setSplitScreenInfo(QGMSSSplitScreenInfo *cell);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The first dragged descriptor when the drag comes from this process under a token it knows and is not
    // sound; null otherwise.
    QGMTMIResources *droppableResource(const QMimeData *data, const QObject *source) const;
    void acceptEnter(QDragEnterEvent *event);
    void moveInto(QGMSSSplitScreenInfo *cell);
    void endDragOver();
    void clearDragFlags();
    void dropOn(QDropEvent *event, QGMSSSplitScreenInfo *cell);
    QGMSSSplitScreenInfo *cellOfListIndex(const QModelIndex &index) const;
    // The batch of cell updates on the preview, then the marks the player re-attaches at its next tick.
    void refreshCell(QGMSSSplitScreenInfo *cell, bool video, bool audio, bool withSource);
    void layoutPanels();
    void attachOverlay();
    void keepOverlayAbove();

    QGMSSSplitScreenManager *m_manager = nullptr;
    QGMTMBaseManager *m_library = nullptr;
    QGMSSMediaPreviewWidget *m_mediaPanel = nullptr;
    QGMSSPlayerWidget *m_player = nullptr;
    QGMSSPlayControl *m_playControl = nullptr;
    QGMSSPlayManager *m_playManager = nullptr;
    QPointer<QGMSSGestureOperatingForm> m_overlay;
    QGMSSSplitScreenInfo *m_dragTarget = nullptr;
    bool m_dragOver = false;
    QGMSSSplitScreenListWidget *m_cellList = nullptr;
    QGMSSSplitScreenListManager *m_cellListManager = nullptr;
    QGMSSSplitScreenSetForm *m_form = nullptr;
    QGMSSSplitScreenInfo *m_shownCell = nullptr;
    QWidget *m_watchedWindow = nullptr;
    QList<QPointer<QObject>> m_watchedPicture;
};
