#pragma once

// What a test tells the fake camera service: the devices it lists, with their modes, and what it
// counts back (opens, starts, mode changes). The service plugin implements this interface; a test
// reaches the loaded plugin's instance through QPluginLoader and qobject_cast.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QVideoFrame>
#include <QtPlugin>

struct FakeCameraMode
{
    QSize size;
    double frameRate = 30.0;
    QVideoFrame::PixelFormat pixelFormat = QVideoFrame::Format_RGB32;
};

struct FakeCameraDevice
{
    QByteArray id;
    QString description;
    QList<FakeCameraMode> modes;
    QColor colour = Qt::green; // every generated frame is filled with it
    QImage picture;            // when set, every frame shows it scaled to the frame size instead
    bool startFails = false;
};

class IFakeCameraHub
{
public:
    virtual ~IFakeCameraHub() = default;
    virtual void setDevices(const QList<FakeCameraDevice> &devices, const QByteArray &defaultDevice) = 0;
    virtual void resetCounts() = 0;
    // Services that loaded the device, start requests it got, viewfinder settings it was given.
    virtual int loadCount(const QByteArray &id) const = 0;
    virtual int startCount(const QByteArray &id) const = 0;
    virtual int settingsCount(const QByteArray &id) const = 0;
};

#define IFakeCameraHub_iid "org.cutbench.tests.FakeCameraHub/1.0"
Q_DECLARE_INTERFACE(IFakeCameraHub, IFakeCameraHub_iid)
