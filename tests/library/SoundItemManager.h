// A category for the tests, the benchmark and the fuzz target: every item is a sound effect whose file and length
// are attributes of its "property" element; "reject" turns an item down.
#pragma once

#include "library/data/QGMTMBaseManager.h"
#include "library/data/QGMTMMediaInfo.h"

#include <QDomElement>

template <typename Info = QGMTMSoundEffectInfo>
class SoundItemManager : public QGMTMBaseManager
{
public:
    QGMTMBaseResources *parseProperty(const QDomElement &property, const QString &folder, const QString &) override
    {
        if (property.attribute("reject") == "1")
            return nullptr;
        auto *info = new Info;
        info->soundPath = folder + "/" + property.attribute("sound");
        info->setDuration(property.attribute("duration").toULongLong());
        return info;
    }
};
