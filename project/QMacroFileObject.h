#pragma once

#include <QList>
#include <QString>

#include <atomic>

class QDomDocument;
class QDomElement;
class QUIFileDelegate;

// One kind of element of a file that is written as the image of a tree of small objects.
class QBaseFileObject
{
public:
    virtual ~QBaseFileObject() = default;
    virtual QString elementName() const = 0;
    virtual bool saveToFile(const QString &path) = 0;
    virtual bool loadFromFile(const QString &path) = 0;
};

// The composite element: writes its children into the element its parent made, reads them back from the element
// its parent found, and at the top of a tree saves and loads the whole file. Children are not owned; a subclass
// that creates children deletes them itself.
class QMacroFileObject : public QBaseFileObject
{
public:
    QMacroFileObject();
    ~QMacroFileObject() override;

    QString elementName() const override;
    bool saveToFile(const QString &path) override;
    bool loadFromFile(const QString &path) override;
    virtual void setElementName(const QString &name);
    virtual bool writeXml(QDomDocument &document, QDomElement &element);
    virtual bool readXml(const QDomElement &element);
    virtual void setSourceData(void *data);
    virtual void *sourceData() const;
    // Replaces the relay without deleting the one it had.
    virtual void setFileDelegate(QUIFileDelegate *delegate);
    virtual QUIFileDelegate *fileDelegate() const;
    virtual void resetProgress();
    virtual void setProgress(int progress);
    // The truncated mean of the children's progress; own progress without children.
    virtual int progress() const;
    virtual void setAppVersion(int version);
    // -1 for a missing, unreadable or foreign file, 0 without (or with a non-numeric) "AppVersion".
    virtual int readAppVersion(const QString &path);

    void addChild(QBaseFileObject *child);
    QMacroFileObject *findChild(const QString &name) const;
    QList<QBaseFileObject *> children() const { return m_children; }
    int appVersion() const { return m_appVersion; }

    // Why the last loadFromFile failed, in words; empty after a good load.
    QString loadError() const { return m_loadError; }
    // Why the last saveToFile failed, in words, the system's reason last; empty after a good save.
    QString saveError() const { return m_saveError; }
    // The elements, from this one down, whose reading failed last ("Project/TimelineFile"); empty when none did.
    QString failedElement() const { return m_failedElement; }

protected:
    // For readers that call their children themselves: note the child whose reading failed.
    void noteFailedChild(const QMacroFileObject *child);

private:
    QList<QBaseFileObject *> m_children;
    void *m_sourceData = nullptr;
    QUIFileDelegate *m_delegate = nullptr;
    // Written by the reading thread, read by the GUI thread's progress reports.
    std::atomic<int> m_progress{0};
    QString m_elementName = QStringLiteral("root");
    int m_appVersion = 0;
    QString m_loadError;
    QString m_saveError;
    QString m_failedElement;
};

// Names the interface of the object that owns a file tree and its path (the project's manager).
class QBaseFileManager
{
public:
    virtual ~QBaseFileManager() = default;
    virtual void setFilePath(const QString &path) = 0;
    virtual QString filePath() const = 0;
    virtual bool save(const QString &path) = 0;
    virtual bool open() = 0;
};

// UTF-8, indent 4, into a new file beside the target that replaces it only once it is complete on disk. False, and
// the old file untouched, when it cannot be written. Attributes are written sorted by name, so one document gives
// the same bytes in every process; characters XML cannot hold are left out of every text, so the file always reads.
// Why it failed goes to why when given.
bool writeXmlFile(const QString &path, const QDomDocument &document, QString *why = nullptr);
// Prints "error::<className>::<operation>" as a warning; nothing is stored or shown.
void logFileError(const QString &operation, const QString &className);
// The run-time class name of a file object, for logFileError.
QString fileObjectClassName(const QBaseFileObject *object);
