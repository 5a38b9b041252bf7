/*
 * Holds the defaults, the copying and the handle ownership of the video, audio and text setting
 * records, and gives access to single fields by number. Copying a video or audio record takes a
 * new reference to each engine handle, and the destructor gives them back. For access by number,
 * one table per category maps a position and width to a member; the read and write functions look
 * a range up there and convert the bytes according to the field's kind. A range that matches no
 * table entry is refused, so raw bytes reach only listed members.
 */
#include "engine/records/QClipSettingData.h"

#include <algorithm>
#include <cstring>

namespace {

// Swaps a stored handle for a new reference of another, through the engine's retain / release.
void replaceStream(vl_handle &slot, vl_handle h)
{
    // Retaining comes first, so that storing the handle that is already in the slot cannot drop
    // its last reference on the way.
    vl_handle next = h ? vlStreamRetain(h) : nullptr;
    if (slot)
        vlStreamRelease(slot);
    slot = next;
}

// The same exchange for handles counted by the player functions. The pairs must not be mixed:
// sequence goes through here, while media_info and image_handle go through replaceStream.
void replacePlayer(vl_handle &slot, vl_handle h)
{
    vl_handle next = h ? vlPlayerRetain(h) : nullptr;
    if (slot)
        vlPlayerRelease(slot);
    slot = next;
}

} // namespace

// ---- QVideoSettingData ----------------------------------------------------------------------

QVideoSettingData::QVideoSettingData()
    : media_info(nullptr), sequence(nullptr), image_handle(nullptr), stream_key(0)
{
    // reset() does not touch stream_key, so the initialiser list has to give that field its first
    // value.
    reset();
}

QVideoSettingData::QVideoSettingData(const QVideoSettingData &other)
    : media_info(nullptr), sequence(nullptr), image_handle(nullptr)
{
    // The handles must be null by now, because copyFrom takes whatever it finds in them for old
    // references and releases them at its end.
    copyFrom(other);
}

QVideoSettingData &QVideoSettingData::operator=(const QVideoSettingData &other)
{
    // The test is needed for more than speed: copyFrom empties this record's handle slots before
    // it reads those of the source, so copying a record onto itself would lose its handles.
    if (this != &other)
        copyFrom(other);
    return *this;
}

// Handles already given up by releaseHandles are null here and are not released twice.
QVideoSettingData::~QVideoSettingData() { releaseHandles(); }

void QVideoSettingData::copyFrom(const QVideoSettingData &o)
{
    // Take the new references before dropping ours: o may share a handle with this record.
    vl_handle info = media_info, seq = sequence, image = image_handle;
    // With the slots empty, the setters further down find nothing to release, and the old
    // references live on in the three locals until the end.
    media_info = sequence = image_handle = nullptr;
    // These are bare pointers without a reference of their own; the source record has to stay
    // alive until the setters have retained them.
    const vl_handle newInfo = o.media_info, newSeq = o.sequence, newImage = o.image_handle;
    source_path = o.source_path;
    image_path = o.image_path;
    alpha = o.alpha;
    scale_x = o.scale_x;
    scale_y = o.scale_y;
    mix_mode = o.mix_mode;
    bilateral_radius = o.bilateral_radius;
    bilateral_blur = o.bilateral_blur;
    blur_variance = o.blur_variance;
    sharpen = o.sharpen;
    brightness = o.brightness;
    saturation = o.saturation;
    contrast = o.contrast;
    hue = o.hue;
    offset_y = o.offset_y;
    offset_u = o.offset_u;
    offset_v = o.offset_v;
    loop = o.loop;
    append = o.append;
    mirror = o.mirror;
    vFlip = o.vFlip;
    usealign = o.usealign;
    angle = o.angle;
    xpos = o.xpos;
    ypos = o.ypos;
    width = o.width;
    height = o.height;
    std::copy(o.extra, o.extra + 6, extra);
    aux_int_1 = o.aux_int_1;
    aux_int_2 = o.aux_int_2;
    align = o.align;
    margin_h = o.margin_h;
    margin_v = o.margin_v;
    max_width = o.max_width;
    max_height = o.max_height;
    mask_max_width = o.mask_max_width;
    mask_max_height = o.mask_max_height;
    mask_small = o.mask_small;
    crop_float = o.crop_float;
    cropf_left = o.cropf_left;
    cropf_top = o.cropf_top;
    cropf_width = o.cropf_width;
    cropf_height = o.cropf_height;
    start_time = o.start_time;
    duration = o.duration;
    split_time = o.split_time;
    split_duration = o.split_duration;
    image_progr_index = o.image_progr_index;
    image_video_index = o.image_video_index;
    mask_progr_index = o.mask_progr_index;
    mask_video_index = o.mask_video_index;
    // The key travels with a copy, although a reset leaves it alone.
    stream_key = o.stream_key;
    mosaic = o.mosaic;
    overlayScaleW = o.overlayScaleW;
    overlayScaleH = o.overlayScaleH;
    balance_red = o.balance_red;
    balance_blue = o.balance_blue;
    balance_green = o.balance_green;
    param_strength = o.param_strength;
    filterEffName = o.filterEffName;
    filterEff_strength = o.filterEff_strength;
    bReverse = o.bReverse;
    reverseFilePath = o.reverseFilePath;
    key_enable = o.key_enable;
    key_auto = o.key_auto;
    key_color = o.key_color;
    key_threshold = o.key_threshold;
    key_alpharange = o.key_alpharange;
    key_bAlphaChannel = o.key_bAlphaChannel;
    bFreezeSign = o.bFreezeSign;
    freezeTime = o.freezeTime;
    canvas_width = o.canvas_width;
    canvas_height = o.canvas_height;
    gestureAngle = o.gestureAngle;
    aux_flag_1 = o.aux_flag_1;
    aux_flag_2 = o.aux_flag_2;
    aux_flag_3 = o.aux_flag_3;
    aux_flag_4 = o.aux_flag_4;
    // Each setter takes a reference for this record, so the two records can later be destroyed in
    // either order.
    setMediaInfo(newInfo);
    setSequence(newSeq);
    setImageHandle(newImage);
    // The old references go last. If both records held the same handle with a count of 2, it rises
    // to 3 in the setter and falls back to 2 here, never lower than it started.
    if (info)
        vlStreamRelease(info);
    if (seq)
        vlPlayerRelease(seq);
    if (image)
        vlStreamRelease(image);
}

// The defaults are not all zero: opacity, scales and percentages start at their neutral values,
// and the flags append, aux_flag_2 and aux_flag_3 start as true. Zero-filling a record is
// therefore no substitute for this call, and a new field needs a line both here and in copyFrom.
void QVideoSettingData::reset()
{
    source_path.clear();
    image_path.clear();
    alpha = 255;
    scale_x = scale_y = 100.0;
    mix_mode = 0;
    bilateral_radius = bilateral_blur = blur_variance = sharpen = 0.0;
    brightness = saturation = contrast = 100;
    hue = 0.0;
    offset_y = offset_u = offset_v = 0;
    loop = false;
    append = true;
    mirror = vFlip = usealign = false;
    angle = 0;
    xpos = ypos = width = height = 0.0;
    std::fill(extra, extra + 6, 0.0);
    aux_int_1 = 0;
    aux_int_2 = 1;
    align = 0x11;
    margin_h = margin_v = 0.0;
    max_width = max_height = mask_max_width = mask_max_height = 0;
    mask_small = crop_float = false;
    cropf_left = cropf_top = 0.0;
    // Together with the zero left and top, this makes the starting crop rectangle run from 0 to 1
    // in both directions.
    cropf_width = cropf_height = 1.0;
    start_time = duration = split_time = split_duration = 0;
    media_info = sequence = image_handle = nullptr;
    image_progr_index = image_video_index = mask_progr_index = mask_video_index = -1;
    // stream_key is kept across resets.
    mosaic = 0.0;
    overlayScaleW = overlayScaleH = 100;
    balance_red = balance_blue = balance_green = 0;
    param_strength = 100.0;
    filterEffName.clear();
    filterEff_strength = 0.0;
    bReverse = false;
    reverseFilePath.clear();
    key_enable = key_auto = false;
    key_color = 0xFF00FF00u;
    key_threshold = 10;
    key_alpharange = 20;
    key_bAlphaChannel = bFreezeSign = false;
    freezeTime = 0;
    canvas_width = canvas_height = 0;
    gestureAngle = 0;
    aux_flag_1 = false;
    aux_flag_2 = aux_flag_3 = true;
    aux_flag_4 = false;
}

// The record takes a reference of its own; the one the caller holds remains the caller's to
// release. Passing null drops the stored handle.
void QVideoSettingData::setMediaInfo(vl_handle h) { replaceStream(media_info, h); }
void QVideoSettingData::setSequence(vl_handle h) { replacePlayer(sequence, h); }
void QVideoSettingData::setImageHandle(vl_handle h) { replaceStream(image_handle, h); }

// The setters leave null behind, so a second call does nothing, and the destructor may safely
// follow an explicit call.
void QVideoSettingData::releaseHandles()
{
    setMediaInfo(nullptr);
    setSequence(nullptr);
    setImageHandle(nullptr);
}

// ---- QAudioSettingData ----------------------------------------------------------------------

QAudioSettingData::QAudioSettingData() : media_info(nullptr), sequence(nullptr) { reset(); }

QAudioSettingData::QAudioSettingData(const QAudioSettingData &other) : media_info(nullptr), sequence(nullptr)
{
    copyFrom(other);
}

QAudioSettingData &QAudioSettingData::operator=(const QAudioSettingData &other)
{
    // As with the video record, copyFrom clears the slots before it reads the source, so it must
    // never be given the record itself.
    if (this != &other)
        copyFrom(other);
    return *this;
}

QAudioSettingData::~QAudioSettingData() { releaseHandles(); }

// Follows the same order as the video copy: set the old handles aside, empty the slots, retain the
// source's handles, then release the old ones. A field added to the record has to be added here
// too, or copies will silently miss it.
void QAudioSettingData::copyFrom(const QAudioSettingData &o)
{
    vl_handle info = media_info, seq = sequence;
    media_info = sequence = nullptr;
    source_path = o.source_path;
    loop = o.loop;
    volume = o.volume;
    bMute = o.bMute;
    den_mode = o.den_mode;
    den_param = o.den_param;
    voc_mode = o.voc_mode;
    voc_param = o.voc_param;
    aux_mode = o.aux_mode;
    aux_param = o.aux_param;
    // Going through the setter keeps the count and the two arrays in step. A source without bands
    // passes a count of 0, which clears the bands of this record.
    setEqualizer(o.eq_count, o.eq_hz.data(), o.eq_db.data());
    rate = o.rate;
    eq_index = o.eq_index;
    bg_progr_index = o.bg_progr_index;
    bg_audio_index = o.bg_audio_index;
    bReverse = o.bReverse;
    reverseFilePath = o.reverseFilePath;
    bFreezeSign = o.bFreezeSign;
    freezeTime = o.freezeTime;
    fadeIn = o.fadeIn;
    fadeOut = o.fadeOut;
    stream_key = o.stream_key;
    bIsEnable = o.bIsEnable;
    aux_flag = o.aux_flag;
    aux_level = o.aux_level;
    setMediaInfo(o.media_info);
    setSequence(o.sequence);
    if (info)
        vlStreamRelease(info);
    if (seq)
        vlPlayerRelease(seq);
}

void QAudioSettingData::reset()
{
    source_path.clear();
    loop = false;
    volume = 100;
    bMute = false;
    den_mode = den_param = voc_mode = voc_param = aux_mode = aux_param = 0;
    // The arrays and eq_count change together, since code that reads eq_count values from an array
    // relies on both being that long.
    eq_hz.clear();
    eq_db.clear();
    eq_count = 0;
    rate = 100;
    eq_index = 0;
    media_info = sequence = nullptr;
    bg_progr_index = bg_audio_index = -1;
    bReverse = false;
    reverseFilePath.clear();
    bFreezeSign = false;
    freezeTime = fadeIn = fadeOut = 0;
    // Here the key does go back to 0, unlike in the video record, whose reset keeps it.
    stream_key = 0;
    bIsEnable = true;
    // The last two fields and bIsEnable start non-zero, so a cleared block of memory does not
    // equal a reset record.
    aux_flag = 1;
    aux_level = 50;
}

// Both arrays must hold at least count values, as nothing here can check their length. A count of
// 0 or less, or a null array, removes the equaliser bands instead of failing.
void QAudioSettingData::setEqualizer(int count, const double *hz, const double *db)
{
    if (count <= 0 || !hz || !db) {
        eq_hz.clear();
        eq_db.clear();
        eq_count = 0;
        return;
    }
    // Copy first: the inputs may be this record's own arrays.
    std::vector<double> h(hz, hz + count), d(db, db + count);
    // Both copies are complete before the record changes. If an allocation throws, the old bands
    // and their count are still intact.
    eq_hz.swap(h);
    eq_db.swap(d);
    eq_count = count;
}

void QAudioSettingData::setMediaInfo(vl_handle h) { replaceStream(media_info, h); }
void QAudioSettingData::setSequence(vl_handle h) { replacePlayer(sequence, h); }

void QAudioSettingData::releaseHandles()
{
    setMediaInfo(nullptr);
    setSequence(nullptr);
}

// ---- QTextSettingData -----------------------------------------------------------------------

void QTextSettingData::reset()
{
    // No engine handle is involved here, unlike in the two resets above; the strings are simply
    // emptied and the plain values set.
    text.clear();
    alpha = 255;
    scale_x = scale_y = 100.0;
    xpos = ypos = 0.0;
    topmost = true;
    asstype = 34;
    usealign = false;
    font_name.clear();
    font_file.clear();
    text_size = 18;
    text_bold = text_italic = text_underline = text_strikeout = false;
    text_angle = 0;
    text_align = 0x11;
    text_color = 0xFFFFFFFFu;
    outline_color = 0xFF000000u;
    outline_blur = 0;
    outline_size = 0.0;
    shadow_color = 0x80000000u;
    shadow_angle = 45;
    shadow_offset = 0.0;
    shadow_blur = 0;
    spacing_h = spacing_v = margin_h = margin_v = 0.0;
    relayout = false;
    box_width = box_height = 0.0;
    scale_wh = 100.0;
    effect_offset = clip_start = clip_duration = 0;
    scale_pending = false;
    canvas_width = canvas_height = 0;
    // Both parts start non-zero, at 25 over 1, which is also the default rate of QMediaFormatInfo.
    fps_num = 25;
    fps_den = 1;
}

// Maps a percentage centred on 100 to a level from -255 to 255, with a different slope on each
// side. Below 100 the span is 100 steps: 0 gives -255, and 50 gives -12750 / 100 = -127, truncated
// towards zero. From 100 up the span is 300 steps: 100 gives 0, 200 gives 25500 / 300 = 85, and
// 400 or more gives 255.
int percentToLevel(int percent)
{
    // Clamp the percentage before subtracting, so that no int overflows.
    if (percent < 100)
        return (std::max(percent, 0) - 100) * 255 / 100;
    // The upper limit of 400 keeps the product at 300 * 255 at most, so the result cannot pass
    // 255.
    return (std::min(percent, 400) - 100) * 255 / 300;
}

// ---- field tables ---------------------------------------------------------------------------

#define CB_FIELD(T, pos, width, kind, member)                                                                \
    {                                                                                                         \
        pos, width, QSettingField::kind, #member,                                                             \
            [](void *r) -> void * { return &static_cast<T *>(r)->member; }                                     \
    }

namespace {

using F = QSettingField;

// Each entry gives position, width, kind and member. The position is only a lookup key: the
// address comes from the member's name, so the struct may be rearranged without touching the
// numbers, but callers depend on the numbers themselves. For the plain number kinds the width must
// equal the member's size, because that many bytes are copied. Strings and engine handles are not
// listed, since overwriting their bytes would bypass their ownership.
const F kVideoFields[] = {
    CB_FIELD(QVideoSettingData, 8, 4, Int32, alpha),
    CB_FIELD(QVideoSettingData, 16, 8, Float64, scale_x),
    CB_FIELD(QVideoSettingData, 24, 8, Float64, scale_y),
    CB_FIELD(QVideoSettingData, 32, 4, Int32, mix_mode),
    CB_FIELD(QVideoSettingData, 40, 8, Float64, bilateral_radius),
    CB_FIELD(QVideoSettingData, 48, 8, Float64, bilateral_blur),
    CB_FIELD(QVideoSettingData, 56, 8, Float64, blur_variance),
    CB_FIELD(QVideoSettingData, 64, 8, Float64, sharpen),
    CB_FIELD(QVideoSettingData, 72, 4, Int32, brightness),
    CB_FIELD(QVideoSettingData, 76, 4, Int32, saturation),
    CB_FIELD(QVideoSettingData, 80, 4, Int32, contrast),
    CB_FIELD(QVideoSettingData, 88, 8, Float64, hue),
    CB_FIELD(QVideoSettingData, 96, 4, Int32, offset_y),
    CB_FIELD(QVideoSettingData, 100, 4, Int32, offset_u),
    CB_FIELD(QVideoSettingData, 104, 4, Int32, offset_v),
    CB_FIELD(QVideoSettingData, 108, 1, Flag8, loop),
    CB_FIELD(QVideoSettingData, 109, 1, Flag8, append),
    CB_FIELD(QVideoSettingData, 110, 1, Flag8, mirror),
    CB_FIELD(QVideoSettingData, 111, 1, Flag8, vFlip),
    CB_FIELD(QVideoSettingData, 112, 4, FlagInt, usealign),
    CB_FIELD(QVideoSettingData, 116, 4, Int32, angle),
    CB_FIELD(QVideoSettingData, 120, 8, Float64, xpos),
    CB_FIELD(QVideoSettingData, 128, 8, Float64, ypos),
    CB_FIELD(QVideoSettingData, 136, 8, Float64, width),
    CB_FIELD(QVideoSettingData, 144, 8, Float64, height),
    CB_FIELD(QVideoSettingData, 152, 8, Float64, extra[0]),
    CB_FIELD(QVideoSettingData, 160, 8, Float64, extra[1]),
    CB_FIELD(QVideoSettingData, 168, 8, Float64, extra[2]),
    CB_FIELD(QVideoSettingData, 176, 8, Float64, extra[3]),
    CB_FIELD(QVideoSettingData, 184, 8, Float64, extra[4]),
    CB_FIELD(QVideoSettingData, 192, 8, Float64, extra[5]),
    CB_FIELD(QVideoSettingData, 200, 4, Int32, aux_int_1),
    CB_FIELD(QVideoSettingData, 204, 4, Int32, aux_int_2),
    CB_FIELD(QVideoSettingData, 208, 4, Int32, align),
    CB_FIELD(QVideoSettingData, 216, 8, Float64, margin_h),
    CB_FIELD(QVideoSettingData, 224, 8, Float64, margin_v),
    CB_FIELD(QVideoSettingData, 232, 4, Int32, max_width),
    CB_FIELD(QVideoSettingData, 236, 4, Int32, max_height),
    CB_FIELD(QVideoSettingData, 240, 4, Int32, mask_max_width),
    CB_FIELD(QVideoSettingData, 244, 4, Int32, mask_max_height),
    CB_FIELD(QVideoSettingData, 248, 1, Flag8, mask_small),
    CB_FIELD(QVideoSettingData, 249, 1, Flag8, crop_float),
    CB_FIELD(QVideoSettingData, 256, 8, Float64, cropf_left),
    CB_FIELD(QVideoSettingData, 264, 8, Float64, cropf_top),
    CB_FIELD(QVideoSettingData, 272, 8, Float64, cropf_width),
    CB_FIELD(QVideoSettingData, 280, 8, Float64, cropf_height),
    CB_FIELD(QVideoSettingData, 288, 8, Int64, start_time),
    CB_FIELD(QVideoSettingData, 296, 8, Int64, duration),
    CB_FIELD(QVideoSettingData, 304, 8, Int64, split_time),
    CB_FIELD(QVideoSettingData, 312, 8, Int64, split_duration),
    CB_FIELD(QVideoSettingData, 332, 4, Int32, image_progr_index),
    CB_FIELD(QVideoSettingData, 336, 4, Int32, image_video_index),
    CB_FIELD(QVideoSettingData, 340, 4, Int32, mask_progr_index),
    CB_FIELD(QVideoSettingData, 344, 4, Int32, mask_video_index),
    CB_FIELD(QVideoSettingData, 348, 4, Int32, stream_key),
    CB_FIELD(QVideoSettingData, 352, 8, Float64, mosaic),
    CB_FIELD(QVideoSettingData, 360, 4, Int32, overlayScaleW),
    CB_FIELD(QVideoSettingData, 364, 4, Int32, overlayScaleH),
    CB_FIELD(QVideoSettingData, 368, 4, Int32, balance_red),
    CB_FIELD(QVideoSettingData, 372, 4, Int32, balance_blue),
    CB_FIELD(QVideoSettingData, 376, 4, Int32, balance_green),
    CB_FIELD(QVideoSettingData, 384, 8, Float64, param_strength),
    CB_FIELD(QVideoSettingData, 400, 8, Float64, filterEff_strength),
    CB_FIELD(QVideoSettingData, 408, 1, Flag8, bReverse),
    CB_FIELD(QVideoSettingData, 416, 1, Flag8, key_enable),
    CB_FIELD(QVideoSettingData, 417, 1, Flag8, key_auto),
    CB_FIELD(QVideoSettingData, 420, 4, UInt32, key_color),
    CB_FIELD(QVideoSettingData, 424, 4, Int32, key_threshold),
    CB_FIELD(QVideoSettingData, 428, 4, Int32, key_alpharange),
    CB_FIELD(QVideoSettingData, 432, 1, Flag8, key_bAlphaChannel),
    CB_FIELD(QVideoSettingData, 433, 1, Flag8, bFreezeSign),
    CB_FIELD(QVideoSettingData, 440, 8, Int64, freezeTime),
    CB_FIELD(QVideoSettingData, 448, 4, Int32, canvas_width),
    CB_FIELD(QVideoSettingData, 452, 4, Int32, canvas_height),
    CB_FIELD(QVideoSettingData, 456, 4, Int32, gestureAngle),
    CB_FIELD(QVideoSettingData, 460, 1, Flag8, aux_flag_1),
    CB_FIELD(QVideoSettingData, 461, 1, Flag8, aux_flag_2),
    CB_FIELD(QVideoSettingData, 462, 1, Flag8, aux_flag_3),
    CB_FIELD(QVideoSettingData, 463, 1, Flag8, aux_flag_4),
};

// "eq_count" is not writable on its own: it belongs to the two equaliser arrays (setEqualizer).
const F kAudioFields[] = {
    CB_FIELD(QAudioSettingData, 4, 4, FlagInt, loop),
    CB_FIELD(QAudioSettingData, 8, 4, Int32, volume),
    CB_FIELD(QAudioSettingData, 12, 4, FlagInt, bMute),
    CB_FIELD(QAudioSettingData, 16, 4, Int32, den_mode),
    CB_FIELD(QAudioSettingData, 20, 4, Int32, den_param),
    CB_FIELD(QAudioSettingData, 24, 4, Int32, voc_mode),
    CB_FIELD(QAudioSettingData, 28, 4, Int32, voc_param),
    CB_FIELD(QAudioSettingData, 32, 4, Int32, aux_mode),
    CB_FIELD(QAudioSettingData, 36, 4, Int32, aux_param),
    CB_FIELD(QAudioSettingData, 52, 4, Int32, rate),
    CB_FIELD(QAudioSettingData, 56, 4, Int32, eq_index),
    CB_FIELD(QAudioSettingData, 68, 4, Int32, bg_progr_index),
    CB_FIELD(QAudioSettingData, 72, 4, Int32, bg_audio_index),
    CB_FIELD(QAudioSettingData, 76, 4, FlagInt, bReverse),
    CB_FIELD(QAudioSettingData, 84, 4, FlagInt, bFreezeSign),
    CB_FIELD(QAudioSettingData, 88, 8, Int64, freezeTime),
    CB_FIELD(QAudioSettingData, 96, 8, Int64, fadeIn),
    CB_FIELD(QAudioSettingData, 104, 8, Int64, fadeOut),
    CB_FIELD(QAudioSettingData, 112, 4, Int32, stream_key),
    CB_FIELD(QAudioSettingData, 116, 4, FlagInt, bIsEnable),
    CB_FIELD(QAudioSettingData, 120, 4, Int32, aux_flag),
    CB_FIELD(QAudioSettingData, 124, 4, Int32, aux_level),
};

// The same member name can have another position and kind in another category: usealign is a
// one-byte flag at 72 here, but a four-byte one at 112 in the video table. The text and the two
// font strings have no entry and must be set through the record.
const F kTextFields[] = {
    CB_FIELD(QTextSettingData, 28, 4, Int32, alpha),
    CB_FIELD(QTextSettingData, 32, 8, Float64, scale_x),
    CB_FIELD(QTextSettingData, 40, 8, Float64, scale_y),
    CB_FIELD(QTextSettingData, 48, 8, Float64, xpos),
    CB_FIELD(QTextSettingData, 56, 8, Float64, ypos),
    CB_FIELD(QTextSettingData, 64, 1, Flag8, topmost),
    CB_FIELD(QTextSettingData, 68, 4, Int32, asstype),
    CB_FIELD(QTextSettingData, 72, 1, Flag8, usealign),
    CB_FIELD(QTextSettingData, 84, 4, Int32, text_size),
    CB_FIELD(QTextSettingData, 88, 1, Flag8, text_bold),
    CB_FIELD(QTextSettingData, 89, 1, Flag8, text_italic),
    CB_FIELD(QTextSettingData, 90, 1, Flag8, text_underline),
    CB_FIELD(QTextSettingData, 91, 1, Flag8, text_strikeout),
    CB_FIELD(QTextSettingData, 92, 4, Int32, text_angle),
    CB_FIELD(QTextSettingData, 96, 4, Int32, text_align),
    CB_FIELD(QTextSettingData, 100, 4, UInt32, text_color),
    CB_FIELD(QTextSettingData, 104, 4, UInt32, outline_color),
    CB_FIELD(QTextSettingData, 108, 4, Int32, outline_blur),
    CB_FIELD(QTextSettingData, 112, 8, Float64, outline_size),
    CB_FIELD(QTextSettingData, 120, 4, UInt32, shadow_color),
    CB_FIELD(QTextSettingData, 124, 4, Int32, shadow_angle),
    CB_FIELD(QTextSettingData, 128, 8, Float64, shadow_offset),
    CB_FIELD(QTextSettingData, 136, 4, Int32, shadow_blur),
    CB_FIELD(QTextSettingData, 144, 8, Float64, spacing_h),
    CB_FIELD(QTextSettingData, 152, 8, Float64, spacing_v),
    CB_FIELD(QTextSettingData, 160, 8, Float64, margin_h),
    CB_FIELD(QTextSettingData, 168, 8, Float64, margin_v),
    CB_FIELD(QTextSettingData, 176, 1, Flag8, relayout),
    CB_FIELD(QTextSettingData, 184, 8, Float64, box_width),
    CB_FIELD(QTextSettingData, 192, 8, Float64, box_height),
    CB_FIELD(QTextSettingData, 200, 8, Float64, scale_wh),
    CB_FIELD(QTextSettingData, 208, 8, Int64, effect_offset),
    CB_FIELD(QTextSettingData, 216, 8, Int64, clip_start),
    CB_FIELD(QTextSettingData, 224, 8, Int64, clip_duration),
    CB_FIELD(QTextSettingData, 232, 1, Flag8, scale_pending),
    CB_FIELD(QTextSettingData, 236, 4, Int32, canvas_width),
    CB_FIELD(QTextSettingData, 240, 4, Int32, canvas_height),
    CB_FIELD(QTextSettingData, 244, 4, Int32, fps_num),
    CB_FIELD(QTextSettingData, 248, 4, Int32, fps_den),
};

} // namespace

#undef CB_FIELD

// The count pointer must not be null, as it is written in every case. The returned table is static
// and belongs to no caller.
const QSettingField *settingFields(quint32 category, int *count)
{
    switch (category) {
    case SettingCategoryVideo:
        *count = int(std::size(kVideoFields));
        return kVideoFields;
    case SettingCategoryAudio:
        *count = int(std::size(kAudioFields));
        return kAudioFields;
    case SettingCategoryText:
        *count = int(std::size(kTextFields));
        return kTextFields;
    // The zero count lets a caller loop over the result of an unknown category without testing for
    // null first.
    default:
        *count = 0;
        return nullptr;
    }
}

// Only the first byte of a field matches. In the video table 16 finds scale_x, while 18, which
// lies inside that field's width, finds nothing.
const QSettingField *settingFieldAt(quint32 category, int pos)
{
    int n = 0;
    const QSettingField *fields = settingFields(category, &n);
    // A linear search is enough for tables of this size, and it does not depend on the entries
    // being sorted. If two entries shared a position, the first would hide the second.
    for (int i = 0; i < n; ++i)
        if (fields[i].pos == pos)
            return &fields[i];
    return nullptr;
}

namespace {

// A range that addresses exactly this field: its full width, or one byte of an int-slot flag.
const QSettingField *fieldForRange(quint32 category, int pos, int length)
{
    const QSettingField *f = settingFieldAt(category, pos);
    if (!f)
        return nullptr;
    // For video, position 112 (usealign) accepts length 4 or 1, while position 8 (alpha) accepts
    // only 4. A range over two neighbours, such as 16 with length 16 for both scales, is refused,
    // so each field needs a call of its own.
    if (length == f->width || (f->kind == QSettingField::FlagInt && length == 1))
        return f;
    return nullptr;
}

} // namespace

// The record must be of the type that belongs to the category: it arrives as a void pointer and is
// cast without a check. The bytes must hold at least length bytes. On refusal the record is
// unchanged and the answer is false.
bool writeSettingBytes(quint32 category, void *record, int pos, int length, const void *bytes)
{
    const QSettingField *f = record && bytes ? fieldForRange(category, pos, length) : nullptr;
    // A null record or null bytes end up here as well, so the warning can appear even for a
    // position and length that exist.
    if (!f) {
        qWarning("refused settings write: category 0x%08x, position %d, length %d", category, pos, length);
        return false;
    }
    void *a = f->address(record);
    switch (f->kind) {
    // The byte is turned into a proper bool, so a value such as 2 is stored as true. Copying it
    // raw could leave a bool with an invalid representation.
    case QSettingField::Flag8:
        *static_cast<bool *>(a) = *static_cast<const quint8 *>(bytes) != 0;
        break;
    // The caller's slot may be four bytes wide, but the member is a bool. Copying the slot
    // straight in would overwrite whatever follows the member.
    case QSettingField::FlagInt: {
        // Starting from zero matters when only one byte is given: the rest of v stays 0, so the
        // test against zero depends on that byte alone.
        qint32 v = 0;
        std::memcpy(&v, bytes, size_t(length));
        *static_cast<bool *>(a) = v != 0;
        break;
    }
    case QSettingField::Int32:
    case QSettingField::UInt32:
    case QSettingField::Float64:
    case QSettingField::Int64:
        // The length equals the field's width here, as fieldForRange lets a shorter range through
        // only for FlagInt. A byte copy also accepts a source that is not aligned for the type.
        std::memcpy(a, bytes, size_t(length));
        break;
    }
    return true;
}

// The counterpart of writeSettingBytes, with the same ranges and the same demand that record and
// category match. A refusal is silent here: the answer is false, nothing is logged and out is not
// written.
bool readSettingBytes(quint32 category, const void *record, int pos, int length, void *out)
{
    const QSettingField *f = record && out ? fieldForRange(category, pos, length) : nullptr;
    if (!f)
        return false;
    // The table's address functions take a non-const pointer because writing uses them too; the
    // record is only read through the result.
    const void *a = f->address(const_cast<void *>(record));
    switch (f->kind) {
    case QSettingField::Flag8:
        *static_cast<quint8 *>(out) = *static_cast<const bool *>(a) ? 1 : 0;
        break;
    // Widens the bool to the four-byte form that the writer accepts. With length 1 only the first
    // byte of v is copied, which on a little-endian machine is the one holding the 1.
    case QSettingField::FlagInt: {
        const qint32 v = *static_cast<const bool *>(a) ? 1 : 0;
        std::memcpy(out, &v, size_t(length));
        break;
    }
    // The remaining kinds are stored exactly as they are handed out, so their bytes can be passed
    // back to writeSettingBytes unchanged.
    default:
        std::memcpy(out, a, size_t(length));
        break;
    }
    return true;
}
