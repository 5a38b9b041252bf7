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
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
    m_connected = false;
}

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
    watch->m_retry = nullptr;
    watch->connectServer();
}

void QAudioDeviceWatch::onState(pa_context *context, void *self)
{
    auto *watch = static_cast<QAudioDeviceWatch *>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        pa_context_set_subscribe_callback(context, onEvent, self);
        const auto mask =
            pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
        if (pa_operation *op = pa_context_subscribe(context, mask, nullptr, nullptr))
            pa_operation_unref(op);
        watch->m_connected = true;
        // What changed while no one listened.
        watch->notify();
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        if (watch->m_connected.exchange(false))
            watch->notify();
        // The context is let go by the retry, outside its own callback.
        watch->retryLater();
        break;
    default:
        break;
    }
}

void QAudioDeviceWatch::onEvent(pa_context *, pa_subscription_event_type_t, uint32_t, void *self)
{
    static_cast<QAudioDeviceWatch *>(self)->notify();
}

void QAudioDeviceWatch::notify()
{
    if (m_pending.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pending = false;
            // A change the server told before stop() is not reported after it.
            if (isWatching())
                emit changed();
        },
        Qt::QueuedConnection);
}
