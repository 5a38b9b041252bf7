// Engine context and the handle registry that every object kind shares.
#pragma once

#include "platform/vidloom/vidloom.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace vl {

// Edits: every handle look-up may change what a picture is made of, so each one counts (reads too: a
// spurious count costs one picture, a missed one a stale preview). A paused player compares the count
// with the one its picture was made at and draws again only when it moved. Look-ups made while a
// picture is being delivered, and the player entries that only read or ask for the picture again, do
// not count.
uint64_t editCount();
void countEdit();
class QuietLookups {
public:
    QuietLookups();
    ~QuietLookups();
    QuietLookups(const QuietLookups &) = delete;
    QuietLookups &operator=(const QuietLookups &) = delete;
};
// Set on this thread when something outside the engine took part in a picture (a render hook that
// drew, a data request); the caller resets it. Such a picture is drawn again on every redraw.
extern thread_local bool t_callerDrew;
// Set by a delivery that draws only pictures already decoded; a node whose picture is not sets t_notReady.
extern thread_local bool t_readyOnly;
extern thread_local bool t_notReady;
// Set on this thread while it renders pictures that go by (playback, export): their sources are converted
// with the fast paths; a still keeps exact rounding.
extern thread_local bool t_moving;
// Sets t_moving for one render and puts it back.
class MovingRender {
public:
    explicit MovingRender(bool moving) : m_was(t_moving) { t_moving = moving; }
    ~MovingRender() { t_moving = m_was; }
    MovingRender(const MovingRender &) = delete;
    MovingRender &operator=(const MovingRender &) = delete;

private:
    bool m_was;
};

// Base of every engine object. handleRefs counts the caller's references (retain / release);
// the C++ object itself lives as long as any shared_ptr does, so a call in progress on another
// thread keeps it alive after the last handle is gone.
class Object {
public:
    explicit Object(int kind) : kind(kind) {}
    virtual ~Object() = default;
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;

    // Called once when the last caller reference is dropped (before the registry forgets it).
    virtual void onLastRelease() {}

    const int kind;
    int handleRefs = 1; // guarded by the registry lock
    uintptr_t handle = 0;
};

class Registry {
public:
    static Registry &instance();

    // Registers obj and returns its handle. addressKey != 0 asks for that value as the handle
    // (blocks whose callers read memory at the handle); otherwise a fresh id is given.
    vl_handle add(std::shared_ptr<Object> obj, uintptr_t addressKey = 0);

    std::shared_ptr<Object> get(vl_handle h, int kind) const;
    template <class T>
    std::shared_ptr<T> get(vl_handle h, int kind) const
    {
        return std::static_pointer_cast<T>(get(h, kind));
    }

    bool retain(vl_handle h, int kind);
    // Drops one reference; true when h was a live handle of that kind.
    bool release(vl_handle h, int kind);
    // Forgets h whatever its count (sub-objects that die with their owner).
    void drop(vl_handle h);
    int liveCount(int kind) const;

private:
    mutable std::shared_mutex m_lock;
    std::unordered_map<uintptr_t, std::shared_ptr<Object>> m_objects;
    uintptr_t m_next = 0x10000;
};

// Runs fn on the object behind h under the object's own lock; def when h is no live handle of
// that kind.
template <class T, class R, class F>
R withLocked(vl_handle h, int kind, R def, F fn)
{
    auto obj = Registry::instance().get<T>(h, kind);
    if (!obj)
        return def;
    std::lock_guard lk(obj->lock);
    return fn(*obj);
}

// Process-wide values: the one documented engine context.
struct Context {
    static Context &instance();

    std::atomic<bool> abortOpens{false};
    std::atomic<int> jobThreads{0};
    std::atomic<int> cpuHint{0};

    std::mutex lock; // guards the plain values below
    std::string workFolder;
    std::string fontFolder; // the installation folder with the programs' fonts; empty: the program's folder
    int processOption[2] = {0, 0};
    int maxCanvas[2] = {1920, 1440};
    int editorSetup = 0;
    int recorderSetup = 0;
    int recorderOptions[2] = {0, 0};
    int recorderLate = 0;
};

// The installation folder whose fonts the text renderer uses (set, or the running program's folder).
std::string installFontFolder();

// Limits that keep hostile input bounded.
constexpr int kMaxDimension = 16384;
constexpr int64_t kMaxPixels = int64_t(8192) * 8192;

inline vl_handle toHandle(uintptr_t v) { return reinterpret_cast<vl_handle>(v); }
inline uintptr_t fromHandle(vl_handle h) { return reinterpret_cast<uintptr_t>(h); }

} // namespace vl
