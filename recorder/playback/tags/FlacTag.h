// Vorbis comments (shared by FLAC and Ogg Vorbis), the Base64 coder for pictures inside comments,
// the FLAC picture structure and the FLAC metadata handler.
#pragma once

#include "recorder/playback/tags/TagHandlerBase.h"

#include <string>

constexpr int kVorbisCallerOgg = 5;
constexpr int kVorbisCallerFlac = 7;

// Parses a comment structure (vendor, count, comments) into fields of the given family.
void readVorbisComments(const uint8_t *data, size_t length, CTagFieldList *list, int32_t family);
void readVorbisCommentsFromPacket(const uint8_t *data, CTagFieldList *list, size_t length);
int readVorbisCommentsFromStream(ITagStream *stream, CTagFieldList *list, int32_t length);
// The comment structure for the fields of ids 0 to 9: vendor (the caller type's default when
// empty), count and comments; pictures only for Ogg.
std::string writeVorbisComments(const CTagFieldList *list, int callerType, const std::string &vendor);

std::string base64Encode(const uint8_t *data, size_t length);
// -1 on a character outside the alphabet; CR and LF are skipped and "=" ends the text.
int base64Decode(std::string *out, const char *text, size_t length);

// The FLAC PICTURE block body for an image, as a front cover with its size read from the image.
std::string buildPictureStructure(const uint8_t *image, int32_t length);
// The image inside a picture structure; false when it is too short.
bool pictureStructureImage(const uint8_t *data, size_t length, size_t *imageOffset, size_t *imageLength);

class CFlacTag : public CTagHandlerBase
{
public:
    explicit CFlacTag(ITagStream *stream);
    int reload() override;
    int save() override;
    int64_t flacOffset() const { return m_flacOffset; }
    int64_t metadataLength() const { return m_metadataLength; }

private:
    int parse();
    int64_t m_flacOffset = 0;
    int64_t m_metadataLength = 0;
    int64_t m_commentLength = 0; // VORBIS_COMMENT and PICTURE blocks with their headers
};
