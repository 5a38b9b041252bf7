#pragma once

// The screen the recorder works on, kept for the whole run, and the primary screen as last listed. GUI thread.

#include <QRect>
#include <QString>

// Geometry (global, logical pixels) and name of the working screen. While neither has been set, the first
// call chooses them with updateCurrentScreen; later pointer moves change nothing.
QRect currentScreenRect();
QString currentScreenName();
// The first screen whose geometry holds the pointer, else the primary screen.
void updateCurrentScreen(QRect &rect, QString &name);
void setCurrentScreenRect(const QRect &rect);
void setCurrentScreenName(const QString &name);
// The primary screen's geometry; filled from the toolkit on first use while nothing was set.
QRect primaryScreenRect();
void setPrimaryScreenRect(const QRect &rect);
