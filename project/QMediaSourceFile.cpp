/*
 * Writes the held library resource as a resource item, or builds a new one from the element and
 * takes ownership of it through setResource, which releases the owned one before it.
 */
#include "project/QMediaSourceFile.h"

#include "library/data/QGMTMResourceData.h"
#include "project/ResourceItemXml.h"

#include <QDomElement>

QMediaSourceFile::QMediaSourceFile() { setElementName(QStringLiteral("MediaSource")); }

QMediaSourceFile::~QMediaSourceFile() { setResource(nullptr, false); }

void QMediaSourceFile::setResource(QGMTMResourceData *resource, bool borrowed)
{
    // Passing the held pointer again must not delete it; only its ownership flag changes.
    if (m_resource && !m_borrowed && m_resource != resource)
        delete m_resource;
    m_resource = resource;
    m_borrowed = borrowed;
}

bool QMediaSourceFile::writeXml(QDomDocument &document, QDomElement &element)
{
    if (!m_resource)
        return false;
    writeResourceItem(document, element, m_resource, m_folder);
    return true;
}

bool QMediaSourceFile::readXml(const QDomElement &element)
{
    QGMTMIObjectData *read = readResourceItem(element, m_folder);
    // Null or an object of another class fails the cast; the resource held before then stays.
    auto *resource = dynamic_cast<QGMTMResourceData *>(read);
    if (!resource) {
        delete read;
        return false;
    }
    setResource(resource, false);
    return true;
}
