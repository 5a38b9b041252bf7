#pragma once

// The screen the recorder records on, kept for the whole run.

#include <QRect>
#include <QString>

// Geometry (global, logical pixels) of the current recording screen. On first use, when neither name nor
// geometry has been set, the screen under the mouse cursor, else the primary screen.
QRect currentScreenRect();
QString currentScreenName();
void setCurrentScreenRect(const QRect &rect);
void setCurrentScreenName(const QString &name);
QRect primaryScreenRect();
void setPrimaryScreenRect(const QRect &rect);
