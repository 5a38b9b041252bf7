#pragma once

#include "library/data/QGMTMBaseManager.h"

// The user's own media: the files imported in the media bin. Its items never come from configuration files; each
// is filed under its media kind ("Audio", "Image" or "Video") without sort keys.
class QGMTMMediaManager : public QGMTMBaseManager
{
    Q_OBJECT
public:
    explicit QGMTMMediaManager(QObject *parent = nullptr)
        : QGMTMBaseManager(parent)
    {
    }

    int resourceType() const override { return 1; }

protected:
    void fileNodeTags(QGMTMDataNode *node) override;
};
