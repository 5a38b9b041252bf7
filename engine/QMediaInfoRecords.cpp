/*
 * Takes a snapshot of a clip's live settings into a media description. Nothing is cleared first:
 * where the settings yield no record, the description keeps the one it had, and effect parameters
 * are merged into the existing map.
 */
#include "engine/QMediaInfoRecords.h"

#include "engine/QBaseMediaSettings.h"
#include "engine/QThirdEffectManager.h"

void addEffectParams(QThirdEffectManager *effects, QMap<QString, QEffectParamValue> &out)
{
    if (!effects)
        return;
    QList<QEffectParamInfo> params;
    effects->allParams(params);
    for (const QEffectParamInfo &param : params) {
        QEffectParamValue value;
        // The name is the key, so unnamed parameters are left out, and of two with the same name
        // the later value stays.
        if (param.name && effects->getParam(param.id, value))
            out.insert(QString::fromUtf8(param.name), value);
    }
}

void copySettingRecords(QBaseMediaSettings *settings, QBaseMediaInfo *info, bool withSecondary)
{
    if (!settings || !info)
        return;
    for (bool secondary : {false, true}) {
        if (secondary && !withSecondary)
            break;
        QVideoSettingData video;
        if (settings->videoSetting(video, secondary))
            info->setVideoData(video, secondary);
        QAudioSettingData audio;
        if (settings->audioSetting(audio, secondary))
            info->setAudioData(audio, secondary);
        QTextSettingData text;
        if (settings->textSetting(text, secondary))
            info->setTextData(text, secondary);
    }
    addEffectParams(settings->thirdEffectManager(), info->mEffectParams);
}
