#pragma once

// Set-up shared by the panel tests: a temporary home for the settings, the installation folder's skin, and
// the fake camera service as the only camera service with devices the test lists.

#include "FakeCameraHub.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/devices/CameraInfo.h"
#include "tests/recorder/settings/RecorderTestHome.h"

#include <QCameraInfo>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QWidget>

namespace paneltest {

inline FakeCameraMode mode(int w, int h, double rate = 30, QVideoFrame::PixelFormat format = QVideoFrame::Format_RGB32)
{
    FakeCameraMode m;
    m.size = QSize(w, h);
    m.frameRate = rate;
    m.pixelFormat = format;
    return m;
}

inline FakeCameraDevice device(const QByteArray &id, const QList<FakeCameraMode> &modes, const QColor &colour = Qt::green)
{
    FakeCameraDevice d;
    d.id = id;
    d.description = QStringLiteral("Camera ") + QString::fromLatin1(id);
    d.modes = modes;
    d.colour = colour;
    return d;
}

inline CameraInfo systemCamera(const QByteArray &id)
{
    for (const QCameraInfo &info : QCameraInfo::availableCameras()) {
        if (info.deviceName() == QLatin1String(id))
            return CameraInfo(info);
    }
    return CameraInfo();
}

// Home, skin and the fake service; null hub when the plugin does not load. plugins holds links to the image
// format plugins so that pictures still load and save.
inline IFakeCameraHub *setUp(const QTemporaryDir &home, const QTemporaryDir &plugins)
{
    useTestHome(home.path());
    setRecorderResDir(QStringLiteral(CB_INSTALL_DIR "/recorder_res"));
    QFile::link(QLibraryInfo::location(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats"),
                plugins.path() + QStringLiteral("/imageformats"));
    QCoreApplication::setLibraryPaths({QStringLiteral(FAKECAMERA_PLUGIN_ROOT), plugins.path()});
    QPluginLoader loader(QStringLiteral(FAKECAMERA_PLUGIN_FILE));
    registerCameraMetaTypes();
    return qobject_cast<IFakeCameraHub *>(loader.instance());
}

// The widget as it shows on screen, saved under /tmp for a look.
inline QImage grabbed(QWidget *widget, const QString &name)
{
    const QImage picture = widget->grab().toImage();
    picture.save(QStringLiteral("/tmp/panels_") + name + QStringLiteral(".png"));
    return picture;
}

} // namespace paneltest
