// Writes the frame dump that backward playback reads, on a worker thread.
#pragma once

#include <QString>
#include <QThread>

#include <atomic>

// File name of a source's dump: lower-case hex MD5 of its UTF-8 path, then "Inverted".
QString invertedFileKey(const QString &sourcePath);
// Where the dump of a source lives: the "Reverse" folder of the product's temporary folder (created
// when missing) and invertedFileKey.
QString reverseDumpPath(const QString &sourcePath);
// Whether path lies (after resolving links) directly in the "Reverse" folder: the only place a dump
// is written to or removed from.
bool isReverseDumpPath(const QString &path);
// Whether the file is a frame dump as the converter writes it (the engine's probe names its container
// "FRAMEDUMP"); false for a missing or unreadable file.
bool isFrameDumpFile(const QString &path);

// Size and encoder settings of a dump: the longer side at most 1280 (the other scaled with it and
// made even), codec 28 at quality 60 for even sides, else codec 8 at quality 90.
struct InvertedDumpSettings {
    int width = 0;
    int height = 0;
    int codec = 0;
    int quality = 0;
};
InvertedDumpSettings invertedDumpSettings(int width, int height);

class QGMMediaInvertedConverter : public QThread
{
    Q_OBJECT
public:
    explicit QGMMediaInvertedConverter(QObject *parent = nullptr);
    ~QGMMediaInvertedConverter() override;

    bool isSucceeded() const { return m_succeeded.load(); }

signals:
    void emitProgress(int percent);
    void emitFinish();

public slots:
    bool startInvertConverter(const QString &sourcePath, const QString &dumpPath, int width, int height);
    bool stopInvertConverter();

protected:
    void run() override;

private:
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_succeeded{false};
    QString m_sourcePath;
    QString m_dumpPath;
    int m_width = 0;
    int m_height = 0;
};
