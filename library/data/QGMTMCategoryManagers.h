#pragma once

#include "library/data/QGMTMBaseManager.h"

class QGMTMBackgroundInfo;

// The managers of the media-like categories: each turns one item's "property" element into the descriptor of
// its kind. Child elements are matched by exact tag name in document order; a repeated element overwrites what
// an earlier one set, layers and points are appended; malformed numbers read as 0. These parsers never reject
// an item.

class QGMTMAudioManager : public QGMTMBaseManager
{
public:
    using QGMTMBaseManager::QGMTMBaseManager;
    int resourceType() const override { return 128; }
    QGMTMBaseResources *parseProperty(const QDomElement &property, const QString &folder, const QString &id) override;
};

// Besides its items, two built-in ones ("Default" and "Customize Color") that lead the list while shown.
class QGMTMBackgroundManager : public QGMTMBaseManager
{
public:
    explicit QGMTMBackgroundManager(QObject *parent = nullptr);
    ~QGMTMBackgroundManager() override;

    int resourceType() const override { return 2; }
    const QGMTMDataNodeList &nodes() const override;
    QGMTMBaseResources *parseProperty(const QDomElement &property, const QString &folder, const QString &id) override;

    void setShowBuiltInItems(bool show) { m_showBuiltIn = show; }
    bool showBuiltInItems() const { return m_showBuiltIn; }
    QGMTMDataNode *defaultNode() const { return m_defaultNode; }
    QGMTMDataNode *customColorNode() const { return m_customColorNode; }

private:
    QGMTMDataNode *m_defaultNode = nullptr;
    QGMTMDataNode *m_customColorNode = nullptr;
    bool m_showBuiltIn = false;
    mutable QGMTMDataNodeList m_shown;
};

// "tag" = "animation" makes an animated element, any other tag a static one.
class QGMTMElementManager : public QGMTMBaseManager
{
public:
    using QGMTMBaseManager::QGMTMBaseManager;
    int resourceType() const override { return 4; }
    QGMTMBaseResources *parseProperty(const QDomElement &property, const QString &folder, const QString &id) override;
};

// "tag" = "ColorFilter" and "EffectFilter" make those filters; any other tag a layered filter.
class QGMTMFilterManager : public QGMTMBaseManager
{
public:
    using QGMTMBaseManager::QGMTMBaseManager;
    int resourceType() const override { return 8; }
    QGMTMBaseResources *parseProperty(const QDomElement &property, const QString &folder, const QString &id) override;
};

class QGMTMRahmenManager : public QGMTMBaseManager
{
public:
    using QGMTMBaseManager::QGMTMBaseManager;
    int resourceType() const override { return 16; }
    QGMTMBaseResources *parseProperty(const QDomElement &property, const QString &folder, const QString &id) override;
};

class QGMTMTransitionsManager : public QGMTMBaseManager
{
public:
    using QGMTMBaseManager::QGMTMBaseManager;
    int resourceType() const override { return 512; }
    QGMTMBaseResources *parseProperty(const QDomElement &property, const QString &folder, const QString &id) override;
};

class QGMTKeyframeMotionManager : public QGMTMBaseManager
{
public:
    using QGMTMBaseManager::QGMTMBaseManager;
    int resourceType() const override { return 2048; }
    QGMTMBaseResources *parseProperty(const QDomElement &property, const QString &folder, const QString &id) override;
};
