#include "library/views/QGMTMBaseDataPreviewWidget.h"

#include "library/data/QGMTMBaseManager.h"
#include "library/views/QGMTMBaseListWidget.h"
#include "library/views/QGMTMBaseTableWidget.h"

QGMTMBaseDataPreviewWidget::QGMTMBaseDataPreviewWidget(QGMTMIManager *manager, QWidget *parent)
    : QWidget(parent)
{
    // Both views show the page's row vector; their models take it again whenever it changed.
    m_list = new QGMTMBaseListWidget(this);
    m_table = new QGMTMBaseTableWidget(this);
    m_table->hide();
    m_list->setNodeList(&m_rows);
    m_table->setNodeList(&m_rows);
    setManager(manager);
}

void QGMTMBaseDataPreviewWidget::setManager(QGMTMIManager *manager)
{
    m_manager = manager;
    reloadNodes();
}

void QGMTMBaseDataPreviewWidget::setDragFormat(const QString &format)
{
    m_dragFormat = format;
    m_list->setDragMimeType(format);
    m_table->setDragMimeType(format);
}

void QGMTMBaseDataPreviewWidget::removeNodeRows(QGMTMDataNode *node)
{
    // The node leaves both thumbnail loaders first (a load of it in progress ends before), as its manager
    // deletes it next.
    m_list->releaseNodeData(node);
    m_table->releaseNodeData(node);
    const int row = m_rows.indexOf(node);
    if (row < 0)
        return;
    m_rows.remove(row);
    if (m_currentRow >= m_rows.size())
        m_currentRow = m_rows.size() - 1;
    m_list->refreshAllNodes();
    m_table->refreshAllNodes();
}

void QGMTMBaseDataPreviewWidget::refreshNode(QGMTMDataNode *node)
{
    if (!m_rows.contains(node))
        return;
    m_list->refreshNode(node);
    m_table->refreshNode(node);
    emit nodeRefreshed(node);
}

void QGMTMBaseDataPreviewWidget::reloadNodes()
{
    m_rows.clear();
    if (m_manager)
        for (QGMTMDataNode *node : m_manager->nodes())
            m_rows.append(node);
    m_currentRow = m_rows.isEmpty() ? -1 : qBound(0, m_currentRow, m_rows.size() - 1);
    m_list->refreshAllNodes();
    m_table->refreshAllNodes();
}

void QGMTMBaseDataPreviewWidget::resetLists()
{
    m_currentRow = m_rows.isEmpty() ? -1 : 0;
}

void QGMTMBaseDataPreviewWidget::setCurrentRow(int row)
{
    m_currentRow = (row >= 0 && row < m_rows.size()) ? row : -1;
}

void QGMTMBaseDataPreviewWidget::DataListChanged(QObject *origin)
{
    if (origin != this)
        reloadNodes();
}
