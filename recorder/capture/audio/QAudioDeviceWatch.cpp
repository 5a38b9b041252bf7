/*
 * Listens to the PulseAudio server on a thread of its own and reports when devices or the default
 * output's playing state change. start makes the loop and the first connection; once the thread
 * runs, the static callbacks work on it, and a lost or refused connection is tried again two
 * seconds later, until stop. Results cross over through flags changed by exchange and through
 * queued calls, so the signals are emitted in the thread the object lives in.
 */
#include "recorder/capture/audio/QAudioDeviceWatch.h"

#include <pulse/timeval.h>

namespace {
constexpr pa_usec_t kRetryUs = 2 * PA_USEC_PER_SEC;
}

QAudioDeviceWatch::QAudioDeviceWatch(QObject *parent) : QObject(parent) {}

QAudioDeviceWatch::~QAudioDeviceWatch()
{
    stop();
}

bool QAudioDeviceWatch::start()
{
    if (m_loop)
        return true;
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return false;
    // Nothing else runs the loop yet.
    connectServer();
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        stop();
        return false;
    }
    return true;
}

// Must not be called from one of the loop's callbacks: it waits for that thread to end.
void QAudioDeviceWatch::stop()
{
    if (!m_loop)
        return;
    // Once the thread has ended, its objects belong to this one.
    pa_threaded_mainloop_stop(m_loop);
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(m_loop);
    if (m_retry) {
        api->time_free(m_retry);
        m_retry = nullptr;
    }
    if (m_context) {
        // Cleared before the disconnect, which would otherwise call onState with the terminated
        // state and set a new retry timer on a loop about to be freed.
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
    // m_pending stays as it is: a call that notify has queued clears it when it runs.
    m_connected = false;
    m_outputPlaying = false;
    m_outputKnown = false;
}

// Runs before the loop's thread starts or, from onRetry, on that thread itself, so it takes no
// lock.
void QAudioDeviceWatch::connectServer()
{
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Recorder device watch");
    if (!m_context) {
        retryLater();
        return;
    }
    pa_context_set_state_callback(m_context, onState, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        retryLater();
}

void QAudioDeviceWatch::retryLater()
{
    // If a failed connect call and onState both ask for a retry, the timer already set serves for
    // both.
    if (m_retry)
        return;
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(m_loop);
    struct timeval when;
    pa_timeval_add(pa_gettimeofday(&when), kRetryUs);
    m_retry = api->time_new(api, &when, onRetry, this);
}

void QAudioDeviceWatch::onRetry(pa_mainloop_api *api, pa_time_event *event, const struct timeval *, void *self)
{
    auto *watch = static_cast<QAudioDeviceWatch *>(self);
    api->time_free(event);
    // Reset before connectServer: a connection that fails at once calls retryLater, which does
    // nothing while m_retry is set, and the retries would end.
    watch->m_retry = nullptr;
    watch->connectServer();
}

void QAudioDeviceWatch::onState(pa_context *context, void *self)
{
    auto *watch = static_cast<QAudioDeviceWatch *>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        pa_context_set_subscribe_callback(context, onEvent, self);
        // Streams coming and going are heard only for the output's state, not as device changes.
        const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK
                                                 | PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK_INPUT);
        if (pa_operation *op = pa_context_subscribe(context, mask, nullptr, nullptr))
            pa_operation_unref(op);
        watch->m_connected = true;
        // What changed while no one listened.
        watch->notify();
        watch->askOutputState();
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // Only a connection that had been ready is reported as gone; without a server, the
        // repeated attempts stay silent.
        if (watch->m_connected.exchange(false))
            watch->notify();
        watch->setOutputState(false, false);
        // The context is let go by the retry, outside its own callback.
        watch->retryLater();
        break;
    default:
        break;
    }
}

void QAudioDeviceWatch::onEvent(pa_context *, pa_subscription_event_type_t type, uint32_t, void *self)
{
    auto *watch = static_cast<QAudioDeviceWatch *>(self);
    const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    // A stream's event only asks for the output's state and a source's only reports a change; sink
    // and server events do both.
    if (facility != PA_SUBSCRIPTION_EVENT_SINK_INPUT)
        watch->notify();
    if (facility != PA_SUBSCRIPTION_EVENT_SOURCE)
        watch->askOutputState();
}

void QAudioDeviceWatch::askOutputState()
{
    if (pa_operation *op = pa_context_get_sink_info_by_name(m_context, "@DEFAULT_SINK@", onOutputInfo, this))
        pa_operation_unref(op);
    else
        setOutputState(true, false);
}

void QAudioDeviceWatch::onOutputInfo(pa_context *, const pa_sink_info *info, int eol, void *self)
{
    auto *watch = static_cast<QAudioDeviceWatch *>(self);
    // The answer comes as the sink with eol 0, then a closing call with eol above 0 and no info,
    // which changes nothing.
    if (eol < 0) // no default output
        watch->setOutputState(true, false);
    else if (info)
        watch->setOutputState(true, info->state == PA_SINK_RUNNING);
}

void QAudioDeviceWatch::setOutputState(bool connected, bool playing)
{
    // The first answer after a connection is news too: until then the state was unknown.
    const bool wasKnown = m_outputKnown.exchange(connected);
    const bool wasPlaying = m_outputPlaying.exchange(playing);
    if (wasKnown == connected && wasPlaying == playing)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isWatching())
                emit outputStateChanged();
        },
        Qt::QueuedConnection);
}

void QAudioDeviceWatch::notify()
{
    // Several events before the queued call runs give a single changed().
    if (m_pending.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so that a change arriving while its handlers run queues
            // another call.
            m_pending = false;
            // A change the server told before stop() is not reported after it.
            if (isWatching())
                emit changed();
        },
        Qt::QueuedConnection);
}
