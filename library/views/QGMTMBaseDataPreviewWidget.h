#pragma once

#include <QByteArray>
#include <QVector>
#include <QWidget>

class QGMTMBaseListWidget;
class QGMTMBaseTableWidget;
class QGMTMDataNode;
class QGMTMIManager;

// The panel of one library category: it lists the manager's data nodes (one row per node, in the manager's
// order) in a list view and a table view, and drags items under the manager's name. This is the part the
// managers call; the views themselves hang below it.
class QGMTMBaseDataPreviewWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QGMTMBaseDataPreviewWidget(QGMTMIManager *manager = nullptr, QWidget *parent = nullptr);

    QGMTMIManager *manager() const { return m_manager; }
    void setManager(QGMTMIManager *manager);

    // The format under which the list and table views drag their items.
    void setDragFormat(const QString &format);
    QString dragFormat() const { return m_dragFormat; }

    // The node's row leaves both views; nothing when the node has no row.
    void removeNodeRows(QGMTMDataNode *node);
    // The node's row is drawn again from its keys.
    void refreshNode(QGMTMDataNode *node);
    // Rows are read again from the manager; an empty list shows the empty state.
    void reloadNodes();
    // Both views go back to their first row.
    void resetLists();

    QGMTMBaseListWidget *listWidget() const { return m_list; }
    QGMTMBaseTableWidget *tableWidget() const { return m_table; }
    const QVector<QGMTMDataNode *> &rows() const { return m_rows; }
    bool showsEmptyState() const { return m_rows.isEmpty(); }
    int currentRow() const { return m_currentRow; }
    void setCurrentRow(int row);

public slots:
    // Another panel of the category changed the node list.
    void DataListChanged(QObject *origin);

signals:
    void nodeRefreshed(QGMTMDataNode *node);

private:
    QGMTMBaseListWidget *m_list = nullptr;
    QGMTMBaseTableWidget *m_table = nullptr;
    QGMTMIManager *m_manager = nullptr;
    QString m_dragFormat;
    QVector<QGMTMDataNode *> m_rows;
    int m_currentRow = -1;
};
