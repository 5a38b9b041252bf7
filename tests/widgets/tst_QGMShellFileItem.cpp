/*
 * Tests how files get into the program from outside: dropped on a widget, saved from a stream, or
 * chosen in the open dialog. The drop tests send drag events to a watched widget and read the
 * filter's signal and the widget's own counters to see who took them. The dialog tests queue a
 * zero timer before the blocking call to getOpenShellFileItems(); the timer's lambda runs inside
 * the dialog's event loop, works its widgets and closes it, and the results are checked after the
 * call returns. The tests share one temporary folder, which also serves as the home folder, so
 * file and folder names have to stay distinct between them.
 */
#include "widgets/QGMShellFileItem.h"

#include "widgets/QGMMessageBox.h"
#include "tests/support/FileDialogInput.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QListView>
#include <QPushButton>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// QSignalSpy keeps signal arguments as QVariant; value<>() needs this declaration to get the list
// back out.
Q_DECLARE_METATYPE(QList<QGMShellFileItem>)

class tst_QGMShellFileItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dropOfFilesAndRemoteUrl();
    void localOnlyDragIsLeftToWidget();
    void foldersAreLeftOut();
    void dragLeaveAfterTakenEnter();
    void saveToFile();
    void saveToFileCancelledOrEmpty();
    void fileTypes_data();
    void fileTypes();
    void dialogStartsInDocumentsAndReturnsChoice();
    void dialogCancelGivesNothing();
    void typedQuotedNamesAreAllReturned_data();
    void typedQuotedNamesAreAllReturned();
    void selectedFilesAreAllReturned_data();
    void selectedFilesAreAllReturned();
    void returnInTheViewOpensTheSelection_data();
    void returnInTheViewOpensTheSelection();

private:
    // Removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
    QString touch(const QString &name, const QByteArray &content = "x");
};

// Creates or overwrites a file and returns its full path, or an empty string when it cannot be
// opened. Subfolders in the name must exist already, since QFile::open() does not create them.
QString tst_QGMShellFileItem::touch(const QString &name, const QByteArray &content)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(content);
    return path;
}

void tst_QGMShellFileItem::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Documents is looked up under the home folder; keep it inside the test's folder.
    qputenv("HOME", m_dir.path().toUtf8());
    // A set XDG_CONFIG_HOME could hold a user-dirs file that points Documents out of the test's
    // folder; unset, the lookup falls back to .config under HOME.
    qunsetenv("XDG_CONFIG_HOME");
    QVERIFY(QDir(m_dir.path()).mkpath("Documents"));
}

// A watched widget that records the drag events that reach it.
class DropTarget : public QWidget
{
public:
    int enters = 0;
    int drops = 0;

protected:
    void dragEnterEvent(QDragEnterEvent *e) override { ++enters; e->acceptProposedAction(); }
    void dropEvent(QDropEvent *e) override { ++drops; e->acceptProposedAction(); }
};

// Delivers one drag event through sendEvent(), so event filters on the target see it before the
// target does. Returns whether the event ended up accepted; a move must also have been set to
// copy, although the drag offers moving as well. The mime data stays with the caller.
static bool sendDrag(QWidget *target, QMimeData *mime, QEvent::Type type)
{
    if (type == QEvent::DragEnter) {
        QDragEnterEvent e(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
        return e.isAccepted();
    }
    if (type == QEvent::DragMove) {
        QDragMoveEvent e(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
        return e.isAccepted() && e.dropAction() == Qt::CopyAction;
    }
    QDropEvent e(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
    return e.isAccepted();
}

void tst_QGMShellFileItem::dropOfFilesAndRemoteUrl()
{
    const QString a = touch("clip one.mp4");
    const QString b = touch("song.mp3");
    DropTarget target;
    target.setAcceptDrops(true);
    QGMShellFileDropFilter filter;
    filter.setWatchedObject(&target);
    QSignalSpy spy(&filter, &QGMShellFileDropFilter::emitShellFileItems);

    QMimeData mime;
    // One remote URL among local ones is enough for the filter to take the whole drag. The remote
    // one yields no item: three URLs go in, two items come out, in the order of the drag.
    mime.setUrls({QUrl::fromLocalFile(a), QUrl("https://example.org/remote.mp4"), QUrl::fromLocalFile(b)});
    QVERIFY(sendDrag(&target, &mime, QEvent::DragEnter));
    QVERIFY(sendDrag(&target, &mime, QEvent::DragMove));
    QVERIFY(sendDrag(&target, &mime, QEvent::Drop));
    // Zero counts show that the filter consumed the events and the widget never saw them.
    QCOMPARE(target.enters, 0);
    QCOMPARE(target.drops, 0);

    QCOMPARE(spy.count(), 1);
    const auto items = spy.first().first().value<QList<QGMShellFileItem>>();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0].path(), a);
    QCOMPARE(items[0].name(), QString("clip one.mp4"));
    QCOMPARE(items[1].path(), b);
    // An item from a local file carries a path and no stream.
    QVERIFY(!items[0].stream());

    QVERIFY(!fromShellItem(QUrl("https://example.org/remote.mp4")).isValid());
    QVERIFY(!fromShellItem(QUrl()).isValid());
}

void tst_QGMShellFileItem::localOnlyDragIsLeftToWidget()
{
    const QString a = touch("local.png");
    DropTarget target;
    target.setAcceptDrops(true);
    QGMShellFileDropFilter filter;
    filter.setWatchedObject(&target);
    QSignalSpy spy(&filter, &QGMShellFileDropFilter::emitShellFileItems);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(a)});

    // The return values say nothing here, as the widget accepts the events itself; the counters
    // show who got them.
    sendDrag(&target, &mime, QEvent::DragEnter);
    sendDrag(&target, &mime, QEvent::Drop);
    QCOMPARE(target.enters, 1);
    QCOMPARE(target.drops, 1);
    QCOMPARE(spy.count(), 0);

    // With skipping off, a purely local drag is taken too: the widget's counts stay at 1 and the
    // signal comes instead.
    filter.setSkipUrlDrags(false);
    sendDrag(&target, &mime, QEvent::DragEnter);
    sendDrag(&target, &mime, QEvent::Drop);
    QCOMPARE(target.enters, 1);
    QCOMPARE(target.drops, 1);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().value<QList<QGMShellFileItem>>().first().path(), a);

    // A drag without URLs is never taken.
    QMimeData text;
    text.setText("plain");
    sendDrag(&target, &text, QEvent::DragEnter);
    QCOMPARE(target.enters, 2);
}

void tst_QGMShellFileItem::foldersAreLeftOut()
{
    const QString file = touch("in.wav");
    QVERIFY(QDir(m_dir.path()).mkpath("folder"));
    QWidget target;
    target.setAcceptDrops(true);
    QGMShellFileDropFilter filter;
    filter.setSkipUrlDrags(false);
    filter.setWatchedObject(&target);
    QSignalSpy spy(&filter, &QGMShellFileDropFilter::emitShellFileItems);

    QMimeData both;
    both.setUrls({QUrl::fromLocalFile(m_dir.filePath("folder")), QUrl::fromLocalFile(file)});
    // A folder among the URLs does not stop the drag from being taken; it is only missing from the
    // emitted list.
    QVERIFY(sendDrag(&target, &both, QEvent::DragEnter));
    QVERIFY(sendDrag(&target, &both, QEvent::Drop));
    QCOMPARE(spy.count(), 1);
    const auto items = spy.first().first().value<QList<QGMShellFileItem>>();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().path(), file);

    QMimeData folders;
    folders.setUrls({QUrl::fromLocalFile(m_dir.filePath("folder"))});
    QVERIFY(sendDrag(&target, &folders, QEvent::DragEnter));
    // A drop of folders alone is still taken, but emits no empty list: the count stays at 1.
    QVERIFY(sendDrag(&target, &folders, QEvent::Drop));
    QCOMPARE(spy.count(), 1);
}

void tst_QGMShellFileItem::dragLeaveAfterTakenEnter()
{
    QWidget target;
    QGMShellFileDropFilter filter;
    filter.setWatchedObject(&target);
    QMimeData remote;
    remote.setUrls({QUrl("sftp://host/file.mov")});
    // The filter is called directly, without the event system. The temporary unique_ptr lives
    // until the end of the full expression, so the raw pointer is valid throughout the call.
    QVERIFY(filter.eventFilter(&target, std::make_unique<QDragEnterEvent>(QPoint(1, 1), Qt::CopyAction, &remote,
                                                                          Qt::LeftButton, Qt::NoModifier).get()));
    QDragLeaveEvent leave;
    // The leave that belongs to a taken enter is swallowed and ignored. That also ends the
    // filter's hold on the drag, so the second leave below is passed on.
    QVERIFY(filter.eventFilter(&target, &leave));
    QVERIFY(!leave.isAccepted());
    QDragLeaveEvent second;
    // Ignored beforehand, because events start out accepted; the later check then proves that the
    // filter itself set the flag.
    second.ignore();
    QVERIFY(!filter.eventFilter(&target, &second));
    QVERIFY(second.isAccepted());
    // Other objects are not handled.
    QObject other;
    QVERIFY(!filter.eventFilter(&other, &second));
}

void tst_QGMShellFileItem::saveToFile()
{
    // Bytes differ from their neighbours and repeat only after 256 (7 is odd), so lost or shifted
    // data shows in the comparison. The first byte is zero, which must not be taken for the end of
    // the data.
    QByteArray content(3000, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    auto buffer = QSharedPointer<QBuffer>::create();
    buffer->setData(content);
    QGMShellFileItem item;
    // An item is invalid until it has something to read from; setting a stream is enough, no path
    // is needed.
    QVERIFY(!item.isValid());
    item.setStream(buffer);
    QVERIFY(item.isValid());
    QGMShellFileItem copy = item;
    // Copies of an item share one stream, and so its read position as well. This is why saving has
    // to leave the stream rewound.
    QCOMPARE(copy.stream(), item.stream());

    // None of these three folders exists yet: saving has to create them.
    const QString target = m_dir.filePath("made/for/it/out.bin");
    QVERIFY(copy.saveToFile(target));
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content);
    // Rewound, so a second copy works too.
    QCOMPARE(buffer->pos(), qint64(0));
    QVERIFY(item.saveToFile(m_dir.filePath("again.bin")));
    QCOMPARE(QFileInfo(m_dir.filePath("again.bin")).size(), qint64(3000));
}

void tst_QGMShellFileItem::saveToFileCancelledOrEmpty()
{
    QGMShellFileItem none;
    QVERIFY(!none.saveToFile(m_dir.filePath("none.bin")));

    auto empty = QSharedPointer<QBuffer>::create();
    QGMShellFileItem emptyItem;
    emptyItem.setStream(empty);
    // A stream with no data counts as a failure and must not leave an empty file behind, unlike
    // the cancelled save below.
    QVERIFY(!emptyItem.saveToFile(m_dir.filePath("empty.bin")));
    QVERIFY(!QFile::exists(m_dir.filePath("empty.bin")));

    auto buffer = QSharedPointer<QBuffer>::create();
    buffer->setData(QByteArray(5000, 'a'));
    QGMShellFileItem item;
    item.setStream(buffer);
    // The flag is passed by pointer and is set before the call, so the save stops early. It
    // reports failure, and the target remains as a file shorter than the 5000 bytes of the source.
    // The stream is still rewound, so the item can be saved again.
    const bool cancel = true;
    QVERIFY(!item.saveToFile(m_dir.filePath("cancelled.bin"), &cancel));
    QVERIFY(QFile::exists(m_dir.filePath("cancelled.bin")));
    QVERIFY(QFileInfo(m_dir.filePath("cancelled.bin")).size() < 5000);
    QCOMPARE(buffer->pos(), qint64(0));
}

void tst_QGMShellFileItem::fileTypes_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("patterns");
    // An empty filter falls back to a single entry for all files.
    QTest::newRow("empty") << "" << QStringList{"All files"} << QStringList{"*.*"};
    // Entries are split at double semicolons. The name is the text before the parenthesis, its
    // trailing blank kept ("Images "), and blanks between patterns become semicolons: "*.png
    // *.jpg" gives "*.png;*.jpg".
    QTest::newRow("two") << "Images (*.png *.jpg);;All (*.*)" << QStringList{"Images ", "All "}
                         << QStringList{"*.png;*.jpg", "*.*"};
    QTest::newRow("no parenthesis") << "Images *.png" << QStringList{} << QStringList{};
    // The entry without a closing parenthesis is dropped alone; the one after it is still read.
    QTest::newRow("unclosed") << "Videos (*.mp4;;Audio(*.mp3)" << QStringList{"Audio"} << QStringList{"*.mp3"};
}

void tst_QGMShellFileItem::fileTypes()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, names);
    QFETCH(QStringList, patterns);
    const auto types = parseShellFileTypes(filter);
    QStringList gotNames, gotPatterns;
    for (const auto &t : types) {
        gotNames << t.name;
        gotPatterns << t.pattern;
    }
    QCOMPARE(gotNames, names);
    QCOMPARE(gotPatterns, patterns);
}

void tst_QGMShellFileItem::dialogStartsInDocumentsAndReturnsChoice()
{
    const QString docs = m_dir.filePath("Documents");
    QFile(touch("Documents/a.mp4")).close();
    QFile(touch("Documents/b.avi")).close();
    QFile(touch("Documents/c.txt")).close();
    // Filled by the lambda while the dialog is open and compared after the call; the captures by
    // reference hold because this function is still waiting in that call.
    QString seenDir, seenTitle;
    QStringList seenFilters;
    QTimer::singleShot(0, [&] {
        auto dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        seenDir = dialog->directory().absolutePath();
        seenTitle = dialog->windowTitle();
        seenFilters = dialog->nameFilters();
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
        QVERIFY(typeFileName(dialog, "\"a.mp4\" \"b.avi\""));
        // Queued, so the dialog closes from its own event loop after this lambda has returned.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    // The start folder "." is expected to lead to Documents, not to the process's working
    // directory.
    const auto items = getOpenShellFileItems(nullptr, "Import media", ".", "Videos (*.mp4 *.avi);;All (*.*)");
    QCOMPARE(seenDir, QDir(docs).absolutePath());
    QCOMPARE(seenTitle, QString("Import media"));
    // "*.*" reaches the dialog as "*": as a wildcard, the former would hide names without a dot.
    QCOMPARE(seenFilters, QStringList({"Videos (*.mp4 *.avi)", "All (*)"}));
    QCOMPARE(items.size(), 2);
    QStringList names;
    for (const auto &i : items)
        names << i.name();
    names.sort();
    QCOMPARE(names, QStringList({"a.mp4", "b.avi"}));
    QCOMPARE(QFileInfo(items.first().path()).absolutePath(), QDir(docs).absolutePath());
}

void tst_QGMShellFileItem::dialogCancelGivesNothing()
{
    // The cancelled dialog must give an empty list, not an item without a path.
    QTimer::singleShot(0, [] {
        if (auto dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    QVERIFY(getOpenShellFileItems(nullptr, QString(), m_dir.path(), QString()).isEmpty());
}

void tst_QGMShellFileItem::typedQuotedNamesAreAllReturned_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    // "told" is text that each message shown must contain; empty means no message may appear.
    // "expected" is in sorted order ("three.mp4" before "two.mp4"), because the returned names are
    // sorted before the comparison.
    QTest::addColumn<QString>("told");
    const QString docs = m_dir.filePath("Typed");
    QTest::newRow("two names") << "\"one.mp4\" \"two.mp4\"" << QStringList{"one.mp4", "two.mp4"} << QString();
    QTest::newRow("three names, no blank between") << "\"one.mp4\"\"two.mp4\"\"three.mp4\""
                                                   << QStringList{"one.mp4", "three.mp4", "two.mp4"} << QString();
    QTest::newRow("a name with a blank") << "\"two.mp4\" \"with blank.mp4\""
                                         << QStringList{"two.mp4", "with blank.mp4"} << QString();
    QTest::newRow("full paths") << QString("\"%1/one.mp4\" \"%1/three.mp4\"").arg(docs)
                                << QStringList{"one.mp4", "three.mp4"} << QString();
    // The missing one is named; the other comes in.
    QTest::newRow("second one missing") << QString("\"%1/one.mp4\" \"%1/gone.mp4\"").arg(docs)
                                        << QStringList{"one.mp4"} << QString("gone.mp4\nFile not found.");
    // Nothing but missing names: refused, the dialog left for the user to mend it (here: to give up).
    QTest::newRow("all missing") << QString("\"gone.mp4\" \"lost.mp4\"") << QStringList()
                                 << QString("gone.mp4\nlost.mp4\nFile not found.");
}

// Names typed into the dialog's name field as a user does, key by key (the completer at work), then Return.
void tst_QGMShellFileItem::typedQuotedNamesAreAllReturned()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    QFETCH(QString, told);
    QVERIFY(QDir(m_dir.path()).mkpath("Typed"));
    // What the user is told afterwards, read and closed.
    QStringList seen;
    QTimer answer;
    // A message box runs its own event loop and would block the test, so this timer looks every 20
    // ms for a modal one, notes its text and closes it. Other modal widgets, the file dialog among
    // them, are left alone.
    connect(&answer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QGMMessageBox *>(modal)) {
            seen << box->wrappedText();
            box->close();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            seen << box->text();
            box->close();
        }
    });
    answer.start(20);
    for (const char *name : {"one.mp4", "two.mp4", "three.mp4", "with blank.mp4"})
        QFile(touch(QString("Typed/") + name)).close();
    bool typedIn = false;
    QTimer::singleShot(0, [&] {
        auto dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // The name is the one Qt's own, non-native file dialog gives its name field. Without it
        // the row cannot run: the dialog is rejected and typedIn stays false.
        auto *edit = dialog ? dialog->findChild<QLineEdit *>("fileNameEdit") : nullptr;
        if (!edit) {
            if (dialog)
                dialog->reject();
            return;
        }
        // The folder's files are listed first, as they are when a user starts typing, into the focused name field
        // of the active dialog; a dialog that gets there on no account is given up, and the row fails.
        auto *model = dialog->findChild<QFileSystemModel *>();
        edit->setFocus();
        // QFileSystemModel lists folders in a background thread, so the row count grows only while
        // events are processed. Four is the number of files created above.
        if (!model || !QTest::qWaitFor([&] {
                return model->rowCount(model->index(dialog->directory().absolutePath())) == 4 && edit->hasFocus();
            })) {
            dialog->reject();
            return;
        }
        QTest::keyClicks(edit, typed);
        // Set before Return is pressed, so it tells only whether the names could be typed; what
        // became of them is judged by the checks after the call.
        typedIn = true;
        QTest::keyClick(edit, Qt::Key_Return);
        // A completion list still open takes the first Return, as it does for the user.
        if (dialog->isVisible())
            QTest::keyClick(edit, Qt::Key_Return);
        // A dialog that refused the names stays; the user gives up.
        if (dialog->isVisible())
            dialog->reject();
    });
    const auto items = getOpenShellFileItems(nullptr, QString(), m_dir.filePath("Typed"), QString());
    QVERIFY(typedIn);
    QStringList names;
    for (const auto &i : items)
        names << i.name();
    names.sort();
    QCOMPARE(names, expected);
    // Told once per Return the user pressed.
    QCOMPARE(seen.isEmpty(), told.isEmpty());
    // Compared text by text instead of as a list, as two presses of Return on refused names can
    // bring the same message twice.
    for (const QString &text : qAsConst(seen))
        QVERIFY2(text.contains(told), qPrintable(text));
}

namespace {
// Names a file system allows that the dialog's quoted list cannot tell apart by itself.
const QStringList kOddNames{QString::fromUtf8("it's \"quoted\".mp4"), " lead and trail .mp4 ", "a\nnew line.mp4",
                            "\"x.mp4\" \"y.mp4\"", "plain.mp4"};
} // namespace

void tst_QGMShellFileItem::selectedFilesAreAllReturned_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("how");      // "all": Ctrl+A in the view; "click:N": the Nth row alone; else typed
    QTest::addColumn<QStringList>("expected");
    QStringList longNames, shortNames;
    // Each name has 9 + 182 + 4 = 195 characters. Quoted and separated by blanks, 200 of them make
    // 200 * 197 + 199 = 39,599 characters, above QLineEdit's default limit of 32,767.
    for (int i = 0; i < 200; ++i)
        longNames << QStringLiteral("take_%1_").arg(i, 3, 10, QLatin1Char('0')) + QString(182, 'x') + ".mp4";
    // Many short names pass the same limit: 2,500 * 14 + 2,499 = 37,499 characters.
    for (int i = 0; i < 2500; ++i)
        shortNames << QStringLiteral("clip%1.mp4").arg(i, 4, 10, QLatin1Char('0'));
    // Their quoted list is longer than the name field holds.
    QTest::newRow("200 names of 195 characters, all selected") << "Long" << longNames << "all" << longNames;
    QTest::newRow("2,500 names of 12 characters, all selected") << "Short" << shortNames << "all" << shortNames;
    QTest::newRow("odd names, all selected") << "Odd" << kOddNames << "all" << kOddNames;
    // Each odd name also gets a row of its own, since a single selection is a different case from
    // a list. The number after "click:" is the index into the files column.
    for (int i = 0; i < kOddNames.size(); ++i)
        QTest::newRow(qPrintable(QStringLiteral("odd name %1 alone, clicked").arg(i)))
            << "Odd" << kOddNames << QStringLiteral("click:%1").arg(i) << QStringList{kOddNames.at(i)};
    // The quotes inside the first name are typed as they are, without escaping, so the list can
    // only be read correctly with regard to the files that exist.
    QTest::newRow("a name with quotes in a typed list")
        << "Odd" << kOddNames << QString("\"%1\" \"plain.mp4\"").arg(kOddNames.first())
        << QStringList{kOddNames.first(), "plain.mp4"};
}

// Files chosen in the dialog's view, as a user does with Ctrl+A or a click, or typed into its name field, then
// Open: every one is returned, nothing is told.
void tst_QGMShellFileItem::selectedFilesAreAllReturned()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, files);
    QFETCH(QString, how);
    QFETCH(QStringList, expected);
    QVERIFY(QDir(m_dir.path()).mkpath(folder));
    // The "Odd" folder serves several rows, so files left by an earlier row are kept and only
    // missing ones are created.
    for (const QString &name : files)
        if (!QFileInfo::exists(m_dir.filePath(folder + "/" + name)))
            QFile(touch(folder + "/" + name)).close();
    QStringList seen;
    QTimer answer;
    // Same watcher as in the typed-names test, but here each message caught makes the row fail.
    connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QGMMessageBox *>(QApplication::activeModalWidget())) {
            seen << box->wrappedText();
            box->close();
        } else if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            seen << box->text();
            box->close();
        }
    });
    answer.start(20);
    bool chosen = false;
    int fieldLength = 0;
    QTimer::singleShot(0, [&] {
        auto dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        auto *edit = dialog ? dialog->findChild<QLineEdit *>("fileNameEdit") : nullptr;
        auto *view = dialog ? dialog->findChild<QListView *>("listView") : nullptr;
        auto *model = dialog ? dialog->findChild<QFileSystemModel *>() : nullptr;
        auto *buttons = dialog ? dialog->findChild<QDialogButtonBox *>("buttonBox") : nullptr;
        // All four parts are needed, whichever way of choosing the row uses; otherwise "chosen"
        // stays false and the row fails.
        if (!edit || !view || !model || !buttons) {
            if (dialog)
                dialog->reject();
            return;
        }
        // The whole folder listed, as the user sees it before choosing.
        const QModelIndex root = model->index(dialog->directory().absolutePath());
        // Choosing before the listing is complete would select only part of the files. The limit
        // is a minute because the largest folder holds 2,500 of them.
        if (!QTest::qWaitFor([&] { return model->rowCount(root) == files.size(); }, 60000)) {
            dialog->reject();
            return;
        }
        if (how == "all" || how.startsWith("click:")) {
            // The view takes the focus from the name field, as a click into it does: the dialog then writes what
            // is selected into the field.
            view->setFocus(Qt::MouseFocusReason);
            edit->clearFocus();
            // If the field kept the focus, the selection would not be written into it and the row
            // would test something else, so it is given up.
            if (edit->hasFocus()) {
                dialog->reject();
                return;
            }
            if (how == "all") {
                QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
            } else {
                // Skips the six characters of "click:", so "click:3" gives files.at(3).
                const QString name = files.at(how.mid(6).toInt());
                const QModelIndex index = model->index(dialog->directory().absoluteFilePath(name));
                // visualRect() is relative to the viewport; a row scrolled out of sight would put
                // the click outside it.
                view->scrollTo(index);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
            }
        } else {
            edit->setFocus();
            QTest::keyClicks(edit, how);
        }
        // What the user sees in the field: the selection's list, as long as the field holds.
        fieldLength = edit->text().size();
        chosen = true;
        // click() runs the button's handlers before it returns, so a dialog still visible
        // afterwards has refused the choice. It is rejected then, or the outer call would never
        // return.
        buttons->button(QDialogButtonBox::Open)->click();
        if (dialog->isVisible())
            dialog->reject();
    });
    const auto items = getOpenShellFileItems(nullptr, QString(), m_dir.filePath(folder), QString());
    QVERIFY(chosen);
    // Only shows that the choice reached the field. The length is not compared with the full list,
    // which the field may have cut off.
    QVERIFY(fieldLength > 0);
    QCOMPARE(seen, QStringList());
    QStringList names;
    for (const auto &i : items)
        names << i.name();
    names.sort();
    // Both sides are sorted, because the odd names are not listed in sorted order and the dialog's
    // order is not part of the check.
    expected.sort();
    QCOMPARE(names, expected);
}

void tst_QGMShellFileItem::returnInTheViewOpensTheSelection_data()
{
    QTest::addColumn<bool>("folderCurrent");
    // Folders come first: a click on the first row makes a folder the view's current row.
    QTest::newRow("a folder the current row") << true;
    QTest::newRow("no current row") << false;
}

// Ctrl+A in the view of a folder of files and folders, then Return: the selected files are opened, whatever row
// is current, and the dialog does not go into a folder nor stay.
void tst_QGMShellFileItem::returnInTheViewOpensTheSelection()
{
    QFETCH(bool, folderCurrent);
    // The bool is formatted as 1 or 0, so the rows use separate folders, "Mixed1" and "Mixed0".
    const QString folder = QStringLiteral("Mixed%1").arg(folderCurrent);
    const QStringList files{"a.mp4", "b.mp4"};
    QVERIFY(QDir(m_dir.path()).mkpath(folder + "/inner"));
    for (const QString &name : files)
        QFile(touch(folder + "/" + name)).close();
    bool pressed = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        auto *view = dialog ? dialog->findChild<QListView *>("listView") : nullptr;
        auto *model = dialog ? dialog->findChild<QFileSystemModel *>() : nullptr;
        if (!view || !model) {
            if (dialog)
                dialog->reject();
            return;
        }
        const QModelIndex root = model->index(dialog->directory().absolutePath());
        // Two files and the folder "inner" make three rows.
        if (!QTest::qWaitFor([&] { return model->rowCount(root) == 3; }, 60000)) {
            dialog->reject();
            return;
        }
        view->setFocus(Qt::MouseFocusReason);
        const QModelIndex inner = model->index(dialog->directory().absoluteFilePath("inner"));
        // NoUpdate makes the folder current without selecting it, so the selection comes from
        // Ctrl+A alone in both rows.
        if (folderCurrent)
            view->selectionModel()->setCurrentIndex(inner, QItemSelectionModel::NoUpdate);
        else
            view->selectionModel()->clearCurrentIndex();
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        // True only if Ctrl+A selected all three rows, the folder included. The folder must then
        // be left out of the result without stopping the two files from being opened.
        pressed = view->selectionModel()->selectedRows().size() == 3;
        QTest::keyClick(view, Qt::Key_Return);
        if (dialog->isVisible())
            dialog->reject();
    });
    const auto items = getOpenShellFileItems(nullptr, QString(), m_dir.filePath(folder), QString());
    QVERIFY(pressed);
    QStringList names;
    for (const auto &i : items)
        names << i.name();
    names.sort();
    // The names in "files" are already in sorted order, so only the result needs sorting.
    QCOMPARE(names, files);
}

QTEST_MAIN(tst_QGMShellFileItem)
#include "tst_QGMShellFileItem.moc"
