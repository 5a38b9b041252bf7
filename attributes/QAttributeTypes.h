// The page types of the attribute panel: one bit per kind of set panel, so that the pages a selection
// offers form a bit set.
#pragma once

#include <QFlags>
#include <QObject>

namespace QAB {
Q_NAMESPACE

enum attributeType {
    NoAttribute = 0,
    VideoAttribute = 1,
    ImageAttribute = 2,
    AudioAttribute = 4,
    TextAttribute = 8,
    ColorAttribute = 16,
    EffectAttribute = 32,
    MotionAttribute = 64,
    TransitionAttribute = 128,
    AreaToolAttribute = 256,
    KeyframeAttribute = 512,
    FilterAttribute = 1024,
    HeadTailAttribute = 2048,
    TextStyleAttribute = 4096,
    CombinedTextAttribute = 8192,
    MotionEffectAttribute = 16384,
};
Q_ENUM_NS(attributeType)
Q_DECLARE_FLAGS(attributeFlags, attributeType)
Q_FLAG_NS(attributeFlags)

} // namespace QAB

Q_DECLARE_OPERATORS_FOR_FLAGS(QAB::attributeFlags)
