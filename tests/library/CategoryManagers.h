// The manager of each item kind by a short name, for the library tests' tables.
#pragma once

#include "library/data/QGMTMCategoryManagers.h"
#include "library/data/QGMTMMotionManagers.h"
#include "library/data/QGMTMTextManagers.h"

#include <QMap>
#include <functional>
#include <memory>

namespace librarytest {

// The caller owns the result, and each call makes a new manager. The kind has to match a key below
// exactly, as QMap compares strings with regard to case.
inline std::unique_ptr<QGMTMBaseManager> makeManager(const QString &kind)
{
    // Built once, on the first call. The values are functions, so a lookup constructs just the
    // manager asked for.
    static const QMap<QString, std::function<QGMTMBaseManager *()>> makers{
        {"audio", [] { return new QGMTMAudioManager; }},
        {"background", [] { return new QGMTMBackgroundManager; }},
        {"element", [] { return new QGMTMElementManager; }},
        {"filter", [] { return new QGMTMFilterManager; }},
        {"frame", [] { return new QGMTMRahmenManager; }},
        {"transition", [] { return new QGMTMTransitionsManager; }},
        {"keyframe", [] { return new QGMTKeyframeMotionManager; }},
        {"behaviour", [] { return new QGMTMBehaviourAniManager; }},
        {"regional", [] { return new QGMTMRegionalManager; }},
        {"split", [] { return new QGMTMSplitScreenManager; }},
        {"text", [] { return new QGMTMTextManager; }},
        {"title", [] { return new QMTMTextHeadTailManager; }},
    };
    // For a kind not listed value() returns an empty std::function, and calling that throws
    // std::bad_function_call.
    return std::unique_ptr<QGMTMBaseManager>(makers.value(kind)());
}

} // namespace librarytest
