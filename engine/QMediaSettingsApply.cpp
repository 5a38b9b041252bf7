// How the picture, sound and main-play records reach the engine object that plays a clip: one call
// per value, in a fixed order, on every application.
#include "engine/QBaseMediaSettings.h"

#include "engine/QCombinedGeometry.h"
#include "engine/QThirdEffectManager.h"
#include "timeline/model/QMediaBlockChunk.h"

#include <algorithm>

namespace {

// Colour balance offsets (U, V) from the record's red, green and blue balance, in integer steps.
void colourBalance(const QVideoSettingData &v, int &u, int &w)
{
    // The casts cut toward zero. A negative green also lowers red by half its amount: green -10
    // gives g = -25 and, with red 0, r = -12.
    int r = int(2.5 * v.balance_red), b = int(2.5 * v.balance_blue);
    const int g = int(2.5 * v.balance_green);
    if (g < 0)
        r += g / 2;
    // These are the usual RGB to chroma weights. Red 10 alone gives r = 25, so u = int(-4.2) = -4
    // and w = int(12.5) = 12.
    u = std::min(int(0.5 * b - 0.1687 * r - 0.3313 * g), 255);
    w = std::min(int(0.5 * r - 0.4187 * g - 0.0813 * b), 255);
}

// The record keeps the attribute panel's blend modes: 0 normal, 1 lighten, 2 multiply.
int engineBlendMode(int recordMode)
{
    switch (recordMode) {
    case 1:
        return VL_BLEND_LIGHTEN;
    case 2:
        return VL_BLEND_MULTIPLY;
    default:
        return VL_BLEND_NORMAL;
    }
}

// 0 turns keying off. Otherwise 1 and 2 are the plain modes and 3 and 4 the alpha-channel ones,
// the lower of each pair standing for key_auto.
int chromaKeyMode(const QVideoSettingData &v)
{
    if (!v.key_enable)
        return 0;
    if (v.key_bAlphaChannel)
        return v.key_auto ? 3 : 4;
    return v.key_auto ? 1 : 2;
}

} // namespace

// Sends the colour values straight from the clip's record, then the geometry, which may first be
// mapped into a parent's frame and converted to a top-left position. False without an object or a
// picture record.
bool QBaseMediaSettings::applyVideoToEngine(vl_handle object)
{
    QVideoSettingData *R = object ? videoRecord(false) : nullptr;
    if (!R)
        return false;
    vlNodeSetOpacity(object, R->alpha);
    vlNodeSetScale(object, int(R->scale_x), int(R->scale_y));
    vlNodeSetBlendMode(object, engineBlendMode(R->mix_mode));
    vlNodeSetDenoise(object, int(R->bilateral_radius), int(R->bilateral_blur));
    vlNodeSetBlur(object, R->blur_variance);
    vlNodeSetSharpen(object, R->sharpen);
    vlNodeSetSaturation(object, vlColourPercentToLevel(R->saturation));
    vlNodeSetContrast(object, vlColourPercentToLevel(R->contrast));
    vlNodeSetHue(object, int(R->hue));
    // offset_y is derived: each application overwrites it with the level computed from brightness,
    // so a value stored there by hand does not last.
    R->offset_y = percentToLevel(R->brightness);
    vlNodeSetBrightness(object, R->offset_y);
    int u = 0, v = 0;
    colourBalance(*R, u, v);
    vlNodeSetColorBalance(object, u, v);
    vlNodeSetLoop(object, R->loop ? 2 : 0, 0);
    vlNodeSetAppend(object, R->append ? 1 : 0);

    // Inside a combined clip the geometry is the record mapped into the container's frame.
    QVideoSettingData mapped;
    // G points to the record itself or to a mapped copy, so the stored geometry stays relative to
    // the container. The copy is declared outside the if block because G is used until the end.
    const QVideoSettingData *G = R;
    int cw = 0, ch = 0;
    canvasSize(cw, ch);
    if (QVideoSettingData *parent = parentVideoRecord()) {
        mapped = *R;
        combineParentVideoTransform(&mapped, parent, cw, ch);
        G = &mapped;
    }
    int a = G->angle;
    double w = G->width, h = G->height, x = G->xpos, y = G->ypos;
    if (QBaseAgileSettings *conv = agileSettings()) {
        const auto p = conv->recordToTopLeft(G->xpos, G->ypos, w, h);
        x = p.first;
        y = p.second;
    }
    // Keeps zero or negative sizes from the engine. This comes after the position conversion,
    // which therefore uses the real size.
    w = std::max(w, 0.00001);
    h = std::max(h, 0.00001);
    // The vertical flip is sent as an extra half turn: 270 becomes (270 + 180) % 360 = 90. Without
    // the flag the angle goes out unchanged.
    if (G->vFlip)
        a = (a + 180) % 360;
    vlNodeSetMirror(object, R->mirror ? 1 : 0);
    vlNodeSetRotation(object, double(a));
    // An aligned picture is placed by its alignment and margins; the x and y computed above are
    // then not sent.
    if (G->usealign) {
        vlNodeSetAlign(object, G->align);
        vlNodeSetMarginH(object, G->margin_h);
        vlNodeSetMarginV(object, G->margin_v);
    } else {
        vlNodeSetPosition(object, x, y);
    }
    vlNodeSetSize(object, w, h);
    vlNodeSetMaxSize(object, G->max_width, G->max_height);
    vlNodeSetMaskMaxSize(object, G->mask_max_width, G->mask_max_height);
    vlNodeSetMaskSmall(object, G->mask_small ? 1 : 0);
    vlNodeSetChromaKey(object, chromaKeyMode(*G), G->key_color, G->key_threshold, G->key_alpharange);
    vlNodeSetCrop(object, G->cropf_left, G->cropf_top, G->cropf_width, G->cropf_height);
    // A picture handle takes precedence over a file path. With neither, no call is made.
    if (G->image_handle)
        vlNodeSetSecondPicture(object, G->image_handle);
    else if (!G->image_path.isEmpty())
        vlNodeSetMaskFile(object, G->image_path.toUtf8().constData());
    return true;
}

bool QBaseMediaSettings::applyAudioToEngine(vl_handle object)
{
    QAudioSettingData *A = object ? audioRecord(false) : nullptr;
    if (!A)
        return false;
    vlAudioSetLoop(object, A->loop ? 2 : 0, 0);
    vlAudioSetMode(object, 1);
    vlAudioSetDenoise(object, A->den_mode, A->den_param);
    vlAudioSetVoice(object, A->voc_mode, A->voc_param);
    vlAudioSetAuxiliary(object, A->aux_mode, A->aux_param);
    // The count never exceeds what the arrays hold.
    const int count = std::min({A->eq_count, int(A->eq_hz.size()), int(A->eq_db.size())});
    vlAudioSetEqualizer(object, count > 0 ? A->eq_hz.data() : nullptr, count > 0 ? A->eq_db.data() : nullptr,
                        std::max(count, 0));
    vlAudioSetRate(object, A->rate);
    // The envelope carries the volume, mute and fades, and its result becomes that of the whole
    // call.
    return applyVolumeEnvelope(object);
}

bool QBaseMediaSettings::applyVolumeEnvelope(vl_handle object)
{
    QAudioSettingData *A = object ? audioRecord(false) : nullptr;
    // The block supplies the duration on which the fade-out points depend, so without one no
    // envelope can be made.
    if (!A || !blockChunk())
        return false;
    // Mute and disable silence the whole envelope but leave the stored volume alone, so it returns
    // when they are lifted.
    const int v = (A->bMute || !A->bIsEnable) ? 0 : A->volume;
    const qint64 T = blockChunk()->duration(), i = A->fadeIn, o = A->fadeOut;
    // With duration 10000, fadeIn 1000, fadeOut 2000 and volume 100, the times are 0, 500, 1000,
    // 8000, 9000, 10000 and the levels 0, 25, 100, 100, 25, 0. A fade of 0 puts its three points
    // on one time at full volume. The times stay in ascending order only while both fades together
    // fit into the duration.
    const int64_t times[6] = {0, i / 2, i, T - o, T - o / 2, T};
    const int levels[6] = {i != 0 ? 0 : v, i != 0 ? v / 4 : v, v, v, o != 0 ? v / 4 : v, o != 0 ? 0 : v};
    vlAudioPrepareEnvelope(object, 1);
    vlAudioSetEnvelope(object, times, levels, 6);
    return true;
}

bool QBaseMediaSettings::applyMainPlayToEngine(vl_handle object)
{
    QMainPlaySettingData *M = object ? mainPlayRecord(false) : nullptr;
    if (!M)
        return false;
    // Block 4's change flags decide which of its four values are sent; f2 stands for all four.
    const bool *f = M->changed;
    // Index 1 forces the whole group, and indexes 2 to 4 each stand for one value.
    if (f[1])
        vlPlayerSetOption(object, M->k1);
    if (f[1] || f[2])
        vlCompSetQualityChange(object, M->k2);
    if (f[1] || f[3])
        vlMainPlaySetK3(object, M->k3);
    // While b4Flag is set, the flag is sent in place of k4.
    if (M->b4Flag)
        vlMainPlaySetBlock4Flag(object, 1);
    else if (f[1] || f[4])
        vlMainPlaySetK4(object, M->k4);
    // The flags are used up here, so the next application sends only later changes of block 4. The
    // other blocks are sent in full each time.
    std::fill(M->changed, M->changed + 5, false);

    // Block 1.
    vlCompSetup(object, M->b1Int0);
    vlMainPlaySetBlock1Int2(object, M->b1Int1);
    vlMainPlaySetBlock1Int3(object, M->b1Int2);
    // Only a null text becomes a null pointer; an empty but non-null one is passed as an empty
    // string.
    vlMainPlaySetBlock1Text(object, M->b1Text.isNull() ? nullptr : M->b1Text.constData());
    vlMainPlaySetBlock1Ints5(object, M->b1Int4, M->b1Int5);
    vlMainPlaySetBlock1Double1(object, M->b1Double1);
    vlMainPlaySetBlock1Double2(object, M->b1Double2);
    vlMainPlaySetBlock1Percent2(object, M->b1Percent[1]);
    vlMainPlaySetBlock1Percent3(object, M->b1Percent[2]);
    vlPlayerSetHue(object, double(M->b1Ints[0]));
    // A derived value as well: the level is recomputed from the percentage and stored back on each
    // application.
    M->b1Ints[1] = percentToLevel(M->b1Percent[0]);
    vlMainPlaySetBrightness(object, M->b1Ints[1]);
    vlMainPlaySetBlock1Ints(object, M->b1Ints[2], M->b1Ints[3]);
    vlMainPlaySetBlock1Int(object, M->b1Ints[4]);
    vlMainPlaySetBlock1Flag(object, M->b1Flag ? 1 : 0);
    vlMainPlaySetBlock1Percent(object, M->b1Percent4);
    vlMainPlaySetBlock1ColorFlag(object, M->b1ColorFlag ? 1 : 0);
    // Both rectangles go through the same crop call, so the index must be selected right before
    // each one.
    vlMainPlaySetSelectRect(object, 0);
    vlPlayerSetCrop(object, M->rect1[0], M->rect1[1], M->rect1[2], M->rect1[3]);
    vlMainPlaySetSelectRect(object, 1);
    vlPlayerSetCrop(object, M->rect2[0], M->rect2[1], M->rect2[2], M->rect2[3]);

    // Block 2.
    const int *b2 = M->b2Ints;
    vlMainPlaySetBlock2Text(object, M->b2Text.isNull() ? nullptr : M->b2Text.constData());
    vlPlayerSetVolume(object, b2[0]);
    vlMainPlaySetBlock2Ints2(object, b2[1], b2[2]);
    vlMainPlaySetBlock2Int4(object, b2[3]);
    vlMainPlaySetBlock2Int5(object, b2[4]);
    vlMainPlaySetBlock2Int6(object, b2[5]);
    vlPlayerSetReadOption(object, b2[6], b2[7]);
    vlMainPlaySetBlock2Ints9(object, b2[8], b2[9]);
    vlMainPlaySetBlock2Ints11(object, b2[10], b2[11]);
    vlMainPlaySetBlock2Ints13(object, b2[12], b2[13], b2[14]);

    // Block 3: the text style.
    vlMainPlaySetBlock3Percent1(object, M->b3Percent[0]);
    vlMainPlaySetBlock3Percents(object, M->b3Percent[1], M->b3Percent[2]);
    vlMainPlaySetBlock3Ints(object, M->b3Ints[0], M->b3Ints[1]);
    // The local bytes must outlive both font calls, since fontArg points into them. An empty name
    // passes null.
    const QByteArray font = M->fontName.toUtf8();
    const char *fontArg = M->fontName.isEmpty() ? nullptr : font.constData();
    vlMainPlaySetFont(object, fontArg);
    vlMainPlaySetFontAlias(object, fontArg);
    vlMainPlaySetFontSize(object, M->fontSize);
    vlMainPlaySetBold(object, M->bold ? 1 : 0);
    vlMainPlaySetItalic(object, M->italic ? 1 : 0);
    vlMainPlaySetUnderline(object, M->underline ? 1 : 0);
    vlMainPlaySetStrikeout(object, M->strikeout ? 1 : 0);
    vlMainPlaySetTextAngle(object, M->textAngle);
    vlMainPlaySetBlock3Int(object, M->b3Int);
    vlMainPlaySetTextColor(object, M->textColour);
    vlMainPlaySetShadowColor(object, M->shadowColour);
    vlMainPlaySetOutlineColor(object, M->outlineColour);
    vlMainPlaySetBlock3DoubleB(object, M->b3DoubleA);
    vlMainPlaySetBlock3DoubleA(object, M->b3DoubleB);
    // The shadow turns with the text: shadow angle 45 and text angle 30 give 45 + 30 - 45 = 30.
    vlTextSetShadowAngle(object, M->shadowAngle + M->textAngle - 45);
    // Blur values are scaled by five for the engine, so a stored 3 is sent as 15.
    vlTextSetOutlineBlur(object, 5 * M->outlineBlur);
    vlTextSetShadowBlur(object, 5 * M->shadowBlur);
    vlMainPlaySetBlock3DoubleF(object, M->b3Doubles[0]);
    vlMainPlaySetBlock3DoubleC(object, M->b3Doubles[1]);
    vlMainPlaySetBlock3DoubleG(object, M->b3Doubles[2]);
    vlMainPlaySetBlock3DoubleE(object, M->b3Doubles[3]);
    vlMainPlaySetBlock3DoubleD(object, M->b3Doubles[4]);
    vlMainPlaySetBlock3DoubleD(object, M->b3Doubles[5]);
    return true;
}
