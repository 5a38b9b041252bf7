#pragma once

#include "library/views/QGMTMBaseTableWidget.h"
#include "library/views/QGMTMPanelTag.h"
#include "widgets/QBaseDetailsModel.h"
#include "widgets/QGMBaseStyleDelegate.h"

#include <QBasicTimer>
#include <QPointer>

class QCheckHeaderView;
class QGMBaseButton;
class QGMBaseSortModel;
class QGMTMViewDataRefreshThread;
class QOpacityAnimation;
class QTreeNode;

// The column of category icons: a finer wheel step and the category's own tool tip, and its wheel and mouse
// moves reported to the bar that owns it.
class QGMTMTagTableView : public QGMTMBaseTableView
{
    Q_OBJECT
public:
    explicit QGMTMTagTableView(QWidget *parent = nullptr);

signals:
    void emitWheelEvent(QWheelEvent *event);
    void emitMouseMoveEvent(QMouseEvent *event);

public slots:
    QString showToolTipText(const QModelIndex &index) override;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void updateGeometries() override;
};

// One row per category node; the decoration is the category's icon path.
class QGMTMTagModel : public QBaseDetailsModel
{
    Q_OBJECT
public:
    explicit QGMTMTagModel(QObject *parent = nullptr);

    // The nodes become the rows (a reset); the vector is copied, the nodes are not owned.
    void setNodeList(const QVector<QTreeNode *> &nodes);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QChunkRows m_nodes;
};

// Paints a category's icon, a picture of two frames stacked: the upper one normally, the lower one when selected.
// The picture comes from a thumbnail loader's cache when one is given and holds it, else from the icon path; a
// text is only ever a file name.
class QGMTMTagDelegate : public QGMControlStyleDelegate
{
    Q_OBJECT
public:
    explicit QGMTMTagDelegate(QObject *parent = nullptr);

    void setImageCache(QGMTMViewDataRefreshThread *loader);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The picture a node's icon is painted from; null when there is none.
    QImage iconImage(const QGMTMBaseNode *node) const;

private:
    QPointer<QGMTMViewDataRefreshThread> m_cache;
};

// The library's vertical category bar: a column of category icons beside the pages, with up and down arrows over
// its ends that fade in while the pointer is over the bar and the column can scroll that way.
class QGMTMTagTableWidget : public QGMTMBasePanelTag
{
    Q_OBJECT
public:
    explicit QGMTMTagTableWidget(QWidget *parent = nullptr);
    ~QGMTMTagTableWidget() override;

    // Each arrow click scrolls this far.
    static constexpr int ScrollStep = 28;

    QGMTMTagTableView *view() const { return m_view; }
    QGMTMTagModel *model() const { return m_model; }
    QGMBaseSortModel *sortModel() const { return m_sortModel; }
    QGMTMTagDelegate *delegate() const { return m_delegate; }
    QGMBaseButton *upButton() const { return m_btnUp; }
    QGMBaseButton *downButton() const { return m_btnDown; }
    QOpacityAnimation *upFade() const { return m_upFade; }
    QOpacityAnimation *downFade() const { return m_downFade; }
    bool hideTimerActive() const { return m_hideTimer.isActive(); }

    // Whether there is content above or below the shown rows.
    bool upArrowApplies() const;
    bool downArrowApplies() const;

public slots:
    void setViewData(QGMTMBaseNode *node) override;
    void SetSelectedTag(int row) override;
    void viewPressed(const QModelIndex &index);
    void onUpBtn();
    void onDownBtn();
    void btnMouseEnter(QEvent *event);
    void btnMouseLeave(QEvent *event);
    void viewWheelEvent(QWheelEvent *event);
    void viewMouseMoveEvent(QMouseEvent *event);
    // Shows or hides each arrow at once (a running fade keeps its course).
    virtual void updateArrowsNow();
    virtual void updateArrowsAnimated();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QGMTMBaseNode *nodeOfProxyIndex(const QModelIndex &index) const;

    QGMTMTagTableView *m_view = nullptr;
    QCheckHeaderView *m_horizontalHeader = nullptr;
    QCheckHeaderView *m_verticalHeader = nullptr;
    QGMTMTagModel *m_model = nullptr;
    QVector<QTreeNode *> m_nodes;
    QGMBaseSortModel *m_sortModel = nullptr;
    QGMTMTagDelegate *m_delegate = nullptr;
    QGMBaseButton *m_btnUp = nullptr;
    QGMBaseButton *m_btnDown = nullptr;
    QBasicTimer m_hideTimer;
    QOpacityAnimation *m_upFade = nullptr;
    QOpacityAnimation *m_downFade = nullptr;
};
