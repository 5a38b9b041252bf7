/*
 * Orders library items by a custom flag and then by a slash-separated numeric id, which is split
 * into numbers and compared part by part.
 */
#include "library/views/QGMTMSortModel.h"

#include "library/data/QGMTMTreeNodes.h"

#include <QVector>

namespace {

// Missing, empty or non-numeric parts read as 0, so "3//5" is 3, 0, 5.
QVector<qint64> sortIdParts(const QDataStorage *node)
{
    // An empty id still splits into one empty part and so counts as 0. A part too large for 64
    // bits fails to parse and counts as 0 too.
    const QList<QByteArray> parts = node->getString(LibraryKeys::ResSortId).split('/');
    QVector<qint64> numbers;
    numbers.reserve(parts.size());
    for (const QByteArray &part : parts) {
        bool ok = false;
        const qint64 n = part.toLongLong(&ok);
        numbers.append(ok ? n : 0);
    }
    return numbers;
}

} // namespace

QGMTMSortModel::QGMTMSortModel(QObject *parent) : QGMBaseSortModel(parent) {}

QGMTMSortModel::~QGMTMSortModel() = default;

bool QGMTMSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (!left.isValid() || !right.isValid())
        return false;
    const auto *l = static_cast<const IBaseChunk *>(left.internalPointer());
    const auto *r = static_cast<const IBaseChunk *>(right.internalPointer());
    if (!l || !r)
        return false;
    const bool customL = l->getBool(LibraryKeys::Custom);
    const bool customR = r->getBool(LibraryKeys::Custom);
    if (customL != customR)
        return customL;
    const QVector<qint64> a = sortIdParts(l);
    const QVector<qint64> b = sortIdParts(r);
    // Trailing parts the shorter id lacks read as 0: "3/12" and "3/12/0" are equal.
    const int n = qMax(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        const qint64 x = i < a.size() ? a.at(i) : 0;
        const qint64 y = i < b.size() ? b.at(i) : 0;
        // The first differing part decides, as a number: stock "3/9" comes before "3/12", while
        // custom items reverse this. Equal ids give false both ways, as a strict ordering
        // requires.
        if (x != y)
            return customL ? x > y : x < y;
    }
    return false;
}
