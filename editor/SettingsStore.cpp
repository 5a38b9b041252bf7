#include "editor/SettingsStore.h"

#include "editor/QEditorProduct.h"
#include "library/data/ParserXML.h"
#include "widgets/QGMHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QtDebug>

namespace {

const QString rootTag = QStringLiteral("ROOTITEM");

// A damaged file keeps its bytes under a new name beside it; false when no free name could be taken.
bool setAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    for (int n = 0; n < 100; ++n) {
        QString target = path + QStringLiteral(".corrupt-") + stamp;
        if (n > 0)
            target += QLatin1Char('-') + QString::number(n);
        if (QFileInfo::exists(target))
            continue;
        if (QFile::rename(path, target)) {
            qWarning("openXmlDocument: %s does not parse, set aside as %s", qPrintable(path), qPrintable(target));
            return true;
        }
        return false;
    }
    return false;
}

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
    if (!openXmlDocument(path, document))
        return false;
    if (document.documentElement().isNull())
        resetDocument(document);
    return true;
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

bool openXmlDocument(const QString &path, QDomDocument &document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    if (bytes.trimmed().isEmpty()) {
        resetDocument(document);
        return true;
    }
    QString error;
    int line = 0;
    if (document.setContent(bytes, &error, &line) && !document.documentElement().isNull())
        return true;
    qWarning("openXmlDocument: %s line %d: %s", qPrintable(path), line, qPrintable(error));
    if (!setAside(path))
        return false;
    resetDocument(document);
    return true;
}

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

XmlFileLock::XmlFileLock(const QString &xmlPath, int timeoutMs)
    : m_lock(new QLockFile(xmlPath + QStringLiteral(".lock")))
{
    // A holder that died is recognised by its process id at once; one killed while creating the lock leaves an
    // empty lock file, which counts as stale after a few seconds (a read-modify-write takes milliseconds).
    m_lock->setStaleLockTime(5000);
    m_locked = m_lock->tryLock(timeoutMs);
    if (!m_locked)
        qWarning("XmlFileLock: %s.lock is held by another process", qPrintable(xmlPath));
}

XmlFileLock::~XmlFileLock()
{
    if (m_locked)
        m_lock->unlock();
}

bool XmlFileLock::isLocked() const { return m_locked; }

QString readSetting(const QString &group, const QString &valueName, const QString &defaultValue)
{
    const QString path = settingsFilePath();
    XmlFileLock lock(path);
    QDomDocument document;
    if (!loadSettings(path, document))
        return defaultValue;
    const QDomElement element = firstGroup(document, group);
    if (!element.isNull()) {
        const QString value = element.attribute(valueName);
        return value.isEmpty() ? defaultValue : value;
    }
    // The group is added so that the file lists what the program reads; without the lock another process
    // may be saving, and the file is left alone.
    if (lock.isLocked()) {
        document.documentElement().appendChild(document.createElement(group));
        ParserXML::writeOperateXml(path, document);
    }
    return defaultValue;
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
