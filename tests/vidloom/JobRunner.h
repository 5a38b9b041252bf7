// Runs engine conversion jobs the way the callers do: open, start, poll until the job ends.
#pragma once

#include "platform/vidloom/vidloom.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

namespace jobs {

// The work files (".<output>.cbtmp-<hex>") of exports lying in the output's folder.
inline QStringList workFilesBeside(const QString &output)
{
    return QFileInfo(output).dir().entryList({QStringLiteral(".*.cbtmp-*")}, QDir::Files | QDir::Hidden | QDir::System);
}

// Polls until the job finished or stopped / failed (or the time-out passes); returns its state.
inline int waitForEnd(vl_handle job, int timeoutMs = 120000)
{
    QElapsedTimer t;
    t.start();
    while (vlJobIsFinished(job) != 1 && vlJobStopReached(job) != 1 && t.elapsed() < timeoutMs)
        QThread::msleep(5);
    return vlJobState(job);
}

// A whole conversion of input to output with the set; returns the final job state.
inline int convert(const QString &input, const QString &output, const char *format, vl_handle set,
                   int64_t start = 0, int64_t length = 0, bool copy = false)
{
    vl_handle job = copy ? vlJobCreateCopy() : vlJobCreate(-1);
    int state = VL_JOB_FAILED;
    if (vlJobOpenFile(job, input.toUtf8().constData(), output.toUtf8().constData(), format, set) == 1) {
        vlJobSetRange(job, start, length);
        if (vlJobStart(job) == 1)
            state = waitForEnd(job);
    }
    vlJobEnd(job);
    vlJobRelease(job);
    return state;
}

// The pictures of input written as a frame dump at dump; returns the final job state.
inline int dumpFrames(const QString &input, const QString &dump, vl_handle set)
{
    vl_handle stream = vlStreamOpenFile(input.toUtf8().constData(), 0);
    vl_handle job = vlJobCreate(-1);
    const bool opened = vlJobOpenFrameDump(job, stream, dump.toUtf8().constData(), "framedump", set) == 1;
    vlStreamRelease(stream); // the job keeps what it reads
    int state = VL_JOB_FAILED;
    if (opened && vlJobStart(job) == 1)
        state = waitForEnd(job);
    vlJobEnd(job);
    vlJobRelease(job);
    return state;
}

} // namespace jobs
