// What every tag handler keeps: the context's stream (not owned) and its own field list.
#pragma once

#include "recorder/playback/tags/TagField.h"

#include <memory>

class CTagHandlerBase : public ITagHandler
{
public:
    explicit CTagHandlerBase(ITagStream *stream) : m_stream(stream), m_list(new CTagFieldList) {}
    CTagFieldList *fields() override { return m_list.get(); }
    // Result of the parse at construction (negative: the handler does not accept the content).
    int parseResult() const { return m_parseResult; }

protected:
    ITagStream *m_stream;
    std::unique_ptr<CTagFieldList> m_list;
    int m_parseResult = 0;
};
