#include "project/QAutoSaveFileMgr.h"

#include "editor/SettingsStore.h"

#include <QFile>

namespace {
const QString group = QStringLiteral("Recent_AutoSave_File_Key");
const QString valueName = QStringLiteral("Recent_AutoSave_File_Value");
} // namespace

QAutoSaveFileMgr::QAutoSaveFileMgr(QObject *parent) : QObject(parent)
{
    // The read adds the group to the settings file when it is missing.
    lastAutoSaveFile();
}

QString QAutoSaveFileMgr::lastAutoSaveFile() { return readSetting(group, valueName, QString()); }

void QAutoSaveFileMgr::setLastAutoSaveFile(const QString &path) { writeSetting(group, valueName, path); }

void QAutoSaveFileMgr::clearAutoSave()
{
    setLastAutoSaveFile(QString());
    if (!m_currentFile.isEmpty())
        QFile::remove(m_currentFile);
    m_currentFile.clear();
}
