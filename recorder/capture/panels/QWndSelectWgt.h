#pragma once

// The window and game picker: a frameless pop-up with a grid of live thumbnails of the open top-level windows,
// from which the window target (window mode) or the game target (game mode, filtered and ordered by the game
// lists) is chosen with OK or a double click. The live thumbnails are painted by an input-transparent overlay
// window lying exactly over the grid's viewport, shaped to the thumbnail rectangles (without a compositing
// manager a translucent window is not see-through). Also the two small target panels that open it.

#include "widgets/QBaseDetailsModel.h"
#include "widgets/QBaseIconListDelegate.h"
#include "widgets/QGMBaseSortModel.h"
#include "widgets/QGMListView.h"
#include "widgets/QGMWidget.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QVector>

class IBaseChunk;
class QGMBaseButton;
class QGMScrollBar;
class QLabel;
class QWindowEnumerator;
class QWndInfo;

// Paints the registered window thumbnails of its records; clicks and the wheel pass through to the grid.
class QViewGridDrawWindows : public QDialog
{
    Q_OBJECT
public:
    explicit QViewGridDrawWindows(QWidget *parent = nullptr);
    ~QViewGridDrawWindows() override;

    void setRecords(const QList<QWndInfo *> &records) { m_records = records; }
    // The thumbnail rectangles (own coordinates): the window's shape, repainted.
    void setItemRects(const QList<QRect> &rects);
    QList<QRect> itemRects() const { return m_rects; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void clearInputShape();

    QList<QWndInfo *> m_records;
    QList<QRect> m_rects;
};

class QGMGridListView : public QGMListView
{
    Q_OBJECT
public:
    explicit QGMGridListView(QWidget *parent = nullptr);
    ~QGMGridListView() override;

    void setOverlay(QWidget *overlay);
    // Puts the overlay over the viewport, in global coordinates.
    void placeOverlay();
    // Tool tips: the timer that waits for the mouse to rest runs only while the mouse is over the grid, not for
    // as long as the program lives.
    void setToolTipEnabled(bool on);

signals:
    void emitItemGeometryChange();

public slots:
    void verticalScrollbarValueChanged(int value) override;

protected:
    void updateGeometries() override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_overlay;
};

class QWndModel : public QGmDynamicModel
{
    Q_OBJECT
public:
    explicit QWndModel(QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
};

// Accepted games (flag 0) before other windows (flag 1), each group by title.
class QWndSortModel : public QGMBaseSortModel
{
    Q_OBJECT
public:
    explicit QWndSortModel(QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

class QWndPreviewDelegate : public QGMListControlStyleDelegate
{
    Q_OBJECT
public:
    explicit QWndPreviewDelegate(QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class QWndSelectWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QWndSelectWgt(QWidget *parent = nullptr);
    ~QWndSelectWgt() override;

    void setDynamicSortFilter(bool gameMode);
    bool isEmpty() const { return m_records.isEmpty(); }
    QList<QWndInfo *> records() const { return m_records; }
    QGMGridListView *listView() const { return m_listView; }
    QViewGridDrawWindows *overlay() const { return m_overlay; }
    QGMBaseButton *okButton() const { return m_btnOK; }
    QGMBaseButton *cancelButton() const { return m_btnCancel; }
    QGMBaseButton *refreshButton() const { return m_btnRefresh; }

    void updateDrawLayout() override;

signals:
    void emitHide();
    void emitSelectedWindow(const QString &title, const QRect &rect);
    void emitSelectedGameInfo(const QString &info);

public slots:
    void OnRefresh();
    void OnBtnOK();
    void OnViewItemRectChange();
    void OnDoubleClick(const QModelIndex &index);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupUi();
    void rebuildList();
    void clearList();

    QGMBaseButton *m_btnRefresh = nullptr;
    QGMBaseButton *m_btnOK = nullptr;
    QGMBaseButton *m_btnCancel = nullptr;
    QGMGridListView *m_listView = nullptr;
    QLabel *m_labRefresh = nullptr;
    QGMScrollBar *m_scrollBar = nullptr;
    QList<QWndInfo *> m_records;
    QWndModel m_model;
    QWndSortModel *m_sortModel = nullptr;
    QWndPreviewDelegate *m_delegate = nullptr;
    QChunkRows m_items;
    QViewGridDrawWindows *m_overlay = nullptr;
    QWindowEnumerator *m_enumerator = nullptr;
    bool m_gameMode = false;
};

// The window mode's and the game mode's target panels: a big icon and the button that opens the picker.
class QSelectTargetWgt : public QGMWidget
{
    Q_OBJECT
public:
    QGMBaseButton *listButton() const { return m_button; }

signals:
    void emitShowList(const QPoint &global);

public slots:
    void OnSetText(const QString &text);
    void OnSetBtnCheckedFalse();
    void OnBtnList();

public:
    void updateDrawLayout() override;

protected:
    QSelectTargetWgt(const char *objectName, const QSize &formSize, const char *buttonName, const QString &text,
                     int textWidth, QWidget *parent);
    void setIcon(const QString &path);
    void paintEvent(QPaintEvent *event) override;

private:
    QGMBaseButton *m_button = nullptr;
    QImage m_icon;
    int m_textWidth = 0;
};

class QSelectWindowWgt : public QSelectTargetWgt
{
    Q_OBJECT
public:
    explicit QSelectWindowWgt(QWidget *parent = nullptr);

signals:
    void emitShowWindowList(const QPoint &global);
};

class QSelectGameWgt : public QSelectTargetWgt
{
    Q_OBJECT
public:
    explicit QSelectGameWgt(QWidget *parent = nullptr);
    void setHasGame(bool hasGame);
    bool hasGame() const { return m_hasGame; }

signals:
    void emitShowGameList(const QPoint &global);

private:
    bool m_hasGame = false;
};
