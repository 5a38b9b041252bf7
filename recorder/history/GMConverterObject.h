#pragma once

// One trim or conversion job of a history item: names the numbered output file next to the
// recording's kind folder, drives the capture subsystem's converter and turns its worker-thread
// callbacks into signals on the GUI thread.

#include "recorder/playback/VEEditConfig.h"

#include <QObject>
#include <QString>

#include <cstdint>

class IAVConverter;
struct RecordConfig;

// The engine's description of the output.
using EngineOutputConfig = RecordConfig;

// The converter's state codes: 1 stopped on request, 2 finished, 3 started, 5 failed, 6 progress.
enum convertState : int {
    convertStopped = 1,
    convertFinished = 2,
    convertStarted = 3,
    convertFailed = 5,
    convertProgress = 6
};
Q_DECLARE_METATYPE(convertState)

struct ConvertConfig
{
    ConvertConfig();
    ConvertConfig(const ConvertConfig &other);
    ConvertConfig &operator=(const ConvertConfig &other);
    ~ConvertConfig();

    // Deletes the engine record and empties everything else.
    void clear();

    EngineOutputConfig *outputConfig = nullptr; // owned; copies never share it
    QString outputFolder; // ends with a separator: the output name is appended directly
    QString sourcePath;
    QString extension;
    QString sourceFileName;
    VEEditConfig editConfig;
    QString outputPath;
    QString outputTitle;
};

class GMConverterObject : public QObject
{
    Q_OBJECT
public:
    explicit GMConverterObject(QObject *parent = nullptr);
    ~GMConverterObject() override;

    void setConvertConfig(ConvertConfig config);
    ConvertConfig convertConfig() const;

    // Names the output and starts the job; emitConvertedStart, and emitConvertedFinish(false) at once
    // when the converter refuses to start.
    void startConvert();
    // Stops a running job and releases the converter; its end report follows through the queue.
    void stopConvert();

    // The lowest free "<base>_Trim_NNN.<ext>" in outputFolder; an earlier "_Trim" suffix of the
    // source name is dropped. Writes the file name to outTitle.
    static QString buildTrimOutputPath(const QString &outputFolder, const QString &sourceFileName,
                                       QString &outTitle);

signals:
    void seedConvertPro(uint32_t progress, convertState state);
    void emitConvertedStart();
    void emitConvertedFinish(bool success);
    void emitConvertProgress(uint progress);

public slots:
    void UpdataConverPro(uint32_t progress, convertState state);

private:
    void releaseConverter();

    ConvertConfig m_config;
    IAVConverter *m_converter = nullptr;
};

// Handed to the converter; runs on its worker thread and only emits seedConvertPro.
void converterProgressCallback(int progress, void *userObject, int state);
