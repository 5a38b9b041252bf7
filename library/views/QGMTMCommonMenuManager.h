#pragma once

#include "library/views/QGMTMMenuManager.h"

// The item menu of a page of downloadable resources: download entries while an item is not on disk, then the
// entries its category offers. The empty area opens no menu.
class QGMTMCommonMenuManager : public QGMTMMBaseMenuManager
{
    Q_OBJECT
public:
    explicit QGMTMCommonMenuManager(QObject *parent = nullptr);

    QGMMenu *updateItemMenu() override;
    QGMMenu *updateSortMenu() override { return nullptr; }

public slots:
    void ContextMenuRequested(QGMTMDataNode *node, const QPoint &pos) override;
    void ContextMenuRequested(const QModelIndex &index, const QPoint &pos) override;
};
