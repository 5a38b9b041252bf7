#pragma once

#include <QRect>

// Small geometry shared by the timeline's painters.
namespace timelineview {

// The rectangle from (l, t) to (r, b), both corners inside.
inline QRect inclusive(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r, b)); }

} // namespace timelineview
