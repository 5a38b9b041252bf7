// The C functions of the file players (the playback section of vidloom.h).
#include "platform/vidloom/composition.h"
#include "platform/vidloom/player_file.h"

using namespace vl;

namespace vl {

// The info objects' opener (info.cpp): a file, at its payload when it carries the packed header.
std::shared_ptr<Stream> openPackedAware(const std::string &path);

vl_handle createPlaybackPlayer(int mode)
{
    // The file player is the one mode made here; other modes give a null handle.
    if (mode != VL_PLAYER_FILE)
        return nullptr;
    // The new player has no media yet, so play, pause and stop fail until an open succeeds.
    return Registry::instance().add(std::make_shared<FilePlayer>(mode));
}

} // namespace vl

namespace {

// The file player behind a handle: the player itself, or the one a reader plays through (made when
// create is set and the reader has media).
std::shared_ptr<FilePlayer> fileOf(vl_handle h, bool create = false)
{
    auto p = Registry::instance().get<Player>(h, VL_KIND_PLAYER);
    if (!p)
        return nullptr;
    // A file player's own handle is answered here and never uses its playback slot.
    if (auto f = std::dynamic_pointer_cast<FilePlayer>(p))
        return f;
    // Asked for before playbackLock is taken, so that lock is not held during the player's own
    // mediaStream call. Without create it stays null and nothing new is made.
    std::shared_ptr<Stream> media = create ? p->mediaStream() : nullptr;
    // Held through creation and opening, so two first plays at once cannot make two file players.
    // The open may wait for a first picture, and others who want the lock wait with it.
    std::lock_guard lk(p->playbackLock);
    if (!p->playback && media) {
        auto f = std::make_shared<FilePlayer>(VL_PLAYER_FILE);
        // A failed open leaves the slot empty, so the next play tries again.
        if (f->open(media, 0, 0, 0))
            p->playback = f;
    }
    // The unchecked cast needs playback to hold nothing but a FilePlayer, the type stored above;
    // an empty slot gives null.
    return std::static_pointer_cast<FilePlayer>(p->playback);
}

} // namespace

extern "C" {

VL_API int vlPlayerOpenFile(vl_handle player, const char *utf8Path, int, int, int, int)
{
    // Goes to the virtual open, so a player of any mode can be opened by path. The last four
    // arguments are ignored.
    auto p = Registry::instance().get<Player>(player, VL_KIND_PLAYER);
    if (!p || !utf8Path)
        return 0;
    auto s = openPackedAware(utf8Path);
    return s && p->open(s, 0, 0, 0) ? 1 : 0;
}

VL_API int vlPlayerPlay(vl_handle player)
{
    if (auto c = compositionOf(player))
        return c->play() ? 1 : 0;
    // Play is the one call here that asks for a playback player to be made. Pausing or querying a
    // reader that was never played finds none and returns 0.
    auto p = fileOf(player, true);
    return p && p->play() ? 1 : 0;
}

VL_API int vlPlayerPause(vl_handle player)
{
    if (auto c = compositionOf(player))
        return c->pause() ? 1 : 0;
    auto p = fileOf(player);
    return p && p->pause() ? 1 : 0;
}

VL_API int vlPlayerIsPlaying(vl_handle player)
{
    // Lives until the function returns, so it spans both lookups below.
    QuietLookups quiet;
    if (auto c = compositionOf(player))
        return c->isPlaying() ? 1 : 0;
    auto p = fileOf(player);
    return p && p->isPlaying() ? 1 : 0;
}

VL_API int vlPlayerIsAtEnd(vl_handle player)
{
    QuietLookups quiet;
    if (auto c = compositionOf(player))
        return c->atEnd() ? 1 : 0;
    auto p = fileOf(player);
    return p && p->atEnd() ? 1 : 0;
}

VL_API int64_t vlPlayerPosition(vl_handle player)
{
    QuietLookups quiet;
    if (auto c = compositionOf(player))
        return c->playPosition();
    auto p = fileOf(player);
    return p ? p->position() : 0;
}

VL_API int64_t vlPlayerShownTime(vl_handle player)
{
    QuietLookups quiet;
    if (auto c = compositionOf(player))
        return c->shownTime();
    auto p = fileOf(player);
    return p ? p->shownTime() : 0;
}

VL_API void vlPlayerBeginScrub(vl_handle player, int64_t tolerance_us)
{
    if (auto p = fileOf(player))
        p->beginScrub(tolerance_us);
}

VL_API void vlPlayerEndScrub(vl_handle player)
{
    if (auto p = fileOf(player))
        p->endScrub();
}

VL_API int vlPlayerStep(vl_handle player, int direction)
{
    auto obj = Registry::instance().get<Object>(player, VL_KIND_PLAYER);
    // Tested before fileOf: an animation reader is also a Reader, so fileOf would step its
    // playback player instead of the animation. Animations step forward only; zero or a negative
    // direction returns 0.
    if (auto a = std::dynamic_pointer_cast<AnimationReader>(obj))
        return direction > 0 && a->stepForward() ? 1 : 0;
    auto p = fileOf(player);
    return p && p->step(direction) ? 1 : 0;
}

VL_API void vlPlayerSetVolume(vl_handle player, int percent)
{
    // The return matters: a composition's volume is set there and the file player path is skipped.
    if (auto c = compositionOf(player))
        return c->setVolume(percent);
    if (auto p = fileOf(player))
        p->setVolume(percent);
}

VL_API void vlPlayerVolumeBracket(vl_handle player, int begin)
{
    if (auto p = fileOf(player))
        p->volumeBracket(begin != 0);
}

VL_API void vlPlayerSetRenderWindow(vl_handle player, intptr_t window)
{
    // The integer carries the address of a vl_render_target, and 0 removes the target. A file
    // player keeps the pointer, not a copy, so the struct must stay valid until another target
    // replaces it, even across a close.
    if (auto c = compositionOf(player))
        return c->setTarget(0, reinterpret_cast<const vl_render_target *>(window));
    if (auto p = fileOf(player))
        p->setTarget(0, reinterpret_cast<const vl_render_target *>(window));
}

VL_API void vlPlayerSetSecondRenderWindow(vl_handle player, intptr_t window)
{
    if (auto c = compositionOf(player))
        return c->setTarget(1, reinterpret_cast<const vl_render_target *>(window));
    if (auto p = fileOf(player))
        p->setTarget(1, reinterpret_cast<const vl_render_target *>(window));
}

VL_API void vlPlayerSetFrameCallback(vl_handle player, vl_frame_callback fn, void *context)
{
    // Slot 0 is the first output and slot 1 the second, for targets and callbacks alike.
    if (auto c = compositionOf(player))
        return c->setCallback(0, fn, context);
    // The context is stored beside the function and is replaced together with it, under one lock.
    if (auto p = fileOf(player))
        p->setCallback(0, fn, context);
}

VL_API void vlPlayerSetSecondFrameCallback(vl_handle player, vl_frame_callback fn, void *context)
{
    if (auto c = compositionOf(player))
        return c->setCallback(1, fn, context);
    if (auto p = fileOf(player))
        p->setCallback(1, fn, context);
}

VL_API void vlPlayerRedraw(vl_handle player)
{
    QuietLookups quiet;
    if (auto c = compositionOf(player))
        return c->redraw();
    if (auto p = fileOf(player))
        p->redraw();
}

VL_API int vlPlayerDisplayWidth(vl_handle player)
{
    QuietLookups quiet;
    auto p = fileOf(player);
    return p ? p->displayWidth() : 0;
}

VL_API int vlPlayerDisplayHeight(vl_handle player)
{
    QuietLookups quiet;
    auto p = fileOf(player);
    return p ? p->displayHeight() : 0;
}

VL_API void vlPlayerSetHue(vl_handle player, double degrees)
{
    if (auto p = fileOf(player))
        p->setHue(degrees);
}

VL_API void vlPlayerSetCrop(vl_handle player, double left, double top, double width, double height)
{
    if (auto p = fileOf(player))
        p->setCrop(left, top, width, height);
}

VL_API void vlPlayerSetNotifyInterval(vl_handle player, int64_t interval_us)
{
    if (auto p = fileOf(player))
        p->setNotifyInterval(interval_us);
}

VL_API int vlPlayerBindReverseSource(vl_handle player, vl_handle stream, int reverse, int)
{
    // Looks up without create, so a reader that was never played returns 0 here.
    auto p = fileOf(player);
    auto s = Registry::instance().get<Stream>(stream, VL_KIND_STREAM);
    if (!p || !s)
        return 0;
    // Without reverse the stream is opened for ordinary forward play. Either way the file player
    // closes its previous media first, even if the new open then fails.
    if (!reverse)
        return p->open(s, 0, 0, 0) ? 1 : 0;
    return p->openReverse(s) ? 1 : 0;
}

VL_API int vlPlayerPlaybackStats(vl_handle player, vl_playback_stats *stats)
{
    auto p = fileOf(player);
    if (!p || !stats)
        return 0;
    *stats = p->stats();
    return 1;
}

} // extern "C"
