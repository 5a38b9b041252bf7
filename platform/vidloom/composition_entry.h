// Shared by the flat entry points of the composition section: handle look-ups and the small
// helpers that lock a node, a source or the composition around one change.
#pragma once

#include "platform/vidloom/composition.h"

#include <algorithm>
#include <initializer_list>
#include <mutex>

namespace vl::entry {

constexpr int kMaxSpeedSegments = 256;

inline std::shared_ptr<Node> nodeOf(vl_handle h) { return Registry::instance().get<Node>(h, VL_KIND_NODE); }

// A node handle addresses itself; a composition handle its selected node of that kind.
inline std::shared_ptr<Node> target(vl_handle h, bool audio)
{
    if (auto n = nodeOf(h))
        return n->audio == audio ? n : nullptr;
    if (auto c = compositionOf(h)) {
        std::lock_guard lk(c->structure);
        return (audio ? c->selectedAudio : c->selectedVideo).lock();
    }
    return nullptr;
}

inline std::shared_ptr<Source> sourceOf(vl_handle h) { return Registry::instance().get<Source>(h, VL_KIND_SOURCE); }

inline std::shared_ptr<Stream> streamOf(vl_handle h) { return Registry::instance().get<Stream>(h, VL_KIND_STREAM); }

template <class F>
inline void withVideo(vl_handle h, F f)
{
    if (auto n = target(h, false)) {
        std::lock_guard lk(n->lock);
        f(*n);
    }
}

// For changes that open or close the node's video cursor: waits for a decode in progress.
template <class F>
inline void withVideoCursor(vl_handle h, F f)
{
    if (auto n = target(h, false)) {
        std::lock_guard dl(n->decodeLock);
        std::lock_guard lk(n->lock);
        f(*n);
    }
}

template <class F>
inline void withAudio(vl_handle h, F f)
{
    if (auto n = target(h, true)) {
        std::lock_guard lk(n->lock);
        f(*n);
    }
}

template <class F>
inline void withText(vl_handle h, F f)
{
    withVideo(h, [&](Node &n) {
        f(n.text);
        n.isText = !n.text.text.empty();
    });
}

template <class F>
inline void withOverlay(vl_handle h, F f)
{
    if (auto n = nodeOf(h)) {
        std::lock_guard lk(n->lock);
        f(*n);
    }
}

template <class F>
inline void withSource(vl_handle h, F f)
{
    if (auto s = sourceOf(h)) {
        std::lock_guard lk(s->lock);
        f(*s);
    }
}

inline void storeValues(vl_handle comp, int entry, std::initializer_list<double> values)
{
    if (auto c = compositionOf(comp)) {
        std::lock_guard lk(c->structure);
        c->mainPlay[entry].assign(values.begin(), values.end());
    }
}

inline void storeText(vl_handle comp, int entry, const char *text)
{
    if (auto c = compositionOf(comp)) {
        std::lock_guard lk(c->structure);
        if (text)
            c->mainPlayText[entry] = text;
        else
            c->mainPlayText.erase(entry);
    }
}

inline std::vector<SpeedSeg> makeSpeed(const int64_t *times, const int32_t *nums, int scale, int count)
{
    std::vector<SpeedSeg> map;
    if (!times || !nums || count <= 0 || scale <= 0)
        return map;
    count = std::min(count, kMaxSpeedSegments);
    for (int i = 0; i < count; ++i)
        map.push_back({std::max<int64_t>(0, times[i]), std::clamp(double(nums[i]) / scale, 0.0, 100.0)});
    std::stable_sort(map.begin(), map.end(), [](const SpeedSeg &a, const SpeedSeg &b) { return a.t < b.t; });
    return map;
}

} // namespace vl::entry
