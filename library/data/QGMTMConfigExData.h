#pragma once

#include "engine/QBaseMediaInfo.h"

#include <memory>

#include "library/data/QGMTMIObjectData.h"

// The record of a companion: the description of the edited clip, the output size it was made for and
// the resource's opening and closing text items (owned).
struct QGMTMConfigExData
{
    QBaseMediaInfo mediaInfo;
    int playWidth = 0;
    int playHeight = 0;
    std::unique_ptr<QGMTMIObjectData> headItem;
    std::unique_ptr<QGMTMIObjectData> tailItem;
};
