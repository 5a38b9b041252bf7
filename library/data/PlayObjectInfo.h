#pragma once

#include "platform/vidloom/vidloom.h"

#include <QString>

class QGMTMDataNode;

// What the library's sound preview hands its play object (setPlayInfo): the path of an item's sound (read from a
// temporary instance) or an engine handle already opened. Only the path is owned.
struct PlayObjectInfo
{
    vl_handle handle = nullptr; // null: the player opens the path itself
    QString path;
    int openWidth = 0; // the two values of the engine's open step (entry 3)
    int openHeight = 0;
    int streamKey = 0;                     // given to the opened file (entry 923) before that step
    int playerMode = VL_PLAYER_READER;     // entry 330
    qint64 startTime = 0;                  // microseconds; used only with a handle
    QGMTMDataNode *node = nullptr;         // the library item being played
};
