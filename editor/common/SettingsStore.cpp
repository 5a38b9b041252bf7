#include "editor/common/SettingsStore.h"

#include "editor/common/QEditorProduct.h"
#include "platform/system/ParserXML.h"
#include "widgets/QGMHelpers.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>

namespace {

const QString rootTag = QStringLiteral("ROOTITEM");

void resetDocument(QDomDocument &document)
{
    document.clear();
    document.appendChild(document.createElement(rootTag));
}

// Loads the settings file into the document: the file's content, or an empty root when there is no file.
bool loadSettings(const QString &path, QDomDocument &document)
{
    if (!QFileInfo::exists(path)) {
        resetDocument(document);
        return true;
    }
    return ParserXML::readOwnXmlFile(path, document);
}

QDomElement firstGroup(const QDomDocument &document, const QString &group)
{
    for (QDomNode node = document.documentElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        if (!element.isNull() && element.tagName() == group)
            return element;
    }
    return QDomElement();
}

} // namespace

QString settingsFilePath()
{
    static const QString path = [] {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
                         + EditorProduct::title();
        QDir().mkpath(folder);
        return folder + QStringLiteral("/ProjectDefaultSetting.xml");
    }();
    QString native = path;
    normalizeNativePath(native);
    return native;
}

QString readSetting(const QString &group, const QString &valueName, const QString &defaultValue)
{
    const QString path = settingsFilePath();
    // Held so that a damaged file is not set aside while a writer is putting a whole one in its place.
    XmlFileLock lock(path);
    QDomDocument document;
    if (!loadSettings(path, document))
        return defaultValue;
    // Only read: a missing group or value gives the default, and the file stays as it is (a rewrite on a full disk
    // could cut it short).
    const QString value = firstGroup(document, group).attribute(valueName);
    return value.isEmpty() ? defaultValue : value;
}

bool writeSetting(const QString &group, const QString &valueName, const QString &value)
{
    const QString path = settingsFilePath();
    XmlFileLock lock(path);
    if (!lock.isLocked())
        return false;
    QDomDocument document;
    if (!loadSettings(path, document))
        return false;
    QDomElement element = firstGroup(document, group);
    if (element.isNull()) {
        element = document.createElement(group);
        document.documentElement().appendChild(element);
    }
    element.setAttribute(valueName, value);
    return ParserXML::writeOperateXml(path, document);
}
