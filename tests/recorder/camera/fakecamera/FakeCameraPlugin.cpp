// A camera service for Qt Multimedia that lists the devices a test chose and, while started,
// presents generated frames of the selected mode to the viewfinder surface. Calls arrive on the
// test's thread; the frame timer runs there too.

#include "FakeCameraHub.h"

#include <QAbstractVideoSurface>
#include <QCameraControl>
#include <QCameraViewfinderSettingsControl2>
#include <QHash>
#include <QImage>
#include <QMediaService>
#include <QMediaServiceProviderPlugin>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVideoDeviceSelectorControl>
#include <QVideoRendererControl>
#include <QVideoSurfaceFormat>

// Keeps a list of made-up cameras and plays the part of their driver. A test fills the list and
// reads the counters through the hub interface, while Qt Multimedia reaches the same object as a
// service provider. Each service remembers just a device id and looks the device up again when it
// needs it, so a changed list takes effect without reopening. A state request passes from the
// camera control to the service, which steps through the statuses, counts the request and starts a
// timer. Each tick then paints one picture and hands it to the surface, provided the surface was
// started.
class FakeCameraPlugin;
// Set by the plugin's constructor and cleared by its destructor. Services and controls have no
// other link to the device list and the counters.
static FakeCameraPlugin *s_plugin = nullptr;

// Q_INTERFACES has to name the hub interface too, or the qobject_cast a test uses to reach it
// would return null.
class FakeCameraPlugin : public QMediaServiceProviderPlugin,
                         public QMediaServiceSupportedDevicesInterface,
                         public QMediaServiceDefaultDeviceInterface,
                         public IFakeCameraHub
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.qt.mediaserviceproviderfactory/5.0" FILE "fakecamera.json")
    Q_INTERFACES(QMediaServiceSupportedDevicesInterface QMediaServiceDefaultDeviceInterface IFakeCameraHub)
public:
    FakeCameraPlugin() { s_plugin = this; }
    ~FakeCameraPlugin() override { s_plugin = nullptr; }

    QMediaService *create(const QString &key) override;
    // The controls are children of the service and go with it.
    void release(QMediaService *service) override { delete service; }

    QList<QByteArray> devices(const QByteArray &service) const override
    {
        QList<QByteArray> ids;
        if (service == Q_MEDIASERVICE_CAMERA) {
            for (const FakeCameraDevice &device : m_devices)
                ids.append(device.id);
        }
        return ids;
    }
    QString deviceDescription(const QByteArray &, const QByteArray &id) override
    {
        const FakeCameraDevice *device = find(id);
        return device ? device->description : QString();
    }
    QByteArray defaultDevice(const QByteArray &service) const override
    {
        return service == Q_MEDIASERVICE_CAMERA ? m_default : QByteArray();
    }

    // Replaces the whole list but leaves the counters alone, so counts for an id go on across a
    // change of devices until resetCounts. Pointers obtained from find before this call must not
    // be used after it.
    void setDevices(const QList<FakeCameraDevice> &devices, const QByteArray &defaultDevice) override
    {
        m_devices = devices;
        m_default = defaultDevice;
    }
    void resetCounts() override
    {
        m_loads.clear();
        m_starts.clear();
        m_settings.clear();
    }
    // value() gives 0 for an id that was not counted yet and adds no entry for it.
    int loadCount(const QByteArray &id) const override { return m_loads.value(id); }
    int startCount(const QByteArray &id) const override { return m_starts.value(id); }
    int settingsCount(const QByteArray &id) const override { return m_settings.value(id); }

    // Returns a pointer into m_devices, good until the list changes; with duplicate ids the first
    // one wins. Null means that the device is no longer listed.
    const FakeCameraDevice *find(const QByteArray &id) const
    {
        for (const FakeCameraDevice &device : m_devices) {
            if (device.id == id)
                return &device;
        }
        return nullptr;
    }

    QList<FakeCameraDevice> m_devices;
    QByteArray m_default;
    // Keyed by device id: loads count each departure from the unloaded state, starts each request
    // to become active, even a refused one, and settings each call that sets the viewfinder.
    QHash<QByteArray, int> m_loads, m_starts, m_settings;
};

// One opened device: the selector picks it, the camera control drives its state, the viewfinder
// control holds its mode and the renderer control its surface.
class FakeCameraService : public QMediaService
{
    Q_OBJECT
public:
    explicit FakeCameraService(QObject *parent = nullptr);
    // The timer's own destruction would end the frames; the call is there to stop an active
    // surface as well.
    ~FakeCameraService() override { stopFrames(); }

    QMediaControl *requestControl(const char *name) override;
    // Nothing to give back: requestControl hands out the same objects each time and the service
    // owns them.
    void releaseControl(QMediaControl *) override {}

    // Returns a copy, so the caller may keep it while the list is replaced. An id that is no
    // longer listed gives a default device.
    FakeCameraDevice device() const
    {
        const FakeCameraDevice *found = s_plugin ? s_plugin->find(m_id) : nullptr;
        return found ? *found : FakeCameraDevice();
    }
    void setState(QCamera::State state);
    void setStatus(QCamera::Status status);
    void startFrames();
    void stopFrames();
    void presentFrame();

    QByteArray m_id;
    QCamera::State m_state = QCamera::UnloadedState;
    QCamera::Status m_status = QCamera::UnloadedStatus;
    // Kept as given, without a check against the device's modes. While its resolution is unset,
    // startFrames takes the first mode's size.
    QCameraViewfinderSettings m_viewfinder;
    // Chosen by startFrames and read by presentFrame, so that the frames match the format the
    // surface was started with.
    QVideoFrame::PixelFormat m_pixelFormat = QVideoFrame::Format_RGB32;
    // Not owned; the QPointer turns null when the surface is destroyed, which the frame methods
    // test for.
    QPointer<QAbstractVideoSurface> m_surface;
    QTimer m_frameTimer;
    QMediaControl *m_cameraControl, *m_selector, *m_viewfinderControl, *m_renderer;
};

class FakeCameraControl : public QCameraControl
{
public:
    explicit FakeCameraControl(FakeCameraService *service) : QCameraControl(service), m_service(service) {}
    QCamera::State state() const override { return m_service->m_state; }
    void setState(QCamera::State state) override { m_service->setState(state); }
    QCamera::Status status() const override { return m_service->m_status; }
    QCamera::CaptureModes captureMode() const override { return QCamera::CaptureViewfinder; }
    void setCaptureMode(QCamera::CaptureModes) override {}
    bool isCaptureModeSupported(QCamera::CaptureModes mode) const override
    {
        return mode == QCamera::CaptureViewfinder || mode == QCamera::CaptureVideo;
    }
    // Tells QCamera that it need not stop the camera around a change of settings; the viewfinder
    // control restarts the frames itself.
    bool canChangeProperty(PropertyChangeType, QCamera::Status) const override { return true; }


private:
    FakeCameraService *m_service;
};

class FakeDeviceSelector : public QVideoDeviceSelectorControl
{
public:
    explicit FakeDeviceSelector(FakeCameraService *service) : QVideoDeviceSelectorControl(service), m_service(service)
    {
    }
    int deviceCount() const override { return s_plugin ? s_plugin->m_devices.size() : 0; }
    QString deviceName(int index) const override { return QString::fromLatin1(s_plugin->m_devices.value(index).id); }
    QString deviceDescription(int index) const override { return s_plugin->m_devices.value(index).description; }
    int defaultDevice() const override { return 0; }
    int selectedDevice() const override { return m_selected; }
    // The id is stored before the signals go out, so a slot that asks the service already sees the
    // new device. Both overloads are emitted, for listeners by index and by name.
    void setSelectedDevice(int index) override
    {
        m_selected = index;
        m_service->m_id = s_plugin->m_devices.value(index).id;
        emit selectedDeviceChanged(index);
        emit selectedDeviceChanged(deviceName(index));
    }

private:
    FakeCameraService *m_service;
    int m_selected = 0;
};

class FakeViewfinderControl : public QCameraViewfinderSettingsControl2
{
public:
    explicit FakeViewfinderControl(FakeCameraService *service)
        : QCameraViewfinderSettingsControl2(service), m_service(service)
    {
    }
    QList<QCameraViewfinderSettings> supportedViewfinderSettings() const override
    {
        QList<QCameraViewfinderSettings> modes;
        for (const FakeCameraMode &mode : m_service->device().modes) {
            QCameraViewfinderSettings settings;
            settings.setResolution(mode.size);
            // Equal minimum and maximum make a fixed rate, passed on unrounded: 29.97 stays 29.97.
            settings.setMinimumFrameRate(mode.frameRate);
            settings.setMaximumFrameRate(mode.frameRate);
            settings.setPixelFormat(mode.pixelFormat);
            modes.append(settings);
        }
        return modes;
    }
    QCameraViewfinderSettings viewfinderSettings() const override { return m_service->m_viewfinder; }
    void setViewfinderSettings(const QCameraViewfinderSettings &settings) override
    {
        m_service->m_viewfinder = settings;
        if (s_plugin)
            ++s_plugin->m_settings[m_service->m_id];
        // The surface was started with the old size and format, so running frames are stopped and
        // started anew. In other states the settings just wait for the next start.
        if (m_service->m_state == QCamera::ActiveState) {
            m_service->stopFrames();
            m_service->startFrames();
        }
    }

private:
    FakeCameraService *m_service;
};

class FakeRendererControl : public QVideoRendererControl
{
public:
    explicit FakeRendererControl(FakeCameraService *service) : QVideoRendererControl(service), m_service(service) {}
    QAbstractVideoSurface *surface() const override { return m_service->m_surface; }
    // Only remembered here; the surface is started by the next startFrames.
    void setSurface(QAbstractVideoSurface *surface) override { m_service->m_surface = surface; }

private:
    FakeCameraService *m_service;
};

FakeCameraService::FakeCameraService(QObject *parent)
    : QMediaService(parent), m_cameraControl(new FakeCameraControl(this)), m_selector(new FakeDeviceSelector(this)),
      m_viewfinderControl(new FakeViewfinderControl(this)), m_renderer(new FakeRendererControl(this))
{
    // Matches the selector's initial index 0, so a service works on the first device even if no
    // one selects one.
    if (s_plugin && !s_plugin->m_devices.isEmpty())
        m_id = s_plugin->m_devices.first().id;
    connect(&m_frameTimer, &QTimer::timeout, this, &FakeCameraService::presentFrame);
}

QMediaControl *FakeCameraService::requestControl(const char *name)
{
    const QByteArray iid(name);
    if (iid == QCameraControl_iid)
        return m_cameraControl;
    if (iid == QVideoDeviceSelectorControl_iid)
        return m_selector;
    if (iid == QCameraViewfinderSettingsControl2_iid)
        return m_viewfinderControl;
    if (iid == QVideoRendererControl_iid)
        return m_renderer;
    return nullptr;
}

// Repeated statuses are dropped, so listeners hear of real changes only.
void FakeCameraService::setStatus(QCamera::Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit static_cast<FakeCameraControl *>(m_cameraControl)->statusChanged(status);
}

// Moves to the requested state through the steps between. From unloaded to active the statuses are
// loading, loaded, starting and active, with one load and one start counted, but stateChanged goes
// out once, at the end.
void FakeCameraService::setState(QCamera::State state)
{
    auto *control = static_cast<FakeCameraControl *>(m_cameraControl);
    if (state == m_state)
        return;
    if (state == QCamera::UnloadedState) {
        stopFrames();
        m_state = state;
        emit control->stateChanged(state);
        setStatus(QCamera::UnloadedStatus);
        return;
    }
    // No return at the end of this block: a request for the active state goes on to the start
    // below.
    if (m_state == QCamera::UnloadedState) {
        if (s_plugin)
            ++s_plugin->m_loads[m_id];
        setStatus(QCamera::LoadingStatus);
        m_state = QCamera::LoadedState;
        setStatus(QCamera::LoadedStatus);
    }
    if (state == QCamera::ActiveState) {
        if (s_plugin)
            ++s_plugin->m_starts[m_id];
        // The start is already counted and m_state is loaded by now, so a refused start leaves the
        // device loaded and reports that state after the error.
        if (device().startFails) {
            emit control->error(QCamera::CameraError, QStringLiteral("The device is busy"));
            emit control->stateChanged(m_state);
            return;
        }
        setStatus(QCamera::StartingStatus);
        // Must come before startFrames, which does nothing unless the state is active.
        m_state = QCamera::ActiveState;
        startFrames();
        setStatus(QCamera::ActiveStatus);
    } else if (m_state == QCamera::ActiveState) {
        stopFrames();
        setStatus(QCamera::StoppingStatus);
        m_state = QCamera::LoadedState;
        setStatus(QCamera::LoadedStatus);
    }
    emit control->stateChanged(m_state);
}

void FakeCameraService::startFrames()
{
    // A camera may be started from a worker thread; the frames come from this object's own thread, as a
    // device's stream would.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this] { startFrames(); }, Qt::QueuedConnection);
        return;
    }
    // A queued call may arrive after the camera was stopped again.
    if (m_state != QCamera::ActiveState)
        return;
    QSize size = m_viewfinder.resolution();
    if (!size.isValid() && !device().modes.isEmpty())
        size = device().modes.first().size;
    // Frames come in the mode's pixel format where it has an image layout, else as RGB32.
    m_pixelFormat = m_viewfinder.pixelFormat();
    // YUYV, for example, has no QImage layout, so such a mode is shown as RGB32.
    if (QVideoFrame::imageFormatFromPixelFormat(m_pixelFormat) == QImage::Format_Invalid)
        m_pixelFormat = QVideoFrame::Format_RGB32;
    if (m_surface && size.isValid())
        m_surface->start(QVideoSurfaceFormat(size, m_pixelFormat));
    // The interval is cut to whole milliseconds: 30 frames/s gives 33 ms and 15 gives 66 ms. An
    // unset rate counts as 30.
    const double rate = m_viewfinder.maximumFrameRate() > 0 ? m_viewfinder.maximumFrameRate() : 30.0;
    m_frameTimer.start(int(1000.0 / rate));
}

void FakeCameraService::stopFrames()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this] { stopFrames(); }, Qt::QueuedConnection);
        return;
    }
    m_frameTimer.stop();
    if (m_surface && m_surface->isActive())
        m_surface->stop();
}

void FakeCameraService::presentFrame()
{
    // The timer also runs when there is no surface or no valid size to start it with; such ticks
    // end here.
    if (!m_surface || !m_surface->isActive())
        return;
    // Looked up on each tick, so a new colour or picture shows in the next frame.
    const FakeCameraDevice shown = device();
    // The size comes from the surface's format rather than the viewfinder settings, which may have
    // changed since the start.
    QImage picture(m_surface->surfaceFormat().frameSize(), QImage::Format_RGB32);
    if (shown.picture.isNull())
        picture.fill(shown.colour);
    else
        picture = shown.picture.convertToFormat(QImage::Format_RGB32)
                      .scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage::Format format = QVideoFrame::imageFormatFromPixelFormat(m_pixelFormat);
    // QVideoFrame takes its pixel format from the image, so the image must be converted to match
    // the format the surface was started with.
    if (format != QImage::Format_RGB32)
        picture = picture.convertToFormat(format);
    m_surface->present(QVideoFrame(picture));
}

// The service has no parent; the caller owns it until it passes it to release. Any other key gives
// null.
QMediaService *FakeCameraPlugin::create(const QString &key)
{
    return key == QLatin1String(Q_MEDIASERVICE_CAMERA) ? new FakeCameraService : nullptr;
}

#include "FakeCameraPlugin.moc"
