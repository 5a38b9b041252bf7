/*
 * Keeps the items of a library in memory as nodes, together with a tree of tags that counts them
 * and the views that show them. scanFolder finds config files, readConfigFile splits them into
 * items, and parseItem turns each into a descriptor whose concrete object comes from
 * parseProperty; loadLibrary and addStockNode wrap descriptors in nodes and file them with
 * addNode. addNode and removeNode keep the node list, the id counts and the tag tree in step, so
 * nodes have to come and go through them. m_defaultTextItem is a bare pointer to one of the
 * descriptors, which is why deletion goes through discardNode or discardDescriptor.
 */
#include "library/data/QGMTMBaseManager.h"

#include "platform/system/ParserXML.h"
#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMConfigClass.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMBaseDataPreviewWidget.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

using namespace LibraryKeys;

namespace {

const QString allName = QStringLiteral("All");
const QString defaultTextId = QStringLiteral("text.basic.default");

// The part after the first "/", or empty when there is none.
QString afterFirstSlash(const QString &text)
{
    const int slash = text.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : text.mid(slash + 1);
}

// Names are compared exactly, case included, unlike item ids, which addNode folds first.
int indexOfName(const QGMTMTagList &list, const QString &name)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i)->name == name)
            return i;
    return -1;
}

// Counts and leaf markers of one entry for one more item below it.
void countLeaf(QGMTMTagEntry &entry, const QString &leaf)
{
    // The whole marker is looked for: a leaf "a" is not yet recorded by a marker "-ab-".
    const QString marker = QStringLiteral("-%1-").arg(leaf);
    // Markers record which leaves occur, the count how many items there are. Two items with leaf
    // "A" and one with "B" give the markers "-A--B-" and the count 3.
    if (!entry.leafMarkers.contains(marker, Qt::CaseInsensitive))
        entry.leafMarkers += marker;
    ++entry.count;
    entry.updateDisplayText();
}

// A hidden or empty entry takes its whole subtree with it. The result is built from new entries,
// so changing it leaves the manager's own tree as it was.
QGMTMTagList visibleCopy(const QGMTMTagList &list)
{
    QGMTMTagList out;
    for (const auto &entry : list) {
        if (entry->name.contains(QLatin1String("OtherTag")) || entry->count < 1)
            continue;
        auto copy = std::make_shared<QGMTMTagEntry>();
        copy->name = entry->name;
        copy->displayText = entry->displayText;
        copy->leafMarkers = entry->leafMarkers;
        copy->count = entry->count;
        copy->sortKey = entry->sortKey;
        copy->sortNumber = entry->sortNumber;
        copy->children = visibleCopy(entry->children);
        out.append(copy);
    }
    return out;
}

bool parseDocument(const QString &path, QDomDocument &document)
{
    QString error;
    if (!ParserXML::readXmlFile(path, document, &error)) {
        qDebug().noquote() << "----path---errorLine----errorColumn--" << path << error;
        return false;
    }
    return true;
}

} // namespace

QGMTMTagEntry::QGMTMTagEntry(const QGMTMTagEntry &other)
{
    *this = other;
}

// Children are held by shared pointers, so a plain member copy would leave both entries sharing
// one subtree, and a count changed in one would show in the other. Each child is therefore copied
// in turn, which recurses through this operator.
QGMTMTagEntry &QGMTMTagEntry::operator=(const QGMTMTagEntry &other)
{
    // Without this check, clearing the children below would also empty the source.
    if (this == &other)
        return *this;
    name = other.name;
    displayText = other.displayText;
    leafMarkers = other.leafMarkers;
    count = other.count;
    sortKey = other.sortKey;
    sortNumber = other.sortNumber;
    children.clear();
    for (const auto &child : other.children)
        children.append(std::make_shared<QGMTMTagEntry>(*child));
    return *this;
}

void QGMTMTagEntry::updateDisplayText()
{
    displayText = QStringLiteral("%1 (%2)").arg(name).arg(count);
}

QGMTMBaseManager::QGMTMBaseManager(QObject *parent)
    : QObject(parent), m_allEntry(std::make_shared<QGMTMTagEntry>())
{
    // The "All" entry is the first in the list and is also held by m_allEntry, so it outlives a
    // cleared list and can serve as the fallback for m_currentTag.
    m_allEntry->name = allName;
    m_allEntry->sortKey = QStringLiteral("a");
    m_allEntry->updateDisplayText();
    m_tagList.append(m_allEntry);
    m_currentTag = m_allEntry.get();
}

QGMTMBaseManager::~QGMTMBaseManager() = default;

void QGMTMBaseManager::reset()
{
    m_nodes.clear();
    m_idCounts.clear();
    m_nodeIds.clear();
    // Clearing the list lets go of the tag entries, one of which m_currentTag may point to, so
    // that pointer is moved back to "All" below. The "All" entry itself is reset in place rather
    // than replaced, which keeps its address valid.
    m_tagList.clear();
    m_allEntry->name = allName;
    m_allEntry->sortKey = QStringLiteral("a");
    m_allEntry->count = 0;
    m_allEntry->leafMarkers.clear();
    m_allEntry->children.clear();
    m_allEntry->updateDisplayText();
    m_tagList.append(m_allEntry);
    m_currentTag = m_allEntry.get();
}

QString QGMTMBaseManager::tagTokens() const
{
    QString tokens = QStringLiteral("-");
    // Each entry drops its leading "-" because the text before it already ends in one: "-A--B-"
    // and "-C-" join to "-A--B-C-". An entry without markers adds nothing. Only top-level entries
    // are visited, which is enough because countLeaf records the leaf at every level of a path.
    for (const auto &entry : m_tagList)
        tokens += entry->leafMarkers.mid(1);
    return tokens;
}

void QGMTMBaseManager::setName(const QString &name)
{
    m_name = name;
    if (m_mainView)
        m_mainView->setDragFormat(name);
}

// A false result means the node was not taken: it is in no list or count and the caller still has
// to dispose of it, as loadLibrary and addStockNode do with discardNode.
bool QGMTMBaseManager::addNode(QGMTMDataNode *node)
{
    if (!node)
        return false;
    node->setOwner(this);
    const QString id = node->stringKey(Id);
    const QString folded = id.toCaseFolded();
    // Ids that differ only in case are duplicates, so "Text.A" is refused once "text.a" is filed.
    // Nodes without an id are not checked and can be added freely.
    if (!id.isEmpty() && m_idCounts.value(folded) > 0)
        return false;
    m_nodes.append(node);
    if (!id.isEmpty()) {
        ++m_idCounts[folded];
        // The folded id is remembered per node, so removeNode lowers the same count even if the
        // node's Id key has changed since.
        m_nodeIds.insert(node, folded);
    }
    fileNodeTags(node);
    ++m_allEntry->count;
    m_allEntry->updateDisplayText();
    return true;
}

void QGMTMBaseManager::fileNodeTags(QGMTMDataNode *node)
{
    // split returns at least one part even for an empty tag, so last() is valid. For "Title/Basic"
    // the leaf is "Basic", and it is recorded in the "Title" entry as well as in its child.
    const QStringList tagParts = node->stringKey(Tag).split(QLatin1Char('/'));
    const QStringList sortParts = node->stringKey(TagSortId).split(QLatin1Char('/'));
    insertTagPath(m_tagList, tagParts, sortParts, tagParts.last(), node);
}

void QGMTMBaseManager::removeNode(QGMTMDataNode *node)
{
    if (!node)
        return;
    // Views drop their rows first, while the node still exists. This happens even for a node that
    // is not in the list, which is then neither uncounted nor deleted.
    for (QGMTMBaseDataPreviewWidget *view : allViews())
        view->removeNodeRows(node);
    const int index = m_nodes.indexOf(node);
    if (index < 0)
        return;
    m_nodes.remove(index);
    const auto id = m_nodeIds.constFind(node);
    if (id != m_nodeIds.constEnd()) {
        if (--m_idCounts[*id] <= 0)
            m_idCounts.remove(*id);
        m_nodeIds.erase(id);
    }
    if (m_currentNode == node)
        m_currentNode = nullptr;
    // The path is read from the node's present Tag, which must be the one it was filed under for
    // the counts to balance. It is also read before discardNode deletes the node.
    removeTagPath(m_tagList, node->stringKey(Tag).split(QLatin1Char('/')));
    --m_allEntry->count;
    m_allEntry->updateDisplayText();
    discardNode(node);
}

void QGMTMBaseManager::loadLibrary(const QString &folder)
{
    for (QGMTMBaseResources *descriptor : scanConfigFolder(folder)) {
        // An item without an id is not loaded; addNode would not refuse it, since it checks only
        // non-empty ids for duplicates.
        if (descriptor->id().isEmpty()) {
            discardDescriptor(descriptor);
            continue;
        }
        auto *node = new QGMTMDataNode;
        node->setResourceInfo(descriptor);
        // The node's keys have to be complete before addNode, which reads Id, Tag and TagSortId
        // from it.
        node->refreshData();
        node->setStringKey(Duration, descriptor->durationText());
        if (!addNode(node))
            discardNode(node);
    }
}

bool QGMTMBaseManager::updateConfigFile(const QString &path, const QString &value)
{
    return changeLastProperty(path, [this, &value](const QString &folder, QDomDocument &document,
                                                   QDomElement &property) {
        return modifyItemProperty(folder, document, property, value);
    });
}

// Works on the last property found in document order: with two properties in the first item and
// one in the second, it is the second item's. An item without properties does not reset the
// choice. The callback gets the file's folder, the document and that element, and the file is
// written only when it reports a change.
bool QGMTMBaseManager::changeLastProperty(const QString &path, const PropertyChange &change)
{
    const QString native = QDir::toNativeSeparators(path);
    QDomDocument document;
    if (!parseDocument(native, document))
        return false;
    QDomElement property;
    for (QDomElement item = document.documentElement().firstChildElement(QStringLiteral("item")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("item")))
        for (QDomElement p = item.firstChildElement(QStringLiteral("property")); !p.isNull();
             p = p.nextSiblingElement(QStringLiteral("property")))
            property = p;
    if (property.isNull())
        return false;
    // A QDomElement refers to the document's own node, so what the callback does to the property
    // is already in the document that gets written.
    const bool changed = change(QFileInfo(native).absolutePath(), document, property);
    if (changed)
        ParserXML::writeOperateXml(native, document);
    return changed;
}

void QGMTMBaseManager::discardDescriptor(QGMTMBaseResources *descriptor)
{
    // The pointer is cleared before the delete, so that it does not outlive the descriptor.
    if (descriptor && descriptor == m_defaultTextItem)
        m_defaultTextItem = nullptr;
    delete descriptor;
}

void QGMTMBaseManager::discardNode(QGMTMDataNode *node)
{
    if (node->resourceInfo() && node->resourceInfo() == m_defaultTextItem)
        m_defaultTextItem = nullptr;
    delete node;
}

void QGMTMBaseManager::attachDescriptor(QGMTMDataNode *node, QGMTMBaseResources *descriptor)
{
    // Forgets the default text item only when it is the descriptor being replaced. Attaching the
    // same descriptor again keeps it, and so does a new descriptor that parseItem has just made
    // the default, because the old one no longer matches.
    if (node->resourceInfo() && node->resourceInfo() != descriptor && node->resourceInfo() == m_defaultTextItem)
        m_defaultTextItem = nullptr;
    node->setResourceInfo(descriptor);
}

// The base version recognises nothing, so parseItem returns null and scans stay empty until a
// subclass overrides it.
QGMTMBaseResources *QGMTMBaseManager::parseProperty(const QDomElement &, const QString &, const QString &)
{
    return nullptr;
}

void QGMTMBaseManager::setMainView(QGMTMBaseDataPreviewWidget *view)
{
    m_mainView = view;
    // The main view is kept out of m_views, so allViews lists it once; addView refuses it for the
    // same reason.
    m_views.removeAll(view);
}

void QGMTMBaseManager::addView(QGMTMBaseDataPreviewWidget *view)
{
    if (!view || view == m_mainView || m_views.contains(view))
        return;
    m_views.append(view);
}

void QGMTMBaseManager::removeView(QGMTMBaseDataPreviewWidget *view)
{
    // The main view is not removed here; only setMainView replaces it.
    if (view != m_mainView)
        m_views.removeAll(view);
}

QList<QGMTMBaseDataPreviewWidget *> QGMTMBaseManager::allViews() const
{
    // Main view first, then the others. The callers loop over this separate list, so a view added
    // or removed meanwhile does not disturb the loop.
    QList<QGMTMBaseDataPreviewWidget *> views;
    if (m_mainView)
        views.append(m_mainView);
    views.append(m_views);
    return views;
}

void QGMTMBaseManager::refreshNodeInViews(QGMTMDataNode *node)
{
    for (QGMTMBaseDataPreviewWidget *view : allViews())
        view->refreshNode(node);
}

void QGMTMBaseManager::refreshAllViews()
{
    for (QGMTMBaseDataPreviewWidget *view : allViews())
        view->reloadNodes();
}

void QGMTMBaseManager::resetAllViews()
{
    for (QGMTMBaseDataPreviewWidget *view : allViews())
        view->resetLists();
}

void QGMTMBaseManager::addStockNode(const QGMTMConfigClass &item)
{
    auto *node = new QGMTMDataNode;
    node->setName(item.title.toUtf8());
    node->setBool(NeedDownload, true);
    bool installed = false;
    // The flag alone does not make the item installed: a matching descriptor must also be found
    // under unzipPath. If none is, the node is built from the stock entry below, as for an item
    // never downloaded.
    if (item.bdownload) {
        const QList<QGMTMBaseResources *> found = scanConfigFolderForId(item.unzipPath, item.id);
        for (QGMTMBaseResources *descriptor : found) {
            if (descriptor->id() == item.id) {
                // Should several descriptors match, each replaces the one before, so the last one
                // found stays.
                attachDescriptor(node, descriptor);
                node->refreshData();
                installed = true;
            } else {
                discardDescriptor(descriptor);
            }
        }
        if (installed)
            node->setInt(DownloadState, DownloadInstalled);
    }
    if (!installed) {
        // Without a descriptor, the stock entry supplies everything the node shows and is filed
        // by, including its id, which addNode needs to spot duplicates.
        if (!item.thumbpath.isEmpty())
            node->setStringKey(ImagePath, item.thumbpath);
        if (!item.anipath.isEmpty())
            node->setStringKey(AnimationPath, item.anipath);
        node->setInt(DownloadState, DownloadNotOnDisk);
        node->setStringKey(Id, item.id);
        node->setStringKey(Version, item.sdkver);
        node->setStringKey(AppVersion, item.apkver);
        node->setTagPath(item.typeSub);
        node->setSortPath(item.sortSub, item.typeSub);
    }
    // Set in both cases; installDownloadedItem later reads UnzipPath to know where to look.
    node->setStringKey(DownloadPath, item.url);
    node->setStringKey(DownloadMd5, item.fileMd5);
    node->setStringKey(UnzipPath, item.unzipPath);
    node->setStringKey(SavePath, item.packageSavePath);
    // Refused when an item with the same id is already filed; the earlier node stays.
    if (!addNode(node))
        discardNode(node);
}

void QGMTMBaseManager::removeNodeByStockId(const QGMTMConfigClass &item)
{
    // A stock item that was never downloaded has no descriptor yet: its node carries the id as a key.
    for (QGMTMDataNode *node : m_nodes) {
        const QString id = node->resourceInfo() ? node->resourceInfo()->id() : node->stringKey(Id);
        // The check for an empty id keeps a stock entry without one from matching the first node
        // that has none.
        if (!id.isEmpty() && id == item.id) {
            removeNode(node);
            // removeNode has changed m_nodes, so the loop must not go on.
            return;
        }
    }
}

bool QGMTMBaseManager::installDownloadedItem(QGMTMDataNode *node)
{
    if (!node)
        return false;
    // Copied before the loop, because refreshData may rewrite the node's keys while later
    // descriptors still have to be compared with what was asked for.
    const QString id = node->stringKey(Id);
    const QString version = node->stringKey(Version);
    const QString appVersion = node->stringKey(AppVersion);
    bool matched = false;
    for (QGMTMBaseResources *descriptor : scanConfigFolderForId(node->stringKey(UnzipPath), id)) {
        // All three must agree: a package with the right id but another version is discarded, and
        // if nothing else matches the node keeps its present descriptor and the result is false.
        if (descriptor->id() == id && descriptor->sdkVersion() == version && descriptor->appVersion() == appVersion) {
            attachDescriptor(node, descriptor);
            node->refreshData();
            node->refreshSortName();
            matched = true;
        } else {
            discardDescriptor(descriptor);
        }
    }
    return matched;
}

QGMTMTagList QGMTMBaseManager::visibleTags() const
{
    return visibleCopy(m_tagList);
}

// Adds one item to the counts along a path, creating entries where needed, but sets no sort keys
// and touches no node. Adding "A/B" twice gives "A" the count 2 and its child "B" the count 2. The
// loop body runs at most once per call; the recursion moves down the levels.
void QGMTMBaseManager::addTagPath(QGMTMTagList &list, QStringList parts, const QString &leaf)
{
    while (!parts.isEmpty()) {
        int index = indexOfName(list, parts.first());
        if (index < 0) {
            auto entry = std::make_shared<QGMTMTagEntry>();
            entry->name = parts.first();
            list.append(entry);
            index = list.size() - 1;
        }
        QGMTMTagEntry &entry = *list[index];
        countLeaf(entry, leaf);
        parts.removeFirst();
        if (parts.isEmpty())
            return;
        addTagPath(entry.children, parts, leaf);
        return;
    }
}

// Files one item along its tag path, one level per call, with the sort path consumed in parallel.
// A sort path that is shorter than the tag path is allowed: the missing parts count as empty and
// give the sort number 0.
void QGMTMBaseManager::insertTagPath(QGMTMTagList &list, QStringList tagParts, QStringList sortParts,
                                     const QString &leaf, QGMTMDataNode *node)
{
    if (tagParts.isEmpty())
        return;
    const QString head = tagParts.first();
    const QString sortHead = sortParts.isEmpty() ? QString() : sortParts.first();
    int index = indexOfName(list, head);
    if (index < 0) {
        auto entry = std::make_shared<QGMTMTagEntry>();
        entry->name = head;
        if (list.isEmpty()) {
            entry->sortKey = QStringLiteral("a");
        } else {
            const QString lastKey = list.last()->sortKey;
            // The new key follows the last entry's key, not the list size. At the top level "All"
            // has "a", so the first tag gets "b" and the next "c"; if "b" is then removed, the
            // next new tag gets "d" and not a second "c". Each child list starts again at "a".
            if (!lastKey.isEmpty())
                entry->sortKey = QString(QChar(ushort((lastKey.at(lastKey.size() - 1).unicode() + 1) & 0xff)));
        }
        // Taken from the item that creates the entry; later items under the same tag do not change
        // it.
        entry->sortNumber = sortHead.toInt();
        list.append(entry);
        index = list.size() - 1;
    }
    QGMTMTagEntry &entry = *list[index];
    countLeaf(entry, leaf);
    tagParts.removeFirst();
    if (!sortParts.isEmpty())
        sortParts.removeFirst();
    if (tagParts.isEmpty()) {
        // Only the entry at the end of the path gives the node its sort name.
        if (node)
            node->setSortName(entry.sortKey);
        return;
    }
    insertTagPath(entry.children, tagParts, sortParts, leaf, node);
}

void QGMTMBaseManager::removeTagPath(QGMTMTagList &list, QStringList parts)
{
    if (parts.isEmpty())
        return;
    const int index = indexOfName(list, parts.first());
    if (index < 0)
        return;
    QGMTMTagEntry &entry = *list[index];
    // Undoes one item's count on each level. With two items under "Title" and one of them under
    // "Title/Basic", removing that one takes "Title" from 2 to 1 and "Basic" from 1 to 0, which
    // removes "Basic".
    --entry.count;
    entry.updateDisplayText();
    if (entry.count < 1) {
        // "All" stays in the list even at zero, as m_currentTag falls back to it.
        if (list.at(index) == m_allEntry)
            return;
        list.removeAt(index);
        // The current tag may lie in the subtree just removed, so the choice returns to "All"
        // whichever entry it was.
        m_currentTag = m_allEntry.get();
        return;
    }
    parts.removeFirst();
    if (!parts.isEmpty())
        removeTagPath(entry.children, parts);
}

// Returns null when a part is missing, and also for an empty path. The entry still belongs to the
// tree, so the pointer is good only until that entry is removed or the manager is reset.
const QGMTMTagEntry *QGMTMBaseManager::findTagEntry(const QStringList &parts) const
{
    const QGMTMTagList *list = &m_tagList;
    const QGMTMTagEntry *found = nullptr;
    for (const QString &part : parts) {
        const int index = indexOfName(*list, part);
        if (index < 0)
            return nullptr;
        found = list->at(index).get();
        list = &found->children;
    }
    return found;
}

// The caller takes over the descriptors and has to give each one to a node or to
// discardDescriptor.
QList<QGMTMBaseResources *> QGMTMBaseManager::scanConfigFolder(const QString &folder)
{
    QList<QGMTMBaseResources *> out;
    scanFolder(folder, out, nullptr);
    return out;
}

QList<QGMTMBaseResources *> QGMTMBaseManager::scanConfigFolderForId(const QString &folder, const QString &id)
{
    QList<QGMTMBaseResources *> out;
    scanFolder(folder, out, &id);
    return out;
}

void QGMTMBaseManager::scanFolder(const QString &folder, QList<QGMTMBaseResources *> &out, const QString *id)
{
    QDir dir(folder);
    // An empty path needs its own check, because QDir takes it as the current directory, which
    // exists and would be scanned.
    if (folder.isEmpty() || !dir.exists())
        return;
    // Name order: the first item loaded wins, so the order must not depend on the file system.
    const QFileInfoList entries = dir.entryInfoList(
        QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            // A link to a folder may lead back up the tree.
            if (!entry.isSymLink())
                scanFolder(entry.filePath(), out, id);
            continue;
        }
        const QString path = QString(entry.filePath()).replace(QLatin1Char('\\'), QLatin1Char('/'));
        // The whole path is tested, so a folder with "config" in its name lets in the files below
        // it too.
        if (!path.contains(QLatin1String("config")))
            continue;
        // A search for one id tries files of any suffix; those that are not XML fail to parse in
        // readConfigFile and add nothing.
        if (!id && entry.suffix() != QLatin1String("xml"))
            continue;
        readConfigFile(path, entry.path(), out, id);
    }
}

QList<QGMTMBaseResources *> QGMTMBaseManager::readConfigDescriptors(const QString &path)
{
    QList<QGMTMBaseResources *> out;
    readConfigFile(path, QFileInfo(path).absolutePath(), out, nullptr);
    return out;
}

// A null id means no filter, so every item is read and remembers its config file. With an id, only
// items whose id element has exactly that text are read, and no config path is set.
void QGMTMBaseManager::readConfigFile(const QString &path, const QString &folder, QList<QGMTMBaseResources *> &out,
                                      const QString *id)
{
    QDomDocument document;
    if (!parseDocument(path, document))
        return;
    for (QDomElement item = document.documentElement().firstChildElement(); !item.isNull();
         item = item.nextSiblingElement()) {
        if (item.tagName() != QLatin1String("item"))
            continue;
        // Checked before parseItem, so no descriptor is built for the other items and they cannot
        // become the default text item.
        if (id) {
            const QDomElement idElement = item.firstChildElement(QStringLiteral("id"));
            if (idElement.isNull() || idElement.text() != *id)
                continue;
        }
        if (QGMTMBaseResources *descriptor = parseItem(item, folder)) {
            if (!id)
                descriptor->setConfigPath(path);
            out.append(descriptor);
        }
    }
}

QGMTMBaseResources *QGMTMBaseManager::parseItem(const QDomElement &item, const QString &folder)
{
    QString id, typePath, sortPath, title, thumb, animation, sdkver, apkver;
    QDomElement property;
    // The children may come in any order; of a repeated one the last counts. type and sortid lose
    // their first part, so "text/basic/title" is kept as "basic/title".
    for (QDomElement child = item.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("id"))
            id = child.text();
        else if (tag == QLatin1String("type"))
            typePath = afterFirstSlash(child.text());
        else if (tag == QLatin1String("sortid"))
            sortPath = afterFirstSlash(child.text());
        else if (tag == QLatin1String("title"))
            title = child.text();
        else if (tag == QLatin1String("thumb"))
            thumb = child.text();
        else if (tag == QLatin1String("animation"))
            animation = child.text();
        else if (tag == QLatin1String("sdkver"))
            sdkver = child.text();
        else if (tag == QLatin1String("apkver"))
            apkver = child.text();
        else if (tag == QLatin1String("property"))
            property = child;
    }
    // The descriptor is made from the property, so an item without one is skipped.
    if (property.isNull())
        return nullptr;
    QGMTMBaseResources *descriptor = parseProperty(property, folder, id);
    if (!descriptor)
        return nullptr;
    if (id == defaultTextId)
        m_defaultTextItem = descriptor;
    // Set only when the item names a thumbnail; otherwise the path would be just the folder with a
    // slash. In folder "/lib/t1", "a.png" becomes "/lib/t1/a.png".
    if (!thumb.isEmpty())
        descriptor->setThumbnailPath(QStringLiteral("%1/%2").arg(folder, thumb));
    if (!animation.isEmpty())
        descriptor->setAnimationPath(QStringLiteral("%1/%2").arg(folder, animation));
    descriptor->setId(id);
    descriptor->setTitle(title);
    descriptor->setCategoryId(m_categoryId);
    descriptor->setTypeLeaf(typePath);
    descriptor->setSortLeaf(sortPath);
    descriptor->setSdkVersion(sdkver);
    descriptor->setAppVersion(apkver);
    return descriptor;
}
