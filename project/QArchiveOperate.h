#pragma once

#include <QDomElement>
#include <QList>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

class QDomDocument;

// One file reference of a project: the element and the attribute that holds the path.
struct ArchiveReference
{
    QDomElement element;
    QString attribute;
    bool thumbnail = false;
};

// Packs a saved package ("qvpkg") together with copies of every file it refers to into the package's folder, with
// the references rewritten relative to it; or restores such a package elsewhere, turning its references back into
// absolute paths inside the package's folder. Runs on its own thread; results: 1 done, 2 cancelled, 3 failed.
class QArchiveOperate : public QThread
{
    Q_OBJECT
public:
    explicit QArchiveOperate(QObject *parent = nullptr);
    // Stops a run that is still going and waits for it.
    ~QArchiveOperate() override;

    // False, doing nothing, while a run is in progress or when the package does not exist.
    bool archive(const QString &packagePath);
    // Restores packagePath as destinationPath. The destination is replaced only by a complete result: until then
    // an existing file there stays as it is. False while a run is in progress or when the package does not exist.
    bool restore(const QString &packagePath, const QString &destinationPath);
    void stop();
    bool isBusy() const { return m_busy; }
    int result() const { return m_result; }

    // The references of a document, depth first below the root, in the order of the reference table.
    static QList<ArchiveReference> collectReferences(const QDomElement &root);
    // MD5 of the UTF-8 bytes of the path in native form, 32 lower-case hexadecimal digits.
    static QString pathDigest(const QString &storedPath);
    // "<digest>/<file name>", under "Thumbnail/" for a thumbnail; empty when the path names no file.
    static QString relativeTarget(const QString &storedPath, bool thumbnail);
    // Restore's rewriting: every stored reference that names an existing file inside packageFolder becomes that
    // absolute path; one that climbs out of the folder is emptied. Returns the number of references changed.
    static int restoreReferences(QDomDocument &document, const QString &packageFolder);
    // Copies in 5120-byte blocks, telling the receiver each block's length; the receiver answers false to stop.
    // The target appears only when complete: no partial file is left behind, whatever ends the copy.
    static bool copyFileChunked(const QString &source, const QString &target,
                                const std::function<bool(qint64)> &receiver);

signals:
    void emitArchiveProgress(int progress);
    void emitComplete();
    void emitFinish(int result);

protected:
    void run() override;

private:
    enum class Mode { Archive, Restore };
    bool blockCopied(qint64 length);
    // The result's tail: last progress, completion signals, flags.
    void finishRun(bool failed);

    QString m_source;
    QString m_destination;
    Mode m_mode = Mode::Archive;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_busy{false};
    std::atomic<int> m_result{0};
    qint64 m_totalBytes = 0;
    qint64 m_copiedBytes = 0;
    int m_lastProgress = 0;
};
