#pragma once

#include "widgets/QGMShellFileItem.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

class QTimer;

// One progress report of the media import: a text, a detail ("3/10") and a progress from 0 to 100.
struct QGMTMLoadingData
{
    QString text;
    QString detailText;
    double progress = 0.0;
};
Q_DECLARE_METATYPE(QGMTMLoadingData)

// The worker behind the media import: turns paths (files and folders) or desktop items into a flat list of files,
// hands each to processFile (supplied by a subclass) and reports progress, results and the files not taken.
// While folders are walked, a 2-second timer on the owner's thread moves a "Searching..." progress along.
class QGMTMBaseLoadingData : public QThread
{
    Q_OBJECT
public:
    explicit QGMTMBaseLoadingData(QObject *parent = nullptr);
    ~QGMTMBaseLoadingData() override;

    // The suffix patterns of every importable kind in one text ("*.mp4 *.mov ..."); a suffix is accepted when
    // this text contains it.
    static void setAcceptedPatterns(const QString &patterns);
    static QString acceptedPatterns();
    // A working folder for subclasses; every construction resets it to the program's temporary folder.
    static void setExtractFolder(const QString &folder);
    static QString extractFolder();
    // The folder that holds the import thumbnails (the user's temporary folder preference); empty until the
    // library module is told one. Read by the import thread.
    static void setMediaTempRoot(const QString &folder);
    static QString mediaTempRoot();

    void setProcessing(bool on) { m_processing = on; }
    bool isProcessing() const { return m_processing.load(); }
    int searchCount() const { return m_searchCount.load(); }
    bool isStopRequested() const { return m_stop.load(); }

    // The file a desktop item with this path and display name is copied to: inside the program's temporary folder
    // under a name made safe (no separators, control characters or leading dots, bounded length); empty when no
    // safe name inside that folder can be made.
    static QString shellItemTarget(const QString &tempFolder, const QString &path, const QString &displayName);

signals:
    void emitStartFileInfo();
    void emitFileInfo(void *info);
    void emitThreadFinished(QStringList rejected);
    void emitLoadingState(QGMTMLoadingData state);
    void emitTraversalStop();

public slots:
    // A start while an import runs stops that import and takes the files it had not read yet along, first.
    virtual void StartTraversalThread(QStringList paths);
    virtual void StartTraversalShellThread(QList<QGMShellFileItem> items);
    virtual void StopTraversalThread();
    void traversalTimer();
    void TraversalStop();

protected:
    void run() override;
    virtual QStringList expandPaths(QStringList paths, QStringList *rejected);
    virtual QStringList walkFolder(const QString &folder, QStringList *rejected);
    virtual void extractShellItems(QList<QGMShellFileItem> items, QStringList *files, QStringList *failed);
    virtual bool acceptFile(const QString &path);
    virtual bool acceptSuffix(const QString &suffix);
    // The result object for one file, handed out with emitFileInfo; null puts the file among the rejected ones.
    virtual void *processFile(const QString &path, int, int);
    // How a file processFile gave nothing for is told among the rejected ones: its path, and why where that is known.
    virtual QString rejectedText(const QString &path) { return path; }

    // Copies the item's stream to target through a temporary file that is renamed only when complete.
    bool saveShellItem(const QGMShellFileItem &item, const QString &target);

private:
    void startWorker();
    // Stops a running import and hands back what it had not read yet, for the import that takes its place.
    QStringList interruptRunning(QList<QGMShellFileItem> *items);

    QTimer *m_traversalTimer = nullptr;
    std::atomic_int m_searchCount{0};
    QStringList m_paths;
    QList<QGMShellFileItem> m_shellItems;
    // Written by the worker when a stop ends it early, read once it has ended.
    QStringList m_unreachedPaths;
    QList<QGMShellFileItem> m_unreachedItems;
    std::atomic_bool m_stop{false};
    // Written by the worker, read by the GUI thread when it stops an import.
    std::atomic_bool m_processing{false};
};
