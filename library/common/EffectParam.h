#pragma once

#include <QMap>
#include <QString>

// One effect parameter, kept in a map by its key. Stored as a "param" element with "key", "value", "showname"
// and "datatype".
struct EffectParam
{
    enum Kind { Double = 0, Int = 1, Bool = 2 };

    int kind = Double;
    double value = 0.0;
    QString name;
    QString showName;

    bool operator==(const EffectParam &o) const
    {
        return kind == o.kind && value == o.value && name == o.name && showName == o.showName;
    }
};

using EffectParamMap = QMap<QString, EffectParam>;
