#pragma once

#include "library/views/QGMTMMenuManager.h"

// The item menu of the media bin: the entries for one file, or for a selection of several.
class QGMTMMediaMenuManager : public QGMTMMBaseMenuManager
{
    Q_OBJECT
public:
    explicit QGMTMMediaMenuManager(QObject *parent = nullptr);

    QGMMenu *updateItemMenu() override;

    using QGMTMMBaseMenuManager::ContextMenuRequested;

public slots:
    void ContextMenuRequested(QGMTMDataNode *node, const QPoint &pos) override;
    virtual void previewTriggered();
    virtual void addToTimelineTriggered();
};
