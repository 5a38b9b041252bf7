#pragma once

// The short queue between the sound device's packets and the engine recorder: the capture keeps a few
// packets back so that a late silence block can still be pushed in time order. Capture thread only.

#include <QObject>
#include <QtGlobal>

#include <deque>

struct AudioBlock
{
    quint8 *data = nullptr; // owned by the block
    int length = 0;         // bytes
    qint64 timeStamp = 0;   // µs
};

class QAudioFrameBuffer : public QObject
{
    Q_OBJECT
public:
    explicit QAudioFrameBuffer(QObject *parent = nullptr);
    ~QAudioFrameBuffer() override;

    // Stores a copy of the block's bytes with its length and time stamp.
    void append(const AudioBlock &block);
    // The oldest block, or null when empty.
    AudioBlock *first();
    // Frees the oldest block (nothing when empty).
    void removeFirst();
    int size() const { return int(m_blocks.size()); }

private:
    std::deque<AudioBlock> m_blocks;
};
