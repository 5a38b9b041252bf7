// The engine calls of an area tool, planned from its picture record before they are sent, so that
// the values can be checked and sent in one place.
#pragma once

#include <QByteArray>
#include <QVector>

class QBaseAgileSettings;
struct QVideoSettingData;

struct QToolEngineCall
{
    int entry = 0;       // engine entry: 464, 1174, 164, 1223, 255, 224, 563, 1073, 749, 731, 755, 859, 208, 204
    double v[4] = {0, 0, 0, 0};
    QByteArray name;     // 859: the effect name (the picture is made when the plan is sent)
    int strength = 0;    // 859: the effect strength
};

// The calls for a tool kind from its record (a zero-sized area becomes 0.25 x 0.25 in the record),
// against a canvas of W x H pixels and an optional geometry converter.
QVector<QToolEngineCall> planToolCalls(QVideoSettingData &record, int toolKind, int W, int H,
                                       const QBaseAgileSettings *converter);
