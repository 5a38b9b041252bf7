/*
 * Orders two rows by the data nodes behind their indexes, with the key picked by the current sort
 * style. Changing the style only stores a number, so rows move when the proxy next sorts.
 */
#include "library/views/QGMTMMediaSortModel.h"

#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMTemplateModel.h"

QGMTMMediaSortModel::QGMTMMediaSortModel(QObject *parent) : QGMTMSortModel(parent) {}

bool QGMTMMediaSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Answering false in both directions makes such a pair count as equal.
    if (!left.isValid() || !right.isValid())
        return false;
    const QGMTMDataNode *l = QGMTMNodeView::nodeOf(left);
    const QGMTMDataNode *r = QGMTMNodeView::nodeOf(right);
    if (!l || !r)
        return false;
    switch (m_style) {
    case 1:
        return QString::fromUtf8(l->name()) < QString::fromUtf8(r->name());
    case 2:
        // "hh:mm:ss" texts compare as times; a picture's empty text comes first.
        return l->getString(LibraryKeys::Duration) < r->getString(LibraryKeys::Duration);
    case 3:
        // The type numbers compare as decimal text, so 10 sorts before 2.
        return QString::number(l->getInt(LibraryKeys::Type)) < QString::number(r->getInt(LibraryKeys::Type));
    case 4:
        return l->getInt64(LibraryKeys::Size) < r->getInt64(LibraryKeys::Size);
    case 5:
        return l->stringKey(LibraryKeys::CreatedTime) < r->stringKey(LibraryKeys::CreatedTime);
    default:
        // The initial style 0 lands here.
        return l->stringKey(LibraryKeys::AddTime) < r->stringKey(LibraryKeys::AddTime);
    }
}
