#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The library's small per-user files in the user library folder (the user data folder plus "/Library"):
// listType_setting.xml keeps the list mode of each category, defaultSetting.xml the library views' settings
// (root "ROOTITEM", one element per group, values as attributes). Every save goes through
// ParserXML::writeOperateXml, so a crash leaves the old or the new file, never a part of one.

QString userLibraryPath();
QString listTypeFilePath();
QString defaultSettingFilePath();

// Stores the list mode (0 to 3) of one category, by the category node's name.
void writeListType(const QString &typeName, int listType);
// (type name, list type) in file order; an entry without "dataInfo" or "listType" reads 0.
QList<QPair<QString, uint>> readListTypes();

// The value, or the default when it is missing or empty; a missing group is stored with the default.
QString readDefaultSetting(const QString &group, const QString &key, const QString &defaultValue);
// Sets a value of an existing group; a group the file does not hold is left alone.
void writeDefaultSetting(const QString &group, const QString &key, const QString &value);
