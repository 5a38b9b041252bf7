#include "widgets/QGMShellFileItem.h"

#include "widgets/QGMMessageBox.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QStandardPaths>

QGMShellFileItem::QGMShellFileItem()
{
    static const int registered = [] {
        qRegisterMetaType<QList<QGMShellFileItem>>("QList<QGMShellFileItem>");
        return qRegisterMetaType<QGMShellFileItem>("QGMShellFileItem");
    }();
    Q_UNUSED(registered);
}

bool QGMShellFileItem::isValid() const
{
    return !m_path.isEmpty() || m_stream;
}

bool QGMShellFileItem::saveToFile(const QString &filePath, const bool *cancel) const
{
    if (!m_stream)
        return false;
    QIODevice *in = m_stream.data();
    if (!in->isOpen() && !in->open(QIODevice::ReadOnly))
        return false;
    if (!in->isSequential())
        in->seek(0);
    if (in->size() <= 0)
        return false;

    const QFileInfo info(filePath);
    if (!info.dir().exists() && !QDir().mkpath(info.absolutePath()))
        return false;
    QFile out(filePath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;

    auto rewind = [in] {
        if (!in->isSequential())
            in->seek(0);
    };
    char block[1024];
    for (;;) {
        const qint64 n = in->read(block, sizeof block);
        if (n == 0) {
            rewind();
            return true;
        }
        if (cancel && *cancel) {
            rewind();
            return false;
        }
        // A failed read or write is a failed copy, not a finished one.
        if (n < 0 || out.write(block, n) != n) {
            rewind();
            return false;
        }
    }
}

QGMShellFileItem fromShellItem(const QUrl &url)
{
    QGMShellFileItem item;
    if (!url.isValid() || !url.isLocalFile())
        return item;
    const QString path = url.toLocalFile();
    item.setPath(path);
    item.setName(QFileInfo(path).fileName());
    return item;
}

QGMShellFileDropFilter::QGMShellFileDropFilter(QObject *parent)
    : QObject(parent)
{
}

void QGMShellFileDropFilter::setWatchedObject(QObject *object)
{
    m_watched = object;
    if (object)
        object->installEventFilter(this);
}

void QGMShellFileDropFilter::setSkipUrlDrags(bool skip)
{
    m_skipUrlDrags = skip;
}

bool QGMShellFileDropFilter::canHandle(const QMimeData *mime) const
{
    if (!mime || !mime->hasUrls() || mime->urls().isEmpty())
        return false;
    if (!m_skipUrlDrags)
        return true;
    // An ordinary drag of local files belongs to the widget itself.
    const QList<QUrl> urls = mime->urls();
    return !std::all_of(urls.begin(), urls.end(), [](const QUrl &u) { return u.isLocalFile(); });
}

bool QGMShellFileDropFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched || watched != m_watched)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto e = static_cast<QDragEnterEvent *>(event);
        m_dragAccepted = canHandle(e->mimeData());
        if (m_dragAccepted)
            e->accept();
        return m_dragAccepted;
    }
    case QEvent::DragMove: {
        auto e = static_cast<QDragMoveEvent *>(event);
        const bool handle = canHandle(e->mimeData());
        if (handle) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        }
        return handle;
    }
    case QEvent::DragLeave:
        if (m_dragAccepted) {
            m_dragAccepted = false;
            event->ignore();
            return true;
        }
        event->accept();
        return false;
    case QEvent::Drop: {
        auto e = static_cast<QDropEvent *>(event);
        if (!canHandle(e->mimeData()))
            return false;
        e->accept();
        QList<QGMShellFileItem> items;
        for (const QUrl &url : e->mimeData()->urls()) {
            if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir())
                continue;
            const QGMShellFileItem item = fromShellItem(url);
            if (item.isValid())
                items.append(item);
        }
        if (!items.isEmpty())
            emit emitShellFileItems(items);
        return true;
    }
    default:
        return false;
    }
}

QList<QGMShellFileType> parseShellFileTypes(const QString &filter)
{
    QList<QGMShellFileType> types;
    if (filter.isEmpty()) {
        types.append({QStringLiteral("All files"), QStringLiteral("*.*")});
        return types;
    }
    for (const QString &part : filter.split(QStringLiteral(";;"))) {
        const int open = part.indexOf(QLatin1Char('('));
        if (open < 0 || part.indexOf(QLatin1Char(')'), open) < 0)
            continue;
        QString pattern = part.mid(open + 1);
        pattern.chop(1);
        pattern.replace(QLatin1Char(' '), QLatin1Char(';'));
        types.append({part.left(open), pattern});
    }
    return types;
}

namespace {

// The names between pairs of double quotes, in order; text outside quotes separates them.
QStringList quotedFileNames(const QString &text)
{
    QStringList names;
    const QStringList parts = text.split(QLatin1Char('"'));
    for (int i = 1; i < parts.size(); i += 2)
        if (!parts.at(i).trimmed().isEmpty())
            names << parts.at(i);
    return names;
}

QString expandHome(const QString &name)
{
    if (name == QLatin1String("~") || name.startsWith(QLatin1String("~/")))
        return QDir::homePath() + name.mid(1);
    return name;
}

// The file dialog, checking every name typed in quotes when it is accepted. Its own check covers only the names
// its view selected while they were typed, and which those are depends on how far it had listed the folders
// named by then: a list with a missing name could be taken one time and refused the next. A list with a name
// that is no file is refused as a single missing name is: told, with the dialog left open to mend it.
class ShellFileDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

    bool checkQuotedNames = false;
    // What was chosen, as it stood when the dialog was accepted.
    QStringList chosen;

    void accept() override
    {
        QStringList files = selectedFiles();
        const auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (checkQuotedNames && edit && edit->text().contains(QLatin1Char('"'))) {
            for (const QString &name : quotedFileNames(edit->text())) {
                const QString path = QDir::cleanPath(QDir(directory()).absoluteFilePath(expandHome(name)));
                if (!QFileInfo(path).isFile()) {
                    QGMMessageBox::showMessage(this, name + QLatin1Char('\n') + tr("File not found."), windowTitle(),
                                               QGMMessageBox::WarningIcon, QGMMessageBox::OkSet);
                    return;
                }
                if (!files.contains(path))
                    files << path;
            }
        }
        chosen = files;
        QFileDialog::accept();
    }
};

} // namespace

QList<QGMShellFileItem> getOpenShellFileItems(QWidget *parent, const QString &caption, const QString &directory,
                                              const QString &filter, QString *selectedFilter, int options)
{
    return openShellFileDialog(parent, caption, directory, filter, selectedFilter, options, true);
}

QList<QGMShellFileItem> openShellFileDialog(QWidget *parent, const QString &caption, const QString &directory,
                                            const QString &filter, QString *, int, bool multiSelect)
{
    ShellFileDialog dialog(parent);
    dialog.checkQuotedNames = multiSelect;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    if (!directory.isEmpty()) {
        const QString start = directory == QLatin1String(".")
            ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
            : directory;
        if (QFileInfo(start).isDir())
            dialog.setDirectory(start);
    }
    QStringList nameFilters;
    for (const QGMShellFileType &type : parseShellFileTypes(filter)) {
        QStringList patterns = type.pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // "*.*" means every file on the system these filters were written for.
        for (QString &p : patterns)
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        nameFilters << QStringLiteral("%1(%2)").arg(type.name, patterns.join(QLatin1Char(' ')));
    }
    if (!nameFilters.isEmpty())
        dialog.setNameFilters(nameFilters);

    QList<QGMShellFileItem> items;
    if (dialog.exec() != QDialog::Accepted)
        return items;
    // Names typed in quotes are the user's own list: every one was checked and taken at the accept. Once the
    // dialog is closed, its selection and its name field are no longer what was accepted.
    const QStringList files = dialog.chosen;
    for (const QString &file : files) {
        const QGMShellFileItem item = fromShellItem(QUrl::fromLocalFile(file));
        if (item.isValid())
            items.append(item);
    }
    return items;
}
