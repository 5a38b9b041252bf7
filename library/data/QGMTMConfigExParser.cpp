/*
 * Deep-copies a companion together with its record, so that original and clone do not share the
 * opening and closing items. clone() goes through the record's copy constructor, which in turn
 * uses the assignment operator.
 */
#include "library/data/QGMTMConfigExParser.h"

#include <new>

QGMTMConfigExData::QGMTMConfigExData(const QGMTMConfigExData &other)
{
    *this = other;
}

QGMTMConfigExData &QGMTMConfigExData::operator=(const QGMTMConfigExData &other)
{
    // Not just a shortcut: without it, self-assignment would destroy mediaInfo and then copy from
    // the destroyed object.
    if (this == &other)
        return *this;
    // A fresh copy of the description: its assignment would keep records that the source lacks.
    mediaInfo.~QBaseMediaInfo();
    new (&mediaInfo) QBaseMediaInfo(other.mediaInfo);
    playWidth = other.playWidth;
    playHeight = other.playHeight;
    headItem.reset(other.headItem ? other.headItem->clone(0) : nullptr);
    tailItem.reset(other.tailItem ? other.tailItem->clone(0) : nullptr);
    return *this;
}

QGMTMConfigExParser::QGMTMConfigExParser(QGMTMConfigExData *record) : m_record(record) {}

QGMTMConfigExParser::~QGMTMConfigExParser() = default;

QGMTMBaseConfigExParser *QGMTMConfigExParser::clone() const
{
    if (!m_record)
        return nullptr;
    return new QGMTMConfigExParser(new QGMTMConfigExData(*m_record));
}
