#pragma once

// IAVConverter on the engine's conversion jobs. One job at a time; a worker thread prepares a
// deferred start (chapters, open, start) and watches the running job until it ends.
//
// Stopping joins the worker, so no callback comes after stopConvert() returns; destroying the
// converter stops first.

#include "recorder/capture/IAVConverter.h"

#include "platform/vidloom/vidloom.h"
#include "widgets/QUtilThread.h"

#include <QList>

#include <atomic>
#include <mutex>

class CAVConverter : public IAVConverter, public QUtilThread
{
public:
    CAVConverter();
    ~CAVConverter() override;

    bool startConvert(const char *input, const char *output, RecordConfig *config, void *userData,
                      ConvertCallback callback, bool async) override;
    void stopConvert() override;
    std::string finishedPath() const override;
    void removePlacedOutput() override;
    // Merging and muxing: nothing calls them; they keep their places and refuse.
    bool openMerger(const char *output, RecordConfig *config) override;
    bool startMerge(const char *source, RecordConfig *config, void *userData, ConvertCallback callback) override;
    void stopMerge(bool wait) override;
    bool muxTracks(const char *output, RecordConfig *config, void *userData, MuxProgressCallback progress,
                   MuxTrackCallback trackPosition) override;
    void addTrack(int trackId, int kind, int formatTag, TrackParams *params) override;
    int addTrackOfKind(int kind, int formatTag, TrackParams *params) override;
    bool writeSample(int trackId, TrackSample *sample) override;
    void finishTracks() override;

    void releaseHandles();

    // Sets every engine value of a configuration on a parameter set.
    static void applyConfig(vl_handle enc, const RecordConfig &config);

protected:
    void run() override;

private:
    struct TrackEntry
    {
        int trackId;
        int kind;
        vl_handle source;
    };

    void deferredStart();
    void monitor(double base);
    void copyChapters(vl_handle enc);
    // Learns from the engine, before the job is released, the file it placed.
    void learnPlacedFile(vl_handle job);
    void writeTags();
    void finishJob();
    void report(int progress, int state);
    // A stopped job's part is no result: the file the engine placed goes, unless the output was there before the
    // job; a file another put at the path stays.
    void removeStoppedOutput();
    void releaseConverter();
    void releaseEncoderSettings();

    RecordConfig *m_config = nullptr;
    char *m_input = nullptr;
    char *m_output = nullptr;
    bool m_outputExisted = false;
    // The file the last job placed (under m_handleMutex: read from the caller's thread after the end report).
    bool m_placed = false;
    std::string m_placedPath;
    unsigned long long m_placedDevice = 0, m_placedInode = 0;

    mutable std::mutex m_handleMutex; // m_converter, m_enc and m_probe are reached from the caller's thread too
    vl_handle m_converter = nullptr;
    vl_handle m_merger = nullptr;
    std::atomic<bool> m_cancel{false};
    void *m_userData = nullptr;
    bool m_merging = false;
    bool m_async = false;
    std::atomic<bool> m_chapterPhase{false};
    vl_handle m_enc = nullptr;
    vl_handle m_probe = nullptr;
    ConvertCallback m_mergeCallback = nullptr;
    ConvertCallback m_convertCallback = nullptr;
    QList<TrackEntry> m_tracks;
    int m_trackCount = 0;
};
