#pragma once

// Files that reach the program from the desktop: by a drop from a file manager
// (text/uri-list) or through the open dialog. An item carries a file-system
// path, or, for content without one, a readable stream that saveToFile copies
// into a real file.

#include <QIODevice>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QUrl>

class QWidget;

class QGMShellFileItem
{
public:
    QGMShellFileItem();
    QGMShellFileItem(const QGMShellFileItem &other) = default;
    QGMShellFileItem &operator=(const QGMShellFileItem &other) = default;
    ~QGMShellFileItem() = default;

    // Valid when it has a path or a stream.
    bool isValid() const;
    QString path() const { return m_path; }
    QString name() const { return m_name; }
    QSharedPointer<QIODevice> stream() const { return m_stream; }
    void setPath(const QString &path) { m_path = path; }
    void setName(const QString &name) { m_name = name; }
    // Copies share the stream; the last copy to go closes it.
    void setStream(const QSharedPointer<QIODevice> &stream) { m_stream = stream; }

    // Copies the stream into filePath in 1 KB blocks, creating missing folders.
    // A cancelled copy returns false and leaves the partial file for the caller.
    bool saveToFile(const QString &filePath, const bool *cancel = nullptr) const;

private:
    QString m_path;
    QSharedPointer<QIODevice> m_stream;
    QString m_name;
};

Q_DECLARE_METATYPE(QGMShellFileItem)

// An item for one desktop URL: a local file gives its path and file name; any
// other URL gives an invalid item, since its content cannot be read here.
QGMShellFileItem fromShellItem(const QUrl &url);

// Takes file drops off a watched widget and reports them as items. Folders and
// URLs that are not local files are left out.
class QGMShellFileDropFilter : public QObject
{
    Q_OBJECT
public:
    explicit QGMShellFileDropFilter(QObject *parent = nullptr);

    void setWatchedObject(QObject *object);
    // With true (the default) a drag made only of local files is left to the
    // watched widget's own drop handling.
    void setSkipUrlDrags(bool skip);
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void emitShellFileItems(QList<QGMShellFileItem> items);

private:
    bool canHandle(const class QMimeData *mime) const;

    QObject *m_watched = nullptr; // not owned
    bool m_dragAccepted = false;
    bool m_skipUrlDrags = true;
};

// One file type of the open dialog: its name and its patterns joined by ";".
struct QGMShellFileType
{
    QString name;
    QString pattern;
};

// "Videos (*.mp4 *.avi);;All (*.*)" -> {"Videos ", "*.mp4;*.avi"}, {"All ", "*.*"};
// an empty filter gives the single type "All files" with "*.*".
QList<QGMShellFileType> parseShellFileTypes(const QString &filter);

// The open dialog with multiple selection; the last two arguments are accepted and not used.
QList<QGMShellFileItem> getOpenShellFileItems(QWidget *parent, const QString &caption, const QString &directory,
                                              const QString &filter, QString *selectedFilter = nullptr,
                                              int options = 0);
QList<QGMShellFileItem> openShellFileDialog(QWidget *parent, const QString &caption, const QString &directory,
                                            const QString &filter, QString *selectedFilter, int options,
                                            bool multiSelect);
