// The timeline's right-click menus in the work area, on a real desktop (Xvfb with openbox): right-clicks on
// the track view open the editor's menus with the items and states each clip kind and selection calls for,
// and their commands act on the real timeline (track deletion with its question, speed presets, rotation,
// mute, user shortcuts).

#include "WorkAreaFixture.h"

#include "tests/editor/XSession.h"

#include "attributes/QAttributeEditor.h"
#include "attributes/QAttributeTransform.h"
#include "attributes/QBaseMediaControl.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/QMediaObservers.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QTLBlockGroupManager.h"
#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/view/QTLMenuManager.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTrackHeaderView.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMMenu.h"
#include "widgets/QGMMessageBox.h"
#include "player/QTLPlayTimeEdit.h"
#include "workarea/QDurationEditDlg.h"
#include "workarea/QSpeedEditDlg.h"
#include "workarea/QTimelineMenuMgr.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The menu as the user sees it: "-" for separators, "(off)" after disabled items, "[x]" after checked ones,
// ">" after submenus.
QString entries(QMenu *menu)
{
    // A missing popup becomes a readable word, so a comparison fails with "none" instead of the
    // test crashing on null.
    if (!menu)
        return QStringLiteral("none");
    QStringList out;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator()) {
            out << QStringLiteral("-");
            continue;
        }
        // An action that opens a submenu is listed by the submenu's title, as in "Insert Track>".
        QString text = a->menu() ? a->menu()->title() + QLatin1Char('>') : a->text();
        // The check mark comes before the disabled mark: an item that is both reads
        // "Mute[x](off)". Expected strings have to keep this order.
        if (a->isChecked())
            text += QStringLiteral("[x]");
        if (!a->isEnabled())
            text += QStringLiteral("(off)");
        out << text;
    }
    return out.join(QLatin1String(" | "));
}

// Null when no popup is open, and also when the open popup is not a QMenu.
QMenu *openPopup() { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }

// Closing a submenu makes its parent the active popup, so the loop asks again until none is left.
void closePopups()
{
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

// Compares an action's own text and, if it opens a submenu, that menu's title too. Returns null
// when nothing matches, so callers check the result before using it.
QAction *actionNamed(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == text || (a->menu() && a->menu()->title() == text))
            return a;
    }
    return nullptr;
}

// Answers the next modal dialog that opens with the given button text; records the text it showed.
struct ModalAnswer
{
    // The first member, so ModalAnswer modal{"OK"} sets the answer and leaves the others at their
    // defaults.
    QString answer;
    QString seen;
    // Stays false when no message box came up, which is how the tests prove that nothing was
    // asked.
    bool shown = false;
    // The polls' timers die with the answer: a row that asks nothing leaves none behind.
    std::unique_ptr<QObject> alive = std::make_unique<QObject>();

    // Has to be called before the click that opens the box: a modal box keeps that click from
    // returning, and the timer then fires inside the box's own event loop. The timers capture
    // this, so the object must stay where it is once armed.
    void arm()
    {
        QTimer::singleShot(0, alive.get(), [this] { poll(); });
    }
    void poll()
    {
        auto *box = qobject_cast<QGMMessageBox *>(QApplication::activeModalWidget());
        // Not there yet, or some other modal widget: look again in 20 ms. The polling ends with an
        // answer or when alive is destroyed.
        if (!box) {
            QTimer::singleShot(20, alive.get(), [this] { poll(); });
            return;
        }
        // Recorded before the click, because afterwards the box is closing and its text should no
        // longer be read.
        shown = true;
        seen = box->wrappedText();
        for (QGMBaseButton *button : box->buttons()) {
            if (button->text() == answer) {
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                return;
            }
        }
        // Without a button of that name the box is still dismissed, so the command that opened it
        // is not left waiting in its modal loop.
        box->reject();
    }
};

// Answers the next speed or duration dialog: records what it showed, types a duration (negative: Cancel).
template <class Dialog>
struct DialogAnswer
{
    // Zero is a real duration to type, as in the "duration 0" row; a negative number selects
    // Cancel.
    qint64 answer = 0;
    // -1 marks a value that was not read. The duration dialog has no base, so for it shownBase
    // keeps -1.
    qint64 shownBase = -1, shownDuration = -1;
    bool shown = false;
    std::unique_ptr<QObject> alive = std::make_unique<QObject>();

    void arm()
    {
        // Works like ModalAnswer::arm(): queued before the menu click, run by the dialog's event
        // loop.
        QTimer::singleShot(0, alive.get(), [this] { poll(); });
    }
    void poll()
    {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(20, alive.get(), [this] { poll(); });
            return;
        }
        shown = true;
        // Read before a time is typed, since setTime() would replace the duration the dialog
        // opened with. The overloads below pick what can be read from each dialog type.
        read(dialog);
        QGMBaseButton *button = answer < 0 ? dialog->cancelButton() : dialog->okButton();
        // On Cancel the time stays untouched, so the test covers a plain dismissal.
        if (answer >= 0)
            dialog->timeEdit()->setTime(answer);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    void read(QSpeedEditDlg *dialog)
    {
        shownBase = dialog->baseDuration();
        shownDuration = dialog->duration();
    }
    void read(QDurationEditDlg *dialog) { shownDuration = dialog->duration(); }
};

} // namespace

// Each data row gets a work area of its own from init(), so tracks, clips, selection and undo
// steps do not carry over. The tests build clips with clip(), choose them with select(), open a
// menu with rightClick() and click an item with choose(); a test that expects a dialog arms its
// answer before choose().
class TestTimelineMenus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void clipMenus_data();
    void clipMenus();
    void trackMenus_data();
    void trackMenus();
    void headerMenu();
    void deleteTrack_data();
    void deleteTrack();
    void speedPresets_data();
    void speedPresets();
    void speedLimitedByTheNextClip_data();
    void speedLimitedByTheNextClip();
    void clipCommands_data();
    void clipCommands();
    void speedAndDuration_data();
    void speedAndDuration();
    void stillDuration();
    void rotation();
    void mute();
    void userShortcut();

private:
    QTrackView *view() const { return m_fixture->work->timeline()->trackView(); }
    QTimelineMenuMgr *menus() const { return m_fixture->work->timelineMenu(); }
    // A new track, placed where the user's are: above the others, below the empty placeholder.
    QTrackItemChunk *track() { return m_fixture->work->timeline()->appendTrack(); }
    // A clip of the description kind with the records it names ("v" picture, "a" sound, "t" text).
    QMediaBlockChunk *clip(QTrackItemChunk *track, int kind, int mediaType, const QString &records, qint64 start,
                           qint64 length);
    QPoint pointAt(QTrackItemChunk *track, qint64 time) const;
    QMenu *rightClick(const QPoint &point);
    void choose(QMenu *menu, const QString &text);
    void select(const QList<QMediaBlockChunk *> &clips);

    // Declared before the fixture and so destroyed after it: the media files are still there while
    // a work area uses them.
    QTemporaryDir m_dir;
    QString m_video, m_picture, m_sound;
    std::unique_ptr<WorkAreaFixture> m_fixture;
};

void TestTimelineMenus::initTestCase()
{
    QVERIFY(m_dir.isValid());
    samples::PulseServer::useNone(m_dir.path());
    m_video = m_dir.filePath("tone.mkv");
    // Has a picture and a sound stream, so one file can serve both the "v" and the "a" record of a
    // clip. It lasts 4 s.
    QVERIFY(samples::make(m_video, {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=4", "-f", "lavfi", "-i",
                                    "sine=f=440:d=4", "-c:v", "mjpeg", "-c:a", "pcm_s16le", "-shortest"}));
    // A single frame: the clip's length on the timeline is given by the test and not by the file.
    m_picture = m_dir.filePath("still.png");
    QVERIFY(samples::make(m_picture, {"-f", "lavfi", "-i", "color=c=red:s=64x48:d=0.04", "-frames:v", "1"}));
    m_sound = m_dir.filePath("tone.wav");
    QVERIFY(samples::make(m_sound, {"-f", "lavfi", "-i", "sine=f=440:d=4"}));
}

void TestTimelineMenus::init()
{
    m_fixture = std::make_unique<WorkAreaFixture>();
    QVERIFY(QTest::qWaitForWindowExposed(m_fixture->work.get()));
    // Without the layout step the timeline keeps its first size: give it room for a few tracks.
    m_fixture->work->timeline()->setGeometry(0, 300, 1200, 500);
    QVERIFY(menus());
}

// A check that fails leaves its menu open, so popups are closed while the work area they belong to
// still exists.
void TestTimelineMenus::cleanup()
{
    closePopups();
    m_fixture.reset();
}

// Builds the media description from the letters in records, wraps it in a clip, puts that on the
// track and registers its settings. The order matters: the settings and the timeline's duration
// are made for a clip that is already on a track.
QMediaBlockChunk *TestTimelineMenus::clip(QTrackItemChunk *track, int kind, int mediaType, const QString &records,
                                          qint64 start, qint64 length)
{
    registerMediaInfoType();
    QBaseMediaInfo info;
    info.mType = kind;
    // Kind 12 takes the still picture, kind 2 the sound file, and other kinds, such as 1 and 5,
    // the video.
    const QString source = kind == 12 ? m_picture : kind == 2 ? m_sound : m_video;
    if (records.contains('v')) {
        info.mHasVideo = true;
        QVideoSettingData v;
        v.source_path = source;
        v.width = v.height = 1.0;
        info.setVideoData(v);
    }
    if (records.contains('a')) {
        info.mHasAudio = true;
        QAudioSettingData a;
        a.source_path = source;
        info.setAudioData(a);
    }
    if (records.contains('t')) {
        QTextSettingData t;
        t.text = "words";
        info.setTextData(t);
    }
    // The length is passed for the place on the timeline and again for the source, so a new clip
    // runs at normal speed; the menu tests expect "Normal Speed" to be off for it.
    QMediaBlockChunk *clip = TimelineFixture::makeClip(info, mediaType, start, length, 0, length);
    // The clip's own flags repeat what the description says. Both are derived from the same
    // letters, so they cannot disagree.
    clip->setHasVideo(records.contains('v'));
    clip->setHasAudio(records.contains('a'));
    m_fixture->tracks()->addBlockChunk(track, clip);
    // The tests read and change a clip through mediaSettings(), which needs this entry.
    m_fixture->work->mediaDelegate()->addMediaSettings(clip);
    m_fixture->updateDuration();
    return clip;
}

// Gives a viewport point at the vertical middle of the track's row and at the x of the time, less
// the horizontal scroll. The row is looked up on each call, because adding a track or resizing a
// row moves it; a point taken earlier would then miss.
QPoint TestTimelineMenus::pointAt(QTrackItemChunk *track, qint64 time) const
{
    QGMTimeLineWgt *timeline = m_fixture->work->timeline();
    const QRect r = view()->visualRect(view()->model()->index(timeline->rowOfTrack(track), 0));
    const int x = timeline->timelineInfo()->timeToPos(time) - view()->horizontalBar()->value();
    return QPoint(x, r.center().y());
}

// Clicks the viewport and waits up to five seconds for a popup menu. On a timeout the result is
// null, which entries() turns into "none" and choose() reports as a failure.
QMenu *TestTimelineMenus::rightClick(const QPoint &point)
{
    // A menu still open from before would take the click, or be mistaken for the new one.
    closePopups();
    QTest::mouseClick(view()->viewport(), Qt::RightButton, {}, point);
    QTest::qWaitFor([] { return openPopup() != nullptr; }, 5000);
    return openPopup();
}

// Clicks the item with the mouse instead of triggering the action, so the menu must be open and
// the item enabled. If the command opens a modal dialog, this returns after the dialog is closed.
// A failed check here leaves this helper but not the calling test.
void TestTimelineMenus::choose(QMenu *menu, const QString &text)
{
    QVERIFY2(menu, "no menu opened");
    QAction *action = actionNamed(menu, text);
    QVERIFY2(action, qPrintable(text));
    QVERIFY2(action->isEnabled(), qPrintable(text));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

// Replaces the selection: everything is deselected, then the given clips get check state 2. The
// menus and commands depend on it, so the tests call this before opening a menu.
void TestTimelineMenus::select(const QList<QMediaBlockChunk *> &clips)
{
    view()->deselectAllBlocks();
    for (QMediaBlockChunk *c : clips)
        view()->setBlockChecked(c, 2);
}

// ---- clip menus ---------------------------------------------------------------------------------------------

void TestTimelineMenus::clipMenus_data()
{
    // The setup word selects a branch of clipMenus(); the expected text is in the notation of
    // entries().
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expected");
    // The part shared by the menus of a single clip. Paste is off because nothing has been copied
    // in a new work area.
    const QString edits = "Cut | Copy | Paste(off) | - | Delete | Ripple Delete | - | Split | "
                          "Trim Start to Playhead | Trim End to Playhead";
    // A new clip already runs at normal speed, so the item that would restore it is off.
    const QString speed = "Speed and Duration | Normal Speed(off) | Add Freeze Frame | Reverse";
    QTest::newRow("video with sound")
        << "video" << edits + " | Crop | - | Rotate 90 CW | Rotate 90 CCW | - | Detach Audio | Mute | - | " + speed
                          + " | - | Enable Timeline Snap[x]";
    QTest::newRow("image: no crop, no rotation, a duration")
        << "image" << edits + " | - | Duration | - | Enable Timeline Snap[x]";
    QTest::newRow("template: rotation and advanced edit, no crop, no sound items")
        << "template" << edits + " | - | Rotate 90 CW | Rotate 90 CCW | - | " + speed
                             + " | Advanced Edit | - | Enable Timeline Snap[x]";
    QTest::newRow("sound: mute without detach")
        << "sound" << edits + " | - | Mute | - | " + speed + " | - | Enable Timeline Snap[x]";
    QTest::newRow("muted, reversed and sped up")
        << "changed" << edits + " | Crop | - | Rotate 90 CW | Rotate 90 CCW | - | Detach Audio | Mute[x] | - | "
                                "Speed and Duration | Normal Speed | Add Freeze Frame | Reverse[x] | - | "
                                "Enable Timeline Snap[x]";
    QTest::newRow("play head on a freeze frame")
        << "frozen" << "Cut | Copy | Paste(off) | - | Delete | Ripple Delete | - | Split | "
                       "Trim Start to Playhead | Trim End to Playhead | Crop | - | Rotate 90 CW | "
                       "Rotate 90 CCW | - | Detach Audio | Mute | - | Speed and Duration | Normal Speed | "
                       "Add Freeze Frame(off) | Reverse | - | Enable Timeline Snap[x]";
    QTest::newRow("two clips, not grouped")
        << "two" << "Cut | Copy | Paste(off) | - | Delete | - | Split | - | Group | Ungroup(off) | - | "
                    "Enable Timeline Snap[x]";
    QTest::newRow("two clips of one group, snap off, clipboard filled")
        << "grouped" << "Cut | Copy | Paste | - | Delete | - | Split | - | Group(off) | Ungroup | - | "
                        "Enable Timeline Snap";
    // The lock is read from the track: what would change it is off until it is unlocked.
    QTest::newRow("clip of a locked track: the track menu")
        << "locked" << "Paste(off) | - | Insert Track> | Delete Track(off) | Remove All Empty Tracks | "
                       "Rename Track(off) | - | Select All Media on Track | Turn Track Off(off) | Unlock Track | - | "
                       "Next Media | "
                       "Previous Media | - | Minimize Track | Maximize Track | - | Enable Timeline Snap[x]";
}

// Builds the clip or pair of clips the row asks for, changes its settings, selects it and compares
// the menu opened over it. The point of the right click is the same in all rows; the clip, the
// selection, the track's lock and the play head make the difference.
void TestTimelineMenus::clipMenus()
{
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    QGMTimeLineWgt *timeline = m_fixture->work->timeline();
    QTrackItemChunk *t1 = track();
    // A second track lets the second clip of a pair cover the same time as the first without
    // touching it.
    QTrackItemChunk *t2 = track();
    QMediaBlockChunk *target = nullptr;
    QList<QMediaBlockChunk *> selection;
    if (setup == "image") {
        target = clip(t1, 12, TLMediaPhoto, "v", 0, 3 * kSecond);
    } else if (setup == "template") {
        target = clip(t1, 5, TLMediaTemplate | TLMediaVideo, "va", 0, 3 * kSecond);
    } else if (setup == "sound") {
        target = clip(t1, 2, TLMediaAudio, "a", 0, 3 * kSecond);
    } else {
        // The words "video", "changed", "frozen", "two", "grouped" and "locked" all start from
        // this plain clip with sound.
        target = clip(t1, 1, TLMediaVideo, "va", 0, 3 * kSecond);
    }
    selection << target;
    QBaseMediaSettings *settings = m_fixture->work->mediaDelegate()->mediaSettings(target);
    QVERIFY(settings);
    if (setup == "changed") {
        QVideoSettingData video;
        // The present setting is read first and written back with one field changed, so its other
        // values, such as the source path, are kept.
        QVERIFY(settings->videoSetting(video));
        video.bReverse = true;
        settings->setVideoSetting(video);
        QAudioSettingData audio;
        QVERIFY(settings->audioSetting(audio));
        audio.bMute = true;
        settings->setAudioSetting(audio);
        // A segment is a pair of source length and length on the timeline. Three seconds of source
        // in 1.5 s is twice the speed, which turns "Normal Speed" on.
        target->speedRateController()->setSpeedList({{3 * kSecond, 3 * kSecond / 2}});
    } else if (setup == "frozen") {
        // A segment with no source length is a freeze: 1 s frozen, then 2 s at normal speed, which
        // fills the clip's 3 s. The play head at 0.5 s stands on the freeze, so "Add Freeze Frame"
        // must be off.
        target->speedRateController()->setSpeedList({{0, kSecond}, {2 * kSecond, 2 * kSecond}});
        timeline->playControl()->setCurrentTime(kSecond / 2, true);
    } else if (setup == "two" || setup == "grouped") {
        selection << clip(t2, 1, TLMediaVideo, "va", 0, 3 * kSecond);
        if (setup == "grouped") {
            // Grouping and copying act on the selection, so it has to be made before them and not
            // just before the right click. The copy is what turns Paste on.
            select(selection);
            QVERIFY(timeline->blockGroupManager()->groupSelected());
            view()->copySelectedBlocks();
            view()->setTimelineSnap(false);
        }
    } else if (setup == "locked") {
        timeline->setRowTrackLocked(timeline->rowOfTrack(t1), true);
    }
    select(selection);
    // In the other rows the play head stands at 1 s, inside the clip; moving it for "frozen" would
    // take it off the freeze at 0.5 s.
    if (setup != "frozen")
        timeline->playControl()->setCurrentTime(kSecond, true);
    // Two seconds lies inside the 3 s clip and away from the play head at 1 s.
    QMenu *menu = rightClick(pointAt(t1, 2 * kSecond));
    QCOMPARE(entries(menu), expected);
}

// ---- track menus --------------------------------------------------------------------------------------------

void TestTimelineMenus::trackMenus_data()
{
    // The place word selects where the click goes and what is done to the track beforehand; the
    // expected text is in the notation of entries().
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("expected");
    QTest::newRow("below the last track")
        << "below" << "Paste(off) | - | Add Track | Delete Track(off) | Remove All Empty Tracks | Rename Track(off) | - | "
                      "Select All Media on Track(off) | Turn Track Off(off) | Lock Track(off) | - | Next Media | "
                      "Previous Media(off) | - | Enable Timeline Snap[x]";
    QTest::newRow("empty space of a track, row at its minimum height")
        << "minimum" << "Paste(off) | - | Insert Track> | Delete Track | Remove All Empty Tracks | Rename Track | - | "
                        "Select All Media on Track | Turn Track Off | Lock Track | - | Next Media | "
                        "Previous Media(off) | - | Maximize Track | - | Enable Timeline Snap[x]";
    QTest::newRow("a hidden track at its maximum height")
        << "maximum" << "Paste(off) | - | Insert Track> | Delete Track | Remove All Empty Tracks | Rename Track | - | "
                        "Select All Media on Track | Turn Track On | Lock Track | - | Next Media | "
                        "Previous Media(off) | - | Minimize Track | - | Enable Timeline Snap[x]";
    QTest::newRow("the only track, play head after the clips")
        << "only" << "Paste(off) | - | Insert Track> | Delete Track(off) | Remove All Empty Tracks | Rename Track | "
                     "- | Select All Media on Track | Turn Track Off | Lock Track | - | Next Media(off) | "
                     "Previous Media | - | Minimize Track | Maximize Track | - | Enable Timeline Snap[x]";
}

void TestTimelineMenus::trackMenus()
{
    QFETCH(QString, place);
    QFETCH(QString, expected);
    QGMTimeLineWgt *timeline = m_fixture->work->timeline();
    QTrackHeaderView *header = timeline->trackHeaderView();
    // The timeline's own first track, the only one until another is added.
    QTrackItemChunk *t1 = m_fixture->tracks()->trackAt(1);
    // The list of tracks also holds the empty placeholder, which would give another menu, so the
    // track is checked first.
    QVERIFY(t1 && !t1->isEmptyTrack());
    clip(t1, 1, TLMediaVideo, "va", 0, 2 * kSecond);
    // In the "only" row no second track is added, and that is why "Delete Track" is off there.
    QTrackItemChunk *t2 = place == "only" ? nullptr : track();
    if (t2)
        clip(t2, 1, TLMediaVideo, "va", 0, 2 * kSecond);
    // From time 0 there is a next clip start or end but nothing earlier, so "Previous Media" is
    // off. The "only" row moves the play head to 3 s, past the 2 s clip, and the two items swap.
    timeline->playControl()->setCurrentTime(0, true);
    // The clip ends at 2 s, so 3 s is empty space on the same track.
    QPoint point = pointAt(t1, 3 * kSecond);
    if (place == "below") {
        const QRect last = view()->visualRect(view()->model()->index(view()->model()->rowCount() - 1, 0));
        point = QPoint(300, last.bottom() + 20);
        // The point is 20 pixels below the last row; outside the viewport the click would not test
        // the space beneath the tracks.
        QVERIFY(point.y() < view()->viewport()->height());
    } else if (place == "minimum") {
        // At its smallest height the row cannot shrink further, so the menu offers "Maximize
        // Track" alone. The resize moves the middle of the row, so the point has to be worked out
        // again.
        timeline->resizeHeaderSection(timeline->rowOfTrack(t1), header->minSectionSize());
        point = pointAt(t1, 3 * kSecond);
    } else if (place == "maximum") {
        // The opposite case: at the largest height just "Minimize Track" is left, and the hidden
        // track turns "Turn Track Off" into "Turn Track On".
        timeline->resizeHeaderSection(timeline->rowOfTrack(t1), header->maxSectionSize());
        timeline->setRowTrackVisible(timeline->rowOfTrack(t1), false);
        point = pointAt(t1, 3 * kSecond);
    } else if (place == "only") {
        timeline->playControl()->setCurrentTime(3 * kSecond, true);
    }
    QMenu *menu = rightClick(point);
    QCOMPARE(entries(menu), expected);
}

// ---- commands -----------------------------------------------------------------------------------------------

// A right click on a track header opens the track menu of its row, whatever clip lies under the mirrored point.
void TestTimelineMenus::headerMenu()
{
    QGMTimeLineWgt *timeline = m_fixture->work->timeline();
    QTrackItemChunk *t1 = track();
    // The clip starts at 0 and is long, so it lies under the point the header click is mirrored
    // to. The track menu must open even so.
    clip(t1, 1, TLMediaVideo, "va", 0, 20 * kSecond);
    // The y of the row in the view serves both for the click on the header and for the menu point
    // expected below.
    const int y = pointAt(t1, 0).y();
    QTrackHeaderView *header = timeline->trackHeaderView();
    // A real right click, sent through the window: that is where Qt turns it into a menu request.
    closePopups();
    // The header's viewport point is mapped to its top-level window, because the event is sent to
    // that window's handle and needs window coordinates.
    QTest::mouseClick(header->window()->windowHandle(), Qt::RightButton, {},
                      header->viewport()->mapTo(header->window(), QPoint(10, y)));
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = openPopup()) != nullptr);
    // Compared as an object, so that a clip menu with similar items cannot pass.
    QCOMPARE(menu, static_cast<QMenu *>(menus()->trackContextMenu()));
    QVERIFY(entries(menu).startsWith("Paste(off) | - | Insert Track> | Delete Track |"));
    QCOMPARE(menus()->menuPoint(), QPoint(header->width(), y));
    // Its commands act on that row.
    choose(menu, "Lock Track");
    // The lock lands on t1, which shows that the command used the row of the click.
    QTRY_VERIFY(t1->isLockedKey());
}

// The answer is what would be clicked if a question came; asked says whether one may come, and
// deleted whether the track must be gone.
void TestTimelineMenus::deleteTrack_data()
{
    QTest::addColumn<bool>("withClip");
    QTest::addColumn<bool>("main");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("items, No keeps it") << true << false << "No" << true << false;
    QTest::newRow("items, Yes deletes it") << true << false << "Yes" << true << true;
    // "No" is given on purpose: the track goes all the same, because an empty one is deleted
    // without asking.
    QTest::newRow("empty: no question") << false << false << "No" << false << true;
    // The timeline never deletes its main track: the item is off, and the command asks nothing.
    QTest::newRow("main track with items") << true << true << "Yes" << false << false;
}

void TestTimelineMenus::deleteTrack()
{
    QFETCH(bool, withClip);
    QFETCH(bool, main);
    QFETCH(QString, answer);
    QFETCH(bool, asked);
    QFETCH(bool, deleted);
    QGMTimeLineWgt *timeline = m_fixture->work->timeline();
    // A second track with a clip of its own, which has to survive in every row. It also keeps the
    // target from being the only track, which could not be deleted.
    QTrackItemChunk *keep = track();
    clip(keep, 1, TLMediaVideo, "va", 0, 2 * kSecond);
    QTrackItemChunk *target = track();
    if (withClip)
        clip(target, 1, TLMediaVideo, "va", 0, 2 * kSecond);
    target->setMainTrack(main);
    const int before = timeline->trackCount();
    // With a clip from 0 to 2 s the click goes to 4 s to reach the track menu; without one, 1 s is
    // empty space already.
    QMenu *menu = rightClick(pointAt(target, withClip ? 4 * kSecond : kSecond));
    ModalAnswer modal{answer};
    // Armed before the command, because choose() does not return until the question is answered.
    modal.arm();
    if (main) {
        QVERIFY(entries(menu).contains(QStringLiteral("Delete Track(off)")));
        closePopups();
        // Reached all the same (a menu built before the flag was set): still no question.
        m_fixture->work->timelineMenu()->actDelectThisTrack();
        // Gives a question time to show up: the poll runs every 20 ms, so a box would be noticed
        // and set modal.shown.
        QTest::qWait(300);
    } else {
        choose(menu, "Delete Track");
    }
    // The count falls by exactly one or stays the same; the row checks below tell which track has
    // gone.
    QTRY_COMPARE_WITH_TIMEOUT(timeline->trackCount(), deleted ? before - 1 : before, 5000);
    QCOMPARE(modal.shown, asked);
    if (asked)
        QCOMPARE(modal.seen.simplified(), QStringLiteral("Deleting this track will also remove its contents. Continue?"));
    // rowOfTrack() gives a negative number for a track that is no longer on the timeline.
    QCOMPARE(timeline->rowOfTrack(keep) >= 0, true);
    QCOMPARE(timeline->rowOfTrack(target) >= 0, !deleted);
}

// The two ends of the preset range and one value between them.
void TestTimelineMenus::speedPresets_data()
{
    QTest::addColumn<QString>("submenu");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<double>("rate");
    QTest::newRow("slowest") << "Slow" << "0.01x" << 0.01;
    QTest::newRow("fastest") << "Fast" << "100x" << 100.0;
    QTest::newRow("quarter") << "Slow" << "0.25x" << 0.25;
}

void TestTimelineMenus::speedPresets()
{
    QFETCH(QString, submenu);
    QFETCH(QString, preset);
    QFETCH(double, rate);
    QTrackItemChunk *t1 = track();
    // Nothing follows the clip, so it has room to grow: at 0.01x its 4 s become 400 s.
    QMediaBlockChunk *target = clip(t1, 1, TLMediaVideo, "va", 0, 4 * kSecond);
    select({target});
    QWidget *anchor = m_fixture->work.get();
    // The same presets as a menu of their own, asked for directly and opened at a widget instead
    // of by a right click on the timeline.
    QMenu *speed = menus()->speedMenuFor(target, anchor);
    QVERIFY(speed);
    QCOMPARE(entries(speed), QStringLiteral("Speed Custom | - | Slow> | Fast> | Normal | - | Add Freeze Frame"));
    speed->popup(anchor->mapToGlobal(QPoint(40, 40)));
    QTRY_VERIFY(speed->isVisible());
    QAction *open = actionNamed(speed, submenu);
    QVERIFY(open);
    // The pointer goes to the item first and then clicks it, as a user would, to open the submenu.
    QTest::mouseMove(speed, speed->actionGeometry(open).center());
    QTest::mouseClick(speed, Qt::LeftButton, {}, speed->actionGeometry(open).center());
    QTRY_VERIFY(open->menu()->isVisible());
    QCOMPARE(entries(open->menu()), submenu == "Slow" ? QStringLiteral("0.5x | 0.25x | 0.1x | 0.05x | 0.01x")
                                                      : QStringLiteral("2x | 4x | 8x | 20x | 50x | 100x"));
    choose(open->menu(), preset);
    QList<QTLSpeedSegment> segments;
    // A clip at normal speed has one segment with two equal lengths. Waiting for unequal ones
    // shows that the preset has arrived before the rate is worked out.
    QTRY_VERIFY([&] {
        segments.clear();
        target->speedRateController()->speedList(segments);
        return segments.size() == 1 && segments.first().second != segments.first().first;
    }());
    QCOMPARE(segments.size(), 1);
    // Source length over timeline length: at 0.25x, 4 s of source take 16 s, and 4 / 16 = 0.25.
    const double applied = double(segments.first().first) / double(segments.first().second);
    // The error is taken relative to the rate, so 0.01x is held to the same one per cent as 100x.
    QVERIFY2(qAbs(applied - rate) / rate < 0.01, qPrintable(QString::number(applied)));

    // "Normal" from the same menu goes back to one segment at normal speed.
    speed = menus()->speedMenuFor(target, anchor);
    // The clip now has another speed, so the menu is requested again and not reused.
    speed->popup(anchor->mapToGlobal(QPoint(40, 40)));
    QTRY_VERIFY(speed->isVisible());
    choose(speed, "Normal");
    segments.clear();
    target->speedRateController()->speedList(segments);
    QCOMPARE(segments.size(), 1);
    // Equal lengths in the single segment mean a speed of 1.
    QCOMPARE(segments.first().first, segments.first().second);
}

void TestTimelineMenus::speedLimitedByTheNextClip_data()
{
    QTest::addColumn<qint64>("nextStart");
    // The duration the clip must end up with. At 0.5x the 4 s clip would need 8 s; with the next
    // clip at 4.55 s it gets 4.55 s, and 4 / 4.55 = 0.879 is shown as 0.88x.
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QString>("message");
    // A 4 s clip at 0 asked for 0.5x; the next clip (if any) starts at nextStart.
    QTest::newRow("0.55 s free: as slow as the room allows")
        << 4 * kSecond + 550000 << 4 * kSecond + 550000
        << "The clip after it leaves room for 4.55 s of this clip only: the speed was set to 0.88x instead of 0.5x.";
    // With no gap the clip cannot grow at all, so it keeps its 4 s and the message says so.
    QTest::newRow("directly followed: nothing changes")
        << 4 * kSecond << 4 * kSecond
        << "The speed of the clip was not changed to 0.5x: the clip after it leaves no room for a longer clip.";
    // The next clip starts at 20 s, well beyond the 8 s needed, so the full 0.5x applies and no
    // box may appear.
    QTest::newRow("room enough: no message") << 20 * kSecond << 8 * kSecond << QString();
}

void TestTimelineMenus::speedLimitedByTheNextClip()
{
    QFETCH(qint64, nextStart);
    QFETCH(qint64, length);
    QFETCH(QString, message);
    QTrackItemChunk *t1 = track();
    QMediaBlockChunk *target = clip(t1, 1, TLMediaVideo, "va", 0, 4 * kSecond);
    // Shares the track with the target, since that is what limits its growth.
    QMediaBlockChunk *next = clip(t1, 1, TLMediaVideo, "va", nextStart, 2 * kSecond);
    select({target});
    QWidget *anchor = m_fixture->work.get();
    QMenu *speed = menus()->speedMenuFor(target, anchor);
    speed->popup(anchor->mapToGlobal(QPoint(40, 40)));
    QTRY_VERIFY(speed->isVisible());
    QAction *slow = actionNamed(speed, "Slow");
    QTest::mouseClick(speed, Qt::LeftButton, {}, speed->actionGeometry(slow).center());
    QTRY_VERIFY(slow->menu()->isVisible());
    // Used in the row without a message too: there the box must stay away, and modal.shown remains
    // false.
    ModalAnswer modal{"OK"};
    modal.arm();
    choose(slow->menu(), "0.5x");
    // The box, if any, is answered inside the click.
    QCOMPARE(modal.shown, !message.isEmpty());
    QCOMPARE(modal.seen.simplified(), message);
    QCOMPARE(target->duration(), length);
    // The following clip must not be pushed along to make room.
    QCOMPARE(next->startTime(), nextStart);
    QList<QTLSpeedSegment> segments;
    target->speedRateController()->speedList(segments);
    QCOMPARE(segments.size(), 1);
    const double applied = double(segments.first().first) / double(segments.first().second);
    // The expected rate follows from the length: 0.5 for 8 s, 1 for 4 s and about 0.879 for 4.55
    // s.
    const double expected = double(4 * kSecond) / double(length);
    QVERIFY2(qAbs(applied - expected) < 0.001, qPrintable(QString::number(applied)));
}

void TestTimelineMenus::clipCommands_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("expected");
    // Clips of the first track in ms, then the clip count of the timeline; before: "0-2000 2000-4000 / 2".
    QTest::newRow("split") << "Split" << "0-1000 1000-2000 2000-4000 / 3";
    // The part before the play head is cut away, and the rest stays in place: the clip begins at
    // 1000 and a gap is left in front of it.
    QTest::newRow("trim start") << "Trim Start to Playhead" << "1000-2000 2000-4000 / 2";
    QTest::newRow("trim end") << "Trim End to Playhead" << "0-1000 2000-4000 / 2";
    QTest::newRow("delete") << "Delete" << "2000-4000 / 1";
    // Unlike "Delete", which leaves a gap, the second clip moves up by 2 s and takes the place of
    // the first.
    QTest::newRow("ripple delete") << "Ripple Delete" << "0-2000 / 1";
    QTest::newRow("cut") << "Cut" << "2000-4000 / 1";
    // The first track looks the same as before; the new sound clip lies on another track and shows
    // in the total count alone.
    QTest::newRow("detach audio: a sound clip of its own") << "Detach Audio" << "0-2000 2000-4000 / 3";
}

void TestTimelineMenus::clipCommands()
{
    QFETCH(QString, item);
    QFETCH(QString, expected);
    QTrackItemChunk *t1 = track();
    QMediaBlockChunk *first = clip(t1, 1, TLMediaVideo, "va", 0, 2 * kSecond);
    clip(t1, 1, TLMediaVideo, "va", 2 * kSecond, 2 * kSecond);
    select({first});
    // Split and the two trims work at the play head, 1 s, which is the middle of the first clip.
    // The right click at 0.5 s just picks that clip, so a command that used the click point would
    // give other numbers.
    m_fixture->work->timeline()->playControl()->setCurrentTime(kSecond, true);
    // Writes the first track's clips as start and end in milliseconds (times are in microseconds,
    // hence / 1000), then the clip count of the whole timeline.
    auto dump = [&] {
        QStringList clips;
        std::vector<QBaseTrackChunk *> items;
        t1->collectChunks(items, true);
        for (QBaseTrackChunk *c : items)
            clips << QStringLiteral("%1-%2").arg(c->startTime() / 1000).arg((c->startTime() + c->duration()) / 1000);
        return clips.join(' ') + QStringLiteral(" / %1").arg(m_fixture->tracks()->totalBlockCount());
    };
    // Makes sure the starting point is right, so that a wrong result below can be blamed on the
    // command.
    QCOMPARE(dump(), QStringLiteral("0-2000 2000-4000 / 2"));
    choose(rightClick(pointAt(t1, kSecond / 2)), item);
    QTRY_COMPARE(dump(), expected);
}

void TestTimelineMenus::speedAndDuration_data()
{
    QTest::addColumn<bool>("frozenStart");
    QTest::addColumn<qint64>("answer");
    QTest::addColumn<qint64>("base");
    // The base duration divided by the answer: a base of 4 s asked to last 1 s gives 4, and 2 s
    // asked to last 4 s gives 0.5. An answer of 0 cannot be divided by and must end at the slowest
    // rate, 0.01.
    QTest::addColumn<double>("rate");
    // A 2 s clip; frozen: 1 s of freeze, then its whole 2 s source in 1 s (twice the speed).
    QTest::newRow("starts frozen: the next segment's speed") << true << kSecond << 4 * kSecond << 4.0;
    QTest::newRow("normal speed, twice as long") << false << 4 * kSecond << 2 * kSecond << 0.5;
    QTest::newRow("duration 0: the slowest rate") << false << qint64(0) << 2 * kSecond << 0.01;
    // The rate of 0.0 is a filler: the Cancel case returns before it is used.
    QTest::newRow("Cancel keeps the clip") << true << qint64(-1) << 4 * kSecond << 0.0;
}

void TestTimelineMenus::speedAndDuration()
{
    QFETCH(bool, frozenStart);
    QFETCH(qint64, answer);
    QFETCH(qint64, base);
    QFETCH(double, rate);
    QTrackItemChunk *t1 = track();
    QMediaBlockChunk *target = clip(t1, 1, TLMediaVideo, "va", 0, 2 * kSecond);
    // One second of freeze, then 2 s of source in 1 s. The dialog must take the speed of the
    // second segment, 2x, so the 2 s clip has a base of 4 s.
    if (frozenStart)
        target->speedRateController()->setSpeedList({{0, kSecond}, {2 * kSecond, kSecond}});
    // Kept for the Cancel row, which has to find the very same segments afterwards.
    QList<QTLSpeedSegment> before;
    target->speedRateController()->speedList(before);
    select({target});
    // 1.5 s lies inside the 2 s clip and, in the frozen rows, behind the freeze.
    QMenu *menu = rightClick(pointAt(t1, kSecond + kSecond / 2));
    DialogAnswer<QSpeedEditDlg> dialog{answer};
    dialog.arm();
    choose(menu, "Speed and Duration");
    QTRY_VERIFY(dialog.shown);
    QCOMPARE(dialog.shownBase, base);
    QCOMPARE(dialog.shownDuration, 2 * kSecond);
    QList<QTLSpeedSegment> after;
    target->speedRateController()->speedList(after);
    // Returns here also because the check below divides by the rate, which is 0 in this row.
    if (answer < 0) {
        QCOMPARE(after, before);
        return;
    }
    int played = 0;
    // A freeze has no source length and so no speed to compare. The segments that do play must
    // have the new rate.
    for (const QTLSpeedSegment &segment : after) {
        if (segment.first == 0)
            continue;
        ++played;
        const double applied = double(segment.first) / double(segment.second);
        QVERIFY2(qAbs(applied - rate) / rate < 0.01, qPrintable(QString::number(applied)));
    }
    // Without this, a list of nothing but freezes would pass unchecked.
    QVERIFY(played > 0);
}

// A picture has no speed, so its menu offers a plain duration, and the answer becomes the clip's
// length directly: 3 s to 5 s.
void TestTimelineMenus::stillDuration()
{
    QTrackItemChunk *t1 = track();
    QMediaBlockChunk *still = clip(t1, 12, TLMediaPhoto, "v", 0, 3 * kSecond);
    select({still});
    QMenu *menu = rightClick(pointAt(t1, kSecond));
    DialogAnswer<QDurationEditDlg> dialog{5 * kSecond};
    dialog.arm();
    choose(menu, "Duration");
    QTRY_VERIFY(dialog.shown);
    QCOMPARE(dialog.shownDuration, 3 * kSecond);
    QTRY_COMPARE(still->duration(), 5 * kSecond);
}

void TestTimelineMenus::rotation()
{
    // With the attribute panel, which shows the angle of the clip it edits.
    m_fixture = std::make_unique<WorkAreaFixture>(true);
    // The work area from init() has just been replaced, so the new window has to be waited for in
    // turn.
    QVERIFY(QTest::qWaitForWindowExposed(m_fixture->work.get()));
    QTrackItemChunk *t1 = track();
    QMediaBlockChunk *target = clip(t1, 1, TLMediaVideo, "va", 0, 3 * kSecond);
    select({target});
    QBaseMediaSettings *settings = m_fixture->work->mediaDelegate()->mediaSettings(target);
    QVERIFY(settings);
    QMediaSettingsSubject *subject = m_fixture->work->settingsSubject();
    QVERIFY(subject);
    // The panel follows the subject's current clip, so without this its rotation control would not
    // show the target's angle.
    subject->setCurrentBlock(target);
    QAttributeEditor *editor = m_fixture->work->attributeEditor();
    QVERIFY(editor);
    QAttributeTransform *transform = editor->findChild<QAttributeTransform *>();
    QVERIFY(transform);
    // The canvas and the panel hear of every turn as a rotation.
    struct Counter : QMediaSettingObserver
    {
        int turns = 0;
        void rotateChanged() override { ++turns; }
    } canvas;
    // From here on the subject holds a pointer to a local variable, so the observer has to be
    // detached before the test ends.
    subject->attach(&canvas);
    canvas.setSubject(subject);
    // Reads the setting anew on each call and so sees what the last command has stored.
    auto angle = [&] {
        QVideoSettingData video;
        settings->videoSetting(video);
        return video.angle;
    };
    // Returns how many rotation notices one menu choice sent. The count is taken after the menu
    // has opened, so notices from the right click and selection are left out. One is expected:
    // none would leave the panel out of date, two would mean repeated work.
    auto turn = [&](const QString &item) {
        QMenu *menu = rightClick(pointAt(t1, kSecond));
        const int before = canvas.turns;
        choose(menu, item);
        return canvas.turns - before;
    };
    QCOMPARE(angle(), 0);
    QCOMPARE(turn("Rotate 90 CCW"), 1);
    // A quarter turn back from 0 is stored as 270 and not as -90; the turn forward then reaches
    // 360, which is stored as 0.
    QCOMPARE(angle(), 270);
    QCOMPARE(transform->rotateControl()->value(), 270);
    QCOMPARE(turn("Rotate 90 CW"), 1);
    QCOMPARE(angle(), 0);
    QCOMPARE(transform->rotateControl()->value(), 0);
    QCOMPARE(turn("Rotate 90 CW"), 1);
    QCOMPARE(angle(), 90);
    QCOMPARE(transform->rotateControl()->value(), 90);
    // Nothing for several clips.
    QMediaBlockChunk *other = clip(track(), 1, TLMediaVideo, "va", 0, 3 * kSecond);
    select({target, other});
    const int before = canvas.turns;
    // The menu for two clips has no rotation items, so the command is called directly. It must
    // leave the angle at 90 and send no notice.
    menus()->actRotate90CW();
    QCOMPARE(angle(), 90);
    QCOMPARE(canvas.turns, before);
    // The work area and its subject outlive the local observer, so it has to be taken off here.
    subject->detach(&canvas);
}

void TestTimelineMenus::mute()
{
    QTrackItemChunk *t1 = track();
    QMediaBlockChunk *target = clip(t1, 1, TLMediaVideo, "va", 0, 3 * kSecond);
    select({target});
    QBaseMediaSettings *settings = m_fixture->work->mediaDelegate()->mediaSettings(target);
    // Reads the stored setting each time, so the same check serves after the command and after
    // undo.
    auto muted = [&] {
        QAudioSettingData audio;
        settings->audioSetting(audio);
        return audio.bMute;
    };
    QUndoStack *stack = m_fixture->work->timeline()->undoManager()->undoStack();
    QVERIFY(stack);
    // Placing the clip may have left steps on the stack, so the test counts from here.
    const int steps = stack->count();
    choose(rightClick(pointAt(t1, kSecond)), "Mute");
    QTRY_VERIFY(muted());
    // Exactly one new step, so that a single undo takes back the whole command.
    QCOMPARE(stack->count(), steps + 1);
    // The menu is built from the clip's present state: opened again, it must show the check mark.
    QCOMPARE(entries(rightClick(pointAt(t1, kSecond))).contains("Mute[x]"), true);
    closePopups();
    stack->undo();
    QVERIFY(!muted());
}

// Changes a shortcut by its command number and checks three things: the action takes the new key,
// numbers of other owners leave these menus alone, and the keys work from the keyboard.
void TestTimelineMenus::userShortcut()
{
    QAction *ripple = menus()->action("RippleDelete");
    QAction *copy = menus()->action("Copy");
    QVERIFY(ripple && copy);
    QCOMPARE(ripple->shortcut(), QKeySequence(Qt::SHIFT + Qt::Key_Delete));
    // Kept to prove that Copy does not change when the numbers of undo and redo are given a key.
    const QKeySequence copyBefore = copy->shortcut();
    // Number 13 is the ripple delete command, as the check of its shortcut below shows.
    menus()->setKeybordShortcut(13, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    // Undo and redo (7, 8) belong to the tool bar and the menu bar.
    menus()->setKeybordShortcut(7, Qt::Key_C, Qt::ControlModifier);
    menus()->setKeybordShortcut(8, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(ripple->shortcut(), QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_R));
    QCOMPARE(copy->shortcut(), copyBefore);

    // The clip menu shows the user's key beside the item.
    QTrackItemChunk *t1 = track();
    QMediaBlockChunk *target = clip(t1, 1, TLMediaVideo, "va", 0, 2 * kSecond);
    select({target});
    QMenu *menu = rightClick(pointAt(t1, kSecond));
    QVERIFY(menu);
    // The item in the opened menu has to carry the new key, and not just the action looked up by
    // name.
    QCOMPARE(actionNamed(menu, "Ripple Delete")->shortcut(), QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_R));
    closePopups();

    // The rotation, detach and mute keys work while the timeline's window has the focus.
    QWidget *window = m_fixture->work->window();
    // Shortcuts are delivered to the active window, so the key presses below would be lost without
    // this wait. The view also needs the focus.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    view()->setFocus();
    QBaseMediaSettings *settings = m_fixture->work->mediaDelegate()->mediaSettings(target);
    auto angle = [&] {
        QVideoSettingData video;
        settings->videoSetting(video);
        return video.angle;
    };
    // Sent to the native window, so the key takes the usual path through Qt's shortcut handling.
    // It is the turn to the left, from 0 to 270.
    QTest::keyClick(window->windowHandle(), Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier);
    QTRY_COMPARE(angle(), 270);
    QTest::keyClick(window->windowHandle(), Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    QAudioSettingData audio;
    // The setting is read first and the flag tested after it; && keeps this order on each retry.
    QTRY_VERIFY(settings->audioSetting(audio) && audio.bMute);
}

// Right-clicks open real popup windows: the test runs on its own Xvfb with a window manager.
int main(int argc, char **argv)
{
    // Created before the application and so destroyed after it: the display must be there when Qt
    // connects and until Qt has let go of it.
    XSession x;
    if (!x.start()) {
        qWarning("cannot start Xvfb, openbox and trayer");
        // Without a display no menu can be tested, so the run counts as failed and not as passed.
        return 1;
    }
    // Has to be set before the QApplication is constructed, since that is when Qt chooses its
    // platform plugin.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestTimelineMenus test;
    // Written out in place of QTEST_MAIN, which would create the application before the X session
    // could be started.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_timeline_menus.moc"
