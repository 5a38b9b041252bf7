// The three settings records of a clip (picture, sound, text), their defaults, copies and engine
// handles, and the table that maps the records' byte positions onto their number and flag fields.
#pragma once

#include "platform/vidloom/vidloom.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

// Category masks that name a record in byte-range writes.
enum QSettingCategory : quint32 {
    SettingCategoryVideo = 0x20000000u,
    SettingCategoryAudio = 0x40000000u,
    SettingCategoryText = 0x80000000u,
};

// Picture settings of a clip. Field order follows the byte positions of the record's interface
// (see settingFieldAt); strings and engine handles are real members, not bytes.
struct QVideoSettingData
{
    QVideoSettingData();
    QVideoSettingData(const QVideoSettingData &other);
    QVideoSettingData &operator=(const QVideoSettingData &other);
    ~QVideoSettingData();
    // Every field to its default; the handles are cleared without being released.
    void reset();

    QString source_path;
    QString image_path;
    int alpha;
    double scale_x, scale_y;
    int mix_mode;
    double bilateral_radius, bilateral_blur, blur_variance, sharpen;
    int brightness, saturation, contrast;
    double hue;
    int offset_y, offset_u, offset_v;
    bool loop, append, mirror, vFlip;
    bool usealign;
    int angle;
    double xpos, ypos, width, height;
    double extra[6];
    int aux_int_1, aux_int_2;
    int align;
    double margin_h, margin_v;
    int max_width, max_height, mask_max_width, mask_max_height;
    bool mask_small, crop_float;
    double cropf_left, cropf_top, cropf_width, cropf_height;
    qint64 start_time, duration, split_time, split_duration;
    vl_handle media_info; // stream / media-info handle: entries 1023 / 15
    vl_handle sequence;   // player-family handle: entries 32 / 1272
    vl_handle image_handle; // media-info handle of image_path: entries 1023 / 15
    int image_progr_index, image_video_index, mask_progr_index, mask_video_index;
    int stream_key;
    double mosaic;
    int overlayScaleW, overlayScaleH;
    int balance_red, balance_blue, balance_green;
    double param_strength;
    QString filterEffName;
    double filterEff_strength;
    bool bReverse;
    QString reverseFilePath;
    bool key_enable, key_auto;
    quint32 key_color;
    int key_threshold, key_alpharange;
    bool key_bAlphaChannel, bFreezeSign;
    qint64 freezeTime;
    int canvas_width, canvas_height;
    int gestureAngle;
    bool aux_flag_1, aux_flag_2, aux_flag_3, aux_flag_4;

    // Replaces a handle with a new reference of another (0 clears), releasing the old one.
    void setMediaInfo(vl_handle h);
    void setSequence(vl_handle h);
    void setImageHandle(vl_handle h);
    void releaseHandles();

private:
    void copyFrom(const QVideoSettingData &o);
};

// Sound settings of a clip.
struct QAudioSettingData
{
    QAudioSettingData();
    QAudioSettingData(const QAudioSettingData &other);
    QAudioSettingData &operator=(const QAudioSettingData &other);
    ~QAudioSettingData();
    void reset();

    QString source_path;
    bool loop;
    int volume; // percent, 0-200 (the panel's scale); 100 plays the sound as recorded
    bool bMute;
    int den_mode, den_param, voc_mode, voc_param;
    int aux_mode, aux_param;
    // The equaliser: eq_count values in each array (empty arrays for 0).
    std::vector<double> eq_hz, eq_db;
    int eq_count;
    int rate; // playback rate in percent, 100 = as recorded; the sound is resampled, pitch follows
    int eq_index;
    vl_handle media_info;
    vl_handle sequence;
    int bg_progr_index, bg_audio_index;
    bool bReverse;
    QString reverseFilePath;
    bool bFreezeSign;
    qint64 freezeTime;
    qint64 fadeIn, fadeOut; // microseconds from the clip's start / before its end; 0 = no fade
    int stream_key;
    bool bIsEnable;
    int aux_flag;
    int aux_level;

    // Replaces both arrays with count values each; 0 or null arrays leave both empty.
    void setEqualizer(int count, const double *hz, const double *db);
    void setMediaInfo(vl_handle h);
    void setSequence(vl_handle h);
    void releaseHandles();

private:
    void copyFrom(const QAudioSettingData &o);
};

// Text settings of a clip. The text is UTF-8; font names and paths are QStrings.
struct QTextSettingData
{
    QTextSettingData() { reset(); }
    void reset();

    QByteArray text;
    int alpha;
    double scale_x, scale_y;
    double xpos, ypos;
    bool topmost;
    int asstype;
    bool usealign;
    QString font_name, font_file;
    int text_size;
    bool text_bold, text_italic, text_underline, text_strikeout;
    int text_angle;
    int text_align;
    quint32 text_color, outline_color;
    int outline_blur;
    double outline_size;
    quint32 shadow_color;
    int shadow_angle;
    double shadow_offset;
    int shadow_blur;
    double spacing_h, spacing_v, margin_h, margin_v;
    bool relayout;
    double box_width, box_height;
    double scale_wh;
    qint64 effect_offset, clip_start, clip_duration;
    bool scale_pending;
    int canvas_width, canvas_height;
    int fps_num, fps_den;
};

// A 100-centred percentage as a level: below 100 (p - 100) clamped at -100 scaled by 255/100, from
// 100 on clamped at 300 and scaled by 255/300; integer arithmetic. 0 -> -255, 100 -> 0, 400 -> 255.
int percentToLevel(int percent);

// One number or flag field of a record as the byte-range interface addresses it.
struct QSettingField
{
    enum Kind { Int32, Flag8, FlagInt, Float64, Int64, UInt32 };
    int pos;        // byte position in the record's interface layout
    int width;      // bytes: 1 Flag8, 4 Int32 / UInt32 / FlagInt, 8 Float64 / Int64
    Kind kind;
    const char *name;
    void *(*address)(void *record);
};

// The writable field at exactly this position of the category's record, or null (strings, arrays,
// handles and the gaps between fields have none).
const QSettingField *settingFieldAt(quint32 category, int pos);
// All number and flag fields of a category, in position order; count in *count.
const QSettingField *settingFields(quint32 category, int *count);

// Writes length bytes at pos into the record. Refused (false, record untouched) unless the range is
// exactly one number or flag field (a flag kept in an int slot also takes a one-byte write).
bool writeSettingBytes(quint32 category, void *record, int pos, int length, const void *bytes);
// Reads the field's bytes in the interface layout (little-endian); false when refused as above.
bool readSettingBytes(quint32 category, const void *record, int pos, int length, void *out);
