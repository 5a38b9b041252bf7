// Private data folder and the shipped catalogue for the export dialog tests.
#pragma once

#include "editor/common/SettingsStore.h"
#include "export/ProfileDatabase.h"
#include "export/QVideoSettingXml.h"

#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace exporttest {

inline QString shippedCatalogue() { return QStringLiteral(CB_SOURCE_DIR "/resources/profile/profiles_win.plist"); }

// Points the user data folder into dir (before anything caches it) and makes the shipped catalogue the process's.
inline void usePrivateData(const QTemporaryDir &dir, const QString &catalogue = shippedCatalogue())
{
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    ProfileDatabase::instance(catalogue.toStdString());
}

// Forgets the stored choices and custom formats.
inline void clearStoredState()
{
    QFile::remove(QVideoSettingXml::settingsFilePath());
    QFile::remove(settingsFilePath());
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// Files named "<name>.corrupt-*" beside path.
inline QStringList setAsideCopies(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().entryList({info.fileName() + QStringLiteral(".corrupt-*")});
}

} // namespace exporttest
