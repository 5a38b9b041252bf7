#pragma once

#include <QList>
#include <QString>

// One stock item of the service's list (res_config.xml): what the library offers for download, and where its
// pictures, archive and unpacked files live on this machine.
class QGMTMConfigClass
{
public:
    virtual ~QGMTMConfigClass() = default;

    QString id;
    QString pid;
    QString sdkver;
    QString apkver;
    QString title;
    QString description;
    QString thumb;
    QString animation;
    QString url;
    QString fileMd5;
    QString sortid;
    QString type;
    QString typeMain;
    QString typeSub;
    QString sortSub;
    QString thumbpath;
    QString anipath;
    QString packageSavePath;
    QString unzipPath;
    bool bdownload = false;
};

class QGMTMConfigClassList
{
public:
    virtual ~QGMTMConfigClassList() = default;

    QList<QGMTMConfigClass> items;
    QString version;
    int success = -1;
    int code = -1;
};

// The program's stock SDK version: stock lists are requested and filtered with it.
inline QString stockSdkVersion()
{
    return QStringLiteral("4");
}

QString localConfigListPath();   // the user's list: user library folder + "/Stock/res_config.xml"
QString defaultConfigListPath(); // the list shipped in the installation folder

// Kept items: with an id, of a supported SDK version, and whose type names a folder inside the user library
// folder. Relative picture paths are resolved against baseDir; missing pictures go to the digest-named caches.
QGMTMConfigClassList readConfigList(const QString &path, const QString &sdkVersion, const QString &baseDir);
QGMTMConfigClassList readLocalConfigList(const QString &sdkVersion);
// A fresh download: picture paths come from the local list's item of the same id.
QGMTMConfigClassList readDownloadedConfigList(const QString &path, const QString &sdkVersion);
// Appends the list to the local list file (a new file when there is none). False when it was not written.
bool writeConfigList(const QGMTMConfigClassList &list);
// Replaces the local list file with this list in one step: a reader or a crash sees the old file or the new one.
bool replaceConfigList(const QGMTMConfigClassList &list);
// Marks an item of the local list as downloaded or not; true when the item was found.
bool setStockItemDownloaded(const QString &id, bool downloaded);
// True when no file is left at the path.
bool removeConfigFile(const QString &path);
bool isSdkVersionSupported(const QString &sdkVersion, const QString &itemSdkVersion);
// The folder an item of this type unpacks into, or empty when the type does not name a safe folder inside the
// user library folder (the type comes from the network).
QString stockUnpackFolder(const QString &libraryFolder, const QString &type);
