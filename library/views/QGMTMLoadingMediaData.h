#pragma once

#include "library/data/QGMTMBaseLoadingData.h"

#include <string>

class QGMTMIResources;

// The container name shown for a media file, from the engine's demuxer name list and the file's major brand.
std::string containerNameFor(const std::string &formatList, const std::string &majorBrand);

// The import worker of the media bin: each accepted file is probed through the engine into a video, picture or
// audio descriptor with its thumbnail; a file that cannot be read becomes a failure of the import.
class QGMTMLoadingMediaData : public QGMTMBaseLoadingData
{
    Q_OBJECT
public:
    explicit QGMTMLoadingMediaData(QObject *parent = nullptr);

    // A new descriptor owned by the caller, or null when the file is no importable media.
    virtual QGMTMIResources *probeMediaFile(const QString &path);

public slots:
    // Stops a running import; an engine open in progress is aborted and the abort cleared once the worker ended.
    void StopTraversalThread() override;

protected:
    void *processFile(const QString &path, int, int) override;
    QString rejectedText(const QString &path) override;
};
