#pragma once

#include <QString>
#include <QtGlobal>

// A marker: on the timeline ruler or on a clip.
struct QTimeSignInfo
{
    QString name;
    qint64 time = -1;
    QString comment;
    qint64 secondTime = -1;
    char flags[3] = {0, 0, 0};

    // The drag's saved time and the flags (the selection among them) are no edit of the marker.
    bool operator==(const QTimeSignInfo &o) const { return name == o.name && time == o.time && comment == o.comment; }
    bool operator!=(const QTimeSignInfo &o) const { return !(*this == o); }
};
