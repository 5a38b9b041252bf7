#pragma once

#include "library/data/QGMTMConfigClass.h"

#include <QList>
#include <QObject>
#include <QString>

class QGMTMBaseNode;
class QGMTMConfigDownload;
class QGMTMIManager;
class QGMTMMediaManager;
class QGMTMNodeData;
class QMTMTextHeadTailManager;
class QTimer;

// The address of the service's stock list: the stock endpoint of the online settings with "/api/v1/stocks.xml",
// the product id and the library's SDK version; empty when no stock endpoint is configured.
QString stockListUrl();

// Owns the library's category tree: one node per visible category of the installation's category file, one
// manager per leaf category, the stock items of the user's stock list in their managers, and the merge of the
// service's stock list into the user's copy, run on a 10-second timer once the downloads are idle.
//
// readDataNode and readRelativeData may run on the start-up loader thread; the managers they make are handed to
// the manager's own (GUI) thread before they return. Everything else runs on the GUI thread.
class QGMTMTemplateManager : public QObject
{
    Q_OBJECT
public:
    explicit QGMTMTemplateManager(QObject *parent = nullptr);
    ~QGMTMTemplateManager() override;

    // The factory: a node for each visible child record of the parent record, a manager for each leaf.
    virtual void createCategoryNodes(QGMTMNodeData *parentRecord, QGMTMBaseNode *parentNode);

    void setGeneralName(const QString &name);
    void setTransitionsName(const QString &name);
    void setBehaviourAniName(const QString &name);
    void setKeyframeMotionName(const QString &name);
    void setHeadTailName(const QString &name);

    QGMTMBaseNode *rootNode() const { return m_root; }
    const QList<QGMTMBaseNode *> &categoryNodes() const { return m_categoryNodes; }
    const QList<QGMTMIManager *> &managers() const { return m_managers; }
    QGMTMMediaManager *mediaManager() const { return m_mediaManager; }
    QMTMTextHeadTailManager *headTailManager() const { return m_headTailManager; }
    QGMTMConfigDownload *configDownload() const { return m_configDownload; }
    bool isConfigTimerActive() const;

    // The installation folder that category pictures and folders are joined to; empty means the application's.
    void setInstallFolder(const QString &folder) { m_installFolder = folder; }

public slots:
    void readDataNode(const QString &path);
    void readRelativeData();
    void readNetworkData(const QString &url);
    void onConfigTimer();

private:
    void mergeStockLists(QList<QGMTMConfigClass> &local, const QGMTMConfigClassList &downloaded);
    QGMTMIManager *createManager(int typeCode) const;
    QGMTMIManager *firstManagerFor(const QString &categoryKey) const;

    QGMTMBaseNode *m_root = nullptr;
    QList<QGMTMBaseNode *> m_categoryNodes;
    QList<QGMTMIManager *> m_managers;
    QString m_generalName;
    QString m_transitionsName;
    QString m_behaviourAniName;
    QString m_keyframeMotionName;
    QString m_headTailName;
    QGMTMMediaManager *m_mediaManager = nullptr;
    QMTMTextHeadTailManager *m_headTailManager = nullptr;
    QGMTMConfigDownload *m_configDownload = nullptr;
    QTimer *m_configTimer = nullptr;
    QString m_installFolder;
};
