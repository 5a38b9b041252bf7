// What a clip's settings hold, written into a media description for copies and saved projects.
#pragma once

#include "engine/records/QBaseMediaInfo.h"

#include <QMap>
#include <QString>

class QBaseMediaSettings;
class QThirdEffectManager;

// The current values of the effects' parameters, by name (nothing for no effects).
void addEffectParams(QThirdEffectManager *effects, QMap<QString, QEffectParamValue> &out);
// The video, sound and text records (the secondary copies too when asked) and the effects' parameter values.
void copySettingRecords(QBaseMediaSettings *settings, QBaseMediaInfo *info, bool withSecondary);
