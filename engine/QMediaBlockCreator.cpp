/*
 * Turns a library resource into what a timeline block needs: a media description and block data
 * such as length, name and thumbnail. Separate entry points serve ordinary media, transitions and
 * behaviours, and opening or closing texts. The media path picks a builder by resource code, lays
 * a stored description over its result, then loads the thumbnail and fills lengths that are still
 * zero, in that order. A description keeps two copies of a video record, selected by the bool
 * passed to setVideoData, and the builders may fill them differently. When an entry point returns
 * false, the outputs may already be partly written.
 */
#include "engine/QMediaBlockCreator.h"

#include "attributes/QMediaGeometryController.h"
#include "editor/common/EditorSettings.h"
#include "engine/QCombinedGeometry.h"
#include "library/data/QGMTMBaseConfigExParser.h"
#include "library/data/QGMTMConfigExData.h"
#include "library/data/QGMTMIObjectData.h"
#include "library/data/QGMTMRegionalRes.h"
#include "library/data/QGMTMTextCombinerRes.h"
#include "library/data/QGMTMTextRes.h"
#include "library/data/QGMTMTransitionsRes.h"
#include "library/views/QGMTMThumbnailFile.h"
#include "library/common/ResourceMediaInfo.h"
#include "splitscreen/records/QGMTMPictureSetting.h"
#include "splitscreen/records/QGMTMTextSetting.h"
#include "workarea/common/QTextRenderSettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QMutex>

#include <sys/stat.h>

namespace {

// One switch for the whole program, read in fillVideoRecord; changing it affects only descriptions
// built afterwards.
bool g_relativeScale = false;

constexpr qint64 kUnboundedSource = 3600000000000LL; // 1000 hours
constexpr qint64 kToolLength = 5000000;
constexpr qint64 kFallbackLength = 5000000;

// The plain canvas size goes to the resource readers, while scale fitting uses canvasW and
// canvasH, which include the extra width and height.
QSize canvasOf(const QMediaFormatInfo &f) { return QSize(f.width, f.height); }
double canvasW(const QMediaFormatInfo &f) { return f.width + f.extraWidth; }
double canvasH(const QMediaFormatInfo &f) { return f.height + f.extraHeight; }

QMap<QString, QEffectParamValue> paramValues(const EffectParamMap &params)
{
    QMap<QString, QEffectParamValue> out;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        QEffectParamValue v;
        v.type = it->kind;
        v.value = it->value;
        out.insert(it.key(), v);
    }
    return out;
}

// The picture, fitted into 200 x 200 with its aspect kept; null when it cannot be read. The clips of one file
// share one picture (read and scaled once while the file is unchanged), not a copy each.
QImage thumbnailOf(const QString &path)
{
    if (path.isEmpty())
        return {};
    struct Kept
    {
        qint64 changed;
        QImage picture;
    };
    static QMutex lock;
    static QHash<QString, Kept> kept;
    // The change time as the system keeps it: the local-time form sets up the time zone on every call, which a
    // project of thousands of clips would pay for each clip.
    struct stat st;
    // Taken before the picture is read, so if the file changes during the read, the entry carries
    // the old time and the next call reads again. A file that cannot be examined gets -1.
    const qint64 changed = ::stat(QFile::encodeName(path).constData(), &st) == 0
                               ? qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec
                               : -1;
    {
        // The lock covers only the look-up and, further down, the insertion. Decoding runs outside
        // it, so a slow file does not hold up other threads; two threads may then read the same
        // file, and the later insertion simply replaces the earlier.
        QMutexLocker locked(&lock);
        const auto found = kept.constFind(path);
        if (found != kept.constEnd() && found->changed == changed)
            return found->picture;
    }
    // Only a regular file of a sane size: the path comes from a project file (a FIFO would block the reader).
    QImage image = readThumbnailPicture(path);
    // Small pictures are enlarged too: 100 x 50 becomes 200 x 100, and 1920 x 1080 becomes about
    // 200 x 112.
    if (!image.isNull())
        image = image.scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QMutexLocker locked(&lock);
    if (kept.size() >= 256)
        kept.clear(); // a bound, not a policy: reading again is only slower
    // A null picture is kept as well, so an unreadable file is not tried again for every clip
    // until its change time differs or the cache is emptied.
    kept.insert(path, Kept{changed, image});
    return image;
}

QString errorPicturePath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/image/Timeline/error.png"); }

// A stream handle of the probe bytes, kept by the record (its own reference), or none.
void takeProbeBytes(QVideoSettingData &V, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    vl_handle temp = vlStreamOpenMemory(bytes.constData(), bytes.size(), 1);
    V.setMediaInfo(temp);
    if (temp)
        vlStreamRelease(temp);
}

void fillVideoRecord(const QGMTMVideoSetting &s, const QMediaFormatInfo &format, QBaseMediaInfo &info)
{
    QVideoSettingData V;
    V.source_path = s.path;
    V.image_path = s.secondPath;
    V.scale_x = s.percentA;
    V.scale_y = s.percentB;
    V.extra[2] = s.width;
    V.extra[3] = s.height;
    V.extra[4] = s.displayWidth;
    V.extra[5] = s.displayHeight;
    V.brightness = s.brightness;
    V.saturation = s.saturation;
    V.contrast = s.contrast;
    V.hue = s.hue;
    V.mix_mode = s.mixMode;
    V.loop = s.loop;
    V.aux_int_1 = s.frameRateNumerator;
    V.aux_int_2 = s.frameRateDenominator;

    double sw = 0.0, sh = 0.0;
    // The result can be ignored because the pair is zeroed on failure; zeros then lead to the
    // pixel size from the setting and to the 0.5 fallback below.
    settingScalePair(s, format, sw, sh);
    V.extra[0] = s.width;
    V.extra[1] = s.height;
    const double W = canvasW(format), H = canvasH(format);
    // The size in pixels on the canvas replaces the setting's own size once both sides are
    // positive: a 1920 x 1080 canvas with scales 0.5 and 1 gives 960 x 1080.
    if (W * sw > 0 && H * sh > 0) {
        V.extra[0] = W * sw;
        V.extra[1] = H * sh;
    }
    V.width = sw == 0.0 ? 0.5 : sw;
    V.height = sh == 0.0 ? 0.5 : sh;
    V.setSequence(s.engineHandle());
    takeProbeBytes(V, s.imageData);
    // This copy is stored before the setting's scale factor is applied, so it keeps the plain
    // fitted size. With a fitted width of 0.5 and a factor of 2, the copy stored here has 0.5 and
    // the one stored below has 1.0.
    info.setVideoData(V, true);

    const double factor = s.scale == 0.0 ? 1.0 : s.scale;
    if (g_relativeScale && W > 0 && H > 0) {
        // In relative mode the size follows from the source's pixels instead of the fit: 960
        // pixels on a 1920 canvas give 0.5 before the factor.
        V.width = s.width / W * factor;
        V.height = s.height / H * factor;
    } else {
        V.width *= factor;
        V.height *= factor;
    }
    info.setVideoData(V, false);
    // The local record's handles are released only after both copies have been handed to the
    // description; an earlier release would hand over handles already given up.
    V.releaseHandles();
}

void fillAudioRecord(const ResourceMediaInfo &s, QBaseMediaInfo &info)
{
    QAudioSettingData A;
    A.setSequence(s.engineHandle());
    A.source_path = s.path;
    A.loop = s.loop;
    info.setAudioData(A, false);
    A.releaseHandles();
}

void fillTextRecord(const QGMTMTextSetting &s, QBaseMediaInfo &info)
{
    QTextSettingData T;
    T.text = s.text.toUtf8();
    // The record gets an installed family or the default one, so the name may differ from the one
    // in the setting.
    T.font_name = resolveFontFamily(s.fontFamily);
    T.font_file = s.fontFile;
    T.text_size = s.fontSize;
    T.text_bold = s.bold != 0;
    T.text_italic = s.italic != 0;
    T.text_underline = s.underline != 0;
    T.text_strikeout = s.strikeout != 0;
    T.text_color = s.textColor;
    T.outline_color = s.outlineColor;
    T.shadow_color = s.shadowColor;
    T.outline_blur = s.outlineBlur;
    T.outline_size = s.outlineSize;
    T.shadow_offset = s.shadowOffset;
    T.spacing_h = s.horizontalSpacing;
    T.spacing_v = s.verticalSpacing;
    T.asstype = s.effectKind;
    // The record's angle is turned by 45 degrees against the setting's: 0 there is 45 here.
    T.shadow_angle = s.shadowAngle + 45;
    info.setTextData(T, false);
}

// The centre of a filter picture cut to the canvas's aspect.
void centreCrop(QVideoSettingData &V, const QGMTMVideoSetting &s, const QMediaFormatInfo &format)
{
    const double W = format.width, H = format.height;
    double w = s.displayWidth, h = s.displayHeight;
    // The display size is preferred; if either side of it is missing, the pixel size replaces
    // both, so the two are not mixed in one aspect.
    if (w == 0 || h == 0) {
        w = s.width;
        h = s.height;
    }
    if (W == 0 || H == 0 || w == 0 || h == 0)
        return;
    // Compares the aspects by cross-multiplying, without dividing. A 1080 x 1080 picture on a 1920
    // x 1080 canvas is the narrower one: it keeps its full width, the kept height is 0.5625 and
    // the top 0.21875. A 2560 x 1080 picture takes the other branch, with width 0.75 and left
    // 0.125. Equal aspects also go there and keep everything.
    if (H * w < W * h) {
        V.cropf_height = (H * w) / (W * h);
        V.cropf_top = (1 - V.cropf_height) / 2;
        V.cropf_left = 0;
        V.cropf_width = 1;
    } else {
        V.cropf_width = (W * h) / (H * w);
        V.cropf_left = (1 - V.cropf_width) / 2;
        V.cropf_top = 0;
        V.cropf_height = 1;
    }
}

// Maps a range of 255 onto 100 and drops the fraction: 255 gives 100, 128 gives 50, and negative
// values keep their sign.
int balanceOf(int value) { return value * 100 / 255; }

// The area tool's record by its kind (1 to 10).
void fillToolRecord(const RegionalToolParams &p, int tool, QBaseMediaInfo &info)
{
    QVideoSettingData V;
    switch (tool) {
    case 1:
        V.mosaic = p.mosaicSize;
        break;
    case 2:
        V.overlayScaleW = V.overlayScaleH = p.magnification;
        break;
    case 3:
        V.offset_y = V.offset_u = V.offset_v = 0x7fffffff;
        break;
    case 4:
        V.blur_variance = p.blur;
        break;
    case 5:
        V.sharpen = p.sharpen;
        break;
    case 6:
        V.sharpen = p.smooth;
        break;
    case 7:
        V.brightness = p.brightness;
        V.saturation = p.saturation;
        V.contrast = p.contrast;
        V.hue = p.hue;
        V.balance_red = balanceOf(p.red);
        V.balance_blue = balanceOf(p.blue);
        V.balance_green = balanceOf(p.green);
        break;
    case 8:
        V.brightness = p.brightness;
        V.saturation = p.saturation;
        V.contrast = p.contrast;
        V.hue = p.hue;
        V.param_strength = 100.0;
        V.offset_u = p.offsetU;
        V.offset_v = p.offsetV;
        break;
    case 9:
        V.filterEffName = p.effectName;
        V.filterEff_strength = p.strength;
        break;
    case 10:
        V.balance_red = balanceOf(p.red);
        V.balance_blue = balanceOf(p.blue);
        V.balance_green = balanceOf(p.green);
        break;
    default:
        break;
    }
    // The area's place and size are common to all kinds, including one the switch does not know.
    V.xpos = p.posx;
    V.ypos = p.posy;
    V.width = p.width;
    V.height = p.height;
    const QSize canvas = QMediaGeometryController::instance()->canvasSize();
    // Width and height are fractions of the geometry controller's canvas; the pixel size is
    // written only when both products are positive.
    if (canvas.width() * V.width > 0 && canvas.height() * V.height > 0) {
        V.extra[0] = canvas.width() * V.width;
        V.extra[1] = canvas.height() * V.height;
    }
    info.setVideoData(V, false);
}

// 1 to 10 for the ten area-tool codes (one bit each above 0x8000000), else 0.
int toolKindOf(int code)
{
    if ((code & ~0x3ff) != 0x8000000)
        return 0;
    // Exactly one of the ten low bits may be set: 0x8000004 leaves 4, which is bit 2, and gives
    // kind 3, while 0x8000003 has two bits and gives 0.
    const int bits = code & 0x3ff;
    for (int i = 0; i < 10; ++i)
        if (bits == (1 << i))
            return i + 1;
    return 0;
}

// The description of an earlier edit of the resource, when its companion keeps one.
QBaseMediaInfo *storedDescription(QGMTMIObjectData *resource)
{
    QGMTMBaseConfigExParser *companion = resource->companion();
    QGMTMConfigExData *data = companion ? companion->data() : nullptr;
    // Points into the companion's own data, so the caller must not delete it or hold on to it.
    return data ? &data->mediaInfo : nullptr;
}

void takeStoredDescription(QGMTMIObjectData *resource, QBaseMediaInfo &info)
{
    QBaseMediaInfo *stored = storedDescription(resource);
    if (!stored)
        return;
    QVideoSettingData old;
    if (stored->videoData(old, false)) {
        QVideoSettingData now;
        if (info.videoData(now, false)) {
            // The stored edit wins for the look of the clip, but paths, the first four extra
            // values and both handles come from the resource as just read, so an old edit does not
            // bring back an outdated source.
            old.source_path = now.source_path;
            old.image_path = now.image_path;
            for (int i = 0; i < 4; ++i)
                old.extra[i] = now.extra[i];
            old.setMediaInfo(now.media_info);
            old.setSequence(now.sequence);
            now.releaseHandles();
        }
        // Both copies receive the same record, which also replaces the unscaled one left by
        // fillVideoRecord.
        info.setVideoData(old, true);
        info.setVideoData(old, false);
        old.releaseHandles();
    }
    QAudioSettingData oldAudio;
    // Stored sound is taken only if the new description already has sound, so an old edit cannot
    // add an audio part to a clip without one.
    if (stored->hasAudioData(false) && info.hasAudioData(false) && stored->audioData(oldAudio, false)) {
        info.setAudioData(oldAudio, false);
        info.setAudioData(oldAudio, true);
        oldAudio.releaseHandles();
    }
    QTextSettingData oldText;
    if (stored->textData(oldText, false)) {
        oldText.scale_pending = true;
        info.setTextData(oldText, false);
        info.setTextData(oldText, true);
    }
    // The stored effect replaces the one a builder has just read, whatever it holds, so this has
    // to follow the builder.
    info.mEffectName = stored->mEffectName;
    info.mEffectParams = stored->mEffectParams;
}

bool initTemplate(QGMTMIObjectData *r, const QMediaFormatInfo &format, QBaseMediaInfo &info, QBaseGMBlockInfo &block)
{
    QGMTMVideoSetting video;
    ResourceMediaInfo audio;
    const bool hasVideo = r->readVideoSetting(video, canvasOf(format), 0);
    const bool hasAudio = r->readAudioSetting(audio, 0);
    // Either part is enough for a template; the description is marked as having both all the same.
    if (!hasVideo && !hasAudio)
        return false;
    info.mType = 5;
    info.mHasVideo = info.mHasAudio = true;
    block.mediaType = 16;
    if (hasVideo)
        fillVideoRecord(video, format, info);
    if (hasAudio)
        fillAudioRecord(audio, info);
    block.duration = video.duration;
    return true;
}

bool initText(QGMTMIObjectData *r, int code, QBaseMediaInfo &info, QBaseGMBlockInfo &block)
{
    QGMTMTextSetting text;
    if (!r->readTextSetting(text, 0))
        return false;
    info.mType = 4;
    info.mHasVideo = true;
    block.duration = text.duration != 0 ? text.duration : defaultDuration(TextDuration);
    fillTextRecord(text, info);
    info.mTextEffectFlag = info.mTextEffectFlag2 = false;
    // A plain style never carries effect parameters; what makes it a picture text is a background it can draw.
    const bool drawnBackground = code == 8193 && (text.backgroundType == 1 || text.backgroundType == 2)
                                 && !QFileInfo(text.backgroundPicture).isDir();
    // The order of the tests matters: for code 8193 a drawable background is checked first, so
    // such a text becomes type 9 even without parameters. Without a background, missing parameters
    // set the two flags and keep type 4, while existing ones give type 9. Code 8194 keeps type 4
    // with sub-kind 1, and 8196 gets type 9 with sub-kind 2. A text with no effect name skips all
    // this.
    if (!text.effectName.isEmpty()) {
        if (drawnBackground) {
            info.mSubType = 3;
            info.mType = 9;
        } else if (code == 8193 && text.effectParams.isEmpty()) {
            info.mTextEffectFlag = info.mTextEffectFlag2 = true;
        } else if (code == 8193) {
            info.mSubType = 3;
            info.mType = 9;
        } else if (code == 8194) {
            info.mSubType = 1;
        } else if (code == 8196) {
            info.mSubType = 2;
            info.mType = 9;
        }
        info.mEffectName = text.effectName;
        info.mEffectParams = paramValues(text.effectParams);
    }
    block.mediaType = 4;
    return true;
}

bool initTool(QGMTMIObjectData *r, int tool, QBaseMediaInfo &info, QBaseGMBlockInfo &block)
{
    info.mType = 13;
    info.mToolType = tool;
    RegionalToolParams params;
    if (!r->readAreaToolSetting(&params, 0))
        return false;
    info.mHasVideo = true;
    block.mediaType = 128;
    block.duration = kToolLength;
    fillToolRecord(params, tool, info);
    return true;
}

bool initCombined(QGMTMIObjectData *r, const QMediaFormatInfo &format, QBaseMediaInfo &info, QBaseGMBlockInfo &block)
{
    QGMTMVideoSetting video;
    r->readVideoSetting(video, canvasOf(format), 0);
    // Writes the placement into both video records of the description, after converting it to the
    // current canvas.
    fitCombinedTextToCanvas(r, &info, &format);
    info.mHasVideo = true;
    info.mHasAudio = false;
    info.mType = 15;
    block.mediaType = 256;
    block.duration = video.duration;
    return true;
}

// Probed media: pictures, videos, sounds and the library kinds built on them.
bool initProbed(QGMTMIObjectData *r, int code, const QMediaFormatInfo &format, QBaseMediaInfo &info,
                QBaseGMBlockInfo &block, bool &missing)
{
    QGMTMVideoSetting video;
    ResourceMediaInfo audio;
    const bool hasVideo = r->readVideoSetting(video, canvasOf(format), 0);
    const bool hasAudio = r->readAudioSetting(audio, 0);
    QString path;
    if (hasVideo) {
        // Video decides the timing when there is both picture and sound. For a 60 s source trimmed
        // to 20 s from 10 s, sourceStart is 10 s, the block lasts 20 s, and both source lengths
        // stay 60 s.
        block.sourceStart = video.trimStart;
        block.maxSourceLength = video.duration;
        block.sourceLength = video.duration;
        block.duration = video.trimLength != 0 ? video.trimLength : video.duration;
        path = video.path;
    } else if (hasAudio) {
        // A sound without any length cannot make a block, whereas a picture resource with zero
        // length is accepted and treated as a still below.
        if (audio.trimLength == 0 && audio.duration == 0)
            return false;
        block.sourceStart = audio.trimStart;
        block.maxSourceLength = audio.duration;
        block.sourceLength = audio.duration;
        block.duration = audio.trimLength != 0 ? audio.trimLength : audio.duration;
        path = audio.path;
    } else {
        return false;
    }
    if (hasVideo) {
        info.mHasVideo = true;
        // A zero length is what marks a still picture, so the default photo length may be filled
        // in only after this test; earlier, every still would become a video.
        if (block.duration != 0) {
            info.mType = 1;
            info.mHasAudio = hasAudio;
            block.mediaType = 1;
        } else {
            info.mType = 3;
            block.mediaType = 8;
        }
    } else {
        info.mType = 2;
        info.mHasAudio = true;
        block.mediaType = 2;
    }
    // Only the description's type changes here; the block keeps the media type chosen above.
    if (code == 8)
        info.mType = 12;
    // A missing file does not make the call fail: the block is still built, and the caller shows
    // the error picture as its thumbnail.
    missing = !path.isEmpty() && !QFile::exists(path);
    info.mSourcePath = path.toUtf8();

    bool loop = false;
    if (hasVideo) {
        fillVideoRecord(video, format, info);
        if (code == 8 || code == 16) {
            QVideoSettingData V;
            // The record is read back, changed and stored again in the same copy, so the other
            // copy keeps neither the flags nor the crop.
            info.videoData(V, false);
            V.aux_flag_1 = true;
            if (code == 8 && video.autoCrop) {
                V.aux_flag_4 = true;
                centreCrop(V, video, format);
            }
            info.setVideoData(V, false);
            V.releaseHandles();
        }
        info.mExtraFlag = video.mediaFlag;
        loop = video.loop;
    }
    if (hasAudio) {
        fillAudioRecord(audio, info);
        // When there is both picture and sound, this replaces the flag set from the video.
        info.mExtraFlag = audio.fromVideo;
        loop = loop || audio.loop;
    }
    if (block.duration == 0)
        block.duration = defaultDuration(PhotoDuration);
    // Looping in either part removes the limit on the block's source length. sourceLength keeps
    // the real length, and the nonzero maximum is left alone by the zero check in
    // initMediaBlockInfo.
    if (loop) {
        block.unbounded = true;
        block.maxSourceLength = kUnboundedSource;
    }
    return true;
}

void loadEffectThumbnail(QGMTMIObjectData *r, QString &name, QImage &thumbnail, const QString &fallbackName)
{
    QGMTMDisplayInfo display;
    r->displayInfo(display);
    name = display.name.isEmpty() ? fallbackName : display.name;
    thumbnail = thumbnailOf(display.thumbnailPath);
}

} // namespace

void setRelativeScaleMode(bool on) { g_relativeScale = on; }
bool relativeScaleMode() { return g_relativeScale; }

bool fittedScalePair(int w, int h, const QMediaFormatInfo &format, double &sw, double &sh)
{
    // Cleared before the checks so that a caller ignoring the result sees zeros rather than old
    // values.
    sw = sh = 0.0;
    if (w <= 0 || h <= 0 || canvasW(format) <= 0 || canvasH(format) <= 0)
        return false;
    const QPair<double, double> fit =
        QMediaGeometryController::instance()->fitSize(w, h, canvasW(format), canvasH(format), false);
    sw = fit.first;
    sh = fit.second;
    return sw != 0.0 && sh != 0.0;
}

bool settingScalePair(const QGMTMVideoSetting &s, const QMediaFormatInfo &format, double &sw, double &sh)
{
    // A complete display size comes first, then scales given in the setting, which are used
    // without fitting, and the pixel size last.
    if (s.displayWidth != 0 && s.displayHeight != 0)
        return fittedScalePair(s.displayWidth, s.displayHeight, format, sw, sh);
    if (s.horizontalScale != 0.0 && s.verticalScale != 0.0) {
        sw = s.horizontalScale;
        sh = s.verticalScale;
        return true;
    }
    return fittedScalePair(s.width, s.height, format, sw, sh);
}

bool initMediaBlockInfo(QGMTMIObjectData *resource, const QMediaFormatInfo *format, QBaseMediaInfo *info,
                        QBaseGMBlockInfo *block)
{
    if (!resource || !format || !info || !block)
        return false;
    const int code = resource->resourceType();
    bool missing = false;
    bool ok = false;
    // These codes belong to the transition and opening/closing entry points; without this check
    // they would fall through to initProbed.
    if (code == 512 || code == 1024 || code == 8192)
        return false;
    if (code == 64)
        ok = initTemplate(resource, *format, *info, *block);
    else if (code == 8193 || code == 8194 || code == 8196)
        ok = initText(resource, code, *info, *block);
    else if (const int tool = toolKindOf(code))
        ok = initTool(resource, tool, *info, *block);
    else if (code == 4096)
        ok = initCombined(resource, *format, *info, *block);
    else
        ok = initProbed(resource, code, *format, *info, *block, missing);
    if (!ok)
        return false;

    // Must follow the builder: it takes the current paths and handles from the records the builder
    // filled and would otherwise be overwritten by them.
    takeStoredDescription(resource, *info);
    QGMTMDisplayInfo display;
    resource->displayInfo(display);
    block->name = display.name;
    block->thumbnail = thumbnailOf(missing ? errorPicturePath() : display.thumbnailPath);

    if (block->duration == 0)
        block->duration = kFallbackLength;
    // The trimmed-off beginning counts as part of the source: with a duration of 5 s and a
    // sourceStart of 2 s, both lengths become 7 s. The duration is therefore settled first.
    if (block->maxSourceLength == 0)
        block->maxSourceLength = block->duration + block->sourceStart;
    if (block->sourceLength == 0)
        block->sourceLength = block->duration + block->sourceStart;
    return true;
}

bool initTransitionBlockInfo(QGMTMIObjectData *resource, const QMediaFormatInfo *format, QBaseMediaInfo *info,
                             QEffectBlockInfo *block)
{
    if (!resource || !format || !info || !block)
        return false;
    const int code = resource->resourceType();
    if (code != 512 && code != 1024)
        return false;
    TransitionMotionParams params;
    if (!resource->readMotionSetting(&params, 0))
        return false;
    info->mMotionEffectName = params.name;
    info->mMotionEffectParams = paramValues(params.params);
    QMotionSettingData motion;
    motion.startTime = params.startTime;
    motion.duration = params.duration;
    motion.acceleration = params.acceleration;
    motion.bLoop = params.loop ? 1 : 0;
    motion.nLoopCount = params.loopCount;
    motion.delay = params.delay;
    // The grey picture an alpha-map reveal follows; the library's cache keeps it for the program's life.
    motion.alphaMapPixels = params.alphaImage.data;
    motion.alphaMapWidth = params.alphaImage.width;
    motion.alphaMapHeight = params.alphaImage.height;
    motion.alphaMapStride = params.alphaImage.bytesPerLine;
    info->mSubType = 4;
    if (code == 512) {
        // A code 512 item has its length in the block. For a code 1024 item the length is kept in
        // the motion data, its start is set to 0, and the block's duration is left as the caller
        // passed it.
        info->mType = 10;
        motion.flag1 = true;
        block->duration = defaultDuration(TransitionDuration);
    } else {
        info->mType = 11;
        motion.flag1 = false;
        motion.startTime = 0;
        if (motion.duration == 0)
            motion.duration = defaultDuration(BehaviourDuration);
        // Items written without a count (older or a user's own) read as 0, which would never run.
        if (motion.nLoopCount <= 0)
            motion.nLoopCount = 1;
    }
    // Copied after the branch above, which decides between 10 and 11.
    block->kind = info->mType;
    loadEffectThumbnail(resource, block->name, block->thumbnail, params.name);
    block->flag = params.builtIn;
    info->setMotionData(motion, false);
    return true;
}

bool initHeadTailBlockInfo(QGMTMIObjectData *resource, const QMediaFormatInfo *format, QBaseMediaInfo *info,
                           QEffectBlockInfo *block)
{
    if (!resource || !format || !info || !block || resource->resourceType() != 8192)
        return false;
    QGMTMHeadTailDescription d;
    if (!resource->readHeadTailSetting(&d, 0))
        return false;
    info->mType = 16;
    // The parameters are stored as the description's title effect, not as a motion effect as
    // transitions do.
    info->mSubType = 5;
    info->mEffectName = d.effectName;
    info->mEffectParams = paramValues(d.params);
    block->kind = 16;
    block->duration = d.duration;
    loadEffectThumbnail(resource, block->name, block->thumbnail, QString());
    return true;
}

bool fitCombinedTextToCanvas(QGMTMIObjectData *resource, QBaseMediaInfo *info, const QMediaFormatInfo *format)
{
    if (!resource || !info || !format)
        return false;
    QGMTMVideoSetting video;
    resource->readVideoSetting(video, canvasOf(*format), 0);
    const int W = format->width, H = format->height;
    int rw = video.width, rh = video.height;
    // Without a recorded canvas size the current one is assumed, which makes the conversion below
    // unnecessary.
    if (rw == 0 || rh == 0) {
        rw = W;
        rh = H;
    }
    QGMTMGeometry g[2];
    QCombinedGeometryTuple t[2];
    for (int i = 0; i < 2; ++i) {
        // Two placements are read: the first goes into the record stored with false, the second
        // into the one stored with true. A zero side counts as the full canvas.
        resource->geometry(&g[i], i == 1);
        t[i].angle = g[i].angle;
        t[i].x = g[i].xpos;
        t[i].y = g[i].ypos;
        t[i].width = g[i].width == 0.0 ? 1.0 : g[i].width;
        t[i].height = g[i].height == 0.0 ? 1.0 : g[i].height;
    }
    if ((rw != W || rh != H) && W > 0 && H > 0) {
        const double a = double(rw) / rh, c = double(W) / H;
        QVideoSettingData box;
        box.xpos = box.ypos = 0.0;
        box.angle = 0;
        // The box is the old canvas fitted whole and undistorted into the new one. From 1920 x
        // 1080 to 1080 x 1080, a is 1.78 and c is 1, so the box is 1.0 wide and 0.5625 high, and
        // rw x rh becomes 1080 x 607. With equal aspects the box fills the canvas and only rw and
        // rh change.
        box.width = a > c ? 1.0 : a / c;
        box.height = a > c ? c / a : 1.0;
        for (auto &tuple : t)
            mapIntoParent(&tuple, &box, W, H);
        rw = int(W * box.width);
        rh = int(H * box.height);
    }
    QVideoSettingData V;
    // Both records are read before they are changed so that their other fields survive.
    info->videoData(V, false);
    V.angle = t[0].angle;
    V.xpos = t[0].x;
    V.ypos = t[0].y;
    V.width = t[0].width;
    V.height = t[0].height;
    // The pixel size of the second placement goes into both records, also into this one, which
    // otherwise follows the first placement.
    V.extra[0] = t[1].width * W;
    V.extra[1] = t[1].height * H;
    V.extra[2] = rw;
    V.extra[3] = rh;
    info->setVideoData(V, false);
    QVideoSettingData S;
    info->videoData(S, true);
    S.angle = t[1].angle;
    S.xpos = t[1].x;
    S.ypos = t[1].y;
    S.width = t[1].width;
    S.height = t[1].height;
    S.extra[0] = V.extra[0];
    S.extra[1] = V.extra[1];
    info->setVideoData(S, true);
    V.releaseHandles();
    S.releaseHandles();
    return true;
}

QString findFamilyIgnoringCase(const QStringList &families, const QString &name)
{
    // Returns the spelling of the installed family, so asking for "arial" yields "Arial"; no match
    // gives an empty string.
    for (const QString &f : families)
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return QString();
}

QString resolveFontFamily(const QString &family)
{
    // Read once per run, so fonts installed later are not found until the program restarts.
    static const QStringList installed = QFontDatabase().families();
    // The default is chosen on first need and then kept. The order is an installed Arial Unicode
    // MS, the same name if the default font file exists, Arial, and then the first installed
    // family. If nothing is found, the default stays empty and the next call tries again.
    if (defaultFontFamily().isEmpty()) {
        const QString arialUnicode = QStringLiteral("Arial Unicode MS");
        QString chosen = findFamilyIgnoringCase(installed, arialUnicode);
        if (chosen.isEmpty()) {
            const QString own = defaultFontFile();
            if (!own.isEmpty() && QFile::exists(own))
                chosen = arialUnicode;
        }
        if (chosen.isEmpty())
            chosen = findFamilyIgnoringCase(installed, QStringLiteral("Arial"));
        if (chosen.isEmpty() && !installed.isEmpty())
            chosen = installed.first();
        setDefaultFontFamily(chosen);
    }
    if (family.isEmpty())
        return defaultFontFamily();
    const QString match = findFamilyIgnoringCase(installed, family);
    // An unknown family falls back to the default instead of failing, so text from another machine
    // still gets a usable name where a default exists.
    return match.isEmpty() ? defaultFontFamily() : match;
}
