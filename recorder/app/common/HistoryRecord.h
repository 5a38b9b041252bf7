#pragma once

// One item of the recorder's history file (History.xml): a recording or picture with its texts, the
// files converted from it and its numbers. A plain value type; the settings store writes it (each field
// under the attribute named beside it) and the history window reads it back.

#include <QString>
#include <QStringList>
#include <QtGlobal>

struct HistoryRecord
{
    HistoryRecord() { clear(); }

    // Every text empty, the numbers 0, the list emptied, the flags false.
    void clear();

    QString imagePath;       // Img_path_: the thumbnail picture
    QString filePath;        // Converted_path_: the recording or picture; identifies the item
    QString preferencePath;  // preferencePath_
    QString resolution;      // Resolutin_: "%1*%2" width and height
    QString time;            // Time_: the duration text
    QString size;            // Size_: sizeToText of the file size
    QString createTimeText;  // Create_time_: "dd-MM-yyyy hh:mm"
    QString format;          // Format_: the container name
    QString extension;       // Extend_: without the dot
    QString title;           // Title_
    QString artist;          // Artist_
    QString album;           // Album_
    QString genre;           // Genre_
    QString spareText;       // not stored
    QStringList convertedFiles; // CONVERTED_INFO_ children: files made from this item
    qint64 createTime;       // Int_Create_Time: milliseconds since the epoch
    qint64 duration;         // Int_Duration: microseconds
    qint64 fileSize;         // Int_File_Size: bytes
    bool isVideo;            // Video_file ("Y"/"N")
    bool isNew;              // New_file
    bool isImage;            // Image_file
};
