#include "project/RecentProjectList.h"

#include "editor/QEditorProduct.h"
#include "editor/SettingsStore.h"
#include "library/data/ParserXML.h"
#include "widgets/QGMHelpers.h"

#include <QDomDocument>
#include <QFileInfo>

namespace {
RecentProjectList *theList = nullptr;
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
    m_paths.clear();
    m_entries.clear();
    if (!QFileInfo::exists(m_filePath))
        return;
    // The editor's other instances and the recorder do not write this file, but a damaged one is set aside
    // rather than emptied, as every XML file of the program.
    QDomDocument document;
    if (!openXmlDocument(m_filePath, document))
        return;
    QDomElement root = document.documentElement();
    bool dropped = false;
    QDomNode node = root.firstChild();
    while (!node.isNull()) {
        const QDomElement item = node.toElement();
        QDomNode next = node.nextSibling();
        if (item.isNull()) {
            node = next;
            continue;
        }
        RecentProjectEntry entry{item.attribute(QStringLiteral("Converted_path_")), item.attribute(QStringLiteral("time")),
                                 item.attribute(QStringLiteral("image"))};
        normalizeNativePath(entry.path);
        if (!entry.path.isEmpty() && QFileInfo::exists(entry.path)) {
            m_paths.append(entry.path);
            m_entries.append(entry);
        } else {
            root.removeChild(node);
            dropped = true;
        }
        node = next;
    }
    if (dropped)
        ParserXML::writeOperateXml(m_filePath, document);
}
