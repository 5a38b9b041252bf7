/*
 * Counts the holders; the release that reaches zero deletes the object itself.
 */
#include "library/data/QGMTMBaseConfigExParser.h"

QGMTMBaseConfigExParser::~QGMTMBaseConfigExParser() = default;

void QGMTMBaseConfigExParser::retain()
{
    ++m_references;
}

void QGMTMBaseConfigExParser::release()
{
    if (--m_references <= 0)
        delete this;
}
