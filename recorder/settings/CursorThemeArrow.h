#pragma once

#include <QImage>
#include <QPoint>

// The arrow cursor ("left_ptr") of the desktop's cursor theme as an ARGB picture with its hot spot; a drawn
// arrow when no theme provides one. Read once and kept.
QImage themeArrowCursor(QPoint *hotSpot);
