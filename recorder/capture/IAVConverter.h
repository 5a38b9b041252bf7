#pragma once

// An engine job that turns one media file into another, with the format, trim range, picture and
// text settings, tags and chapters of a RecordConfig. Progress and the end state reach the caller
// through a plain callback on the job's worker thread.

#include <string>

struct RecordConfig;

// (progress, userData, state): state 1 cancelled, 2 finished, 3 preparing, 5 failed, 6 progress.
using ConvertCallback = void (*)(int progress, void *userData, int state);
using MuxProgressCallback = void (*)(void *userData, long long milliseconds);
using MuxTrackCallback = void (*)(void *userData, int trackId, long long position);

enum ConvertState { ConvertCancelled = 1, ConvertFinished = 2, ConvertPreparing = 3, ConvertFailed = 5,
                    ConvertProgress = 6 };

struct TrackParams
{
    int width = 0, height = 0;
    int frameRateNum = 0, frameRateDen = 1;
    int sampleRate = 0, channels = 0;
    int bitRate = 0;
};

struct TrackSample
{
    const void *data = nullptr;
    int size = 0;
    long long time = 0; // µs
    bool keyFrame = false;
};

class IAVConverter
{
public:
    virtual ~IAVConverter() = default;
    virtual bool startConvert(const char *input, const char *output, RecordConfig *config, void *userData,
                              ConvertCallback callback, bool async) = 0;
    virtual void stopConvert() = 0;
    // After a job ended: where the file it placed lies now, its folder may have been renamed or moved meanwhile
    // ("" when it placed none).
    virtual std::string finishedPath() const = 0;
    // Removes the file the last job placed, only while finishedPath() still is that file.
    virtual void removePlacedOutput() = 0;
    virtual bool openMerger(const char *output, RecordConfig *config) = 0;
    virtual bool startMerge(const char *source, RecordConfig *config, void *userData, ConvertCallback callback) = 0;
    virtual void stopMerge(bool wait) = 0;
    virtual bool muxTracks(const char *output, RecordConfig *config, void *userData, MuxProgressCallback progress,
                           MuxTrackCallback trackPosition) = 0;
    virtual void addTrack(int trackId, int kind, int formatTag, TrackParams *params) = 0;
    virtual int addTrackOfKind(int kind, int formatTag, TrackParams *params) = 0;
    virtual bool writeSample(int trackId, TrackSample *sample) = 0;
    virtual void finishTracks() = 0;
};

IAVConverter *createConverter();
// Releases the engine handles and the configuration copy of a converter; the object stays the caller's.
void releaseConverterHandles(IAVConverter *converter);
