/*
 * Holds the startup default durations and the drag icon's look, with lookups by id and a
 * conversion of the icon's font record to a QFont.
 */
#include "effects/StartupTables.h"

DefaultDurationRecord g_defaultDurationTable[5] = {
    {1, "Def_Time_Key", "Def_Time_Photo_Value", 5000000, 0},
    {2, "Def_Time_Key", "Def_Time_Transition_Value", 2000000, 0},
    {3, "Def_Time_Key", "Def_Time_Behaviour_Value", 2000000, 0},
    {4, "Def_Time_Key", "Def_Time_Text_Value", 5000000, 0},
    {0, "", "", 0, 0},
};

const DragIconLook g_dragIconLook = {
    {0, 0, 0, 80},
    {255, 203, 45, 255},
    {255, 203, 45, 255},
    {0, 0, 0, 255},
    {"Tahoma", 8, -1, false},
};

// Returns the table's own row, so writes through it persist. The scan covers the closing row too,
// so id 0 finds that one.
DefaultDurationRecord *defaultDurationRecord(int id)
{
    for (DefaultDurationRecord &r : g_defaultDurationTable)
        if (r.id == id)
            return &r;
    return nullptr;
}

int64_t defaultDurationOf(int id)
{
    const DefaultDurationRecord *r = defaultDurationRecord(id);
    return r ? r->defaultValue : 0;
}

QFont DragIconFont::toFont() const
{
    QFont font(QString::fromLatin1(family), pointSize, weight, italic);
    return font;
}
