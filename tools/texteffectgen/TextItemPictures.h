// The pictures of the shipped text styles and opening and closing titles.
#pragma once

#include <QImage>
#include <QString>
#include <QVector>

struct TextItemPicture
{
    QString path; // relative to the installation folder
    QImage image;
};

// The background pictures of the styles, by the file names the item file gives them.
QVector<TextItemPicture> drawTextBackgrounds();

// The thumbnails of the items of the text style and title item files under the library folder of the sources.
// Background pictures are read from installFolder, so drawTextBackgrounds' pictures must be written first.
// False with a message when an item file cannot be read.
bool renderTextThumbnails(const QString &libraryFolder, const QString &installFolder,
                          QVector<TextItemPicture> &out, QString *error);
