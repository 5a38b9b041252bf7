#include "library/views/QGMTMBaseDataPreviewWidget.h"

#include "library/data/QGMTMBaseManager.h"

QGMTMBaseDataPreviewWidget::QGMTMBaseDataPreviewWidget(QGMTMIManager *manager, QWidget *parent)
    : QWidget(parent)
{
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
}

void QGMTMBaseDataPreviewWidget::removeNodeRows(QGMTMDataNode *node)
{
    const int row = m_rows.indexOf(node);
    if (row < 0)
        return;
    m_rows.remove(row);
    if (m_currentRow >= m_rows.size())
        m_currentRow = m_rows.size() - 1;
}

void QGMTMBaseDataPreviewWidget::refreshNode(QGMTMDataNode *node)
{
    if (m_rows.contains(node))
        emit nodeRefreshed(node);
}

void QGMTMBaseDataPreviewWidget::reloadNodes()
{
    m_rows.clear();
    if (m_manager)
        for (QGMTMDataNode *node : m_manager->nodes())
            m_rows.append(node);
    m_currentRow = m_rows.isEmpty() ? -1 : qBound(0, m_currentRow, m_rows.size() - 1);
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
