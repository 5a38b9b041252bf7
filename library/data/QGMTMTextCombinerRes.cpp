/*
 * Holds text groups made of sub-items, a file size and two geometries, and converts them to and
 * from XML. parseProperty builds a descriptor, and createData turns it into an instance with its
 * own copies of the sub-items. Saving takes two steps: saveCustomItem makes the folder and adds an
 * item with an empty property to config.xml, then storeItemData fills that property through
 * modifyItemProperty and writeItemsXml. The element and attribute names written there must match
 * those parseProperty reads. deleteDataFile removes a saved item's folder.
 */
#include "library/data/QGMTMTextCombinerRes.h"

#include "editor/common/SettingsStore.h"
#include "library/common/LibraryPaths.h"
#include "platform/system/ParserXML.h"
#include "library/data/QGMTMTreeNodes.h"
#include "project/ResourceItemXml.h"
#include "splitscreen/records/QGMTMPictureSetting.h"
#include "widgets/QGMHelpers.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

using namespace itemxml;

QGMTMTextCombinerInfo::~QGMTMTextCombinerInfo()
{
    qDeleteAll(m_subItems);
}

// Takes ownership: the destructor deletes the items, so the caller must neither delete them nor
// add one twice. Null is ignored.
void QGMTMTextCombinerInfo::appendSubItem(QGMTMIObjectData *item)
{
    if (item)
        m_subItems.append(item);
}

// Index 0 sets the layout geometry and other values the display geometry, matching the two passes
// in parseProperty.
void QGMTMTextCombinerInfo::setGeometry(int angle, double x, double y, double w, double h, int index)
{
    QGMTMGeometry &g = index == 0 ? m_layout : m_display;
    g = QGMTMGeometry{angle, x, y, w, h};
}

QGMTMIObjectData *QGMTMTextCombinerInfo::createData()
{
    auto *data = new QGMTMTextCombinerData;
    data->setDescriptor(this);
    data->setDuration(qint64(duration()));
    data->setName(title());
    data->setThumbnail(thumbnailPath());
    data->setFileWidth(m_fileWidth);
    data->setFileHeight(m_fileHeight);
    data->setGeometry(&m_layout, false);
    data->setGeometry(&m_display, true);
    data->setCustom(isCustom());
    // setSubItems clones the list, so the descriptor keeps its own items and later edits of the
    // instance do not reach them.
    data->setSubItems(m_subItems);
    return data;
}

// Canvas and mode play no part: the record receives the group's stored file size, whatever canvas
// is asked for.
bool QGMTMTextCombinerData::readVideoSetting(QGMTMVideoSetting &setting, const QSize &, int)
{
    setting.duration = duration();
    setting.width = m_fileWidth;
    setting.height = m_fileHeight;
    return true;
}

// Reports true even for a null target, so modifyItemProperty writes both geometries for this type.
bool QGMTMTextCombinerData::geometry(QGMTMGeometry *out, bool display) const
{
    if (out)
        *out = display ? m_display : m_layout;
    return true;
}

bool QGMTMTextCombinerData::setGeometry(const QGMTMGeometry *in, bool display)
{
    if (in)
        (display ? m_display : m_layout) = *in;
    return true;
}

bool QGMTMTextCombinerData::writeItemsXml(const QString &basePath, QDomDocument &document, QDomElement &parent)
{
    const QString folder = libraryManagerMode() ? basePath : QString();
    // Each sub-item becomes a MediaItem holding one MediaSource, the nesting that parseProperty
    // walks when it reads the list back.
    for (QGMTMIObjectData *item : subItems()) {
        QDomElement mediaItem = document.createElement("MediaItem");
        parent.appendChild(mediaItem);
        QDomElement source = document.createElement("MediaSource");
        writeResourceItem(document, source, item, folder);
        mediaItem.appendChild(source);
    }
    return true;
}

void QGMTMTextCombinerData::setSubItems(const QGMTMObjectDataList &items)
{
    // Clone first: the list may hold this instance's own sub-items.
    QGMTMObjectDataList copies;
    // Null entries and items whose clone fails are left out, so the new list can be shorter than
    // the one passed in.
    for (const QGMTMIObjectData *item : items)
        if (item)
            if (QGMTMIObjectData *copy = item->clone(0))
                copies.append(copy);
    clearItems();
    // The copy is deleted straight after addItem, which relies on addItem keeping a clone of its
    // own and not this pointer.
    for (QGMTMIObjectData *copy : copies) {
        addItem(copy);
        delete copy;
    }
}

// The returned list is a copy, but its pointers still belong to this instance: callers must not
// delete them or use them after the sub-items are replaced.
QGMTMObjectDataList QGMTMTextCombinerData::subItems() const
{
    const QGMTMObjectDataList *items = childItems();
    return items ? *items : QGMTMObjectDataList();
}

QGMTMIObjectData *QGMTMTextCombinerData::clone(int) const
{
    auto *copy = new QGMTMTextCombinerData;
    copyCommonTo(*copy);
    copy->setDuration(duration());
    // Goes through setSubItems so that the copy owns separate sub-items; sharing the pointers
    // would tie the two instances' lifetimes together.
    copy->setSubItems(subItems());
    copy->m_fileWidth = m_fileWidth;
    copy->m_fileHeight = m_fileHeight;
    copy->m_layout = m_layout;
    copy->m_display = m_display;
    return copy;
}

QGMTMBaseResources *QGMTMTextCombinerManager::parseProperty(const QDomElement &property, const QString &folder,
                                                           const QString &)
{
    const bool custom = property.attribute("tag") == QLatin1String("Custom");
    QDomElement info;
    QDomElement list;
    // If an element occurs more than once, the last one counts.
    for (QDomElement child = property.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("CombinerMediaInfo"))
            info = child;
        else if (child.tagName() == QLatin1String("CombinerList"))
            list = child;
    }
    // Without the media info there is no size or geometry to build from, so no descriptor is made.
    // A missing list is accepted: the null element has no children, and the group simply has no
    // sub-items.
    if (info.isNull())
        return nullptr;
    auto *descriptor = new QGMTMTextCombinerInfo;
    descriptor->setCustom(custom);
    descriptor->setDuration(readUInt64(info, "duration"));
    descriptor->setFileWidth(readInt(info, "FileWidth"));
    descriptor->setFileHeight(readInt(info, "FileHeight"));
    for (int index = 0; index < 2; ++index) {
        // The second geometry uses the same attribute names with a prefix: index 0 reads "xpos",
        // index 1 reads "d-xpos".
        const QString p = index ? QStringLiteral("d-") : QString();
        descriptor->setGeometry(readInt(info, p + "angle"), readDouble(info, p + "xpos"), readDouble(info, p + "ypos"),
                                readDouble(info, p + "width"), readDouble(info, p + "height"), index);
    }
    int count = 0;
    // The counter advances for skipped children too, so kMaxListEntries bounds the entries visited
    // and not just the items accepted.
    for (QDomElement child = list.firstChildElement(); !child.isNull() && count < kMaxListEntries;
         child = child.nextSiblingElement(), ++count) {
        QDomElement source;
        for (QDomElement s = child.firstChildElement("MediaSource"); !s.isNull();
             s = s.nextSiblingElement("MediaSource"))
            source = s;
        if (source.isNull())
            continue;
        // A source that yields no item is skipped while the rest of the group is kept. The
        // descriptor takes ownership of the item.
        if (QGMTMIObjectData *item = readResourceItem(source, folder)) {
            item->setCustom(custom);
            descriptor->appendSubItem(item);
        }
    }
    return descriptor;
}

namespace {

// A title that names a direct child of a folder and nothing else.
bool isPlainChildName(const QString &title)
{
    // "Title 1" passes, while ".x", "a..b", "a/b" and a title containing a tab or line break are
    // refused.
    if (title.isEmpty() || title.startsWith(QLatin1Char('.')) || title.contains(QLatin1String("..")))
        return false;
    for (const QChar c : title)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    return true;
}

} // namespace

// Returns the path of the config.xml that now holds the new item, or an empty string on failure.
// The sub-items and geometry are not written here; the returned path is what storeItemData needs
// to add them.
QString QGMTMTextCombinerManager::saveCustomItem(const QString &title)
{
    const QString userFolder = customFolder();
    if (userFolder.isEmpty() || !isPlainChildName(title))
        return QString();
    const QString folder = userFolder + QLatin1Char('/') + title;
    const QFileInfo existing(folder);
    // A link of that name could lead anywhere: it is neither removed nor followed.
    if (existing.isSymLink())
        return QString();
    // A plain file with this name would keep mkpath from creating the folder.
    if (existing.isFile())
        QFile::remove(folder);
    QDir().mkpath(folder);

    QString path = folder + QStringLiteral("/config.xml");
    normalizeNativePath(path);
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction("xml", "version=\"1.0\" encoding=\"UTF-8\""));
    QDomElement root;
    // An existing config.xml gains one more item. If it cannot be read, the method gives up and
    // leaves the file as it was.
    if (QFileInfo::exists(path)) {
        if (!ParserXML::readOwnXmlFile(path, document))
            return QString();
        root = document.documentElement();
    } else {
        // Opening the file for writing shows, before the document is built, whether the folder
        // accepts it.
        QFile empty(path);
        if (!empty.open(QIODevice::WriteOnly))
            return QString();
        empty.close();
        root = document.createElement("data");
        document.appendChild(root);
    }

    // One timestamp serves both the id and the sort id. With ms 5000, a custom item gets
    // "text.TextCombiner.Custom.5000" and "100/101/5000"; in library manager mode they are
    // "text.TextCombiner.Basic.5000" and "100/102/5000".
    const QString ms = QString::number(QDateTime::currentMSecsSinceEpoch());
    const bool preset = libraryManagerMode();
    const QString group = preset ? QStringLiteral("Basic") : QStringLiteral("Custom");
    const QString id = QStringLiteral("text.TextCombiner.%1.%2").arg(group, ms);
    const QString sortId = (preset ? QStringLiteral("100/102/%1") : QStringLiteral("100/101/%1")).arg(ms);

    QDomElement item = document.createElement("item");
    auto add = [&](const char *tag, const QString &text) {
        QDomElement e = document.createElement(QLatin1String(tag));
        // A text node lets the DOM escape characters such as "&" and "<" in a title when the
        // document is saved.
        e.appendChild(document.createTextNode(text));
        item.appendChild(e);
    };
    add("id", id);
    add("sdkver", QStringLiteral("4"));
    add("apkver", QStringLiteral("1"));
    add("type", categoryId() + QLatin1Char('/') + group);
    add("sortid", sortId);
    add("title", title);
    // The advanced text editor stores the preview it takes as a JPEG beside this file.
    add("thumb", QStringLiteral("thumbnail.jpg"));
    QDomElement property = document.createElement("property");
    // parseProperty compares this tag with "Custom" to set the custom flag of the descriptor and
    // its sub-items; "Preset" leaves it false.
    property.setAttribute("tag", preset ? QStringLiteral("Preset") : QStringLiteral("Custom"));
    item.appendChild(property);
    // The item goes last in the root, because storeItemData works on the file's last property.
    root.appendChild(item);
    if (!ParserXML::writeOperateXml(path, document))
        return QString();
    return path;
}

// Refuses nodes that are not custom or have no config path, then removes the folder holding the
// config file if it passes the location tests below.
bool QGMTMTextCombinerManager::deleteDataFile(QGMTMDataNode *node)
{
    qDebug() << "QGMTMTextCombinerManager::deleteDataFile-->" << node;
    if (!node || !node->getBool(LibraryKeys::Custom))
        return false;
    const QString config = node->stringKey(LibraryKeys::ConfigPath);
    if (config.isEmpty())
        return false;
    const QString folder = QFileInfo(config).absolutePath();
    qDebug() << "QGMTMTextCombinerManager::deleteDataFile-->" << folder;
    // Canonical paths have links and ".." resolved and are empty for a missing target, so the
    // comparison below is between real locations. With the user folder /u, /u/T/config.xml leads
    // to the removal of /u/T, while /u/config.xml and /u/A/B/config.xml are refused because the
    // parents of their folders are / and /u/A.
    const QString userFolder = QFileInfo(customFolder()).canonicalFilePath();
    const QFileInfo target(folder);
    const QString canonical = target.canonicalFilePath();
    // Only a real folder directly inside the user folder: never the user folder itself, a link or anything else.
    if (customFolder().isEmpty() || userFolder.isEmpty() || canonical.isEmpty() || target.isSymLink()
        || !target.isDir() || QFileInfo(canonical).absolutePath() != userFolder)
        return false;
    removeDirectoryTree(canonical, true);
    return true;
}

// Appends to the property without clearing it, so it is meant for the empty one saveCustomItem
// leaves. An instance of another type is accepted, with 0 written for both file sizes.
bool QGMTMTextCombinerManager::modifyItemProperty(const QString &folder, QDomDocument &document,
                                                  QDomElement &property, QGMTMIObjectData *instance)
{
    auto *data = dynamic_cast<QGMTMTextCombinerData *>(instance);
    if (!instance)
        return false;
    QDomElement info = document.createElement("CombinerMediaInfo");
    const auto *base = dynamic_cast<QGMTMResourceData *>(instance);
    setUInt(info, "duration", quint64(base ? base->duration() : 0));
    setInt(info, "FileWidth", data ? data->fileWidth() : 0);
    setInt(info, "FileHeight", data ? data->fileHeight() : 0);
    for (int index = 0; index < 2; ++index) {
        QGMTMGeometry g;
        // A geometry the instance does not supply is left out of the file, not written as zeros.
        if (!instance->geometry(&g, index == 1))
            continue;
        const QString p = index ? QStringLiteral("d-") : QString();
        setInt(info, p + "angle", g.angle);
        setDouble(info, p + "xpos", g.xpos);
        setDouble(info, p + "ypos", g.ypos);
        setDouble(info, p + "width", g.width);
        setDouble(info, p + "height", g.height);
    }
    property.appendChild(info);
    QDomElement list = document.createElement("CombinerList");
    property.appendChild(list);
    return instance->writeItemsXml(folder, document, list);
}

// Expects the path saveCustomItem returned, and has to run before another item is added to that
// file, since the property changed is the last one. A null instance makes the callback return
// false.
bool QGMTMTextCombinerManager::storeItemData(const QString &path, QGMTMIObjectData *instance)
{
    return changeLastProperty(path, [this, instance](const QString &folder, QDomDocument &document,
                                                     QDomElement &property) {
        return modifyItemProperty(folder, document, property, instance);
    });
}
