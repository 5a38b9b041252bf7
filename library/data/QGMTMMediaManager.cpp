/*
 * Splits a node's tag at each slash and adds the resulting path to the tag list, passing its last
 * part along separately.
 */
#include "library/data/QGMTMMediaManager.h"

#include "library/data/QGMTMTreeNodes.h"

void QGMTMMediaManager::fileNodeTags(QGMTMDataNode *node)
{
    const QStringList parts = node->stringKey(LibraryKeys::Tag).split(QLatin1Char('/'));
    if (!parts.isEmpty())
        addTagPath(tagList(), parts, parts.last());
}
