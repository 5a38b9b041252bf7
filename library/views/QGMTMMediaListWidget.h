#pragma once

#include "library/views/QGMTMBaseListWidget.h"
#include "library/views/QGMTMTemplateDelegate.h"
#include "library/views/QGMTMTemplateModel.h"

#include <QPoint>

#include <functional>

class QAbstractItemView;
class QEvent;
class QLineEdit;
class QMouseEvent;

// What the media bin's views share: a node's file is gone from the disk.
namespace QGMTMMediaFiles {
bool isMissing(const QGMTMDataNode *node);
// The nodes of the selected rows (column 0) whose files are gone.
QGMTMDataNodePtrList missingFileNodes(QItemSelectionModel *selection, int column);
// The name shown in the editor: the text before its last ".".
QString editableName(const QString &text);
// The kind mark of a media type (audio, picture, video); empty for other kinds.
QString kindIconPath(int type);
QString conflictIconPath();
// A picture file decoded once and kept while the file is unchanged (thumbnailImage): painting reads thumbnails
// and marks on every repaint, and decoding them each time made a repaint cost a frame.
QImage cachedImage(const QString &path);
// A media view's viewport mouse events: a double click on empty space goes to onEmptyDoubleClick and is eaten;
// a left release reports the selected rows after the view's own handling, so the selection is the released one.
bool filterViewportEvent(QObject *receiver, QAbstractItemView *view, QObject *watched, QEvent *event,
                         const std::function<void(QMouseEvent *)> &onEmptyDoubleClick,
                         const std::function<void(const QModelIndexList &)> &onSelectionReleased);
} // namespace QGMTMMediaFiles

// The media list's model: an edited name becomes a request to rename, the node itself is changed by the bin.
class QGMTMMediaListModel : public QGMTMTemplateModel
{
    Q_OBJECT
public:
    explicit QGMTMMediaListModel(QObject *parent = nullptr);
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void emitChangeName(const QModelIndex &index, const QString &text);
};

// The media list's painter: the kind mark on each thumbnail, a dark veil with the conflict mark over a file that
// is gone, and the name edited in place (never for a file that is gone).
class QGMTMMediaListDelegate : public QGMTMTemplateDelegate
{
    Q_OBJECT
public:
    explicit QGMTMMediaListDelegate(QObject *parent = nullptr);

    void drawImage(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QImage itemImage(const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

public slots:
    void commitAndCloseEditor();

private:
    QRect textArea(const QStyleOptionViewItem &option) const;

    QPoint m_lastPress{-1, -1};
    bool m_rightButton = false;
};

// The thumbnail list of the media bin.
class QGMTMMediaListWidget : public QGMTMBaseListWidget
{
    Q_OBJECT
public:
    explicit QGMTMMediaListWidget(QWidget *parent = nullptr);

    void setNodeList(const QGMTMDataNodeList *nodes) override;
    QGMTMDataNodePtrList missingFileNodes(QItemSelectionModel *selection) const;
    // A vanished file is neither dragged nor offered a menu: the bin offers to remove it instead.
    QGMTMDataNodePtrList undraggableNodes(QItemSelectionModel *selection) override
    {
        return missingFileNodes(selection);
    }

signals:
    void emitChangeName(const QModelIndex &index, const QString &text);
    void signalsListViewMouseDoubleClickEvent(QMouseEvent *event);

public slots:
    void leftMouseReleaseSelectedList(const QModelIndexList &rows);

protected:
    void createSourceModel() override;
    void createSortModel() override;
    void createItemDelegate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
