#pragma once

// The history list's table: QTableViewEx gives per-column tool tips and the screen centre of a cell,
// QHistoryDelegateEx paints an item's thumbnail and its text block and edits its name (without extension).

#include "widgets/QGMBaseStyleDelegate.h"
#include "widgets/QGMTableView.h"

#include <QImage>
#include <QPoint>

class QHistoryChunk;
class QHistorySortModel;

class QHistoryDelegateEx : public QGMControlStyleDelegate
{
    Q_OBJECT

public:
    explicit QHistoryDelegateEx(QObject *parent = nullptr);

    // Each drops the previous picture and loads the file only when it exists.
    void setDefaultIconFile(const QString &path);
    void setNewBadgeFile(const QString &path);
    void setErrorIconFile(const QString &path);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawBottomLine(QPainter *painter, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
    void drawGridLine(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // The name as the rename editor shows it: everything before the last dot.
    static QString nameWithoutExtension(const QString &fileName);

public slots:
    void commitAndCloseEditor();

private:
    void paintThumbnail(QPainter *painter, const QStyleOptionViewItem &option, const QHistoryChunk *chunk) const;
    void paintText(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                   const QHistoryChunk *chunk) const;

    QImage m_defaultIcon;
    QImage m_newBadge;
    QImage m_errorIcon;
};

class QTableViewEx : public QGMTableView
{
    Q_OBJECT

public:
    explicit QTableViewEx(QWidget *parent = nullptr);

    // Also makes the proxy the view's model.
    void setSortModel(QHistorySortModel *model);
    QHistorySortModel *sortModel() const { return m_sortModel; }
    // The screen position of the centre of a source index's cell.
    QPoint itemGlobalCenter(const QModelIndex &sourceIndex) const;

public slots:
    QString showToolTipText(const QModelIndex &index) override;

private:
    QHistorySortModel *m_sortModel = nullptr;
};

// The chunk behind an index of the list's models (sorted or not); null for an invalid index.
QHistoryChunk *historyChunkOf(const QModelIndex &index);
