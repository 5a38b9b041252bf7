#include "attributes/QMediaDataChanger.h"

#include "engine/QBaseMediaSettings.h"
#include "timeline/model/QMediaBlockChunk.h"

#include <cstring>

namespace {

// Text fields whose change needs the text measured again.
bool needsRelayout(int pos)
{
    switch (pos) {
    case 84:  // text_size
    case 88:  // text_bold
    case 89:  // text_italic
    case 90:  // text_underline
    case 112: // outline_size
    case 124: // shadow_angle
    case 128: // shadow_offset
    case 144: // spacing_h
    case 152: // spacing_v
    case 160: // margin_h
    case 168: // margin_v
        return true;
    default:
        return false;
    }
}

// Compares the field with the value and writes it into the work copy when they differ.
template <typename R>
bool changeField(quint32 category, R &record, int position, int length, const void *value)
{
    quint8 current[8];
    if (length <= 0 || length > 8 || !readSettingBytes(category, &record, position, length, current)) {
        qWarning("QMediaDataChanger::writeSettingField: refused range 0x%08x:%d+%d", category, position, length);
        return false;
    }
    if (std::memcmp(current, value, size_t(length)) == 0)
        return false;
    return writeSettingBytes(category, &record, position, length, value);
}

} // namespace

void QMediaDataChanger::setEditBlock(QMediaBlockChunk *clip)
{
    if (clip == m_clip)
        return;
    m_clip = clip;
    setSettings(clip ? clip->mediaSettings() : nullptr);
}

void QMediaDataChanger::setSettings(QBaseMediaSettings *settings)
{
    if (settings == m_settings)
        return;
    m_settings = settings;
    emit emitMediaSettingChanged();
}

bool QMediaDataChanger::writeSettingField(quint32 category, int position, int length, const void *value)
{
    if (!m_settings || !value)
        return false;
    switch (category) {
    case SettingCategoryText: {
        QTextSettingData t;
        if (!m_settings->textSetting(t, false) || !changeField(category, t, position, length, value))
            return false;
        if (needsRelayout(position))
            t.relayout = true;
        m_settings->setTextSetting(t, false);
        break;
    }
    case SettingCategoryVideo: {
        QVideoSettingData v;
        if (!m_settings->videoSetting(v, false) || !changeField(category, v, position, length, value))
            return false;
        m_settings->setVideoSetting(v, false);
        break;
    }
    case SettingCategoryAudio: {
        QAudioSettingData a;
        if (!m_settings->audioSetting(a, false) || !changeField(category, a, position, length, value))
            return false;
        m_settings->setAudioSetting(a, false);
        break;
    }
    default:
        return false;
    }
    emit emitSettingChangedRefresh();
    return true;
}
