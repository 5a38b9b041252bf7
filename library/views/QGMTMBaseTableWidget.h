#pragma once

#include "library/views/QGMTMBaseListWidget.h"
#include "widgets/QGMTableView.h"

#include <QStringList>

class QCheckHeaderView;
class QGMTMTableDelegate;
class QGMTMTableModel;
class QGMTMSortModel;
class QHeaderView;
class QItemButtonList;

// The details table of a library category: rows selected by a rubber band, visible rows announced for
// thumbnails, drags handed to its widget instead of Qt's own.
class QGMTMBaseTableView : public QGMTableView
{
    Q_OBJECT
public:
    explicit QGMTMBaseTableView(QWidget *parent = nullptr);

    QGMTMRubberBand &band() { return m_band; }
    void setBandFillColor(const QColor &color) { m_band.fillColor = color; }
    void setBandBorderColor(const QColor &color) { m_band.borderColor = color; }
    void setItemCursorShape(int shape) { m_band.cursorShape = shape; }

signals:
    void emitCancelSelected(const QModelIndex &index);
    void emitPerformDragList(QItemSelectionModel *selection);
    void emitRefreshDataRange(int first, int last);

public slots:
    void verticalValueChange(int value);
    void verticalValueChange();
    virtual void selectCellsInRect(const QRect &rect, QItemSelectionModel::SelectionFlags flags);
    virtual void selectCellsBetween(const QPoint &a, const QPoint &b, QItemSelectionModel::SelectionFlags flags);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags flags) override;
    void updateGeometries() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool multiSelection() const;
    QPoint bandAnchor() const;

    QGMTMRubberBand m_band;
};

// The details table: thumbnail or colour swatch, name, duration (with the download bar) and the download and add
// buttons; no Play, Pause or Delete buttons.
class QGMTMBaseTableWidget : public QGMTMBaseViewWidget
{
    Q_OBJECT
public:
    explicit QGMTMBaseTableWidget(QWidget *parent = nullptr);
    ~QGMTMBaseTableWidget() override;

    void setNodeList(const QGMTMDataNodeList *nodes) override;
    void updateNodeButtons(const QGMTMDataNodeList &nodes) override;

    void setHeaderLabels(const QStringList &labels);
    void setColumnWidth(int column, int width);
    void setSearchPattern(const QString &text);
    void setBandFillColor(const QColor &color);
    void setBandBorderColor(const QColor &color);
    void setItemCursorShape(int shape);

    QGMTMBaseTableView *view() const { return m_view; }
    QGMTMTableDelegate *delegate() const { return m_delegate; }
    QItemButtonList *thumbnailButtons() const { return m_thumbnailButtons; }
    QItemButtonList *rowButtons() const { return m_rowButtons; }

public slots:
    void contextMenuRequested(const QPoint &pos) override;
    void OnClickSetColor(const QModelIndex &index) override;

protected:
    virtual void createTableView();
    virtual void createHorizontalHeader();
    virtual void createVerticalHeader();
    virtual void createItemDelegate();
    void createSourceModel() override;
    void createSortModel() override;
    // The model, sort model and painter a table creates; its creation steps give them the table look.
    virtual QGMTMTableModel *newSourceModel();
    virtual QGMTMSortModel *newSortModel();
    virtual QGMTMTableDelegate *newItemDelegate();
    void releaseViewObjects() override;
    void updateDrawLayout() override;
    void showEvent(QShowEvent *event) override;

    // A page's table replaces the view or the painter in its own creation steps.
    QGMTMBaseTableView *m_view = nullptr;
    QGMTMTableDelegate *m_delegate = nullptr;

private:
    QCheckHeaderView *m_horizontalHeader = nullptr;
    QCheckHeaderView *m_verticalHeader = nullptr;
    QItemButtonList *m_thumbnailButtons = nullptr;
    QItemButtonList *m_rowButtons = nullptr;
    QStringList m_headerLabels;
};
