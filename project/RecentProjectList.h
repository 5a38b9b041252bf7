#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class QDomDocument;

// One remembered project: its file, the duration text and the preview picture the work area gave it.
struct RecentProjectEntry
{
    QString path;
    QString time;
    QString image;
};

// The process-wide list of recent projects, kept in "Recent.xml" in the user's data folder: root "ROOTITEM", one
// "Path_item" per project ("Converted_path_", "time", "image"), oldest first. Loading keeps the items whose project
// file is gone and never rewrites the file. GUI thread only.
class RecentProjectList
{
public:
    // Created and loaded on first use; after release() the next call loads the file again.
    static RecentProjectList *instance();
    static void release();

    QString filePath() const { return m_filePath; }
    QStringList paths() const { return m_paths; }
    QVector<RecentProjectEntry> entries() const { return m_entries; }

    // Makes the project the newest item (at most 15 remain). An item already listed moves to the end and keeps
    // its time and image unless useGiven is set. False, with the file and the lists as they were, when the file
    // cannot be written.
    bool add(const RecentProjectEntry &entry, bool useGiven);
    bool add(const QString &path);
    // Forgets the project, but only when the file holds it and can be written.
    bool removePath(const QString &path);
    // The item of that project as the file holds it, or three empty texts.
    RecentProjectEntry lookup(const QString &path) const;
    // Writes the entry's time and image into the file's items of that project; the lists do not change.
    bool update(const RecentProjectEntry &entry);

    static constexpr int kMaxItems = 15;

private:
    RecentProjectList();
    void load();
    // The file's document: a new one when the file is missing; false when the file cannot be read.
    bool openFile(QDomDocument &document) const;
    void removeFromLists(const QString &path);

    QString m_filePath;
    QStringList m_paths;
    QVector<RecentProjectEntry> m_entries;
};
