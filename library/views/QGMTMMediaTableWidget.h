#pragma once

#include "library/views/QGMTMBaseTableWidget.h"
#include "library/views/QGMTMTemplateDelegate.h"
#include "library/views/QGMTMTemplateModel.h"

// The media table's model: name in column 1 (editable), duration in column 2, no check boxes.
class QGMTMMediaTableModel : public QGMTMTableModel
{
    Q_OBJECT
public:
    explicit QGMTMMediaTableModel(QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void emitChangeName(const QModelIndex &index, const QString &text);
};

// The media table's painter: the kind mark in column 0, or a red veil with the conflict mark when the file is
// gone; the name edited in place.
class QGMTMMediaTableDelegate : public QGMTMTableDelegate
{
    Q_OBJECT
public:
    explicit QGMTMMediaTableDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

public slots:
    void commitAndCloseEditor();
};

// The details table of the media bin.
class QGMTMMediaTableWidget : public QGMTMBaseTableWidget
{
    Q_OBJECT
public:
    explicit QGMTMMediaTableWidget(QWidget *parent = nullptr);

    void setNodeList(const QGMTMDataNodeList *nodes) override;
    QGMTMDataNodePtrList missingFileNodes(QItemSelectionModel *selection) const;
    // A vanished file is neither dragged nor offered a menu: the bin offers to remove it instead.
    QGMTMDataNodePtrList undraggableNodes(QItemSelectionModel *selection) override
    {
        return missingFileNodes(selection);
    }

signals:
    void emitChangeName(const QModelIndex &index, const QString &text);
    void signalsTableViewMouseDoubleClickEvent(QMouseEvent *event);

public slots:
    void leftMouseReleaseSelectedList(const QModelIndexList &rows);

protected:
    void createSourceModel() override;
    QGMTMTableModel *newSourceModel() override;
    QGMTMSortModel *newSortModel() override;
    QGMTMTableDelegate *newItemDelegate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
