#include "platform/system/X11LostWindowScope.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QX11Info>

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <cstdlib>

namespace {
// However the event loop goes, a scope's filter does not outlive this.
constexpr int kLongestWaitMs = 30000;
} // namespace

class X11LostWindowScope::Filter : public QAbstractNativeEventFilter
{
public:
    explicit Filter(quint32 first) : m_first(first) { live().insert(this); }
    ~Filter() override { live().remove(this); }

    static QSet<Filter *> &live()
    {
        static QSet<Filter *> filters;
        return filters;
    }

    void close(quint32 last) { m_last = last; }

    bool nativeEventFilter(const QByteArray &type, void *message, long *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const quint32 sequence = event->full_sequence;
        if (event->response_type == 0) {
            const auto *error = reinterpret_cast<const xcb_generic_error_t *>(event);
            if (error->error_code == XCB_WINDOW && error->major_code == XCB_TRANSLATE_COORDINATES
                && sequence >= m_first && (!m_last || sequence <= m_last))
                return true;
        }
        // The server answers in order: past the scope's last request, nothing of it can come any more.
        if (m_last && sequence >= m_last)
            finish(this);
        return false;
    }

    static void finish(Filter *filter)
    {
        if (!live().contains(filter))
            return;
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->removeNativeEventFilter(filter);
        delete filter;
    }

private:
    quint32 m_first;
    quint32 m_last = 0; // 0 while the scope is open
};

namespace {

xcb_connection_t *qtConnection()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || !QX11Info::isPlatformX11())
        return nullptr;
    return QX11Info::connection();
}

// The sequence number of a request sent now: every request before it has a smaller one.
quint32 nextSequence(xcb_connection_t *c)
{
    return xcb_no_operation(c).sequence;
}

} // namespace

X11LostWindowScope::X11LostWindowScope()
{
    xcb_connection_t *c = qtConnection();
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!c || !dispatcher)
        return;
    m_filter = new Filter(nextSequence(c));
    dispatcher->installNativeEventFilter(m_filter);
}

X11LostWindowScope::~X11LostWindowScope()
{
    xcb_connection_t *c = qtConnection();
    if (!m_filter)
        return;
    if (!c) {
        Filter::finish(m_filter);
        return;
    }
    m_filter->close(nextSequence(c));
    // A round trip: the answers to every request of the scope, errors included, have reached the connection.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    Filter *filter = m_filter;
    QTimer::singleShot(kLongestWaitMs, QCoreApplication::instance(), [filter] { Filter::finish(filter); });
}

int X11LostWindowScope::pendingScopes()
{
    return Filter::live().size();
}
