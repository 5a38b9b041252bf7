/*
 * Saves a tree of objects as one XML file and loads it back. saveToFile makes the top element,
 * writeXml goes down the tree so that a child fills the element made for it, and a finished
 * document goes to writeXmlFile. loadFromFile runs the other way: it parses, checks the top
 * element's name and lets readXml hand elements to the children of the same name. A failure below
 * returns false all the way up, and the path of the failed child is gathered on the way back.
 */
#include "project/QMacroFileObject.h"

#include "platform/system/ParserXML.h"
#include "project/QProjectFileThread.h"
#include "project/QUIFileDelegate.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

QMacroFileObject::QMacroFileObject() : m_delegate(new QUIFileDelegate) {}

// Deletes whichever delegate is set now, so one passed to setFileDelegate belongs to this object
// from then on, and the one it displaced is left to the caller to delete.
QMacroFileObject::~QMacroFileObject() { delete m_delegate; }

QString QMacroFileObject::elementName() const { return m_elementName; }

void QMacroFileObject::setElementName(const QString &name) { m_elementName = name; }

bool QMacroFileObject::saveToFile(const QString &path)
{
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"),
                                                              QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    m_saveError.clear();
    QDomElement top = document.createElement(elementName());
    top.setAttribute(QStringLiteral("AppVersion"), QString::number(m_appVersion));
    // On failure the function leaves before writeXmlFile, so a file already at path keeps its old
    // content.
    if (!writeXml(document, top)) {
        m_saveError = QStringLiteral("The element \"%1\" could not be written.").arg(elementName());
        return false;
    }
    document.appendChild(top);
    return writeXmlFile(path, document, &m_saveError);
}

bool QMacroFileObject::loadFromFile(const QString &path)
{
    m_loadError.clear();
    m_failedElement.clear();
    if (!QFileInfo(path).isFile()) {
        m_loadError = QStringLiteral("There is no file at %1.").arg(path);
        return false;
    }
    QDomDocument document;
    QString why;
    if (!ParserXML::readXmlFile(path, document, &why)) {
        m_loadError = why;
        return false;
    }
    const QDomElement top = document.documentElement();
    // The name is checked before readXml, so a file of another kind changes nothing in the tree.
    if (top.tagName() != elementName()) {
        m_loadError = QStringLiteral("The top element is \"%1\" where \"%2\" was expected.").arg(top.tagName(), elementName());
        return false;
    }
    if (!readXml(top)) {
        // A stop also makes readXml return false, so it is asked about first; otherwise a
        // cancelled load would be reported as an element that could not be read.
        if (QProjectFileThread::stopRequested())
            m_loadError = QStringLiteral("The reading of %1 was stopped.").arg(path);
        else
            m_loadError = m_failedElement.isEmpty()
                          ? QStringLiteral("The element \"%1\" could not be read.").arg(elementName())
                          : QStringLiteral("The element \"%1/%2\" could not be read.").arg(elementName(), m_failedElement);
        return false;
    }
    return true;
}

bool QMacroFileObject::writeXml(QDomDocument &document, QDomElement &element)
{
    for (QBaseFileObject *base : qAsConst(m_children)) {
        auto *child = dynamic_cast<QMacroFileObject *>(base);
        if (!child)
            continue;
        QDomElement childElement = document.createElement(child->elementName());
        if (!child->writeXml(document, childElement))
            return false;
        element.appendChild(childElement);
    }
    return true;
}

bool QMacroFileObject::readXml(const QDomElement &element)
{
    m_failedElement.clear();
    if (element.isNull())
        return false;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement childElement = node.toElement();
        if (childElement.isNull())
            continue;
        QMacroFileObject *child = findChild(childElement.tagName());
        // An element without a matching child is skipped and is no error, so a file with extra
        // elements still loads.
        if (!child)
            continue;
        // The stop is tested before a child is read, so a long load ends at the next element.
        if (QProjectFileThread::stopRequested() || !child->readXml(childElement)) {
            noteFailedChild(child);
            return false;
        }
    }
    setProgress(100);
    return true;
}

void QMacroFileObject::noteFailedChild(const QMacroFileObject *child)
{
    if (!child)
        return;
    // With C failing in B and B in A, B stores "C", A stores "B/C", and loadFromFile on A reports
    // "A/B/C".
    m_failedElement = child->failedElement().isEmpty() ? child->elementName()
                                                       : child->elementName() + QLatin1Char('/') + child->failedElement();
}

void QMacroFileObject::setSourceData(void *data)
{
    m_sourceData = data;
    if (m_delegate)
        m_delegate->setSourceData(data);
}

void *QMacroFileObject::sourceData() const { return m_sourceData; }

void QMacroFileObject::setFileDelegate(QUIFileDelegate *delegate) { m_delegate = delegate; }

QUIFileDelegate *QMacroFileObject::fileDelegate() const { return m_delegate; }

void QMacroFileObject::resetProgress()
{
    m_progress = 0;
    for (QBaseFileObject *base : qAsConst(m_children)) {
        if (auto *child = dynamic_cast<QMacroFileObject *>(base))
            child->resetProgress();
    }
}

void QMacroFileObject::setProgress(int progress) { m_progress = progress; }

int QMacroFileObject::progress() const
{
    const int count = m_children.size();
    if (count == 0)
        return m_progress;
    qint64 sum = 0;
    for (QBaseFileObject *base : m_children) {
        if (auto *child = dynamic_cast<QMacroFileObject *>(base))
            sum += child->progress();
    }
    // The factors of 100 cancel out: children at 100, 50 and 1 give 151 * 100 / 300 = 50. A child
    // that is no QMacroFileObject adds 0 but is still counted.
    return int(sum * 100 / (qint64(count) * 100));
}

void QMacroFileObject::setAppVersion(int version) { m_appVersion = version; }

int QMacroFileObject::readAppVersion(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return -1;
    QDomDocument document;
    if (!ParserXML::readXmlFile(path, document))
        return -1;
    const QDomElement top = document.documentElement();
    if (top.tagName() != elementName())
        return -1;
    if (!top.hasAttribute(QStringLiteral("AppVersion")))
        return 0;
    bool ok = false;
    // "12" gives 12, while "1.2" fails toInt and gives 0, like a missing attribute.
    const int version = top.attribute(QStringLiteral("AppVersion")).toInt(&ok);
    return ok ? version : 0;
}

void QMacroFileObject::addChild(QBaseFileObject *child)
{
    if (child)
        m_children.append(child);
}

QMacroFileObject *QMacroFileObject::findChild(const QString &name) const
{
    for (QBaseFileObject *base : m_children) {
        if (base->elementName() == name)
            return dynamic_cast<QMacroFileObject *>(base);
    }
    return nullptr;
}

bool writeXmlFile(const QString &path, const QDomDocument &document, QString *why)
{
    return ParserXML::writeOperateXml(path, document, why);
}

void logFileError(const QString &operation, const QString &className)
{
    // The text goes in as an argument of "%s", so a percent sign in a name is not taken as a
    // format.
    qWarning("%s", QStringLiteral("error::%1::%2\n").arg(className, operation).toUtf8().constData());
}

QString fileObjectClassName(const QBaseFileObject *object)
{
    if (!object)
        return QString();
    // typeid on the dereferenced object gives the run-time class because the base has virtual
    // functions. "16QMacroFileObject" becomes "QMacroFileObject"; a failed demangling leaves the
    // raw name.
    const char *mangled = typeid(*object).name();
    int status = 0;
    char *plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromUtf8(status == 0 && plain ? plain : mangled);
    // The demangled buffer comes from malloc and belongs to the caller; name has its own copy by
    // now, and free accepts null.
    std::free(plain);
    return name;
}
