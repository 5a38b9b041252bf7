// The frame dump: the engine's own intra-only file that reverse playback reads backwards.
//
// Layout (written by conversion jobs opened with the format name "framedump"):
//   - a Matroska file (so every FFmpeg reader opens it and its cue index finds any frame);
//   - exactly one video stream and no sound; every frame is a key frame (intra-only coding), so
//     a reader can seek to any frame and decode it alone, which is what reading backwards needs;
//   - every frame gets a cue entry; frames are stamped in milliseconds (the Matroska time base)
//     from 0 upwards with a constant frame duration;
//   - a container tag kFrameDumpTag whose value is the format version kFrameDumpVersion marks the
//     file; the engine's format name of such a file is kFrameDumpFormatName.
//
// A reader that wants frame n from the end seeks (backward flag) to its time stamp and decodes
// one packet. The file has no extension; recognise it by the tag, never by the name.
#pragma once

namespace vl {

// The format name callers pass to the job (entry 544), compared without regard to case.
constexpr const char *kFrameDumpRequestName = "framedump";
// What the engine reports as the format name of a frame dump (entry 214).
constexpr const char *kFrameDumpFormatName = "FRAMEDUMP";
// Container tag that marks a frame dump, and its value.
constexpr const char *kFrameDumpTag = "FRAMEDUMP";
constexpr const char *kFrameDumpVersion = "1";
// The FFmpeg muxer / demuxer underneath.
constexpr const char *kFrameDumpMuxer = "matroska";
// Longer picture side the callers scale to; the engine does not enforce it.
constexpr int kFrameDumpMaxSide = 1280;
// Frame rate used when the source gives none.
constexpr int kFrameDumpDefaultRateNum = 25;
constexpr int kFrameDumpDefaultRateDen = 1;

} // namespace vl
