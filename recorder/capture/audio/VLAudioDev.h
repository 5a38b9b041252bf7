#pragma once

// The audio device control of the recorder's input panel, on PulseAudio introspection. Capture devices are
// the sources that are not monitors, each with its ports as lines (a source without ports has one line
// named by the source's own name); the output line is the default sink (with its active port). Volumes are
// the loudest channel in percent of the normal volume, 0-100; setting one keeps the balance of the channels. Changes to the device list come from the server's subscription and
// are noticed when the caller asks (devicesChanged), which is the only time the connection is serviced, so
// the object lives and is called on one thread (the GUI thread) and needs no locks.
//
// Device and line numbers index the list read by the last refresh; values are read from the server at each
// call. Failures answer -1 (or do nothing); when the server goes away the lists become empty and a later
// devicesChanged connects again. A server that does not answer within a second fails the call, and the calls
// after it at once until the next devicesChanged, so that a hung server cannot hold up the window for long.

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace pulse {
class Connection;
}

class VLAudioDev
{
public:
    // Null when no sound server answers.
    static VLAudioDev *CreateDevice();
    static void DestroyDevice(VLAudioDev *device);
    ~VLAudioDev();

    int captureDeviceCount() const;
    int lineCount(int device) const;
    QString captureDeviceName(int device) const;
    // The server's name of the device (empty for none).
    QByteArray captureDeviceId(int device) const;
    QString lineName(int device, int line) const;

    // 0 with the line written out, negative on failure.
    int defaultOutputLine(int *device, int *line);
    int defaultCaptureLine(int *device, int *line);
    void setDefaultCaptureLine(int device, int line);

    // 0-100, negative on failure.
    int outputVolume(int device, int line);
    int captureVolume(int device, int line);
    // 1 when muted, 0 when not, negative on failure.
    int isOutputMuted(int device, int line);
    int isCaptureMuted(int device, int line);
    void setOutputVolume(int device, int line, int volume);
    void setCaptureVolume(int device, int line, int volume);
    void setOutputMute(int device, int line, int mute);
    void setCaptureMute(int device, int line, int mute);

    // True when the capture devices or their lines changed since the last refresh.
    bool devicesChanged();
    // Re-reads the devices.
    void refreshDevices();
    // True when the server, still connected, left a call unanswered since the last devicesChanged; a change it
    // reported, or a list it did not send, is read at the next devicesChanged.
    bool leftUnanswered() const { return m_unanswered; }

    struct Port
    {
        QByteArray name;
        QString description;
    };
    struct Device
    {
        QByteArray name;
        QString description;
        QList<Port> ports;
        QByteArray activePort;
    };

private:
    VLAudioDev();
    bool connectServer();
    // Waits for the operation (released); false when it failed or the server did not answer in time.
    bool answered(struct pa_operation *operation);
    bool readLists(QList<Device> *sources, QList<Device> *sinks);
    const Device *captureDevice(int device, int line) const;
    const Device *outputDevice(int device, int line) const;
    bool readDefaults(QByteArray *sink, QByteArray *source);
    int readVolume(bool output, const QByteArray &name, bool mute);
    void writeVolume(bool output, const QByteArray &name, int volume);
    void writeMute(bool output, const QByteArray &name, int mute);

    std::unique_ptr<pulse::Connection> m_server;
    QList<Device> m_sources;
    QList<Device> m_sinks;
    bool m_eventSeen = false;
    bool m_listStale = false;
    bool m_unanswered = false;
};
