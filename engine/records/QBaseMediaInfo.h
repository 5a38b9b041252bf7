// The value records that travel with a clip: its complete description (QBaseMediaInfo), the
// project's output format, what the timeline needs to make clip and attached items, motion timing,
// keyframe entries and the compound main-play record.
#pragma once

#include "engine/records/QClipSettingData.h"
#include "platform/vidloom/vidloom.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

#include <memory>

// One effect parameter value: type 0 is a number.
struct QEffectParamValue
{
    int type = 0;
    double value = 0.0;
};

// Timing of a motion or animation; handed by value to the watermark-motion effect.
struct QMotionSettingData
{
    bool flag1 = false; // a transition half or an enter/exit animation at a clip edge
    bool flag2 = true;  // that half enters (lies at the clip's start)
    int reserved1 = 0, reserved2 = 0; // low and high halves of the transition's length beyond the edge
    int bLoop = 0;
    int nLoopCount = 1;
    qint64 startTime = 0;
    qint64 duration = 0;
    double acceleration = 0.0;
    qint64 delay = 0;
    // Placed so that the repetitions end startTime before the clip's end.
    bool anchorEnd = false;
    // The 8-bit picture whose grey levels order an alpha-map reveal (not owned).
    int alphaMapWidth = 0, alphaMapHeight = 0;
    const quint8 *alphaMapPixels = nullptr;
    int alphaMapStride = 0;
};

// One keyframe value.
struct QKeyframeValueData
{
    int angle = 0;
    double xpos = 0.0, ypos = 0.0;
    int opacity = 100;
    double scaleW = 100.0, scaleH = 100.0;
    double blur_variance = 0.0;

    bool operator==(const QKeyframeValueData &o) const;
    bool operator!=(const QKeyframeValueData &o) const { return !(*this == o); }
};

struct QKeyframeEntry
{
    qint64 time = 0;
    QKeyframeValueData value;
};

// The compound settings of a single-file (main-play) clip: four blocks applied in a fixed order.
struct QMainPlaySettingData
{
    // Block 1: main values.
    int b1Int0 = 0, b1Int1 = 1, b1Int2 = 1;
    QByteArray b1Text; // null at first
    int b1Int4 = 0, b1Int5 = 0;
    double b1Double1 = 0.0, b1Double2 = 0.0;
    int b1Percent[3] = {100, 100, 100}; // the first is a 100-centred brightness
    int b1Ints[5] = {0, 0, 0, 0, 0};     // [1] receives the level of b1Percent[0] on every application
    bool b1Flag = false;
    int b1Percent4 = 100;
    bool b1ColorFlag = false;
    quint32 b1Colour = 0xFF000000u;
    int b1Tail[3] = {0, 0, 0};
    double rect1[4] = {0.0, 0.0, 1.0, 1.0};
    double rect2[4] = {0.0, 0.0, 1.0, 1.0};

    // Block 2.
    QByteArray b2Text;
    int b2Ints[16] = {100, 0, 0, 100, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

    // Block 3: a text style.
    int b3Percent[3] = {100, 100, 100};
    int b3Ints[2] = {0, 0};
    QString fontName, fontFile;
    int fontSize = 18;
    bool bold = false, italic = false, underline = false, strikeout = false;
    int textAngle = 0;
    int b3Int = 0;
    quint32 textColour = 0xFFFFFFFFu, shadowColour = 0x80000000u, outlineColour = 0xFF000000u;
    double b3DoubleA = 0.5, b3DoubleB = 1.0;
    int shadowAngle = 45;
    int outlineBlur = 0, shadowBlur = 0;
    double b3Doubles[6] = {0.0, 0.0, 0.05, 0.05, 0.0, 0.0};

    // Block 4: changes and extra data.
    bool changed[5] = {true, true, true, true, true};
    QString b4Text;
    int k1 = -1, k2 = 0, k3 = 0, k4 = -1;
    int b4Ints[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    bool b4Flag = false;
    QByteArray buffers[6]; // each record owns its own bytes
    QMap<QString, QString> textMap1;
    QMap<QString, QByteArray> dataMap;
    QMap<QString, QString> textMap2;
    struct Entry
    {
        int a = 0, b = 0, c = 0, d = 0;
        QString text;
    };
    QList<Entry> entries;
};

// The output format of a project; also the frames the background and silence feeders make.
struct QMediaFormatInfo
{
    QColor bgColor = QColor(0, 0, 0, 255);
    int videoTag = int(VL_TAG_VIDEO_FRAMES);
    int width = 1280;
    int height = 720;
    double extraWidth = 0.0, extraHeight = 0.0;
    int mVframeFormat = VL_PIX_YUV420P;
    int audioTag = int(VL_TAG_AUDIO_FRAMES);
    int sampleRate = 44100;
    int channels = 2;
    int sampleFormat = 2;
    int frameRateFlag = 1;
    int padDropFlag = 1;
    int frameRateNum = 25;
    int frameRateDen = 1;

    // Compares everything but the audio tag and the two extra sizes.
    bool operator!=(const QMediaFormatInfo &o) const;
    bool operator==(const QMediaFormatInfo &o) const { return !(*this != o); }
    // One frame in µs; 0 when the rate is not usable (0/0 can come from a project file).
    qint64 frameDuration() const;
};

// What the timeline needs to make a clip item from a library resource.
struct QBaseGMBlockInfo
{
    int mediaType = 0;
    qint64 maxSourceLength = 0;
    qint64 sourceStart = 0;
    qint64 duration = 0;
    qint64 sourceLength = 0;
    QString name;
    QImage thumbnail;
    bool unbounded = false;
};

// The same for an item attached to a clip.
struct QEffectBlockInfo
{
    int kind = 0;
    qint64 duration = 0;
    QString name;
    QImage thumbnail;
    bool flag = false;
};

// The complete description of one clip, handed to its settings object.
class QBaseMediaInfo
{
public:
    QBaseMediaInfo();
    QBaseMediaInfo(const QBaseMediaInfo &other);
    // Sub-records that the target has and the source lacks are kept.
    QBaseMediaInfo &operator=(const QBaseMediaInfo &other);
    ~QBaseMediaInfo();

    int mType = 0;
    int mSubType = 0;
    int mToolType = 0;
    bool mHasVideo = false;
    bool mHasAudio = false;
    bool mExtraFlag = false;
    bool mTextEffectFlag = false;
    bool mTextEffectFlag2 = false;
    QByteArray mSourcePath; // UTF-8
    QByteArray mText;       // UTF-8
    QByteArray mProbeData;  // the engine's serialised description of the source
    QString mEffectName;
    QMap<QString, QEffectParamValue> mEffectParams;
    QString mMotionEffectName;
    QMap<QString, QEffectParamValue> mMotionEffectParams;

    // Sequence handles of a template clip; each description holds its own reference.
    vl_handle videoSequence() const { return mVideoSequence; }
    vl_handle audioSequence() const { return mAudioSequence; }
    void setVideoSequence(vl_handle h);
    void setAudioSequence(vl_handle h);

    // Getters copy the record out and answer false when it is absent; asked for a missing
    // secondary copy they first make it from the primary. Setters create the record when missing.
    bool videoData(QVideoSettingData &out, bool secondary = false);
    void setVideoData(const QVideoSettingData &in, bool secondary = false);
    bool audioData(QAudioSettingData &out, bool secondary = false);
    void setAudioData(const QAudioSettingData &in, bool secondary = false);
    bool textData(QTextSettingData &out, bool secondary = false);
    void setTextData(const QTextSettingData &in, bool secondary = false);
    bool mainPlayData(QMainPlaySettingData &out, bool secondary = false);
    void setMainPlayData(const QMainPlaySettingData &in, bool secondary = false);
    bool motionData(QMotionSettingData &out, bool secondary = false);
    void setMotionData(const QMotionSettingData &in, bool secondary = false);

    // Whether a record is stored, without creating anything.
    bool hasVideoData(bool secondary = false) const { return secondary ? bool(m2Video) : bool(mVideo); }
    bool hasAudioData(bool secondary = false) const { return secondary ? bool(m2Audio) : bool(mAudio); }
    bool hasTextData(bool secondary = false) const { return secondary ? bool(m2Text) : bool(mText1); }
    bool hasMainPlayData(bool secondary = false) const { return secondary ? bool(m2MainPlay) : bool(mMainPlay); }
    bool hasMotionData(bool secondary = false) const { return secondary ? bool(m2Motion) : bool(mMotion); }

private:
    vl_handle mVideoSequence = nullptr;
    vl_handle mAudioSequence = nullptr;
    std::unique_ptr<QVideoSettingData> mVideo;
    std::unique_ptr<QAudioSettingData> mAudio;
    std::unique_ptr<QTextSettingData> mText1;
    std::unique_ptr<QMainPlaySettingData> mMainPlay;
    std::unique_ptr<QMotionSettingData> mMotion;
    std::unique_ptr<QVideoSettingData> m2Video;
    std::unique_ptr<QTextSettingData> m2Text;
    std::unique_ptr<QAudioSettingData> m2Audio;
    std::unique_ptr<QMainPlaySettingData> m2MainPlay;
    std::unique_ptr<QMotionSettingData> m2Motion;
};

Q_DECLARE_METATYPE(QBaseMediaInfo)

// Registers "QBaseMediaInfo" with the meta-type system (idempotent).
void registerMediaInfoType();
