/*
 * Builds the context menus of the timeline and carries out their entries. A popup method finds
 * what lies under a point, stores the point in menuPoint, gets a menu from the delegate or the
 * built-in set and shows it. Entries run later, and those aimed at a place find their track, speed
 * segment or marker again from menuPoint, so that point has to be current when they fire. The
 * edits themselves are done by the timeline, its track view and the view's event filters; custom
 * speed and freeze duration are only announced by signals.
 */
#include "timeline/view/QTLMenuManager.h"

#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackHeaderView.h"
#include "timeline/edit/QTLMediaSignEventFilter.h"
#include "timeline/edit/QTLSpeedRateEventFilter.h"
#include "timeline/edit/QTLTransitionEventFilter.h"
#include "timeline/view/QTimeSignView.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMMenu.h"

#include <QAction>
#include <QtDebug>
#include <algorithm>

QTLMenuManagerDelegate::QTLMenuManagerDelegate(QObject *parent) : QObject(parent) {}

// The manager passes this result on as it is, so a delegate that does not override trackMenu shows
// no menu over tracks and clips at all.
QMenu *QTLMenuManagerDelegate::trackMenu(const QPoint &, QTrackItemChunk *, QTLMediaChunk *, int) { return nullptr; }
QMenu *QTLMenuManagerDelegate::headerMenu(const QPoint &, QTrackItemChunk *, int) { return nullptr; }
QMenu *QTLMenuManagerDelegate::areaMenu(const QPoint &, int, int) { return nullptr; }
// Null has another meaning here than in trackMenu: the manager then falls back to its own speed or
// freeze menu. markerMenu works the same way.
QMenu *QTLMenuManagerDelegate::speedMenu(const QPoint &, QMediaBlockChunk *, qint64, qint64, qint64, int)
{
    return nullptr;
}
QMenu *QTLMenuManagerDelegate::markerMenu(const QPoint &, QMediaBlockChunk *, QTimeSignInfo *, int) { return nullptr; }

// Holds the menus, their entries and the place the last menu was asked for. The track menu is
// refilled each time it is built; the other menus get their entries once, in the constructor.
struct QTLMenuManager::Private
{
    QGMMenu *trackContextMenu = nullptr;
    QGMMenu *insertTrackSubmenu = nullptr;
    QAction *actPasteToPoint = nullptr, *actInsertAbove = nullptr, *actInsertBelow = nullptr, *actAddTrack = nullptr,
            *actRemoveEmptyTracks = nullptr, *actDeleteTrack = nullptr, *actRenameTrack = nullptr,
            *actSelectAllOnTrack = nullptr, *actTrackOnOff = nullptr, *actTrackLock = nullptr,
            *actBringToFront = nullptr, *actBringForward = nullptr, *actSendBackward = nullptr,
            *actSendToBack = nullptr, *actNextMedia = nullptr, *actPreviousMedia = nullptr;
    QGMMenu *blockContextMenu = nullptr;
    QAction *actCut = nullptr, *actCopy = nullptr, *actPaste = nullptr, *actDelete = nullptr;
    QGMMenu *speedContextMenu = nullptr;
    QAction *actSpeedCustom = nullptr;
    QGMMenu *slowSubmenu = nullptr, *fastSubmenu = nullptr;
    QAction *actSpeedNormal = nullptr;
    QGMMenu *freezeContextMenu = nullptr;
    QAction *actFreezeDuration = nullptr, *actFreezeDelete = nullptr;
    QGMMenu *markerContextMenu = nullptr;
    QAction *actEditMarker = nullptr, *actDeleteMarker = nullptr, *actClearMarkers = nullptr;
    QGMTimeLineWgt *timeline = nullptr;
    // Set by popupTrackMenu for callers of menuTrack(). The entries do not use it but look the
    // track up again, so they do not depend on a pointer kept from when the menu opened.
    QTrackItemChunk *menuTrack = nullptr;
    // In track view viewport coordinates. It is the only link between an open menu and the entry
    // chosen from it.
    QPoint menuPoint;
    QTLMenuManagerDelegate *delegate = nullptr;
    QTLMenuManager *receiver = nullptr;

    // A non-null view implies a non-null timeline. Several slots test just the view and then use
    // the timeline, so keep that implication if this changes.
    QTrackView *view() const { return timeline ? timeline->trackView() : nullptr; }
};

namespace {

// Makes an action owned by the manager and wired to one of its slots. The object name is the key
// action() searches for, so renaming it breaks lookups by name. Because the manager is the parent,
// the same action can be put into a menu again after that menu was cleared.
template <class Slot>
QAction *entry(QTLMenuManager *manager, const QString &text, const char *name, Slot slot)
{
    auto *action = new QAction(text, manager);
    action->setObjectName(QLatin1String(name));
    QObject::connect(action, &QAction::triggered, manager, slot);
    return action;
}

} // namespace

QTLMenuManager::QTLMenuManager(QGMTimeLineWgt *timeline, QObject *parent)
    : QObject(parent), d(new Private)
{
    d->timeline = timeline;
    d->receiver = this;
    // Needs d->timeline, set just above. The menus receive this view as their parent, so the
    // timeline should have its track view by the time the manager is made.
    QWidget *owner = d->view();

    d->trackContextMenu = new QGMMenu(owner);
    // Filled here once, but attached to the track menu only by builtInTrackMenu, and only when
    // there is a track to insert next to.
    d->insertTrackSubmenu = new QGMMenu(tr("Insert Track"), d->trackContextMenu);
    d->actPasteToPoint = entry(this, tr("Paste"), "actTrackPasteBkChunk", &QTLMenuManager::actTrackPasteBkChunk);
    d->actInsertAbove = entry(this, tr("Above"), "actInsetTrackTop", &QTLMenuManager::actInsetTrackTop);
    d->actInsertBelow = entry(this, tr("Bottom"), "actInsetTrackBottom", &QTLMenuManager::actInsetTrackBottom);
    d->insertTrackSubmenu->addAction(d->actInsertAbove);
    d->insertTrackSubmenu->addAction(d->actInsertBelow);
    d->actAddTrack = entry(this, tr("Add Track"), "actAddTrack", &QTLMenuManager::actAddTrack);
    d->actRemoveEmptyTracks =
        entry(this, tr("Remove All Empty Tracks"), "actDelectEmptyTrack", &QTLMenuManager::actDelectEmptyTrack);
    d->actDeleteTrack = entry(this, tr("Delect Track"), "actDelectThisTrack", &QTLMenuManager::actDelectThisTrack);
    d->actRenameTrack = entry(this, tr("Rename Track"), "actTrackRename", &QTLMenuManager::actTrackRename);
    d->actSelectAllOnTrack =
        entry(this, tr("Select All Media on Track"), "actTrackSelectAll", &QTLMenuManager::actTrackSelectAll);
    // This text and the one for locking are starting values; builtInTrackMenu replaces them to
    // match the state of the track under the point.
    d->actTrackOnOff = entry(this, tr("Turn Track Off"), "actChangeTrackDisable", &QTLMenuManager::actChangeTrackDisable);
    d->actTrackLock = entry(this, tr("Lock Track"), "actChangeTrackLocked", &QTLMenuManager::actChangeTrackLocked);
    // The four level entries share one slot, which tells them apart by comparing the sender with
    // these pointers, not by name or text.
    d->actBringToFront = entry(this, tr("Bring to Front"), "actBringToFront", &QTLMenuManager::actChangeTrackLevels);
    d->actBringForward = entry(this, tr("Bring Forward"), "actBringForward", &QTLMenuManager::actChangeTrackLevels);
    d->actSendBackward = entry(this, tr("Send Backward"), "actSendBackward", &QTLMenuManager::actChangeTrackLevels);
    d->actSendToBack = entry(this, tr("Send to Back"), "actSendToBack", &QTLMenuManager::actChangeTrackLevels);
    d->actNextMedia = entry(this, tr("Next Media"), "actSeekNextMedia", &QTLMenuManager::actSeekNextMedia);
    d->actPreviousMedia = entry(this, tr("Previous Media"), "actSeekPreMedia", &QTLMenuManager::actSeekPreMedia);

    d->blockContextMenu = new QGMMenu(owner);
    d->actCut = entry(this, tr("Cut"), "shearBkChunk", &QTLMenuManager::shearBkChunk);
    d->actCopy = entry(this, tr("Copy"), "copySelectBkChunk", &QTLMenuManager::copySelectBkChunk);
    d->actPaste = entry(this, tr("Paste"), "pasteBkChunk", &QTLMenuManager::pasteBkChunk);
    d->actDelete = entry(this, tr("Delete"), "deleteSelectBkChunk", &QTLMenuManager::deleteSelectBkChunk);
    d->blockContextMenu->addAction(d->actCut);
    d->blockContextMenu->addAction(d->actCopy);
    d->blockContextMenu->addAction(d->actPaste);
    d->blockContextMenu->addSeparator();
    d->blockContextMenu->addAction(d->actDelete);

    d->speedContextMenu = new QGMMenu(owner);
    d->actSpeedCustom = entry(this, tr("Speed Custom"), "changeSpeedCustom", &QTLMenuManager::changeSpeedCustom);
    d->speedContextMenu->addAction(d->actSpeedCustom);
    d->speedContextMenu->addSeparator();
    d->slowSubmenu = new QGMMenu(tr("Slow"), d->speedContextMenu);
    d->fastSubmenu = new QGMMenu(tr("Fast"), d->speedContextMenu);
    d->speedContextMenu->addMenu(d->slowSubmenu);
    d->speedContextMenu->addMenu(d->fastSubmenu);
    d->actSpeedNormal = entry(this, tr("Normal"), "changeSpeedNarmal", &QTLMenuManager::changeSpeedNarmal);
    d->speedContextMenu->addAction(d->actSpeedNormal);
    // The text is also the data: changeMediaSpeed parses the rate out of it. That is why it is not
    // passed through tr(), and a new rate must keep the form of a number followed by one
    // character. All rate entries share one object name, so action("changeMediaSpeed") finds just
    // one of them.
    for (const char *rate : {"0.5", "0.25", "0.1", "0.05", "0.01"})
        d->slowSubmenu->addAction(entry(this, QLatin1String(rate) + QLatin1Char('x'), "changeMediaSpeed",
                                        &QTLMenuManager::changeMediaSpeed));
    for (const char *rate : {"2", "4", "8", "20", "50", "100"})
        d->fastSubmenu->addAction(entry(this, QLatin1String(rate) + QLatin1Char('x'), "changeMediaSpeed",
                                        &QTLMenuManager::changeMediaSpeed));
    d->freezeContextMenu = new QGMMenu(owner);
    d->actFreezeDuration = entry(this, tr("Duration"), "changeFrameDuration", &QTLMenuManager::changeFrameDuration);
    d->actFreezeDelete = entry(this, tr("Delete"), "deleteFrameFreezeFrame", &QTLMenuManager::deleteFrameFreezeFrame);
    d->freezeContextMenu->addAction(d->actFreezeDuration);
    d->freezeContextMenu->addAction(d->actFreezeDelete);

    d->markerContextMenu = new QGMMenu(owner);
    d->actEditMarker = entry(this, tr("Modify Marker"), "actEditMediaSign", &QTLMenuManager::actEditMediaSign);
    d->actDeleteMarker = entry(this, tr("Delete"), "actDeleteMediaSign", &QTLMenuManager::actDeleteMediaSign);
    d->actClearMarkers = entry(this, tr("Delete All Markers"), "actClearAllSign", &QTLMenuManager::actClearAllSign);
    d->markerContextMenu->addAction(d->actEditMarker);
    d->markerContextMenu->addAction(d->actDeleteMarker);
    d->markerContextMenu->addAction(d->actClearMarkers);
}

QTLMenuManager::~QTLMenuManager()
{
    // The delegate may have been given to another manager since, in which case its pointer must
    // stay. The delegate itself is not deleted, as the manager does not own it.
    if (d->delegate && d->delegate->menuManager() == this)
        d->delegate->setMenuManager(nullptr);
    delete d;
}

void QTLMenuManager::retranslate()
{
    d->actSpeedCustom->setText(tr("Speed Custom"));
    d->slowSubmenu->setTitle(tr("Slow"));
    d->fastSubmenu->setTitle(tr("Fast"));
    d->actSpeedNormal->setText(tr("Normal"));
    d->actFreezeDuration->setText(tr("Duration"));
    d->actFreezeDelete->setText(tr("Delete"));
    d->actEditMarker->setText(tr("Modify Marker"));
    d->actDeleteMarker->setText(tr("Delete"));
    d->actClearMarkers->setText(tr("Delete All Markers"));
    if (d->timeline && d->timeline->timeSignView())
        d->timeline->timeSignView()->retranslate();
}

// Finds an entry by object name and returns null when there is none. If several entries share the
// name, the first one found wins.
QAction *QTLMenuManager::action(const char *name) const
{
    const QString wanted = QLatin1String(name);
    for (QAction *a : findChildren<QAction *>()) {
        if (a->objectName() == wanted)
            return a;
    }
    // The entries made by this class are children of the manager and were covered above. This pass
    // reaches actions that other code added to the menus with some other parent.
    for (QGMMenu *menu : shortcutMenus()) {
        for (QAction *a : menu->actions()) {
            if (a->objectName() == wanted)
                return a;
        }
    }
    return nullptr;
}

// Passing null brings the built-in track menu back. The delegate has to outlive its use here,
// since only the plain pointer is kept.
void QTLMenuManager::setDelegate(QTLMenuManagerDelegate *delegate)
{
    d->delegate = delegate;
    if (delegate)
        delegate->setMenuManager(this);
}

QTLMenuManagerDelegate *QTLMenuManager::delegate() const { return d->delegate; }

// Lists the submenus along with their parent menus, because action() looks only at the direct
// actions of each menu.
QList<QGMMenu *> QTLMenuManager::shortcutMenus() const
{
    return {d->trackContextMenu, d->insertTrackSubmenu, d->blockContextMenu, d->speedContextMenu,
            d->slowSubmenu,      d->fastSubmenu,        d->freezeContextMenu, d->markerContextMenu};
}

QPoint QTLMenuManager::menuPoint() const { return d->menuPoint; }
QTrackItemChunk *QTLMenuManager::menuTrack() const { return d->menuTrack; }

// ---- choosing ----

QMenu *QTLMenuManager::trackMenu(const QPoint &point, QTrackItemChunk *track, QTLMediaChunk *clip)
{
    // With a delegate set its answer is final, even when null. A delegate that wants the standard
    // menu for some cases has to call builtInTrackMenu itself.
    if (d->delegate)
        return d->delegate->trackMenu(point, track, clip, 0);
    return builtInTrackMenu(point, track, clip);
}

// Returns the block menu when the point is on a clip, and otherwise refills the track menu for the
// track, or for no track. The returned menu is shared and reused, so its contents and enabled
// states hold only until the next call.
QMenu *QTLMenuManager::builtInTrackMenu(const QPoint &point, QTrackItemChunk *track, QTLMediaChunk *clip)
{
    QTrackView *view = d->view();
    QTrackManager *manager = d->timeline ? d->timeline->trackManager(false) : nullptr;
    if (!view || !manager)
        return nullptr;
    const bool clipboard = !view->isClipboardEmpty();
    if (clip) {
        // The block entries act on the selection, not on the clip under the point, so with nothing
        // checked there is nothing to offer and no menu appears.
        if (manager->checkedCount() == 0)
            return nullptr;
        d->actCut->setEnabled(true);
        d->actCopy->setEnabled(true);
        d->actDelete->setEnabled(true);
        d->actPaste->setEnabled(clipboard);
        return d->blockContextMenu;
    }
    QGMMenu *menu = d->trackContextMenu;
    // Clearing drops the separators of the last build, while the entries survive because the
    // manager owns them. Without it each opening would append another set of separators.
    menu->clear();
    menu->addAction(d->actPasteToPoint);
    menu->addSeparator();
    // An empty track still counts as a place to insert beside, but it cannot be deleted, renamed,
    // switched off, locked or moved between levels.
    const bool realTrack = track && !track->isEmptyTrack();
    // Inside a combined clip the entries that add, remove or rename tracks are left out, and a
    // real track gets the level entries instead. Pasting and stepping between clips are offered in
    // both cases.
    if (!d->timeline->combinedClip()) {
        if (track) {
            menu->addMenu(d->insertTrackSubmenu);
            menu->addAction(d->actDeleteTrack);
        } else {
            menu->addAction(d->actAddTrack);
        }
        menu->addAction(d->actRemoveEmptyTracks);
        menu->addAction(d->actRenameTrack);
        menu->addSeparator();
        menu->addAction(d->actSelectAllOnTrack);
        menu->addAction(d->actTrackOnOff);
        menu->addAction(d->actTrackLock);
        menu->addSeparator();
    } else if (realTrack) {
        menu->addAction(d->actBringToFront);
        menu->addAction(d->actBringForward);
        menu->addAction(d->actSendBackward);
        menu->addAction(d->actSendToBack);
        menu->addSeparator();
    }
    menu->addAction(d->actPreviousMedia);
    menu->addAction(d->actNextMedia);

    d->actPasteToPoint->setEnabled(clipboard);
    // Since the actions are reused, every state that depends on the track is set on each build;
    // otherwise it would carry over from the last track.
    d->actInsertAbove->setEnabled(track != nullptr);
    d->actRenameTrack->setEnabled(realTrack);
    d->actDeleteTrack->setEnabled(realTrack);
    d->actSelectAllOnTrack->setEnabled(track && track->childCount() > 0);
    d->actPreviousMedia->setEnabled(view->canSeekNeighbourClip(false));
    d->actNextMedia->setEnabled(view->canSeekNeighbourClip(true));
    const int row = view->rowAtPoint(point);
    bool visible = false;
    // The call reports through its return value whether the row has a state to read, and through
    // the pointer what it is. The text names what a click will do, so a visible track shows "Turn
    // Track Off". If the state can't be read the entry is disabled and keeps its old text.
    if (realTrack && d->timeline->isRowTrackVisible(row, &visible)) {
        d->actTrackOnOff->setText(visible ? tr("Turn Track Off") : tr("Turn Track On"));
        d->actTrackOnOff->setEnabled(true);
    } else {
        d->actTrackOnOff->setEnabled(false);
    }
    bool locked = false;
    if (realTrack && d->timeline->isRowTrackLocked(row, &locked)) {
        d->actTrackLock->setText(locked ? tr("Unlock Track") : tr("Lock Track"));
        d->actTrackLock->setEnabled(true);
    } else {
        d->actTrackLock->setEnabled(false);
    }
    return menu;
}

QMenu *QTLMenuManager::headerMenu(const QPoint &point, QTrackItemChunk *track)
{
    // There is no built-in header menu, so without a delegate nothing pops up. areaMenu follows
    // the same rule.
    return d->delegate ? d->delegate->headerMenu(point, track, 0) : nullptr;
}

QMenu *QTLMenuManager::areaMenu(const QPoint &point, int flag)
{
    return d->delegate ? d->delegate->areaMenu(point, flag, 0) : nullptr;
}

QMenu *QTLMenuManager::speedMenu(const QPoint &point, QMediaBlockChunk *clip, qint64 segmentStart,
                                 qint64 sourceLength, qint64 length)
{
    // Unlike trackMenu, a null from the delegate is not final here, so a delegate can replace the
    // menu for some segments and leave the rest to the built-in ones.
    if (d->delegate) {
        if (QMenu *menu = d->delegate->speedMenu(point, clip, segmentStart, sourceLength, length, 0))
            return menu;
    }
    // A segment without source time is a freeze frame.
    return sourceLength != 0 ? d->speedContextMenu : d->freezeContextMenu;
}

QMenu *QTLMenuManager::markerMenu(const QPoint &point, QMediaBlockChunk *clip, QTimeSignInfo *marker)
{
    if (d->delegate) {
        // The clip and marker matter only to the delegate. The built-in menu is the same for every
        // marker, and its entries find theirs from menuPoint.
        if (QMenu *menu = d->delegate->markerMenu(point, clip, marker, 0))
            return menu;
    }
    return d->markerContextMenu;
}

// ---- requests ----

void QTLMenuManager::popupAt(QMenu *menu, const QPoint &point, QWidget *from)
{
    // A null menu is the normal way to say that there is nothing to show. popup() returns at once,
    // so the chosen entry runs after the popup method has ended and can't rely on its local
    // variables.
    if (menu && from)
        menu->popup(from->mapToGlobal(point));
}

void QTLMenuManager::popupTrackMenu(const QPoint &point)
{
    QTrackView *view = d->view();
    if (!view)
        return;
    d->menuPoint = point;
    QTrackItemChunk *track = nullptr;
    QTLMediaChunk *clip = nullptr;
    view->trackAndBlockAt(point, &track, &clip);
    // Point and track are stored before the menu is chosen, so a delegate can already read them
    // through menuPoint() and menuTrack().
    d->menuTrack = track;
    popupAt(trackMenu(point, track, clip), point, view->viewport());
}

void QTLMenuManager::popupHeaderMenu(const QPoint &point)
{
    QTrackView *view = d->view();
    if (!view || !d->timeline)
        return;
    // The point arrives in header coordinates. Only its height is of use in the track view, so x
    // becomes 0 and the lookup happens at the view's left edge. The menu itself still opens at the
    // original point, mapped from the header.
    d->menuPoint = QPoint(0, point.y());
    QTrackItemChunk *track = nullptr;
    QTLMediaChunk *clip = nullptr;
    view->trackAndBlockAt(d->menuPoint, &track, &clip);
    popupAt(headerMenu(d->menuPoint, track), point, d->timeline->trackHeaderView());
}

void QTLMenuManager::popupTransitionMenu(const QPoint &point)
{
    // Transitions have no menu of their own.
    Q_UNUSED(point)
}

// Fills out with the speed segment under the point. True guarantees that the view, its speed
// filter and out.clip are all non-null, which the speed slots rely on when they use the filter
// without another check. After false the contents of out must not be used.
bool QTLMenuManager::segmentAt(const QPoint &point, Segment &out) const
{
    QTrackView *view = d->view();
    QTLSpeedRateEventFilter *speed = view ? view->speedRateEventFilter() : nullptr;
    return speed && speed->speedSegmentAt(point, &out.clip, &out.start, &out.sourceLength, &out.length) && out.clip;
}

// Returns the marker under the point, with its clip in the out parameter. A non-null result proves
// that the view and its marker filter exist, so the marker slots use both directly.
QTimeSignInfo *QTLMenuManager::markerAt(const QPoint &point, QMediaBlockChunk **clip) const
{
    QTrackView *view = d->view();
    QTLMediaSignEventFilter *markers = view ? view->mediaSignEventFilter() : nullptr;
    return markers ? markers->signUnderPoint(point, clip) : nullptr;
}

void QTLMenuManager::popupSpeedMenu(const QPoint &point)
{
    QTrackView *view = d->view();
    Segment segment;
    if (!view || !segmentAt(point, segment))
        return;
    // Stored only once a segment was found, so a miss leaves the point of the previous menu in
    // place. popupMarkerMenu does the same.
    d->menuPoint = point;
    popupAt(speedMenu(point, segment.clip, segment.start, segment.sourceLength, segment.length), point,
            view->viewport());
}

void QTLMenuManager::popupMarkerMenu(const QPoint &point)
{
    QTrackView *view = d->view();
    QMediaBlockChunk *clip = nullptr;
    QTimeSignInfo *marker = view ? markerAt(point, &clip) : nullptr;
    if (!marker)
        return;
    d->menuPoint = point;
    popupAt(markerMenu(point, clip, marker), point, view->viewport());
}

// ---- track entries ----

void QTLMenuManager::actTrackPasteBkChunk()
{
    // Pastes where the menu was opened, whereas pasteBkChunk, the paste entry of the block menu,
    // pastes at the playhead.
    if (QTrackView *view = d->view())
        view->pasteAtPoint(d->menuPoint);
}

void QTLMenuManager::actAddTrack()
{
    if (d->timeline)
        d->timeline->appendTrack();
}

// Inserts a track next to the one under menuPoint, as a single undo group when undo is recording.
void QTLMenuManager::insertTrackAt(bool above)
{
    QTrackView *view = d->view();
    QTrackManager *manager = d->timeline ? d->timeline->trackManager(false) : nullptr;
    if (!view || !manager)
        return;
    // Model rows grow up the screen (the tracks show in reverse), so above is one row higher.
    const int row = view->modelRowAtPoint(d->menuPoint);
    // With the menu on row 3, above inserts at 4 and below at 3, which pushes the old track up to
    // 4. A point on no track gives a negative row and ends up at row 1 through the limit below.
    int target = above ? row + 1 : row;
    if (row < 0)
        target = 0;
    // Row 0 is the reverse spacer, which stays first.
    target = std::max(target, 1);
    QGMTLUndoManager *undo = d->timeline->undoManager();
    // Decided once before the insert, so that the begin and end calls stay paired even if the
    // recording state changes in between.
    const bool group = undo && undo->isUndoRecording();
    if (group)
        undo->beginUndoEvents(above ? QStringLiteral("QTLMenuManager::actInsetTrackTop")
                                    : QStringLiteral("QTLMenuManager::actInsetTrackBottom"));
    d->timeline->insertTrack(0, target);
    if (group)
        undo->endUndoEvents();
}

void QTLMenuManager::actInsetTrackTop() { insertTrackAt(true); }
void QTLMenuManager::actInsetTrackBottom() { insertTrackAt(false); }

void QTLMenuManager::actDelectEmptyTrack()
{
    if (d->timeline)
        d->timeline->deleteEmptyTracks();
}

void QTLMenuManager::actDelectThisTrack()
{
    QTrackView *view = d->view();
    if (!view)
        return;
    QTrackItemChunk *track = nullptr;
    QTLMediaChunk *clip = nullptr;
    // The track is looked up again, since the tracks may have changed while the menu was open. If
    // none is there now, nothing is deleted.
    view->trackAndBlockAt(d->menuPoint, &track, &clip);
    if (!track)
        return;
    const int row = d->timeline->rowOfTrack(track);
    qDebug() << "-=-=-=row" << row;
    d->timeline->deleteTrack(row);
}

void QTLMenuManager::actTrackRename()
{
    QTrackView *view = d->view();
    if (!view || !d->timeline->trackHeaderView())
        return;
    // A negative row means the point is on no track. It must not reach the header's editor;
    // actTrackSelectAll has the same guard.
    const int row = view->rowAtPoint(d->menuPoint);
    if (row >= 0)
        d->timeline->trackHeaderView()->editTrackName(row);
}

void QTLMenuManager::actTrackSelectAll()
{
    QTrackView *view = d->view();
    if (!view)
        return;
    const int row = view->rowAtPoint(d->menuPoint);
    if (row >= 0)
        view->selectTrackBlocks(row);
}

void QTLMenuManager::actChangeTrackDisable()
{
    QTrackView *view = d->view();
    if (!view)
        return;
    const int row = view->rowAtPoint(d->menuPoint);
    bool visible = false;
    // The state is read afresh instead of being taken from the entry's text, which may be out of
    // date by now. A row without a readable state is left alone.
    if (d->timeline->isRowTrackVisible(row, &visible))
        d->timeline->setRowTrackVisible(row, !visible);
}

void QTLMenuManager::actChangeTrackLocked()
{
    QTrackView *view = d->view();
    if (!view)
        return;
    const int row = view->rowAtPoint(d->menuPoint);
    bool locked = false;
    if (d->timeline->isRowTrackLocked(row, &locked))
        d->timeline->setRowTrackLocked(row, !locked);
}

void QTLMenuManager::actChangeTrackLevels()
{
    QTrackView *view = d->view();
    // Null when the slot is called directly instead of through a signal. The operation is known
    // only from the sender, so such a call does nothing; use changeTrackLevels for that.
    QObject *from = sender();
    if (!view || !from)
        return;
    int operation = -1;
    if (from == d->actBringToFront)
        operation = BringToFront;
    else if (from == d->actBringForward)
        operation = BringForward;
    else if (from == d->actSendBackward)
        operation = SendBackward;
    else if (from == d->actSendToBack)
        operation = SendToBack;
    QTrackItemChunk *track = nullptr;
    QTLMediaChunk *clip = nullptr;
    view->trackAndBlockAt(d->menuPoint, &track, &clip);
    changeTrackLevels(track, operation);
}

// Moves a track within the rows from first to last. A target outside that range is dropped, not
// clamped, so a step past either end does nothing.
void QTLMenuManager::changeTrackLevels(QTrackItemChunk *track, int operation)
{
    if (!track || !d->timeline)
        return;
    const int row = d->timeline->rowOfTrack(track);
    const int count = d->timeline->trackCount();
    // Row 0 never takes part, and one more row is kept back while there is an empty track. With 5
    // rows the range is 1 to 4, or 2 to 4 with an empty track, where bringing row 2 forward gives
    // 1 and is ignored.
    const int first = d->timeline->getEmptyTrack() ? 2 : 1;
    const int last = count - 1;
    // Fewer than two movable tracks leave nothing to reorder.
    if (last - first < 1)
        return;
    int target = row;
    switch (operation) {
    case BringToFront:
        target = first;
        break;
    case BringForward:
        target = row - 1;
        break;
    case SendBackward:
        target = row + 1;
        break;
    case SendToBack:
        target = last;
        break;
    // An unknown operation, such as the -1 from actChangeTrackLevels, keeps the target equal to
    // the row.
    default:
        break;
    }
    if (target >= first && target <= last)
        d->timeline->trackMoveTo(row, target);
}

void QTLMenuManager::actSeekNextMedia()
{
    // True means the next clip and false the previous one, matching the canSeekNeighbourClip calls
    // that enable these entries.
    if (QTrackView *view = d->view())
        view->seekNeighbourClip(true);
}

void QTLMenuManager::actSeekPreMedia()
{
    if (QTrackView *view = d->view())
        view->seekNeighbourClip(false);
}

// ---- block entries ----

void QTLMenuManager::copySelectBkChunk()
{
    if (QTrackView *view = d->view())
        view->copySelectedBlocks();
}

void QTLMenuManager::pasteBkChunk()
{
    if (QTrackView *view = d->view())
        view->pasteAtPlayhead();
}

void QTLMenuManager::shearBkChunk()
{
    if (QTrackView *view = d->view())
        view->cutSelectedBlocks();
}

void QTLMenuManager::deleteSelectBkChunk()
{
    if (QTrackView *view = d->view())
        view->deleteSelectedBlocks();
}

void QTLMenuManager::deleteSelectTransChunk()
{
    // None of the built-in menus has an entry for this; it acts on the transition filter's own
    // selection and ignores menuPoint.
    QTrackView *view = d->view();
    if (QTLTransitionEventFilter *filter = view ? view->transitionEventFilter() : nullptr)
        filter->deleteSelectTransition();
}

// ---- speed entries ----

void QTLMenuManager::changeSpeedCustom()
{
    // Changes nothing itself: the signal hands the segment to whoever listens, who then has to
    // apply the new speed.
    Segment segment;
    if (segmentAt(d->menuPoint, segment))
        emit emitSpeedCustom(segment.clip, segment.start, segment.sourceLength, segment.length);
}

void QTLMenuManager::changeMediaSpeed()
{
    auto *entry = qobject_cast<QAction *>(sender());
    Segment segment;
    // A freeze frame has no source time, so a rate would give it length 0; it is skipped here and
    // in changeSpeedNarmal.
    if (!entry || !segmentAt(d->menuPoint, segment) || segment.sourceLength == 0)
        return;
    // The entry reads "<rate>x".
    bool ok = false;
    const double rate = entry->text().chopped(1).toDouble(&ok);
    if (!ok || rate <= 0)
        return;
    // The new length is the source length divided by the rate: 1000 becomes 2000 at 0.5x and 250
    // at 4x, with any fraction cut off. It starts from the source length, not the current one, so
    // choosing 2x twice does not give 4x.
    const qint64 length = qint64(double(segment.sourceLength) / rate);
    d->view()->speedRateEventFilter()->setMediaSpeedDuration(segment.clip, segment.start, length);
}

void QTLMenuManager::changeSpeedNarmal()
{
    Segment segment;
    // Normal speed means the segment lasts as long as its source.
    if (segmentAt(d->menuPoint, segment) && segment.sourceLength != 0)
        d->view()->speedRateEventFilter()->setMediaSpeedDuration(segment.clip, segment.start, segment.sourceLength);
}

void QTLMenuManager::changeFrameDuration()
{
    Segment segment;
    // Only the current length is sent, as a freeze frame has no source length to report. The
    // listener applies the new duration.
    if (segmentAt(d->menuPoint, segment))
        emit emitFrameDuration(segment.clip, segment.start, segment.length);
}

void QTLMenuManager::deleteFrameFreezeFrame()
{
    Segment segment;
    if (segmentAt(d->menuPoint, segment))
        d->view()->speedRateEventFilter()->deleteMediaSpeed(segment.clip, segment.start);
}

// ---- clip marker entries ----

void QTLMenuManager::actEditMediaSign()
{
    QMediaBlockChunk *clip = nullptr;
    // The signal belongs to the marker filter, not to this manager, so listeners connect there.
    if (QTimeSignInfo *marker = markerAt(d->menuPoint, &clip))
        emit d->view()->mediaSignEventFilter()->emitEditSign(clip, marker);
}

void QTLMenuManager::actDeleteMediaSign()
{
    QMediaBlockChunk *clip = nullptr;
    if (QTimeSignInfo *marker = markerAt(d->menuPoint, &clip))
        d->view()->mediaSignEventFilter()->removeMediaSign(clip, marker);
}

void QTLMenuManager::actClearAllSign()
{
    QTrackView *view = d->view();
    if (!view || !d->timeline)
        return;
    QGMTLUndoManager *undo = d->timeline->undoManager();
    // Has to be declared before both clears and live until the function ends, so that removing the
    // clip markers and the ruler's markers falls into the same group.
    QGMTLUndoGroup group(undo, QStringLiteral("QTLMenuManager::actClearAllSign"));
    if (QTLMediaSignEventFilter *markers = view->mediaSignEventFilter())
        markers->clear();
    if (QTimeSignView *ruler = d->timeline->timeSignView())
        ruler->clear();
}
