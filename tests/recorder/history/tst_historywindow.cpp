// The history window on a real X display with a window manager, over real recordings played by the engine:
// selection and preview, the kind filter, the stored sort, full screen, trim mode with its controls and export.

#include "HistoryFixture.h"

#include "platform/vidloom/vidloom.h"
#include "recorder/history/RecorderHistoryHelpers.h"
#include "recorder/history/QHistoryChunk.h"
#include "recorder/history/QHistoryDlgEx.h"
#include "recorder/history/QHistoryListWgt.h"
#include "recorder/history/QHistoryPlayWgt.h"
#include "recorder/history/QHistoryTableView.h"
#include "recorder/history/QImageShowWgt.h"
#include "recorder/playback/QVEDualSlider.h"
#include "recorder/playback/QVideoEditingSettings.h"
#include "recorder/settings/store/RecorderXmlStore.h"
#include "widgets/QGMMenu.h"
#include "widgets/QGMSDComboBox.h"
#include "widgets/QGMTimeEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>

#include "tests/recorder/common/RecorderDesktop.h"

// The media files are made once, while init() writes a new history of four items before each test.
// A test that needs the window opens it itself, after its own changes to the history or the
// settings, because the window has to find them when it is created.
class TestHistoryWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void selectingPreviewsEachKind();
    void missingFileShowsNotice();
    void kindFilter();
    void storedSort_data();
    void storedSort();
    void sortFlipAndStore();
    void fullScreenKeys();
    void timeLabel_data();
    void timeLabel();
    void trimControls();
    void rangeScaledByOwnDuration();
    void exportFromTrimMode();
    void snapshotFromPlayerJoinsList();
    void screenshotInTrimMode();

private:
    // The checks inside this helper and selectNamed() return from the helper alone: the test is
    // marked as failed, but its remaining lines still run.
    void openWindow();
    void selectNamed(const QString &name);
    QStringList viewNames() const;
    // Returns null for an unknown name. Tests that dereference the result directly name items that
    // init() has added.
    QHistoryChunk *chunkNamed(const QString &name) const;

    QTemporaryDir m_home;
    QString m_clip, m_long, m_song, m_shot;
    // Owned here and released in cleanup(), so a window does not live on into the next test, even
    // when a check fails halfway.
    std::unique_ptr<QHistoryDlgEx> m_window;
};

void TestHistoryWindow::initTestCase()
{
    vlEngineInit(-1);
    const QString videos = fixture::videoFolder();
    m_clip = videos + "clip.mp4";
    QVERIFY(samples::make(m_clip, samples::numberedVideo(10, "h264")));
    // Twice the length of the first clip, which lets rangeScaledByOwnDuration tell the scale of
    // one from that of the other.
    m_long = videos + "twenty.mp4";
    QVERIFY(samples::make(m_long, samples::numberedVideo(20, "h264")));
    m_song = videos + "song.mp3";
    QVERIFY(samples::make(m_song, {"-f", "lavfi", "-i", "sine=d=4", "-c:a", "libmp3lame"}));
    m_shot = fixture::snapshotFolder() + "shot.png";
    QImage picture(320, 240, QImage::Format_RGB32);
    // One flat colour: the PNG stays tiny, and sortFlipAndStore counts on it being the smallest
    // file.
    picture.fill(QColor(0, 160, 230));
    QVERIFY(picture.save(m_shot));
}

// QtTest calls this before each test function and each data row, so they all start from the same
// four items.
void TestHistoryWindow::init()
{
    QFile::remove(historyFilePath());
    // The dates start an hour back and rise by a minute: clip, song, twenty. The snapshot is added
    // last and without a date from here, and is expected to sort as the newest.
    const qint64 t0 = QDateTime::currentMSecsSinceEpoch() - 3600 * 1000;
    HistoryRecord clip = fixture::recordOf(m_clip, true, "MP4", t0, true);
    QVERIFY(addHistoryItem(&clip));
    HistoryRecord song = fixture::recordOf(m_song, false, "MP3", t0 + 60000, true);
    QVERIFY(addHistoryItem(&song));
    HistoryRecord twenty = fixture::recordOf(m_long, true, "MP4", t0 + 120000, true);
    QVERIFY(addHistoryItem(&twenty));
    addSnapshotToHistory(m_shot);
}

void TestHistoryWindow::cleanup()
{
    m_window.reset();
}

void TestHistoryWindow::openWindow()
{
    // Assigning through reset() also destroys a window that is still open, but only after the new
    // one has been built.
    m_window.reset(new QHistoryDlgEx);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Reads the names from the view's model, row by row, so the result shows the filter and the sort
// as the user sees them.
QStringList TestHistoryWindow::viewNames() const
{
    QStringList names;
    QAbstractItemModel *model = m_window->listWidget()->view()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 1).data().toString();
    return names;
}

QHistoryChunk *TestHistoryWindow::chunkNamed(const QString &name) const
{
    // Searches the widget's own items and not the rows of the view. The names there are UTF-8
    // bytes, hence the conversion before comparing.
    for (QHistoryChunk *chunk : m_window->listWidget()->allItems())
        if (chunk->fileName() == name.toUtf8())
            return chunk;
    return nullptr;
}

void TestHistoryWindow::selectNamed(const QString &name)
{
    QTableViewEx *view = m_window->listWidget()->view();
    // The row is looked up at the time of the click, because the sort decides where a name stands.
    const int row = viewNames().indexOf(name);
    QVERIFY(row >= 0);
    const QModelIndex index = view->model()->index(row, 1);
    // A row outside the visible part has its rectangle outside the viewport, and the click would
    // miss it.
    view->scrollTo(index);
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    // Confirms that the click arrived, so later checks do not run against the item selected
    // before.
    QCOMPARE(m_window->listWidget()->currentItem(), chunkNamed(name));
}

void TestHistoryWindow::selectingPreviewsEachKind()
{
    openWindow();
    // Date, newest first: the snapshot is selected at start and shown in the viewer.
    QCOMPARE(viewNames(), (QStringList{"shot.png", "twenty.mp4", "song.mp3", "clip.mp4"}));
    QVERIFY(m_window->imageView()->isVisible());
    QVERIFY(m_window->imageView()->hasImage());
    QVERIFY(m_window->player()->isHidden());
    // The tag button is off for the picture and for the MP4 clip, and on for the MP3.
    QVERIFY(!m_window->tagButton()->isEnabled());

    selectNamed("clip.mp4");
    QVERIFY(m_window->player()->isVisible());
    QVERIFY(m_window->imageView()->isHidden());
    // Durations and positions are in microseconds: 10000000 is the 10 s of the clip.
    QCOMPARE(m_window->playControl()->duration(), quint64(10000000));
    QVERIFY(!m_window->tagButton()->isEnabled());
    QTest::mouseClick(m_window->playControl()->playButton(), Qt::LeftButton);
    // Waits for more than 0.3 s of playback, which shows that the position moves and that the
    // button did not just change its look.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->player()->position() > 300000, 10000);
    QVERIFY(m_window->player()->isPlaying());
    // Space pauses and plays again.
    QTest::keyClick(m_window.get(), Qt::Key_Space);
    // Checked without waiting: the pause has to take effect inside the key press.
    QVERIFY(!m_window->player()->isPlaying());

    selectNamed("song.mp3");
    QVERIFY(m_window->tagButton()->isEnabled());
    // An MP3 is made of whole frames and comes out slightly longer than 4 s. Dividing by 100000
    // compares tenths of a second, so 4.00 to just under 4.10 s counts as 40.
    QCOMPARE(m_window->playControl()->duration() / 100000, quint64(40));
}

void TestHistoryWindow::missingFileShowsNotice()
{
    const QString gone = fixture::videoFolder() + "gone.mp4";
    // A copy, because the file is deleted below while the clip itself is needed by the other
    // tests.
    QVERIFY(QFile::copy(m_clip, gone));
    HistoryRecord r = fixture::recordOf(gone, true, "MP4", QDateTime::currentMSecsSinceEpoch(), false);
    QVERIFY(addHistoryItem(&r));
    openWindow();
    // Deleted after the window has read the history, so the item is in the list and its file is
    // found to be gone at selection.
    QVERIFY(QFile::remove(gone));
    // The list asks whether to remove the item; closing the box keeps it.
    fixture::ModalAnswerer answerer([](QGMMessageBox *box) {
        box->reject();
        return QString();
    });
    // The new item is dated now and may already be selected at start. Going to another one first
    // makes the next click a real change of selection.
    selectNamed("twenty.mp4");
    selectNamed("gone.mp4");
    QVERIFY(m_window->isFileMissing());
    QVERIFY(m_window->player()->isHidden());
    QVERIFY(!m_window->playControl()->isHidden());
    QVERIFY(!m_window->playControl()->isEnabled());
    // The 20 s of the item selected before must not linger in the bar.
    QCOMPARE(m_window->playControl()->duration(), quint64(0));
    // The no-file picture is drawn centred in the preview area.
    const QImage noFile(recorderResDir() + "/image/PlayerImage/bg_no_file.png");
    QVERIFY(!noFile.isNull());
    // Brings the grabbed picture to a known format without alpha before its pixels are compared.
    const QImage grab = m_window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int w = m_window->width();
    const int h = m_window->height();
    // The preview is what remains after 30 px at the top, 301 px at the right and 60 px for the
    // control bar: a window of 1000 x 700 leaves 699 x 610.
    const QRect area(0, 30, w - 301, h - 30 - 60);
    const QFontMetrics metrics(m_window->font());
    // The picture is centred together with the 15 + 28 px below it, so it sits above the middle.
    // With a picture 100 px high in an area of 610 px: 30 + (610 - 100 - 43) / 2 = 263.
    const int top = area.top() + (area.height() - noFile.height() - 15 - 28) / 2;
    const QPoint centre(area.left() + area.width() / 2, top + noFile.height() / 2);
    const QRgb expected = noFile.pixel(noFile.width() / 2, noFile.height() / 2);
    bool found = false;
    // The vertical place may differ by a few pixels, so 6 px up and down are tried; the column is
    // exact.
    for (int dy = -6; dy <= 6 && !found; ++dy)
        found = fixture::near(grab.pixel(centre + QPoint(0, dy)), QColor(expected), 12);
    QVERIFY(found);
}

void TestHistoryWindow::kindFilter()
{
    openWindow();
    m_window->setType(2);
    QCOMPARE(viewNames(), QStringList{"song.mp3"});
    m_window->setType(3);
    QCOMPARE(viewNames(), QStringList{"shot.png"});
    // The filter keeps the order of the sort: of the two videos the newer one still comes first.
    m_window->setType(1);
    QCOMPARE(viewNames(), (QStringList{"twenty.mp4", "clip.mp4"}));
    // A kind that does not exist falls back to the first entry of the combo box, which shows all
    // four items.
    m_window->setType(7);
    QCOMPARE(m_window->typeCombo()->currentIndex(), 0);
    QCOMPARE(viewNames().size(), 4);
}

void TestHistoryWindow::storedSort_data()
{
    QTest::addColumn<QString>("mode");   // empty: absent
    QTest::addColumn<QString>("ascend"); // empty: absent
    QTest::addColumn<int>("sortMode");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("names");
    // Newest first is the order without a stored sort, and the one that an unreadable mode falls
    // back to.
    const QStringList byDateDown{"shot.png", "twenty.mp4", "song.mp3", "clip.mp4"};
    QTest::newRow("nothing stored") << "" << "" << 0 << false << byDateDown;
    QTest::newRow("unknown mode") << "x" << "" << 0 << false << byDateDown;
    // With no direction stored, each mode uses its own: ascending for the name, descending for the
    // date.
    QTest::newRow("name, built-in ascending") << "1" << "" << 1 << true
                                              << QStringList{"clip.mp4", "shot.png", "song.mp3", "twenty.mp4"};
    QTest::newRow("name descending") << "1" << "0" << 1 << false
                                     << QStringList{"twenty.mp4", "song.mp3", "shot.png", "clip.mp4"};
    QTest::newRow("date ascending") << "0" << "1" << 0 << true
                                    << QStringList{"clip.mp4", "song.mp3", "twenty.mp4", "shot.png"};
}

void TestHistoryWindow::storedSort()
{
    QFETCH(QString, mode);
    QFETCH(QString, ascend);
    QFETCH(int, sortMode);
    QFETCH(bool, ascending);
    QFETCH(QStringList, names);
    // Other tests store a sort of their own, and a value left by them would change the rows that
    // expect nothing to be stored.
    QFile::remove(settingsFilePath());
    readSettingValue("History_Sort", "Sort_Mode", "0"); // makes the group, as the window's first read does
    // An empty column leaves the key out altogether, which is not the same case as storing an
    // empty value.
    if (!mode.isEmpty())
        writeSettingValue("History_Sort", "Sort_Mode", mode);
    if (!ascend.isEmpty())
        writeSettingValue("History_Sort", "Sort_Ascend", ascend);
    // Opened after the values are written, since the stored sort is expected to show from the
    // start.
    openWindow();
    QCOMPARE(m_window->currentSortMode(), sortMode);
    QCOMPARE(m_window->sortItem(sortMode).ascending, ascending);
    QCOMPARE(viewNames(), names);
    // The icon works as the check mark of the menu: it has to show on the current mode and on no
    // other.
    for (int m = 0; m < 3; ++m)
        QCOMPARE(m_window->sortAction(m)->isIconVisibleInMenu(), m == sortMode);
}

// Choosing the current mode again flips its direction, while choosing another one switches to it
// with the direction it had last. Both values are stored at each choice.
void TestHistoryWindow::sortFlipAndStore()
{
    QFile::remove(settingsFilePath());
    openWindow();
    struct Step
    {
        int action;
        QString storedMode, storedAscend;
        // Left empty for the size steps, where just the stored values are compared.
        QStringList names;
    };
    // Without settings the window starts with the date descending, so the first step already hits
    // the current mode and flips it to ascending.
    const Step steps[] = {
        {0, "0", "1", {"clip.mp4", "song.mp3", "twenty.mp4", "shot.png"}},   // date flips to ascending
        {2, "2", "0", {}},                                                     // size, its own descending
        {2, "2", "1", {}},                                                     // size flips
        {0, "0", "1", {"clip.mp4", "song.mp3", "twenty.mp4", "shot.png"}},   // date keeps its flipped direction
    };
    for (const Step &step : steps) {
        m_window->sortAction(step.action)->trigger();
        // The default "none" is no valid value, so a key that was not written cannot pass for a
        // stored 0.
        QCOMPARE(readSettingValue("History_Sort", "Sort_Mode", "none"), step.storedMode);
        QCOMPARE(readSettingValue("History_Sort", "Sort_Ascend", "none"), step.storedAscend);
        if (!step.names.isEmpty())
            QCOMPARE(viewNames(), step.names);
    }
    // Back to size: its remembered (flipped) direction, smallest first.
    m_window->sortAction(2)->trigger();
    // The third step left the size ascending, and sorting by date in between must not have reset
    // that.
    QCOMPARE(readSettingValue("History_Sort", "Sort_Ascend", "none"), QStringLiteral("1"));
    const QStringList bySize = viewNames();
    // Just the ends are compared: the flat PNG is the smallest and the 20 s video the largest,
    // while the order of the two between them depends on the encoders.
    QCOMPARE(bySize.first(), QStringLiteral("shot.png"));
    QCOMPARE(bySize.last(), QStringLiteral("twenty.mp4"));
}

void TestHistoryWindow::fullScreenKeys()
{
    openWindow();
    selectNamed("clip.mp4");
    // Escape in a normal window does nothing.
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->isFullScreenMode());

    QTest::mouseClick(m_window->playControl()->fullScreenButton(), Qt::LeftButton);
    // The window's own flag changes at once, but the state on the display goes through the window
    // manager and needs the wait on the next line.
    QVERIFY(m_window->isFullScreenMode());
    QTRY_VERIFY(m_window->isFullScreen());
    // In full screen the bar is taken out of the layout and becomes a window of its own floating
    // above the picture.
    QVERIFY(m_window->playControl()->isWindow());
    QVERIFY(m_window->playControl()->isFullScreenLook());
    QVERIFY(m_window->listWidget()->isHidden());
    QTRY_COMPARE(m_window->player()->geometry(), m_window->rect());
    // The floating bar shows only while the pointer is over it.
    QCursor::setPos(m_window->mapToGlobal(QPoint(m_window->width() / 2, 100)));
    QTRY_VERIFY(m_window->playControl()->isHidden());
    QCursor::setPos(m_window->mapToGlobal(QPoint(m_window->width() / 2, m_window->height() - 30)));
    QTRY_VERIFY(m_window->playControl()->isVisible());

    // While the volume popup is up the bar stays, wherever the pointer goes. The popup closes when it loses the
    // focus: the full-screen window settles its own activation first, so a late one does not close the popup.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::mouseClick(m_window->playControl()->volumeButton(), Qt::LeftButton);
    QVERIFY(m_window->playControl()->volumeWidget()->isVisible());
    QTRY_VERIFY(m_window->playControl()->volumeWidget()->isActiveWindow());
    // The popup has to open above the button. It is a window, so its geometry is in screen
    // coordinates, and the button's corner is mapped to the same system.
    QVERIFY(m_window->playControl()->volumeWidget()->geometry().bottom()
            < m_window->playControl()->volumeButton()->mapToGlobal(QPoint(0, 0)).y());
    QCursor::setPos(m_window->mapToGlobal(QPoint(m_window->width() / 2, 100)));
    // A fixed wait, because the check is that nothing happens: there is no condition to poll for,
    // and the bar needs time in which it could wrongly hide.
    QTest::qWait(300);
    QVERIFY(m_window->playControl()->isVisible());
    // Closed by hand, so that the popup does not stand in the way of the keys sent next.
    m_window->playControl()->volumeWidget()->hide();

    QTest::keyClick(m_window.get(), Qt::Key_Space);
    QTRY_VERIFY(m_window->player()->isPlaying());
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QVERIFY(!m_window->isFullScreenMode());
    QTRY_VERIFY(!m_window->isFullScreen());
    // The bar has to go back to being a child of the window, or it would keep floating after full
    // screen ends.
    QVERIFY(!m_window->playControl()->isWindow());
    QVERIFY(!m_window->playControl()->isFullScreenLook());
    QVERIFY(m_window->listWidget()->isVisible());
}

void TestHistoryWindow::timeLabel_data()
{
    QTest::addColumn<qulonglong>("position");
    QTest::addColumn<qulonglong>("duration");
    QTest::addColumn<QString>("text");
    // Fractions are cut: 61.5 s shows as 00:01:01. The duration of 3725 s is 1 h, 2 min and 5 s.
    QTest::newRow("inside") << 61500000ULL << 3725000000ULL << "00:01:01/01:02:05";
    // The position is held at the duration, so 12 s in a file of 10 s shows as 10 s.
    QTest::newRow("beyond the end") << 12000000ULL << 10000000ULL << "00:00:10/00:00:10";
    // The same limit with a duration of 0 brings any position down to 0.
    QTest::newRow("no duration") << 5000000ULL << 0ULL << "00:00:00/00:00:00";
}

void TestHistoryWindow::timeLabel()
{
    QFETCH(qulonglong, position);
    QFETCH(qulonglong, duration);
    QFETCH(QString, text);
    // The bar stands alone here, with no window and no open file, so its own duration stays 0
    // whatever the label shows.
    QHistoryPlayControlWgt bar;
    bar.setPlayLabelTime(position, duration);
    QCOMPARE(bar.timeLabel()->text(), text);
    // Shown only: the range keeps the duration of the file the player opened.
    QCOMPARE(bar.duration(), quint64(0));
}

void TestHistoryWindow::trimControls()
{
    openWindow();
    selectNamed("clip.mp4");
    QHistoryPlayControlWgt *bar = m_window->playControl();
    // A reference to the item's own settings and not a copy: what the slider and the time fields
    // change below is read back through it.
    VEEditConfig &config = chunkNamed("clip.mp4")->userObject<QVideoEditingSettings>()->editConfig();
    QTest::mouseClick(bar->trimButton(), Qt::LeftButton);
    QVERIFY(m_window->isTrimMode());
    QCOMPARE(bar->height(), 108);
    // The bar grows from 60 to 108 px upwards and stays on the bottom edge. QRect::bottom() is the
    // last row inside, hence the + 1.
    QCOMPARE(bar->geometry().bottom() + 1, m_window->height());
    QVERIFY(bar->trimSlider()->isVisible());
    // With the range covering the whole file there is nothing to trim, so the export is off until
    // the range changes.
    QVERIFY(!bar->exportButton()->isEnabled()); // the whole file
    QCOMPARE(bar->durationLabel()->text(), QStringLiteral("Duration: 00:00:10.000"));

    // A track of 400 px (handles 10 px wide): the start handle dragged to x 100 stands at 25 %.
    QVEDualSlider *slider = bar->trimSlider();
    // 420 px less two handles of 10 px leave a track of 400 px, which makes the ratios easy to
    // work out.
    slider->resize(420, 40);
    slider->setStartEndPos(0, 100);
    // The point at which the handle was gripped. The pointer is at 104, less the 4 px of the grip
    // gives 100, and 100 / 400 = 0.25.
    const int pressX = 4;
    const QPoint global = slider->mapToGlobal(QPoint(100 + pressX, 20));
    QMouseEvent move(QEvent::MouseMove, slider->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // The drag handler is called directly with a made-up move, so no real pointer takes part.
    slider->btnMouseMove(&move, pressX);
    QCOMPARE(slider->startRatio(), 0.25f);
    // A quarter of 10 s is 2.5 s, which leaves 7.5 s. The label, the stored start and the time
    // field all have to follow the one drag.
    QCOMPARE(bar->durationLabel()->text(), QStringLiteral("Duration: 00:00:07.500"));
    QCOMPARE(config.trimStart, quint64(2500000));
    QVERIFY(bar->exportButton()->isEnabled());
    QCOMPARE(bar->startEdit()->time(), QTime(0, 0, 2, 500));

    // An end typed beyond the file is held at the duration and stored as "no end".
    bar->endEdit()->setTime(QTime(0, 1, 0));
    QCOMPARE(bar->endEdit()->time(), QTime(0, 0, 10));
    // 0 stands for "up to the end of the file", so an end at the full duration is stored the same
    // way as no end at all.
    QCOMPARE(config.trimEnd, quint64(0));
    // An end typed before the start becomes the start.
    bar->endEdit()->setTime(QTime(0, 0, 1));
    // The start wins: 1 s lies before the start at 2.5 s, so the end moves up to 2.5 s and the
    // range cannot turn negative.
    QCOMPARE(bar->endEdit()->time(), QTime(0, 0, 2, 500));
    bar->endEdit()->setTime(QTime(0, 0, 6));
    QCOMPARE(config.trimEnd, quint64(6000000));
    // 6 s less the start at 2.5 s gives 3.5 s.
    QCOMPARE(bar->durationLabel()->text(), QStringLiteral("Duration: 00:00:03.500"));

    // Cancel restores the range the item had when it was selected.
    QTest::mouseClick(bar->cancelButton(), Qt::LeftButton);
    QVERIFY(!m_window->isTrimMode());
    QCOMPARE(bar->height(), 60);
    // The item had no range when it was selected, so both values go back to 0.
    QCOMPARE(config.trimStart, quint64(0));
    QCOMPARE(config.trimEnd, quint64(0));
}

// The stored range is in microseconds while the slider works in percent, so the same value needs
// the duration of the item just selected, not that of the one before.
void TestHistoryWindow::rangeScaledByOwnDuration()
{
    openWindow();
    // Written straight into the items before they are selected, as if trimmed earlier. The song
    // gets no range and should show 0 to 100.
    chunkNamed("clip.mp4")->userObject<QVideoEditingSettings>()->editConfig().trimStart = 5000000;
    chunkNamed("twenty.mp4")->userObject<QVideoEditingSettings>()->editConfig().trimStart = 5000000;
    chunkNamed("twenty.mp4")->userObject<QVideoEditingSettings>()->editConfig().trimEnd = 15000000;
    QHistoryPlayControlWgt *bar = m_window->playControl();
    struct Step
    {
        const char *name;
        // A negative percentage marks the picture: it is selected for its effect on the next item,
        // but has no range to compare.
        float startPercent, endPercent;
    };
    // The same 5 s start is half of the ten-second clip and a quarter of the twenty-second one, whatever
    // was open before; a picture in between has no length of its own to lend.
    const Step steps[] = {{"clip.mp4", 50, 100}, {"twenty.mp4", 25, 75}, {"shot.png", -1, -1},
                          {"clip.mp4", 50, 100}, {"song.mp3", 0, 100},   {"twenty.mp4", 25, 75}};
    for (const Step &step : steps) {
        selectNamed(QString::fromLatin1(step.name));
        if (step.startPercent < 0)
            continue;
        // Compared as whole percents, so small rounding in the float ratios does not matter.
        QCOMPARE(qRound(bar->trimSlider()->startRatio() * 100), qRound(step.startPercent));
        QCOMPARE(qRound(bar->trimSlider()->endRatio() * 100), qRound(step.endPercent));
    }
    // The loop ends on the 20 s video, whose 25 and 75 percent are 5 s and 15 s.
    QCOMPARE(bar->startEdit()->time(), QTime(0, 0, 5));
    QCOMPARE(bar->endEdit()->time(), QTime(0, 0, 15));
}

void TestHistoryWindow::exportFromTrimMode()
{
    openWindow();
    selectNamed("clip.mp4");
    QHistoryPlayControlWgt *bar = m_window->playControl();
    QTest::mouseClick(bar->trimButton(), Qt::LeftButton);
    // Frame 0 is a key frame, so the exported length is 4 s whether the streams are copied or
    // encoded again.
    bar->startEdit()->setTime(QTime(0, 0, 0));
    bar->endEdit()->setTime(QTime(0, 0, 4));
    QVERIFY(bar->exportButton()->isEnabled());
    // Connected before the click, because the signal is lost to a spy made afterwards.
    QSignalSpy finished(m_window->listWidget(), &QHistoryListWgt::emitConvertFinish);
    // Answers each box with OK and keeps its text. Two are expected: the notice about the new
    // file, then the message of success.
    fixture::ModalAnswerer answerer([](QGMMessageBox *) { return QStringLiteral("OK"); });
    QTest::mouseClick(bar->exportButton(), Qt::LeftButton);
    QVERIFY(finished.size() == 1 || finished.wait(120000));
    QCOMPARE(answerer.texts.size(), 2);
    QVERIFY(answerer.texts.first().startsWith("The new file will be saved"));
    QCOMPARE(answerer.texts.last(), QStringLiteral("Export successfully!"));
    const QString out = fixture::videoFolder() + "clip_Trim_001.mp4";
    QVERIFY(QFileInfo::exists(out));
    QVERIFY(QFileInfo::exists(m_clip));
    // The new file is put at the head of the list.
    QCOMPARE(m_window->listWidget()->allItems().first()->fileName(), QByteArray("clip_Trim_001.mp4"));
    const double seconds =
        samples::stream(samples::probe(out), "video").value("duration").toString().toDouble();
    QVERIFY2(qAbs(seconds - 4.0) <= 0.04, qPrintable(QString::number(seconds)));
    // The video folder is shared with the other tests, and a file left there would take the number
    // 001.
    QFile::remove(out);
}

void TestHistoryWindow::snapshotFromPlayerJoinsList()
{
    openWindow();
    selectNamed("clip.mp4");
    QVERIFY(m_window->playControl()->snapshotButton()->isEnabled());
    const int before = m_window->listWidget()->allItems().size();
    QTest::mouseClick(m_window->playControl()->snapshotButton(), Qt::LeftButton);
    // The picture is written and added after the click returns, so the list is polled until it has
    // grown by one.
    QTRY_COMPARE(m_window->listWidget()->allItems().size(), before + 1);
    QHistoryChunk *shot = m_window->listWidget()->allItems().first();
    // A picture taken from the player carries the marks of both an image and a video, and counts
    // as new.
    QVERIFY(shot->isImageFile() && shot->isVideoFile() && shot->isNewFile());
    QVERIFY(shot->fileName().startsWith("ScreenCapture_"));
    const QString path = QString::fromUtf8(shot->filePath());
    QVERIFY(QFileInfo::exists(path));
    // The item has to be in the stored history as well, not just in the open window.
    QVERIFY(fixture::historyText().contains(path));
    // The clip's first frame is dark blue (8, 8, 128).
    const QImage picture(path);
    // Playback was not started, so the snapshot shows frame 0.
    QVERIFY(fixture::near(picture.pixel(picture.width() / 2, picture.height() / 2), QColor(8, 8, 128)));
    QFile::remove(path);
}

void TestHistoryWindow::screenshotInTrimMode()
{
    openWindow();
    selectNamed("twenty.mp4");
    QHistoryPlayControlWgt *bar = m_window->playControl();
    QTest::mouseClick(bar->trimButton(), Qt::LeftButton);
    // From 3 s to 12.5 s the range is 9.5 s long, which the label has to show at the end.
    bar->startEdit()->setTime(QTime(0, 0, 3));
    bar->endEdit()->setTime(QTime(0, 0, 12, 500));
    // Sought to 6 s, inside the range, so the grab shows a picture from the middle of the trim.
    m_window->player()->seekTo(6000000);
    // Gives the sought picture time to be drawn before the window is grabbed.
    QTest::qWait(500);
    const QString path = QDir(QStringLiteral(CB_BINARY_DIR)).filePath("history_window_trim.png");
    QVERIFY(m_window->grab().save(path));
    qInfo("screenshot: %s", qPrintable(path));
    QCOMPARE(bar->durationLabel()->text(), QStringLiteral("Duration: 00:00:09.500"));
}

// Written out in place of QTEST_MAIN, because the desktop has to be running before QApplication
// connects to the display. If it cannot be started, the program returns before Qt tries to use it.
int main(int argc, char **argv)
{
    RecorderDesktop desktop;
    if (!desktop.start(0))
        return 77;
    QApplication app(argc, argv);
    // Created after the application and therefore destroyed before it, as objects that own widgets
    // must be.
    TestHistoryWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_historywindow.moc"
