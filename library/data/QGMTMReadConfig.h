#pragma once

#include <QList>
#include <QMap>
#include <QString>

// One category of the library as the installation's category file describes it. Nested items are sub-categories.
class QGMTMNodeData
{
public:
    virtual ~QGMTMNodeData() = default;

    // Empties the texts, zeroes the numbers and drops the maps and children.
    void clear();

    QGMTMNodeData *parent = nullptr; // only meaningful while the file is read
    QString name;
    QString thumbnailPath;  // installation folder + "/image/library/" + the file name, as written
    QString categoryId;     // matched against the category key of stock items
    int typeCode = 0;       // templateTypeCode of "TemplateType"
    QString resourceFolder; // installation folder + "/library/" + the folder
    QString customFolder;   // the user's documents folder of the program + "/Custom/library/" + the folder
    int visible = 0;
    QString description;
    int listMode = 0;
    QMap<QString, QString> names;        // language code -> name
    QMap<QString, QString> descriptions; // language code -> description
    QList<QGMTMNodeData> children;
};

// Reads template_module_config.xml: "Root" holds nested "Item" elements whose child elements carry the values;
// "Language" holds "<Field>-<code>" translations. Attributes are never read.
class QGMTMReadConfig
{
public:
    QGMTMReadConfig() = default;
    virtual ~QGMTMReadConfig() = default;

    // False only when the file cannot be opened; a damaged file keeps the categories closed before the damage.
    bool readConfig(const QString &path);
    // The same over bytes already in memory.
    void readConfigData(const QByteArray &bytes);
    QGMTMNodeData *rootData() { return &m_root; }

    // The folder that thumbnail and resource paths are joined to; empty means the application's folder.
    void setInstallFolder(const QString &folder) { m_installFolder = folder; }

private:
    void readFrom(class QXmlStreamReader &reader);

    QGMTMNodeData m_root;
    QString m_installFolder;
};
