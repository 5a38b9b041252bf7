#include "widgets/QGMShellFileItem.h"

#include "widgets/QGMMessageBox.h"

#include <QAbstractItemView>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QSet>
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

QString expandHome(const QString &name)
{
    if (name == QLatin1String("~") || name.startsWith(QLatin1String("~/")))
        return QDir::homePath() + name.mid(1);
    return name;
}

// A few missing names in one box, then how many more: a long list still fits the screen.
QString missingNamesText(const QStringList &names)
{
    constexpr int kNamed = 5;
    QStringList lines = names.mid(0, kNamed);
    if (names.size() > kNamed)
        lines << QFileDialog::tr("And %1 more.").arg(names.size() - kNamed);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + QFileDialog::tr("File not found.");
}

// The file dialog, taking what the user chose: the files its view has selected, however many and however long
// their names (its name field holds only 32,767 characters of their list, and a name may hold quotes), or the
// names the user typed into the field, in quotes or one alone. A name that is no file is told; the others are
// taken. A list of nothing but missing names is refused as a single missing name is, with the dialog left open.
class ShellFileDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

    bool multiSelect = false;
    // What was chosen, as it stood when the dialog was accepted.
    QStringList chosen;

    void accept() override
    {
        auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *view = findChild<QListView *>(QStringLiteral("listView"));
        if (!multiSelect || !edit || !view || !view->selectionModel()) {
            chosen = selectedFiles();
            QFileDialog::accept();
            return;
        }
        const QString text = edit->text();
        QStringList files;
        QStringList missing;
        if (m_viewChosen || fieldShowsSelection(view, text, edit->maxLength())) {
            files = selectedRowFiles(view, &missing);
            // Folders alone: the dialog opens the folder, as it does for one.
            if (files.isEmpty() && missing.isEmpty()) {
                QFileDialog::accept();
                return;
            }
        } else {
            // Typed: one name (which may hold quotes and blanks of its own), a folder to go to, or names in quotes.
            const QFileInfo whole(pathOf(text));
            if (whole.isFile()) {
                chosen = QStringList(whole.absoluteFilePath());
                QDialog::accept();
                return;
            }
            if (whole.isDir() || !text.contains(QLatin1Char('"'))) {
                chosen = selectedFiles();
                QFileDialog::accept();
                return;
            }
            files = quotedFiles(text, &missing);
        }
        if (!missing.isEmpty()) {
            QGMMessageBox::showMessage(this, missingNamesText(missing), windowTitle(), QGMMessageBox::WarningIcon,
                                       QGMMessageBox::OkSet);
            if (files.isEmpty())
                return;
        }
        chosen = files;
        QDialog::accept();
    }

    // Return in the dialog's views opens the files they have selected: the views alone would go into the current
    // row when it is a folder (the first rows are), or do nothing with no current row, after a Ctrl+A.
    void watchViews()
    {
        for (const char *name : {"listView", "treeView"})
            if (auto *view = findChild<QAbstractItemView *>(QLatin1String(name)))
                view->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *view = qobject_cast<QAbstractItemView *>(watched);
        if (multiSelect && view && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && selectsFile(view)) {
                m_viewChosen = true;
                accept();
                m_viewChosen = false;
                return true;
            }
        }
        return QFileDialog::eventFilter(watched, event);
    }

private:
    static constexpr int kClosesTried = 8;
    // Return was pressed in a view: its selection is the choice, whatever the name field holds.
    bool m_viewChosen = false;

    static bool selectsFile(QAbstractItemView *view)
    {
        if (!view->selectionModel())
            return false;
        const QModelIndexList rows = view->selectionModel()->selectedRows();
        return std::any_of(rows.begin(), rows.end(), [](const QModelIndex &index) {
            return !QFileInfo(index.data(QFileSystemModel::FilePathRole).toString()).isDir();
        });
    }

    QString pathOf(const QString &name) const
    {
        return QDir::cleanPath(QDir(directory()).absoluteFilePath(expandHome(name)));
    }

    // Whether the field holds the view's selection as the dialog puts it there (one name alone, several each in
    // quotes, folders left out), whole or cut at the field's length; otherwise the user typed it.
    bool fieldShowsSelection(QListView *view, const QString &text, int maxLength) const
    {
        QStringList names;
        for (const QModelIndex &index : view->selectionModel()->selectedRows()) {
            if (!QFileInfo(index.data(QFileSystemModel::FilePathRole).toString()).isDir())
                names << index.data().toString();
        }
        if (names.isEmpty())
            return false;
        const QString shown =
            names.size() == 1 ? names.first() : QStringLiteral("\"%1\"").arg(names.join(QStringLiteral("\" \"")));
        return text == shown || (text.size() >= maxLength && shown.startsWith(text));
    }

    QStringList selectedRowFiles(QListView *view, QStringList *missing) const
    {
        QStringList files;
        for (const QModelIndex &index : view->selectionModel()->selectedRows()) {
            const QString path = index.data(QFileSystemModel::FilePathRole).toString();
            const QFileInfo info(path);
            if (info.isDir())
                continue;
            // Listed, then removed before the accept.
            if (!info.isFile())
                *missing << info.fileName();
            else
                files << path;
        }
        return files;
    }

    // The names typed in quotes: "one" "two", with or without blanks between. A name may hold a quote itself: of
    // the quotes that may close it (one before a blank and a quote, or at the end), the first one that makes it
    // the name of a file does. Only the first few are tried: a missing name must not cost a look at each quote of
    // the rest of a long list.
    QStringList quotedFiles(const QString &text, QStringList *missing) const
    {
        QStringList files;
        QSet<QString> taken;
        int at = text.indexOf(QLatin1Char('"'));
        while (at >= 0) {
            const int start = at + 1;
            int close = -1;
            int firstClose = -1;
            int tried = 0;
            for (int q = text.indexOf(QLatin1Char('"'), start); q >= 0 && tried < kClosesTried;
                 q = text.indexOf(QLatin1Char('"'), q + 1)) {
                int next = q + 1;
                while (next < text.size() && text.at(next).isSpace())
                    ++next;
                if (next < text.size() && text.at(next) != QLatin1Char('"'))
                    continue;
                if (firstClose < 0)
                    firstClose = q;
                ++tried;
                if (QFileInfo(pathOf(text.mid(start, q - start))).isFile()) {
                    close = q;
                    break;
                }
            }
            if (close < 0)
                close = firstClose >= 0 ? firstClose : text.size(); // no closing quote: the rest, cut or mistyped
            const QString name = text.mid(start, close - start);
            if (!name.trimmed().isEmpty()) {
                const QString path = pathOf(name);
                if (!QFileInfo(path).isFile()) {
                    *missing << name;
                } else if (!taken.contains(path)) {
                    taken.insert(path);
                    files << path;
                }
            }
            at = close + 1 < text.size() ? text.indexOf(QLatin1Char('"'), close + 1) : -1;
        }
        return files;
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
    dialog.multiSelect = multiSelect;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.watchViews();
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
    // Taken at the accept: once the dialog is closed, its selection and its name field are no longer what was
    // accepted.
    const QStringList files = dialog.chosen;
    for (const QString &file : files) {
        const QGMShellFileItem item = fromShellItem(QUrl::fromLocalFile(file));
        if (item.isValid())
            items.append(item);
    }
    return items;
}
