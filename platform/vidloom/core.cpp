/*
 * Keeps the engine's process-wide state: the edit counter, the table that turns handles into
 * objects, and the settings context. Callers hold plain handle values, and the registry maps each
 * to a shared_ptr, so a look-up keeps its object alive after the registry lock is gone. Look-ups
 * and changes of the table also move the edit counter, unless a QuietLookups is alive on the
 * thread. The C entry points at the end write settings into the context, strings and plain numbers
 * under its mutex and single flags as atomics.
 */
#include "platform/vidloom/core.h"

#include <algorithm>

#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace vl {

namespace {

// A few bytes of hostile media can ask the demuxers for tables of hundreds of megabytes. No single
// block the engine needs is larger than a frame of the largest picture it accepts (16-bit RGBA).
struct AllocationCap {
    // Runs during static initialisation. With 8 bytes per pixel the cap is 8192 * 8192 * 8 plus 1
    // MiB, which is 537919488 bytes; a larger av_malloc request fails.
    AllocationCap() { av_max_alloc(size_t(kMaxPixels) * 8 + (size_t(1) << 20)); }
} const allocationCap;

std::atomic<uint64_t> g_edits{1};
thread_local int t_quiet = 0;

} // namespace

thread_local bool t_callerDrew = false;
thread_local bool t_readyOnly = false;
thread_local bool t_notReady = false;
thread_local bool t_moving = false;

uint64_t editCount() { return g_edits.load(std::memory_order_acquire); }

void countEdit()
{
    if (t_quiet == 0)
        g_edits.fetch_add(1, std::memory_order_acq_rel);
}

// A depth rather than a flag, so nested scopes work: counting resumes on this thread only when the
// outermost one ends.
QuietLookups::QuietLookups() { ++t_quiet; }
QuietLookups::~QuietLookups() { --t_quiet; }

Registry &Registry::instance()
{
    static Registry r;
    return r;
}

vl_handle Registry::add(std::shared_ptr<Object> obj, uintptr_t addressKey)
{
    if (!obj)
        return nullptr;
    countEdit();
    std::unique_lock lk(m_lock);
    uintptr_t key = addressKey;
    if (key == 0 || m_objects.count(key)) {
        if (addressKey != 0)
            return nullptr; // an address already in use would be ambiguous
        // Fresh ids move up in steps of 16 from 0x10000, so the first is 0x10010. The loop passes
        // over values already taken by address keys.
        do {
            m_next += 16;
        } while (m_objects.count(m_next));
        key = m_next;
    }
    obj->handle = key;
    obj->handleRefs = 1;
    m_objects.emplace(key, std::move(obj));
    return toHandle(key);
}

// A wrong kind gives null just like an unknown handle, which is what makes the static cast in the
// typed overload valid. The edit is counted before the search, so failed look-ups count too.
std::shared_ptr<Object> Registry::get(vl_handle h, int kind) const
{
    if (!h)
        return nullptr;
    countEdit();
    std::shared_lock lk(m_lock);
    auto it = m_objects.find(fromHandle(h));
    if (it == m_objects.end() || it->second->kind != kind)
        return nullptr;
    return it->second;
}

bool Registry::retain(vl_handle h, int kind)
{
    countEdit();
    std::unique_lock lk(m_lock);
    auto it = m_objects.find(fromHandle(h));
    if (!h || it == m_objects.end() || it->second->kind != kind)
        return false;
    ++it->second->handleRefs;
    return true;
}

bool Registry::release(vl_handle h, int kind)
{
    countEdit();
    // Declared outside the locked block so that the object outlives the lock. The entry is erased
    // before onLastRelease runs, so look-ups of this handle already fail by then.
    std::shared_ptr<Object> last;
    {
        std::unique_lock lk(m_lock);
        auto it = m_objects.find(fromHandle(h));
        if (!h || it == m_objects.end() || it->second->kind != kind)
            return false;
        if (--it->second->handleRefs > 0)
            return true;
        last = std::move(it->second);
        m_objects.erase(it);
    }
    // Outside the lock: closing may release sub-objects through the registry.
    last->onLastRelease();
    return true;
}

void Registry::drop(vl_handle h)
{
    countEdit();
    // Declared before the lock so that a destructor started here runs with the lock free and may
    // use the registry. Unlike release, this path does not call onLastRelease.
    std::shared_ptr<Object> gone;
    std::unique_lock lk(m_lock);
    auto it = m_objects.find(fromHandle(h));
    if (it == m_objects.end())
        return;
    gone = std::move(it->second);
    m_objects.erase(it);
    lk.unlock();
}

int Registry::liveCount(int kind) const
{
    std::shared_lock lk(m_lock);
    if (kind == 0)
        return int(m_objects.size());
    return int(std::count_if(m_objects.begin(), m_objects.end(),
                             [kind](const auto &p) { return p.second->kind == kind; }));
}

Context &Context::instance()
{
    static Context c;
    return c;
}

std::string installFontFolder()
{
    auto &c = Context::instance();
    {
        std::lock_guard lk(c.lock);
        if (!c.fontFolder.empty())
            return c.fontFolder;
    }
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return std::string();
    // readlink writes no terminating zero, so the string is built from the returned length. A path
    // such as /opt/app/player gives /opt/app.
    const std::string path(exe, size_t(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace vl

using vl::Context;

namespace {

// Changes the engine's plain settings under their lock; 1 for the caller.
template <class F>
int changeSettings(F change)
{
    auto &c = Context::instance();
    // The mutex is not recursive: change must not call anything that takes it again, such as
    // installFontFolder.
    std::lock_guard lk(c.lock);
    change(c);
    return 1;
}

} // namespace

extern "C" {

VL_API int vlEngineInit(int cpuHint)
{
    Context::instance().cpuHint = cpuHint;
    // The programs read failures from results; the libraries' own chatter only fills the console.
    av_log_set_level(AV_LOG_FATAL);
    return 1;
}

VL_API int vlEngineSetProcessOption(int a, int b)
{
    return changeSettings([&](Context &c) {
        c.processOption[0] = a;
        c.processOption[1] = b;
    });
}

VL_API int vlEngineSetMaxCanvas(int width, int height)
{
    return changeSettings([&](Context &c) {
        // Out-of-range sizes are pulled in, not refused: 0 becomes 16 and 20000 becomes 16384.
        c.maxCanvas[0] = std::clamp(width, 16, vl::kMaxDimension);
        c.maxCanvas[1] = std::clamp(height, 16, vl::kMaxDimension);
    });
}

VL_API int vlEngineSetupEditor(int value)
{
    return changeSettings([&](Context &c) { c.editorSetup = value; });
}

VL_API int vlEngineSetupRecorder(int value)
{
    return changeSettings([&](Context &c) { c.recorderSetup = value; });
}

VL_API int vlEngineSetupRecorderOptions(int a, int b)
{
    return changeSettings([&](Context &c) {
        c.recorderOptions[0] = a;
        c.recorderOptions[1] = b;
    });
}

VL_API int vlEngineSetupRecorderLate(int value)
{
    return changeSettings([&](Context &c) { c.recorderLate = value; });
}

VL_API int vlEngineSetWorkFolder(const char *utf8Folder)
{
    return changeSettings([&](Context &c) { c.workFolder = utf8Folder ? utf8Folder : ""; });
}

VL_API int vlEngineSetFontFolder(const char *utf8Folder)
{
    return changeSettings([&](Context &c) { c.fontFolder = utf8Folder ? utf8Folder : ""; });
}

VL_API void vlEngineSetJobThreads(int count)
{
    // 0 is the encoder's automatic choice (FFmpeg's thread count 0): one thread would make it far slower.
    Context::instance().jobThreads = count <= 0 ? 0 : std::min(count, 8);
}

VL_API void vlEngineSetAbort(int raise)
{
    Context::instance().abortOpens = raise != 0;
}

VL_API int vlEngineLiveHandles(int kind)
{
    // Kind 0 counts the objects of every kind. This query does not move the edit counter.
    return vl::Registry::instance().liveCount(kind);
}

} // extern "C"
