#pragma once

#include "library/views/QGMTMBaseViewWidget.h"
#include "widgets/QGMListView.h"

#include <QColor>
#include <QMap>
#include <QModelIndex>
#include <QPoint>
#include <QSize>

class QGMStyleButton;
class QGMTMTemplateDelegate;
class QItemButtonList;
class QItemSelectionModel;

// The rubber band of the library's list and table views.
struct QGMTMRubberBand
{
    bool dragArmed = false;
    int cursorShape = 0;
    bool enabled = true;
    bool buttonHeld = false;
    bool active = false;
    QPoint pressPoint;
    QPoint currentPoint;
    QPersistentModelIndex pressedIndex;
    QPoint pressOffset;
    QColor borderColor{240, 240, 240};
    QColor fillColor{105, 99, 111, 50};

    // Fills and outlines the band between the two points, clipped to the viewport.
    void paint(QPainter *painter, const QPoint &anchor, const QRect &viewport) const;
    // The press became a drag: its release goes to the drop target, so the band ends here.
    void endForDrag()
    {
        buttonHeld = false;
        dragArmed = false;
        active = false;
    }
};

// The grid of a library category: announces its visible rows for thumbnails, draws a rubber band and hands drags
// to its widget instead of starting Qt's own.
class QGMTMBaseListView : public QGMListView
{
    Q_OBJECT
public:
    explicit QGMTMBaseListView(QWidget *parent = nullptr);

    QGMTMRubberBand &band() { return m_band; }
    void setBandFillColor(const QColor &color) { m_band.fillColor = color; }
    void setBandBorderColor(const QColor &color) { m_band.borderColor = color; }
    void setItemCursorShape(int shape) { m_band.cursorShape = shape; }
    bool isDragging() const { return state() == DraggingState; }

signals:
    void emitCancelSelected(const QModelIndex &index);
    void emitPerformDragList(QItemSelectionModel *selection);
    void emitRefreshDataRange(int first, int last);

public slots:
    void verticalValueChanged(int value);
    void verticalValueChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool multiSelection() const;

    QGMTMRubberBand m_band;
    int m_pressScrollY = 0;
    int m_pressScrollX = 0;
    int m_scrollY = 0;
    int m_scrollX = 0;
};

// Item size and spacing of one list style.
struct QGMTMListStyleSize
{
    QSize itemSize;
    int style = 0;
    int spacing = 0;
};
using QGMTMListStyleSizes = QMap<int, QGMTMListStyleSize>;

// The thumbnail list of a library category in three sizes (styles 0, 1, 2), with Play, Pause and Delete buttons
// drawn in the items besides the base's five.
class QGMTMBaseListWidget : public QGMTMBaseViewWidget
{
    Q_OBJECT
public:
    explicit QGMTMBaseListWidget(QWidget *parent = nullptr);
    ~QGMTMBaseListWidget() override;

    void retranslate() override;
    void setNodeList(const QGMTMDataNodeList *nodes) override;
    void refreshNode(QGMTMDataNode *node) override;
    void updateNodeButtons(const QGMTMDataNodeList &nodes) override;

    void setStyleSizes(const QGMTMListStyleSizes &sizes);
    QGMTMListStyleSizes styleSizes() const { return m_sizes; }
    int listStyle() const { return m_style; }
    void setPlayButtonShown(bool shown, bool hoverOnly);
    void setPauseButtonShown(bool shown, bool hoverOnly);
    void setDeleteButtonShown(bool shown);
    void setHoverOverlay(bool on);
    void setBandFillColor(const QColor &color);
    void setBandBorderColor(const QColor &color);
    void setItemCursorShape(int shape);
    void setSearchPattern(const QString &text);
    // Places the item buttons for the current style again (after their images changed).
    void placeItemButtons();

    QGMTMBaseListView *view() const { return m_view; }
    QGMTMTemplateDelegate *delegate() const { return m_delegate; }
    QItemButtonList *buttonList() const { return m_buttons; }
    QGMStyleButton *playButton() const { return m_playButton; }
    QGMStyleButton *pauseButton() const { return m_pauseButton; }
    QGMStyleButton *deleteButton() const { return m_deleteButton; }

    void updatePlayButton(QGMTMDataNode *node);
    void updatePauseButton(QGMTMDataNode *node);
    void updateDeleteButton(QGMTMDataNode *node);

signals:
    void emitDeleteSelected(QGMTMDataNode *node);

public slots:
    virtual void SetListStyle(int style);
    void contextMenuRequested(const QPoint &pos) override;
    void OnClickPlay(const QModelIndex &index);
    void OnClickPause(const QModelIndex &index);
    void OnClickDelete(const QModelIndex &index);
    void OnClickSetColor(const QModelIndex &index) override;

protected:
    virtual void createListView();
    virtual void createItemDelegate();
    void createSourceModel() override;
    void createSortModel() override;
    void releaseViewObjects() override;
    void updateDrawLayout() override;
    void showEvent(QShowEvent *event) override;

    // A page's list replaces the view or the painter in its own creation steps.
    QGMTMBaseListView *m_view = nullptr;
    QGMTMTemplateDelegate *m_delegate = nullptr;

private:
    void makeCurrent(const QModelIndex &index);

    int m_style = 0;
    QGMTMListStyleSizes m_sizes;
    QItemButtonList *m_buttons = nullptr;
    QGMStyleButton *m_playButton = nullptr;
    bool m_playShown = false;
    bool m_playHoverOnly = false;
    bool m_hoverOverlay = false;
    QGMStyleButton *m_pauseButton = nullptr;
    bool m_pauseShown = false;
    bool m_pauseHoverOnly = false;
    QGMStyleButton *m_deleteButton = nullptr;
    bool m_deleteShown = false;
};
