// Constants built before main runs: the default clip durations with the settings keys they are stored under,
// and the look of the library's floating drag icon.
#pragma once

#include <QColor>
#include <QFont>

#include <cstdint>

struct DefaultDurationRecord
{
    int32_t id; // 1 photo, 2 transition, 3 behaviour, 4 text; 0 ends the table
    const char *group;
    const char *key;
    int64_t defaultValue; // microseconds
    int64_t current;      // microseconds; 0 until the preferences set it
};

// Five records, the last the terminator. The current fields are the only data that change.
extern DefaultDurationRecord g_defaultDurationTable[5];

// The first record with that id, the terminator included; null when none has it.
DefaultDurationRecord *defaultDurationRecord(int id);
// The default of the record with that id; 0 for the terminator's id or an id no record has.
int64_t defaultDurationOf(int id);

struct DragIconColour
{
    int r, g, b, a;
    QColor toColor() const { return QColor(r, g, b, a); }
};

struct DragIconFont
{
    const char *family;
    int pointSize;
    int weight; // -1: the font's default weight
    bool italic;
    QFont toFont() const;
};

struct DragIconLook
{
    DragIconColour background; // filled over the whole icon before its picture
    DragIconColour framePen;   // the rectangle around the icon
    DragIconColour badgeFill;  // the count badge when several items travel
    DragIconColour badgeText;
    DragIconFont badgeFont;
};

extern const DragIconLook g_dragIconLook;
