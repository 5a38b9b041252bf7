#pragma once

// The short queue between the sound device's packets and the engine recorder. Each packet is pushed as soon
// as it is queued: the recorder learns how its pushers' clock lies against its own from how late blocks
// arrive, so a held-back block would move all the sound later. Capture thread only.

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
