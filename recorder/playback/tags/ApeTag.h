// APEv2 tag at the end of MP3, AAC and APE files (before an ID3v1 tag when there is one).
#pragma once

#include "recorder/playback/tags/TagHandlerBase.h"

class CApeTag : public CTagHandlerBase
{
public:
    explicit CApeTag(ITagStream *stream);
    int reload() override;
    int save() override;
    int64_t tagStart() const { return m_start; }
    int64_t tagLength() const { return m_length; }

private:
    int parse();
    int64_t m_start = 0;
    int64_t m_length = 0;
};
