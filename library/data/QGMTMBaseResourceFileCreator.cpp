/*
 * Holds one process-wide creator pointer, null until setInstance stores one and replaced without
 * deleting the old one; the base read and save steps ignore their arguments and return false.
 */
#include "library/data/QGMTMBaseResourceFileCreator.h"

namespace {
QGMTMBaseResourceFileCreator *registered = nullptr;
}

bool QGMTMBaseResourceFileCreator::readResource(const QDomElement &, QGMTMIObjectData *, const QString &)
{
    return false;
}

bool QGMTMBaseResourceFileCreator::saveResource(int, QDomDocument &, QDomElement &, QGMTMBaseConfigExParser *,
                                                const QString &)
{
    return false;
}

QGMTMBaseResourceFileCreator *QGMTMBaseResourceFileCreator::instance()
{
    return registered;
}

void QGMTMBaseResourceFileCreator::setInstance(QGMTMBaseResourceFileCreator *creator)
{
    registered = creator;
}
