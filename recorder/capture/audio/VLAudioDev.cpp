/*
 * Lists the sound server's microphones and outputs, and reads and sets their volume, mute and
 * default. connectServer opens the connection and subscribes to changes, and readLists fills the
 * lists. The volume and mute calls look a device up there by number, then address the server by
 * its name. Each request goes through answered, which waits for the reply; after a timeout
 * m_unanswered makes the following requests fail without waiting. Server events just raise
 * m_eventSeen. devicesChanged turns that into m_listStale, which the caller settles with
 * refreshDevices.
 */
#include "recorder/capture/audio/VLAudioDev.h"

#include "recorder/capture/audio/PulseSupport.h"

#include <pulse/introspect.h>
#include <pulse/subscribe.h>

#include <algorithm>

namespace {

constexpr int kDeviceConnectTimeoutMs = 2000;
// How long the window waits for one answer of the server.
constexpr int kAnswerMs = 1000;

// The user data of both list callbacks: where to append, and whether monitor sources are left out.
struct ListRead
{
    QList<VLAudioDev::Device> *devices;
    bool skipMonitors;
};

// Works for sources and sinks alike, as PulseAudio gives both structs the same field names.
// Everything is copied, because info is valid only during the callback.
template <typename Info>
VLAudioDev::Device deviceOf(const Info *info)
{
    VLAudioDev::Device device;
    device.name = info->name;
    device.description = QString::fromUtf8(info->description);
    for (uint32_t i = 0; i < info->n_ports; ++i)
        device.ports << VLAudioDev::Port{info->ports[i]->name, QString::fromUtf8(info->ports[i]->description)};
    if (info->active_port)
        device.activePort = info->active_port->name;
    return device;
}

void onSourceList(pa_context *, const pa_source_info *info, int eol, void *user)
{
    auto *read = static_cast<ListRead *>(user);
    // The server calls once per entry, then once more with eol set and no entry. A real input has
    // PA_INVALID_INDEX as monitor_of_sink; any other value marks the monitor of an output.
    if (eol || !info || (read->skipMonitors && info->monitor_of_sink != PA_INVALID_INDEX))
        return;
    read->devices->append(deviceOf(info));
}

void onSinkList(pa_context *, const pa_sink_info *info, int eol, void *user)
{
    if (eol || !info)
        return;
    static_cast<ListRead *>(user)->devices->append(deviceOf(info));
}

// user points to an array of two names: the sink goes first, the source second. readDefaults
// relies on this order.
void onServerInfo(pa_context *, const pa_server_info *info, void *user)
{
    auto *names = static_cast<QByteArray *>(user);
    if (!info)
        return;
    names[0] = info->default_sink_name ? info->default_sink_name : "";
    names[1] = info->default_source_name ? info->default_source_name : "";
}

// found stays false when the server answers but knows no device of that name, so an answered
// request alone does not make volume and mute valid.
struct VolumeRead
{
    bool found = false;
    pa_cvolume volume{};
    int mute = 0;
};

template <typename Info>
void onVolume(pa_context *, const Info *info, int eol, void *user)
{
    auto *read = static_cast<VolumeRead *>(user);
    if (eol || !info)
        return;
    read->found = true;
    read->volume = info->volume;
    read->mute = info->mute;
}

// The volume and mute of a sink (output) or source by name.
pa_operation *queryVolume(pa_context *context, bool output, const QByteArray &name, VolumeRead *read)
{
    return output ? pa_context_get_sink_info_by_name(context, name.constData(), onVolume<pa_sink_info>, read)
                  : pa_context_get_source_info_by_name(context, name.constData(), onVolume<pa_source_info>, read);
}

// Takes no detail from the event: several changes between two looks collapse into one flag and one
// re-read.
void onEvent(pa_context *, pa_subscription_event_type_t, uint32_t, void *user)
{
    *static_cast<bool *>(user) = true;
}

// Order counts, since callers hold positions in the list. The active port is not compared, so a
// port switch alone is not reported as a change.
bool sameList(const QList<VLAudioDev::Device> &a, const QList<VLAudioDev::Device> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].description != b[i].description || a[i].ports.size() != b[i].ports.size())
            return false;
        for (int j = 0; j < a[i].ports.size(); ++j) {
            if (a[i].ports[j].name != b[i].ports[j].name || a[i].ports[j].description != b[i].ports[j].description)
                return false;
        }
    }
    return true;
}

int activeLineOf(const VLAudioDev::Device &device)
{
    for (int j = 0; j < device.ports.size(); ++j) {
        if (device.ports[j].name == device.activePort)
            return j;
    }
    return 0;
}

} // namespace

VLAudioDev *VLAudioDev::CreateDevice()
{
    // The constructor is private, so std::make_unique could not call it. The unique_ptr frees the
    // object when no server answers.
    std::unique_ptr<VLAudioDev> device(new VLAudioDev);
    if (!device->connectServer())
        return nullptr;
    device->refreshDevices();
    return device.release();
}

void VLAudioDev::DestroyDevice(VLAudioDev *device)
{
    delete device;
}

// Constructor and destructor are defined here because the header only declares pulse::Connection,
// and unique_ptr needs the full type to delete it.
VLAudioDev::VLAudioDev() = default;
VLAudioDev::~VLAudioDev() = default;

bool VLAudioDev::connectServer()
{
    m_server = std::make_unique<pulse::Connection>();
    if (!m_server->open("Recorder audio devices", kDeviceConnectTimeoutMs)) {
        m_server.reset();
        return false;
    }
    // The callback writes straight into this object. Subscribing before the first list is read
    // means that a change in between still raises the flag.
    pa_context_set_subscribe_callback(m_server->context(), onEvent, &m_eventSeen);
    const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK);
    if (!answered(pa_context_subscribe(m_server->context(), mask, nullptr, nullptr))) {
        m_server.reset();
        return false;
    }
    return true;
}

bool VLAudioDev::answered(pa_operation *operation)
{
    // The flag is tested first, so once a request has timed out the next ones skip the wait: five
    // calls to a hung server cost about one second, not five.
    if (!m_unanswered && m_server->wait(operation, nullptr, kAnswerMs))
        return true;
    // On this path the wait never took the operation over, so it is released here. Cancelling
    // first keeps its callback from writing later into a caller's local variable that is gone.
    if (operation && m_unanswered) {
        pa_operation_cancel(operation);
        pa_operation_unref(operation);
    }
    // A server that keeps its connection but does not answer: the calls that follow fail at once, until the
    // next look at the devices asks again.
    if (m_server->isGood())
        m_unanswered = true;
    return false;
}

// On false the lists may be partly filled. The sinks are not even asked for when the sources
// failed.
bool VLAudioDev::readLists(QList<Device> *sources, QList<Device> *sinks)
{
    if (!m_server || !m_server->isGood())
        return false;
    ListRead sourceRead{sources, true}, sinkRead{sinks, false};
    return answered(pa_context_get_source_info_list(m_server->context(), onSourceList, &sourceRead))
           && answered(pa_context_get_sink_info_list(m_server->context(), onSinkList, &sinkRead));
}

void VLAudioDev::refreshDevices()
{
    QList<Device> sources, sinks;
    // Drops a partly filled list, so that either both lists are complete or both are empty.
    if (!readLists(&sources, &sinks)) {
        sources.clear();
        sinks.clear();
        // A late answer leaves the lists to the next look.
        if (m_server && m_server->isGood())
            m_eventSeen = true;
    }
    m_sources = sources;
    m_sinks = sinks;
    m_listStale = false;
}

bool VLAudioDev::devicesChanged()
{
    // Gives the server a new chance to answer, once per look.
    m_unanswered = false;
    if (!m_server || !m_server->isGood()) {
        // The server went away (or never answered since): no devices until one answers again. A dropped
        // connection is replaced in the same look, as the server's return may be told only once.
        m_server.reset();
        if (connectServer()) {
            m_eventSeen = true;
        } else {
            m_server.reset();
            // Reports the loss once: with two microphones listed, the first look empties the lists
            // and returns true, and the next one returns false. The flag is cleared here because
            // the lists are already up to date.
            m_listStale = m_listStale || !m_sources.isEmpty() || !m_sinks.isEmpty();
            if (m_listStale) {
                m_sources.clear();
                m_sinks.clear();
            }
            return std::exchange(m_listStale, false);
        }
    }
    // Pending subscription events are delivered here and may raise m_eventSeen.
    m_server->pump();
    // The connection broke while being serviced. The second pass takes the reconnect branch above,
    // within the same look.
    if (!m_server->isGood())
        return devicesChanged();
    // Cleared before the lists are read, so an event that arrives during the reading raises it
    // again for the next look.
    if (std::exchange(m_eventSeen, false)) {
        QList<Device> sources, sinks;
        if (readLists(&sources, &sinks)) {
            // Outputs are followed quietly; only the capture list is news to the caller.
            m_sinks = sinks;
            // m_sources itself is left alone, so the caller's device numbers keep their meaning
            // until refreshDevices.
            if (!sameList(sources, m_sources))
                m_listStale = true;
        } else if (m_server->isGood()) {
            // Late, not gone: the change is read at the next look.
            m_eventSeen = true;
        }
    }
    // Stays true on every look until refreshDevices clears it.
    return m_listStale;
}

int VLAudioDev::captureDeviceCount() const
{
    return m_sources.size();
}

int VLAudioDev::lineCount(int device) const
{
    if (device < 0 || device >= m_sources.size())
        return 0;
    // A device with three ports has three lines, one without ports still has one.
    return std::max(1, int(m_sources[device].ports.size()));
}

QString VLAudioDev::captureDeviceName(int device) const
{
    return device >= 0 && device < m_sources.size() ? m_sources[device].description : QString();
}

QByteArray VLAudioDev::captureDeviceId(int device) const
{
    return device >= 0 && device < m_sources.size() ? m_sources[device].name : QByteArray();
}

QString VLAudioDev::lineName(int device, int line) const
{
    const Device *source = captureDevice(device, line);
    if (!source)
        return QString();
    return source->ports.isEmpty() ? QString::fromUtf8(source->name) : source->ports[line].description;
}

// Null for a number out of range. The pointer leads into m_sources and must not be kept past the
// next devicesChanged or refreshDevices.
const VLAudioDev::Device *VLAudioDev::captureDevice(int device, int line) const
{
    if (device < 0 || device >= m_sources.size() || line < 0 || line >= lineCount(device))
        return nullptr;
    return &m_sources[device];
}

// The same check and lifetime for m_sinks, which devicesChanged may replace without telling the
// caller.
const VLAudioDev::Device *VLAudioDev::outputDevice(int device, int line) const
{
    if (device < 0 || device >= m_sinks.size() || line < 0 || line >= std::max(1, int(m_sinks[device].ports.size())))
        return nullptr;
    return &m_sinks[device];
}

// Either pointer may be null when that name is not wanted; neither is written on failure.
bool VLAudioDev::readDefaults(QByteArray *sink, QByteArray *source)
{
    if (!m_server || !m_server->isGood())
        return false;
    QByteArray names[2];
    if (!answered(pa_context_get_server_info(m_server->context(), onServerInfo, names)))
        return false;
    if (sink)
        *sink = names[0];
    if (source)
        *source = names[1];
    return true;
}

int VLAudioDev::defaultOutputLine(int *device, int *line)
{
    QByteArray name;
    if (!readDefaults(&name, nullptr))
        return -1;
    // The server names its default, so it is matched by name; a default not yet in the list gives
    // -1 and leaves device and line untouched.
    for (int i = 0; i < m_sinks.size(); ++i) {
        if (m_sinks[i].name == name) {
            *device = i;
            *line = activeLineOf(m_sinks[i]);
            return 0;
        }
    }
    return -1;
}

int VLAudioDev::defaultCaptureLine(int *device, int *line)
{
    QByteArray name;
    if (!readDefaults(nullptr, &name))
        return -1;
    for (int i = 0; i < m_sources.size(); ++i) {
        if (m_sources[i].name == name) {
            *device = i;
            *line = activeLineOf(m_sources[i]);
            return 0;
        }
    }
    return -1; // a monitor (or nothing) is the default: there is no microphone
}

// Makes the source the default, then switches it to the port of the line. The second step is tried
// even when the first went unanswered.
void VLAudioDev::setDefaultCaptureLine(int device, int line)
{
    const Device *source = captureDevice(device, line);
    if (!source || !m_server || !m_server->isGood())
        return;
    pa_context *context = m_server->context();
    answered(pa_context_set_default_source(context, source->name.constData(), nullptr, nullptr));
    if (!source->ports.isEmpty() && source->ports[line].name != source->activePort) {
        // The new port must be noted here: sameList ignores active ports, so the next look would
        // not bring it into m_sources.
        if (answered(pa_context_set_source_port_by_name(context, source->name.constData(),
                                                              source->ports[line].name.constData(), nullptr,
                                                              nullptr)))
            m_sources[device].activePort = source->ports[line].name;
    }
}

// One query serves both uses: mute selects whether the mute state (0 or 1) or the volume in
// percent is returned.
int VLAudioDev::readVolume(bool output, const QByteArray &name, bool mute)
{
    if (!m_server || !m_server->isGood())
        return -1;
    VolumeRead read;
    if (!answered(queryVolume(m_server->context(), output, name, &read)) || !read.found)
        return -1;
    if (mute)
        return read.mute ? 1 : 0;
    // The loudest channel is put into a one-channel volume for the conversion. Channels at 40% and
    // 80% read as 80; an amplified 130% is cut to 100.
    pa_cvolume loudest;
    pa_cvolume_set(&loudest, 1, pa_cvolume_max(&read.volume));
    return std::min(100, pulse::volumePercent(loudest));
}

void VLAudioDev::writeVolume(bool output, const QByteArray &name, int volume)
{
    if (!m_server || !m_server->isGood())
        return;
    VolumeRead read;
    pa_context *context = m_server->context();
    // The current volume is needed first, for its number of channels and their balance.
    if (!answered(queryVolume(context, output, name, &read)) || !read.found)
        return;
    pa_cvolume target = read.volume;
    // Brings the loudest channel to the wanted volume and the others along in proportion: raw
    // values 30000 and 60000 with a target of 45000 become 22500 and 45000.
    pa_cvolume_scale(&target, pulse::volumeOfPercent(std::clamp(volume, 0, 100)));
    answered(output ? pa_context_set_sink_volume_by_name(context, name.constData(), &target, nullptr, nullptr)
                          : pa_context_set_source_volume_by_name(context, name.constData(), &target, nullptr, nullptr));
}

void VLAudioDev::writeMute(bool output, const QByteArray &name, int mute)
{
    if (!m_server || !m_server->isGood())
        return;
    pa_context *context = m_server->context();
    answered(output ? pa_context_set_sink_mute_by_name(context, name.constData(), mute != 0, nullptr, nullptr)
                          : pa_context_set_source_mute_by_name(context, name.constData(), mute != 0, nullptr, nullptr));
}

// The line is only checked for range here and in the calls below: volume and mute belong to the
// whole device, so all its lines share them.
int VLAudioDev::outputVolume(int device, int line)
{
    const Device *sink = outputDevice(device, line);
    return sink ? readVolume(true, sink->name, false) : -1;
}

int VLAudioDev::captureVolume(int device, int line)
{
    const Device *source = captureDevice(device, line);
    return source ? readVolume(false, source->name, false) : -1;
}

int VLAudioDev::isOutputMuted(int device, int line)
{
    const Device *sink = outputDevice(device, line);
    return sink ? readVolume(true, sink->name, true) : -1;
}

int VLAudioDev::isCaptureMuted(int device, int line)
{
    const Device *source = captureDevice(device, line);
    return source ? readVolume(false, source->name, true) : -1;
}

void VLAudioDev::setOutputVolume(int device, int line, int volume)
{
    if (const Device *sink = outputDevice(device, line))
        writeVolume(true, sink->name, volume);
}

void VLAudioDev::setCaptureVolume(int device, int line, int volume)
{
    if (const Device *source = captureDevice(device, line))
        writeVolume(false, source->name, volume);
}

void VLAudioDev::setOutputMute(int device, int line, int mute)
{
    if (const Device *sink = outputDevice(device, line))
        writeMute(true, sink->name, mute);
}

void VLAudioDev::setCaptureMute(int device, int line, int mute)
{
    if (const Device *source = captureDevice(device, line))
        writeMute(false, source->name, mute);
}
