// The recorder's cursor-effect pictures: eight highlights drawn around the pointer and eight click marks that
// turn while a button is held and grow and fade after it is let go. The user picks one of each by number.
#pragma once

#include <QImage>
#include <QString>
#include <QVector>

struct CursorPicture
{
    QString path; // below the installation folder, e.g. "recorder_res/Cursor/Click/1.png"
    QImage image;
};

// Largest sizes the recorder draws them at: a highlight fits 48 px times 1.5 at the largest effect size,
// a click mark grows from 48 to 120 px after the release.
constexpr int kHighlightSide = 72;
constexpr int kClickSide = 120;

QVector<CursorPicture> drawCursorPictures();
