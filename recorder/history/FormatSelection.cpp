/*
 * Keeps one lazily created format choice for video and one for audio, and maps a customised
 * format's stored quality value to an index.
 */
#include "recorder/history/FormatSelection.h"

#include "recorder/settings/CustomFormatFile.h"

namespace {

// Gives a reference to the pointer itself, so prepareFormatSelection can fill the slot in place.
FormatCategoryInfo *&choice(bool video)
{
    static FormatCategoryInfo *videoChoice = nullptr;
    static FormatCategoryInfo *audioChoice = nullptr;
    return video ? videoChoice : audioChoice;
}

} // namespace

void prepareFormatSelection(bool video)
{
    FormatCategoryInfo *&record = choice(video);
    if (!record)
        record = new FormatCategoryInfo;
}

FormatCategoryInfo *currentFormatCategory(bool video)
{
    return choice(video);
}

int qualityIndexOf(const QString &formatId)
{
    const QString value = customFormatAttribute(formatId, QStringLiteral("QUALITY_VALUE"));
    if (value == QLatin1String("1"))
        return 0;
    if (value.isEmpty() || value == QLatin1String("0"))
        return 1;
    return 2;
}
