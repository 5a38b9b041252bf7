/*
 * Builds the timeline's context menus and fills them anew for each request, and builds the speed
 * menu when it is first asked for. A request stores the clicked point in m_menuPoint, picks the
 * track or the clip menu, and enables its entries from the selection, the clip's settings and the
 * playhead. A triggered action then runs a slot here, which passes the command to the menu
 * manager, calls the track view or one of its filters, or emits a signal. Slots that need a place
 * look it up again from m_menuPoint, while the audio, rotation and whole-clip speed slots work on
 * the single selected clip.
 */
#include "workarea/QTimelineMenuMgr.h"

#include "editor/common/EditorSkins.h"
#include "engine/records/QBaseMediaInfo.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/QMediaObservers.h"
#include "engine/QTrackMediaDelegate.h"
#include "online/QGAInfoDelegate.h"
#include "timeline/edit/QTLAudioEventFilter.h"
#include "timeline/edit/QTLSpeedRateEventFilter.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLBlockGroupManager.h"
#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTrackHeaderView.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMMenu.h"
#include "widgets/QGMMessageBox.h"
#include "workarea/QDurationEditDlg.h"
#include "workarea/QMainWorkWgt.h"
#include "workarea/QSpeedEditDlg.h"


#include <QAction>
#include <QKeySequence>

#include <algorithm>
#include <cmath>

namespace {

// Kinds of the clip's media description that change which items a clip offers.
constexpr int kTemplateKind = 5;
constexpr int kImageKind = 12;
constexpr int kToolKind = 13;
constexpr int kCombinedTextKind = 15;

// Bounds for a rate, meaning source time divided by played time; they equal the slowest and the
// fastest preset in the speed menu.
constexpr double kSlowestRate = 0.01;
constexpr double kFastestRate = 100.0;

int mediaKind(const QTLMediaChunk *clip)
{
    // A missing clip, or one whose data is not a QBaseMediaInfo, gives 0. That equals none of the
    // kinds above, so such a clip is handled like ordinary media.
    const QVariant value = clip ? clip->variantData() : QVariant();
    return value.canConvert<QBaseMediaInfo>() ? value.value<QBaseMediaInfo>().mType : 0;
}

// Still items (pictures, texts) have neither a picture stream nor sound.
bool isTimedMedia(const QTLMediaChunk *clip) { return clip && (clip->mediaType() & (TLMediaVideo | TLMediaAudio)); }

// The clip's speed controller when its speed may be changed, else null.
QTLSpeedRateController *speedOf(QMediaBlockChunk *clip)
{
    // Null stands for no clip, no controller, a still item or a clip whose speed is switched off,
    // so callers get by with this one test.
    QTLSpeedRateController *speed = clip ? clip->speedRateController() : nullptr;
    return speed && isTimedMedia(clip) && speed->isSpeedEnabled() ? speed : nullptr;
}

// The rate as the menus write it: "0.5", "0.92", "2".
QString rateText(double rate)
{
    // "2.00" loses its two zeros and then the point, giving "2". The loop ends once the point is
    // gone, so "100.00" becomes "100" and keeps the zeros that count.
    QString text = QString::number(rate, 'f', 2);
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text;
}

// Unlike rateText this keeps both decimals: 1500000 gives "1.50".
QString secondsText(qint64 microseconds) { return QString::number(double(microseconds) / 1000000.0, 'f', 2); }

} // namespace

QTimelineMenuMgr::QTimelineMenuMgr(QGMTimeLineWgt *timeline, QObject *parent)
    : QTLMenuManagerDelegate(parent), m_timeline(timeline)
{
    // The menus are built first because the shortcuts below are set on actions that these two
    // calls create. The speed menu is left until speedMenuFor asks for it.
    buildTrackMenu();
    buildClipMenu();

    m_transitionMenu = new QGMMenu;
    initMenuStyle(m_transitionMenu);
    m_actionDeleteTransition = makeAction("DeleteTransition");
    m_transitionMenu->addAction(m_actionDeleteTransition);
    connect(m_actionDeleteTransition, &QAction::triggered, this, &QTimelineMenuMgr::deleteTransMedia);

    // Starting values. setKeybordShortcut can replace the keys from Cut to Ungroup; the rotate,
    // detach and mute keys have no id there.
    m_actionCut->setShortcut(QKeySequence::Cut);
    m_actionCopy->setShortcut(QKeySequence::Copy);
    m_actionPaste->setShortcut(QKeySequence::Paste);
    m_actionDelete->setShortcut(QKeySequence::Delete);
    m_actionRippleDelete->setShortcut(QKeySequence(Qt::SHIFT + Qt::Key_Delete));
    m_actionSplit->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_B));
    m_actionGroup->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_G));
    m_actionUngroup->setShortcut(QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_G));
    m_actionRotateCW->setShortcut(QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_Right));
    m_actionRotateCCW->setShortcut(QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_Left));
    m_actionDetachAudio->setShortcut(QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_D));
    m_actionMute->setShortcut(QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_M));
    if (m_timeline) {
        // These four have no other home: the timeline carries them so that their keys work while it has
        // the focus.
        m_timeline->addAction(m_actionRotateCW);
        m_timeline->addAction(m_actionRotateCCW);
        m_timeline->addAction(m_actionDetachAudio);
        m_timeline->addAction(m_actionMute);
        if (QTLMenuManager *manager = m_timeline->menuManager()) {
            // Both signals name a clip and the start of one of its speed segments. The slots ask
            // for a new length in a dialog and hand it to the speed filter.
            connect(manager, &QTLMenuManager::emitSpeedCustom, this, &QTimelineMenuMgr::speedCustomChange);
            connect(manager, &QTLMenuManager::emitFrameDuration, this, &QTimelineMenuMgr::frameDurationChange);
        }
    }
    // Comes last because it sets a text on the actions made above. They are created without one,
    // so a new action needs its line in retranslate.
    retranslate();
}

QTimelineMenuMgr::~QTimelineMenuMgr()
{
    // The track and clip menus belong to the track view; the menus without a parent are ours.
    delete m_transitionMenu;
    // A speed menu that was given a parent is deleted by that parent. The pointer is tested first
    // because the menu may not have been asked for.
    if (m_speedMenu && !m_speedMenu->parent())
        delete m_speedMenu;
}

QAction *QTimelineMenuMgr::makeAction(const char *name, bool checkable)
{
    // The manager owns the action, which keeps it alive when a menu is cleared. The object name is
    // the untranslated key that action() searches for.
    auto *action = new QAction(this);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(checkable);
    return action;
}

QAction *QTimelineMenuMgr::action(const char *name) const
{
    const QString wanted = QLatin1String(name);
    // Searches this object's descendants. The speed menu's actions hang on that menu or its
    // parent, so they are not found here. An unknown name gives null.
    for (QAction *a : findChildren<QAction *>()) {
        if (a->objectName() == wanted)
            return a;
    }
    return nullptr;
}

void QTimelineMenuMgr::buildTrackMenu()
{
    QWidget *view = m_timeline ? m_timeline->trackView() : nullptr;
    m_trackMenu = new QGMMenu(view);
    initMenuStyle(m_trackMenu);
    m_insertTrackMenu = new QGMMenu(m_trackMenu);
    initMenuStyle(m_insertTrackMenu);

    // One row ties the member, the lookup name and the slot together. A new track command needs a
    // row here, a text in retranslate and a place in fillTrackMenu.
    const struct
    {
        QAction **action;
        const char *name;
        void (QTimelineMenuMgr::*slot)();
    } items[] = {
        {&m_actionTrackPaste, "TrackPaste", &QTimelineMenuMgr::actTrackPasteBkChunk},
        {&m_actionInsertAbove, "InsertAbove", &QTimelineMenuMgr::actInsetTrackTop},
        {&m_actionInsertBottom, "InsertBottom", &QTimelineMenuMgr::actInsetTrackBottom},
        {&m_actionAddTrack, "AddTrack", &QTimelineMenuMgr::actAddTrack},
        {&m_actionRemoveEmptyTracks, "RemoveEmptyTracks", &QTimelineMenuMgr::actDelectEmptyTrack},
        {&m_actionDeleteTrack, "DeleteTrack", &QTimelineMenuMgr::actDelectThisTrack},
        {&m_actionRenameTrack, "RenameTrack", &QTimelineMenuMgr::actTrackRename},
        {&m_actionSelectTrackMedia, "SelectTrackMedia", &QTimelineMenuMgr::actTrackSelectAll},
        {&m_actionTrackOnOff, "TrackOnOff", &QTimelineMenuMgr::actChangeTrackDisable},
        {&m_actionTrackLock, "TrackLock", &QTimelineMenuMgr::actChangeTrackLocked},
        {&m_actionNextMedia, "NextMedia", &QTimelineMenuMgr::actSeekNextMedia},
        {&m_actionPreviousMedia, "PreviousMedia", &QTimelineMenuMgr::actSeekPreMedia},
        {&m_actionMinimizeTrack, "MinimizeTrack", &QTimelineMenuMgr::actMinTrack},
        {&m_actionMaximizeTrack, "MaximizeTrack", &QTimelineMenuMgr::actMaxTrack},
        {&m_actionTimelineSnap, "TimelineSnap", &QTimelineMenuMgr::actOnTimelineSnap},
    };
    for (const auto &item : items) {
        *item.action = makeAction(item.name);
        connect(*item.action, &QAction::triggered, this, item.slot);
    }
    // The check mark only displays: trackViewMenu sets it from the view before the menu is shown,
    // and the slot flips the view's own state.
    m_actionTimelineSnap->setCheckable(true);
    // Filled once, since its two entries stay the same; fillTrackMenu only decides whether the
    // submenu appears and which entries are enabled.
    m_insertTrackMenu->addAction(m_actionInsertAbove);
    m_insertTrackMenu->addAction(m_actionInsertBottom);
}

void QTimelineMenuMgr::buildClipMenu()
{
    m_actionUndo = makeAction("Undo");
    m_actionRedo = makeAction("Redo");
    const struct
    {
        QAction **action;
        const char *name;
        void (QTimelineMenuMgr::*slot)();
    } items[] = {
        {&m_actionCut, "Cut", &QTimelineMenuMgr::shearBkChunk},
        {&m_actionCopy, "Copy", &QTimelineMenuMgr::copySelectBkChunk},
        {&m_actionPaste, "Paste", &QTimelineMenuMgr::pasteBkChunk},
        {&m_actionDelete, "Delete", &QTimelineMenuMgr::deleteSelectBkChunk},
        {&m_actionRippleDelete, "RippleDelete", &QTimelineMenuMgr::rippleDeleteSelectBkChunk},
        {&m_actionSplit, "Split", nullptr},
        {&m_actionTrimStart, "TrimStart", &QTimelineMenuMgr::trimStartBkChunk},
        {&m_actionTrimEnd, "TrimEnd", &QTimelineMenuMgr::trimEndBkChunk},
        {&m_actionCrop, "Crop", &QTimelineMenuMgr::videoCrop},
        {&m_actionGroup, "Group", &QTimelineMenuMgr::OnGroup},
        {&m_actionUngroup, "Ungroup", &QTimelineMenuMgr::OnUnGroup},
        {&m_actionRotateCW, "RotateCW", &QTimelineMenuMgr::actRotate90CW},
        {&m_actionRotateCCW, "RotateCCW", &QTimelineMenuMgr::actRotate90CCW},
        {&m_actionAdjustAudio, "AdjustAudio", &QTimelineMenuMgr::audioAdjust},
        {&m_actionDetachAudio, "DetachAudio", &QTimelineMenuMgr::audioDetach},
        {&m_actionMute, "Mute", &QTimelineMenuMgr::audioMute},
        {&m_actionDuration, "Duration", &QTimelineMenuMgr::actDuration},
        {&m_actionSpeedDuration, "SpeedDuration", &QTimelineMenuMgr::actSpeedDuration},
        {&m_actionNormalSpeed, "NormalSpeed", &QTimelineMenuMgr::actSpeedNormal},
        {&m_actionFreezeFrame, "FreezeFrame", &QTimelineMenuMgr::actAddFreezeFrame},
        {&m_actionAdvancedEdit, "AdvancedEdit", nullptr},
        {&m_actionReverse, "Reverse", nullptr},
    };
    for (const auto &item : items) {
        *item.action = makeAction(item.name);
        // Rows with a null slot are connected by hand below: Split because its two receivers need
        // a fixed order, the other two because they go straight to emitReverse and
        // emitAdvancedEdit.
        if (item.slot)
            connect(*item.action, &QAction::triggered, this, item.slot);
    }
    m_actionMute->setCheckable(true);
    m_actionReverse->setCheckable(true);
    // The analytics event goes out before the split itself.
    connect(m_actionSplit, &QAction::triggered, QGAInfoDelegate::instance(), &QGAInfoDelegate::OnActSplit);
    // Qt calls slots in the order in which they were connected, so this line has to stay after the
    // analytics connection.
    connect(m_actionSplit, &QAction::triggered, this, &QTimelineMenuMgr::splitBkChunk);
    connect(m_actionReverse, &QAction::triggered, this, &QTimelineMenuMgr::emitReverse);
    connect(m_actionAdvancedEdit, &QAction::triggered, this, &QTimelineMenuMgr::emitAdvancedEdit);

    m_clipMenu = new QGMMenu(m_timeline ? m_timeline->trackView() : nullptr);
    initMenuStyle(m_clipMenu);
}

void QTimelineMenuMgr::retranslate()
{
    // Runs at the end of the constructor, when the speed menu is built, and whenever the language
    // changes. The texts for track on/off and lock are defaults here; fillTrackMenu replaces them
    // to suit the clicked row.
    m_insertTrackMenu->setTitle(tr("Insert Track"));
    m_actionTrackPaste->setText(tr("Paste"));
    m_actionInsertAbove->setText(tr("Above"));
    m_actionInsertBottom->setText(tr("Bottom"));
    m_actionAddTrack->setText(tr("Add Track"));
    m_actionDeleteTrack->setText(tr("Delete Track"));
    m_actionRemoveEmptyTracks->setText(tr("Remove All Empty Tracks"));
    m_actionRenameTrack->setText(tr("Rename Track"));
    m_actionSelectTrackMedia->setText(tr("Select All Media on Track"));
    m_actionTrackOnOff->setText(tr("Turn Track Off"));
    m_actionTrackLock->setText(tr("Lock Track"));
    m_actionNextMedia->setText(tr("Next Media"));
    m_actionPreviousMedia->setText(tr("Previous Media"));
    m_actionMinimizeTrack->setText(tr("Minimize Track"));
    m_actionMaximizeTrack->setText(tr("Maximize Track"));
    m_actionTimelineSnap->setText(tr("Enable Timeline Snap"));

    m_actionUndo->setText(tr("Undo"));
    m_actionRedo->setText(tr("Redo"));
    m_actionCut->setText(tr("Cut"));
    m_actionCopy->setText(tr("Copy"));
    m_actionPaste->setText(tr("Paste"));
    m_actionDelete->setText(tr("Delete"));
    m_actionRippleDelete->setText(tr("Ripple Delete"));
    m_actionSplit->setText(tr("Split"));
    m_actionTrimStart->setText(tr("Trim Start to Playhead"));
    m_actionTrimEnd->setText(tr("Trim End to Playhead"));
    m_actionCrop->setText(tr("Crop"));
    m_actionGroup->setText(tr("Group"));
    m_actionUngroup->setText(tr("Ungroup"));
    m_actionRotateCW->setText(tr("Rotate 90 CW"));
    m_actionRotateCCW->setText(tr("Rotate 90 CCW"));
    m_actionAdjustAudio->setText(tr("Adjust Audio"));
    m_actionDetachAudio->setText(tr("Detach Audio"));
    m_actionMute->setText(tr("Mute"));
    m_actionDuration->setText(tr("Duration"));
    m_actionSpeedDuration->setText(tr("Speed and Duration"));
    m_actionNormalSpeed->setText(tr("Normal Speed"));
    m_actionFreezeFrame->setText(tr("Add Freeze Frame"));
    m_actionReverse->setText(tr("Reverse"));
    m_actionAdvancedEdit->setText(tr("Advanced Edit"));
    m_actionDeleteTransition->setText(tr("Delete"));

    // The speed menu's actions do not exist until it is built, so without this test the call from
    // the constructor would use null pointers.
    if (m_speedMenu) {
        m_actionSpeedCustom->setText(tr("Speed Custom"));
        m_slowMenu->setTitle(tr("Slow"));
        m_fastMenu->setTitle(tr("Fast"));
        m_actionSpeedMenuNormal->setText(tr("Normal"));
        m_actionSpeedMenuFreeze->setText(tr("Add Freeze Frame"));
        m_actionSpeedMenuReverse->setText(tr("Reverse"));
    }
    if (QTLMenuManager *manager = menuManager())
        manager->retranslate();
}

// ---- choosing a menu ----------------------------------------------------------------------------------------

QMenu *QTimelineMenuMgr::trackMenu(const QPoint &point, QTrackItemChunk *track, QTLMediaChunk *clip, int reserved)
{
    // The cast gives null for no clip and also for a chunk that is not a media block; both lead to
    // the track menu.
    return trackViewMenu(point, track, dynamic_cast<QMediaBlockChunk *>(clip), reserved);
}

QMenu *QTimelineMenuMgr::areaMenu(const QPoint &point, int flag, int reserved)
{
    return transitionMenuAt(point, flag, reserved);
}

QMenu *QTimelineMenuMgr::trackViewMenu(const QPoint &point, QTrackItemChunk *track, QMediaBlockChunk *clip, int)
{
    // Kept for the commands that run after the menu has closed: deleting, minimizing and
    // maximizing a track and changing a duration look up their target from this point.
    m_menuPoint = point;
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    if (!view)
        return nullptr;
    // A locked track's clips cannot be edited: the track menu stands in for theirs.
    QGMMenu *menu = nullptr;
    if (!clip || (track && track->isLockedKey())) {
        fillTrackMenu(track);
        menu = m_trackMenu;
    } else {
        fillClipMenu(track, clip);
        menu = m_clipMenu;
    }
    m_actionTimelineSnap->setChecked(view->isTimelineSnap());
    // Both fill functions start by clearing their menu, so the separator and the snap entry are
    // added again each time.
    menu->addSeparator();
    menu->addAction(m_actionTimelineSnap);
    return menu;
}

QMenu *QTimelineMenuMgr::headerMenu(const QPoint &point, QTrackItemChunk *track, int)
{
    QTrackHeaderView *header = m_timeline ? m_timeline->trackHeaderView() : nullptr;
    const int width = header ? header->width() : 0;
    // The x is mirrored across the header's width: in a header 120 wide, 30 becomes 90. The y, and
    // with it the height of the click, stays as it was. Without a clip the result is the track
    // menu.
    return trackViewMenu(QPoint(width - point.x(), point.y()), track, nullptr);
}

QMenu *QTimelineMenuMgr::transitionMenuAt(const QPoint &point, int flag, int)
{
    m_menuPoint = point;
    // A flag of 0 means there is no transition menu to show; the point has been stored all the
    // same.
    return flag ? m_transitionMenu : nullptr;
}

void QTimelineMenuMgr::fillTrackMenu(QTrackItemChunk *track)
{
    // trackViewMenu has already made sure that the timeline and its track view exist. The track
    // manager and the header view may still be missing and are tested where they are used.
    QTrackView *view = m_timeline->trackView();
    QTrackManager *tracks = m_timeline->trackManager(false);
    QGMMenu *menu = m_trackMenu;
    // QMenu::clear deletes the actions the menu owns, such as separators. The commands belong to
    // this manager and survive to be added again.
    menu->clear();
    menu->addAction(m_actionTrackPaste);
    menu->addSeparator();
    // Above and Bottom need a track to refer to; a click on the free area offers Add Track
    // instead.
    if (track)
        menu->addMenu(m_insertTrackMenu);
    else
        menu->addAction(m_actionAddTrack);
    menu->addAction(m_actionDeleteTrack);
    menu->addAction(m_actionRemoveEmptyTracks);
    menu->addAction(m_actionRenameTrack);
    menu->addSeparator();
    menu->addAction(m_actionSelectTrackMedia);
    menu->addAction(m_actionTrackOnOff);
    menu->addAction(m_actionTrackLock);
    menu->addSeparator();
    menu->addAction(m_actionNextMedia);
    menu->addAction(m_actionPreviousMedia);

    const int row = view->rowAtPoint(m_menuPoint);
    // Stays false for a click outside the tracks, where Delete Track is disabled anyway for want
    // of a track.
    bool isProtected = false;
    if (track) {
        menu->addSeparator();
        // With the tracks listed newest on top, the first track stays while it is the only one.
        isProtected = m_timeline->isReverseOrder() && tracks && tracks->trackIndex(track) == 1
                      && m_timeline->trackCount() <= 3;
        QTrackHeaderView *header = m_timeline->trackHeaderView();
        // A row already at its smallest height gets no Minimize entry, and one at its largest no
        // Maximize entry. Without a valid row the height counts as 0.
        const int height = header && row >= 0 ? header->sectionSize(row) : 0;
        if (header && height != header->minSectionSize())
            menu->addAction(m_actionMinimizeTrack);
        if (header && height != header->maxSectionSize())
            menu->addAction(m_actionMaximizeTrack);
    }

    // The placeholder track for drops and the spacer row are no tracks of the user's. A locked track keeps
    // its name, shown state and place until it is unlocked; the lock entry itself stays usable, or a track
    // locked from here could not be unlocked from here.
    const bool temporary = track && (track->isEmptyTrack() || track->isReverseTrack());
    const bool locked = track && track->isLockedKey();
    m_actionTrackPaste->setEnabled(!view->isClipboardEmpty());
    m_actionInsertAbove->setEnabled(track && !temporary);
    m_actionInsertBottom->setEnabled(true);
    m_actionRenameTrack->setEnabled(track && !temporary && !locked);
    m_actionTrackOnOff->setEnabled(track && !temporary && !locked);
    // The timeline keeps its main track: no question is asked for a deletion it would refuse.
    m_actionDeleteTrack->setEnabled(track && !temporary && !locked && !isProtected && !track->isMainTrack());
    // A lock does not matter here: selecting changes nothing on the track, so it takes no more
    // than one clip.
    m_actionSelectTrackMedia->setEnabled(track && track->childCount() > 0);
    m_actionTrackLock->setEnabled(track != nullptr);
    m_actionPreviousMedia->setEnabled(view->canSeekNeighbourClip(false));
    m_actionNextMedia->setEnabled(view->canSeekNeighbourClip(true));
    m_actionAddTrack->setEnabled(true);
    m_actionRemoveEmptyTracks->setEnabled(true);
    m_actionMinimizeTrack->setEnabled(true);
    m_actionMaximizeTrack->setEnabled(true);

    // The call reports whether the row has such a state and writes the state itself through the
    // pointer. This block comes after the setEnabled calls because it may take the entry away but
    // must not give it back to a temporary or locked track.
    bool visible = false;
    if (m_timeline->isRowTrackVisible(row, &visible))
        m_actionTrackOnOff->setText(visible ? tr("Turn Track Off") : tr("Turn Track On"));
    else
        m_actionTrackOnOff->setEnabled(false);
    // Works like the visibility block: the text names the action that would follow, so a locked
    // row offers "Unlock Track".
    bool lockedRow = false;
    if (m_timeline->isRowTrackLocked(row, &lockedRow))
        m_actionTrackLock->setText(lockedRow ? tr("Unlock Track") : tr("Lock Track"));
    else
        m_actionTrackLock->setEnabled(false);
}

void QTimelineMenuMgr::fillClipMenu(QTrackItemChunk *track, QMediaBlockChunk *clip)
{
    QTrackView *view = m_timeline->trackView();
    QTrackManager *tracks = m_timeline->trackManager(false);
    QGMMenu *menu = m_clipMenu;
    menu->clear();
    // The count of checked items decides the layout: exactly one gives the full set of clip
    // commands, any other number the short set with grouping.
    const int selected = tracks ? tracks->checkedCount() : 0;
    const bool canSplit = view->canSplitAtPlayhead();
    const bool temporary = track && (track->isEmptyTrack() || track->isReverseTrack());
    // One selected item does not count when the clicked track is temporary, so Cut, Copy and
    // Delete are then off; with two or more selected they are on.
    const bool hasSelection = selected > 0 && !(selected == 1 && temporary);
    // Both flags start as false, so Add Freeze Frame ends up disabled unless the speed branch
    // below sets them.
    bool freezeAllowed = false;
    bool notOnFreeze = false;
    const int kind = mediaKind(clip);

    menu->addAction(m_actionCut);
    menu->addAction(m_actionCopy);
    menu->addAction(m_actionPaste);
    if (selected == 1) {
        menu->addSeparator();
        menu->addAction(m_actionDelete);
        menu->addAction(m_actionRippleDelete);
        menu->addSeparator();
        menu->addAction(m_actionSplit);
        menu->addAction(m_actionTrimStart);
        menu->addAction(m_actionTrimEnd);

        // Without a delegate or settings the three flags below are false, and the crop, rotate and
        // audio entries are left out.
        QBaseMediaSettings *settings = m_mediaDelegate ? m_mediaDelegate->mediaSettings(clip) : nullptr;
        QVideoSettingData video;
        QAudioSettingData audio;
        QTextSettingData text;
        // Each getter tells whether the clip has that part and fills the structure passed to it.
        // The structures are local copies, so reading them here changes nothing in the clip.
        const bool hasVideo = settings && settings->videoSetting(video);
        const bool hasAudio = settings && settings->audioSetting(audio);
        const bool hasText = settings && settings->textSetting(text);
        // Where a clip has both picture and sound, the picture's flag decides; the sound's flag
        // counts for clips without a picture.
        bool reversed = false;
        if (hasVideo) {
            reversed = video.bReverse;
            // Cropping is withheld from four kinds but rotating from two, so a template or a
            // combined text can be rotated though not cropped.
            if (kind != kTemplateKind && kind != kImageKind && kind != kToolKind && kind != kCombinedTextKind)
                menu->addAction(m_actionCrop);
            if (kind != kImageKind && kind != kToolKind) {
                menu->addSeparator();
                menu->addAction(m_actionRotateCW);
                menu->addAction(m_actionRotateCCW);
            }
        } else if (hasAudio) {
            reversed = audio.bReverse;
        }
        // Sound entries need a clip with sound that is neither a template nor a text. Detaching
        // also needs a picture to detach the sound from.
        if (kind != kTemplateKind && !hasText && hasAudio) {
            menu->addSeparator();
            if (hasVideo)
                menu->addAction(m_actionDetachAudio);
            menu->addAction(m_actionMute);
            m_actionMute->setChecked(audio.bMute);
        }
        menu->addSeparator();
        // Three outcomes: a still item gets Duration, timed media with an adjustable speed gets
        // the four speed entries, and timed media with its speed switched off gets neither.
        QTLSpeedRateController *speed = speedOf(clip);
        if (!isTimedMedia(clip)) {
            menu->addAction(m_actionDuration);
        } else if (speed) {
            menu->addAction(m_actionSpeedDuration);
            menu->addAction(m_actionNormalSpeed);
            menu->addAction(m_actionFreezeFrame);
            menu->addAction(m_actionReverse);
            m_actionReverse->setChecked(reversed);
            m_actionNormalSpeed->setEnabled(speed->hasSpeedChange());
            // isFreezeFrameAt is also false when the playhead is off the clip, so this flag alone
            // proves little; the next line checks that the playhead is inside.
            notOnFreeze = !isFreezeFrameAt(clip, playTime());
            freezeAllowed = QTLSpeedRateEventFilter::isTimeInsideItem(clip, playTime());
        }
        if (kind == kTemplateKind || kind == kCombinedTextKind)
            menu->addAction(m_actionAdvancedEdit);
        m_actionAdjustAudio->setEnabled(hasAudio);
        m_actionDetachAudio->setEnabled(hasAudio && isTimedMedia(clip));
        m_actionMute->setEnabled(hasAudio);
    } else {
        menu->addSeparator();
        menu->addAction(m_actionDelete);
        menu->addSeparator();
        menu->addAction(m_actionSplit);
        menu->addSeparator();
        menu->addAction(m_actionGroup);
        menu->addAction(m_actionUngroup);
        // Without a track manager the list stays empty, and the group manager is left to judge an
        // empty selection.
        QList<QMediaBlockChunk *> clips;
        if (tracks)
            tracks->selectedBlocks(clips);
        QTLBlockGroupManager *groups = m_timeline->blockGroupManager();
        m_actionGroup->setEnabled(groups && groups->canGroup(clips));
        m_actionUngroup->setEnabled(groups && groups->isInSameGroup(clips));
    }
    m_actionCut->setEnabled(hasSelection);
    m_actionCopy->setEnabled(hasSelection);
    m_actionDelete->setEnabled(hasSelection);
    m_actionPaste->setEnabled(!view->isClipboardEmpty());
    // Splitting and trimming share one condition, as they all cut at the playhead.
    m_actionSplit->setEnabled(canSplit);
    m_actionTrimStart->setEnabled(canSplit);
    m_actionTrimEnd->setEnabled(canSplit);
    // A freeze frame can be added when the playhead is inside the clip but not on a frozen part.
    // Setting it here, after both branches, also resets it for a multiple selection.
    m_actionFreezeFrame->setEnabled(freezeAllowed && notOnFreeze);
}

// ---- helpers ------------------------------------------------------------------------------------------------

qint64 QTimelineMenuMgr::playTime() const
{
    QTLPlayControl *play = m_timeline ? m_timeline->playControl() : nullptr;
    // Without a play control the playhead counts as standing at the start of the timeline.
    return play ? play->playTime() : 0;
}

QMediaBlockChunk *QTimelineMenuMgr::singleSelectedClip() const
{
    QTrackManager *tracks = m_timeline ? m_timeline->trackManager(false) : nullptr;
    // The count is tested before the list is fetched. The list is tested again at the end, because
    // the one checked item may yield no media block.
    if (!tracks || tracks->checkedCount() != 1)
        return nullptr;
    QList<QMediaBlockChunk *> clips;
    tracks->selectedBlocks(clips);
    return clips.size() == 1 ? clips.first() : nullptr;
}

bool QTimelineMenuMgr::isFreezeFrameAt(QMediaBlockChunk *clip, qint64 time) const
{
    QTLSpeedRateController *speed = speedOf(clip);
    // The clip covers its start but not its end, so the moment where the next clip would begin
    // does not belong to it.
    if (!speed || time < clip->startTime() || time >= clip->startTime() + clip->duration())
        return false;
    // Converts timeline time into a position along the speed segments, counting the part trimmed
    // off the front. For a clip that starts at 10 s with 2 s trimmed, 13 s on the timeline is
    // position 5 s.
    const qint64 position = clip->trimLeft() + (time - clip->startTime());
    QList<QTLSpeedSegment> segments;
    speed->speedList(segments);
    // sum is where the current segment begins, in played time. With segments played for 4 s and 2
    // s, position 5 s falls into the second, which covers 4 s up to but not including 6 s. It is a
    // freeze frame if its source length, the pair's first value, is 0.
    qint64 sum = 0;
    for (const QTLSpeedSegment &segment : segments) {
        if (position >= sum && position < sum + segment.second)
            return segment.first == 0;
        sum += segment.second;
    }
    // The position lies beyond the last segment, or the list is empty.
    return false;
}

// ---- track commands -----------------------------------------------------------------------------------------

void QTimelineMenuMgr::actTrackPasteBkChunk()
{
    // The track commands that only forward do nothing when there is no menu manager.
    if (QTLMenuManager *manager = menuManager())
        manager->actTrackPasteBkChunk();
}

void QTimelineMenuMgr::actAddTrack()
{
    if (QTLMenuManager *manager = menuManager())
        manager->actAddTrack();
}

void QTimelineMenuMgr::actInsetTrackTop()
{
    if (QTLMenuManager *manager = menuManager())
        manager->actInsetTrackTop();
}

void QTimelineMenuMgr::actInsetTrackBottom()
{
    if (QTLMenuManager *manager = menuManager())
        manager->actInsetTrackBottom();
}

void QTimelineMenuMgr::actDelectEmptyTrack()
{
    if (QTLMenuManager *manager = menuManager())
        manager->actDelectEmptyTrack();
}

void QTimelineMenuMgr::actDelectThisTrack()
{
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    if (!view)
        return;
    QTrackItemChunk *track = nullptr;
    QTLMediaChunk *clip = nullptr;
    // The track is looked up from the stored click, since the action itself carries no target.
    view->trackAndBlockAt(m_menuPoint, &track, &clip);
    // Tracks the timeline never deletes: asking first would promise what cannot be done.
    if (!track || track->isMainTrack() || track->isEmptyTrack() || track->isReverseTrack())
        return;
    // An empty track is deleted without a question, as nothing would be lost with it.
    if (track->childCount() > 0) {
        const int answer = QGMMessageBox::showMessage(
            m_workArea, tr("Deleting this track will also remove its contents. Continue?"), QString(),
            QGMMessageBox::WarningIcon, QGMMessageBox::YesNoSet);
        // Any answer but Yes keeps the track.
        if (answer != QGMMessageBox::YesResult)
            return;
    }
    // The row is derived from the track after the question has been answered, rather than from the
    // click.
    m_timeline->deleteTrack(m_timeline->rowOfTrack(track));
}

void QTimelineMenuMgr::actTrackRename()
{
    if (QTLMenuManager *manager = menuManager())
        manager->actTrackRename();
}

void QTimelineMenuMgr::actTrackSelectAll()
{
    if (QTLMenuManager *manager = menuManager())
        manager->actTrackSelectAll();
}

void QTimelineMenuMgr::actChangeTrackDisable()
{
    if (QTLMenuManager *manager = menuManager())
        manager->actChangeTrackDisable();
}

void QTimelineMenuMgr::actChangeTrackLocked()
{
    if (QTLMenuManager *manager = menuManager())
        manager->actChangeTrackLocked();
}

void QTimelineMenuMgr::actSeekNextMedia()
{
    if (QTLMenuManager *manager = menuManager())
        manager->actSeekNextMedia();
}

void QTimelineMenuMgr::actSeekPreMedia()
{
    if (QTLMenuManager *manager = menuManager())
        manager->actSeekPreMedia();
}

void QTimelineMenuMgr::actMinTrack()
{
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    QTrackHeaderView *header = m_timeline ? m_timeline->trackHeaderView() : nullptr;
    // Without a view the row is -1, which the test below turns away together with clicks outside
    // the rows. A header implies a timeline, so m_timeline needs no further check there.
    const int row = view ? view->rowAtPoint(m_menuPoint) : -1;
    if (header && row >= 0)
        m_timeline->resizeHeaderSection(row, header->minSectionSize());
}

void QTimelineMenuMgr::actMaxTrack()
{
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    QTrackHeaderView *header = m_timeline ? m_timeline->trackHeaderView() : nullptr;
    const int row = view ? view->rowAtPoint(m_menuPoint) : -1;
    if (header && row >= 0)
        m_timeline->resizeHeaderSection(row, header->maxSectionSize());
}

void QTimelineMenuMgr::actOnTimelineSnap()
{
    // Reads the state from the view and not from the action's check mark, which is brought up to
    // date when a menu is next opened.
    if (QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr)
        view->setTimelineSnap(!view->isTimelineSnap());
}

// ---- clip commands ------------------------------------------------------------------------------------------

void QTimelineMenuMgr::copySelectBkChunk()
{
    if (QTLMenuManager *manager = menuManager())
        manager->copySelectBkChunk();
}

void QTimelineMenuMgr::pasteBkChunk()
{
    if (QTLMenuManager *manager = menuManager())
        manager->pasteBkChunk();
}

void QTimelineMenuMgr::shearBkChunk()
{
    if (QTLMenuManager *manager = menuManager())
        manager->shearBkChunk();
}

void QTimelineMenuMgr::deleteSelectBkChunk()
{
    if (QTLMenuManager *manager = menuManager())
        manager->deleteSelectBkChunk();
}

void QTimelineMenuMgr::rippleDeleteSelectBkChunk()
{
    // The event is reported before the deletion, whether or not there is a view to carry it out.
    QGAInfoDelegate::instance()->OnActDelRipple(true);
    if (QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr)
        view->rippleDeleteSelectedBlocks();
}

void QTimelineMenuMgr::splitBkChunk()
{
    if (QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr)
        view->splitAtPlayhead();
}

void QTimelineMenuMgr::trimStartBkChunk()
{
    // The flag names the side that is cut: true moves the start to the playhead, and false, used
    // by trimEndBkChunk, moves the end.
    if (QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr)
        view->trimToPlayhead(true);
}

void QTimelineMenuMgr::trimEndBkChunk()
{
    if (QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr)
        view->trimToPlayhead(false);
}

void QTimelineMenuMgr::videoCrop() { emit emitVideoCrop(); }

void QTimelineMenuMgr::OnGroup()
{
    // The group manager works on the current selection, so the clicked clip plays no part.
    if (QTLBlockGroupManager *groups = m_timeline ? m_timeline->blockGroupManager() : nullptr)
        groups->groupSelected();
}

void QTimelineMenuMgr::OnUnGroup()
{
    if (QTLBlockGroupManager *groups = m_timeline ? m_timeline->blockGroupManager() : nullptr)
        groups->ungroupSelected();
}

void QTimelineMenuMgr::audioAdjust() { emit emitShowAudioAdjust(); }

void QTimelineMenuMgr::audioDetach()
{
    // Detaching needs exactly one selected clip; with none or several the command does nothing.
    QMediaBlockChunk *clip = singleSelectedClip();
    QTLAudioEventFilter *audio = m_timeline && m_timeline->trackView() ? m_timeline->trackView()->audioEventFilter()
                                                                       : nullptr;
    if (clip && audio)
        audio->detachAudio(clip);
}

void QTimelineMenuMgr::audioMute()
{
    QMediaBlockChunk *clip = singleSelectedClip();
    QBaseMediaSettings *settings = clip && m_mediaDelegate ? m_mediaDelegate->mediaSettings(clip) : nullptr;
    QAudioSettingData audio;
    if (!settings || !settings->audioSetting(audio))
        return;
    // Flips the stored flag instead of reading the action's check mark, which is set when the clip
    // menu is filled, whereas the shortcut can fire without it.
    audio.bMute = !audio.bMute;
    // audio is a local copy, so the change has no effect until it is written back. That happens
    // before the block is refreshed and the audio filter is told.
    settings->setAudioSetting(audio);
    m_timeline->refreshBlock(clip);
    if (QTLAudioEventFilter *filter = m_timeline->trackView() ? m_timeline->trackView()->audioEventFilter() : nullptr)
        filter->setAudioMute(clip, audio.bMute, false, true);
}

void QTimelineMenuMgr::rotateSelected(int degrees)
{
    QMediaBlockChunk *clip = singleSelectedClip();
    QBaseMediaSettings *settings = clip && m_mediaDelegate ? m_mediaDelegate->mediaSettings(clip) : nullptr;
    if (!settings)
        return;
    // The formula below brings any sum into 0..359, since C++ keeps the sign of a remainder. 270 +
    // 90 gives 360 and then 0; a stored -200 plus 90 gives -110, and adding 360 makes 250.
    QVideoSettingData video;
    if (settings->videoSetting(video)) {
        // Angles kept outside 0..359 by older projects come back into range.
        video.angle = ((video.angle + degrees) % 360 + 360) % 360;
        settings->setVideoSetting(video);
        // No undo entry, but the project has changed all the same.
        if (m_workArea)
            m_workArea->noteChangeWithoutUndo();
    }
    m_timeline->refreshBlock(clip);
    // Told as a rotation: the panel then shows the new angle and the canvas turns its handles. A plain
    // update names the same clip again, which the panel and the canvas take as nothing new.
    if (m_settingsSubject && m_settingsSubject->currentSettings() == settings)
        m_settingsSubject->notifyRotateChanged(nullptr);
}

void QTimelineMenuMgr::actRotate90CW() { rotateSelected(90); }
// A quarter turn to the left is three quarters to the right, so the sum only grows: 90 + 270 wraps
// to 0.
void QTimelineMenuMgr::actRotate90CCW() { rotateSelected(270); }

void QTimelineMenuMgr::actDuration()
{
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    if (!view)
        return;
    QTrackItemChunk *track = nullptr;
    QTLMediaChunk *item = nullptr;
    // The duration applies to the clip under the stored click and not to the selected one, unlike
    // the audio and speed commands.
    view->trackAndBlockAt(m_menuPoint, &track, &item);
    auto *clip = dynamic_cast<QMediaBlockChunk *>(item);
    if (!clip)
        return;
    QDurationEditDlg dialog(m_workArea);
    if (m_workArea)
        m_workArea->centerWidget(&dialog);
    dialog.setDuration(clip->duration());
    // Only a result of 1 applies the new length; any other way of closing the dialog leaves the
    // clip as it was.
    if (dialog.exec() == 1)
        view->changeBlockDuration(clip, dialog.duration());
}

// ---- speed commands -----------------------------------------------------------------------------------------

void QTimelineMenuMgr::actSpeedDuration()
{
    // The clip menu and the speed menu share this slot, and the event is meant for the speed menu
    // alone. The pointer is tested because it stays null until that menu is built.
    if (m_actionSpeedCustom && sender() == m_actionSpeedCustom)
        QGAInfoDelegate::instance()->OnToolBtnSpeed(0);
    QMediaBlockChunk *clip = singleSelectedClip();
    QTLSpeedRateController *speed = speedOf(clip);
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    if (!speed || !view || !view->speedRateEventFilter())
        return;
    // The first segment that plays source (a freeze frame plays none) gives the clip's speed.
    double ratio = 1.0;
    QList<QTLSpeedSegment> segments;
    speed->speedList(segments);
    for (const QTLSpeedSegment &segment : segments) {
        // A segment's first value is its source length and its second the played length: 4 s of
        // source played in 2 s gives a rate of 2. Testing the second value also keeps the division
        // away from zero. Without a usable segment the rate stays 1.
        if (segment.first != 0 && segment.second != 0) {
            ratio = std::clamp(double(segment.first) / double(segment.second), kSlowestRate, kFastestRate);
            break;
        }
    }
    // The clip's length at normal speed: 2 s played at rate 2 makes 4 s.
    const qint64 base = qint64(ratio * double(clip->duration()));
    QSpeedEditDlg dialog(m_workArea);
    if (m_workArea)
        m_workArea->centerWidget(&dialog);
    dialog.setDurations(base, clip->duration());
    if (dialog.exec() != 1)
        return;
    // The new length is turned back into a rate against that base. If the base is 4 s and the user
    // asks for 8 s, the rate is 0.5; the clamp holds extreme lengths within the two bounds.
    const qint64 d = dialog.duration();
    const double rate = d == 0 ? kSlowestRate : std::clamp(double(base) / double(d), kSlowestRate, kFastestRate);
    applyWholeSpeed(clip, view, rate);
}

void QTimelineMenuMgr::actSpeedNormal()
{
    // As in actSpeedDuration, the event is sent only when the speed menu's own entry was chosen.
    if (m_actionSpeedMenuNormal && sender() == m_actionSpeedMenuNormal)
        QGAInfoDelegate::instance()->OnToolBtnSpeed(0);
    QMediaBlockChunk *clip = singleSelectedClip();
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    if (!speedOf(clip) || !view || !view->speedRateEventFilter())
        return;
    applyWholeSpeed(clip, view, 1.0);
}

void QTimelineMenuMgr::actAddFreezeFrame()
{
    if (m_actionSpeedMenuFreeze && sender() == m_actionSpeedMenuFreeze)
        QGAInfoDelegate::instance()->OnToolBtnSpeed(1);
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    // The filter finds the selected clip by itself, so no clip is looked up here.
    if (view && view->speedRateEventFilter())
        view->speedRateEventFilter()->addFreezeFrameSelected();
}

void QTimelineMenuMgr::actSpeedRateChange()
{
    // Needs no test of the sender, because this slot is connected to the speed menu's presets
    // alone.
    QGAInfoDelegate::instance()->OnToolBtnSpeed(0);
    auto *preset = qobject_cast<QAction *>(sender());
    if (!preset)
        return;
    // The preset reads "<rate>x".
    bool ok = false;
    double rate = preset->text().chopped(1).toDouble(&ok);
    QMediaBlockChunk *clip = singleSelectedClip();
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    if (!ok || !speedOf(clip) || !view || !view->speedRateEventFilter())
        return;
    applyWholeSpeed(clip, view, rate);
}

void QTimelineMenuMgr::applyWholeSpeed(QMediaBlockChunk *clip, QTrackView *view, double rate)
{
    QTLSpeedRateController *speed = speedOf(clip);
    if (!speed)
        return;
    // Taken before the change, so that the message can later tell a clip left as it was from one
    // that got a different rate.
    QList<QTLSpeedSegment> before;
    speed->speedList(before);
    const qint64 lengthBefore = clip->duration();
    // The call below writes the rate it really used back into rate, so the requested one is kept
    // apart.
    const double asked = rate;
    if (view->speedRateEventFilter()->setMediaFileSpeedRate(clip, rate) <= 0)
        return;
    // The timeline shortens what would run into the next clip, and lengthens what would be shorter than a clip
    // may be: the rate taken then differs from the one asked for, which the user must hear.
    if (std::abs(rate - asked) <= asked * 0.005)
        return;
    // Reached when the rate is off by more than half a percent; for a request of 2x, anything from
    // 1.99 to 2.01 has returned silently. The rest finds out which limit to name in the message.
    QList<QTLSpeedSegment> after;
    speed->speedList(after);
    const bool unchanged = after == before && clip->duration() == lengthBefore;
    QTrackItemChunk *track = clip->ownerTrack();
    const QBaseTrackChunk *next = track ? track->nextChunk(clip) : nullptr;
    // A rate above the requested one means the clip came out shorter than wished. If its end also
    // touches the next clip, that clip is the reason: asked for 0.5x, a clip that got 0.8x and
    // ends at 15 s where its neighbour starts is such a case.
    const bool nextLimits = rate > asked && next && clip->startTime() + clip->duration() >= next->startTime();
    QString text;
    if (nextLimits && unchanged)
        text = tr("The speed of the clip was not changed to %1x: the clip after it leaves no room for a longer "
                  "clip.")
                   .arg(rateText(asked));
    else if (nextLimits)
        text = tr("The clip after it leaves room for %1 s of this clip only: the speed was set to %2x instead of %3x.")
                   .arg(secondsText(clip->duration()), rateText(rate), rateText(asked));
    else if (unchanged)
        text = tr("The speed of the clip was not changed to %1x.").arg(rateText(asked));
    else
        text = tr("A clip cannot be shorter than %1 s: the speed was set to %2x instead of %3x.")
                   .arg(secondsText(clip->duration()), rateText(rate), rateText(asked));
    // The change has already been made at this point; the box informs and offers nothing to undo
    // it.
    QGMMessageBox::showMessage(m_workArea, text, QString(), QGMMessageBox::WarningIcon, QGMMessageBox::OkSet);
}

void QTimelineMenuMgr::speedCustomChange(QMediaBlockChunk *clip, qlonglong segmentStart, qlonglong baseDuration,
                                         qlonglong duration)
{
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    // speedOf also turns away a null clip, so the signal's argument needs no test of its own.
    if (!speedOf(clip) || !view || !view->speedRateEventFilter())
        return;
    QSpeedEditDlg dialog(m_workArea);
    if (m_workArea)
        m_workArea->centerWidget(&dialog);
    // The dialog starts from the segment's length at normal speed and its present length, both
    // supplied by the signal. The segment itself is named by its start when the result is applied.
    dialog.setDurations(baseDuration, duration);
    if (dialog.exec() == 1)
        view->speedRateEventFilter()->setMediaSpeedDuration(clip, segmentStart, dialog.duration());
}

void QTimelineMenuMgr::frameDurationChange(QMediaBlockChunk *clip, qlonglong segmentStart, qlonglong duration)
{
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    if (!speedOf(clip) || !view || !view->speedRateEventFilter())
        return;
    QDurationEditDlg dialog(m_workArea);
    if (m_workArea)
        m_workArea->centerWidget(&dialog);
    // This signal brings no normal-speed length, so the plain duration dialog is used in place of
    // the speed dialog. The result goes to the same filter call as for a custom speed.
    dialog.setDuration(duration);
    if (dialog.exec() == 1)
        view->speedRateEventFilter()->setMediaSpeedDuration(clip, segmentStart, dialog.duration());
}

void QTimelineMenuMgr::deleteTransMedia()
{
    if (QTLMenuManager *manager = menuManager())
        manager->deleteSelectTransChunk();
}

// ---- speed menu ---------------------------------------------------------------------------------------------

void QTimelineMenuMgr::buildSpeedMenu(QWidget *parent)
{
    // Runs when speedMenuFor finds no menu. The actions are made with new here and not by
    // makeAction, so that they live as long as the menu or its parent.
    m_speedMenu = new QGMMenu(parent);
    // Without a parent the menu itself keeps its actions.
    QObject *owner = parent ? static_cast<QObject *>(parent) : m_speedMenu;
    m_actionSpeedCustom = new QAction(owner);
    m_actionSpeedCustom->setObjectName(QStringLiteral("SpeedCustom"));
    m_actionSpeedMenuNormal = new QAction(owner);
    m_actionSpeedMenuNormal->setObjectName(QStringLiteral("SpeedMenuNormal"));
    m_actionSpeedMenuFreeze = new QAction(owner);
    m_actionSpeedMenuFreeze->setObjectName(QStringLiteral("SpeedMenuFreeze"));
    m_actionSpeedMenuReverse = new QAction(owner);
    m_actionSpeedMenuReverse->setObjectName(QStringLiteral("SpeedMenuReverse"));
    m_actionSpeedMenuReverse->setCheckable(true);
    m_slowMenu = new QGMMenu(m_speedMenu);
    m_fastMenu = new QGMMenu(m_speedMenu);
    // data() gives the plain pointer, because the three entries of the list must have the same
    // type.
    for (QGMMenu *menu : {m_speedMenu.data(), m_slowMenu, m_fastMenu})
        initMenuStyle(menu);

    m_speedMenu->addAction(m_actionSpeedCustom);
    m_speedMenu->addSeparator();
    m_speedMenu->addMenu(m_slowMenu);
    m_speedMenu->addMenu(m_fastMenu);
    m_speedMenu->addAction(m_actionSpeedMenuNormal);
    m_speedMenu->addSeparator();
    m_speedMenu->addAction(m_actionSpeedMenuFreeze);
    // The text doubles as the value: actSpeedRateChange reads the rate back from it. Another
    // preset takes no more than another string, written with a decimal point.
    for (const char *rate : {"0.5", "0.25", "0.1", "0.05", "0.01"}) {
        auto *preset = new QAction(QLatin1String(rate) + QLatin1Char('x'), nullptr);
        m_slowMenu->addAction(preset);
        // The submenu does not own what it shows.
        preset->setParent(m_slowMenu);
        connect(preset, &QAction::triggered, this, &QTimelineMenuMgr::actSpeedRateChange);
    }
    for (const char *rate : {"2", "4", "8", "20", "50", "100"}) {
        auto *preset = new QAction(QLatin1String(rate) + QLatin1Char('x'), nullptr);
        m_fastMenu->addAction(preset);
        preset->setParent(m_fastMenu);
        connect(preset, &QAction::triggered, this, &QTimelineMenuMgr::actSpeedRateChange);
    }
    connect(m_actionSpeedCustom, &QAction::triggered, this, &QTimelineMenuMgr::actSpeedDuration);
    connect(m_actionSpeedMenuNormal, &QAction::triggered, this, &QTimelineMenuMgr::actSpeedNormal);
    connect(m_actionSpeedMenuFreeze, &QAction::triggered, this, &QTimelineMenuMgr::actAddFreezeFrame);
    connect(m_actionSpeedMenuReverse, &QAction::triggered, this, &QTimelineMenuMgr::emitReverse);
    // Has to come after the submenus and actions are made, because retranslate labels them as soon
    // as m_speedMenu is set.
    retranslate();
}

QMenu *QTimelineMenuMgr::speedMenuFor(QMediaBlockChunk *clip, QWidget *parent)
{
    // The parent counts when the menu is built; later calls return the same menu whatever parent
    // they pass.
    if (!m_speedMenu)
        buildSpeedMenu(parent);
    // The entries are brought up to date for a given clip while exactly one is selected; otherwise
    // they keep their last state.
    if (clip && singleSelectedClip()) {
        QBaseMediaSettings *settings = m_mediaDelegate ? m_mediaDelegate->mediaSettings(clip) : nullptr;
        QVideoSettingData video;
        QAudioSettingData audio;
        bool reversed = false;
        if (settings && settings->videoSetting(video))
            reversed = video.bReverse;
        else if (settings && settings->audioSetting(audio))
            reversed = audio.bReverse;
        m_actionSpeedMenuReverse->setChecked(reversed);
        // A clip without an adjustable speed makes this false as well, so the freeze entry is then
        // disabled even with the playhead inside the clip.
        const bool notOnFreeze = speedOf(clip) && !isFreezeFrameAt(clip, playTime());
        m_actionSpeedMenuFreeze->setEnabled(QTLSpeedRateEventFilter::isTimeInsideItem(clip, playTime())
                                            && notOnFreeze);
    }
    return m_speedMenu;
}

// ---- shortcuts ----------------------------------------------------------------------------------------------

void QTimelineMenuMgr::setKeybordShortcut(int id, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The ids from 9 to 12 and 14 mean the same commands as in QTLOperateToolWgt::toolTipText. An
    // id without a case, such as 7 for Undo, is ignored. Key and modifiers are joined into one
    // number, so Key_B with the Ctrl modifier becomes Ctrl+B.
    QAction *target = nullptr;
    switch (id) {
    case 9: target = m_actionCopy; break;
    case 10: target = m_actionPaste; break;
    case 11: target = m_actionCut; break;
    case 12: target = m_actionDelete; break;
    case 13: target = m_actionRippleDelete; break;
    case 14: target = m_actionSplit; break;
    case 29: target = m_actionGroup; break;
    case 30: target = m_actionUngroup; break;
    default: return;
    }
    // "No shortcut" arrives as Key_unknown without modifiers.
    if (key == Qt::Key_unknown && modifiers == Qt::NoModifier)
        target->setShortcut(QKeySequence());
    else
        target->setShortcut(QKeySequence(int(key) | int(modifiers)));
}
