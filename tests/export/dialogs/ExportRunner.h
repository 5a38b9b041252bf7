// What the work area does around an export: the converter record filled from the parameter record, the progress
// dialog run modally over the real export thread, its signals answered, and a stopped export's file removed.
#pragma once

#include "engine/QTLConverterManager.h"
#include "export/dialogs/ExportFormatParams.h"
#include "export/dialogs/QConvertProgressDlg.h"
#include "tests/engine/TimelineFixture.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <functional>

namespace exporttest {

// Millionths from the engine; the dialog shows percent.
constexpr double kMillionthsPerPercent = 10000.0;

inline QTLConverterInfo converterInfo(TimelineFixture &f, const ExportFormatParams &p, const QString &output)
{
    QTLConverterInfo info;
    info.outputPath = output;
    info.extraText = p.container;
    info.trackMediaDelegate = f.delegate;
    info.trackManager = f.tracks;
    info.presetDelegate = f.manager->presetMediaDelegate();
    info.format = f.manager->mediaFormatInfo();
    QTLEncoderParams &e = info.encoder;
    e.videoEncoder = p.audioOnly ? -1 : p.videoCodecId;
    e.width = p.width != 0 ? p.width : info.format.width;
    e.height = p.height != 0 ? p.height : info.format.height;
    e.frameRateNum = p.frameRateNum;
    e.frameRateDen = p.frameRateDen;
    e.videoBitRate = p.videoBitRate * 1000;
    e.videoQuality = p.videoQuality;
    e.audioEncoder = p.audioCodecId;
    e.sampleRate = p.sampleRate;
    e.channels = p.channels;
    e.audioBitRate = p.audioBitRate * 1000;
    return info;
}

class ExportRunner : public QObject
{
public:
    explicit ExportRunner(QWidget *parent = nullptr) : m_dialog(parent)
    {
        connect(&m_converter, &QTLConverterManager::emitConvertProgress, this,
                [this](int millionths) { m_dialog.setConvertPro(millionths / kMillionthsPerPercent); });
        connect(&m_converter, &QTLConverterManager::emitConvertState, this, [this](int state) { onState(state); });
        connect(&m_dialog, &QConvertProgressDlg::emitStopExport, this, [this] {
            m_converter.stopConvert();
        });
        connect(&m_dialog, &QConvertProgressDlg::emitPauseExport, &m_converter, &QTLConverterManager::pauseConvert);
        connect(&m_dialog, &QConvertProgressDlg::emitContinueExport, &m_converter,
                &QTLConverterManager::continueConvert);
    }

    // Runs the export with the dialog shown modally; the end state of the converter.
    int run(const QTLConverterInfo &info)
    {
        m_output = info.outputPath;
        m_endState = 0;
        if (!m_converter.startConvert(info))
            return QTLConverterManager::Rejected;
        m_dialog.startTiming();
        m_dialog.exec();
        return m_endState;
    }

    QConvertProgressDlg &dialog() { return m_dialog; }
    QTLConverterManager &converter() { return m_converter; }

private:
    void onState(int state)
    {
        switch (state) {
        case QTLConverterManager::Running:
            m_dialog.setExportState(QStringLiteral("Exporting..."));
            m_dialog.setPaused(false);
            break;
        case QTLConverterManager::Paused:
            m_dialog.setExportState(QStringLiteral("Export paused..."));
            m_dialog.setPaused(true);
            break;
        case QTLConverterManager::Cancelled:
        case QTLConverterManager::Done:
        case QTLConverterManager::Failed:
            m_endState = state;
            // A stopped export leaves a closed partial file: it is not the user's.
            if (state != QTLConverterManager::Done)
                QFile::remove(m_output);
            m_dialog.done(state == QTLConverterManager::Done ? 1 : 0);
            break;
        default:
            break;
        }
    }

    QTLConverterManager m_converter;
    QConvertProgressDlg m_dialog;
    QString m_output;
    int m_endState = 0;
};

// A busy picture (moving pattern under heavy noise) with a tone, seconds long, at w x h.
inline bool makeBusyClip(const QString &path, int w, int h, int seconds)
{
    return samples::make(path, {"-f", "lavfi", "-i",
                                QString("testsrc2=s=%1x%2:r=25:d=%3,noise=alls=10:allf=t").arg(w).arg(h).arg(seconds),
                                "-f", "lavfi", "-i", QString("sine=f=440:sample_rate=48000:d=%1").arg(seconds),
                                "-ac", "2", "-c:v", "mjpeg", "-q:v", "2", "-c:a", "pcm_s16le", "-shortest"});
}

// One video track and one sound track, both from the clip, length µs.
inline void fillTimeline(TimelineFixture &f, const QString &clip, qint64 length)
{
    QTrackItemChunk *video = f.addTrack();
    QTrackItemChunk *sound = f.addTrack();
    f.addVideo(video, clip, 0, length, 0, length);
    f.addSound(sound, clip, 0, length, length);
    f.tracks->setPlayDuration(length);
}

} // namespace exporttest
