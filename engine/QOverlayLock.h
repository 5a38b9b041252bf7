// The lock that a clip's overlay manager shares with its keyframing object and motion settings: a Qt
// recursive mutex. Qt takes it through futexes that the thread sanitizer does not see, so sanitizer
// builds mark every hand-over of the lock for it; other builds just lock.
#pragma once

#include <QMutex>

// GCC names a thread-sanitizer build with a macro; clang only answers __has_feature.
#if defined(__SANITIZE_THREAD__)
#define CB_OVERLAY_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CB_OVERLAY_TSAN 1
#endif
#endif

#if defined(CB_OVERLAY_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

inline void overlayLock(QMutex *m)
{
    if (!m)
        return;
    m->lock();
#if defined(CB_OVERLAY_TSAN)
    __tsan_acquire(m);
#endif
}

inline bool overlayTryLock(QMutex *m)
{
    if (!m || !m->tryLock())
        return false;
#if defined(CB_OVERLAY_TSAN)
    __tsan_acquire(m);
#endif
    return true;
}

inline void overlayUnlock(QMutex *m)
{
    if (!m)
        return;
#if defined(CB_OVERLAY_TSAN)
    __tsan_release(m);
#endif
    m->unlock();
}

// Holds the lock for a scope; a null mutex locks nothing.
class QOverlayLocker
{
public:
    explicit QOverlayLocker(QMutex *m) : m_mutex(m) { overlayLock(m); }
    ~QOverlayLocker() { overlayUnlock(m_mutex); }
    QOverlayLocker(const QOverlayLocker &) = delete;
    QOverlayLocker &operator=(const QOverlayLocker &) = delete;

private:
    QMutex *m_mutex;
};
