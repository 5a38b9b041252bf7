// Metadata objects of the ASF header of WMA files: Content Description, Extended Content
// Description and the Metadata Library inside the Header Extension.
#pragma once

#include "recorder/playback/tags/TagHandlerBase.h"

class CAsfTag : public CTagHandlerBase
{
public:
    explicit CAsfTag(ITagStream *stream);
    int reload() override;
    int save() override;
    int64_t headerSize() const { return m_headerSize; }

private:
    int parse();
    void readDescriptor(ITagStream *stream, const std::u16string &name, int valueType, int64_t position,
                        uint32_t valueLength);
    int64_t m_headerSize = 0;
    uint32_t m_objectCount = 0;
    int64_t m_metadataSize = 0;
};
