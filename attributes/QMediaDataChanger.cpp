/*
 * Applies edits to the settings of the clip being edited. A write loads a copy of the matching
 * record, changes one field, stores the whole record again and emits emitSettingChangedRefresh(),
 * but only if the field really changed. The named slots at the end reduce each control to a
 * category, a field position and a typed value. The object also tracks the edited clip, transition
 * bridge and head-tail item, and passes them on to observers that it owns.
 */
#include "attributes/QMediaDataChanger.h"

#include "attributes/QAttributeObservers.h"
#include "attributes/QMediaGeometryController.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/QTLPlayManager.h"
#include "engine/QThirdEffectManager.h"
#include "timeline/model/QMediaBlockChunk.h"

#include <cmath>
#include <cstring>

namespace {

// Text fields whose change needs the text measured again.
bool needsRelayout(int pos)
{
    // Positions not listed, such as text_color and text_strikeout, leave the relayout flag as it
    // is. The font name is a string and is dealt with in writeSettingString().
    switch (pos) {
    case TextField::text_size:
    case TextField::text_bold:
    case TextField::text_italic:
    case TextField::text_underline:
    case TextField::outline_size:
    case TextField::shadow_angle:
    case TextField::shadow_offset:
    case TextField::spacing_h:
    case TextField::spacing_v:
    case TextField::margin_h:
    case TextField::margin_v:
        return true;
    default:
        return false;
    }
}

// Compares the field with the value and writes it into the work copy when they differ. A range
// that is not one field of the record is refused (the engine's table warns).
enum class FieldChange { Refused, Unchanged, Changed };

// Works only on the caller's copy of the record; nothing reaches the settings until the caller
// stores that copy. The value must point to at least length bytes.
template <typename R>
FieldChange changeField(quint32 category, R &record, int position, int length, const void *value)
{
    // Eight bytes fit the widest field handled here, a double. The length is tested before the
    // read in the same condition, so a longer range never reaches the buffer.
    quint8 current[8];
    if (length <= 0 || length > 8 || !readSettingBytes(category, &record, position, length, current)) {
        qWarning("QMediaDataChanger: refused settings write: category 0x%08x, position %d, length %d", category,
                 position, length);
        return FieldChange::Refused;
    }
    // Comparing bytes needs no knowledge of the field's type, but it also means that 0.0 and -0.0
    // count as different.
    if (std::memcmp(current, value, size_t(length)) == 0)
        return FieldChange::Unchanged;
    if (!writeSettingBytes(category, &record, position, length, value))
        return FieldChange::Refused;
    // A flag kept in an int stores any non-zero value as 1: 7 written over 1 changes nothing.
    quint8 stored[8];
    readSettingBytes(category, &record, position, length, stored);
    return std::memcmp(current, stored, size_t(length)) == 0 ? FieldChange::Unchanged : FieldChange::Changed;
}

// The QString member a string write addresses, null for any other position.
QString *videoString(QVideoSettingData &v, int position)
{
    // A QString manages shared heap data, so it has to be assigned as an object and cannot go
    // through the byte copies used for numbers. The pointer leads into the caller's record and is
    // valid only as long as that record.
    switch (position) {
    case VideoField::path:
        return &v.source_path;
    case VideoField::image_path:
        return &v.image_path;
    case VideoField::filterEffName:
        return &v.filterEffName;
    case VideoField::reverseFilePath:
        return &v.reverseFilePath;
    default:
        return nullptr;
    }
}

QString *audioString(QAudioSettingData &a, int position)
{
    switch (position) {
    case AudioField::path:
        return &a.source_path;
    case AudioField::reverseFilePath:
        return &a.reverseFilePath;
    default:
        return nullptr;
    }
}

QString *textString(QTextSettingData &t, int position)
{
    // The text itself is absent because it is kept as UTF-8 bytes and changed through
    // setTextContent().
    switch (position) {
    case TextField::font_name:
        return &t.font_name;
    case TextField::font_file:
        return &t.font_file;
    default:
        return nullptr;
    }
}

void refuseString(quint32 category, int position)
{
    qWarning("QMediaDataChanger: refused string write: category 0x%08x, position %d", category, position);
}

} // namespace

QMediaDataChanger::QMediaDataChanger()
{
    // Only the audio observer receives the changer. The motion, keyframe and combined observers
    // get their clip from setEditBlock(), the transition observer its bridge from setEditBridge(),
    // and the head-tail observer its item from setEditHeadTail().
    m_transObserver = new QTransBridgeObserver;
    m_motionObserver = new QMotionsChunkObserver;
    m_audioObserver = new QAudioDataObserver(this);
    m_keyframeObserver = new QKeyframingObserver;
    m_headTailObserver = new QTextHeadTailObserver;
    m_combinedObserver = new QTextCombinedObserver;
}

QMediaDataChanger::~QMediaDataChanger()
{
    // The observers are created without a parent, so they are released here; pointers handed out
    // to controllers end with the changer.
    delete m_transObserver;
    delete m_motionObserver;
    delete m_audioObserver;
    delete m_keyframeObserver;
    delete m_headTailObserver;
    delete m_combinedObserver;
}

void QMediaDataChanger::setEditBlock(QMediaBlockChunk *clip)
{
    if (clip == m_clip)
        return;
    // The clip and its three observers are switched before any signal, so that listeners find them
    // all on the same clip. A null clip clears them in the same way.
    m_clip = clip;
    m_motionObserver->setMediaChunk(clip);
    m_keyframeObserver->setMediaChunk(clip);
    m_combinedObserver->setMediaChunk(clip);
    QBaseMediaSettings *settings = clip ? clip->mediaSettings() : nullptr;
    // Compared apart from the clip: if the new clip's settings are already in use, for instance
    // through setSettings(), no signal is sent.
    if (settings != m_settings) {
        m_settings = settings;
        emit emitMediaSettingChanged();
    }
}

void QMediaDataChanger::setEditBridge(QTransitionBridgeChunk *bridge)
{
    if (bridge == m_bridge)
        return;
    // The edited clip and its settings stay as they are; a bridge is tracked beside them.
    m_bridge = bridge;
    m_transObserver->setTransBridge(bridge);
    emit emitTransBridgeChanged();
}

void QMediaDataChanger::setEditHeadTail(QEffectHeadTailChunk *item)
{
    if (item == m_headTail)
        return;
    m_headTail = item;
    // The observer is switched first, so a listener to the signal already finds the new item
    // there.
    m_headTailObserver->setHeadTail(item);
    emit emitTextHeadTailChange();
}

void QMediaDataChanger::setSettings(QBaseMediaSettings *settings)
{
    if (settings == m_settings)
        return;
    // Redirects later writes without touching m_clip or the observers. Calling setEditBlock() with
    // the current clip returns at once and leaves these settings in place.
    m_settings = settings;
    emit emitMediaSettingChanged();
}

bool QMediaDataChanger::writeSettingField(quint32 category, int position, int length, const void *value)
{
    // False means that nothing was stored, which covers an unchanged value as well as missing
    // settings or a refused field, so callers cannot take it as an error.
    if (!m_settings || !value)
        return false;
    switch (category) {
    case SettingCategoryText: {
        QTextSettingData t;
        // The order matters: changeField() may only run on a record that has been loaded.
        if (!m_settings->textSetting(t, false) || changeField(category, t, position, length, value) != FieldChange::Changed)
            return false;
        // The flag is set in the same copy, so the new value and the request to measure the text
        // again are stored together.
        if (needsRelayout(position))
            t.relayout = true;
        m_settings->setTextSetting(t, false);
        break;
    }
    case SettingCategoryVideo: {
        QVideoSettingData v;
        if (!m_settings->videoSetting(v, false))
            return false;
        if (position == VideoField::width || position == VideoField::height) {
            // The texts inside a combined clip follow its size whether or not this write changes it.
            quint8 probe[8];
            // The probed bytes are not used. The read only shows that the range is a real field,
            // so a write that would be refused does not refresh the texts.
            if (length > 0 && length <= 8 && readSettingBytes(category, &v, position, length, probe)) {
                if (QTLPlayManager *pm = QMediaGeometryController::instance()->playManager())
                    pm->changeCombinerTextRefreshWH(m_clip);
            }
        }
        if (changeField(category, v, position, length, value) != FieldChange::Changed)
            return false;
        m_settings->setVideoSetting(v, false);
        break;
    }
    case SettingCategoryAudio: {
        QAudioSettingData a;
        if (!m_settings->audioSetting(a, false) || changeField(category, a, position, length, value) != FieldChange::Changed)
            return false;
        m_settings->setAudioSetting(a, false);
        break;
    }
    default:
        qWarning("QMediaDataChanger: refused settings write: unknown category 0x%08x", category);
        return false;
    }
    // Reached only after a record has been stored, so listeners get one signal for each real
    // change.
    emit emitSettingChangedRefresh();
    return true;
}

bool QMediaDataChanger::writeSettingString(quint32 category, int position, const QString &value)
{
    // Follows the same path as the numeric writes: load, change, store, signal. An equal string
    // returns false with no signal, and an unknown position returns false with a warning.
    if (!m_settings)
        return false;
    switch (category) {
    case SettingCategoryVideo: {
        QVideoSettingData v;
        if (!m_settings->videoSetting(v, false))
            return false;
        // Points into the local copy, so the assignment below takes effect only once the record is
        // stored.
        QString *field = videoString(v, position);
        if (!field) {
            refuseString(category, position);
            return false;
        }
        if (*field == value)
            return false;
        *field = value;
        m_settings->setVideoSetting(v, false);
        break;
    }
    case SettingCategoryAudio: {
        QAudioSettingData a;
        if (!m_settings->audioSetting(a, false))
            return false;
        QString *field = audioString(a, position);
        if (!field) {
            refuseString(category, position);
            return false;
        }
        if (*field == value)
            return false;
        *field = value;
        m_settings->setAudioSetting(a, false);
        break;
    }
    case SettingCategoryText: {
        QTextSettingData t;
        if (!m_settings->textSetting(t, false))
            return false;
        QString *field = textString(t, position);
        if (!field) {
            refuseString(category, position);
            return false;
        }
        if (*field == value)
            return false;
        *field = value;
        // A new font family alters the text's measurements; writing font_file alone does not set
        // the flag.
        if (position == TextField::font_name)
            t.relayout = true;
        m_settings->setTextSetting(t, false);
        break;
    }
    default:
        refuseString(category, position);
        return false;
    }
    emit emitSettingChangedRefresh();
    return true;
}

bool QMediaDataChanger::setTextContent(const QString &text)
{
    if (!m_settings)
        return false;
    QTextSettingData t;
    if (!m_settings->textSetting(t, false))
        return false;
    // The stored bytes are decoded for the comparison, so that retyping the same text neither
    // stores nor signals anything.
    if (QString::fromUtf8(t.text) == text)
        return false;
    // Other characters take up other space, so each change of content asks for a new measurement.
    t.relayout = true;
    t.text = text.toUtf8();
    m_settings->setTextSetting(t, false);
    emit emitSettingChangedRefresh();
    return true;
}

void QMediaDataChanger::notifyRotateChanged()
{
    // Announces the stored angles without changing them. The two records are asked independently,
    // so settings that provide both produce both signals.
    if (!m_settings)
        return;
    QVideoSettingData v;
    if (m_settings->videoSetting(v, false))
        emit emitUpdataImageRatate(v.angle);
    QTextSettingData t;
    if (m_settings->textSetting(t, false))
        emit emitUpdataTextRatate(t.text_angle);
}

bool QMediaDataChanger::setMediaThirdEffectValue(QThirdEffectManager *manager, int index, double value)
{
    if (!manager)
        return false;
    QEffectParamValue v;
    v.type = 0;
    v.value = value;
    // A parameter the manager rejects leaves its changed flag alone, and the caller then sends no
    // refresh.
    if (!manager->setParam(index, v))
        return false;
    manager->setChanged(true);
    return true;
}

void QMediaDataChanger::thirdEffectValueChange(int index, double value)
{
    if (!m_settings)
        return;
    QThirdEffectManager *manager = m_settings->thirdEffectManager();
    if (!setMediaThirdEffectValue(manager, index, value))
        return;
    emit emitSettingChangedRefresh();
    QList<QEffectParamInfo> params;
    // The parameter list is searched for the entry just written, as its kind decides whether the
    // geometry signal is needed too. Only the lowest bit counts: kind 3 sends it, kind 2 does not.
    manager->allParams(params);
    for (const QEffectParamInfo &p : params) {
        if (p.id == index) {
            if (p.kind & 1)
                emit emitRefreshDataTextGeometry();
            break;
        }
    }
}

// ---- the named single-field slots --------------------------------------------------------------

bool QMediaDataChanger::readField(quint32 category, int position, int length, void *out) const
{
    // Reads from a freshly loaded copy, so the result reflects the last stored state. The caller's
    // buffer must hold length bytes and should be used only after a true result.
    if (!m_settings)
        return false;
    switch (category) {
    case SettingCategoryVideo: {
        QVideoSettingData v;
        return m_settings->videoSetting(v, false) && readSettingBytes(category, &v, position, length, out);
    }
    case SettingCategoryAudio: {
        QAudioSettingData a;
        return m_settings->audioSetting(a, false) && readSettingBytes(category, &a, position, length, out);
    }
    case SettingCategoryText: {
        QTextSettingData t;
        return m_settings->textSetting(t, false) && readSettingBytes(category, &t, position, length, out);
    }
    default:
        return false;
    }
}

void QMediaDataChanger::toggleVideoFlag(int position)
{
    quint8 flag = 0;
    // Reads a single byte; any non-zero value counts as set and turns into 0, while 0 turns into
    // 1.
    if (!readField(SettingCategoryVideo, position, 1, &flag))
        return;
    writeValue<quint8>(SettingCategoryVideo, position, flag ? 0 : 1);
}

void QMediaDataChanger::writePosition(int position, double value)
{
    // The comparison truncates instead of rounding: 0.1234 and 0.1239 both give 123 and nothing is
    // written, while going from 0.1239 to 0.1241 gives 123 and 124 and is stored.
    double stored = 0.0;
    if (!readField(SettingCategoryVideo, position, 8, &stored))
        return;
    // Positions that agree to three decimals count as the same.
    if (std::trunc(stored * 1000.0) == std::trunc(value * 1000.0))
        return;
    writeValue<double>(SettingCategoryVideo, position, value);
}

void QMediaDataChanger::writeColour(int position, int colour, bool outline)
{
    quint32 stored = 0;
    if (!readField(SettingCategoryText, position, 4, &stored))
        return;
    // The top byte of the colour is its alpha. The cast to unsigned comes before the shift because
    // a colour such as 0x80FF0000 is negative as an int, and its sign would be shifted in;
    // unsigned, it gives 128.
    const int alpha = int(quint32(colour) >> 24);
    // Announced before the colour is stored, and only when the alpha differs, so the alpha control
    // can follow a newly picked colour.
    if (int(stored >> 24) != alpha) {
        if (outline)
            emit emitTextOutlineAlpha(alpha);
        else
            emit emitTextShadowAlpha(alpha);
    }
    writeValue<quint32>(SettingCategoryText, position, quint32(colour));
}

void QMediaDataChanger::writeColourAlpha(int position, int alpha, bool outline)
{
    quint32 stored = 0;
    if (!readField(SettingCategoryText, position, 4, &stored))
        return;
    // Without the limit, 300 would lose its upper bits in the shift and end up as 44 instead of
    // 255.
    alpha = qBound(0, alpha, 255);
    if (int(stored >> 24) == alpha)
        return;
    // Replaces the top byte and keeps the rest: 0xFF336699 with alpha 128 becomes 0x80336699.
    const quint32 colour = (stored & 0xffffffu) | (quint32(alpha) << 24);
    // The colour signal follows only a successful write, so listeners never receive a colour that
    // was not stored.
    if (!writeValue<quint32>(SettingCategoryText, position, colour))
        return;
    if (outline)
        emit emitTextOutlineColor(int(colour));
    else
        emit emitTextShadowColor(int(colour));
}

// The template argument in these slots has to match the stored type of the field, because fields
// are compared and copied as raw bytes of a given length.
void QMediaDataChanger::imageWatermarkAlphaChange(int alpha) { writeValue<qint32>(SettingCategoryVideo, VideoField::alpha, alpha); }
void QMediaDataChanger::imageWatermarkAngleChange(int angle) { writeValue<qint32>(SettingCategoryVideo, VideoField::angle, angle); }
// Takes no value from the control: the new state is derived from the stored flag.
void QMediaDataChanger::imageWatermarkHorMirror() { toggleVideoFlag(VideoField::mirror); }
void QMediaDataChanger::imageWatermarkVerMirror() { toggleVideoFlag(VideoField::vFlip); }
void QMediaDataChanger::imageWatermarkBrightnessChange(int value) { writeValue<qint32>(SettingCategoryVideo, VideoField::brightness, value); }
void QMediaDataChanger::imageWatermarkSaturationChange(int value) { writeValue<qint32>(SettingCategoryVideo, VideoField::saturation, value); }
void QMediaDataChanger::imageWatermarkContrastChange(int value) { writeValue<qint32>(SettingCategoryVideo, VideoField::contrast, value); }
// The control delivers whole numbers but the field is a double, so the type is named explicitly; a
// four-byte int would not match it.
void QMediaDataChanger::imageWatermarkHueChange(int value) { writeValue<double>(SettingCategoryVideo, VideoField::hue, value); }
void QMediaDataChanger::imageWKPosXChange(double x) { writePosition(VideoField::xpos, x); }
void QMediaDataChanger::imageWKPosYChange(double y) { writePosition(VideoField::ypos, y); }
// Also widened from int to double; width and height are written separately, each with its own
// change check.
void QMediaDataChanger::imageWKScaleWChange(int percent) { writeValue<double>(SettingCategoryVideo, VideoField::scale_x, percent); }
void QMediaDataChanger::imageWKScaleHChange(int percent) { writeValue<double>(SettingCategoryVideo, VideoField::scale_y, percent); }
void QMediaDataChanger::audioVolumeChange(int volume) { writeValue<qint32>(SettingCategoryAudio, AudioField::volume, volume); }
void QMediaDataChanger::audioDenoiseChange(int level) { writeValue<qint32>(SettingCategoryAudio, AudioField::den_param, level); }
// The result is dropped, so unchanged text simply ends here.
void QMediaDataChanger::textWatermarkTextChange(const QString &text) { setTextContent(text); }
void QMediaDataChanger::textWatermarkFamilyChange(const QString &family) { writeSettingString(SettingCategoryText, TextField::font_name, family); }
// Goes straight to the field, without the alpha signals that the outline and shadow colours send.
void QMediaDataChanger::textWatermarkColorChange(int colour) { writeValue<quint32>(SettingCategoryText, TextField::text_color, quint32(colour)); }
void QMediaDataChanger::textWatermarkTextSizeSet(int size) { writeValue<qint32>(SettingCategoryText, TextField::text_size, size); }
// The flag is passed as a single byte, the same width that toggleVideoFlag() uses for video flags.
void QMediaDataChanger::textWatermarkTextBoldSet(bool on) { writeValue<quint8>(SettingCategoryText, TextField::text_bold, on); }
void QMediaDataChanger::textWatermarkTextItalicSet(bool on) { writeValue<quint8>(SettingCategoryText, TextField::text_italic, on); }
void QMediaDataChanger::textWatermarkTextUnderlineSet(bool on) { writeValue<quint8>(SettingCategoryText, TextField::text_underline, on); }
void QMediaDataChanger::textWatermarkTextStrikeoutSet(bool on) { writeValue<quint8>(SettingCategoryText, TextField::text_strikeout, on); }
void QMediaDataChanger::textWatermarkTextHSpacing(double spacing) { writeValue<double>(SettingCategoryText, TextField::spacing_h, spacing); }
void QMediaDataChanger::textWatermarkTextVSpacing(double spacing) { writeValue<double>(SettingCategoryText, TextField::spacing_v, spacing); }
// The last argument picks the signal pair: true for outline, false for shadow.
void QMediaDataChanger::textWatermarkOutlineColorChange(int colour) { writeColour(TextField::outline_color, colour, true); }
void QMediaDataChanger::textWkOutlineSizeChange(int size) { writeValue<double>(SettingCategoryText, TextField::outline_size, size); }
// Colour and alpha share one field, so this changes the top byte of outline_color.
void QMediaDataChanger::textWkOutlineAlphaChange(int alpha) { writeColourAlpha(TextField::outline_color, alpha, true); }
void QMediaDataChanger::textWatermarkShadowColorChange(int colour) { writeColour(TextField::shadow_color, colour, false); }
void QMediaDataChanger::textWkShadowOffsetChange(int offset) { writeValue<double>(SettingCategoryText, TextField::shadow_offset, offset); }
void QMediaDataChanger::textWkShadowAlphaChange(int alpha) { writeColourAlpha(TextField::shadow_color, alpha, false); }
