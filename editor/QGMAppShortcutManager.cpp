#include "editor/QGMAppShortcutManager.h"

#include "editor/QShortcutKeyText.h"
#include "widgets/QGMHelpers.h"

#include <QDomDocument>
#include <QFile>

#include <algorithm>

namespace {

bool isNoShortcut(int key, int modifiers) { return key == Qt::Key_unknown && modifiers == 0; }

} // namespace

QGMAppShortcutManager::QGMAppShortcutManager(QObject *parent)
    : QObject(parent)
{
}

bool QGMAppShortcutManager::readFile(const QString &path, QVector<Item> &items)
{
    items.clear();
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QDomDocument document;
    if (!document.setContent(&file)) {
        qWarning("Warning QGMShortcutXmlConfig::isValidFile: %s", qPrintable(path));
        return true;
    }
    // Every child of the root is one command, whatever its tag.
    for (QDomNode node = document.documentElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        if (element.isNull())
            continue;
        Item item;
        item.id = element.attribute(QStringLiteral("id")).toInt();
        item.key = Qt::Key_unknown;
        parseShortcutKeyText(element.attribute(QStringLiteral("shortcut")), item.modifiers, item.key);
        items.append(item);
    }
    return true;
}

void QGMAppShortcutManager::load(const QString &userPath, const QString &defaultsPath)
{
    const QString user = userPath.isEmpty() ? appFilePath(QStringLiteral("shortcut.xml")) : userPath;
    const QString defaults = defaultsPath.isEmpty() ? appFilePath(QStringLiteral("shortcutDefault.xml")) : defaultsPath;
    QVector<Item> userItems;
    const bool haveUser = readFile(user, userItems);
    if (!readFile(defaults, m_current) || !haveUser)
        return;
    for (Item &item : m_current) {
        auto mine = std::find_if(userItems.cbegin(), userItems.cend(), [&](const Item &u) { return u.id == item.id; });
        if (mine != userItems.cend()) {
            // The user's choice holds, a cleared shortcut included.
            item.key = mine->key;
            item.modifiers = mine->modifiers;
            continue;
        }
        // A default the user gave to another command is not kept twice.
        const bool taken = std::any_of(userItems.cbegin(), userItems.cend(), [&](const Item &u) {
            return u.key == item.key && u.modifiers == item.modifiers;
        });
        if (taken && !isNoShortcut(item.key, item.modifiers)) {
            item.key = Qt::Key_unknown;
            item.modifiers = 0;
        }
    }
}

QString QGMAppShortcutManager::shortcutText(int id) const
{
    for (const Item &item : m_current)
        if (item.id == id)
            return keySequenceText(item.key, item.modifiers);
    return QString();
}

int QGMAppShortcutManager::commandForShortcut(int key, int modifiers) const
{
    if (isNoShortcut(key, modifiers))
        return -1;
    for (const Item &item : m_current)
        if (item.key == key && item.modifiers == modifiers)
            return item.id;
    return -1;
}
