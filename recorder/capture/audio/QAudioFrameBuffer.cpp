/*
 * Queues sound blocks oldest first, each holding its own heap copy of the bytes until
 * removeFirst() frees it.
 */
#include "recorder/capture/audio/QAudioFrameBuffer.h"

#include <cstring>

QAudioFrameBuffer::QAudioFrameBuffer(QObject *parent) : QObject(parent) {}

QAudioFrameBuffer::~QAudioFrameBuffer()
{
    while (!m_blocks.empty())
        removeFirst();
}

void QAudioFrameBuffer::append(const AudioBlock &block)
{
    AudioBlock copy;
    copy.length = qMax(0, block.length);
    copy.timeStamp = block.timeStamp;
    copy.data = new quint8[size_t(copy.length)];
    // Null data with a positive length is stored as that many zero bytes.
    if (copy.length > 0 && block.data)
        std::memcpy(copy.data, block.data, size_t(copy.length));
    else if (copy.length > 0)
        std::memset(copy.data, 0, size_t(copy.length));
    m_blocks.push_back(copy);
}

AudioBlock *QAudioFrameBuffer::first()
{
    return m_blocks.empty() ? nullptr : &m_blocks.front();
}

void QAudioFrameBuffer::removeFirst()
{
    if (m_blocks.empty())
        return;
    // AudioBlock has no destructor, so pop_front() alone would leak the bytes.
    delete[] m_blocks.front().data;
    m_blocks.pop_front();
}
