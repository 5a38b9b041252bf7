/*
 * Gives the clip description and its small value types their comparison, copying and ownership
 * behaviour. Each optional sub-record sits in a slot of its own as a primary and a secondary copy,
 * and the typed getters and setters all go through the same few templates, which test for a
 * missing record and create it where needed. The secondary copy is made from the primary the first
 * time it is asked for. The two sequence handles are counted references, so assignment, the
 * setters and the destructor change them through one helper that keeps the counts balanced.
 */
#include "engine/records/QBaseMediaInfo.h"

#include "widgets/QGMHelpers.h"

namespace {

// Copies a record that the source has; keeps the target's when the source has none.
template <typename T>
void copyRecord(std::unique_ptr<T> &to, const std::unique_ptr<T> &from)
{
    if (!from)
        return;
    // An existing record is assigned in place, so its address stays the same; otherwise a new one
    // is made. Either way the two descriptions never share a record.
    if (to)
        *to = *from;
    else
        to = std::make_unique<T>(*from);
}

// Once the secondary copy exists it stands alone: later changes to the primary no longer reach it.
// When the answer is false, out is left as it was, so the caller must test the result before using
// it.
template <typename T>
bool getRecord(std::unique_ptr<T> &primary, std::unique_ptr<T> &second, T &out, bool secondary)
{
    if (secondary) {
        if (!second) {
            if (!primary)
                return false;
            second = std::make_unique<T>(*primary);
        }
        out = *second;
        return true;
    }
    if (!primary)
        return false;
    out = *primary;
    return true;
}

template <typename T>
void setRecord(std::unique_ptr<T> &slot, const T &in)
{
    if (slot)
        *slot = in;
    else
        slot = std::make_unique<T>(in);
}

// The new reference is taken before the old one is dropped. If h is already in the slot and holds
// the last reference, the opposite order could destroy it. A null h just empties the slot.
void replaceSequence(vl_handle &slot, vl_handle h)
{
    vl_handle next = h ? vlPlayerRetain(h) : nullptr;
    if (slot)
        vlPlayerRelease(slot);
    slot = next;
}

} // namespace

bool QKeyframeValueData::operator==(const QKeyframeValueData &o) const
{
    return angle == o.angle && opacity == o.opacity && isDoubleEqual(xpos, o.xpos) && isDoubleEqual(ypos, o.ypos)
        && isDoubleEqual(scaleW, o.scaleW) && isDoubleEqual(scaleH, o.scaleH)
        && isDoubleEqual(blur_variance, o.blur_variance);
}

bool QMediaFormatInfo::operator!=(const QMediaFormatInfo &o) const
{
    // The rate is compared by its two parts, not by its quotient, so 25/1 and 50/2 count as
    // different formats.
    return bgColor != o.bgColor || videoTag != o.videoTag || width != o.width || height != o.height
        || mVframeFormat != o.mVframeFormat || sampleRate != o.sampleRate || channels != o.channels
        || sampleFormat != o.sampleFormat || frameRateFlag != o.frameRateFlag || padDropFlag != o.padDropFlag
        || frameRateNum != o.frameRateNum || frameRateDen != o.frameRateDen;
}

qint64 QMediaFormatInfo::frameDuration() const
{
    if (frameRateNum <= 0 || frameRateDen <= 0)
        return 0;
    // Widened before the multiplication, because a denominator above 2147 would overflow an int.
    // The division truncates: 25/1 gives 40000, and 30000/1001 gives 33366, so adding up durations
    // over many frames drifts from the exact time.
    return qint64(frameRateDen) * 1000000 / frameRateNum;
}

QBaseMediaInfo::QBaseMediaInfo() = default;

// The members already hold their defaults when the assignment runs, so there are no old handles to
// release and no old sub-records to keep.
QBaseMediaInfo::QBaseMediaInfo(const QBaseMediaInfo &other) { *this = other; }

QBaseMediaInfo &QBaseMediaInfo::operator=(const QBaseMediaInfo &o)
{
    if (this == &o)
        return *this;
    mType = o.mType;
    mSubType = o.mSubType;
    mToolType = o.mToolType;
    mHasVideo = o.mHasVideo;
    mHasAudio = o.mHasAudio;
    mExtraFlag = o.mExtraFlag;
    mTextEffectFlag = o.mTextEffectFlag;
    mTextEffectFlag2 = o.mTextEffectFlag2;
    mSourcePath = o.mSourcePath;
    mText = o.mText;
    mProbeData = o.mProbeData;
    replaceSequence(mVideoSequence, o.mVideoSequence);
    replaceSequence(mAudioSequence, o.mAudioSequence);
    mEffectName = o.mEffectName;
    mEffectParams = o.mEffectParams;
    mMotionEffectName = o.mMotionEffectName;
    mMotionEffectParams = o.mMotionEffectParams;
    copyRecord(mVideo, o.mVideo);
    copyRecord(mAudio, o.mAudio);
    copyRecord(mText1, o.mText1);
    copyRecord(mMainPlay, o.mMainPlay);
    copyRecord(mMotion, o.mMotion);
    copyRecord(m2Video, o.m2Video);
    copyRecord(m2Text, o.m2Text);
    copyRecord(m2Audio, o.m2Audio);
    copyRecord(m2MainPlay, o.m2MainPlay);
    copyRecord(m2Motion, o.m2Motion);
    return *this;
}

QBaseMediaInfo::~QBaseMediaInfo()
{
    replaceSequence(mVideoSequence, nullptr);
    replaceSequence(mAudioSequence, nullptr);
}

void QBaseMediaInfo::setVideoSequence(vl_handle h) { replaceSequence(mVideoSequence, h); }
void QBaseMediaInfo::setAudioSequence(vl_handle h) { replaceSequence(mAudioSequence, h); }

// These getters cannot be const, since asking for a secondary copy may create it.
bool QBaseMediaInfo::videoData(QVideoSettingData &out, bool secondary) { return getRecord(mVideo, m2Video, out, secondary); }
bool QBaseMediaInfo::audioData(QAudioSettingData &out, bool secondary) { return getRecord(mAudio, m2Audio, out, secondary); }
bool QBaseMediaInfo::textData(QTextSettingData &out, bool secondary) { return getRecord(mText1, m2Text, out, secondary); }
bool QBaseMediaInfo::mainPlayData(QMainPlaySettingData &out, bool secondary)
{
    return getRecord(mMainPlay, m2MainPlay, out, secondary);
}
bool QBaseMediaInfo::motionData(QMotionSettingData &out, bool secondary) { return getRecord(mMotion, m2Motion, out, secondary); }

// Writing the secondary copy leaves the primary alone and also ends the copying from it in
// getRecord.
void QBaseMediaInfo::setVideoData(const QVideoSettingData &in, bool secondary) { setRecord(secondary ? m2Video : mVideo, in); }
void QBaseMediaInfo::setAudioData(const QAudioSettingData &in, bool secondary) { setRecord(secondary ? m2Audio : mAudio, in); }
void QBaseMediaInfo::setTextData(const QTextSettingData &in, bool secondary) { setRecord(secondary ? m2Text : mText1, in); }
void QBaseMediaInfo::setMainPlayData(const QMainPlaySettingData &in, bool secondary)
{
    setRecord(secondary ? m2MainPlay : mMainPlay, in);
}
void QBaseMediaInfo::setMotionData(const QMotionSettingData &in, bool secondary) { setRecord(secondary ? m2Motion : mMotion, in); }

void registerMediaInfoType()
{
    static const int id = qRegisterMetaType<QBaseMediaInfo>("QBaseMediaInfo");
    Q_UNUSED(id)
}
