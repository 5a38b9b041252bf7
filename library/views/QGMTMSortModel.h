#pragma once

#include "widgets/QGMBaseSortModel.h"

// The proxy between a library list model and its view: items the user made come first, newest sort id
// first; stock items follow in ascending sort id. A sort id is a path of numbers such as "3/12/7".
// Filtering, check states and colours are the base's.
class QGMTMSortModel : public QGMBaseSortModel
{
    Q_OBJECT
public:
    explicit QGMTMSortModel(QObject *parent = nullptr);
    ~QGMTMSortModel() override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
