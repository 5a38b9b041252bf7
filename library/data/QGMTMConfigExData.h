#pragma once

#include "engine/records/QBaseMediaInfo.h"

#include <memory>

#include "library/data/QGMTMIObjectData.h"

// The record of a companion: the description of the edited clip, the output size it was made for and
// the resource's opening and closing text items (owned).
struct QGMTMConfigExData
{
    QGMTMConfigExData() = default;
    // Copies take clones of the opening and closing items.
    QGMTMConfigExData(const QGMTMConfigExData &other);
    QGMTMConfigExData &operator=(const QGMTMConfigExData &other);

    QBaseMediaInfo mediaInfo;
    int playWidth = 0;
    int playHeight = 0;
    std::unique_ptr<QGMTMIObjectData> headItem;
    std::unique_ptr<QGMTMIObjectData> tailItem;
};
