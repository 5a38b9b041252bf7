// The clip editing commands of the work area on a real timeline and engine: each edit reached through the work
// area's slot changes the timeline as the command says and undoes back to the same dump; the split prompt's
// answers and remembered choice; the reverse conversion into the "Reverse" folder, its reuse and the stored
// paths it refuses; the snapshot file.

#include "WorkAreaFixture.h"
#include "WorkAreaTestMain.h"
#include "tests/timeline/edit/AttachedDump.h"

#include "editor/common/EditorSettings.h"
#include "editor/common/SettingsStore.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/records/QClipSettingData.h"
#include "engine/QKeyframingMotions.h"
#include "engine/QMotionSettings.h"
#include "engine/QWatermarkMotionManager.h"
#include "platform/vidloom/vidloom.h"
#include "player/QBaseVideoWindow.h"
#include "player/QGMMediaInvertedConverter.h"
#include "player/preview/QTLPlayWidget.h"
#include "timeline/edit/QTLKeyframeEventFilter.h"
#include "timeline/edit/QTLTransitionEventFilter.h"
#include "timeline/model/QTLTransitionController.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QTLMediaSignController.h"
#include "timeline/view/QTimeSignView.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMMenu.h"
#include "widgets/QGMMessageBox.h"
#include "widgets/QGMVideoShowWidget.h"
#include "workarea/QMarkerDlg.h"
#include "workarea/QTLOperateToolWgt.h"
#include "workarea/QTimelineMenuMgr.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <functional>

namespace {

// Runs action on the next modal dialog of type T once it shows; false when none came within the time.
template <class T> void whenModal(std::function<void(T *)> action, bool *seen)
{
    // A modal dialog runs its own event loop and holds up the code that opened it, so the answer
    // has to come from a timer. Call this before the line that opens the dialog. The timer has no
    // parent; both ways out below stop it and hand it to deleteLater.
    auto *timer = new QTimer;
    timer->setInterval(10);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, action, seen, started]() {
        // A modal widget of another type fails the cast and counts as no dialog, so polling goes
        // on until the right one shows or the time runs out.
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before the action runs: the action may start an event loop of its own, and a
            // live timer would then answer the same dialog twice. deleteLater is used because a
            // plain delete would destroy the timer inside its own signal.
            timer->stop();
            timer->deleteLater();
            // Written from inside the dialog's event loop, so the flag, like whatever the action
            // captures by reference, must still be alive at that moment.
            if (seen)
                *seen = true;
            action(dialog);
        } else if (started->elapsed() > 20000) {
            // Giving up leaves the flag untouched; a caller that started it as false then fails
            // its own check on it.
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// Clips by track row: start+length, group, keyframe count and clip markers at source times; then the
// ruler's markers.
QString layout(QMainWorkWgt *work)
{
    QTrackManager *tracks = work->timeline()->trackManager(false);
    QStringList rows;
    for (int row = 0; row < tracks->trackCount(); ++row) {
        std::vector<QBaseTrackChunk *> items;
        tracks->trackAt(row)->collectChunks(items, true);
        QStringList clips;
        for (QBaseTrackChunk *item : items) {
            auto *clip = dynamic_cast<QMediaBlockChunk *>(item);
            if (!clip)
                continue;
            // The model counts in microseconds and the text in milliseconds: a clip starting at
            // 1500000 and lasting 2000000 reads "1500+2000". The integer division drops anything
            // below a millisecond.
            QString text = QStringLiteral("%1+%2").arg(clip->startTime() / 1000).arg(clip->duration() / 1000);
            // A group index of -1 means the clip belongs to no group.
            if (clip->groupIndex() != -1)
                text += QStringLiteral(" g");
            if (const int keys = clip->keyframeController()->keyframeCount())
                text += QStringLiteral(" k%1").arg(keys);
            for (const QTimeSignInfo *sign : clip->mediaSignController()->signList())
                text += QStringLiteral(" m%1").arg(sign->time / 1000);
            clips << text;
        }
        // A track without clips is left out but the others keep their row numbers, so a deleted
        // clip can make its row vanish while the count at the end stays the same.
        if (!clips.isEmpty())
            rows << QStringLiteral("%1: %2").arg(row).arg(clips.join(QStringLiteral(", ")));
    }
    QStringList ruler;
    for (const QTimeSignInfo *sign : work->timeline()->timeSignView()->signList())
        ruler << QString::number(sign->time / 1000);
    if (!ruler.isEmpty())
        rows << QStringLiteral("ruler: %1").arg(ruler.join(QLatin1Char(' ')));
    // The count makes visible an edit that touches no clip: adding an empty track changes only
    // "tracks 5" to "tracks 6".
    rows << QStringLiteral("tracks %1").arg(tracks->trackCount());
    return rows.join(QStringLiteral(" | "));
}

// Reads the whole video record, overwrites two 8-byte doubles in it, the width at offset 168 and
// the height right behind it at 176, and writes the record back, so its other fields keep their
// values. A failing QVERIFY returns from this helper only; the calling test runs on with the
// failure recorded.
void setSourceSize(QBaseMediaSettings *settings, double width, double height)
{
    QVideoSettingData video;
    QVERIFY(settings->videoSetting(video, false));
    QVERIFY(writeSettingBytes(SettingCategoryVideo, &video, 168, 8, &width));
    QVERIFY(writeSettingBytes(SettingCategoryVideo, &video, 176, 8, &height));
    settings->setVideoSetting(video, false);
}

// Reads the record afresh on each call, so a check after undo or redo sees the present state and
// not an earlier copy. The result of the read is not checked here.
QVideoSettingData videoOf(QMainWorkWgt *work, QMediaBlockChunk *clip)
{
    QVideoSettingData video;
    work->mediaDelegate()->mediaSettings(clip)->videoSetting(video, false);
    return video;
}

} // namespace

// Qt Test runs the private slots: initTestCase once, then each test once per row of its _data
// slot, with cleanup after each run. The sample video and its folder are shared by the tests,
// while the work area and its clips are built anew, so no test may count on the timeline another
// one left.
class TestClipCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void commandsUndoToSameDump_data();
    void commandsUndoToSameDump();
    void keyframeTakesValueAtPlayhead();
    void speedMenuUnderToolBarButton();
    void markerEditing();
    void splitGroupPrompt_data();
    void splitGroupPrompt();
    void reverseWritesAndReusesDump();
    void reverseIgnoresStoredPathElsewhere_data();
    void reverseIgnoresStoredPathElsewhere();
    void reverseOfMissingSourceFails();
    void snapshotFile();
    void toolBarButtonsReachCommands();
    void previewAfterUndoAndRedoOfSplit_data();
    void previewAfterUndoAndRedoOfSplit();
    void transitionModeReachesThePlayer();

private:
    // Track 1: clip a 0-2 s, clip b 2-4 s; track 2: clip c 1-3 s; the play head at 1.5 s.
    void buildClips(bool panels, const QString &video = QString());
    // Takes the letters of the clips to select, "ac" for a and c; an empty string clears the
    // selection.
    void select(const QString &names);
    // Usable only after buildClips, since it goes through the fixture.
    QUndoStack *stack() const { return m_fixture->work->timeline()->undoManager()->undoStack(); }
    // Selection is no edit: undo need not bring it back.
    QString dump() const
    {
        QString text = dumpAttached(m_fixture->tracks());
        // Drops " check=1" or " checked=0" wherever it stands, as selecting a clip between two
        // dumps would otherwise look like a change.
        text.replace(QRegularExpression(" check(ed)?=\\d+"), QString());
        // Replaces a slash, one digit and a space by a space, but only where "signs=" follows
        // later on the same line: "x/1 y signs=2" becomes "x y signs=2", and lines without
        // "signs=" keep theirs.
        text.replace(QRegularExpression("/\\d (?=[^\\n]*signs=)"), " ");
        return text;
    }

    // Declared before the fixture, so it is destroyed after it and the sample files outlast the
    // work area that uses them.
    QTemporaryDir m_dir;
    QString m_video;
    std::unique_ptr<WorkAreaFixture> m_fixture;
    // Borrowed pointers into the fixture's timeline; they must not be used once the fixture is
    // reset.
    QMap<QString, QMediaBlockChunk *> m_clips;
};

void TestClipCommands::initTestCase()
{
    QVERIFY(m_dir.isValid());
    samples::PulseServer::useNone(m_dir.path());
    m_video = m_dir.filePath("numbered.mkv");
    // Made once, as the tests only read it. A failure here makes Qt Test skip the test functions
    // instead of letting each one fail on a missing source.
    QVERIFY(samples::make(m_video, samples::numberedVideo(4, "mjpeg")));
}

void TestClipCommands::cleanup()
{
    // Also runs after a failed test, whose QVERIFY returned early. The map goes first so that it
    // never holds pointers to clips of a destroyed fixture.
    m_clips.clear();
    m_fixture.reset();
}

void TestClipCommands::buildClips(bool panels, const QString &video)
{
    const QString source = video.isEmpty() ? m_video : video;
    m_fixture = std::make_unique<WorkAreaFixture>(panels);
    // One stack for the timeline's edits and the work area's own commands, as in the editor.
    m_fixture->work->buildUndo();
    // In the layout texts these two tracks appear as rows 3 and 4 of five, the first with clips a
    // and b, the second with clip c.
    QTrackItemChunk *first = m_fixture->addTrack();
    QTrackItemChunk *second = m_fixture->addTrack();
    // The times are chosen around the play head: b starts exactly where a ends, and c overlaps
    // both. At 1.5 s the play head is therefore over a and c but not over b, which the marker and
    // split cases depend on.
    m_clips["a"] = m_fixture->addClip(first, 1, TLMediaVideo, 0, 2 * kSecond, source);
    m_clips["b"] = m_fixture->addClip(first, 1, TLMediaVideo, 2 * kSecond, 2 * kSecond, source);
    m_clips["c"] = m_fixture->addClip(second, 1, TLMediaVideo, kSecond, 2 * kSecond, source);
    // As the timeline makes its clips.
    for (QMediaBlockChunk *clip : m_clips) {
        clip->setBool(MEDIA_IS_IN_KEY, true);
        clip->setHasVideo(true);
    }
    // The duration is brought up to date before the play head moves, and the check below makes
    // sure the timeline's play control really reports 1.5 s, because many expected texts contain
    // that time.
    m_fixture->updateDuration();
    m_fixture->work->playManager()->setCurrentTime(1500000);
    QCOMPARE(m_fixture->work->timeline()->playControl()->playTime(), qint64(1500000));
}

void TestClipCommands::select(const QString &names)
{
    // The old selection is cleared first, so the result depends on the given letters alone. The
    // letters must be keys of the clip map: value() gives a null pointer for any other.
    QTrackView *view = m_fixture->work->timeline()->trackView();
    view->uncheckAllBlocks();
    for (const QChar name : names)
        view->setBlockSelected(m_clips.value(name), true);
    // The change is announced once, after the whole selection stands, so listeners do not see it
    // half made.
    m_fixture->tracks()->emitBlockSelectChangeSignal();
}

void TestClipCommands::commandsUndoToSameDump_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("keyframe"); // clip a carries a selected keyframe at 0.5 s

    // Expected texts follow layout(). With a gone, b stays at 2000: a plain cut closes no gap.
    QTest::newRow("cut") << "a" << QStringList{"OnShear"} << "3: 2000+2000 | 4: 1000+2000 | tracks 5" << false;
    // The copy lands at the play head, 1500, with its full length of 2000, and on another track,
    // since row 3 is taken from 0 to 4000.
    QTest::newRow("copy and paste") << "a" << QStringList{"OnCopy", "OnPaste"}
                                    << "1: 1500+2000 | 3: 0+2000, 2000+2000 | 4: 1000+2000 | tracks 5" << false;
    // The 2000 ms of clip a are divided at 1500 into 1500 and 500; b and c are not selected and
    // stay whole, although c also lies under the play head.
    QTest::newRow("split at the play head") << "a" << QStringList{"OnSplit"}
                                            << "3: 0+1500, 1500+500, 2000+2000 | 4: 1000+2000 | tracks 5" << false;
    QTest::newRow("delete") << "ac" << QStringList{"OnDelete"} << "3: 2000+2000 | tracks 5" << false;
    // Here the gap does close: b moves from 2000 to 0. Clip c on the other track keeps its start
    // at 1000.
    QTest::newRow("ripple delete") << "a" << QStringList{"OnPippleDelete"}
                                   << "3: 0+2000 | 4: 1000+2000 | tracks 5" << false;
    QTest::newRow("group") << "ac" << QStringList{"OnGroup"}
                           << "3: 0+2000 g, 2000+2000 | 4: 1000+2000 g | tracks 5" << false;
    // Two clips are selected but only a is under the play head, so the marker goes on the clip and
    // not on the ruler.
    QTest::newRow("marker, one selected clip at the play head")
        << "ab" << QStringList{"OnAddMarker"} << "3: 0+2000 m1500, 2000+2000 | 4: 1000+2000 | tracks 5" << false;
    // Both a and c are under the play head, so no single clip can be meant and the marker goes to
    // the ruler, as it does with nothing selected.
    QTest::newRow("marker, two selected clips at the play head")
        << "ac" << QStringList{"OnAddMarker"} << "3: 0+2000, 2000+2000 | 4: 1000+2000 | ruler: 1500 | tracks 5" << false;
    QTest::newRow("marker, no clip selected")
        << "" << QStringList{"OnAddMarker"} << "3: 0+2000, 2000+2000 | 4: 1000+2000 | ruler: 1500 | tracks 5" << false;
    QTest::newRow("new track") << "" << QStringList{"OnAddNewTrack"}
                               << "3: 0+2000, 2000+2000 | 4: 1000+2000 | tracks 6" << false;
    // The selected keyframe takes the deletion in place of its clip: a stays, and the "k1" it had
    // before the command is gone.
    QTest::newRow("delete, keyframe selected") << "a" << QStringList{"OnDelete"}
                                               << "3: 0+2000, 2000+2000 | 4: 1000+2000 | tracks 5" << true;
}

void TestClipCommands::commandsUndoToSameDump()
{
    QFETCH(QString, selection);
    QFETCH(QStringList, commands);
    QFETCH(QString, expected);
    QFETCH(bool, keyframe);
    buildClips(false);
    select(selection);
    QMainWorkWgt *work = m_fixture->work.get();
    QVERIFY(stack());
    // The keyframe is added before the dump and the index are taken, so undoing the command must
    // bring it back, not remove it as well.
    if (keyframe) {
        QKeyframeDataController values;
        QVERIFY(work->timeline()->trackView()->keyframeEventFilter()->addKeyframeInfo(m_clips["a"], 500000, &values));
        QVERIFY(work->timeline()->trackView()->keyframeEventFilter()->selectedKeyframe());
        QCOMPARE(layout(work), QString("3: 0+2000 k1, 2000+2000 | 4: 1000+2000 | tracks 5"));
    }
    const QString before = dump();
    const int index = stack()->index();
    // invokeMethod finds the slot by its name at run time and returns false when there is none, so
    // a renamed slot fails here and not at compile time.
    for (const QString &slot : commands)
        QVERIFY(QMetaObject::invokeMethod(work, slot.toLatin1().constData()));
    QCOMPARE(layout(work), expected);
    // Only a rise is asked for, because one row may run several commands. setIndex then undoes
    // however many steps were pushed, down to the recorded index.
    QVERIFY(stack()->index() > index);
    stack()->setIndex(index);
    QVERIFY2(dump() == before, qPrintable(firstDumpDifference(dump(), before)));
}

void TestClipCommands::keyframeTakesValueAtPlayhead()
{
    buildClips(false);
    QMainWorkWgt *work = m_fixture->work.get();
    QMediaBlockChunk *a = m_clips["a"];
    select("a");
    QCOMPARE(work->currentClip(), a);
    QTLKeyframeEventFilter *filter = work->timeline()->trackView()->keyframeEventFilter();
    QVERIFY(a->keyframeController()->isSupported());
    // Opacity 100 at 0.5 s falls to 0 at 2 s (just inside the clip): at 1.5 s it stands near a third.
    for (auto key : {qMakePair(500000LL, 100), qMakePair(1999000LL, 0)}) {
        QKeyframeDataController values;
        values.value()->opacity = key.second;
        values.value()->angle = key.second;
        QVERIFY(filter->addKeyframeInfo(a, key.first, &values));
    }
    work->playManager()->setCurrentTime(1500000);
    const int index = stack()->index();
    const QString before = dump();

    work->OnAddKeyframing();
    QCOMPARE(a->keyframeController()->keyframeCount(), 3);
    std::vector<QKeyframeChunk *> keys;
    // Sorted by time, the new keyframe at 1.5 s stands at index 1, between those at 0.5 s and
    // 1.999 s.
    a->keyframeController()->sortedKeyframes(keys, true);
    QCOMPARE(keys[1]->startTime(), qint64(1500000));
    auto *data = dynamic_cast<QKeyframeDataController *>(keys[1]->mediaDataController());
    QVERIFY(data && data->value());
    // Linear between the neighbours: 1000000 of the 1499000 microseconds have passed, about 0.667,
    // so 100 has fallen to about 33.3. The tolerance of 2 leaves room for rounding.
    QVERIFY2(qAbs(data->value()->opacity - 33) <= 2, qPrintable(QString::number(data->value()->opacity)));
    QVERIFY(qAbs(data->value()->angle - 33) <= 2);

    stack()->setIndex(index);
    QCOMPARE(dump(), before);
}

void TestClipCommands::speedMenuUnderToolBarButton()
{
    buildClips(true);
    QMainWorkWgt *work = m_fixture->work.get();
    QVERIFY(QTest::qWaitForWindowExposed(work));
    QGMBaseButton *button = work->operateToolBar()->speedButton();
    // With two clips selected the command must open nothing. The menu may not have been made yet,
    // so a null pointer is accepted as well as a hidden menu.
    select("ab");
    work->OnMediaSpeedEdit();
    QVERIFY(!work->timelineMenu()->speedContextMenu() || !work->timelineMenu()->speedContextMenu()->isVisible());

    select("a");
    const QString before = dump();
    const int index = stack()->index();
    work->OnMediaSpeedEdit();
    QMenu *menu = work->timelineMenu()->speedContextMenu();
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    // At the button's bottom-left corner; a screen too short below pushes it up to its bottom edge.
    const QPoint corner = button->mapToGlobal(button->rect().bottomLeft());
    const int screenBottom = QGuiApplication::primaryScreen()->geometry().bottom();
    QCOMPARE(menu->x(), corner.x());
    QVERIFY(menu->y() == corner.y() || (menu->y() < corner.y() && menu->geometry().bottom() == screenBottom));
    QAction *twice = nullptr;
    // findChildren also searches submenus, so the entry is found wherever in the menu it sits; it
    // is matched by its visible text.
    for (QAction *action : menu->findChildren<QAction *>())
        if (action->text() == "2x")
            twice = action;
    QVERIFY(twice);
    // trigger() runs the action without a mouse click and so does not close the menu, which is why
    // it is hidden by hand.
    twice->trigger();
    menu->hide();
    // Double speed halves a from 2000 to 1000. Clip b keeps its start at 2000, so a gap is left
    // between them.
    QCOMPARE(layout(work), QString("3: 0+1000, 2000+2000 | 4: 1000+2000 | tracks 5"));
    stack()->setIndex(index);
    QVERIFY2(dump() == before, qPrintable(firstDumpDifference(dump(), before)));
}

// Both marker kinds go through the marker dialog; OK changes name and comment in one undo step, Cancel nothing.
void TestClipCommands::markerEditing()
{
    buildClips(false);
    QMainWorkWgt *work = m_fixture->work.get();
    // The selection decides where a marker goes: the first one lands on clip a, the second, with
    // nothing selected, on the ruler. Both are at 1.5 s.
    select("a");
    work->OnAddMarker();
    select("");
    work->OnAddMarker();
    QTimeSignInfo *ruler = work->timeline()->timeSignView()->signList().at(0);
    QTimeSignInfo *onClip = m_clips["a"]->mediaSignController()->signList().at(0);
    const QString before = dump();
    const int index = stack()->index();

    // Kept as a copy, since the edit below changes the name in the marker object itself.
    const QString rulerName = ruler->name;
    qint64 shownTime = -1;
    bool shown = false;
    whenModal<QMarkerDlg>([&](QMarkerDlg *dialog) {
        shownTime = dialog->time();
        dialog->reject();
    }, &shown);
    // Returns only once the dialog is closed, so the values taken inside it can be checked right
    // after.
    work->OnEditSign(ruler);
    QVERIFY(shown);
    QCOMPARE(shownTime, qint64(1500000));
    QCOMPARE(stack()->index(), index);

    for (int i = 0; i < 2; ++i) {
        whenModal<QMarkerDlg>([&](QMarkerDlg *dialog) {
            dialog->setName(QStringLiteral("name %1").arg(i));
            dialog->setComment(QStringLiteral("comment %1").arg(i));
            dialog->accept();
        }, nullptr);
        if (i == 0)
            work->OnEditSign(ruler);
        else
            work->OnEditMediaSign(m_clips["a"], onClip);
    }
    QCOMPARE(ruler->name, QString("name 0"));
    QCOMPARE(ruler->comment, QString("comment 0"));
    QCOMPARE(ruler->time, qint64(1500000));
    // Fetched again from the clip's list, so the check reads the marker the clip holds now,
    // whether or not the edit replaced the object.
    onClip = m_clips["a"]->mediaSignController()->signList().at(0);
    QCOMPARE(onClip->name, QString("name 1"));
    QCOMPARE(onClip->comment, QString("comment 1"));
    QCOMPARE(stack()->index(), index + 2);
    // A null marker must be ignored: no dialog is answered here and no step may be pushed.
    work->OnEditSign(nullptr);
    work->OnEditMediaSign(m_clips["a"], nullptr);
    QCOMPARE(stack()->index(), index + 2);
    stack()->setIndex(index);
    QVERIFY2(dump() == before, qPrintable(firstDumpDifference(dump(), before)));
    // The dump is taken from the tracks, so the ruler's marker is compared on its own to show that
    // undo reached it too.
    QCOMPARE(work->timeline()->timeSignView()->signList().at(0)->name, rulerName);
    QCOMPARE(work->timeline()->timeSignView()->signList().at(0)->comment, QString());
}

void TestClipCommands::splitGroupPrompt_data()
{
    QTest::addColumn<bool>("ask");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<int>("press"); // 0 close button, 1 "Ungroup", 2 "Keep Group"; -1 no box expected
    QTest::addColumn<bool>("tick");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("askStored");
    QTest::addColumn<QString>("keepStored");

    QTest::newRow("not asked, kept") << false << true << -1 << false << 1 << "N" << "Y";
    QTest::newRow("not asked, ungrouped") << false << false << -1 << false << 0 << "N" << "N";
    // Closing the box gives -1 and stores nothing, even with the box ticked: both settings stay as
    // they were.
    QTest::newRow("closed") << true << false << 0 << true << -1 << "Y" << "N";
    // Without the tick the answer counts for this split only: the result is 0 while the stored
    // choice to keep stays "Y".
    QTest::newRow("ungroup") << true << true << 1 << false << 0 << "Y" << "Y";
    QTest::newRow("keep group, remembered") << true << false << 2 << true << 1 << "N" << "Y";
    // With the tick both settings change: asking is turned off and the stored choice goes from "Y"
    // to "N".
    QTest::newRow("ungroup, remembered") << true << true << 1 << true << 0 << "N" << "N";
}

void TestClipCommands::splitGroupPrompt()
{
    QFETCH(bool, ask);
    QFETCH(bool, keep);
    QFETCH(int, press);
    QFETCH(bool, tick);
    QFETCH(int, result);
    QFETCH(QString, askStored);
    QFETCH(QString, keepStored);

    setAskSplitGroup(ask, true);
    setKeepSplitGroup(keep, true);
    // The prompt needs no clips, so a bare work area does and the fixture stays empty; cleanup
    // copes with that.
    QMainWorkWgt work;
    bool shown = false;
    QString text;
    QSize size;
    // Nothing is armed for the rows that expect no box.
    if (press >= 0) {
        whenModal<QGMMessageBox>(
            [&](QGMMessageBox *box) {
                text = box->wrappedText();
                size = box->size();
                // Ticked before any button is clicked, because the click ends the box and the tick
                // is read as part of the answer.
                if (tick)
                    box->findChild<QGMCheckBox *>()->setChecked(true);
                // Button indexes start at 0 and the answers at 1: press 1 clicks buttons().at(0),
                // press 2 buttons().at(1), and 0 is kept for the close button.
                if (press == 0)
                    box->closeButton()->click();
                else
                    box->buttons().at(press - 1)->click();
            },
            &shown);
    }
    // 42 is none of the three results, so a call that leaves its argument untouched cannot pass.
    int merge = 42;
    work.setIsSplitMergeGroup(merge);
    QCOMPARE(merge, result);
    QCOMPARE(shown, press >= 0);
    if (shown) {
        QCOMPARE(text.simplified(), QString("Do you want to keep the group of the split clips?"));
        QCOMPARE(size, QSize(490, 200));
    }
    // The fallback "?" tells a value that was never stored from a stored "Y" or "N".
    const QString askValue = readSetting("SHOW_ASK_SPLIT_GROUP_Key", "SHOW_ASK_SPLIT_GROUP_Value", "?");
    const QString keepValue = readSetting("SPLIT_KEEP_GROUP_Key", "Show_SPLIT_KEEP_GROUP_Value", "?");
    QCOMPARE(askValue, askStored);
    QCOMPARE(keepValue, keepStored);
    QCOMPARE(askSplitGroup(false), askStored == "Y");
}

void TestClipCommands::reverseWritesAndReusesDump()
{
    buildClips(false);
    QMainWorkWgt *work = m_fixture->work.get();
    QMediaBlockChunk *a = m_clips["a"];
    setSourceSize(work->mediaDelegate()->mediaSettings(a), 64, 48);
    select("a");
    const QString target = reverseDumpPath(m_video);
    // The path of the dump depends on the source, which the tests share, so one left by an earlier
    // test would be reused and the conversion never run.
    QFile::remove(target);
    const int index = stack()->index();
    const QString before = dump();

    work->OnMediaReverse();
    QVERIFY(isFrameDumpFile(target));
    QCOMPARE(QFileInfo(target).absolutePath(), QFileInfo(QMainWorkWgt::reverseWorkFolder()).absoluteFilePath());
    QVideoSettingData video = videoOf(work, a);
    QVERIFY(video.bReverse);
    QCOMPARE(video.reverseFilePath, target);
    QVERIFY(a->getBool(GMTL_MEDIA_REVERSE_KEY));
    QCOMPARE(stack()->index(), index + 1);
    // Commands on the stack count from 0, so the first one pushed after the recorded index has
    // that same index.
    QCOMPARE(stack()->text(index), QString("Commans:Media Reverse"));
    const QDateTime written = QFileInfo(target).lastModified();

    // Undo and redo switch the flag without converting.
    stack()->undo();
    QVERIFY(!videoOf(work, a).bReverse);
    QCOMPARE(dump(), before);
    stack()->redo();
    QVERIFY(videoOf(work, a).bReverse);

    // Turning it off converts nothing and is one more step; on again reuses the dump.
    work->OnMediaReverse();
    QVERIFY(!videoOf(work, a).bReverse);
    QVERIFY(!a->getBool(GMTL_MEDIA_REVERSE_KEY));
    QCOMPARE(stack()->index(), index + 2);
    work->OnMediaReverse();
    QVERIFY(videoOf(work, a).bReverse);
    // The unchanged time stamp shows that the file was reused and not written a second time.
    QCOMPARE(QFileInfo(target).lastModified(), written);
    QCOMPARE(stack()->index(), index + 3);
    stack()->setIndex(index);
    QCOMPARE(dump(), before);
}

void TestClipCommands::reverseIgnoresStoredPathElsewhere_data()
{
    QTest::addColumn<bool>("validDump"); // the outside file is a real frame dump
    QTest::newRow("missing file elsewhere") << false;
    QTest::newRow("frame dump elsewhere") << true;
}

void TestClipCommands::reverseIgnoresStoredPathElsewhere()
{
    QFETCH(bool, validDump);
    buildClips(false);
    QMainWorkWgt *work = m_fixture->work.get();
    QMediaBlockChunk *c = m_clips["c"];
    QBaseMediaSettings *settings = work->mediaDelegate()->mediaSettings(c);
    setSourceSize(settings, 64, 48);
    // The flag is formatted as a number, giving "outside-0.dump" and "outside-1.dump", so the two
    // rows never share a file.
    const QString outside = m_dir.filePath(QStringLiteral("outside-%1.dump").arg(validDump));
    // QFile::rename refuses to overwrite, so a leftover under this name would make the move below
    // fail.
    QFile::remove(outside);
    const QString target = reverseDumpPath(m_video);
    if (validDump) {
        // A dump made the proper way, then moved out of the folder.
        select("c");
        work->OnMediaReverse();
        QVERIFY(isFrameDumpFile(target));
        // The command is a toggle: reverse is switched off again here so that the call under test
        // switches it on.
        work->OnMediaReverse();
        QVERIFY(QFile::rename(target, outside));
        QVERIFY(isFrameDumpFile(outside));
    }
    // With no dump at the proper place, the one found there at the end can only come from the
    // conversion under test.
    QFile::remove(target);
    QVideoSettingData video;
    QVERIFY(settings->videoSetting(video, false));
    // Planted straight into the clip's record, without going through a command.
    video.reverseFilePath = outside;
    settings->setVideoSetting(video, false);
    QCOMPARE(QMainWorkWgt::reverseTargetPath(outside, m_video), target);

    select("c");
    work->OnMediaReverse();
    QCOMPARE(videoOf(work, c).reverseFilePath, target);
    QVERIFY(videoOf(work, c).bReverse);
    QVERIFY(isFrameDumpFile(target));
    // The outside file is neither created nor removed: it exists afterwards exactly when the row
    // had put it there.
    QCOMPARE(QFile::exists(outside), validDump);
}


void TestClipCommands::reverseOfMissingSourceFails()
{
    buildClips(false);
    QMainWorkWgt *work = m_fixture->work.get();
    QMediaBlockChunk *b = m_clips["b"];
    QBaseMediaSettings *settings = work->mediaDelegate()->mediaSettings(b);
    QVideoSettingData video;
    QVERIFY(settings->videoSetting(video, false));
    // Only the path in the clip's record changes; no file of this name is made, so the conversion
    // has nothing to read. The dump is taken after this, so the changed path is part of the state
    // that must survive.
    video.source_path = m_dir.filePath("gone.mkv");
    settings->setVideoSetting(video, false);
    select("b");
    const QString before = dump();
    const int index = stack()->index();
    bool shown = false;
    QString text;
    whenModal<QGMMessageBox>(
        [&](QGMMessageBox *box) {
            text = box->wrappedText();
            box->buttons().first()->click();
        },
        &shown);
    work->OnMediaReverse();
    QVERIFY(shown);
    QCOMPARE(text, QString("Reverse failed!"));
    QVERIFY(!videoOf(work, b).bReverse);
    // A failed conversion may leave no trace: no flag, no undo step, an equal dump.
    QCOMPARE(stack()->index(), index);
    QCOMPARE(dump(), before);
}

void TestClipCommands::snapshotFile()
{
    buildClips(false);
    QMainWorkWgt *work = m_fixture->work.get();
    // Neither folder level exists yet, so taking the snapshot has to create both.
    const QString folder = m_dir.filePath("snaps/deeper");
    setSnapshotFolder(folder);
    work->playManager()->reloadRefresh();
    QVERIFY(QTest::qWaitForWindowExposed(work));
    work->changedPlayTime(1500000);
    // The player reaches the new time only later, through the event loop. A snapshot taken before
    // that could show another frame.
    QTRY_COMPARE(vlPlayerShownTime(work->playManager()->player()), qint64(1500000));

    work->OnSnapshot();
    const QString path = work->lastSnapshotPath();
    QVERIFY(!path.isEmpty());
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
    QVERIFY2(QRegularExpression("^Snapshot_\\d{17}\\.png$").match(QFileInfo(path).fileName()).hasMatch(),
             qPrintable(path));
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage picture = reader.read();
    QVERIFY(!picture.isNull());
    picture.save(QDir::temp().filePath("cmds50_snapshot.png"));
    // The frame under the play head: 1.5 s into clip a (frame 37) or 0.5 s into clip c above it (frame 12).
    const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    // Numbered frames carry a blue of about 128, and their number in red and green. The margin of
    // 12 allows for the losses of the video's compression.
    QVERIFY2(qAbs(centre.blue() - 128) < 12, qPrintable(centre.name()));
    QVERIFY2(QList<int>({12, 37}).contains(samples::numberOf(centre.red(), centre.green())), qPrintable(centre.name()));

    // Each snapshot gets a name of its own.
    QTest::qWait(2);
    work->OnSnapshot();
    QVERIFY(work->lastSnapshotPath() != path);
    // Two files after two snapshots: the second did not overwrite the first.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
}

void TestClipCommands::toolBarButtonsReachCommands()
{
    buildClips(true);
    QMainWorkWgt *work = m_fixture->work.get();
    QTLOperateToolWgt *bar = work->operateToolBar();
    QVERIFY(bar);
    QVERIFY(QTest::qWaitForWindowExposed(work));
    // The steps build on one another through real mouse clicks, so each expected layout contains
    // the results of the clicks before it.
    select("a");
    QVERIFY(bar->splitButton()->isEnabled());
    QTest::mouseClick(bar->splitButton(), Qt::LeftButton);
    QCOMPARE(layout(work), QString("3: 0+1500, 1500+500, 2000+2000 | 4: 1000+2000 | tracks 5"));
    select("c");
    QVERIFY(bar->copyButton()->isEnabled());
    QTest::mouseClick(bar->copyButton(), Qt::LeftButton);
    QTRY_VERIFY(bar->pasteButton()->isEnabled());
    // Clip c is still selected from the copy, so it is the one deleted and row 4 disappears from
    // the layout. With nothing selected after that, the marker clicked next goes to the ruler.
    QTest::mouseClick(bar->deleteButton(), Qt::LeftButton);
    QCOMPARE(layout(work), QString("3: 0+1500, 1500+500, 2000+2000 | tracks 5"));
    QTest::mouseClick(bar->markerButton(), Qt::LeftButton);
    QCOMPARE(layout(work), QString("3: 0+1500, 1500+500, 2000+2000 | ruler: 1500 | tracks 5"));
}

void TestClipCommands::previewAfterUndoAndRedoOfSplit_data()
{
    QTest::addColumn<QString>("codec");
    // In the first codec each picture decodes on its own; in the second most need others, so
    // showing one frame means decoding from an earlier key frame. The preview has to come out
    // right in both.
    QTest::newRow("pictures only") << "mjpeg";
    QTest::newRow("key frame once a second, B-frames") << "h264";
}

// The preview, paused, shows the frame under the play head at each step of a split, its undo and its redo.
void TestClipCommands::previewAfterUndoAndRedoOfSplit()
{
    QFETCH(QString, codec);
    const QString video = m_dir.filePath(QStringLiteral("numbered-%1.mkv").arg(codec));
    // Made on first use and kept under the codec's name for later runs in the same folder.
    QVERIFY(QFileInfo::exists(video) || samples::make(video, samples::numberedVideo(4, codec)));
    buildClips(false, video);
    QMainWorkWgt *work = m_fixture->work.get();
    QVERIFY(QTest::qWaitForWindowExposed(work));
    auto *window = qobject_cast<QBaseVideoWindow *>(work->playWidget()->videoWindow());
    QVERIFY(window);
    // Frame number shown in the middle of the preview; -1 while it shows no numbered frame.
    const auto shown = [window] {
        const QImage frame = window->renderSurface()->currentFrame();
        // Before the first picture arrives there is no image to take a pixel from; -1 keeps the
        // polling below going.
        if (frame.isNull())
            return -1;
        const QColor c = frame.pixelColor(frame.width() / 2, frame.height() / 2);
        return qAbs(c.blue() - 128) < 12 ? samples::numberOf(c.red(), c.green()) : -1;
    };
    // 1.5 s into clip b, clear of clip c: source frame 37 (a decoder may place its frames half a frame earlier).
    const qint64 at = 3500000;
    work->playManager()->reloadRefresh();
    work->changedPlayTime(at);
    QTRY_COMPARE(vlPlayerShownTime(work->playManager()->player()), at);
    QTRY_VERIFY(shown() == 36 || shown() == 37);
    // Either 36 or 37 is accepted once, but from here on exactly the frame found must stay, so a
    // shift by a single frame fails.
    const int frame = shown();
    select("b");
    work->OnSplit();
    QCOMPARE(layout(work), QString("3: 0+2000, 2000+1500, 3500+500 | 4: 1000+2000 | tracks 5"));
    // The split itself was done above, so the first step only checks the picture. The second round
    // of undo and redo catches state that survives one pass but not two.
    for (const QString &step : {"split", "undo", "redo", "undo", "redo"}) {
        if (step == QLatin1String("undo"))
            stack()->undo();
        else if (step == QLatin1String("redo"))
            stack()->redo();
        // Long enough for several of the preview's redraws.
        QTest::qWait(400);
        QVERIFY2(shown() == frame, qPrintable(QStringLiteral("after %1: frame %2").arg(step).arg(shown())));
    }
}

// A transition at the start of clip b only, made to lie over the cut: the new half on clip a becomes a's exit
// animation in the player at once, and undo and redo take it away and bring it back.
void TestClipCommands::transitionModeReachesThePlayer()
{
    buildClips(false);
    QMainWorkWgt *work = m_fixture->work.get();
    QTrackView *view = work->timeline()->trackView();
    QTLTransitionManager *transitions = view->transitionManager();
    QMediaBlockChunk *a = m_clips["a"], *b = m_clips["b"];
    QBaseMediaInfo info;
    info.mType = 10;
    info.mSubType = 4;
    info.mMotionEffectName = QStringLiteral("Normal");
    // As a drop on b's first half makes it: the halves carry the description when the bridge is added.
    QTransitionBridgeChunk *bridge = transitions->createBridge();
    // This half lies at the start of b and lasts 0.6 s; clip a has none yet.
    QTransitionBlockChunk *right = transitions->createTransition(b, 600000, 0, true);
    QVERIFY(right);
    transitions->attachTransitionToBridge(bridge, right);
    bridge->setVariantData(QVariant::fromValue(info));
    right->setVariantData(QVariant::fromValue(info));
    transitions->addBridge(bridge);
    // Gives the animation at the start (enter) or end of a clip, or null if its settings, their
    // motion manager or the motion is absent. It is asked anew for each check, since undo and redo
    // may replace the object.
    const auto edge = [](QMediaBlockChunk *clip, bool enter) -> QTransitionMotionSetting * {
        QWatermarkMotionManager *m = clip->mediaSettings() ? clip->mediaSettings()->watermarkMotionManager() : nullptr;
        return m ? m->edgeMotion(enter) : nullptr;
    };
    // The starting state that gives the later checks their meaning: b has its entry animation and
    // a has no exit animation.
    QVERIFY(edge(b, true));
    QVERIFY(!edge(a, false));

    QVERIFY(view->transitionEventFilter()->changeBridgeMode(bridge, 1));
    // The model is checked before the player, so a failure tells whether the half was not made at
    // all or was made without reaching the player.
    QVERIFY(a->transitionController()->transitionChunk(false));
    QVERIFY2(edge(a, false), "the half made on clip a has no animation in the player");
    // The exit of a must be tied to the settings of b, the clip it passes over to.
    QCOMPARE(edge(a, false)->partnerSettings(), b->mediaSettings());
    QVERIFY(edge(b, true));
    stack()->undo();
    // Undo takes away only the half the mode change made; b's own entry animation stays.
    QVERIFY(!edge(a, false));
    QVERIFY(edge(b, true));
    stack()->redo();
    QVERIFY2(edge(a, false), "the half put back by redo has no animation in the player");
    QVERIFY(edge(b, true));
}

// The class with Q_OBJECT is defined in a source file and not in a header, so the moc output has
// to be included below, after the class.
WORKAREA_TEST_MAIN(TestClipCommands)

#include "tst_clip_commands.moc"
