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

    // How the media bin orders its items: 0 none, 1 name, 2 duration, 3 type, 4 size, 5 date created.
    int sortStyle() const { return m_sortStyle; }
    void setSortStyle(int style) { m_sortStyle = style; }

protected:
    void fileNodeTags(QGMTMDataNode *node) override;

private:
    int m_sortStyle = 0;
};
