/*
 * Puts a history item into its empty state; the constructor depends on this, since the number and
 * flag members have no initialisers of their own and would otherwise hold indeterminate values.
 */
#include "recorder/app/common/HistoryRecord.h"

void HistoryRecord::clear()
{
    imagePath.clear();
    filePath.clear();
    preferencePath.clear();
    resolution.clear();
    time.clear();
    size.clear();
    createTimeText.clear();
    format.clear();
    extension.clear();
    title.clear();
    artist.clear();
    album.clear();
    genre.clear();
    spareText.clear();
    convertedFiles.clear();
    createTime = 0;
    duration = 0;
    fileSize = 0;
    isVideo = false;
    isNew = false;
    isImage = false;
}
