#pragma once

#include "library/views/QGMTMSortModel.h"

// Sort styles of the media bin: 1 name, 2 duration, 3 type, 4 size, 5 date created; any other value the date
// added.
using QGMTMMedieSortStyle = int;

// The proxy of the media bin's list and table: orders the nodes by the bin's sort style.
class QGMTMMediaSortModel : public QGMTMSortModel
{
    Q_OBJECT
public:
    explicit QGMTMMediaSortModel(QObject *parent = nullptr);

    QGMTMMedieSortStyle sortStyle() const { return m_style; }
    void setSortStyle(QGMTMMedieSortStyle style) { m_style = style; }

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QGMTMMedieSortStyle m_style = 0;
};
