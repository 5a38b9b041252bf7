// The history list over a real History.xml and real recordings: loading, the table's painting and tool tips,
// rename, delete with and without the files, filtering, and export of a trimmed range through the engine.

#include "HistoryFixture.h"

#include "platform/vidloom/vidloom.h"
#include "recorder/history/RecorderHistoryHelpers.h"
#include "recorder/history/QConvertProgressDlg.h"
#include "recorder/history/QHistoryChunk.h"
#include "recorder/history/QHistoryListWgt.h"
#include "recorder/history/QHistoryTableView.h"
#include "recorder/playback/QVideoEditingSettings.h"

#include <QAction>
#include <QLabel>
#include "widgets/QGMMenu.h"
#include <QtTest>

#include <memory>

#include <sys/inotify.h>
#include <unistd.h>

// Drives a real QHistoryListWgt over a history file that init() writes anew for each test and
// checks the view, the file and the disk together. The four records are added in a fixed order,
// which gives the snapshot row 0, the song row 1, the clip row 2 and the missing file row 3; the
// tests address rows by these numbers. The widget reads the file in its constructor, so a test
// that adds records must build a new list afterwards. The media are made once and shared, so a
// test that renames or deletes one has to put it back. Message boxes are answered by a
// ModalAnswerer, and an export is awaited through emitConvertFinish.
class TestHistoryList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loadNewestFirstAndSettleFile();
    void loadWritesHistoryOnce();
    void missingNewestItemAsksOnlyOnAClick();
    void paintedRows();
    void toolTipAndEditorText();
    void rename_data();
    void rename();
    void renamedPath_data();
    void renamedPath();
    void deleteSelected_data();
    void deleteSelected();
    void deleteAllEmptiesHistory();
    void fileTypeSelectsFirstRemainingRow();
    void contextMenuStates();
    void exportTrimmedRange();
    void exportReplaceDeletesItsOwnSource();
    void cancelledExportFailsWithoutFile();

private:
    QStringList viewNames() const;
    QHistoryChunk *chunkNamed(const QString &name) const;
    bool exportAndWait(bool replace, QStringList *texts = nullptr);

    // Declared before m_list, so it is destroyed after it: the widget is gone before the temporary
    // folder is removed.
    QTemporaryDir m_home;
    QString m_clip, m_song, m_shot, m_long;
    std::unique_ptr<QHistoryListWgt> m_list;
    // Base time in milliseconds since the epoch. The records get their creation times as offsets
    // from it.
    qint64 m_t0 = 0;
};

void TestHistoryList::initTestCase()
{
    useTestHome(m_home.path());
    setRecorderResDir(QStringLiteral(CB_INSTALL_DIR "/recorder_res"));
    vlEngineInit(-1);
    const QString videos = fixture::videoFolder();
    m_clip = videos + "clip.mp4";
    QVERIFY(samples::make(m_clip, samples::numberedVideo(10, "h264")));
    // The cover becomes a second stream of the song, so the probe meets an audio file that also
    // holds a picture.
    const QString cover = m_home.filePath("cover.png");
    QImage blue(32, 32, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QVERIFY(blue.save(cover));
    m_song = videos + "song.mp3";
    // The sine is mapped from input 0 and the cover from input 1. The attached_pic disposition
    // marks the picture as cover art rather than as a video track.
    QVERIFY(samples::make(m_song, {"-f", "lavfi", "-i", "sine=d=3", "-i", cover, "-map", "0", "-map", "1", "-c:a",
                                   "libmp3lame", "-c:v", "png", "-id3v2_version", "3", "-metadata", "title=Song",
                                   "-metadata", "artist=Someone", "-disposition:v", "attached_pic"}));
    // One plain colour, so that paintedRows() can recognise this picture from a single pixel of
    // its thumbnail.
    m_shot = fixture::snapshotFolder() + "shot.png";
    QImage green(64, 48, QImage::Format_RGB32);
    green.fill(QColor(0, 200, 0));
    QVERIFY(green.save(m_shot));
    // Two minutes of 640x480 pictures: one second encoded and copied over and over (a key frame starts each
    // second), the same length, frames and bytes as two minutes encoded, for a fraction of the encoding.
    m_long = m_home.filePath("long.mp4");
    const QString second = m_home.filePath("second.mp4");
    QVERIFY(samples::make(second, {"-f", "lavfi", "-i", "testsrc=s=640x480:r=25:d=1", "-c:v", "libx264", "-preset",
                                   "ultrafast", "-g", "25"}));
    // -stream_loop counts the repeats after the first pass, so 119 gives 120 passes of one second,
    // which is 120 seconds.
    QVERIFY(samples::make(m_long, {"-stream_loop", "119", "-i", second, "-c", "copy"}));
    // One hour back, so that even the largest offset used by the tests, 900000 ms or 15 minutes,
    // still lies in the past.
    m_t0 = QDateTime::currentMSecsSinceEpoch() - 3600 * 1000;
}

// File order: a missing file (the oldest), clip, song (no format name yet), the snapshot. The list shows the
// newest first.
void TestHistoryList::init()
{
    // Records left by the test before would shift the row numbers.
    QFile::remove(historyFilePath());
    HistoryRecord gone = fixture::recordOf(m_home.filePath("gone.mp4"), true, "MP4", m_t0 - 60000, true);
    gone.filePath = m_home.filePath("gone.mp4");
    QVERIFY(addHistoryItem(&gone));
    HistoryRecord clip = fixture::recordOf(m_clip, true, "MP4", m_t0, true);
    QVERIFY(addHistoryItem(&clip));
    HistoryRecord song = fixture::recordOf(m_song, false, "", m_t0 + 60000, true);
    QVERIFY(addHistoryItem(&song));
    addSnapshotToHistory(m_shot);
    // Must follow the adding of the records, because the constructor does the loading.
    m_list.reset(new QHistoryListWgt);
    m_list->resize(301, 400);
    m_list->show();
    // The tests click into the viewport, grab pixels and ask isVisible(), which need a window that
    // is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
}

// Ends the list before the next init() removes and rewrites the history file under it.
void TestHistoryList::cleanup()
{
    m_list.reset();
}

// Reads the view's own model, so the names come sorted and filtered as the user sees them. Column
// 1 holds the name.
QStringList TestHistoryList::viewNames() const
{
    QStringList names;
    QAbstractItemModel *model = m_list->view()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 1).data().toString();
    return names;
}

// Searches the list's full set of items, so it also finds one that the current filter hides.
// Returns null when no name matches, which the tests use to prove that an item was removed. The
// pointer belongs to the list and must not be used after m_list is reset.
QHistoryChunk *TestHistoryList::chunkNamed(const QString &name) const
{
    for (QHistoryChunk *chunk : m_list->allItems())
        if (chunk->fileName() == name.toUtf8())
            return chunk;
    return nullptr;
}

void TestHistoryList::loadNewestFirstAndSettleFile()
{
    QCOMPARE(viewNames(), (QStringList{"shot.png", "song.mp3", "clip.mp4", "gone.mp4"}));
    // A missing file keeps its item (it may be on a drive that is not mounted now), shown as missing.
    QVERIFY(chunkNamed("gone.mp4")->isMissing());
    QVERIFY(!chunkNamed("clip.mp4")->isMissing());
    const QString xml = fixture::historyText();
    QVERIFY(xml.contains("gone.mp4"));
    // The records were added as new, but loading clears the mark in the file. The items in memory
    // keep theirs for this session, as the clip shows below.
    QVERIFY(!xml.contains("New_file=\"Y\""));
    // The song had no format name: the probe found one and wrote it, and the item is no longer new.
    HistoryRecord *song = readHistoryItem(m_song);
    QVERIFY(song);
    QCOMPARE(song->format, QStringLiteral("mp3"));
    QVERIFY(!chunkNamed("song.mp3")->isNewFile());
    QVERIFY(chunkNamed("clip.mp4")->isNewFile());
    // Row 0 was selected at load, which clears its mark.
    QCOMPARE(m_list->currentItem(), chunkNamed("shot.png"));
    QVERIFY(!chunkNamed("shot.png")->isNewFile());
    QVERIFY(m_list->view()->isVisible());
    QVERIFY(m_list->nothingLabel()->isHidden());
}

// Counts the times History.xml is written (closed after writing, or renamed into place) while it lives.
class HistoryWriteCounter
{
public:
    // Watches the folder and not the file: a save that renames a new file into place would leave a
    // watch on the old file behind. The folder has to exist by then.
    HistoryWriteCounter()
    {
        // Non-blocking, so that writes() can read until the queue is empty instead of hanging on
        // the last read.
        m_fd = inotify_init1(IN_NONBLOCK);
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(QFileInfo(historyFilePath()).path()).constData(),
                              IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~HistoryWriteCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isValid() const { return m_fd >= 0; }
    // Takes in the queued events and returns the total since construction, not the number since
    // the last call. Two calls that both give 1 therefore mean that nothing was written between
    // them.
    int writes()
    {
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            // An empty queue makes the non-blocking read return -1, which ends the loop.
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // An event about the folder itself carries no name and has len 0. A temporary file
                // closed beside History.xml has another name, so a save by rename counts once, at
                // the move.
                if (event->len > 0 && qstrcmp(event->name, "History.xml") == 0)
                    ++m_writes;
                // Each event is a fixed header followed by len bytes of padded name, so the next
                // one starts after both.
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        return m_writes;
    }

private:
    int m_fd = -1;
    int m_writes = 0;
};

void TestHistoryList::loadWritesHistoryOnce()
{
    // Ten items without a format name and ten whose files are gone, besides the new ones of the fixture.
    const qint64 t = m_t0 + 500000;
    for (int i = 0; i < 10; ++i) {
        const QString copy = m_home.filePath(QString("copy%1.mp3").arg(i));
        // QFile::copy() refuses to overwrite, so a leftover copy has to go first.
        QFile::remove(copy);
        QVERIFY(QFile::copy(m_song, copy));
        HistoryRecord probed = fixture::recordOf(copy, false, "", t + i, false);
        QVERIFY(addHistoryItem(&probed));
        HistoryRecord gone = fixture::recordOf(m_home.filePath(QString("gone%1.mp4").arg(i)), true, "MP4", t + i, false);
        QVERIFY(addHistoryItem(&gone));
    }
    // Destroyed before counting starts, so that nothing the old list does can be taken for a write
    // of the load.
    m_list.reset();
    // Created after the twenty records were added, because each addition writes the file as well.
    HistoryWriteCounter counter;
    QVERIFY(counter.isValid());
    m_list.reset(new QHistoryListWgt);
    // Ten probed formats and the cleared new marks must reach the file in a single save, not one
    // save per item.
    QCOMPARE(counter.writes(), 1);
    const QString xml = fixture::historyText();
    QVERIFY(xml.contains("gone9.mp4"));
    QVERIFY(!xml.contains("Format_=\"\""));
    QVERIFY(!xml.contains("New_file=\"Y\""));
    // Four records from init() and twenty from the loop. The ones whose files are gone count too.
    QCOMPARE(m_list->allItems().size(), 4 + 20);
    // A second load finds nothing to change and writes nothing.
    m_list.reset(new QHistoryListWgt);
    QCOMPARE(counter.writes(), 1);
}

// The newest recording lies on a drive that is not mounted: the list opens on it without a question (the user
// clicked nothing) and marks it; the user's own click on it asks, and "Remove" takes it out of the file.
void TestHistoryList::missingNewestItemAsksOnlyOnAClick()
{
    // The folder "unmounted" is not created, so the path cannot exist.
    const QString away = m_home.filePath("unmounted/newest.mp4");
    HistoryRecord r = fixture::recordOf(away, true, "MP4", m_t0 + 900000, false);
    r.filePath = away;
    QVERIFY(addHistoryItem(&r));
    // In place before the list is built, so that a question asked during loading would be recorded
    // in texts.
    fixture::ModalAnswerer answerer([](QGMMessageBox *) { return QStringLiteral("Remove"); });
    m_list.reset(new QHistoryListWgt);
    m_list->resize(301, 400);
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    QCOMPARE(viewNames().first(), QStringLiteral("newest.mp4"));
    QCOMPARE(m_list->currentItem(), chunkNamed("newest.mp4"));
    QVERIFY(chunkNamed("newest.mp4")->isMissing());
    // Leaves time for a question that was queued rather than asked at once; without the wait the
    // next check could pass too early.
    QTest::qWait(200);
    QVERIFY(answerer.texts.isEmpty());
    QVERIFY(fixture::historyText().contains("newest.mp4"));

    QAbstractItemModel *model = m_list->view()->model();
    // Row 0 is already current after loading. Going to row 1 first makes the click on row 0 a real
    // change of row.
    QTest::mouseClick(m_list->view()->viewport(), Qt::LeftButton, {},
                      m_list->view()->visualRect(model->index(1, 1)).center());
    QTest::mouseClick(m_list->view()->viewport(), Qt::LeftButton, {},
                      m_list->view()->visualRect(model->index(0, 1)).center());
    // Polled, because the question may come only after the click has returned.
    QTRY_COMPARE(answerer.texts,
                 QStringList{"This file might have been renamed, moved, or deleted.Do you want to remove it?"});
    QTRY_VERIFY(!chunkNamed("newest.mp4"));
    QVERIFY(!fixture::historyText().contains("newest.mp4"));
    // The other missing file was not clicked, so its record stays.
    QVERIFY(fixture::historyText().contains("gone.mp4"));
}

// Grabs the whole widget and compares single pixels at places worked out from the row height, with
// a tolerance for scaling and colour conversion.
void TestHistoryList::paintedRows()
{
    const QImage grab = m_list->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Rows are 66 px; the thumbnail is 60 x 45 at (10, 10.5) in column 0.
    const auto thumbCentre = [](int row) { return QPoint(40, row * 66 + 33); };
    // The centre is x = 10 + 60 / 2 = 40 and y = 10.5 + 45 / 2 = 33 within the row. Row 2 is
    // therefore probed at (40, 165).
    QVERIFY(fixture::near(grab.pixel(thumbCentre(0)), QColor(0, 200, 0)));   // the snapshot
    QVERIFY(fixture::near(grab.pixel(thumbCentre(2)), QColor(8, 8, 128)));   // the clip's first frame
    // The clip still carries the "new" badge at its cell's top-left corner.
    const QImage badge(recorderResDir() + "/image/history_dlg/new_add.png");
    QVERIFY(!badge.isNull());
    // Finds the first fully opaque badge pixel, row by row. A half transparent one would be
    // blended with what lies below and could not be compared with the badge's own colour.
    QPoint opaque(-1, -1);
    for (int y = 0; y < badge.height() && opaque.x() < 0; ++y)
        for (int x = 0; x < badge.width() && opaque.x() < 0; ++x)
            if (qAlpha(badge.pixel(x, y)) == 255)
                opaque = QPoint(x, y);
    QVERIFY(opaque.x() >= 0);
    QVERIFY(fixture::near(grab.pixel(opaque + QPoint(0, 2 * 66)), badge.pixel(opaque), 8));
    // The same spot in the song's row must not show the badge, because the probe at load cleared
    // the song's mark.
    QVERIFY(!fixture::near(grab.pixel(opaque + QPoint(0, 1 * 66)), badge.pixel(opaque), 8));
    grab.save(QDir(QStringLiteral(CB_BINARY_DIR)).filePath("historylist.png"));
}

void TestHistoryList::toolTipAndEditorText()
{
    QAbstractItemModel *model = m_list->view()->model();
    const QString clipTip = m_list->view()->showToolTipText(model->index(2, 1));
    QVERIFY2(clipTip.startsWith("Name: clip.mp4\n"), qPrintable(clipTip));
    QVERIFY(clipTip.contains("Duration: 00:00:10\n"));
    QVERIFY(clipTip.contains("Resolution: 64*48\n"));
    QVERIFY(clipTip.contains("File size: " + byteSizeText(quint64(QFileInfo(m_clip).size())) + "\n"));
    // The pattern is anchored at the end, so the creation time has to be the last line of the tip.
    QVERIFY(clipTip.contains(QRegularExpression("Create time: \\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d$")));
    const QString shotTip = m_list->view()->showToolTipText(model->index(0, 0));
    QVERIFY(!shotTip.contains("Duration:"));
    // The model has two columns, so column 3 gives an invalid index, and the tip for that is
    // empty.
    QCOMPARE(m_list->view()->showToolTipText(model->index(0, 3)), QString());
    QCOMPARE(QHistoryDelegateEx::nameWithoutExtension("clip.final.mp4"), QStringLiteral("clip.final"));
    QCOMPARE(QHistoryDelegateEx::nameWithoutExtension("noext"), QStringLiteral("noext"));
}

void TestHistoryList::rename_data()
{
    QTest::addColumn<QString>("name");
    // Compared with the second argument of emitChangeNameFailureToolTip: 0 for a refused
    // character, 1 for a name already taken.
    QTest::addColumn<int>("failureKind"); // -1: none
    QTest::addColumn<QString>("resultName");
    QTest::newRow("question mark refused") << "cl?ip" << 0 << "clip.mp4";
    QTest::newRow("backslash refused") << "a\\b" << 0 << "clip.mp4";
    // Collides with the other.mp4 that rename() creates before each row.
    QTest::newRow("name of another file") << "other" << 1 << "clip.mp4";
    QTest::newRow("same name changes nothing") << "clip" << -1 << "clip.mp4";
    QTest::newRow("new name") << "renamed" << -1 << "renamed.mp4";
}

// Renames through the model, as an editor in the view would, then compares the disk, the history
// file, the edited item and the signals. A refused name has to leave all of them as they were.
void TestHistoryList::rename()
{
    QFETCH(QString, name);
    QFETCH(int, failureKind);
    QFETCH(QString, resultName);
    const QString other = fixture::videoFolder() + "other.mp4";
    QVERIFY(writeAll(other, "x"));
    // The failure tip is a modal window of its own; only its request matters here.
    disconnect(m_list.get(), &QHistoryListWgt::emitChangeNameFailureToolTip, m_list.get(), nullptr);
    QSignalSpy failures(m_list.get(), &QHistoryListWgt::emitChangeNameFailureToolTip);
    QSignalSpy closes(m_list.get(), &QHistoryListWgt::emitClosePlayFile);
    QAbstractItemModel *model = m_list->view()->model();
    const QModelIndex clipRow = model->index(2, 1);
    m_list->view()->setCurrentIndex(clipRow);
    // The click makes the clip the list's open item, which the rename later has to close and open
    // again.
    QTest::mouseClick(m_list->view()->viewport(), Qt::LeftButton, {}, m_list->view()->visualRect(clipRow).center());
    QCOMPARE(m_list->currentItem(), chunkNamed("clip.mp4"));
    // Created after the click, so it does not count the playing that the click itself starts.
    QSignalSpy plays(m_list.get(), &QHistoryListWgt::emitPlayFile);
    // Microseconds: 4000000 is four seconds into the clip, and the reopened file must be given the
    // same position.
    m_list->OnSetCurrentPlayTime(4000000);

    // The name goes in without its extension. The call returns true for refused names too, so the
    // outcome has to be read from the signals and the files.
    QVERIFY(model->setData(clipRow, name, Qt::DisplayRole));
    const QString expected = fixture::videoFolder() + resultName;
    QVERIFY(QFileInfo::exists(expected));
    QCOMPARE(failures.size(), failureKind < 0 ? 0 : 1);
    if (failureKind >= 0)
        QCOMPARE(failures.first().at(1).toInt(), failureKind);
    // The quotes on both sides make this match a whole attribute value and not a part of a longer
    // path.
    QVERIFY(fixture::historyText().contains("\"" + expected + "\""));
    QCOMPARE(QString::fromUtf8(m_list->editItem()->filePath()), expected);
    if (resultName != "clip.mp4") {
        QVERIFY(!QFileInfo::exists(m_clip));
        QVERIFY(!fixture::historyText().contains("/clip.mp4\""));
        // The current item was closed and opened again where it played.
        QCOMPARE(closes.size(), 1);
        QCOMPARE(plays.size(), 1);
        QCOMPARE(plays.first().at(0).toString(), expected);
        QCOMPARE(plays.first().at(3).toLongLong(), 4000000);
        // Puts the shared sample back for the next row. The history needs no repair, since init()
        // writes it again.
        QVERIFY(QFile::rename(expected, m_clip));
    }
    QFile::remove(other);
}

void TestHistoryList::renamedPath_data()
{
    QTest::addColumn<QString>("oldPath");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("extension kept") << "/r/clip.mp4" << "new" << "/r/new.mp4";
    // What follows the last dot is the extension: "clip.final" is replaced as a whole by "a.b",
    // and ".mp4" is put back after it.
    QTest::newRow("last dot only") << "/r/clip.final.mp4" << "a.b" << "/r/a.b.mp4";
    QTest::newRow("no extension stays without") << "/r/clip" << "new" << "/r/new";
    QTest::newRow("same name") << "/r/clip.mp4" << "clip" << "/r/clip.mp4";
}

void TestHistoryList::renamedPath()
{
    QFETCH(QString, oldPath);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(QHistoryListWgt::renamedPath(oldPath, name), path);
}

void TestHistoryList::deleteSelected_data()
{
    QTest::addColumn<bool>("withFiles");
    QTest::newRow("list only") << false;
    QTest::newRow("files as well") << true;
}

void TestHistoryList::deleteSelected()
{
    QFETCH(bool, withFiles);
    // One copy deep inside the output folder, one outside every output folder.
    const QString deep = fixture::videoFolder() + "sub/deeper/deep.mp4";
    const QString outside = m_home.filePath("outside/away.mp4");
    QVERIFY(QDir().mkpath(QFileInfo(deep).path()));
    QVERIFY(QDir().mkpath(QFileInfo(outside).path()));
    QVERIFY(QFile::copy(m_clip, deep));
    QVERIFY(QFile::copy(m_clip, outside));
    // Both records get the same time. The one added last is listed first, so away.mp4 comes before
    // deep.mp4 in the check below.
    for (const QString &path : {deep, outside}) {
        HistoryRecord r = fixture::recordOf(path, true, "MP4", m_t0 + 300000, false);
        QVERIFY(addHistoryItem(&r));
    }
    // The list from init() was loaded before these two records existed.
    m_list.reset(new QHistoryListWgt);
    m_list->resize(301, 400);
    m_list->show();
    QCOMPARE(viewNames().mid(0, 2), (QStringList{"away.mp4", "deep.mp4"}));

    QAbstractItemModel *model = m_list->view()->model();
    QItemSelectionModel *selection = m_list->view()->selectionModel();
    selection->select(QItemSelection(model->index(0, 0), model->index(1, 1)),
                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    fixture::ModalAnswerer answerer([](QGMMessageBox *) { return QStringLiteral("OK"); });
    // Sets the answer for the box's option to delete the files too, which decides between the two
    // data rows.
    answerer.deleteFilesToo = withFiles;
    m_list->ActDeleteFile();
    // One question covers the whole selection, not one for each file.
    QCOMPARE(answerer.texts, QStringList{"Are you sure to remove the selected file(s) from the list?"});

    QCOMPARE(viewNames(), (QStringList{"shot.png", "song.mp3", "clip.mp4", "gone.mp4"}));
    QVERIFY(!fixture::historyText().contains("deep.mp4"));
    QVERIFY(!fixture::historyText().contains("away.mp4"));
    QCOMPARE(QFileInfo::exists(deep), !withFiles);
    QCOMPARE(QFileInfo::exists(outside), !withFiles);
    // Emptied folders go up to the output folder and no further; a folder elsewhere stays.
    QCOMPARE(QFileInfo::exists(fixture::videoFolder() + "sub"), !withFiles);
    QVERIFY(QFileInfo::exists(fixture::videoFolder()));
    QVERIFY(QFileInfo::exists(m_home.filePath("outside")));
    // Needed for the row that keeps the files. After the other row "sub" is already gone, while
    // "outside" is left over in both.
    QDir(fixture::videoFolder() + "sub").removeRecursively();
    QDir(m_home.filePath("outside")).removeRecursively();
}

void TestHistoryList::deleteAllEmptiesHistory()
{
    QSignalSpy cancels(m_list.get(), &QHistoryListWgt::emitCancelSelect);
    fixture::ModalAnswerer answerer([](QGMMessageBox *) { return QStringLiteral("OK"); });
    m_list->ActDeleteAll();
    QCOMPARE(answerer.texts.size(), 1);
    QVERIFY(viewNames().isEmpty());
    QVERIFY(!m_list->hasItems());
    QVERIFY(m_list->view()->isHidden());
    QVERIFY(m_list->nothingLabel()->isVisible());
    QCOMPARE(cancels.size(), 1);
    // Without a Path_item element the file holds no record, so the items are gone from the file as
    // well as from the view.
    QVERIFY(!fixture::historyText().contains("Path_item"));
    // The files stay without the check box.
    QVERIFY(QFileInfo::exists(m_clip) && QFileInfo::exists(m_song) && QFileInfo::exists(m_shot));
}

void TestHistoryList::fileTypeSelectsFirstRemainingRow()
{
    QSignalSpy cancels(m_list.get(), &QHistoryListWgt::emitCancelSelect);
    // The current item was the snapshot in row 0. The filter hides it, so the selection must move
    // to the first row that is left.
    m_list->showFileType(QHistorySortModel::AudioFiles);
    QCOMPARE(viewNames(), QStringList{"song.mp3"});
    QCOMPARE(m_list->currentItem(), chunkNamed("song.mp3"));
    m_list->showFileType(QHistorySortModel::AllFiles);
    QCOMPARE(m_list->currentItem(), chunkNamed("song.mp3")); // the remembered row is found again
    // The search text stays in force when the type changes, so the picture filter shows nothing
    // although shot.png is a picture.
    m_list->OnSearchString("nothing matches this");
    m_list->showFileType(QHistorySortModel::PictureFiles);
    QVERIFY(viewNames().isEmpty());
    QVERIFY(m_list->view()->isHidden());
    // Only a lower bound, since both the search and the change of type can empty the view.
    QVERIFY(cancels.size() >= 1);
}

void TestHistoryList::contextMenuStates()
{
    QTableViewEx *view = m_list->view();
    QAbstractItemModel *model = view->model();
    const QList<QAction *> actions = m_list->tableMenu()->actions();
    // The actions are addressed by position from here on, so a new menu entry has to be followed
    // by new indexes in this test.
    QCOMPARE(actions.size(), 7);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("Open folder"));
    QVERIFY(actions.at(5)->isSeparator());
    QAction *edit = actions.at(2);
    QAction *remove = actions.at(4);
    struct Case
    {
        int row; // -1: below the rows
        bool editEnabled, deleteEnabled;
    };
    // A snapshot cannot be trimmed; a point under no row cannot delete (the selected row still has the rest).
    const Case cases[] = {{0, false, true}, {2, true, true}, {-1, true, false}};
    for (const Case &c : cases) {
        // Four rows of 66 px end at 264, so the point 5 px above the bottom lies below them if the
        // viewport is at least 269 px high.
        const QPoint point = c.row < 0 ? QPoint(20, view->viewport()->height() - 5)
                                       : view->visualRect(model->index(c.row, 1)).center();
        // The case with -1 leaves row 2 from the case before as the current row. That is why
        // trimming is still enabled there, and why the order of the cases matters.
        if (c.row >= 0)
            view->setCurrentIndex(model->index(c.row, 1));
        QMetaObject::invokeMethod(view, "customContextMenuRequested", Q_ARG(QPoint, point));
        // The call has returned with the menu still open, so the menu must be shown without
        // blocking; a nested menu loop would stop the test here.
        QVERIFY(m_list->tableMenu()->isVisible());
        m_list->tableMenu()->hide();
        QCOMPARE(edit->isEnabled(), c.editEnabled);
        QCOMPARE(remove->isEnabled(), c.deleteEnabled);
        QVERIFY(actions.at(6)->isEnabled());
    }
}

// Starts an export and waits for its end, up to two minutes; false means that the time ran out.
// The result box is answered with "OK", and its text is handed out through texts if that is not
// null.
bool TestHistoryList::exportAndWait(bool replace, QStringList *texts)
{
    // The spy has to exist before the export starts. wait() looks for a further signal, so the
    // finish must arrive through the event loop and not inside OnExport().
    QSignalSpy finished(m_list.get(), &QHistoryListWgt::emitConvertFinish);
    fixture::ModalAnswerer answerer([](QGMMessageBox *) { return QStringLiteral("OK"); });
    m_list->OnExport(replace);
    const bool done = finished.wait(120000);
    if (texts)
        *texts = answerer.texts;
    return done;
}

void TestHistoryList::exportTrimmedRange()
{
    QAbstractItemModel *model = m_list->view()->model();
    QTest::mouseClick(m_list->view()->viewport(), Qt::LeftButton, {},
                      m_list->view()->visualRect(model->index(2, 1)).center());
    QCOMPARE(m_list->editItem(), chunkNamed("clip.mp4"));
    // No range chosen: nothing happens.
    QSignalSpy finished(m_list.get(), &QHistoryListWgt::emitConvertFinish);
    m_list->OnExport(false);
    QCOMPARE(m_list->converter(), nullptr);

    // A reference into the item's own settings object, so the export sees the values set here. The
    // times are in microseconds.
    VEEditConfig &config = chunkNamed("clip.mp4")->userObject<QVideoEditingSettings>()->editConfig();
    config.trimStart = 0;
    config.trimEnd = 5000000;
    QStringList texts;
    QVERIFY(exportAndWait(false, &texts));
    QCOMPARE(texts, QStringList{"Export successfully!"});
    const QString first = fixture::videoFolder() + "clip_Trim_001.mp4";
    QVERIFY(QFileInfo::exists(first));
    QCOMPARE(m_list->allItems().first()->fileName(), QByteArray("clip_Trim_001.mp4"));
    // New in memory for the badge, but stored as not new, so the mark does not come back with the
    // next load.
    QVERIFY(m_list->allItems().first()->isNewFile());
    QCOMPARE(viewNames().first(), QStringLiteral("clip_Trim_001.mp4"));
    HistoryRecord *stored = readHistoryItem(first);
    QVERIFY(stored);
    QVERIFY(!stored->isNew);
    // [^>]* keeps the match inside one tag, so the New_file found belongs to this record and not
    // to a later one.
    QVERIFY(fixture::historyText().contains(QRegularExpression("clip_Trim_001.mp4\">\\s*<CONVERTED_INFO_[^>]*New_file=\"N\"")));
    QCOMPARE(stored->format, QStringLiteral("MP4"));
    QVERIFY(QFileInfo::exists(stored->imagePath));
    const double seconds =
        samples::stream(samples::probe(first), "video").value("duration").toString().toDouble();
    // 0.04 s is one frame at 25 frames per second.
    QVERIFY2(qAbs(seconds - 5.0) <= 0.04, qPrintable(QString::number(seconds)));
    QCOMPARE(qAbs(stored->duration - 5000000) <= 40000, true);
    // The copy starts at the first frame and ends just before the trim end.
    const QString frames = m_home.filePath("frames.png");
    QVERIFY(samples::make(frames, {"-i", first, "-vf", "select=eq(n\\,0)", "-frames:v", "1"}));
    const QColor start = QImage(frames).pixelColor(32, 24);
    // The test video carries each frame's number in its colours, so the middle pixel tells which
    // source frame comes first.
    QCOMPARE(samples::numberOf(start.red(), start.green()), 0);
    // 5 seconds at 25 frames per second.
    QCOMPARE(samples::countFrames(first), 125);

    // The same range again: _001 is taken, so the number goes up instead of the file being
    // overwritten. Without replace the source stays.
    QVERIFY(exportAndWait(false));
    QVERIFY(QFileInfo::exists(fixture::videoFolder() + "clip_Trim_002.mp4"));
    QVERIFY(QFileInfo::exists(m_clip));
}

void TestHistoryList::exportReplaceDeletesItsOwnSource()
{
    QAbstractItemModel *model = m_list->view()->model();
    QTest::mouseClick(m_list->view()->viewport(), Qt::LeftButton, {},
                      m_list->view()->visualRect(model->index(2, 1)).center());
    QHistoryChunk *clip = chunkNamed("clip.mp4");
    QCOMPARE(m_list->editItem(), clip);
    // Setting only the start, 1.3 s, is enough to make a range that can be exported.
    clip->userObject<QVideoEditingSettings>()->editConfig().trimStart = 1300000;
    // The export deletes the shared clip, which other tests expect to find.
    const QString backup = m_home.filePath("clip-backup.mp4");
    QVERIFY(QFile::copy(m_clip, backup));
    // Another row becomes the view's current row without being opened.
    m_list->view()->setCurrentIndex(model->index(0, 1));
    // Must act on the item opened for editing and not on the view's current row, or the snapshot
    // would be deleted in place of the clip.
    QVERIFY(exportAndWait(true));
    QVERIFY(!QFileInfo::exists(m_clip));
    QVERIFY(QFileInfo::exists(m_shot));
    QVERIFY(!chunkNamed("clip.mp4"));
    QVERIFY(chunkNamed("shot.png"));
    QVERIFY(QFileInfo::exists(fixture::videoFolder() + "clip_Trim_001.mp4"));
    QVERIFY(QFile::rename(backup, m_clip));
}

void TestHistoryList::cancelledExportFailsWithoutFile()
{
    HistoryRecord r = fixture::recordOf(m_long, true, "MP4", m_t0 + 400000, false);
    QVERIFY(addHistoryItem(&r));
    m_list.reset(new QHistoryListWgt);
    m_list->show();
    QHistoryChunk *item = chunkNamed("long.mp4");
    QVERIFY(item);
    QAbstractItemModel *model = m_list->view()->model();
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("long.mp4"));
    // Opens the item for editing without a mouse click; OnExport() works on that item.
    m_list->selectItemByRow(0);
    QCOMPARE(m_list->editItem(), item);
    // Replace asked for: a failed export must keep the source.
    item->userObject<QVideoEditingSettings>()->editConfig().trimStart = 1000000;
    // The progress dialog's Cancel is pressed as soon as the job runs, before its first report: on a loaded
    // machine a timer could come too late for a stream copy.
    QSignalSpy finished(m_list.get(), &QHistoryListWgt::emitConvertFinish);
    fixture::ModalAnswerer answerer([](QGMMessageBox *) { return QStringLiteral("OK"); });
    m_list->OnExport(true);
    QVERIFY(m_list->progressDialog());
    // Clicked right after OnExport() returns, before the event loop runs again, so no progress or
    // finish signal could be handled in between.
    m_list->progressDialog()->cancelButton()->click();
    // A cancelled job has to report its end through the same signal as a successful one, or this
    // wait runs out.
    QVERIFY(finished.wait(120000));
    QCOMPARE(answerer.texts, QStringList{"Export failed!"});
    QVERIFY(QFileInfo::exists(m_long));
    // No partial output may remain, neither beside the source nor in the video folder.
    QVERIFY(!QFileInfo::exists(m_home.filePath("long_Trim_001.mp4")));
    QVERIFY(!QFileInfo::exists(fixture::videoFolder() + "long_Trim_001.mp4"));
    QVERIFY(m_list->progressDialog()->isHidden());
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestHistoryList)
#include "tst_historylist.moc"
