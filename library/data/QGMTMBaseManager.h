#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QDomDocument;
class QDomElement;
class QGMTMBaseDataPreviewWidget;
class QGMTMBaseResources;
class QGMTMConfigClass;
class QGMTMDataNode;

using QGMTMDataNodeList = QVector<QGMTMDataNode *>;

// The manager interface that the views, the category factory and the downloads call.
class QGMTMIManager
{
public:
    virtual ~QGMTMIManager() = default;
    virtual int resourceType() const = 0;
    virtual const QGMTMDataNodeList &nodes() const = 0;
    virtual void reset() = 0;
    virtual QString tagTokens() const = 0;
    virtual QString name() const = 0;
    virtual void setName(const QString &name) = 0;
    virtual bool addNode(QGMTMDataNode *node) = 0;
    virtual void removeNode(QGMTMDataNode *node) = 0;
};

// One entry of a category's tag tree: a component of the items' tag paths, how many items lie at or below it,
// and the one-character key that orders it among its siblings.
struct QGMTMTagEntry
{
    QString name;
    QString displayText; // "name (count)"
    QString leafMarkers; // "-leaf-" once per distinct leaf tag below, in order of arrival
    int count = 0;
    QList<std::shared_ptr<QGMTMTagEntry>> children;
    QString sortKey;
    int sortNumber = 0;

    QGMTMTagEntry() = default;
    QGMTMTagEntry(const QGMTMTagEntry &other);
    QGMTMTagEntry &operator=(const QGMTMTagEntry &other);
    void updateDisplayText();
};

using QGMTMTagList = QList<std::shared_ptr<QGMTMTagEntry>>;

// The manager of one library category. It reads the category's configuration files into descriptors (through
// its kind's parseProperty) and keeps one data node per item, in load order, refusing a second node with the
// same id (ignoring case): the first one loaded wins, so installed items win over custom ones and both over stock
// items. It keeps a tree of the items' tags with counts for the type menu; "All" is always its first entry.
//
// Nodes are owned: removeNode deletes one; reset and the destructor only drop the pointers (the category tree
// that hands nodes out keeps them alive for the views). Views are not owned.
class QGMTMBaseManager : public QObject, public QGMTMIManager
{
    Q_OBJECT
public:
    explicit QGMTMBaseManager(QObject *parent = nullptr);
    ~QGMTMBaseManager() override;

    int resourceType() const override { return 0; }
    const QGMTMDataNodeList &nodes() const override { return m_nodes; }
    void reset() override;
    QString tagTokens() const override;
    QString name() const override { return m_name; }
    void setName(const QString &name) override;
    bool addNode(QGMTMDataNode *node) override;
    void removeNode(QGMTMDataNode *node) override;

    virtual void loadLibrary(const QString &folder);
    virtual QGMTMDataNode *currentNode() const { return m_currentNode; }
    virtual bool deleteDataFile(QGMTMDataNode *) { return false; }
    virtual QString saveCustomItem(const QString &) { return QString(); }
    // Lets the kind change the last "property" of a configuration file and saves the file when it did.
    virtual bool updateConfigFile(const QString &path, const QString &value);
    virtual bool modifyItemProperty(const QString &, QDomDocument &, QDomElement &, const QString &)
    {
        return false;
    }
    // The descriptor of one item's "property" element; null rejects the item.
    virtual QGMTMBaseResources *parseProperty(const QDomElement &property, const QString &folder,
                                              const QString &id);

    void setType(int type) { m_type = type; }
    int type() const { return m_type; }
    void setCategoryId(const QString &id) { m_categoryId = id; }
    QString categoryId() const { return m_categoryId; }
    void setCustomFolder(const QString &folder) { m_customFolder = folder; }
    QString customFolder() const { return m_customFolder; }
    QGMTMBaseResources *defaultTextItem() const { return m_defaultTextItem; }

    void setMainView(QGMTMBaseDataPreviewWidget *view);
    QGMTMBaseDataPreviewWidget *mainView() const { return m_mainView; }
    void addView(QGMTMBaseDataPreviewWidget *view);
    void removeView(QGMTMBaseDataPreviewWidget *view);
    void refreshNodeInViews(QGMTMDataNode *node);
    void refreshAllViews();
    void resetAllViews();

    // Stock items of the service's list.
    void addStockNode(const QGMTMConfigClass &item);
    void removeNodeByStockId(const QGMTMConfigClass &item);
    bool installDownloadedItem(QGMTMDataNode *node);

    // Tag tree.
    QGMTMTagList &tagList() { return m_tagList; }
    const QGMTMTagList &tagList() const { return m_tagList; }
    const QGMTMTagEntry *currentTag() const { return m_currentTag; }
    void setCurrentTag(const QGMTMTagEntry *entry) { m_currentTag = entry; }
    const QGMTMTagEntry &allEntry() const { return *m_allEntry; }
    // The tree without "OtherTag" entries and empty ones, at every level; the tree itself stays.
    QGMTMTagList visibleTags() const;
    void addTagPath(QGMTMTagList &list, QStringList parts, const QString &leaf);
    void insertTagPath(QGMTMTagList &list, QStringList tagParts, QStringList sortParts, const QString &leaf,
                       QGMTMDataNode *node);
    void removeTagPath(QGMTMTagList &list, QStringList parts);
    // The entry at the path, or null when a component is missing.
    const QGMTMTagEntry *findTagEntry(const QStringList &parts) const;

    // Descriptors of every configuration file below the folder ("config" in the path, suffix "xml"), in name
    // order; links to folders are not followed.
    QList<QGMTMBaseResources *> scanConfigFolder(const QString &folder);
    // Descriptors of the items with this id in any file below the folder with "config" in its path.
    QList<QGMTMBaseResources *> scanConfigFolderForId(const QString &folder, const QString &id);
    QGMTMBaseResources *parseItem(const QDomElement &item, const QString &folder);
    // Descriptors of the items of one configuration file (owned by the caller).
    QList<QGMTMBaseResources *> readConfigDescriptors(const QString &path);

signals:
    void emitDataListChanged(QObject *origin);

protected:
    // Files a newly listed node in the tag tree; the base uses the node's tag path with its sort keys.
    virtual void fileNodeTags(QGMTMDataNode *node);

    // The steps of updateConfigFile with another change of the last "property": the file is saved when the change
    // returns true.
    using PropertyChange = std::function<bool(const QString &folder, QDomDocument &, QDomElement &property)>;
    bool changeLastProperty(const QString &path, const PropertyChange &change);

private:
    void scanFolder(const QString &folder, QList<QGMTMBaseResources *> &out, const QString *id);
    void readConfigFile(const QString &path, const QString &folder, QList<QGMTMBaseResources *> &out,
                        const QString *id);
    QList<QGMTMBaseDataPreviewWidget *> allViews() const;
    // Deleting goes through these, so that the default text item never points at a deleted descriptor.
    void discardDescriptor(QGMTMBaseResources *descriptor);
    void discardNode(QGMTMDataNode *node);
    void attachDescriptor(QGMTMDataNode *node, QGMTMBaseResources *descriptor);

    QGMTMDataNodeList m_nodes;
    QHash<QString, int> m_idCounts; // case-folded ids of the listed nodes
    QHash<const QGMTMDataNode *, QString> m_nodeIds;
    QGMTMDataNode *m_currentNode = nullptr;
    QString m_name;
    int m_type = 0;
    QString m_categoryId;
    QString m_customFolder;
    QGMTMBaseDataPreviewWidget *m_mainView = nullptr;
    QList<QGMTMBaseDataPreviewWidget *> m_views;
    QGMTMTagList m_tagList;
    const QGMTMTagEntry *m_currentTag = nullptr;
    std::shared_ptr<QGMTMTagEntry> m_allEntry;
    QGMTMBaseResources *m_defaultTextItem = nullptr;
};
