/*
 * Vidloom: the media engine of Cutbench and Recorder (built on the FFmpeg libraries).
 *
 * The one public header. A flat C interface; C++17 inside.
 *
 * Handles
 *   Every engine object is an opaque pointer-sized vl_handle; 0 means "not created" or "failed".
 *   The handle is the first argument of every function that acts on an object. All handles live in
 *   one registry with a kind and a reference count: a handle released twice, used after release or
 *   passed where another kind is expected is refused (0 / nothing done), never a crash.
 *   Analysis blocks (VL_KIND_BLOCK) are the one exception to opacity: their handle is the address of
 *   the block memory, because callers read the fixed layouts documented at vlFrameAnalyse.
 *
 * Ownership
 *   Whoever obtains a handle releases it once through the release function of its kind
 *   (streams vlStreamRelease, players vlPlayerRelease, infos vlInfoRelease, frames vlFrameRelease,
 *   index entries vlEntryRelease, pictures through the object that made them, blocks through the
 *   frame that made them). vlStreamRetain / vlPlayerRetain add a reference that is released on its
 *   own. An object that uses another (a view its stream, a reader its stream) keeps its own
 *   reference, so the caller may release its handle right after handing it on.
 *   Texts and byte blocks returned by the engine are owned by the object that returned them and stay
 *   valid until the next call on that object or its release: copy them at once.
 *
 * Threads
 *   Any thread may call any function. Different objects may be used concurrently; calls on one
 *   object are serialised by that object's own lock. Handle look-ups share one reader lock; no
 *   global lock is held while media is read or decoded. vlInfoClose and vlEngineSetAbort may be
 *   called from another thread while an open waits: the open gives up promptly and returns 0.
 *   No function calls back into the caller here.
 *
 * Values
 *   Times are signed 64-bit microseconds (VL_TIME_UNKNOWN = only the top bit set). Results are
 *   exactly 1 for yes / success and 0 for no / failure. Paths and texts are NUL-terminated UTF-8.
 *   Pixel formats, sample formats and codec ids follow the engine's own numbering (VL_PIX_*,
 *   VL_SAMPLE_*, VL_CODEC_*), which is translated to FFmpeg's through explicit tables.
 *
 * The comment "entry N" records the export ordinal that callers know a function by.
 */
#ifndef VIDLOOM_H
#define VIDLOOM_H

#include <stddef.h>
#include <stdint.h>

#if defined(VIDLOOM_BUILDING)
#define VL_API __attribute__((visibility("default")))
#else
#define VL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vl_object *vl_handle;

#define VL_TIME_UNKNOWN INT64_MIN

/* Media type tags: four characters as a little-endian 32-bit integer. */
#define VL_TAG_VIDEO_FRAMES 0x4D524656u /* 'VFRM' */
#define VL_TAG_AUDIO_FRAMES 0x4D524641u /* 'AFRM' */

/* Engine pixel formats (an older numbering than today's libavutil: never cast). */
enum {
    VL_PIX_YUV420P = 0,  /* planar Y, U, V; chroma halved both ways */
    VL_PIX_PAL8 = 8,     /* 8-bit index in plane 0, 256 x 32-bit palette in plane 1 (grey for decoded masks) */
    VL_PIX_RGB32 = 30,   /* packed 32-bit, bytes B, G, R, A (QImage RGB32 / ARGB32 layout) */
    VL_PIX_YUVA420P = 35,/* YUV 4:2:0 with a full-size alpha plane 3 */
    VL_PIX_GBRAP = 317   /* planar G, B, R with alpha in plane 3 */
};

/* Engine sample formats: packed (interleaved) samples. */
enum { VL_SAMPLE_U8 = 0, VL_SAMPLE_S16 = 1, VL_SAMPLE_S32 = 2, VL_SAMPLE_FLOAT = 3, VL_SAMPLE_DOUBLE = 4 };

/* Engine codec ids: audio ids equal FFmpeg's, video ids are older ones (see tables.cpp). */
enum {
    VL_CODEC_MPEG1 = 1, VL_CODEC_MPEG2 = 2, VL_CODEC_H263 = 5, VL_CODEC_MJPEG = 8, VL_CODEC_MPEG4 = 13,
    VL_CODEC_MSMPEG4V3 = 17, VL_CODEC_WMV1 = 18, VL_CODEC_WMV2 = 19, VL_CODEC_FLV1 = 22, VL_CODEC_DV = 25,
    VL_CODEC_H264 = 28, VL_CODEC_THEORA = 31, VL_CODEC_VC1 = 71, VL_CODEC_WMV3 = 72, VL_CODEC_VP8 = 141,
    VL_CODEC_VP9 = 169, VL_CODEC_H265 = 0x48323635, VL_CODEC_XVID = 0x44495658, VL_CODEC_DIVX = 0x30355844,
    VL_CODEC_PCM_S16LE = 65536, VL_CODEC_PCM_S16BE = 65537, VL_CODEC_PCM_S24LE = 65549,
    VL_CODEC_ADPCM_IMA_QT = 69632, VL_CODEC_ADPCM_SWF = 69645, VL_CODEC_AMR_NB = 73728,
    VL_CODEC_MP2 = 86016, VL_CODEC_MP3 = 86017, VL_CODEC_AAC = 86018, VL_CODEC_AC3 = 86019,
    VL_CODEC_VORBIS = 86021, VL_CODEC_WMAV1 = 86023, VL_CODEC_WMAV2 = 86024, VL_CODEC_FLAC = 86028,
    VL_CODEC_ALAC = 86032, VL_CODEC_WMA3 = 86054 /* "wma3": WMA lossless, as callers have always meant it */
};

/* Player modes of vlPlayerCreate (entry 330). */
enum { VL_PLAYER_READER = 2 };
/* Source modes of the library's resource instances: 0x2007 a user's media file, 5 a background or element
 * picture, 0x2002 a sound effect. Decision: each makes a reader (mode 2) over the opened media; the callers
 * only open, read, hand on and release these sources, which a reader serves.
 * Mode 5 is also the library's animation player (VL_PLAYER_ANIMATION). Decision: one object serves both, an
 * animation reader: a reader in every respect above, which entry 659 opens as an animation (see there). */
enum { VL_PLAYER_MEDIA_SOURCE = 0x2007, VL_PLAYER_PICTURE_SOURCE = 5, VL_PLAYER_SOUND_SOURCE = 0x2002 };
enum { VL_PLAYER_ANIMATION = VL_PLAYER_PICTURE_SOURCE };

/* Kinds of handles held by the registry. */
enum {
    VL_KIND_STREAM = 1, VL_KIND_PLAYER, VL_KIND_NODE, VL_KIND_SOURCE, VL_KIND_FRAME, VL_KIND_PICTURE,
    VL_KIND_BLOCK, VL_KIND_INFO, VL_KIND_COVER, VL_KIND_ENTRY, VL_KIND_JOB, VL_KIND_PARAMS,
    VL_KIND_RECORDER, VL_KIND_IMAGE
};

/* The program's packed container: a 24-byte header in front of an ordinary media file.
 * Bytes 0-7 magic, 8 version (1), 9-11 zero, 12-19 marker, 20-23 key (little-endian). */
#define VL_PACKED_MAGIC "ENCPFILE"
#define VL_PACKED_MARKER "\x43\x42\x52\x45\x43\x00\x01\x7e"
#define VL_PACKED_HEADER_SIZE 24

/* ---- Global set-up and control ------------------------------------------------------------- */

/* entry 257: process set-up before any object; cpuHint -1 = CPU count unknown (automatic threads). */
VL_API int vlEngineInit(int cpuHint);
/* entry 1254: process option pair (stored). */
VL_API int vlEngineSetProcessOption(int a, int b);
/* entry 788: largest canvas the programs will ask for (stored for the compositor). */
VL_API int vlEngineSetMaxCanvas(int width, int height);
/* entry 358: editor set-up value (stored). */
VL_API int vlEngineSetupEditor(int value);
/* entry 369: recorder set-up value (stored). */
VL_API int vlEngineSetupRecorder(int value);
/* entry 666: recorder option pair (stored). */
VL_API int vlEngineSetupRecorderOptions(int a, int b);
/* entry 927: recorder set-up, second value (stored). */
VL_API int vlEngineSetupRecorderLate(int value);
/* entry 1074: working folder for temporary files and frame-dump caches. */
VL_API int vlEngineSetWorkFolder(const char *utf8Folder);
/* Folder of the programs' fonts (not an engine entry): texts find "Tahoma" in recorder_res/TDefault.dat and
 * TBDefault.dat there and fall back to its TDefault.dat. By default the running program's own folder, where both
 * programs are installed; tests and tools that run elsewhere point it at the installation folder. Texts created
 * afterwards use it. */
VL_API int vlEngineSetFontFolder(const char *utf8Folder);
/* entry 134: encoder threads of the next conversion job. Decision: 0 or less (the editor's "automatic", and the
 * -1 of a processor count it could not learn) keeps the encoder's own choice of threads; above 8 counts as 8. */
VL_API void vlEngineSetJobThreads(int count);
/* entry 430: raise (1) or clear (0) the abort of pending opens. While raised every open gives up
 * promptly and returns 0; data already opened stays usable. */
VL_API void vlEngineSetAbort(int raise);
/* Number of live handles of a kind (0 = all kinds): lets tests and the benchmark find leaks. */
VL_API int vlEngineLiveHandles(int kind);
/* Video packets the compositions' decoders were given since the process started: lets tests bound the work of a
 * picture. */
VL_API int64_t vlEngineDecodedVideoPackets(void);

/* ---- Byte streams -------------------------------------------------------------------------- */

/* entry 109: a file as a byte stream; write 0 = read, 1 = create (truncate) for writing. */
VL_API vl_handle vlStreamOpenFile(const char *utf8Path, int write);
/* entry 333: a stream over a copy of the bytes. The flag (0 memory stream, 1 media-info) is kept:
 * both kinds are streams that every open accepts (callers' readings differ, the engine needs none). */
VL_API vl_handle vlStreamOpenMemory(const void *bytes, int64_t length, int mediaInfo);
/* entry 279: a view of a stream that starts at offset; length 0 = to the end. reserved is ignored. */
VL_API vl_handle vlStreamOpenView(vl_handle stream, int64_t offset, int64_t length, int reserved);
/* entry 60: read up to size bytes at the stream's own read position; returns the count read. */
VL_API int vlStreamRead(vl_handle stream, void *buffer, int size);
/* No export ordinal: write at the stream's position (used to write the packed header). */
VL_API int vlStreamWrite(vl_handle stream, const void *data, int size);
/* No export ordinal: byte size of the stream (-1 when not a stream). */
VL_API int64_t vlStreamSize(vl_handle stream);
/* entry 923: stream mode or key. Data-neutral by decision: the writer stores a key that readers never
 * pass back, so a key that changed the bytes would make recordings unreadable. Only stored. */
VL_API void vlStreamSetMode(vl_handle stream, int modeOrKey);
VL_API int vlStreamMode(vl_handle stream);
/* entry 1023: one more reference to a stream / media-info handle; returns the same handle. */
VL_API vl_handle vlStreamRetain(vl_handle stream);
/* entry 15: drop one reference; the stream closes at the last one. */
VL_API void vlStreamRelease(vl_handle stream);

/* ---- Players (this issue builds the reader; playback and composition modes come later) ------- */

/* entry 330: a play object. VL_PLAYER_READER (2) is a pull decoder; other modes return 0 until built. */
VL_API vl_handle vlPlayerCreate(int mode);
/* entry 32: one more reference to a player-family handle; returns the same handle. Decision: a
 * reference, not a copy (most callers share the object; the one that wants an independent player
 * opens a second one). */
VL_API vl_handle vlPlayerRetain(vl_handle player);
/* entry 1272: drop one reference; the player is closed at the last one. */
VL_API void vlPlayerRelease(vl_handle player);
/* entry 3: open a stream (or media-info stream) in the player; width / height 0 = natural size.
 * The player keeps its own reference to the stream. */
VL_API int vlPlayerOpenStream(vl_handle player, vl_handle stream, int width, int height, void *reserved, int flag);
/* entry 659: open an animation player (mode 5) on a stream (the player keeps its own reference); 1 on
 * success, 0 for another kind of player or unreadable data. Media without pictures opens too: entry 748
 * tells. Decisions: the first picture is on show at once; entry 312 takes the picture on show; entry 1128
 * (+1) puts the next one on show and answers 0 at the end, where the last one stays on show; entry 389
 * goes back to the first picture. Stepping decodes on the caller's thread, in file order, and keeps no
 * clock: the caller paces it with the interval of the frame rate (entry 1119 describes the media, 444 /
 * 230 give the rate). */
VL_API int vlPlayerOpenAnimation(vl_handle player, vl_handle stream);
/* entry 125: detach the media. */
VL_API void vlPlayerClose(vl_handle player);
/* entry 389: stop and rewind to the start. Decision: stop, as most callers use it (pause is 744). */
VL_API int vlPlayerStop(vl_handle player);
/* entry 340: seek; the next frame read starts at the key frame before t. */
VL_API int vlPlayerSeek(vl_handle player, int64_t t_us);
/* entry 286: media duration. */
VL_API int64_t vlPlayerDuration(vl_handle player);
/* entry 412 / 748: the opened media has sound / a picture. */
VL_API int vlPlayerHasAudio(vl_handle player);
VL_API int vlPlayerHasVideo(vl_handle player);
/* entry 455 / 653: coded picture size. */
VL_API int vlPlayerCodedWidth(vl_handle player);
VL_API int vlPlayerCodedHeight(vl_handle player);
/* entry 509: open option / reverse flag of a reader (stored); always accepted. */
VL_API int vlPlayerSetOption(vl_handle player, int value);
/* entry 225: option 1 = output pixel format of decoded pictures (-1 = the decoder's own when known). */
VL_API void vlPlayerSetVideoOption(vl_handle player, int option, int value);
/* entry 861: option 1 = output sample format of decoded sound (VL_SAMPLE_*); also asks for sound. */
VL_API void vlPlayerSetAudioOption(vl_handle player, int option, int value);
/* entry 1262: before reading frames (stored). */
VL_API void vlPlayerPrepareRead(vl_handle player, int value);
/* entry 566: reader option pair (stored). */
VL_API void vlPlayerSetReadOption(vl_handle player, int a, int b);
/* entry 761: next decoded frame (a new FRAME handle) or 0 at the end. A reader that was given a
 * sound format (entry 861) before opening yields sound frames when the media has sound; otherwise it
 * yields pictures (sound when there is no picture). */
VL_API vl_handle vlPlayerReadFrame(vl_handle player);
/* entry 830: the sound the player delivered last, as a level block: uint32 rate figure (2 x the
 * sample rate, the byte rate of mono 16-bit sound) at byte 24, uint32 byte count at byte 40, then one
 * unsigned 16-bit magnitude per sample frame (largest channel, full scale 65535) from byte 44.
 * mode 1 (the one callers use). Null before any sound. Given back with entry 882. Decision: the
 * figure at byte 24 is the value callers halve; a caller that halves the byte count reads the same
 * block at a different rate. */
VL_API vl_handle vlPlayerTakeSoundBlock(vl_handle player, int mode);
/* entry 882: give back a block from entry 830 (null is accepted). */
VL_API void vlPlayerReturnSoundBlock(vl_handle player, vl_handle block);
/* entry 397 / 202: (preview player, 1) before and after an export; stored, no other effect here. */
VL_API void vlPlayerSetExportPending(vl_handle player, int value);
VL_API void vlPlayerSetExportOpen(vl_handle player, int value);
/* entry 312: the current picture; format 0 = encoded (PNG bytes), 288 = raw 32-bit rows bottom-up.
 * Returns a PICTURE handle given back with vlPlayerReturnPicture. */
VL_API vl_handle vlPlayerTakePicture(vl_handle player, int width, int height, int format);
/* entry 766: give back a picture from vlPlayerTakePicture. */
VL_API void vlPlayerReturnPicture(vl_handle player, vl_handle picture);

/* ---- Playback (file players: mode -1) -------------------------------------------------------
 *
 * A file player (vlPlayerCreate(VL_PLAYER_FILE)) plays one media file in real time: a demux thread,
 * a video and a sound decode thread and a render thread per open player. Sound goes to the sound
 * server (PulseAudio) when one answers; then the sound is the clock. Without a sound device the
 * player runs on the system clock and still shows every picture at its time.
 * Decision: the sound clock is the position written less the server's latency, measured from the
 * stream's own timing figures (asked afresh until the server reports the stream playing, then
 * carried forward on the system clock between updates); it starts when the first sample is heard,
 * never from an estimate made before the server has measured the stream.
 * The functions above also act on file players: vlPlayerOpenStream opens (and shows the first
 * picture before it returns), vlPlayerSeek is an accurate seek (it returns once the picture of t
 * is shown, at most about two seconds later), vlPlayerStop pauses and rewinds to 0 (decision: a
 * stop, also where callers name it a pause: those close the player right after),
 * vlPlayerTakePicture is the snapshot of the picture on display (crop and hue applied),
 * vlPlayerTakeSoundBlock is the sound playing now (the layout above, with its rate figure).
 * Pictures shown, delivered and taken are turned upright by the media's display matrix, as stills are.
 * A reader (VL_PLAYER_READER) that is played plays through a file player on its own media from its
 * first vlPlayerPlay on: the library previews sound that way.
 * All functions may be called from any thread while the player's threads run; calls on one
 * player are serialised. Frame callbacks and render targets are called on the render thread. */

enum { VL_PLAYER_FILE = -1 };

/* A video surface handed to a player (entries 973 / 689 take its address as the window id).
 * present gets packed 32-bit B, G, R, A rows, valid only during the call; clear says there is no
 * picture any more. Both are called on the player's render thread and must not wait for another
 * thread that may be inside a call on the same player. The target must stay valid until
 * the player has been given another window (or 0), or closed: those calls wait for a delivery that
 * is in progress. */
typedef struct vl_render_target {
    void *context;
    void (*present)(void *context, const void *pixels, int width, int height, int stride);
    void (*clear)(void *context);
} vl_render_target;

/* Frame callback (entries 639 / 1216), decision on the argument order: (context, frame). The frame
 * is a FRAME handle in VL_PIX_RGB32 (read with vlFramePixelFormat, vlFrameWidth, vlFrameHeight,
 * vlFramePlaneData, vlFramePlaneStride), valid only during the call: the receiver copies it and does
 * no widget work there. Called on the render thread for every picture shown. */
typedef void (*vl_frame_callback)(void *context, vl_handle frame);

/* entry 760: open one file (UTF-8 path) in a player, at its payload when the file carries the packed
 * header; the four values are reserved. */
VL_API int vlPlayerOpenFile(vl_handle player, const char *utf8Path, int r1, int r2, int r3, int r4);
/* entry 1247: play from the current position (from 0 when the end was reached). 1 = playing. */
VL_API int vlPlayerPlay(vl_handle player);
/* entry 744: pause; 1 when the player has media (paused or already paused). */
VL_API int vlPlayerPause(vl_handle player);
/* entry 11: 1 while playing. */
VL_API int vlPlayerIsPlaying(vl_handle player);
/* entry 799: 1 once playback has reached the end (until the next seek, stop or play). */
VL_API int vlPlayerIsAtEnd(vl_handle player);
/* entry 625: play position (the clock while playing; 0 = unknown or start). */
VL_API int64_t vlPlayerPosition(vl_handle player);
/* entry 388: time stamp of the picture on display. */
VL_API int64_t vlPlayerShownTime(vl_handle player);
/* entry 1067: begin scrubbing. Until entry 1033, seeks return at once and show the key frame before
 * t when it lies within tolerance of t (callers pass 2 000 000 µs), else decode on to t.
 * entry 1033: end scrubbing; the last scrub position is then sought accurately. */
VL_API void vlPlayerBeginScrub(vl_handle player, int64_t tolerance_us);
VL_API void vlPlayerEndScrub(vl_handle player);
/* entry 1128: pause and show the next (+1) or previous (-1) picture; 1 when there was one. An animation
 * player (entry 659) steps forward only: -1 answers 0. */
VL_API int vlPlayerStep(vl_handle player, int direction);
/* entry 626: volume in percent (0 = silent, 100 = as recorded, up to 200). entry 697: (1) before and
 * (0) after a volume change; a change inside the bracket takes effect at its end, faded in. */
VL_API void vlPlayerSetVolume(vl_handle player, int percent);
VL_API void vlPlayerVolumeBracket(vl_handle player, int begin);
/* entry 973 / 689: the render target (address of a vl_render_target, 0 = none) of the main window
 * (the picture with crop and hue) and of the second window (the whole picture, hue applied: the
 * crop is edited on it). */
VL_API void vlPlayerSetRenderWindow(vl_handle player, intptr_t window);
VL_API void vlPlayerSetSecondRenderWindow(vl_handle player, intptr_t window);
/* entry 639 / 1216: frame callbacks of the main and the second window (fn 0 = none). */
VL_API void vlPlayerSetFrameCallback(vl_handle player, vl_frame_callback fn, void *context);
VL_API void vlPlayerSetSecondFrameCallback(vl_handle player, vl_frame_callback fn, void *context);
/* entry 267: deliver the picture on display again when a hue, crop, window or callback changed since
 * it was delivered (surfaces keep and repaint what they were given; a paused player's periodic
 * redraw costs nothing). */
VL_API void vlPlayerRedraw(vl_handle player);
/* entry 904 / 926: display size (coded size with the sample aspect applied), as shown: a quarter
 * turn of the display matrix swaps the sides, as in vlInfoWidth / vlInfoHeight. */
VL_API int vlPlayerDisplayWidth(vl_handle player);
VL_API int vlPlayerDisplayHeight(vl_handle player);
/* entry 491: hue rotation in degrees. Decision: a double (the hue players pass); the int of the
 * main-play record belongs to compositions. */
VL_API void vlPlayerSetHue(vl_handle player, double degrees);
/* entry 951: crop of the main window's picture as fractions of the picture as shown (left, top,
 * width, height); an empty or whole rectangle shows the whole picture. */
VL_API void vlPlayerSetCrop(vl_handle player, double left, double top, double width, double height);
/* entry 1269: progress notification interval (stored: positions are exact whenever they are read). */
VL_API void vlPlayerSetNotifyInterval(vl_handle player, int64_t interval_us);
/* entry 10: play a frame dump (any stream) backwards: the picture at play time t is the dump's
 * picture at duration - t. reverse 1 (the value callers pass); reserved is ignored. */
VL_API int vlPlayerBindReverseSource(vl_handle player, vl_handle stream, int reverse, int reserved);

/* No export ordinal: playback figures for the benchmark and the tests. */
typedef struct vl_playback_stats {
    int64_t shown;        /* pictures delivered while playing */
    int64_t dropped;      /* pictures skipped because they were late */
    int64_t max_drift_us; /* largest |picture time - sound clock| when a picture was shown */
    int sound_device;     /* 1 when sound goes to a device, 0 on the system clock */
} vl_playback_stats;
VL_API int vlPlayerPlaybackStats(vl_handle player, vl_playback_stats *stats);

/* ---- Probe / media information ------------------------------------------------------------- */

/* entry 545: an info object; kind -1 = probe / container, 5 = picture reader (or an info filled from
 * a player by entry 1119: both uses share one object kind). */
VL_API vl_handle vlInfoCreate(int kind);
/* entry 745: open a file. Callers that pass a third -1 lose nothing: it has no meaning. */
VL_API int vlInfoOpenFile(vl_handle info, const char *utf8Path);
/* entry 126: open on a stream (the info keeps its own reference). A trailing -1 of some callers has
 * no meaning. 0 for unreadable data, for media without sound or picture, or for absurd sizes. */
VL_API int vlInfoOpenStream(vl_handle info, vl_handle stream);
/* entry 1211: open a possibly packed (protected) file by path: the packed header is skipped. */
VL_API int vlInfoOpenProtected(vl_handle info, const char *utf8Path);
/* entry 1119: describe the media opened in a player. */
VL_API int vlInfoFillFromPlayer(vl_handle info, vl_handle player);
/* entry 439: select item n (multi-item pictures) or pass a protection key; stored. */
VL_API void vlInfoSelectItem(vl_handle info, int value);
/* entry 19: close the opened media (may be called from another thread to abort an open). */
VL_API void vlInfoClose(vl_handle info);
/* entry 381: release the info object (closes first). */
VL_API void vlInfoRelease(vl_handle info);
/* entry 789 / 939: has a picture (video, still or attached picture) / sound stream. */
VL_API int vlInfoHasVideo(vl_handle info);
VL_API int vlInfoHasAudio(vl_handle info);
/* No export ordinal: has a picture stream other than an attached picture (cover art). Decision: entry 789
 * keeps counting covers for the callers that show them; the media import decides "video or picture" by this
 * query, so that a song with a cover stays a song. */
VL_API int vlInfoHasOwnVideo(vl_handle info);
/* entry 754: end of the stream queries (result unused by callers). */
VL_API int vlInfoQueriesDone(vl_handle info);
/* entry 1208: duration (0 for a still picture, VL_TIME_UNKNOWN is never returned). */
VL_API int64_t vlInfoDuration(vl_handle info);
/* entry 127 / 260: picture size as shown, i.e. the stored size turned by the picture rotation below
 * (a phone clip stored 1920 x 1080 with a quarter turn is 1080 x 1920). Decision: callers size
 * thumbnails and library entries by it, and stills come out turned. */
VL_API int vlInfoWidth(vl_handle info);
VL_API int vlInfoHeight(vl_handle info);
/* entry 1225 / 547: display aspect ratio of the picture as shown, reduced (16, 9). */
VL_API int vlInfoAspectX(vl_handle info);
VL_API int vlInfoAspectY(vl_handle info);
/* entry 444 / 230: frame rate numerator / denominator. */
VL_API unsigned vlInfoFrameRateNum(vl_handle info);
VL_API unsigned vlInfoFrameRateDen(vl_handle info);
/* entry 227 / 245: codec names ("h264", "aac"); empty text when absent. */
VL_API const char *vlInfoVideoCodecName(vl_handle info);
VL_API const char *vlInfoAudioCodecName(vl_handle info);
/* entry 957 / 569: bit rates in bit/s (0 when unknown). */
VL_API int vlInfoVideoBitRate(vl_handle info);
VL_API int vlInfoAudioBitRate(vl_handle info);
/* entry 473 / 145: sample rate in Hz, channel count. */
VL_API int vlInfoSampleRate(vl_handle info);
VL_API int vlInfoChannels(vl_handle info);
/* No export ordinal: engine codec ids of the chosen streams (0 when absent or without an engine id). */
VL_API int vlInfoVideoCodecId(vl_handle info);
VL_API int vlInfoAudioCodecId(vl_handle info);
/* entry 214: the demuxer's format name; the frame dump written by conversion jobs is to answer "FRAMEDUMP". */
VL_API const char *vlInfoFormatName(vl_handle info);
/* entry 454: metadata value or null. "ffmpeg_format" = the demuxer's name list, "major_brand" (for
 * Matroska files the document type "matroska" / "webm"), tag keys of the container. The key
 * "cover_image" returns the cover entry of the embedded picture (a COVER handle owned by the info,
 * cast to the pointer type) or null. */
VL_API const char *vlInfoMetadata(vl_handle info, const char *key);
/* The cover entry of entry 454 "cover_image" with its proper type; 0 without a cover. */
VL_API vl_handle vlInfoCover(vl_handle info);
/* entry 677 / 1195: the cover's encoded bytes and their size. */
VL_API const void *vlCoverData(vl_handle cover);
VL_API int vlCoverSize(vl_handle cover);
/* entry 259: the media can seek. */
VL_API int vlInfoIsSeekable(vl_handle info);
/* entry 945 / 694: picture properties A = rotation in degrees clockwise (0, 90, 180, 270) and
 * B = mirror (1 = flipped left-right), read from the media's display matrix; still pictures of
 * entry 165 are turned by them. entry 683 / 200 set them (a cover inherits its media's values). */
VL_API int vlInfoPictureRotation(vl_handle info);
VL_API int vlInfoPictureMirror(vl_handle info);
VL_API void vlInfoSetPictureRotation(vl_handle info, int degrees);
VL_API void vlInfoSetPictureMirror(vl_handle info, int mirror);
/* entry 856 / 294 / 571 / 1191: chapters. */
VL_API int vlInfoChapterCount(vl_handle info);
VL_API int64_t vlInfoChapterStart(vl_handle info, int index);
VL_API int64_t vlInfoChapterDuration(vl_handle info, int index);
VL_API const char *vlInfoChapterTitle(vl_handle info, int index);
/* entry 265: the index entry (packet) after previous, or the first one when previous is 0; 0 at the
 * end. Each entry is released with entry 380. Attached pictures are not entries. */
VL_API vl_handle vlInfoNextEntry(vl_handle info, vl_handle previous);
/* entry 922 / 1146: presentation / decoding time of an entry (VL_TIME_UNKNOWN when not stamped). */
VL_API int64_t vlEntryStart(vl_handle entry);
VL_API int64_t vlEntryDecodeTime(vl_handle entry);
/* entry 970: length of an entry. */
VL_API uint32_t vlEntryDuration(vl_handle entry);
/* entry 380: release an entry. */
VL_API void vlEntryRelease(vl_handle entry);

/* ---- Thumbnails, stills and snapshots ------------------------------------------------------ */

/* entry 165: the picture shown at t (the last frame starting at or before t; the first frame when
 * t is before it). flags is 1 in every caller. width / height 0 = coded size. format 32 = raw 32-bit
 * rows bottom-up, 0 = encoded (PNG). Returns a PICTURE handle freed with vlInfoReleasePicture. */
VL_API vl_handle vlInfoStillPicture(vl_handle info, int64_t t_us, int flags, int width, int height, int format);
/* entry 56: free a picture from entry 165. */
VL_API void vlInfoReleasePicture(vl_handle info, vl_handle picture);
/* entry 4 / 75: width / height of a raw picture. */
VL_API int vlPictureWidth(vl_handle picture);
VL_API int vlPictureHeight(vl_handle picture);
/* entry 1203: the pixels (raw) or bytes (encoded). */
VL_API const void *vlPictureData(vl_handle picture);
/* entry 852: byte size of the picture data. */
VL_API int vlPictureSize(vl_handle picture);
/* entry 329: decode the (first) picture of an opened picture reader into VL_PIX_PAL8 (grey, palette
 * in plane 1) or VL_PIX_GBRAP (alpha in plane 3). The five zeros callers pass are reserved. */
VL_API vl_handle vlInfoDecodePicture(vl_handle info, int r1, int r2, int r3, int r4, int r5, int pixelFormat);

/* ---- Frames -------------------------------------------------------------------------------- */

/* entry 469: an empty frame. */
VL_API vl_handle vlFrameCreate(void);
/* entry 370: release a frame (returns 1 when a frame was released). */
VL_API int vlFrameRelease(vl_handle frame);
/* entry 45 / 825 / 690: picture size, pixel format, colour space code of a frame being built. */
VL_API void vlFrameSetSize(vl_handle frame, int width, int height);
VL_API void vlFrameSetPixelFormat(vl_handle frame, int pixelFormat);
VL_API void vlFrameSetColorSpace(vl_handle frame, int code);
/* entry 301: attach caller memory as a plane (read in place until the frame is pushed or released);
 * (frame, plane, null, 0) detaches. Plane 1 of VL_PIX_PAL8 is the 256-entry palette. */
VL_API void vlFrameAttachPlane(vl_handle frame, int plane, const void *data, int stride);
/* entry 441: time stamp. */
VL_API void vlFrameSetTime(vl_handle frame, int64_t t_us);
/* entry 845 / 803 / 729 / 490: sound format, rate, channels, channel mask. */
VL_API void vlFrameSetSampleFormat(vl_handle frame, int sampleFormat);
VL_API void vlFrameSetSampleRate(vl_handle frame, int rate_hz);
VL_API void vlFrameSetChannels(vl_handle frame, int channels);
VL_API void vlFrameSetChannelMask(vl_handle frame, int64_t mask);
/* entry 385: attach packed sound data of count sample frames (null, 0 = empty end marker). */
VL_API void vlFrameAttachSamples(vl_handle frame, const void *data, int count);
/* entry 317 / 405 / 1055: width, height, pixel format (-1 for sound frames). */
VL_API int vlFrameWidth(vl_handle frame);
VL_API int vlFrameHeight(vl_handle frame);
VL_API int vlFramePixelFormat(vl_handle frame);
/* entry 1251 / 425: plane data and bytes per line (sound: plane 0 = the packed samples). */
VL_API const void *vlFramePlaneData(vl_handle frame, int plane);
VL_API int vlFramePlaneStride(vl_handle frame, int plane);
/* entry 695 / 645: time stamp and duration. */
VL_API int64_t vlFrameTime(vl_handle frame);
VL_API int64_t vlFrameDuration(vl_handle frame);
/* entry 298 / 1260: sample rate and sample frames of a sound frame; no ordinal: its sample format
 * and channel count. */
VL_API int vlFrameSampleRate(vl_handle frame);
VL_API int vlFrameSampleCount(vl_handle frame);
VL_API int vlFrameSampleFormat(vl_handle frame);
VL_API int vlFrameChannels(vl_handle frame);

/* ---- Audio analysis ------------------------------------------------------------------------- */

/* entry 424: analysis block of count sample frames from offset (callers: (frame, 1, 1, 100, offset,
 * 256)). mix 1 = channels averaged (else channel 0); squared 1 = squared magnitudes (else
 * magnitudes); scale in percent. Values are unsigned 16-bit, v = min(65535, m * 65535 * scale / 100)
 * with m = s * s (or |s|) of the full-scale sample s, so a full-scale square wave gives 65535 and
 * silence 0. Fewer values when the frame ends early; 0 without sound or for an offset past the end.
 * Layout at the handle address: uint32 byte count of the values, then the values. */
VL_API vl_handle vlFrameAnalyse(vl_handle frame, int mix, int squared, int scalePercent, int offset, int count);
/* entry 558: level block of a whole sound buffer: uint32 byte count, then one unsigned 16-bit
 * magnitude (largest channel, full scale 65535) per sample frame. mode 1 (the one callers use). */
VL_API vl_handle vlFrameLevels(vl_handle frame, int mode);
/* entry 635: release a block from entry 424 or 558. */
VL_API void vlFrameReleaseBlock(vl_handle frame, vl_handle block);
/* entry 239: values in a block (analysis / level: all values; sound blocks: per channel). */
VL_API int vlBlockCount(vl_handle block);
/* entry 1183: byte offset from the block's address to its first value. Decision: an offset, since
 * one caller adds it to the block address; callers that want a pointer add it themselves. */
VL_API intptr_t vlBlockDataOffset(vl_handle block);
/* entry 722: channels of a block. */
VL_API int vlBlockChannels(vl_handle block);
/* entry 873: any sample louder than threshold (fraction of full scale). */
VL_API int vlFrameIsLoud(vl_handle frame, double threshold);


/* ==== Conversion jobs, parameter sets and the recorder ======================================== */
/*
 * A job converts one file (re-encoding, or stream copy for jobs made by vlJobCreateCopy) or writes
 * the frame dump, on its own worker thread. Polling, pausing and stopping may come from any thread
 * while it runs. The output is written under a temporary name and takes its own name when closed:
 * a finished job leaves the whole file, a stopped one the file up to the stop (properly closed), a
 * failed one nothing.
 *
 * Decisions where callers read entries differently:
 *   - progress: entry 938 is the work done and entry 332 the total (both µs of output time), so
 *     done x N / total is the share; readers that take them the other way round must swap them.
 *   - entry 147 takes (start, length); length 0 = to the end (the value callers pass as the end is
 *     the clip's play length).
 *   - entry 1168 answers 1 only when the job finished well; a job that stopped on request or failed
 *     answers 1 to entry 605 instead, and vlJobState tells which. Pollers end on either.
 *   - entry 840 / 1095 take a container name or any other text: a text that names no container
 *     leaves the choice to the output's extension. "framedump" asks for the frame dump.
 *   - entry 493 takes (encoded bytes, byte count) or (picture file path, kind): a second value below
 *     64 is a kind, since no picture file is that short.
 */
enum { VL_JOB_IDLE = 0, VL_JOB_OPENED, VL_JOB_RUNNING, VL_JOB_FINISHED, VL_JOB_STOPPED, VL_JOB_FAILED };

/* entry 664 / 354: a parameter set and its release. */
VL_API vl_handle vlParamsCreate(void);
VL_API void vlParamsRelease(vl_handle set);
/* entry 809 / 148: video / audio encoder by engine codec id; -1 = no such stream, 0 = container's own. */
VL_API void vlParamsSetVideoCodec(vl_handle set, int engineCodecId);
VL_API void vlParamsSetAudioCodec(vl_handle set, int engineCodecId);
/* entry 1189: encoder name for AAC ("aac"). */
VL_API void vlParamsSetAudioEncoderName(vl_handle set, const char *name);
/* entry 468 / 40: profile family, then profile (66 H.264 Baseline, 1 HEVC Main, -99 default). */
VL_API void vlParamsSetProfileFamily(vl_handle set, int value);
VL_API void vlParamsSetProfile(vl_handle set, int value);
/* entry 284: output picture size (0, 0 = the source's). entry 144: input picture size. */
VL_API void vlParamsSetSize(vl_handle set, int width, int height);
VL_API void vlParamsSetInputSize(vl_handle set, int width, int height);
/* entry 986: frame rate as num / den (or fps x 100, 100). */
VL_API void vlParamsSetFrameRate(vl_handle set, int num, int den);
/* entry 249 / 839: bit rates in bit/s. entry 117 / 246: qualities 1 (worst) .. 100 (best), used
 * instead of the bit rate (video: constant quality of the codec). */
VL_API void vlParamsSetVideoBitRate(vl_handle set, int bitsPerSecond);
VL_API void vlParamsSetVideoQuality(vl_handle set, int quality);
VL_API void vlParamsSetAudioBitRate(vl_handle set, int bitsPerSecond);
VL_API void vlParamsSetAudioQuality(vl_handle set, int quality);
/* entry 25 / 807: sample rate (44100 when <= 0) and channels (2 when <= 0). */
VL_API void vlParamsSetSampleRate(vl_handle set, int hz);
VL_API void vlParamsSetChannels(vl_handle set, int channels);
/* entry 1253 / 575 / 175 / 1103: options without an effect here (kept). */
VL_API void vlParamsSetFormatOption(vl_handle set, int value);
VL_API void vlParamsSetFormatOption2(vl_handle set, int value);
VL_API void vlParamsSetAudioOption(vl_handle set, int value);
VL_API void vlParamsSetAudioValue(vl_handle set, int64_t value);
/* Composition items: entry 591 / 362 counts, 513 + 808 a video item, 160 + 539 an audio item. */
VL_API void vlParamsSetVideoCount(vl_handle set, int count);
VL_API void vlParamsSetAudioCount(vl_handle set, int count);
VL_API void vlParamsBeginVideoItem(vl_handle set, int index);
VL_API void vlParamsSetVideoItem(vl_handle set, vl_handle object);
VL_API void vlParamsBeginAudioItem(vl_handle set, int index);
VL_API void vlParamsSetAudioItem(vl_handle set, vl_handle object);
/* Picture: entry 629 rotation (multiples of 90), 452 flip left-right, 349 crop rectangle of the
 * source as fractions, 1044 (switch, ARGB) fit into the output size on that background. */
VL_API void vlParamsSetRotation(vl_handle set, int degrees);
VL_API void vlParamsSetFlip(vl_handle set, int flip);
VL_API void vlParamsSetRect(vl_handle set, double x, double y, double w, double h);
VL_API void vlParamsSetBackground(vl_handle set, int on, uint32_t argb);
/* Levels (set or job): entry 797 volume %, 58 / 835 speed % (25..400; picture and sound), 769 third
 * level, 1037 end of levels, 157 / 321 / 1086 / 1056 / 133 level ints, 1090 the audio point arrays
 * (8-byte values, kept). */
VL_API void vlParamsSetVolume(vl_handle setOrJob, int percent);
VL_API void vlParamsSetSpeed(vl_handle set, int percent);
VL_API void vlParamsSetSpeedValue(vl_handle setOrJob, int percent);
VL_API void vlParamsSetThirdLevel(vl_handle setOrJob, int percent);
VL_API void vlParamsSetLevelsDone(vl_handle set, int value);
VL_API void vlParamsSetLevel1(vl_handle set, int value);
VL_API void vlParamsSetLevel2(vl_handle set, int value);
VL_API void vlParamsSetLevel3(vl_handle set, int value);
VL_API void vlParamsSetLevel4(vl_handle set, int value);
VL_API void vlParamsSetLevel5(vl_handle set, int value);
VL_API void vlParamsSetAudioPoints(vl_handle setOrJob, const void *first, const void *second, int count);
/* Source block (849, 586, 84, 367, 210) and text block (953, 1106, 874, 584, style ints 1064, 1259,
 * 243, 80, 431, 553, 1200, 1201, 326, 22): values whose meaning the callers keep; stored. */
VL_API void vlParamsSetSourceValue1(vl_handle set, int value);
VL_API void vlParamsSetSourceValue2(vl_handle set, int value);
VL_API void vlParamsSetSourceLast(vl_handle set, int value);
VL_API void vlParamsSetSourceCurrent(vl_handle set, int value);
VL_API void vlParamsSetSourcePath(vl_handle set, const char *path);
VL_API void vlParamsSetTextValue1(vl_handle set, int value);
VL_API void vlParamsSetTextValues23(vl_handle set, int a, int b);
VL_API void vlParamsSetTextValue4(vl_handle set, int64_t value);
VL_API void vlParamsSetTextFamily(vl_handle set, const char *family);
VL_API void vlParamsSetTextStyle1(vl_handle set, int value);
VL_API void vlParamsSetTextStyle5(vl_handle set, int value);
VL_API void vlParamsSetTextStyle6(vl_handle set, int value);
VL_API void vlParamsSetTextStyle7(vl_handle set, int value);
VL_API void vlParamsSetTextStyle8(vl_handle set, int value);
VL_API void vlParamsSetTextStyle9(vl_handle set, int value);
VL_API void vlParamsSetTextStyle10(vl_handle set, int value);
VL_API void vlParamsSetTextStyle11(vl_handle set, int value);
VL_API void vlParamsSetTextStyle12(vl_handle set, double value);
VL_API void vlParamsSetTextStyle13(vl_handle set, double value);
/* Text watermark: 27 text, 336 alpha, 387 scale, 618 position (fractions), 1089 font family, 137
 * size, 877 colour; 50 / 634 / 426 / 1240 / 1008 / 1233 / 1039 / 798 / 142 through
 * vlParamsSetMarkValue(set, entry, value) and vlParamsSetMarkWeight. */
VL_API void vlParamsSetMarkText(vl_handle set, const char *utf8);
VL_API void vlParamsSetMarkAlpha(vl_handle set, int alpha);
VL_API void vlParamsSetMarkScale(vl_handle set, int sx, int sy);
VL_API void vlParamsSetMarkPosition(vl_handle set, double x, double y);
VL_API void vlParamsSetMarkFlag(vl_handle set, int value);
VL_API void vlParamsSetMarkFont(vl_handle set, const char *family);
VL_API void vlParamsSetMarkFontSize(vl_handle set, int size);
VL_API void vlParamsSetMarkColor(vl_handle set, uint32_t argb);
VL_API void vlParamsSetMarkValue(vl_handle set, int entry, double value);
VL_API void vlParamsSetMarkWeight(vl_handle set, double weight);
/* Image watermark: 143 path, 221 switch, 178 angle, 238 alpha, 73 scale, 912 position. */
VL_API void vlParamsSetImagePath(vl_handle set, const char *utf8Path);
VL_API void vlParamsSetImageOn(vl_handle set, int on);
VL_API void vlParamsSetImageAngle(vl_handle set, int angle);
VL_API void vlParamsSetImageAlpha(vl_handle set, int alpha);
VL_API void vlParamsSetImageScale(vl_handle set, int sx, int sy);
VL_API void vlParamsSetImagePosition(vl_handle set, double x, double y);
/* entry 708 (set or job): a tag; value is UTF-8 text, or the IMG handle under "cover_image" (the
 * cover becomes an attached picture where the container keeps one). Empty texts are ignored. */
VL_API void vlParamsSetTag(vl_handle setOrJob, const char *key, const void *value);
/* entry 1014: a chapter (start, length in µs, title); a set with chapters replaces the source's. */
VL_API void vlParamsAddChapter(vl_handle set, int64_t start, int64_t length, const char *utf8Title);
/* Recorder: entry 471 mask picture (encoded image stream; its opaque pixels cover the camera picture),
 * 216 mask value, 826 mix the microphone, 1261 the microphone source. */
VL_API void vlParamsSetCameraMask(vl_handle set, vl_handle imageStream);
VL_API void vlParamsSetCameraMaskValue(vl_handle set, double value);
VL_API void vlParamsSetMixMicrophone(vl_handle set, int on);
VL_API void vlParamsSetMicrophoneSource(vl_handle set, vl_handle source);
/* entry 493 / 658: image object for "cover_image" (see the decision above) and its release. */
VL_API vl_handle vlImageCreate(const void *data, int64_t lengthOrKind);
VL_API void vlImageRelease(vl_handle image);

/* entry 197 (-1): a conversion job. entry 698: a stream-copy job (no re-encoding). */
VL_API vl_handle vlJobCreate(int reserved);
VL_API vl_handle vlJobCreateCopy(void);
/* entry 840: open a one-file conversion (input path, output path, container name or other text, set).
 * entry 1095: the same for a possibly packed (protected) input. entry 544: a stream into the frame
 * dump (format name "framedump"). 1 = opened (the source opens and the output can be created). */
VL_API int vlJobOpenFile(vl_handle job, const char *input, const char *output, const char *formatName, vl_handle set);
VL_API int vlJobOpenProtected(vl_handle job, const char *input, const char *output, const char *formatName,
                              vl_handle set);
VL_API int vlJobOpenFrameDump(vl_handle job, vl_handle stream, const char *output, const char *formatName,
                              vl_handle set);
/* entry 881: the composition export (video source, audio source, 0, output, extra text, set). */
VL_API int vlJobOpenComposition(vl_handle job, vl_handle videoSource, vl_handle audioSource, int reserved,
                                const char *output, const char *extra, vl_handle set);
/* entry 1083: render hook of an export (fn, 0). */
VL_API void vlJobSetRenderHook(vl_handle job, void *fn, void *reserved);
/* entry 147: range (start, length) in µs; (0, 0) = all. */
VL_API void vlJobSetRange(vl_handle job, int64_t start, int64_t length);
/* entry 1101: start, or continue after a pause; 1 = running. entry 657: pause. entry 721: stop
 * (1 = the job exists). */
VL_API int vlJobStart(vl_handle job);
VL_API void vlJobPause(vl_handle job);
VL_API int vlJobStop(vl_handle job);
/* entry 1168: 1 = finished well. entry 1113: 1 = paused. entry 605: 1 = ended by a stop or a failure.
 * No ordinal: the state (VL_JOB_*). */
VL_API int vlJobIsFinished(vl_handle job);
VL_API int vlJobIsPaused(vl_handle job);
VL_API int vlJobStopReached(vl_handle job);
VL_API int vlJobState(vl_handle job);
/* No ordinal: the errno with which creating or writing the output failed (ENOSPC, EFBIG, EACCES, ...); 0 when no
 * write failed (a job that failed for another reason, or none). */
VL_API int vlJobWriteError(vl_handle job);
/* No ordinal: after the job ended, the file it placed at the output (a finished job, or a stopped one that had
 * written media): 1 with where it lies now (its folder may have been renamed or moved meanwhile), cut to size bytes,
 * and its device and inode; 0 when it placed none. Any output pointer may be null. */
VL_API int vlJobPlacedFile(vl_handle job, char *path, int size, uint64_t *device, uint64_t *inode);
/* entry 332: progress total; entry 938: progress done (see the decision above). */
VL_API uint64_t vlJobProgressTotal(vl_handle job);
VL_API uint64_t vlJobProgressDone(vl_handle job);
/* entry 942: end (waits for the worker; a job still running is stopped first). entry 1193: release. */
VL_API void vlJobEnd(vl_handle job);
VL_API void vlJobRelease(vl_handle job);
/* entry 487 / 572 / 999: merger and packet slots that no caller uses (0 / nothing). */
VL_API vl_handle vlMergerCreate(int reserved);
VL_API void vlMergerRelease(vl_handle merger);
VL_API vl_handle vlPacketCreate(void);


/* The recorder. Pictures (packed 32-bit VL_PIX_RGB32 frames, copied before return) come from the GUI
 * thread and a camera, sound blocks from capture threads, all at once; one encoder thread writes them.
 * Pictures and sound are placed by the engine's clock at arrival, counted from the first media and
 * minus the accumulated pause. A picture stamped (entry 441) with a time on that same clock (entry
 * 1152 read when it was taken) is placed at its stamp, no later than its arrival: the time spent
 * drawing on and pushing it does not move it into a later slot. Sound stamps (entry 441) are on the
 * pushers' own clock, counted from their own start and not paused: a stamped block is placed by its
 * stamp carried over to the recording's clock by the smallest lag between stamp and arrival seen in
 * the recording (sound pushers must share one clock); an unstamped one at its arrival. Sound is kept
 * continuous and within 40 ms of its place. Containers readable when cut off (fragmented MP4 / MOV,
 * Matroska, WebM, MPEG-TS, FLV, raw MP3 / AAC) are written straight into the stream and flushed every
 * second; other containers are written to a Matroska working file in the work folder (flushed every
 * second, so a killed recording is recoverable from it) and remuxed into the stream on close. Pushes
 * after stop, from any thread, are ignored. Microphone mixing (826 (1) + 1261): the sound the
 * microphone SOURCE was fed (entry 1092, stamped on the pushers' clock less the pause) is added to the
 * recorded sound sample by sample, at the times the continuous run of pushed sound fills, gaps filled
 * with silence included. */
/* entry 997 (-1): create; entry 1140: destroy (stops and closes first). */
VL_API vl_handle vlRecorderCreate(int reserved);
VL_API void vlRecorderDestroy(vl_handle recorder);
/* entry 262: option before each open (kept). entry 578: helper object released with entry 15. */
VL_API void vlRecorderSetOption(vl_handle recorder, int value);
VL_API vl_handle vlRecorderHelperCreate(void);
/* entry 450: open onto a writable stream (a file or the packed container's payload view) with a
 * container name and a set; the recorder keeps its own references. 1 = open. */
VL_API int vlRecorderOpen(vl_handle recorder, vl_handle stream, const char *formatName, vl_handle set);
/* entry 650: 1 while open and taking media (also while paused). */
VL_API int vlRecorderIsRunning(vl_handle recorder);
/* entry 1268: a screen picture; entry 1237 (recorder, frame, 1, 0): a camera picture (the mask of
 * entry 471 covers its corners); entry 269: a sound block (any engine sample format). */
VL_API void vlRecorderPushPicture(vl_handle recorder, vl_handle frame);
VL_API void vlRecorderPushCamera(vl_handle recorder, vl_handle frame, int a, int b);
VL_API void vlRecorderPushSound(vl_handle recorder, vl_handle frame);
/* entry 934: pause (pushes are dropped). entry 720: resume and return the accumulated pause (µs). */
VL_API void vlRecorderPause(vl_handle recorder);
VL_API int64_t vlRecorderResume(vl_handle recorder);
/* entry 1152: recorded time in µs, 0 until the first media arrived. */
VL_API uint64_t vlRecorderRecordedTime(vl_handle recorder);
/* entry 1062 (recorder, 1): the latest sound block as planar unsigned 16-bit samples (offset binary,
 * 32768 = silence): vlBlockDataOffset (1183) bytes from the block address, vlBlockChannels (722)
 * channels of vlBlockCount (239) samples each. Null before any sound. Given back with entry 792. */
VL_API vl_handle vlRecorderTakeSoundBlock(vl_handle recorder, int mode);
VL_API void vlRecorderReturnSoundBlock(vl_handle recorder, vl_handle block);
/* entry 49: stop (no more media; the encoders are drained). entry 5: close (the file is finished). */
VL_API void vlRecorderStop(vl_handle recorder);
VL_API void vlRecorderClose(vl_handle recorder);
/* No ordinal: pictures encoded and pictures dropped (too close together or encoder behind) in the
 * recording opened last (kept after it is closed, counted from 0 by each open). */
VL_API int64_t vlRecorderFramesWritten(vl_handle recorder);
VL_API int64_t vlRecorderFramesDropped(vl_handle recorder);

/* ==== end of conversion jobs, parameter sets and the recorder ================================= */
/* ==== Composition (preview / export composition, nodes, sources, render hooks, text, mix) ====== */
/*
 * A composition is a player made by vlPlayerCreate with a composition mode (-10241 timeline
 * preview, -10433 split preview, 0x405 video composition, 0x1002 audio composition, 65 sequence,
 * 5127 element animation). It owns numbered video and audio nodes (vlCompSetVideoNodeCount /
 * vlCompVideoNode ...), hung into a tree. Per output frame the tree is drawn depth first: a node's
 * own picture, then the nodes hung under it, clips (entry 802 / 1265) before tracks and presets
 * (entry 486 / 396), each group in the order it was hung. Nodes that were never hung are roots,
 * drawn in index order; hidden nodes and their subtrees are skipped.
 *
 * Addressing (decision): every node property function accepts either a node handle (the node
 * itself) or the composition handle (the node last selected with vlCompSelectVideoNode /
 * vlCompSelectAudioNode). Both forms are used by callers.
 *
 * Canvas: the size of the linked background video source (entry 462), else vlCompSetCanvas, else
 * 640 x 360. Sound: rate and channels of the linked audio source, else 48 000 Hz stereo; the mix is
 * packed float. Pictures are composed premultiplied in 8-bit B, G, R, A. Media files (sources,
 * image files, masks, a single opened file) are turned upright by their display matrix as the player
 * turns them: sizes, crops and the canvas of a single file are those of the picture as shown.
 *
 * Threads: edits come from any thread; rendering runs on the caller's thread (the player's render
 * thread, a job's thread, or a test). Callbacks (data requests, the render hook) are called with no
 * engine lock held, so they may call back into the engine on any object.
 */

/* Render hook of entries 442 / 1083: (user, overlay node, reserved 0, target frame) -> 1 drawn, 0 not. */
typedef int (*vl_render_hook)(void *user, vl_handle node, void *reserved, vl_handle frame);
/* Data request of a frame source (entry 99): (user, a, b) -> 2 (any result is accepted). Decision for
 * the two readings: frames are wanted from a on, up to b (the source's length when it lies beyond a,
 * else a + 2 s). Callers that take (user, time) read a and never see b. */
typedef int (*vl_data_request)(void *user, int64_t a_us, int64_t b_us);

/* Source kinds of entry 865. */
enum { VL_SOURCE_VIDEO = 1, VL_SOURCE_AUDIO = 2, VL_SOURCE_SUBTITLE = 8 };
/* Player modes that make compositions. */
enum {
    VL_PLAYER_TIMELINE_PREVIEW = -10241, VL_PLAYER_SPLIT_PREVIEW = -10433, VL_PLAYER_VIDEO_COMPOSITION = 0x405,
    VL_PLAYER_AUDIO_COMPOSITION = 0x1002, VL_PLAYER_SEQUENCE = 65, VL_PLAYER_ELEMENT_ANIMATION = 5127
};
/* Blend modes of entry 753 (other values blend normally). */
enum { VL_BLEND_NORMAL = 0, VL_BLEND_ADD = 1, VL_BLEND_MULTIPLY = 2, VL_BLEND_SCREEN = 3, VL_BLEND_OVERLAY = 4,
       VL_BLEND_DARKEN = 5, VL_BLEND_LIGHTEN = 6, VL_BLEND_DIFFERENCE = 7 };
/* Alignment of entry 1137: bit 0/1 = horizontal left / right (neither = centre), bit 2/3 = top /
 * bottom (neither = centre); 0 = free placement with vlNodeSetPosition. */
enum { VL_ALIGN_LEFT = 1, VL_ALIGN_RIGHT = 2, VL_ALIGN_TOP = 4, VL_ALIGN_BOTTOM = 8 };

/* -- structure -- */
/* entry 1138 / 1111: number of video / audio nodes (growing appends fresh nodes; shrinking drops the
 * nodes detached last, then the last ones; 0 removes all). */
VL_API void vlCompSetVideoNodeCount(vl_handle comp, int count);
VL_API void vlCompSetAudioNodeCount(vl_handle comp, int count);
/* entry 632 / 1162: the node at an index, 0 when out of range. */
VL_API vl_handle vlCompVideoNode(vl_handle comp, int index);
VL_API vl_handle vlCompAudioNode(vl_handle comp, int index);
/* entry 782: prepare an audio track before entry 1162 (the node is made when missing). */
VL_API void vlCompPrepareAudioTrack(vl_handle comp, int index);
/* entry 486 / 396: hang a video / audio node under a parent (track or preset); parent 0 detaches. */
VL_API int vlCompHangVideoNode(vl_handle comp, vl_handle node, vl_handle parent);
VL_API int vlCompHangAudioNode(vl_handle comp, vl_handle node, vl_handle parent);
/* entry 802: hang a clip's video node under its track. When both are clips of one parent (a
 * transition pair) it orders them instead: left is drawn before right. entry 1265: the audio form. */
VL_API int vlCompHangVideoClip(vl_handle comp, vl_handle node, vl_handle parent);
VL_API int vlCompHangAudioClip(vl_handle comp, vl_handle node, vl_handle parent);
/* entry 1131 / 1020: select the video / audio node that composition-addressed calls act on. */
VL_API void vlCompSelectVideoNode(vl_handle comp, vl_handle node);
VL_API void vlCompSelectAudioNode(vl_handle comp, vl_handle node);
/* entry 707 / 428: bind a user pointer to the (selected) video node; read it back. Binding waits for a render hook
 * call of that node in progress (on a render thread): once 0 is bound, the old pointer is no longer used. */
VL_API void vlNodeBindUser(vl_handle nodeOrComp, void *user);
VL_API void *vlNodeUser(vl_handle node);
/* entry 1205 / 96: begin / end an edit batch. While a batch is open on another thread, rendering
 * waits for its end, so the queued edits show together. */
VL_API void vlCompBeginEdit(vl_handle comp);
VL_API void vlCompEndEdit(vl_handle comp);
/* entry 442: the render hook, called once per overlay node (a video node with a bound pointer) per
 * frame, before that node is drawn; values set inside the call apply to that frame. */
VL_API void vlCompSetRenderHook(vl_handle comp, vl_render_hook fn, void *user);
/* entry 1218: link the background picture and silence sources (either may be 0). */
VL_API int vlCompLinkSources(vl_handle comp, vl_handle video, vl_handle audio, int r1, int r2, int r3, int r4, int r5);
/* entry 843: frame rate of the output. entry 940 / 237 / 1163 / 470 / 248: set-up values, stored.
 * entry 189 (decision): 1 draws the compositions attached to this one's nodes (entry 573) as overlays: they start
 * from a clear canvas, so where they draw nothing (a transparent background) this composition shows through;
 * otherwise (0, the default) they are opaque like any picture. entry 787: a flag (stored); decision for its two
 * uses: it returns the composition's video output, which is the composition itself, without adding a reference
 * (the caller that keeps it retains it with entry 32). entry 31: redraw: a paused composition delivers its picture again. */
VL_API void vlCompSetFrameRate(vl_handle comp, int num, int den);
VL_API void vlCompSetFrameRateFlag(vl_handle comp, int flag);
VL_API void vlCompSetPadDropFlag(vl_handle comp, int flag);
VL_API void vlCompSetup(vl_handle comp, int value);
VL_API void vlCompSetOutputSwitch(vl_handle comp, int value);
VL_API void vlCompSetOverlayOption(vl_handle comp, int value);
VL_API void vlCompSetQualityChange(vl_handle comp, int value);
VL_API vl_handle vlCompSetFlags(vl_handle comp, int flags);
VL_API void vlCompRedraw(vl_handle comp);
/* No ordinal: where a paused composition decodes the picture of a seek or a redraw. 0 (the default): on the caller's
 * thread, before the call returns. 1: the call draws and delivers the picture only when every clip's picture is
 * already decoded; otherwise it returns at once and the composition's render thread decodes them (the latest time
 * asked for only), then calls ready(user) on that thread: a redraw from the caller's thread then delivers the
 * picture. The shown time (vlPlayerShownTime) is that of the picture asked for. A window's thread that asks for
 * pictures so never waits for a decode, and the render hook still runs on it. */
typedef void (*vl_still_ready)(void *user);
VL_API void vlCompSetStillsInBackground(vl_handle comp, int on, vl_still_ready ready, void *user);
/* No ordinal: canvas size when no background source is linked; sound format of the mix. */
VL_API void vlCompSetCanvas(vl_handle comp, int width, int height);
VL_API void vlCompSetSoundFormat(vl_handle comp, int rate, int channels);
/* No ordinal: the composition driven on its own. The picture at t as a new FRAME (VL_PIX_RGB32,
 * canvas size, straight alpha, top-down rows); the sound of count sample frames from t as a new
 * FRAME of packed float samples. The player of the preview calls the same functions. */
VL_API vl_handle vlCompRenderFrame(vl_handle comp, int64_t t_us);
VL_API vl_handle vlCompRenderSound(vl_handle comp, int64_t t_us, int count);
/* No ordinal: the picture at t written into the caller's rows (B, G, R, A, straight alpha) of the
 * canvas size given; 0 when the size is not the canvas size. Allocates nothing once warm. Drawn as
 * playback draws its frames (sources converted with the fast paths). */
VL_API int vlCompRenderInto(vl_handle comp, int64_t t_us, void *bgra, int stride, int width, int height);
/* No ordinal: length of the composition (end of the last timeline window). */
VL_API int64_t vlCompDuration(vl_handle comp);

/* -- video node: sources and time -- */
/* entry 16 / 341: timeline window (both take the same values; the later call wins). A node shows
 * nothing outside [start, start + length); length <= 0 = open-ended. */
VL_API void vlNodeSetWindow(vl_handle nodeOrComp, int64_t start, int64_t length);
VL_API void vlNodeSetSecondWindow(vl_handle nodeOrComp, int64_t start, int64_t length);
/* entry 453: source window: the source time starts at start; length > 0 with loop (entry 786 = 2)
 * wraps the source time inside it; 0 = to the end. */
VL_API void vlNodeSetSourceWindow(vl_handle nodeOrComp, int64_t start, int64_t length);
/* entry 786: 2 = loop the source window (or the whole source when its length is 0). */
VL_API void vlNodeSetLoop(vl_handle nodeOrComp, int mode, int reserved);
/* entry 1005: speed map: from times[i] (timeline time inside the window) on, the source runs at
 * nums[i] / scale. (0, 0, 0, 0) clears. At most 256 segments. */
VL_API void vlNodeSetSpeedMap(vl_handle nodeOrComp, const int64_t *times, const int32_t *nums, int scale, int count);
/* entry 565 / 520: picture / sound source (a stream or media-info handle; the node keeps its own
 * reference); 0 clears. entry 520 also takes a UTF-8 path (vlNodeSetSoundFile). */
VL_API int vlNodeSetSource(vl_handle nodeOrComp, vl_handle stream);
/* entry 885: picture from an image (or any media) file; null clears. */
VL_API int vlNodeSetImageFile(vl_handle nodeOrComp, const char *utf8Path);
/* entry 10: the frame dump as source, played backwards: source time s shows the dump's picture at
 * its duration - s. (entry 394 is the sound form, vlAudioSetReverseSource.) */
VL_API int vlNodeSetReverseSource(vl_handle nodeOrComp, vl_handle stream, int one, int zero);
/* entry 573 / 1054: a sequence or composition drawn / mixed as this node's source. */
VL_API int vlNodeSetComposition(vl_handle nodeOrComp, vl_handle comp);
/* entry 348: picture from a frame source. */
VL_API int vlNodeSetFrameSource(vl_handle nodeOrComp, vl_handle source);
/* entry 119: hide (1) or show (0) the node: hidden nodes are skipped (no render hook either).
 * entry 1129: the first hide flag, stored only. Decision: one caller sends (object, 1) right after
 * every source it opens, so this flag cannot hide without hiding every new clip; the caller that
 * hides always sends entry 119 with the same value next to it. entry 403 mutes an audio node. */
VL_API void vlNodeSetHidden(vl_handle nodeOrComp, int hidden);
VL_API void vlNodeSetHideFlag(vl_handle nodeOrComp, int flag);
/* entry 763: transition lengths at the start and end edges (stored). */
VL_API void vlNodeSetEdges(vl_handle nodeOrComp, int64_t startEdge, int64_t endEdge);
/* entry 1185: largest size of the node's picture (pictures are fitted inside it before sizing). */
VL_API void vlNodeSetMaxSize(vl_handle nodeOrComp, int width, int height);

/* -- video node: geometry -- */
/* entry 164: crop rectangle as fractions of the source picture (0, 0, 0, 0 = none). */
VL_API void vlNodeSetCrop(vl_handle nodeOrComp, double l, double t, double w, double h);
/* entry 728: size as fractions of the canvas (0, 0 = the canvas, picture fitted keeping aspect). */
VL_API void vlNodeSetSize(vl_handle nodeOrComp, double w, double h);
/* entry 313: extra scale in percent (100, 100 = none). */
VL_API void vlNodeSetScale(vl_handle nodeOrComp, int sx, int sy);
/* entry 815: top-left corner as fractions of the canvas (used when no alignment is set). */
VL_API void vlNodeSetPosition(vl_handle nodeOrComp, double x, double y);
/* entry 1137 / 612 / 1130: alignment (VL_ALIGN_*), horizontal and vertical margins (fractions). */
VL_API void vlNodeSetAlign(vl_handle nodeOrComp, int align);
VL_API void vlNodeSetMarginH(vl_handle nodeOrComp, double m);
VL_API void vlNodeSetMarginV(vl_handle nodeOrComp, double m);
/* entry 156: rotation in degrees clockwise about the picture centre. entry 1242: 1 left-right,
 * 2 top-bottom, 3 both. */
VL_API void vlNodeSetRotation(vl_handle nodeOrComp, double degrees);
VL_API void vlNodeSetMirror(vl_handle nodeOrComp, int mirror);
/* entry 93: opacity 0..255. entry 753: blend mode (VL_BLEND_*). */
VL_API void vlNodeSetOpacity(vl_handle nodeOrComp, int alpha);
VL_API void vlNodeSetBlendMode(vl_handle nodeOrComp, int mode);
/* entry 1181: mask picture file (its grey level = opacity), null clears (the "second picture path"
 * of one caller is this same slot: a picture that cuts the node); entry 1197: mask max size,
 * entry 34 "mask_small": decision: 1 lays the mask on the whole canvas, where it cuts the placed (sized,
 * turned) picture, as a split-screen cell's mask cuts media larger than the cell; 0 stretches it over the
 * node's own picture. entry 256 "append": a switch (stored). entry 327: the same second picture
 * given as a stream / media-info handle (the node keeps its reference); the later of 1181 and 327
 * fills the slot; 0 clears it when it holds such a picture. */
VL_API int vlNodeSetMaskFile(vl_handle nodeOrComp, const char *utf8Path);
VL_API void vlNodeSetMaskMaxSize(vl_handle nodeOrComp, int w, int h);
VL_API void vlNodeSetMaskSmall(vl_handle nodeOrComp, int flag);
VL_API void vlNodeSetAppend(vl_handle nodeOrComp, int flag);
VL_API void vlNodeSetSecondPicture(vl_handle nodeOrComp, vl_handle info);

/* -- video node: colour -- */
/* Decision: a brightness level or colour-balance offset of VL_INVERT_MARKER (the area tools'
 * "inverted" value of their Y, U and V fields) mirrors that channel instead of adding to it: Y becomes
 * 255 - Y, U and V change sign; any other value ends the inversion of that channel. */
enum { VL_INVERT_MARKER = 0x7fffffff };
/* entry 1223: brightness level -255..255 added. entry 224: contrast -255..255 (0 = none).
 * entry 255: saturation -255..255 (0 none, -255 grey). entry 563: hue turn in degrees.
 * entry 733: brightness factor in percent (100 none). */
VL_API void vlNodeSetBrightness(vl_handle nodeOrComp, int level);
VL_API void vlNodeSetContrast(vl_handle nodeOrComp, int level);
VL_API void vlNodeSetSaturation(vl_handle nodeOrComp, int level);
VL_API void vlNodeSetHue(vl_handle nodeOrComp, int degrees);
VL_API void vlNodeSetBrightnessFactor(vl_handle nodeOrComp, int percent);
/* entry 1073: colour balance: offsets added to U and V (-128..127). */
VL_API void vlNodeSetColorBalance(vl_handle nodeOrComp, int u, int v);
/* entry 123: chroma key: mode 0 off, 1 auto (key = the top-left pixel), 2 manual, 3 / 4 the same
 * keeping the picture's own alpha; key 0xRRGGBB; threshold 0..255 = distance keyed out fully;
 * range = further distance over which the alpha ramps up. */
VL_API void vlNodeSetChromaKey(vl_handle nodeOrComp, int mode, uint32_t key, int threshold, int range);
/* entry 731: Gaussian blur variance (pixels^2). entry 755: sharpen (> 0) or smooth (< 0) amount.
 * entry 747: edge-keeping denoise radius and strength. */
VL_API void vlNodeSetBlur(vl_handle nodeOrComp, double variance);
VL_API void vlNodeSetSharpen(vl_handle nodeOrComp, double amount);
VL_API void vlNodeSetDenoise(vl_handle nodeOrComp, int radius, int strength);
/* entry 205: tint 0xAARRGGBB laid over the node's picture (0 = none). entry 292: border width in
 * pixels of the canvas (white). */
VL_API void vlNodeSetTint(vl_handle nodeOrComp, uint32_t argb);
VL_API void vlNodeSetBorder(vl_handle nodeOrComp, int width);

/* -- area tools (filter items): a video node whose stages rework the picture drawn below it -- */
/* entry 464: begin an update (the node becomes a filter item). entry 1174: select stage 1..3; while a
 * stage is selected, entry 164 (vlNodeSetCrop) sets that stage's rectangle (canvas fractions). On a
 * filter item, 731 / 755 set stage 1 (blur, sharpen), and 1223 / 255 / 224 / 563 / 1073 stage 3. */
VL_API void vlFilterBeginUpdate(vl_handle nodeOrComp, int one);
VL_API void vlFilterSelectStage(vl_handle nodeOrComp, int stage);
/* entry 749: mosaic block size of stage 2 as a fraction of the canvas width (0..1), so that preview
 * and export at other sizes look alike; a block below 2 pixels is off. */
VL_API void vlFilterSetMosaic(vl_handle nodeOrComp, double size);
/* entry 859: effect picture of stage 3 (Tintvane image data or encoded bytes), laid over the area. */
VL_API void vlFilterSetEffect(vl_handle nodeOrComp, const char *name, const void *data, int size);
/* entry 208 / 204: magnifier: stage 3's area shown at sW x sH percent about its centre, moved by
 * (ox, oy) canvas fractions; (100, 100) = off. Decision: below 100 % the area is shown smaller. */
VL_API void vlFilterSetMagnifierOffset(vl_handle nodeOrComp, double ox, double oy);
VL_API void vlFilterSetMagnification(vl_handle nodeOrComp, int sw, int sh);

/* -- text nodes -- */
/* entry 1142: UTF-8 text (may carry SubStation-Alpha override tags {\...}); null or "" = no text. */
VL_API void vlTextSetText(vl_handle nodeOrComp, const char *utf8, const char *reserved);
/* entry 954: text type (34 plain, 35 / 36 / 1 styled by override tags; all honour the tags).
 * Decision: every text is laid out in its script frame (vlTextSetScriptSize) scaled to the canvas,
 * see there for the units. A text of type 1 is a generated effect script: the places in its tags are
 * script pixels too. Every line
 * ended by a raw line feed (0x0A) is an event of its own over the whole display time; a line whose
 * first block starts with \sts(s,l) is an event from s to s + l ms after the effect start (entry
 * 1273) and its other times count from s; \sts itself is removed. A line without \pos or \move
 * sits at the node's position. ASCII characters written in their three-byte form (E0 80..81 xx, the
 * effect engine's encoding) pass through to libass, which draws them as the characters they stand
 * for: an encoded brace or backslash is plain text and an encoded line feed breaks the line. */
VL_API void vlTextSetType(vl_handle nodeOrComp, int type);
/* (no ordinal) The script frame of the text in script pixels; 384 x 288 until set. A side of 0 draws
 * nothing. Decision: every text, plain (34 / 35 / 36) or script (1), is laid out in this frame scaled
 * to the canvas (its height to the canvas height; the glyphs keep their shape, places stretch with the
 * width). The font size (entry 154), the letter spacing (entry 1030) and the sizes in override tags
 * (\fs, \fsp, \pos ...) are script pixels, so a size-S text at 100 % has a line about S / 288 of the
 * canvas height with the default frame, on any canvas. The scale percents (entry 535, and \fscx /
 * \fscy) are plain percents: a caller that multiplies the frame by a factor multiplies the percents
 * (or a script's scale tags) by it as well and draws the same text. Outline, shadow offset, blur and
 * line spacing stay canvas pixels; the position of a text (entry 980) and its margins stay canvas
 * fractions. */
VL_API void vlTextSetScriptSize(vl_handle nodeOrComp, int width, int height);
/* entry 543 / 538: font family / file; 1 = accepted. */
VL_API int vlTextSetFontFamily(vl_handle nodeOrComp, const char *utf8Family);
VL_API int vlTextSetFontFile(vl_handle nodeOrComp, const char *utf8Path);
/* entry 154 size, 435 bold, 1151 italic, 607 underline, 579 strikeout. Decision: the size counts in
 * pixels of the script frame at 100 % scale (see vlTextSetScriptSize), not in canvas pixels. */
VL_API void vlTextSetSize(vl_handle nodeOrComp, int size);
VL_API void vlTextSetBold(vl_handle nodeOrComp, int on);
VL_API void vlTextSetItalic(vl_handle nodeOrComp, int on);
VL_API void vlTextSetUnderline(vl_handle nodeOrComp, int on);
VL_API void vlTextSetStrikeout(vl_handle nodeOrComp, int on);
/* entry 527 / 736 / 1257: text / outline / shadow colour 0xAARRGGBB. entry 562: text opacity 0..255. */
VL_API void vlTextSetColor(vl_handle nodeOrComp, uint32_t argb);
VL_API void vlTextSetOutlineColor(vl_handle nodeOrComp, uint32_t argb);
VL_API void vlTextSetShadowColor(vl_handle nodeOrComp, uint32_t argb);
VL_API void vlTextSetOpacity(vl_handle nodeOrComp, int alpha);
/* entry 818 outline size, 820 shadow offset (pixels), 883 shadow angle (degrees), 408 / 1180 shadow /
 * outline blur (5 x the blur radius in pixels): the shadow blur softens the shadow alone (the glyphs
 * stay sharp), the outline blur the edges of the glyphs and their outline. */
VL_API void vlTextSetOutline(vl_handle nodeOrComp, double size);
VL_API void vlTextSetShadowOffset(vl_handle nodeOrComp, double offset);
VL_API void vlTextSetShadowAngle(vl_handle nodeOrComp, int degrees);
VL_API void vlTextSetShadowBlur(vl_handle nodeOrComp, int fiveTimesBlur);
VL_API void vlTextSetOutlineBlur(vl_handle nodeOrComp, int fiveTimesBlur);
/* entry 1030 / 1050: letter spacing (script pixels) and line spacing (canvas pixels). entry 535: scale
 * x / y percent. entry 199: angle (counter-clockwise degrees). Decision: the scale percents are plain
 * percents of the size the script frame gives (see vlTextSetScriptSize): with a frame five times the
 * default, 500 draws the text as 100 % does with the default frame. */
VL_API void vlTextSetSpacing(vl_handle nodeOrComp, double pixels);
VL_API void vlTextSetLineSpacing(vl_handle nodeOrComp, double pixels);
VL_API void vlTextSetScale(vl_handle nodeOrComp, int sx, int sy);
VL_API void vlTextSetAngle(vl_handle nodeOrComp, int degrees);
/* entry 980: position (canvas fractions). Decision: with alignment 0 the type (vlTextSetType) names
 * the point of the line that sits at the position, at the line's mid-height, as for the overlay text
 * (vlOverlaySetTextAnchor): 35 its start (left end), 36 its end (right end), any other type its
 * centre; the text turns about that point. A type-1 script line without \pos is hung from its
 * top-left there; a line's own \pos, \move or \an places it instead. entry 806: alignment in the
 * numpad form of the override tag \an (1..9; 0 = free at the position). entry 1036 / 1171: margins
 * (fractions). */
VL_API void vlTextSetPosition(vl_handle nodeOrComp, double x, double y);
VL_API void vlTextSetAlign(vl_handle nodeOrComp, int an);
VL_API void vlTextSetMarginH(vl_handle nodeOrComp, double m);
VL_API void vlTextSetMarginV(vl_handle nodeOrComp, double m);
/* entry 773 "topmost": 1 draws the text over every other node (topmost texts keep their order among
 * themselves). entry 1273: timeline time the text's timed override tags (\fad, \move, \t ...) count
 * from, which the caller sets to the clip start plus its effect's lead time; until it is given they
 * count from the start of the node's window. */
VL_API void vlTextSetTopmost(vl_handle nodeOrComp, int on);
VL_API void vlTextSetEffectStart(vl_handle nodeOrComp, int zero, int64_t start);
/* entry 660: three corners (top-left, top-right, bottom-left) of the box of the text rendered last,
 * as canvas fractions; 1 = measured, 0 = nothing rendered yet. entry 21: the same box as x, y, w, h. */
VL_API int vlTextRenderedCorners(vl_handle nodeOrComp, double *xs, double *ys);
VL_API void vlTextRenderedBox(vl_handle nodeOrComp, double *x, double *y, double *w, double *h);

/* -- overlay items (inside the render hook; the node handle the hook got) -- */
/* entry 1199, two uses. Decision: within one render-hook call (and between frames) the first call is
 * the main layer's visibility (1 visible, 0 hidden); every later call in the same hook call selects
 * the layer the next calls address: 0 the main layer, i + 1 sub-layer i. */
VL_API void vlOverlaySetVisibleOrSelect(vl_handle item, int value);
/* entry 128: picture of the selected (sub-)layer: data = a Tintvane image handle's data (raw
 * "TVIM" picture) or encoded image bytes of size bytes; (0, 0, 0) clears. */
VL_API void vlOverlaySetPicture(vl_handle item, const char *name, const void *data, int size);
/* entry 869 opacity 0..255, 273 position, 917 size (canvas fractions), 743 angle, 1000 blur,
 * 129 saturation, 554 contrast (percent, 100 = none), 781 hue (degrees, 0 = none), 691 / 685 / 407 further values (stored). */
/* Decision: once the hook has given the main layer a position but no picture, that layer places the
 * node's own picture: its position, size, angle and opacity replace the node's, and so does its blur
 * (the clip's blur with the keyframe's added), which softens the node's own picture. */
VL_API void vlOverlaySetOpacity(vl_handle item, int alpha);
VL_API void vlOverlaySetPosition(vl_handle item, double x, double y);
VL_API void vlOverlaySetSize(vl_handle item, double w, double h);
VL_API void vlOverlaySetAngle(vl_handle item, double degrees);
VL_API void vlOverlaySetBlur(vl_handle item, double blur);
VL_API void vlOverlaySetSaturation(vl_handle item, int percent);
VL_API void vlOverlaySetContrast(vl_handle item, int percent);
VL_API void vlOverlaySetHue(vl_handle item, int percent);
VL_API void vlOverlaySetValue24(vl_handle item, int value);
VL_API void vlOverlaySetValues40(vl_handle item, double a, double b);
VL_API void vlOverlaySetValues56(vl_handle item, int a, int b);
/* entry 921 / 987: 8-bit mask (VL_PIX_PAL8 FRAME, copied; level 255 = opaque) of the picture / text
 * overlay; 0 clears. The mask lies on the canvas and cuts every picture layer (921) or the overlay
 * text (987) where they land. entry 598 / 347 (picture, text 0) and 460 / 693 (text, text 1): the
 * mask's left and top (scale 0) and its width and height (scale 1) as fractions of the canvas;
 * (0, 0) and (1, 1) at first, i.e. the whole canvas. Outside its place the mask cuts nothing. */
VL_API void vlOverlaySetMask(vl_handle item, vl_handle maskFrame);
VL_API void vlOverlaySetTextMask(vl_handle item, vl_handle maskFrame);
VL_API void vlOverlaySetMaskPlacement(vl_handle item, int text, int scale, double a, double b);
/* entry 500 text, 505 anchor, 1241 opacity, 1077 angle, 593 scale percent, 131 position: a text drawn
 * over the node, in the node's text style. Decision: the overlay text is laid out in the overlay's
 * script frame (vlOverlaySetTextScriptSize) scaled to the canvas, whatever the anchor, with the units a
 * text has in its own frame (vlTextSetScriptSize): the style's font size in script pixels, the scale
 * percents plain, the position in canvas fractions. The anchor names the point of the line that sits
 * at the position, at the line's mid-height: 35 its start (left end), 36 its end (right end), any
 * other value (34 by default) its centre. The text turns about that point. Mid-height matches the
 * middle-row alignments of the effect scripts (tick motions, opening and closing texts), so a title
 * that becomes a script stays put. */
VL_API void vlOverlaySetText(vl_handle item, const char *text);
VL_API void vlOverlaySetTextAnchor(vl_handle item, int anchor);
VL_API void vlOverlaySetTextOpacity(vl_handle item, int alpha);
VL_API void vlOverlaySetTextAngle(vl_handle item, double degrees);
VL_API void vlOverlaySetTextScale(vl_handle item, int w, int h);
VL_API void vlOverlaySetTextPosition(vl_handle item, double x, double y);
/* (no ordinal) The script frame of the overlay text, 384 x 288 until set; the text is laid out in it
 * (see vlOverlaySetText). Decision: an overlay text whose anchor is 1 is a generated effect script and
 * is drawn like a text of type 1 (see vlTextSetType), its \pos values in script pixels. A side of 0
 * draws nothing. */
VL_API void vlOverlaySetTextScriptSize(vl_handle item, int width, int height);

/* -- audio nodes -- */
/* entry 278: timeline window; entry 1078: source window; entry 911: 2 = loop; entry 44: speed map
 * (times, dens, nums, scale, k): rate nums[i] / scale. entry 403: mute. */
VL_API void vlAudioSetWindow(vl_handle nodeOrComp, int64_t start, int64_t length);
VL_API void vlAudioSetSourceWindow(vl_handle nodeOrComp, int64_t start, int64_t length);
VL_API void vlAudioSetLoop(vl_handle nodeOrComp, int mode, int reserved);
VL_API void vlAudioSetSpeedMap(vl_handle nodeOrComp, const int64_t *times, const int32_t *dens, const int32_t *nums,
                               int scale, int count);
VL_API void vlAudioSetMuted(vl_handle nodeOrComp, int muted);
/* entry 520 (stream / media-info) and its path form; entry 1002 a sound file; entry 1054 a sound
 * sequence or audio composition mixed as this node's source (1 = attached). */
VL_API int vlAudioSetComposition(vl_handle nodeOrComp, vl_handle comp);
/* entry 394: a sound played backwards from its end (source time s plays the samples before its
 * duration - s, turned round). */
VL_API int vlAudioSetReverseSource(vl_handle nodeOrComp, vl_handle stream, int one, int zero);
VL_API int vlAudioSetSource(vl_handle nodeOrComp, vl_handle stream);
VL_API int vlAudioSetSoundFile(vl_handle nodeOrComp, const char *utf8Path);
/* entry 353: rate in percent (100 = none; the sound is resampled, pitch follows). entry 94: equaliser
 * peaks (Hz, dB). entry 767 (after 1175): volume envelope: level percent at each time, linear between.
 * entry 167 / 524: volume / weight in percent (100 = unchanged; a track's apply to the nodes under
 * it). entry 824 denoise: mode 1 = gate lowering by 24 dB what stays below param dBFS (-50 when 0).
 * entry 1161 voice: mode 1 = ring with a sine of param Hz (30 when 0), mode 2 = echo param ms later
 * (250 when 0) at half level; other modes none. entry 168 / 1004: auxiliary effect, mode (stored). */
VL_API void vlAudioSetRate(vl_handle nodeOrComp, int percent);
VL_API void vlAudioSetEqualizer(vl_handle nodeOrComp, const double *hz, const double *db, int count);
VL_API void vlAudioPrepareEnvelope(vl_handle nodeOrComp, int value);
VL_API void vlAudioSetEnvelope(vl_handle nodeOrComp, const int64_t *times, const int *levels, int count);
VL_API void vlAudioSetVolume(vl_handle nodeOrComp, int percent);
VL_API void vlAudioSetWeight(vl_handle nodeOrComp, int percent);
VL_API void vlAudioSetDenoise(vl_handle nodeOrComp, int mode, int param);
VL_API void vlAudioSetVoice(vl_handle nodeOrComp, int mode, int param);
VL_API void vlAudioSetAuxiliary(vl_handle nodeOrComp, int mode, int param);
VL_API void vlAudioSetMode(vl_handle nodeOrComp, int mode);

/* -- main-play record (kept on the composition for the single-file conversion; no other effect) --
 * Each function stores its values under its entry number; vlMainPlayValues / vlMainPlayText read
 * them back. Calls on a handle that is not a composition are ignored. */
VL_API void vlMainPlaySetBlock1Int2(vl_handle comp, int value); /* entry 38 */
VL_API void vlMainPlaySetBlock4Flag(vl_handle comp, int value); /* entry 63 */
VL_API void vlMainPlaySetBlock1Percent3(vl_handle comp, int value); /* entry 79 */
VL_API void vlMainPlaySetStrikeout(vl_handle comp, int value); /* entry 101 */
VL_API void vlMainPlaySetOutlineColor(vl_handle comp, uint32_t argb); /* entry 136 */
VL_API void vlMainPlaySetBlock1Text(vl_handle comp, const char *text); /* entry 140 */
VL_API void vlMainPlaySetBlock2Int4(vl_handle comp, int value); /* entry 174 */
VL_API void vlMainPlaySetItalic(vl_handle comp, int value); /* entry 194 */
VL_API void vlMainPlaySetTextAngle(vl_handle comp, int value); /* entry 207 */
VL_API void vlMainPlaySetBlock1Percent2(vl_handle comp, int value); /* entry 217 */
VL_API void vlMainPlaySetBlock2Ints13(vl_handle comp, int a, int b, int c); /* entry 272 */
VL_API void vlMainPlaySetTextColor(vl_handle comp, uint32_t argb); /* entry 280 */
VL_API void vlMainPlaySetShadowColor(vl_handle comp, uint32_t argb); /* entry 291 */
VL_API void vlMainPlaySetSelectRect(vl_handle comp, int value); /* entry 309 */
VL_API void vlMainPlaySetBlock1Double2(vl_handle comp, double value); /* entry 360 */
VL_API void vlMainPlaySetBlock2Int6(vl_handle comp, int value); /* entry 379 */
VL_API void vlMainPlaySetBlock3Percents(vl_handle comp, int a, int b); /* entry 400 */
VL_API void vlMainPlaySetFontAlias(vl_handle comp, const char *text); /* entry 418 */
VL_API void vlMainPlaySetBlock2Ints9(vl_handle comp, int a, int b); /* entry 429 */
VL_API void vlMainPlaySetBlock3DoubleA(vl_handle comp, double value); /* entry 451 */
VL_API void vlMainPlaySetBlock3DoubleB(vl_handle comp, double value); /* entry 465 */
VL_API void vlMainPlaySetBrightness(vl_handle comp, int value); /* entry 549 */
VL_API void vlMainPlaySetBlock3Int(vl_handle comp, int value); /* entry 567 */
VL_API void vlMainPlaySetBlock1Percent(vl_handle comp, int value); /* entry 576 */
VL_API void vlMainPlaySetBlock1Ints5(vl_handle comp, int a, int b); /* entry 583 */
VL_API void vlMainPlaySetFont(vl_handle comp, const char *text); /* entry 585 */
VL_API void vlMainPlaySetBlock3Percent1(vl_handle comp, int value); /* entry 601 */
VL_API void vlMainPlaySetBlock2Ints11(vl_handle comp, int a, int b); /* entry 611 */
VL_API void vlMainPlaySetBlock1Int3(vl_handle comp, int value); /* entry 640 */
VL_API void vlMainPlaySetBold(vl_handle comp, int value); /* entry 680 */
VL_API void vlMainPlaySetBlock2Int5(vl_handle comp, int value); /* entry 699 */
VL_API void vlMainPlaySetBlock3DoubleC(vl_handle comp, double value); /* entry 718 */
VL_API void vlMainPlaySetBlock2Ints2(vl_handle comp, int a, int b); /* entry 724 */
VL_API void vlMainPlaySetBlock1Int(vl_handle comp, int value); /* entry 739 */
VL_API void vlMainPlaySetBlock3DoubleD(vl_handle comp, double value); /* entry 740 */
VL_API void vlMainPlaySetK3(vl_handle comp, int value); /* entry 758 */
VL_API void vlMainPlaySetBlock3Ints(vl_handle comp, int a, int b); /* entry 836 */
VL_API void vlMainPlaySetBlock3DoubleE(vl_handle comp, double value); /* entry 964 */
VL_API void vlMainPlaySetBlock1Double1(vl_handle comp, double value); /* entry 1075 */
VL_API void vlMainPlaySetBlock1Ints(vl_handle comp, int a, int b); /* entry 1080 */
VL_API void vlMainPlaySetBlock1Flag(vl_handle comp, int value); /* entry 1107 */
VL_API void vlMainPlaySetBlock1ColorFlag(vl_handle comp, int value); /* entry 1135 */
VL_API void vlMainPlaySetK4(vl_handle comp, int value); /* entry 1148 */
VL_API void vlMainPlaySetBlock3DoubleF(vl_handle comp, double value); /* entry 1198 */
VL_API void vlMainPlaySetBlock3DoubleG(vl_handle comp, double value); /* entry 1213 */
VL_API void vlMainPlaySetFontSize(vl_handle comp, int value); /* entry 1220 */
VL_API void vlMainPlaySetUnderline(vl_handle comp, int value); /* entry 1229 */
VL_API void vlMainPlaySetBlock2Text(vl_handle comp, const char *text); /* entry 1266 */
/* Values stored under an entry number (up to max into values); 0 when never set. */
VL_API int vlMainPlayValues(vl_handle comp, int entry, double *values, int max);
/* Text stored under an entry number, or null; valid until the next call on the composition. */
VL_API const char *vlMainPlayText(vl_handle comp, int entry);

/* -- frame sources -- */
/* entry 865: a frame source (VL_SOURCE_*); entry 427 releases it. */
VL_API vl_handle vlSourceCreate(int kind);
VL_API void vlSourceRelease(vl_handle source);
/* entry 1070 media tag; 462 picture size; 236 pixel or sample format; 459 rate; 1006 channels;
 * 1120 length; 866 / 794 / 1194: options (stored). */
VL_API void vlSourceSetMediaType(vl_handle source, uint32_t tag);
VL_API void vlSourceSetSize(vl_handle source, int width, int height);
VL_API void vlSourceSetFormat(vl_handle source, int format);
VL_API void vlSourceSetSampleRate(vl_handle source, int rate);
VL_API void vlSourceSetChannels(vl_handle source, int channels);
VL_API void vlSourceSetLength(vl_handle source, int64_t length);
VL_API void vlSourceSetOption(vl_handle source, int value);
VL_API void vlSourceSetOption2(vl_handle source, int value);
VL_API void vlSourceSetBits(vl_handle source, int value);
/* entry 99: data request callback. Called (with no lock held) when a frame is needed at a time no
 * pushed frame covers; it may call any source function, pushing frames re-entrantly. */
VL_API void vlSourceSetDataRequest(vl_handle source, vl_data_request fn, void *user);
/* entry 705: start of a feed: frames queued before are dropped. */
VL_API void vlSourceReset(vl_handle source);
/* entry 1092: push a frame (copied). A picture covers its time until the next pushed time; a frame
 * with no data (plane 0 null / no samples) ends the feed: the last picture covers up to its time. */
VL_API int vlSourcePush(vl_handle source, vl_handle frame);

/* -- colour helper (entries 51, 484, 372, 735) -- */
/* 0xAARRGGBB to packed Y | U << 8 | V << 16 | A << 24; space 1 = BT.709, 5 = BT.601 (video range). */
VL_API uint32_t vlColorToYuv(uint32_t argb, int space, int reserved);
VL_API int vlColorY(uint32_t yuv);
VL_API int vlColorU(uint32_t yuv);
VL_API int vlColorV(uint32_t yuv);
/* No ordinal: a 100-centred percentage (100 = none) as the level of entries 255 / 224:
 * (percent - 100) x 255 / 100 clamped to -255..255. The overlay percentages of 129 / 554 go through it,
 * so a clip looks alike as a node and as an overlay. */
VL_API int vlColourPercentToLevel(int percent);

/* ==== end of composition ====================================================================== */

#ifdef __cplusplus
}
#endif

#endif
