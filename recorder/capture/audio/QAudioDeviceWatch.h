#pragma once

// Tells its owner when the sound server's devices, their volumes or mutes, or its default devices change. The
// server's own change events are listened for on a thread of the client library that sleeps in between, so an
// idle recorder asks the server nothing; a burst of events gives one changed(), delivered on the owner's
// thread. A server that goes away (or was not there) is looked for again every two seconds, and changed()
// follows each loss and each new connection. It also follows whether anything plays into the default output, so
// that a meter of the output's monitor needs to read it only while there is something to show.

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <QObject>

#include <atomic>

class QAudioDeviceWatch : public QObject
{
    Q_OBJECT
public:
    explicit QAudioDeviceWatch(QObject *parent = nullptr);
    ~QAudioDeviceWatch() override;

    // Starts or ends the listening; false when the client library could not start its thread.
    bool start();
    void stop();
    bool isWatching() const { return m_loop != nullptr; }
    // Whether the server answers now.
    bool isConnected() const { return m_connected.load(); }
    // Whether something plays into the default output now (its state is running); its monitor carries
    // nothing but silence otherwise.
    bool isOutputPlaying() const { return m_outputPlaying.load(); }
    // Whether the state above was heard from the server (false while it is not connected).
    bool isOutputStateKnown() const { return m_outputKnown.load(); }

signals:
    void changed();
    // The connection came or went, or the default output started or stopped playing.
    void outputStateChanged();

private:
    // The rest runs on the library's thread.
    static void onState(pa_context *context, void *self);
    static void onEvent(pa_context *context, pa_subscription_event_type_t type, uint32_t index, void *self);
    static void onRetry(pa_mainloop_api *api, pa_time_event *event, const struct timeval *, void *self);
    void connectServer();
    void retryLater();
    void notify();
    void askOutputState();
    static void onOutputInfo(pa_context *context, const pa_sink_info *info, int eol, void *self);
    void setOutputState(bool connected, bool playing);

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_time_event *m_retry = nullptr;
    std::atomic<bool> m_pending{false};
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_outputPlaying{false};
    std::atomic<bool> m_outputKnown{false}; // an answer came since the connection
};
