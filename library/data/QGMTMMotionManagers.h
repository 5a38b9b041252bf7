#pragma once

#include "library/data/QGMTMBaseManager.h"

class QGMTMBaseRegionalInfo;
class QGMTMBehaviourAniInfo;

// The managers of behaviour animations, area tools and split-screen layouts.

class QGMTMBehaviourAniManager : public QGMTMBaseManager
{
public:
    using QGMTMBaseManager::QGMTMBaseManager;
    int resourceType() const override { return 1024; }
    QGMTMBaseResources *parseProperty(const QDomElement &property, const QString &folder, const QString &id) override;

    // A behaviour animation from an element's children; also reads the motions inside text styles.
    static QGMTMBehaviourAniInfo *parseBehaviourAnimation(const QDomElement &element, const QString &folder,
                                                         QGMTMIManager *owner);
};

// "tag" names the tool; any other tag rejects the item.
class QGMTMRegionalManager : public QGMTMBaseManager
{
public:
    using QGMTMBaseManager::QGMTMBaseManager;
    int resourceType() const override { return 2048; }
    QGMTMBaseResources *parseProperty(const QDomElement &property, const QString &folder, const QString &id) override;
    static void parseRegionalRect(const QDomElement &property, QGMTMBaseRegionalInfo *info);
};

class QGMTMSplitScreenManager : public QGMTMBaseManager
{
public:
    using QGMTMBaseManager::QGMTMBaseManager;
    int resourceType() const override { return 64; }
    QGMTMBaseResources *parseProperty(const QDomElement &property, const QString &folder, const QString &id) override;
    // The base load, then the first listed layout becomes the current one.
    void loadLibrary(const QString &folder) override;
    QGMTMDataNode *currentNode() const override { return m_current; }
    void removeNode(QGMTMDataNode *node) override
    {
        if (node == m_current)
            m_current = nullptr;
        QGMTMBaseManager::removeNode(node);
    }
    void reset() override
    {
        m_current = nullptr;
        QGMTMBaseManager::reset();
    }

private:
    QGMTMDataNode *m_current = nullptr;
};
