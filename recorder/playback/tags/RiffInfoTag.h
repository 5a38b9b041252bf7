// RIFF "LIST"/"INFO" chunk of WAV files, texts in the ANSI code page (Windows-1252 here).
#pragma once

#include "recorder/playback/tags/TagHandlerBase.h"

class CRiffInfoTag : public CTagHandlerBase
{
public:
    explicit CRiffInfoTag(ITagStream *stream);
    int reload() override;
    int save() override;
    int64_t listOffset() const { return m_offset; }
    int64_t listLength() const { return m_length; }

private:
    int parse();
    bool writeRiffSize();
    int64_t m_end = 12;   // where a new list goes: behind the last chunk, or in front of open-ended data
    bool m_cut = false;   // the last chunk is data read up to the end of the file
    int64_t m_offset = 0;
    int64_t m_length = 0;
};
