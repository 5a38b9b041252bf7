#pragma once

// The process-wide choice of output format per kind (video, audio): its category, format id and title, as
// the format windows show and change it.

#include <QString>

struct FormatCategoryInfo
{
    QString category;
    QString formatId;
    QString title;
};

// Creates the current choice of the kind on the first call (all texts empty); later calls change nothing.
void prepareFormatSelection(bool video);
// The current choice of the kind; null before prepareFormatSelection.
FormatCategoryInfo *currentFormatCategory(bool video);
// The quality index of a customised format from its "QUALITY_VALUE": "1" gives 0, "" or "0" gives 1, else 2.
int qualityIndexOf(const QString &formatId);
