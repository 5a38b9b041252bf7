#pragma once

// Small facts about a media file that the history shows, read through the engine's probe. GUI thread.

#include <QImage>
#include <QString>
#include <QtGlobal>

// The duration in microseconds; 0 when the file cannot be opened (and for a still picture).
qint64 mediaFileDuration(const QString &path);
// The duration as "hh:mm:ss" (hours do not wrap); empty when the file cannot be opened.
QString mediaFileDurationText(const QString &path);
// "hh:mm:ss" of a duration in microseconds, each part at least two digits; hours do not wrap.
QString durationToText(quint64 durationMicros);
// The attached cover picture, else a still picture of the video; null when the file does not open,
// has no picture or its bytes do not decode (a cover that does not decode is not replaced by a still).
QImage mediaFileCoverImage(const QString &path);
