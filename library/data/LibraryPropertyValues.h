#pragma once

#include "library/common/EffectParam.h"

#include <QDomElement>
#include <QString>

// Value conversions shared by the category parsers: every malformed number reads as 0 and nothing fails.
namespace libraryvalues {

// The most layers a filter or frame keeps and the most cells a split-screen layout keeps: item files come from
// downloads too, and a file with a million layers must not take a million allocations along.
constexpr int kMaxLayers = 64;
constexpr int kMaxCells = 64;

// "%1/%2": the item file's folder and the value as written (a missing value gives the folder and "/").
inline QString joinPath(const QString &folder, const QString &value)
{
    return QStringLiteral("%1/%2").arg(folder, value);
}
inline int toInt(const QString &text) { return text.toInt(); }
inline uint toUInt(const QString &text) { return text.toUInt(); }
inline double toDouble(const QString &text) { return text.toDouble(); }
inline bool toBool(const QString &text) { return text.toInt() != 0; }
// A length in microseconds; a negative or unreadable one is 0.
inline qint64 toDuration(const QString &text)
{
    const qint64 v = text.toLongLong();
    return v < 0 ? 0 : v;
}

// One typed effect parameter of a "params" child: key, value by "datatype" (0 double, 1 int, 2 bool, other
// kinds keep a zero value), show name ("showname", or the key when that is empty).
EffectParam readEffectParam(const QDomElement &element);
// Every child of a "params" element into the map by key; a later key replaces an earlier one.
void readEffectParams(const QDomElement &params, EffectParamMap &out);

} // namespace libraryvalues
