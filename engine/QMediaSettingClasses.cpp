/*
 * Fills the records of several clip kinds from a media description and later hands them to the
 * engine object that plays the clip. Where the description holds a finished record,
 * initFromMediaInfo() usually copies it; otherwise it falls back on what the kind can use, such as
 * the source path, probe data, plain text or a sequence. The open calls bind a source first and
 * then apply the settings, so they rely on records filled before. Handles built on the way are
 * reference counted, and the building helpers pass one reference to their caller. The creator at
 * the end maps a kind number to its class.
 */
#include "engine/QMediaSettingClasses.h"

#include "engine/QThirdEffectManager.h"
#include "player/MediaStreamHelpers.h"

namespace {

QBaseMediaInfo &editable(const QBaseMediaInfo &info)
{
    // Reading a secondary copy may create it from the primary (that is the description's rule).
    return const_cast<QBaseMediaInfo &>(info);
}

// A media-info handle built from probe data; the stream key is set on it when asked. Null without data.
vl_handle buildProbeHandle(const QByteArray &probe, int streamKey, bool setKey)
{
    if (probe.isEmpty())
        return nullptr;
    // The reference obtained here goes to the caller, who has to release it after use, as
    // keepBuilt() and the video clip's initFromMediaInfo() do.
    vl_handle h = vlStreamOpenMemory(probe.constData(), probe.size(), 1);
    if (h && setKey)
        vlStreamSetMode(h, streamKey);
    return h;
}

// Keeps a reference of a freshly built handle in a record slot and drops the built one.
template <typename R>
void keepBuilt(R *record, vl_handle built)
{
    // Without a handle the slot stays as it was, so a later open can still go by the source path.
    if (!built)
        return;
    record->setMediaInfo(built);
    vlStreamRelease(built);
}

// A sequence (mode 65) that plays the described media: its one video node takes the handle as
// source and the canvas takes the picture's size.
vl_handle makeSequence(vl_handle media)
{
    vl_handle seq = vlPlayerCreate(VL_PLAYER_SEQUENCE);
    if (!seq)
        return nullptr;
    vlPlayerSetVideoOption(seq, 1, -1);
    vl_handle probe = vlInfoCreate(-1);
    // The && chain stops at the first failure, so the canvas is set only from a picture with both
    // sides above zero; other media leave the new sequence's canvas alone.
    if (probe && vlInfoOpenStream(probe, media) && vlInfoWidth(probe) > 0 && vlInfoHeight(probe) > 0)
        vlCompSetCanvas(seq, vlInfoWidth(probe), vlInfoHeight(probe));
    if (probe)
        vlInfoRelease(probe);
    // The node has to exist before it can be fetched by index 0, so the count comes first.
    vlCompSetVideoNodeCount(seq, 1);
    vlNodeSetSource(vlCompVideoNode(seq, 0), media);
    return seq;
}

} // namespace

// ---- QTLVideoSetting ------------------------------------------------------------------------

QTLVideoSetting::QTLVideoSetting() : QBaseMediaSettings(1) { ensureWatermarkMotionManager(); }

bool QTLVideoSetting::audioSetting(QAudioSettingData &out, bool secondary)
{
    return QBaseMediaSettings::audioSetting(out, secondary);
}

bool QTLVideoSetting::initFromMediaInfo(const QBaseMediaInfo &constInfo)
{
    QBaseMediaInfo &info = editable(constInfo);
    // settingMask() answers from this value. It starts as 1, so sound counts as present until a
    // description says otherwise.
    m_hasAudio = info.mHasAudio ? 1 : 0;
    QVideoSettingData *V = videoRecord(false);
    if (V) {
        QVideoSettingData d;
        if (info.videoData(d)) {
            *V = d;
        } else {
            V->source_path = QString::fromUtf8(info.mSourcePath);
            // A stream key of 0 leaves the stream's mode untouched here, whereas the picture clip
            // sets its key in any case.
            if (vl_handle h = buildProbeHandle(info.mProbeData, V->stream_key, V->stream_key != 0)) {
                // The sequence made here is the record's one reference.
                V->setSequence(nullptr);
                V->sequence = makeSequence(h);
                // Drops the local reference whether or not a sequence was made. If none was,
                // V->sequence is null and openVideoSource() goes on to the media handle or the
                // path.
                vlStreamRelease(h);
            }
        }
        takeSecondaryVideo(info);
    }
    // One record is enough to go on. The result of takeSoundRecord() below is ignored, so a clip
    // with a picture record but no sound record still succeeds.
    if (!V && !audioRecord(false))
        return false;
    refreshWatermarkMotion();
    takeSoundRecord(info);
    return true;
}

// Shared by the video and sound clips: copies the finished sound record, or else stores the path
// and a handle built from the probe data. False means only that there is no sound record to fill.
bool QBaseMediaSettings::takeSoundRecord(QBaseMediaInfo &info)
{
    QAudioSettingData *A = audioRecord(false);
    if (!A)
        return false;
    QAudioSettingData d;
    if (info.audioData(d)) {
        *A = d;
    } else {
        A->source_path = QString::fromUtf8(info.mSourcePath);
        keepBuilt(A, buildProbeHandle(info.mProbeData, A->stream_key, A->stream_key != 0));
    }
    takeSecondaryAudio(info);
    return true;
}

// A null object gives false here, while openVideoSource() treats it as success. The result is that
// of the virtual applyAudioSetting(), which for video and sound clips ends in the volume envelope
// and so also needs a block.
bool QBaseMediaSettings::openSoundSource(vl_handle object)
{
    QAudioSettingData *A = object ? audioRecord(false) : nullptr;
    if (!A)
        return false;
    if (A->media_info)
        vlAudioSetSource(object, A->media_info);
    else
        bindPathSource(object, A->source_path, A->bReverse, A->reverseFilePath, false);
    return applyAudioSetting(object);
}

// Picks the first source available: the sequence, then the media handle, then the path with its
// reversed variant. The source is bound before the settings are applied to the same node.
bool QTLVideoSetting::openVideoSource(vl_handle object)
{
    if (!object)
        return true;
    QVideoSettingData *V = videoRecord(false);
    if (!V)
        return false;
    if (V->sequence)
        vlNodeSetComposition(object, V->sequence);
    else if (V->media_info)
        vlNodeSetSource(object, V->media_info);
    else
        bindPathSource(object, V->source_path, V->bReverse, V->reverseFilePath, true);
    vlNodeSetHideFlag(object, 1);
    refreshWatermarkMotion();
    return applyVideoSetting(object);
}

// ---- QTLImageSetting ------------------------------------------------------------------------

bool QTLImageSetting::initFromMediaInfo(const QBaseMediaInfo &constInfo)
{
    QBaseMediaInfo &info = editable(constInfo);
    // Called here and not in the constructor, where a virtual call could not reach a subclass's
    // override such as the empty one of QToolMediaSetting.
    ensureWatermarkMotionManager();
    QVideoSettingData *V = videoRecord(false);
    if (!V)
        return false;
    QVideoSettingData d;
    if (info.videoData(d)) {
        *V = d;
    } else {
        V->source_path = QString::fromUtf8(info.mSourcePath);
        keepBuilt(V, buildProbeHandle(info.mProbeData, V->stream_key, true));
    }
    takeSecondaryVideo(info);
    refreshWatermarkMotion();
    return true;
}

bool QTLImageSetting::openVideoSource(vl_handle object)
{
    if (!object)
        return true;
    QVideoSettingData *V = videoRecord(false);
    if (!V)
        return false;
    if (V->media_info)
        vlNodeSetSource(object, V->media_info);
    else
        bindPathSource(object, V->source_path, false, QString(), true);
    vlNodeSetHideFlag(object, 1);
    // The result is dropped: once the picture record exists, opening counts as successful.
    applyVideoSetting(object);
    refreshWatermarkMotion();
    return true;
}

// ---- QStdTextSetting ------------------------------------------------------------------------

bool QStdTextSetting::initFromMediaInfo(const QBaseMediaInfo &constInfo)
{
    QBaseMediaInfo &info = editable(constInfo);
    QTextSettingData *T = textRecord(false);
    if (!T)
        return false;
    // usesWatermarkMotion() reads these two flags, so they are filled before the motion manager is
    // asked for.
    m_effectFlag = info.mTextEffectFlag;
    m_effectFlag2 = info.mTextEffectFlag2;
    ensureWatermarkMotionManager();
    ensureHeadTailManager();
    attachHeadTailManager();
    QTextSettingData d;
    // A finished record goes through setTextSetting(); plain text replaces only the text field and
    // leaves the style values in the record as they are.
    if (info.textData(d))
        setTextSetting(d, false);
    else
        T->text = info.mText;
    takeSecondaryText(info);
    refreshWatermarkMotion();
    return true;
}

bool QStdTextSetting::openVideoSource(vl_handle object)
{
    QTextSettingData *T = textRecord(false);
    if (T && object)
        vlTextSetText(object, T->text.constData(), nullptr);
    // This is a virtual call, so a QTLImageTextSetting opened through this method runs its own
    // version, which also composes the picture.
    const bool ok = applyVideoSetting(object);
    refreshWatermarkMotion();
    return ok;
}

// ---- QTLImageTextSetting --------------------------------------------------------------------

bool QTLImageTextSetting::initFromMediaInfo(const QBaseMediaInfo &constInfo)
{
    if (!QStdTextSetting::initFromMediaInfo(constInfo))
        return false;
    QBaseMediaInfo &info = editable(constInfo);
    QVideoSettingData *V = videoRecord(false);
    // Without a picture record the text part alone is enough for success.
    if (!V)
        return true;
    // Cleared before the copy below, so a finished record still brings its own value of this flag.
    V->aux_flag_2 = false;
    QVideoSettingData d;
    if (info.videoData(d)) {
        *V = d;
    } else {
        V->source_path = QString::fromUtf8(info.mSourcePath);
        keepBuilt(V, buildProbeHandle(info.mProbeData, 0, false));
    }
    takeSecondaryVideo(info);
    return true;
}

// Applies the text, then composes it into the picture record and applies that record to the same
// object. A failure to apply the text ends the call before the picture is touched.
bool QTLImageTextSetting::applyVideoSetting(vl_handle object)
{
    if (!applyTextToEngine(object))
        return false;
    if (QThirdEffectManager *m = thirdEffectManager()) {
        int W = 0, H = 0;
        canvasSize(W, H);
        // If either canvas side is 0, both sides are taken from the player's coded size, so width
        // and height never come from different sources. If one is still 0 there is nothing to
        // compose against.
        if (W == 0 || H == 0) {
            W = vlPlayerCodedWidth(object);
            H = vlPlayerCodedHeight(object);
        }
        if (W == 0 || H == 0)
            return false;
        QVideoSettingData *V = videoRecord(false);
        QTextSettingData *T = textRecord(false);
        if (!V || !T)
            return true;
        // The record lends its scale fields to the composition, which works with the text's scale.
        // The picture's own values are put back afterwards, because applyVideoToEngine() sends
        // them to the node.
        const double sx = V->scale_x, sy = V->scale_y;
        V->xpos = V->ypos = V->width = V->height = 0.0;
        V->canvas_width = W;
        V->canvas_height = H;
        V->angle = T->text_angle;
        double x = T->xpos, y = T->ypos;
        // Composition works on a top-left position, while the record may keep another convention,
        // so the text position is converted with the text box's size.
        if (QBaseAgileSettings *conv = agileSettings()) {
            const auto p = conv->recordToTopLeft(T->xpos, T->ypos, T->box_width, T->box_height);
            x = p.first;
            y = p.second;
        }
        V->xpos = x;
        V->ypos = y;
        V->width = T->box_width;
        V->height = T->box_height;
        V->scale_x = T->scale_x;
        V->scale_y = T->scale_y;
        m->composeImage(*V);
        V->scale_x = sx;
        V->scale_y = sy;
        // Converts back using the rectangle as it stands after composing. applyVideoToEngine()
        // turns the record into a top-left position itself, so leaving it unconverted would shift
        // the picture twice.
        if (QBaseAgileSettings *conv = agileSettings()) {
            const auto p = conv->topLeftToRecord(V->xpos, V->ypos, V->width, V->height);
            V->xpos = p.first;
            V->ypos = p.second;
        }
        vlNodeSetSource(object, V->media_info);
    }
    applyVideoToEngine(object);
    return true;
}

// ---- QTLTemplateSetting ---------------------------------------------------------------------

QTLTemplateSetting::QTLTemplateSetting() : QBaseMediaSettings(5) { ensureWatermarkMotionManager(); }

// Template clips fall back on the description's ready sequences, not on a path or probe data.
// Missing records are skipped and the result is still true.
bool QTLTemplateSetting::initFromMediaInfo(const QBaseMediaInfo &constInfo)
{
    QBaseMediaInfo &info = editable(constInfo);
    if (QVideoSettingData *V = videoRecord(false)) {
        QVideoSettingData d;
        if (info.videoData(d))
            *V = d;
        else
            V->setSequence(info.videoSequence());
        takeSecondaryVideo(info);
    }
    refreshWatermarkMotion();
    if (QAudioSettingData *A = audioRecord(false)) {
        QAudioSettingData d;
        if (info.audioData(d))
            *A = d;
        else
            A->setSequence(info.audioSequence());
        takeSecondaryAudio(info);
    }
    return true;
}

bool QTLTemplateSetting::openVideoSource(vl_handle object)
{
    if (!object)
        return true;
    // Without a sequence nothing is bound, but the settings below are applied all the same.
    if (QVideoSettingData *V = videoRecord(false); V && V->sequence)
        vlNodeSetComposition(object, V->sequence);
    refreshWatermarkMotion();
    applyVideoSetting(object);
    return true;
}

bool QTLTemplateSetting::openAudioSource(vl_handle object)
{
    if (!object)
        return true;
    if (QAudioSettingData *A = audioRecord(false); A && A->sequence)
        vlAudioSetComposition(object, A->sequence);
    applyAudioSetting(object);
    return true;
}

// ---- QTLMainPlaySetting ---------------------------------------------------------------------

bool QTLMainPlaySetting::initFromMediaInfo(const QBaseMediaInfo &constInfo)
{
    QMainPlaySettingData *M = mainPlayRecord(false);
    if (!M)
        return false;
    // A description without main-play data leaves the record as it was and still counts as
    // success.
    QMainPlaySettingData d;
    if (editable(constInfo).mainPlayData(d))
        *M = d;
    return true;
}

// ---- QTLPresetSetting -----------------------------------------------------------------------

bool QTLPresetSetting::initFromMediaInfo(const QBaseMediaInfo &constInfo)
{
    QBaseMediaInfo &info = editable(constInfo);
    QVideoSettingData *V = videoRecord(false);
    QTextSettingData *T = textRecord(false);
    QAudioSettingData *A = audioRecord(false);
    // A picture preset uses the picture and text records, a sound preset the sound record, so any
    // one of them is enough.
    if (!V && !T && !A)
        return false;
    if (V && !info.hasVideoData()) {
        V->source_path = QString::fromUtf8(info.mSourcePath);
        keepBuilt(V, buildProbeHandle(info.mProbeData, 0, false));
        refreshWatermarkMotion();
    }
    if (T) {
        QTextSettingData d;
        if (info.textData(d))
            setTextSetting(d, false);
        else
            T->text = info.mText;
    }
    if (A && !info.hasAudioData()) {
        A->source_path = QString::fromUtf8(info.mSourcePath);
        keepBuilt(A, buildProbeHandle(info.mProbeData, 0, false));
    }
    return true;
}

// Binds the source on every application, not just on opening, since openVideoSource() only
// forwards here. Succeeds if the picture or the text could be applied.
bool QTLPresetSetting::applyVideoSetting(vl_handle object)
{
    QVideoSettingData *V = object ? videoRecord(false) : nullptr;
    QTextSettingData *T = object ? textRecord(false) : nullptr;
    if (!V && !T)
        return false;
    bool ok = false;
    if (V) {
        if (V->media_info) {
            vlNodeSetSource(object, V->media_info);
        } else {
            // Clears the old source before the file is set. The UTF-8 bytes stay in a local
            // variable because the pointer from constData() is valid only while they live.
            vlNodeSetSource(object, nullptr);
            const QByteArray path = V->source_path.toUtf8();
            vlNodeSetImageFile(object, path.isEmpty() ? nullptr : path.constData());
        }
        ok = applyVideoToEngine(object);
        refreshWatermarkMotion();
    }
    // The text call stands first on purpose of order: with ok on the left, || would skip the text
    // whenever the picture had succeeded.
    if (T)
        ok = applyTextToEngine(object) || ok;
    return ok;
}

bool QTLPresetSetting::applyAudioSetting(vl_handle object)
{
    QAudioSettingData *A = object ? audioRecord(false) : nullptr;
    if (!A)
        return false;
    if (A->media_info) {
        vlAudioSetSource(object, A->media_info);
    } else {
        vlAudioSetSource(object, nullptr);
        const QByteArray path = A->source_path.toUtf8();
        vlAudioSetSoundFile(object, path.isEmpty() ? nullptr : path.constData());
    }
    // Ends in the volume envelope, so the result is false while the settings have no block, even
    // though the source is already bound.
    return applyAudioToEngine(object);
}

// ---- QMediaSettingCreator -------------------------------------------------------------------

QBaseMediaSettings *QMediaSettingCreator::create(int kind)
{
    // The caller owns the new object and gives it back through release(). Numbers not listed, such
    // as 0 or 10, yield null.
    switch (kind) {
    case 1:
        return new QTLVideoSetting;
    case 2:
        return new QTLAudioSetting;
    // Both kinds share one class, and the number is passed on so the object keeps its own kind.
    case 3:
    case 12:
        return new QTLImageSetting(kind);
    case 4:
        return new QStdTextSetting;
    case 5:
        return new QTLTemplateSetting;
    case 6:
        return new QTLMainPlaySetting;
    // The comparison selects the variant: 7 makes the picture and text preset, 8 the sound preset.
    case 7:
    case 8:
        return new QTLPresetSetting(kind == 7);
    case 9:
        return new QTLImageTextSetting;
    case 13:
        return new QToolMediaSetting;
    case 15:
        return new QTextCombinedSetting;
    default:
        return nullptr;
    }
}

// Null is allowed, as delete ignores it. Subclass members are freed too, because the base class
// has a virtual destructor.
void QMediaSettingCreator::release(QBaseMediaSettings *settings) { delete settings; }
