// The pictures and masks of the installed resource library, drawn at build time.
#pragma once

#include <QImage>
#include <QString>
#include <QVector>

struct LibraryPicture
{
    QString path; // relative to the installation folder
    QImage image;
};

// glyphDir: the skin's pictogram folder, whose symbols mark the category icons.
QVector<LibraryPicture> drawLibraryPictures(const QString &glyphDir);
