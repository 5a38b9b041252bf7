#pragma once

// Fresh per-user folders and settings for the online service tests: the shipped online.ini of the source tree,
// overridden key by key through the per-user file, as the programs read it.

#include "online/OnlineSettings.h"

#include <QDir>
#include <QMap>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class OnlineTestEnv
{
public:
    OnlineTestEnv()
    {
        const QString root = m_dir.path();
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString path = root + QLatin1Char('/') + QString::fromLatin1(name).toLower();
            QDir().mkpath(path);
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            qputenv(name, path.toLocal8Bit());
        }
        QStandardPaths::setTestModeEnabled(false);
        OnlineSettings::setShippedFile(QStringLiteral(CB_SOURCE_DIR "/resources/online/online.ini"));
        OnlineSettings::reload();
    }

    QString path() const { return m_dir.path(); }
    QString configHome() const { return m_dir.path() + QStringLiteral("/xdg_config_home"); }
    QString overrideFile() const { return configHome() + QStringLiteral("/Quorvel/online.ini"); }

    // Sets keys ("group/key") of the per-user file and rereads the settings.
    void set(const QMap<QString, QString> &values)
    {
        QDir().mkpath(configHome() + QStringLiteral("/Quorvel"));
        {
            QSettings user(overrideFile(), QSettings::IniFormat);
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                user.setValue(it.key(), it.value());
        }
        OnlineSettings::reload();
    }
    void clearOverrides()
    {
        QFile::remove(overrideFile());
        OnlineSettings::reload();
    }

    // A signature order other than the shipped one: the positions 31 down to 0.
    static QString reversedSignatureOrder()
    {
        QStringList positions;
        for (int i = 31; i >= 0; --i)
            positions << QString::number(i);
        return positions.join(QLatin1Char(','));
    }

private:
    QTemporaryDir m_dir;
};
