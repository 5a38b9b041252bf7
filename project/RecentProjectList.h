#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// One remembered project: its file, the duration text and the preview picture the work area gave it.
struct RecentProjectEntry
{
    QString path;
    QString time;
    QString image;
};

// The process-wide list of recent projects, kept in "Recent.xml" in the user's data folder: root "ROOTITEM", one
// "Path_item" per project ("Converted_path_", "time", "image"), oldest first. Loading drops the items whose project
// file is gone and writes the file back without them. GUI thread only.
class RecentProjectList
{
public:
    // Created and loaded on first use; after release() the next call loads the file again.
    static RecentProjectList *instance();
    static void release();

    QString filePath() const { return m_filePath; }
    QStringList paths() const { return m_paths; }
    QVector<RecentProjectEntry> entries() const { return m_entries; }

private:
    RecentProjectList();
    void load();

    QString m_filePath;
    QStringList m_paths;
    QVector<RecentProjectEntry> m_entries;
};
