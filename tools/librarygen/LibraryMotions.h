// The transitions and motion presets of the installed library: one item per named transition style and
// motion preset, the grey pictures the alpha-map reveals follow, and thumbnails the motion engine draws.
#pragma once

#include "LibraryPictures.h"

#include <QByteArray>

struct LibraryFile
{
    QString path; // relative to the installation folder
    QByteArray bytes;
};

// The item files of the "Transition" and "Animation" folders.
QVector<LibraryFile> motionItemFiles();

// The two alpha maps and a thumbnail per item.
QVector<LibraryPicture> motionPictures();

// The grey pictures: a noise field (the evaporation) and a heart that grows from its centre.
QImage evaporateAlphaMap();
QImage heartAlphaMap();
