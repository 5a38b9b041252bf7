/*
 * Turns a resource descriptor into the keyed texts and numbers that the library's views read from
 * an item node, and keeps a registry of the nodes that are alive. User media takes a short branch
 * with a fixed group; other resources get tag and sort paths, and when such an item's tag has
 * changed the owner's tag tree is changed with it. Whatever touches that tree or the views goes
 * through the owner and does nothing without one. The registry has one mutex because nodes are
 * made on two threads.
 */
#include "library/data/QGMTMTreeNodes.h"

#include "library/data/QGMTMBaseManager.h"
#include "library/data/QGMTMMediaInfo.h"

#include <QDebug>
#include <QHash>
#include <QMutex>

using namespace LibraryKeys;

namespace {

const QString otherTag = QStringLiteral("OtherTag");

bool isUserMedia(int type)
{
    return type == ResourceAudio || type == ResourcePicture || type == ResourceVideo;
}

QString mediaGroup(int type)
{
    // Called only after isUserMedia has accepted the type, so the default case stands for
    // ResourceVideo.
    switch (type) {
    case ResourceAudio: return QStringLiteral("Audio");
    case ResourcePicture: return QStringLiteral("Image");
    default: return QStringLiteral("Video");
    }
}

} // namespace

namespace {

// Live nodes by address. Nodes are made on the start-up loader thread as well as on the GUI thread. Both are
// kept to the very end of the process: program-wide objects may delete nodes while statics are destroyed.
QMutex &liveNodesMutex()
{
    static auto *mutex = new QMutex;
    return *mutex;
}

QHash<const QGMTMDataNode *, quint64> &liveNodes()
{
    static auto *nodes = new QHash<const QGMTMDataNode *, quint64>;
    return *nodes;
}

// Guarded by liveNodesMutex. It is raised before use, so the first node gets 1 and 0 stays free to
// mean "no node".
quint64 g_nextSerial = 0;

} // namespace

QGMTMDataNode::QGMTMDataNode()
{
    QMutexLocker lock(&liveNodesMutex());
    m_serial = ++g_nextSerial;
    liveNodes().insert(this, m_serial);
}

QGMTMDataNode::~QGMTMDataNode()
{
    {
        // The lock ends with this block, so the descriptor below is deleted without the mutex
        // held.
        QMutexLocker lock(&liveNodesMutex());
        liveNodes().remove(this);
    }
    delete m_resourceInfo;
}

// The pointer is only a hash key here and is not dereferenced, so a dangling one may be passed. If
// node 7 is deleted and node 9 is made at the same address, the lookup gives 9 and a question
// about 7 is answered with false. The answer can age as soon as the lock is released.
bool QGMTMDataNode::isLive(const QGMTMDataNode *node, quint64 serial)
{
    if (!node || !serial)
        return false;
    QMutexLocker lock(&liveNodesMutex());
    return liveNodes().value(node) == serial;
}

void QGMTMDataNode::setResourceInfo(QGMTMBaseResources *descriptor)
{
    // Without this test, attaching the same descriptor again would delete the very object that is
    // then stored.
    if (descriptor == m_resourceInfo)
        return;
    delete m_resourceInfo;
    m_resourceInfo = descriptor;
}

void QGMTMDataNode::refreshData()
{
    resetIdentity();
    fillFromResourceInfo(m_resourceInfo);
}

void QGMTMDataNode::fillFromResourceInfo(const QGMTMBaseResources *descriptor)
{
    if (!descriptor)
        return;
    const int type = descriptor->resourceType();
    setName(descriptor->title().toUtf8());
    setStringKey(ImagePath, descriptor->thumbnailPath());
    if (isUserMedia(type)) {
        setStringKey(Duration, descriptor->durationText());
        setInt(LibraryKeys::Type, type);
        // A descriptor of another class still gets its group below, just without size and times.
        if (const auto *media = dynamic_cast<const QGMTMMediaBaseInfo *>(descriptor)) {
            setInt64(LibraryKeys::Size, media->fileSize);
            setStringKey(CreatedTime, media->createTime);
            setStringKey(AddTime, media->addTime);
        }
        const QString group = mediaGroup(type);
        setStringKey(LibraryKeys::Tag, group);
        setTag(group.toUtf8());
        return;
    }
    if (!descriptor->animationPath().isEmpty())
        setStringKey(AnimationPath, descriptor->animationPath());
    const QString newTag = descriptor->typeLeaf();
    // Read before setTagPath overwrites the key, because the removal needs the old path.
    const QString oldTag = stringKey(LibraryKeys::Tag);
    if (!oldTag.isEmpty() && oldTag != newTag) {
        qDebug("warning---->FilterType");
        removeTagFromTree(oldTag);
    }
    setTagPath(newTag);
    if (!oldTag.isEmpty() && !newTag.isEmpty() && oldTag != newTag && m_owner) {
        const QStringList parts = newTag.split(QLatin1Char('/'));
        m_owner->addTagPath(m_owner->tagList(), parts, parts.first());
    }
    setSortPath(descriptor->sortLeaf(), newTag);
    // Every fill puts a stock item back to this state without looking at the disk, so a state set
    // earlier has to be set again afterwards.
    setInt(DownloadState, DownloadNotOnDisk);
    setStringKey(Id, descriptor->id());
    setStringKey(Version, descriptor->sdkVersion());
    setStringKey(AppVersion, descriptor->appVersion());
    setStringKey(Duration, descriptor->durationText());
    setStringKey(ConfigPath, descriptor->configPath());
    setBool(Custom, descriptor->isCustom());
}

void QGMTMDataNode::setTagPath(const QString &path)
{
    // "A/B" is stored whole with the group "B". An empty path becomes "OtherTag" for both, and
    // "A/" becomes "A/AOtherTag" with the group "AOtherTag".
    const QStringList parts = path.split(QLatin1Char('/'));
    QString tagPath = path;
    QString leaf;
    if (parts.size() == 1) {
        leaf = parts.first();
        if (leaf.isEmpty())
            leaf = tagPath = otherTag;
    } else {
        leaf = parts.last();
        if (leaf.isEmpty()) {
            leaf = parts.at(parts.size() - 2) + otherTag;
            tagPath += leaf;
        }
    }
    setStringKey(LibraryKeys::Tag, tagPath);
    setTag(leaf.toUtf8());
}

void QGMTMDataNode::setSortPath(const QString &sortPath, const QString &tagPath)
{
    const int sortCount = sortPath.split(QLatin1Char('/')).size();
    const int tagCount = tagPath.split(QLatin1Char('/')).size();
    // The sort path of an item has one part more than its tag path: "1/2/3" with "A/B" gives the
    // tag sort id "1/2". With any other count the tag sort id is left as it was.
    if (sortCount == tagCount + 1 && sortCount > 1)
        setStringKey(TagSortId, sortPath.left(sortPath.lastIndexOf(QLatin1Char('/'))));
    setStringKey(ResSortId, sortPath);
}

void QGMTMDataNode::setSortName(const QString &prefix)
{
    setStringKey(SortName, prefix + QString::fromUtf8(name()));
}

void QGMTMDataNode::removeTagFromTree(const QString &path)
{
    if (path.isEmpty() || !m_owner)
        return;
    m_owner->removeTagPath(m_owner->tagList(), path.split(QLatin1Char('/')));
}

void QGMTMDataNode::refreshSortName()
{
    if (!m_owner)
        return;
    // Needs the tag and the name in place, so it belongs after a fill. A tag without an entry
    // gives the bare name as sort name.
    const QGMTMTagEntry *entry = m_owner->findTagEntry(stringKey(LibraryKeys::Tag).split(QLatin1Char('/')));
    setSortName(entry ? entry->sortKey : QString());
}

bool QGMTMDataNode::installDownloaded()
{
    return m_owner && m_owner->installDownloadedItem(this);
}

void QGMTMDataNode::notifyViews()
{
    if (m_owner)
        m_owner->refreshNodeInViews(this);
}

int libraryItemFlags(bool validIndex)
{
    if (!validIndex)
        return 0;
    return int(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled);
}
