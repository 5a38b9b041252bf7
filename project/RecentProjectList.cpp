/*
 * Keeps the recent projects in an XML file and mirrors them in memory, oldest first. The file
 * leads: adding, removing and updating each parse it afresh, edit the document and write it back,
 * and the lists in memory change, if at all, only after that write has succeeded. Paths are
 * compared in native form, so both sides of a comparison go through nativePath. m_paths and
 * m_entries run in parallel, with one index standing for one project in both. A single instance is
 * made on first request, and no lock guards it.
 */
#include "project/RecentProjectList.h"

#include "editor/common/QEditorProduct.h"
#include "editor/common/SettingsStore.h"
#include "export/QVideoSettingXml.h"
#include "platform/system/ParserXML.h"
#include "widgets/QGMHelpers.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

namespace {
RecentProjectList *theList = nullptr;

const QString itemTag = QStringLiteral("Path_item");
const QString pathName = QStringLiteral("Converted_path_");
const QString timeName = QStringLiteral("time");
const QString imageName = QStringLiteral("image");

// Takes its own copy of the text because normalizeNativePath changes its argument in place.
QString nativePath(QString path)
{
    normalizeNativePath(path);
    return path;
}

QString itemPath(const QDomElement &item) { return nativePath(item.attribute(pathName)); }
} // namespace

RecentProjectList *RecentProjectList::instance()
{
    if (!theList)
        theList = new RecentProjectList;
    return theList;
}

void RecentProjectList::release()
{
    delete theList;
    // Without this reset instance() would see a non-null pointer and hand out the deleted object.
    theList = nullptr;
}

RecentProjectList::RecentProjectList()
    : m_filePath(userAppDataPath(EditorProduct::title()) + QStringLiteral("/Recent.xml"))
{
    normalizeNativePath(m_filePath);
    load();
}

void RecentProjectList::load()
{
    // Emptied before the file is looked at, so a missing or unreadable file gives an empty list
    // rather than a stale one.
    m_paths.clear();
    m_entries.clear();
    if (!QFileInfo::exists(m_filePath))
        return;
    // A damaged file is set aside rather than emptied, as every XML file of the program.
    QDomDocument document;
    if (!ParserXML::readOwnXmlFile(m_filePath, document))
        return;
    // Items of projects that are gone stay: the chooser skips them and opening one forgets it, but a project on a
    // drive that is not mounted now must not vanish from the list.
    for (QDomElement item = document.documentElement().firstChildElement(); !item.isNull();
         item = item.nextSiblingElement()) {
        const RecentProjectEntry entry{itemPath(item), item.attribute(timeName), item.attribute(imageName)};
        // An item without a path is left out of both lists together, which keeps their indexes
        // matched.
        if (entry.path.isEmpty())
            continue;
        m_paths.append(entry.path);
        m_entries.append(entry);
    }
    // A file longer than the list may be (edited by hand): the newest items count.
    while (m_paths.size() > kMaxItems) {
        // With 18 items the first 3 go and the newest 15 stay; both lists lose the same end.
        m_paths.removeFirst();
        m_entries.removeFirst();
    }
}

bool RecentProjectList::openFile(QDomDocument &document) const
{
    // A missing file is created empty on disk and the caller gets a document with a bare root,
    // because the editing methods need a root element to search and append under.
    if (!QFileInfo::exists(m_filePath)) {
        QFile file(m_filePath);
        file.open(QIODevice::WriteOnly);
        document = QDomDocument();
        document.appendChild(document.createElement(QStringLiteral("ROOTITEM")));
        return true;
    }
    // A damaged list is set aside (never emptied) and replaced by a fresh one.
    return ParserXML::readOwnXmlFile(m_filePath, document);
}

void RecentProjectList::removeFromLists(const QString &path)
{
    // Runs backwards so that a removal shifts only the indexes already visited.
    for (int i = m_paths.size() - 1; i >= 0; --i) {
        if (m_paths.at(i) == path) {
            m_paths.removeAt(i);
            if (i < m_entries.size())
                m_entries.remove(i);
        }
    }
}

bool RecentProjectList::add(const QString &path) { return add(RecentProjectEntry{path, QString(), QString()}, false); }

bool RecentProjectList::add(const RecentProjectEntry &given, bool useGiven)
{
    QDomDocument document;
    if (!openFile(document))
        return false;
    // Time and image start empty and are filled from an item already in the file, so a project new
    // to the list keeps them empty unless useGiven supplies them.
    RecentProjectEntry entry{nativePath(given.path), QString(), QString()};
    QDomElement root = document.documentElement();
    // From the last to the first, so that with several matches the first one's texts remain.
    for (QDomElement item = root.lastChildElement(); !item.isNull();) {
        // Fetched before the removal, since an item taken out of the tree has no siblings to step
        // to.
        QDomElement previous = item.previousSiblingElement();
        if (itemPath(item) == entry.path) {
            entry.image = item.attribute(imageName);
            entry.time = item.attribute(timeName);
            root.removeChild(item);
        }
        item = previous;
    }
    // The given texts win even when they are empty.
    if (useGiven) {
        entry.time = given.time;
        entry.image = given.image;
    }
    QDomElement item = document.createElement(itemTag);
    item.setAttribute(pathName, entry.path);
    item.setAttribute(timeName, entry.time);
    item.setAttribute(imageName, entry.image);
    root.appendChild(item);
    // The new item is last, so cutting from the front spares it: 15 older items plus the new one
    // make 16, and the oldest goes.
    while (root.childNodes().size() > kMaxItems)
        root.removeChild(root.firstChild());
    if (!ParserXML::writeOperateXml(m_filePath, document))
        return false;

    removeFromLists(entry.path);
    m_paths.append(entry.path);
    m_entries.append(entry);
    while (m_paths.size() > kMaxItems || m_entries.size() > kMaxItems) {
        if (!m_paths.isEmpty())
            m_paths.removeFirst();
        if (!m_entries.isEmpty())
            m_entries.removeFirst();
    }
    return true;
}

bool RecentProjectList::removePath(const QString &path)
{
    QDomDocument document;
    if (!openFile(document))
        return false;
    const QString native = nativePath(path);
    QDomElement root = document.documentElement();
    for (QDomElement item = root.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        if (itemPath(item) == native) {
            root.removeChild(item);
            if (!ParserXML::writeOperateXml(m_filePath, document))
                return false;
            removeFromLists(native);
            // The loop could not go on from here, as the removed item no longer has a next
            // sibling.
            return true;
        }
    }
    return false;
}

RecentProjectEntry RecentProjectList::lookup(const QString &path) const
{
    // Checks for the file itself instead of calling openFile, which would create one just to
    // answer a question. Of several matches the first is returned, the same one whose texts add()
    // keeps.
    QDomDocument document;
    if (!QFileInfo::exists(m_filePath) || !ParserXML::readOwnXmlFile(m_filePath, document))
        return {};
    const QString native = nativePath(path);
    for (QDomElement item = document.documentElement().firstChildElement(); !item.isNull();
         item = item.nextSiblingElement()) {
        if (itemPath(item) == native)
            return {native, item.attribute(timeName), item.attribute(imageName)};
    }
    return {};
}

bool RecentProjectList::update(const RecentProjectEntry &given)
{
    QDomDocument document;
    if (!openFile(document))
        return false;
    const QString native = nativePath(given.path);
    bool matched = false;
    QDomElement root = document.documentElement();
    for (QDomElement item = root.lastChildElement(); !item.isNull(); item = item.previousSiblingElement()) {
        if (itemPath(item) == native) {
            // Items are changed where they stand, so updating a project does not make it newer.
            item.setAttribute(pathName, native);
            item.setAttribute(timeName, given.time);
            item.setAttribute(imageName, given.image);
            matched = true;
        }
    }
    // With no match the write is skipped and the result is false.
    return matched && ParserXML::writeOperateXml(m_filePath, document);
}
