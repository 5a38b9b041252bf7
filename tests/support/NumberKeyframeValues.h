#pragma once

#include "timeline/model/QBaseMediaDataController.h"

// Keyframe values told apart by a number: copied and compared as the media settings' values are,
// so neighbours with different numbers get a link and an undo can be checked by the number.
class NumberKeyframeValues : public QBaseMediaDataController
{
public:
    explicit NumberKeyframeValues(int value) : QBaseMediaDataController(nullptr), m_value(value) {}
    QBaseMediaDataController *clone() const override { return new NumberKeyframeValues(m_value); }
    bool isEqual(const QBaseMediaDataController *other) const override
    {
        auto *o = dynamic_cast<const NumberKeyframeValues *>(other);
        return o && o->m_value == m_value;
    }
    int value() const { return m_value; }

private:
    int m_value;
};
