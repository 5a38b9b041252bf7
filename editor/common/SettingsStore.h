#pragma once

#include "widgets/XmlFileLock.h"

#include <QString>

#include <memory>

class QDomDocument;
class QLockFile;

// The editor's settings file ProjectDefaultSetting.xml: root "ROOTITEM", one element per group, one attribute per
// value. The recorder reads and writes the same file, so every read-modify-write holds the lock file
// "ProjectDefaultSetting.xml.lock" beside it, and every save replaces the file in one rename.

// The settings file: the editor's data folder plus "/ProjectDefaultSetting.xml". The folder is named after the
// editor's product title whichever program asks, so editor and recorder meet in one file.
QString settingsFilePath();

// The value, or the default when the file has none (or an empty one). Never writes the file.
QString readSetting(const QString &group, const QString &valueName, const QString &defaultValue);
// Sets one value and saves the file; false when the file could not be read, locked or written.
bool writeSetting(const QString &group, const QString &valueName, const QString &value);

