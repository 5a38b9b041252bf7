#pragma once

// The filter between the format grid's model and its view: the tiles of the current category tab, narrowed by
// the search text. The category filter is a text; an item passes when its category occurs in it (case-sensitive
// substring), so a category whose name lies inside the filter text passes as well, and an item without a
// category always passes.

#include "widgets/QGMBaseSortModel.h"

#include <QString>

namespace recorder {

class QFormatSortModel : public QGMBaseSortModel
{
    Q_OBJECT
public:
    explicit QFormatSortModel(QObject *parent = nullptr);

    // Stores the text and filters again; an equal text changes nothing.
    void setCategoryFilter(const QString &category);
    QString categoryFilter() const { return m_category; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_category;
};

} // namespace recorder
