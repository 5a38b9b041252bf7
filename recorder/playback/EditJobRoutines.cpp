#include "recorder/playback/EditJobRoutines.h"

#include <utility>

const char *const kJobTagKeys[13] = {"title", "artist", "album_artist", "composer", "album", "genre", "track",
                                     "year", "date", "grouping", "comment", "disc", "copyright"};

const std::string &jobTagValue(const VEAudioTagInfo &tags, int keyIndex)
{
    static const std::string none;
    const std::string *fields[13] = {&tags.title, &tags.artist, &tags.albumArtist, &tags.composer,
                                     &tags.album, &tags.genre,  &tags.track,       &tags.year,
                                     &tags.date,  &tags.grouping, &tags.comment,   &tags.disc,
                                     &tags.copyright};
    return keyIndex >= 0 && keyIndex < 13 ? *fields[keyIndex] : none;
}

void applyAudioBlockToJob(vl_handle job, VEAudioSettings audio)
{
    vlParamsSetVolume(job, audio.volume);        // entry 797
    vlParamsSetThirdLevel(job, audio.value3);    // entry 769
    vlParamsSetSpeedValue(job, audio.value2);    // entry 835
    // The record is the caller's copy already: its arrays go to the job and are freed there.
    const int32_t count = audio.pointCount;
    passAudioPoints(job, std::move(audio.pointsA), std::move(audio.pointsB), count);
}

void passAudioPoints(vl_handle job, std::unique_ptr<uint64_t[]> first, std::unique_ptr<uint64_t[]> second,
                     int32_t count)
{
    if (job)
        vlParamsSetAudioPoints(job, first.get(), second.get(), count); // entry 1090
}

void writeTagsToJob(vl_handle job, VEAudioTagInfo tags)
{
    for (int i = 0; i < 13; ++i)
        vlParamsSetTag(job, kJobTagKeys[i], jobTagValue(tags, i).c_str()); // entry 708
    if (tags.cover.empty())
        return;
    // The engine reads a length below 64 as the kind of a picture file named by the bytes: such a
    // cover (or one whose size says nothing) is not handed over, so tag bytes never name a file.
    const int32_t length = tags.usableCoverSize();
    if (length < 64)
        return;
    if (vl_handle image = vlImageCreate(tags.cover.data(), length)) { // entry 493
        vlParamsSetTag(job, "cover_image", image);
        vlImageRelease(image); // entry 658
    }
}
