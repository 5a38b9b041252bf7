/*
 * Builds the tree of library categories and keeps the user's stock list in step with the
 * service's. readDataNode comes first, as it makes the root, the nodes and the managers;
 * readRelativeData then hands the locally listed stock items to the managers with a matching
 * category id. readNetworkData starts a list download and a repeating timer, and onConfigTimer
 * merges the result once downloads are idle, rewriting the local list and updating the managers.
 * These steps share m_managers, so a stock item whose category has no manager there does not reach
 * the tree.
 */
#include "library/data/QGMTMTemplateManager.h"

#include "library/data/LibraryUserFiles.h"
#include "library/data/QGMTMCategoryManagers.h"
#include "library/data/QGMTMDownloadManager.h"
#include "library/data/QGMTMMediaManager.h"
#include "library/data/QGMTMMotionManagers.h"
#include "library/data/QGMTMReadConfig.h"
#include "library/data/QGMTMTextCombinerRes.h"
#include "library/data/QGMTMTextManagers.h"
#include "library/data/QGMTMTreeNodes.h"
#include "online/OnlineSettings.h"
#include "widgets/QGMHelpers.h"

#include <QDebug>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {

const int kConfigTimerMs = 10000;

// Names just the codes that get special treatment below; the values must agree with the cases in
// createManager.
enum TypeCode {
    TypeMedia = 1,
    TypeBehaviourAnimation = 9,
    TypeKeyframeMotion = 10,
    TypeTransitions = 11,
    TypeHeadTail = 14,
};

// The callers use the result directly, so each class that createManager returns has to derive from
// QGMTMBaseManager as well as from the interface.
QGMTMBaseManager *base(QGMTMIManager *manager)
{
    return dynamic_cast<QGMTMBaseManager *>(manager);
}

// Ids that differ only in letter case count as one item, so "Ab1" in one list and "ab1" in the
// other do not become a removal plus an addition.
bool sameId(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool containsId(const QList<QGMTMConfigClass> &items, const QString &id)
{
    for (const QGMTMConfigClass &item : items)
        if (sameId(item.id, id))
            return true;
    return false;
}

} // namespace

QString stockListUrl()
{
    const OnlineSettings &settings = OnlineSettings::instance();
    QString endpoint = settings.stockEndpoint;
    if (endpoint.isEmpty())
        return QString();
    // Trailing slashes are cut, however many there are, so that the path appended below is joined
    // by exactly one.
    while (endpoint.endsWith(QLatin1Char('/')))
        endpoint.chop(1);
    QUrl url(endpoint + QStringLiteral("/api/v1/stocks.xml"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("pid"), settings.productId);
    query.addQueryItem(QStringLiteral("sdkver"), stockSdkVersion());
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QGMTMTemplateManager::QGMTMTemplateManager(QObject *parent)
    : QObject(parent)
{
    m_configDownload = new QGMTMConfigDownload;
    // Neither the timer nor the download object has a Qt parent, so the destructor deletes both
    // itself.
    m_configTimer = new QTimer;
    connect(m_configTimer, &QTimer::timeout, this, &QGMTMTemplateManager::onConfigTimer);
}

// The timer stops first so that no further tick starts a merge during teardown. m_categoryNodes is
// a flat list with the nodes of all levels, so deleting its entries covers the tree below the
// root. The root is not in that list and is deleted by itself. The media and head/tail pointers
// are aliases of entries in m_managers and are only cleared.
QGMTMTemplateManager::~QGMTMTemplateManager()
{
    m_configTimer->stop();
    delete m_configTimer;
    delete m_configDownload;
    for (QGMTMIManager *manager : m_managers)
        delete manager;
    m_managers.clear();
    m_mediaManager = nullptr;
    m_headTailManager = nullptr;
    qDeleteAll(m_categoryNodes);
    m_categoryNodes.clear();
    delete m_root;
}

bool QGMTMTemplateManager::isConfigTimerActive() const
{
    return m_configTimer->isActive();
}

QGMTMIManager *QGMTMTemplateManager::createManager(int typeCode) const
{
    switch (typeCode) {
    case 1: return new QGMTMMediaManager;
    case 2: return new QGMTMBackgroundManager;
    case 3: return new QGMTMElementManager;
    case 4: return new QGMTMSplitScreenManager;
    case 5: return new QGMTMTextManager;
    case 6: return new QGMTMFilterManager;
    case 7: return new QGMTMRahmenManager;
    case 8: return new QGMTMAudioManager;
    case 9: return new QGMTMBehaviourAniManager;
    case 10: return new QGMTKeyframeMotionManager;
    case 11: return new QGMTMTransitionsManager;
    case 12: return new QGMTMRegionalManager;
    case 13: return new QGMTMTextCombinerManager;
    case 14: return new QMTMTextHeadTailManager;
    // A null result makes createCategoryNodes leave the category out.
    default: return nullptr;
    }
}

// The names and the installation folder are used while the tree is built, so setInstallFolder has
// to be called before this.
void QGMTMTemplateManager::readDataNode(const QString &path)
{
    QGMTMReadConfig reader;
    reader.setInstallFolder(m_installFolder);
    reader.readConfig(path);
    m_root = new QGMTMBaseNode;
    m_root->setName(QByteArrayLiteral("Root"));
    createCategoryNodes(reader.rootData(), m_root);
    // Made on the loader thread, the managers must live on the GUI thread, where their views and timers are.
    QThread *home = thread();
    // Qt lets an object be moved only from the thread it currently lives in, so this must run on
    // the thread that made the managers. Those already at home are left alone, as on a call from
    // the GUI thread.
    for (QGMTMIManager *manager : m_managers)
        if (QObject *object = dynamic_cast<QObject *>(manager))
            if (object->thread() != home)
                object->moveToThread(home);
}

// A record with children becomes a branch and is handled by recursion; one without becomes a leaf
// with a manager. An invisible record drops its whole subtree. Nodes enter m_categoryNodes after
// their children: a category A holding B and C is listed as B, C, A.
void QGMTMTemplateManager::createCategoryNodes(QGMTMNodeData *parentRecord, QGMTMBaseNode *parentNode)
{
    if (!parentRecord || !parentNode || parentRecord->children.isEmpty())
        return;
    const QList<QPair<QString, uint>> listTypes = readListTypes();
    for (QGMTMNodeData &record : parentRecord->children) {
        if (!record.visible)
            continue;
        auto *node = new QGMTMBaseNode;
        node->setName(record.name.toUtf8());
        node->setString(LibraryKeys::CategoryDescription, record.description.toUtf8());
        node->setString(LibraryKeys::CategoryToolTip, toolTipHtml(record.name, record.description).toUtf8());
        QString icon = record.thumbnailPath;
        normalizeNativePath(icon);
        node->setIconPath(icon.toUtf8());
        node->setParent(parentNode);
        node->setNames(record.names);
        node->setDescriptions(record.descriptions);

        if (!record.children.isEmpty()) {
            createCategoryNodes(&record, node);
        } else {
            node->setIsFile(true);
            QGMTMIManager *manager = createManager(record.typeCode);
            if (!manager) {
                // The node is detached from its parent before it is deleted. It has not yet been
                // added to the parent's children or to m_categoryNodes, so no list keeps a pointer
                // to it.
                node->setParent(nullptr);
                delete node;
                continue;
            }
            QGMTMBaseManager *category = base(manager);
            // This is a second pointer to a manager that m_managers owns. If several categories
            // have this type, the last one read is kept.
            if (record.typeCode == TypeMedia)
                m_mediaManager = static_cast<QGMTMMediaManager *>(manager);
            if (record.typeCode == TypeHeadTail) {
                m_headTailManager = static_cast<QMTMTextHeadTailManager *>(manager);
                node->setShownAsCategory(false);
            }
            // Names given through the setters before the tree was built are applied here; the
            // setters themselves reach only managers that already exist.
            switch (record.typeCode) {
            case TypeTransitions: manager->setName(m_transitionsName); break;
            case TypeBehaviourAnimation: manager->setName(m_behaviourAniName); break;
            case TypeKeyframeMotion: manager->setName(m_keyframeMotionName); break;
            case TypeHeadTail: manager->setName(m_headTailName); break;
            default: manager->setName(m_generalName); break;
            }
            // Type, category id and custom folder are in place before the two loads, so code
            // running during a load can read them. The installation's resources are loaded ahead
            // of those in the custom folder.
            category->setType(record.typeCode);
            category->setCategoryId(record.categoryId);
            category->setCustomFolder(record.customFolder);
            category->loadLibrary(record.resourceFolder);
            category->loadLibrary(record.customFolder);
            m_managers.append(manager);
            int listMode = record.listMode;
            // An entry with exactly the record's name overrides the record's own list mode; the
            // first match wins.
            for (const auto &entry : listTypes) {
                if (entry.first == record.name) {
                    listMode = int(entry.second);
                    break;
                }
            }
            node->setListMode(listMode);
            node->setManager(manager);
        }
        parentNode->appendChild(node);
        m_categoryNodes.append(node);
    }
}

// Keyframe motion and head/tail managers take this name too, so their own setters have to be
// called after this one for their names to stay.
void QGMTMTemplateManager::setGeneralName(const QString &name)
{
    m_generalName = name;
    for (QGMTMIManager *manager : m_managers) {
        const int type = base(manager)->type();
        if (type != TypeBehaviourAnimation && type != TypeTransitions)
            manager->setName(name);
    }
}

namespace {

// Several categories may share a type, so the loop does not stop at the first match. The setters
// below also store the name, for managers made later.
void nameManagersOfType(const QList<QGMTMIManager *> &managers, int type, const QString &name)
{
    for (QGMTMIManager *manager : managers)
        if (base(manager)->type() == type)
            manager->setName(name);
}

} // namespace

void QGMTMTemplateManager::setTransitionsName(const QString &name)
{
    m_transitionsName = name;
    nameManagersOfType(m_managers, TypeTransitions, name);
}

void QGMTMTemplateManager::setBehaviourAniName(const QString &name)
{
    m_behaviourAniName = name;
    nameManagersOfType(m_managers, TypeBehaviourAnimation, name);
}

void QGMTMTemplateManager::setKeyframeMotionName(const QString &name)
{
    m_keyframeMotionName = name;
    nameManagersOfType(m_managers, TypeKeyframeMotion, name);
}

void QGMTMTemplateManager::setHeadTailName(const QString &name)
{
    m_headTailName = name;
    nameManagersOfType(m_managers, TypeHeadTail, name);
}

void QGMTMTemplateManager::readRelativeData()
{
    const QGMTMConfigClassList list = readLocalConfigList(stockSdkVersion());
    // An item goes to each manager whose category id equals its main type, compared
    // case-sensitively. Items of unknown categories are passed over.
    for (const QGMTMConfigClass &item : list.items)
        for (QGMTMIManager *manager : m_managers)
            if (base(manager)->categoryId() == item.typeMain)
                base(manager)->addStockNode(item);
}

void QGMTMTemplateManager::readNetworkData(const QString &url)
{
    // stockListUrl returns an empty address when no endpoint is configured, in which case neither
    // the download nor the timer starts.
    if (url.isEmpty())
        return;
    if (m_configDownload->isRunning())
        return; // the refresh in flight ends in the merge the timer below runs
    m_configDownload->startConfigDownload(url, stockSdkVersion());
    m_configTimer->start(kConfigTimerMs);
}

QGMTMIManager *QGMTMTemplateManager::firstManagerFor(const QString &categoryKey) const
{
    for (QGMTMIManager *manager : m_managers)
        if (base(manager)->categoryId() == categoryKey)
            return manager;
    return nullptr;
}

// The early returns leave the timer running, so the test is repeated at the next tick. A list
// download that ends 12 seconds after the start is merged at the 20-second tick, provided no other
// download is pending.
void QGMTMTemplateManager::onConfigTimer()
{
    if (QGMTMDownloadManager::instance()->pendingCount() > 0)
        return;
    if (m_configDownload->isRunning())
        return;
    // Stopping before the error test ends the cycle for a failed download too. The local list then
    // stays as it is until readNetworkData is called again.
    m_configTimer->stop();
    qDebug("------------onConfigTimer---------------");
    if (m_configDownload->lastError() != 0)
        return;
    // The local list is read from disk at this point, not when the download began, so that
    // download flags saved in the meantime count.
    QList<QGMTMConfigClass> local = readConfigList(localConfigListPath(), stockSdkVersion(), QString()).items;
    mergeStockLists(local, m_configDownload->configList());
}

// Downloaded items survive even if the service no longer offers them; others are dropped. With A
// (downloaded), B and C in the local list and C and D offered, the new list is A, C, D: B is
// removed from its manager, D is added, and C stays without a change to the tree. An empty offer
// leaves just the downloaded items.
void QGMTMTemplateManager::mergeStockLists(QList<QGMTMConfigClass> &local, const QGMTMConfigClassList &downloaded)
{
    QList<QGMTMConfigClass> keep, removed, added;
    QList<QGMTMIManager *> touched;
    QGMTMConfigClassList written = downloaded;
    QList<QGMTMConfigClass> offered = downloaded.items;

    // Running backwards keeps the remaining indices valid when takeAt shortens the list. It also
    // puts the kept items in reverse order, ahead of the offered ones.
    for (int i = local.size() - 1; i >= 0; --i) {
        if (!offered.isEmpty() && containsId(offered, local[i].id))
            continue;
        if (local[i].bdownload)
            keep.append(local[i]);
        else
            removed.append(local.takeAt(i));
    }
    for (QGMTMConfigClass &item : offered) {
        // The offered record replaces the local one, so the user's download flag has to be carried
        // over or the item would count as not downloaded.
        for (const QGMTMConfigClass &twin : local)
            if (sameId(twin.id, item.id))
                item.bdownload = twin.bdownload;
        keep.append(item);
    }
    // By now the local list has lost only items that were not offered, so a missing id really is
    // new to the user.
    for (const QGMTMConfigClass &item : offered)
        if (!containsId(local, item.id))
            added.append(item);

    // One step from the old list to the new one: nothing in between is ever on disk.
    written.items = keep;
    replaceConfigList(written);

    for (const QGMTMConfigClass &item : added) {
        if (QGMTMIManager *manager = firstManagerFor(item.typeMain)) {
            base(manager)->addStockNode(item);
            if (!touched.contains(manager))
                touched.append(manager);
        }
    }
    qDebug() << "-------deleteList.size-------" << removed.size();
    for (const QGMTMConfigClass &item : removed) {
        if (QGMTMIManager *manager = firstManagerFor(item.typeMain)) {
            base(manager)->removeNodeByStockId(item);
            if (!touched.contains(manager))
                touched.append(manager);
        }
    }
    // Each manager is in the list once, so its views are refreshed a single time after all
    // changes, not once per item.
    for (QGMTMIManager *manager : touched)
        base(manager)->refreshAllViews();
}
