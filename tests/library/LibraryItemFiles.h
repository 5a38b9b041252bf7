// The files an item of the library names besides its thumbnail: pictures, masks, alpha maps and sounds.
#pragma once

#include "library/data/QGMTMCategoryManagers.h"
#include "library/data/QGMTMElementAniRes.h"
#include "library/data/QGMTMItemInfo.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMSplitScreenRes.h"
#include "library/data/QGMTMTextRes.h"
#include "library/data/QGMTMMotionManagers.h"
#include "library/data/QGMTMTextManagers.h"
#include "library/data/QGMTMTransitionsRes.h"

#include <QStringList>

namespace librarytest {

// Pictures, masks and alpha maps are returned; sounds are added to sounds.
inline QStringList itemPictureFiles(const QGMTMBaseResources *d, QStringList *sounds)
{
    // The checks below are independent, not an else chain: an item adds files for each type it can
    // be cast to, and one of no listed type gives an empty list. The sounds list is appended to,
    // so one list can gather several items; it must not be null for an item with a sound.
    QStringList pictures;
    if (auto *b = dynamic_cast<const QGMTMBackgroundInfo *>(d))
        pictures << b->imagePath;
    if (auto *e = dynamic_cast<const QGMTMElementInfo *>(d))
        pictures << e->imagePath;
    if (auto *a = dynamic_cast<const QGMTMElementAniInfo *>(d))
        *sounds << a->audioPath;
    if (auto *s = dynamic_cast<const QGMTMSoundEffectInfo *>(d))
        *sounds << s->soundPath;
    if (auto *f = dynamic_cast<const QGMTMFilterInfo *>(d))
        for (const QGMTMElementImage &layer : f->layers)
            pictures << layer.path;
    if (auto *r = dynamic_cast<const QGMTMRahmenInfo *>(d))
        for (const QGMTMElementImage &layer : r->layers)
            pictures << layer.path;
    if (auto *s = dynamic_cast<const QGMTMSplitScreenInfo *>(d)) {
        // These paths are listed even when empty, unlike the alpha file below.
        pictures << s->line().maskFile << s->line().thumbnail;
        for (const QGMTMSplitScreenCell &cell : s->cells())
            pictures << cell.maskFile;
    }
    // With background type 0 a path left in the record is not reported.
    if (auto *t = dynamic_cast<const QGMTMCommonTextInfo *>(d))
        if (t->backgroundType != 0)
            pictures << t->backgroundPath;
    // Most transitions would otherwise put an empty name in the list when they carry no alpha map.
    if (auto *m = dynamic_cast<const QGMTMTransitionsInfo *>(d))
        if (!m->alphaFile.isEmpty())
            pictures << m->alphaFile;
    return pictures;
}

} // namespace librarytest
