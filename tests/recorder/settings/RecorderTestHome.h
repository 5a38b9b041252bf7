#pragma once

// Points every per-user folder of the recorder (data, documents, config, cache) into one temporary home.

#include "recorder/app/common/RecorderHelpers.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

inline void useTestHome(const QString &home)
{
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/cache")).toUtf8());
    QDir().mkpath(home + QStringLiteral("/data"));
    QDir().mkpath(home + QStringLiteral("/Documents"));
}

// The temporary home, with the installed resources (catalogues, pictures) as the recorder's resource folder;
// false when the home could not be made.
inline bool useTestHomeWithResources(const QTemporaryDir &home)
{
    if (!home.isValid())
        return false;
    useTestHome(home.path());
    setRecorderResDir(QStringLiteral(CB_INSTALL_DIR "/recorder_res"));
    return true;
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}
