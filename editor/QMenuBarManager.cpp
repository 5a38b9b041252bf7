/*
 * Builds the editor's menu bar from two static tables, one for items and one for menu titles, and
 * links the items to the controller's signals. The constructor creates the menus and actions and
 * stores each action in the member its row names. setController then connects them and pulls the
 * first edit and view state; until it has run, the state methods return without effect. File and
 * export items are refreshed from the controller as their menus open, edit items whenever the
 * controller reports a change. Play quality is passed around as a position in its submenu.
 */
#include "editor/QMenuBarManager.h"

#include "editor/common/EditorSkins.h"
#include "editor/QMenuController.h"
#include "online/QGAInfoDelegate.h"
#include "project/RecentProjectList.h"
#include "widgets/QGMMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenuBar>

// One menu item: its action member, text, default key (a standard key, or a key text, or none), whether the key
// works in the whole application, its shortcut-table command id (0 for none) and its controller signal.
struct QMenuBarManager::Item
{
    // A pointer to member, so that one static row can name the slot that each manager object fills
    // with its own action.
    QAction *QMenuBarManager::*action;
    const char *text;
    QKeySequence::StandardKey standardKey;
    const char *keyText;
    bool application;
    int id;
    // A signal without parameters: a checkable item's new check state is not passed on to the
    // controller.
    void (QMenuController::*signal)();
};

namespace {
// Marks a row without a standard key; addItem then looks at the key text.
constexpr auto kNoKey = QKeySequence::UnknownKey;

} // namespace

// Ties a menu member to its untranslated title, so that addMenu and retranslate use the same
// source text.
struct QMenuBarManager::MenuTitle
{
    QGMMenu *QMenuBarManager::*menu;
    const char *title;
};

// Only marks the text for the translation tools; the lookup happens later in tr(). The context has
// to be the class name, or tr() would not find the translation.
#define CB_TR(text) QT_TRANSLATE_NOOP("QMenuBarManager", text)

// Row order does not set menu order, which comes from the constructor's calls. A new row also
// needs its addItem call there, because setController connects the action of every row without a
// null check. Command ids other than 0 have to be unique, since actionForCommand returns the first
// match.
const QMenuBarManager::Item QMenuBarManager::kItems[] = {
    {&QMenuBarManager::m_newProjectAction, CB_TR("New Project"), QKeySequence::New, nullptr, true, 1, &QMenuController::emitNewProject},
    {&QMenuBarManager::m_openProjectAction, CB_TR("Open Project"), QKeySequence::Open, nullptr, true, 2, &QMenuController::emitOpenProject},
    {&QMenuBarManager::m_importMediaAction, CB_TR("Import Media"), kNoKey, nullptr, false, 0, &QMenuController::emitOpenMediaFile},
    {&QMenuBarManager::m_recordMediaAction, CB_TR("Record Media"), kNoKey, nullptr, false, 0, &QMenuController::emitRecord},
    {&QMenuBarManager::m_preferencesAction, CB_TR("Preferences"), kNoKey, "Ctrl+Shift+,", true, 5, &QMenuController::emitPreferences},
    {&QMenuBarManager::m_projectSettingsAction, CB_TR("Project Settings"), kNoKey, nullptr, false, 0, &QMenuController::emitProjectSettings},
    {&QMenuBarManager::m_keyboardShortcutsAction, CB_TR("Keyboard Shortcuts"), kNoKey, nullptr, false, 0, &QMenuController::emitKeyboardSetting},
    {&QMenuBarManager::m_saveProjectAction, CB_TR("Save Project"), QKeySequence::Save, nullptr, true, 3, &QMenuController::emitProjectSave},
    {&QMenuBarManager::m_saveProjectAsAction, CB_TR("Save Project As..."), kNoKey, "Ctrl+Shift+S", true, 4, &QMenuController::emitProjectSaveAs},
    {&QMenuBarManager::m_archiveProjectAction, CB_TR("Archive Project"), kNoKey, "Ctrl+Shift+A", true, 28, &QMenuController::emitProjectArchive},
    {&QMenuBarManager::m_exitAction, CB_TR("Exit"), QKeySequence::Close, nullptr, true, 6, &QMenuController::emitProjectExit},
    {&QMenuBarManager::m_undoAction, CB_TR("Undo"), QKeySequence::Undo, nullptr, true, 7, &QMenuController::emitUndo},
    {&QMenuBarManager::m_redoAction, CB_TR("Redo"), QKeySequence::Redo, nullptr, true, 8, &QMenuController::emitRedo},
    {&QMenuBarManager::m_cutAction, CB_TR("Cut"), QKeySequence::Cut, nullptr, false, 11, &QMenuController::emitShear},
    {&QMenuBarManager::m_copyAction, CB_TR("Copy"), QKeySequence::Copy, nullptr, false, 9, &QMenuController::emitCopy},
    {&QMenuBarManager::m_pasteAction, CB_TR("Paste"), QKeySequence::Paste, nullptr, false, 10, &QMenuController::emitPaste},
    {&QMenuBarManager::m_deleteAction, CB_TR("Delete"), QKeySequence::Delete, nullptr, false, 12, &QMenuController::emitDelete},
    {&QMenuBarManager::m_rippleDeleteAction, CB_TR("Ripple Delete"), kNoKey, "Shift+Del", false, 13, &QMenuController::emitDelPipple},
    {&QMenuBarManager::m_splitAction, CB_TR("Split"), kNoKey, "Ctrl+B", false, 14, &QMenuController::emitSplit},
    {&QMenuBarManager::m_selectAllAction, CB_TR("Select All"), QKeySequence::SelectAll, nullptr, false, 15, &QMenuController::emitSelAll},
    {&QMenuBarManager::m_deselectAllAction, CB_TR("Deselect All"), QKeySequence::Deselect, nullptr, false, 0, &QMenuController::emitDeselAll},
    {&QMenuBarManager::m_playPauseAction, CB_TR("Play/Pause"), kNoKey, "space", true, 18, &QMenuController::emitPlayPause},
    {&QMenuBarManager::m_stopAction, CB_TR("Stop"), kNoKey, "Ctrl+/", false, 19, &QMenuController::emitStop},
    {&QMenuBarManager::m_fullScreenAction, CB_TR("Full Screen/Restore"), kNoKey, "Alt+Return", true, 20, &QMenuController::emitFullSrceen},
    {&QMenuBarManager::m_previousFrameAction, CB_TR("Previous Frame"), kNoKey, "left", false, 21, &QMenuController::emitPreviousFrame},
    {&QMenuBarManager::m_nextFrameAction, CB_TR("Next Frame"), kNoKey, "right", false, 22, &QMenuController::emitNextFrame},
    {&QMenuBarManager::m_zoomInAction, CB_TR("Zoom In"), kNoKey, "Ctrl+=", false, 26, &QMenuController::emitZoomIn},
    {&QMenuBarManager::m_zoomOutAction, CB_TR("Zoom Out"), kNoKey, "Ctrl+-", false, 27, &QMenuController::emitZoomOut},
    {&QMenuBarManager::m_zoomFitAction, CB_TR("Zoom To Fit"), kNoKey, "Shift+Z", false, 25, &QMenuController::emitZoomFit},
    {&QMenuBarManager::m_projectBeginAction, CB_TR("Project Beginning"), kNoKey, "Shift+left", false, 16, &QMenuController::emitProBegin},
    {&QMenuBarManager::m_projectEndAction, CB_TR("Project End"), kNoKey, "Shift+right", false, 17, &QMenuController::emitProEnd},
    {&QMenuBarManager::m_canvasSnapAction, CB_TR("Enable Canvas Snapping"), kNoKey, nullptr, false, 0, &QMenuController::emitCanvasSnapCheck},
    {&QMenuBarManager::m_exportVideoAction, CB_TR("Export Video"), kNoKey, nullptr, false, 0, &QMenuController::emitExportVideo},
    {&QMenuBarManager::m_exportAudioAction, CB_TR("Export Audio"), kNoKey, nullptr, false, 0, &QMenuController::emitExportAudio},
    {&QMenuBarManager::m_helpAction, CB_TR("Help"), QKeySequence::HelpContents, nullptr, true, 23, &QMenuController::emitHelp},
    {&QMenuBarManager::m_quickStartAction, CB_TR("Quick Start"), kNoKey, nullptr, false, 0, &QMenuController::emitQuickStart},
    {&QMenuBarManager::m_feedbackAction, CB_TR("Feedback"), kNoKey, nullptr, false, 0, &QMenuController::emitFeedback},
    {&QMenuBarManager::m_homeAction, CB_TR("Home"), kNoKey, nullptr, false, 0, &QMenuController::emitHome},
    {&QMenuBarManager::m_updatesAction, CB_TR("Check for Updates"), kNoKey, nullptr, false, 0, &QMenuController::emitUpdate},
    {&QMenuBarManager::m_aboutAction, CB_TR("About"), kNoKey, nullptr, false, 0, &QMenuController::emitAbout},
};

// A menu created through addMenu needs a row here to get its title.
const QMenuBarManager::MenuTitle QMenuBarManager::kMenuTitles[] = {
    {&QMenuBarManager::m_fileMenu, CB_TR("File")},
    {&QMenuBarManager::m_recentMenu, CB_TR("Open Recent")},
    {&QMenuBarManager::m_editMenu, CB_TR("Edit")},
    {&QMenuBarManager::m_viewMenu, CB_TR("View")},
    {&QMenuBarManager::m_qualityMenu, CB_TR("Playback Quality")},
    {&QMenuBarManager::m_zoomMenu, CB_TR("Zoom Timeline")},
    {&QMenuBarManager::m_gotoMenu, CB_TR("Go to")},
    {&QMenuBarManager::m_exportMenu, CB_TR("Export")},
    {&QMenuBarManager::m_helpMenu, CB_TR("Help")},
};

namespace {
// The Qt colour name of an ARGB value, alpha first.
QString argb(QRgb value) { return QColor::fromRgba(value).name(QColor::HexArgb); }
} // namespace

#undef CB_TR

// The order of the calls below is the order on screen, submenus included. Each addMenu result is
// assigned to its member before items are added to it.
QMenuBarManager::QMenuBarManager(QWidget *parent) : QGMWidget(parent), m_window(parent)
{
    m_layout = new QHBoxLayout(this);
    m_menuBar = new QMenuBar(this);
    initTahomaFont(m_menuBar, 13);

    m_fileMenu = addMenu(m_menuBar, &QMenuBarManager::m_fileMenu);
    addItem(m_fileMenu, *itemFor(&QMenuBarManager::m_newProjectAction));
    addItem(m_fileMenu, *itemFor(&QMenuBarManager::m_openProjectAction));
    // Created empty; fileMenuAboutToShow fills it with the recent paths.
    m_recentMenu = addMenu(m_fileMenu, &QMenuBarManager::m_recentMenu);
    m_fileMenu->addSeparator();
    addItem(m_fileMenu, *itemFor(&QMenuBarManager::m_importMediaAction));
    addItem(m_fileMenu, *itemFor(&QMenuBarManager::m_recordMediaAction));
    m_fileMenu->addSeparator();
    addItem(m_fileMenu, *itemFor(&QMenuBarManager::m_preferencesAction));
    addItem(m_fileMenu, *itemFor(&QMenuBarManager::m_projectSettingsAction));
    addItem(m_fileMenu, *itemFor(&QMenuBarManager::m_keyboardShortcutsAction));
    m_fileMenu->addSeparator();
    addItem(m_fileMenu, *itemFor(&QMenuBarManager::m_saveProjectAction));
    addItem(m_fileMenu, *itemFor(&QMenuBarManager::m_saveProjectAsAction));
    addItem(m_fileMenu, *itemFor(&QMenuBarManager::m_archiveProjectAction));
    m_fileMenu->addSeparator();
    addItem(m_fileMenu, *itemFor(&QMenuBarManager::m_exitAction));

    m_editMenu = addMenu(m_menuBar, &QMenuBarManager::m_editMenu);
    addItem(m_editMenu, *itemFor(&QMenuBarManager::m_undoAction));
    addItem(m_editMenu, *itemFor(&QMenuBarManager::m_redoAction));
    m_editMenu->addSeparator();
    addItem(m_editMenu, *itemFor(&QMenuBarManager::m_cutAction));
    addItem(m_editMenu, *itemFor(&QMenuBarManager::m_copyAction));
    addItem(m_editMenu, *itemFor(&QMenuBarManager::m_pasteAction));
    m_editMenu->addSeparator();
    addItem(m_editMenu, *itemFor(&QMenuBarManager::m_deleteAction));
    addItem(m_editMenu, *itemFor(&QMenuBarManager::m_rippleDeleteAction));
    m_editMenu->addSeparator();
    addItem(m_editMenu, *itemFor(&QMenuBarManager::m_splitAction));
    m_editMenu->addSeparator();
    addItem(m_editMenu, *itemFor(&QMenuBarManager::m_selectAllAction));
    addItem(m_editMenu, *itemFor(&QMenuBarManager::m_deselectAllAction));

    m_viewMenu = addMenu(m_menuBar, &QMenuBarManager::m_viewMenu);
    addItem(m_viewMenu, *itemFor(&QMenuBarManager::m_playPauseAction));
    addItem(m_viewMenu, *itemFor(&QMenuBarManager::m_stopAction));
    addItem(m_viewMenu, *itemFor(&QMenuBarManager::m_fullScreenAction));
    addItem(m_viewMenu, *itemFor(&QMenuBarManager::m_previousFrameAction));
    addItem(m_viewMenu, *itemFor(&QMenuBarManager::m_nextFrameAction));
    m_viewMenu->addSeparator();
    m_qualityMenu = addMenu(m_viewMenu, &QMenuBarManager::m_qualityMenu);
    m_qualityGroup = new QActionGroup(this);
    // Exclusive: checking one quality unchecks the one before, so the submenu shows a single
    // choice.
    m_qualityGroup->setExclusive(true);
    // The position in this list is the quality index: "1/4" is 2. actQuality sends it,
    // viewMenuEnableSynchro checks by it and retranslate names by it, so the order has to agree in
    // all of them, and nothing else may be added to this submenu.
    for (const QString &text : {tr("Full"), QStringLiteral("1/2"), QStringLiteral("1/4"), QStringLiteral("1/8"),
                                QStringLiteral("1/16")}) {
        QAction *action = m_qualityMenu->addAction(text);
        action->setCheckable(true);
        m_qualityGroup->addAction(action);
        connect(action, &QAction::triggered, this, &QMenuBarManager::actQuality);
    }
    m_viewMenu->addSeparator();
    m_zoomMenu = addMenu(m_viewMenu, &QMenuBarManager::m_zoomMenu);
    addItem(m_zoomMenu, *itemFor(&QMenuBarManager::m_zoomInAction));
    addItem(m_zoomMenu, *itemFor(&QMenuBarManager::m_zoomOutAction));
    addItem(m_zoomMenu, *itemFor(&QMenuBarManager::m_zoomFitAction));
    m_gotoMenu = addMenu(m_viewMenu, &QMenuBarManager::m_gotoMenu);
    addItem(m_gotoMenu, *itemFor(&QMenuBarManager::m_projectBeginAction));
    addItem(m_gotoMenu, *itemFor(&QMenuBarManager::m_projectEndAction));
    addItem(m_viewMenu, *itemFor(&QMenuBarManager::m_canvasSnapAction))->setCheckable(true);

    m_exportMenu = addMenu(m_menuBar, &QMenuBarManager::m_exportMenu);
    addItem(m_exportMenu, *itemFor(&QMenuBarManager::m_exportVideoAction));
    addItem(m_exportMenu, *itemFor(&QMenuBarManager::m_exportAudioAction));

    m_helpMenu = addMenu(m_menuBar, &QMenuBarManager::m_helpMenu);
    addItem(m_helpMenu, *itemFor(&QMenuBarManager::m_helpAction));
    addItem(m_helpMenu, *itemFor(&QMenuBarManager::m_quickStartAction));
    addItem(m_helpMenu, *itemFor(&QMenuBarManager::m_feedbackAction));
    m_helpMenu->addSeparator();
    addItem(m_helpMenu, *itemFor(&QMenuBarManager::m_homeAction));
    addItem(m_helpMenu, *itemFor(&QMenuBarManager::m_updatesAction));
    m_helpMenu->addSeparator();
    addItem(m_helpMenu, *itemFor(&QMenuBarManager::m_aboutAction));

    // A standard key is the desktop's choice: where it is a key that another item has as its own (Deselect is
    // Ctrl+Shift+A on X11, Archive Project's key), the item goes without, or the key would be ambiguous and do
    // nothing at all.
    for (const Item &item : kItems) {
        // Runs after all items have been added, since it reads their actions. Only rows with a key
        // text are compared against, so the item with the explicit key keeps it. A standard key
        // with no binding on the platform is an empty sequence and matches none of them.
        if (item.standardKey == kNoKey)
            continue;
        QAction *action = this->*item.action;
        for (const Item &other : kItems)
            if (other.keyText && QKeySequence::fromString(QString::fromLatin1(other.keyText), QKeySequence::NativeText)
                                     == action->shortcut())
                action->setShortcut(QKeySequence());
    }

    // The state is read at the moment a menu opens, so what the user sees is current without the
    // controller having to announce each change.
    connect(m_fileMenu, &QMenu::aboutToShow, this, &QMenuBarManager::fileMenuAboutToShow);
    connect(m_editMenu, &QMenu::aboutToShow, this, &QMenuBarManager::editMenuAboutToShow);
    connect(m_viewMenu, &QMenu::aboutToShow, this, &QMenuBarManager::viewMenuAboutToShow);
    connect(m_exportMenu, &QMenu::aboutToShow, this, &QMenuBarManager::exportMenuAboutToShow);
    connect(m_helpMenu, &QMenu::aboutToShow, this, &QMenuBarManager::helpMenuAboutToShow);

    m_layout->setMenuBar(m_menuBar);
    const QRgb text = 0xfff0f0f0;
    // Colours are written as #AARRGGBB: the bar is fully transparent, a selected title gets black
    // at alpha 60 of 255, and a pressed one black at alpha 120.
    m_menuBar->setStyleSheet(
        QStringLiteral("QMenuBar {background-color:%1;color:%2;}").arg(argb(0x00000000), argb(text))
        + QStringLiteral("QMenuBar::item:selected {background-color:%1; color:%2;}").arg(argb(0x3c000000), argb(text))
        + QStringLiteral("QMenuBar::item:pressed {background-color:%1; color:%2;}").arg(argb(0x78000000), argb(text)));
    setBackgroundColor(QColor(255, 0, 0, 0));
}

// Looks the title up by member and hangs the menu on a menu bar or on another menu, whichever the
// parent is. The member itself is not set here: the caller assigns the result.
QGMMenu *QMenuBarManager::addMenu(QWidget *parent, QGMMenu *QMenuBarManager::*member)
{
    const char *title = "";
    for (const MenuTitle &entry : kMenuTitles)
        if (entry.menu == member)
            title = entry.title;
    auto *menu = new QGMMenu(tr(title), parent);
    initMenuStyle(menu);
    // A menu bar is not a QMenu, so the two kinds of parent need separate casts. With another kind
    // of parent the menu would exist but be attached nowhere.
    if (auto *bar = qobject_cast<QMenuBar *>(parent))
        bar->addMenu(menu);
    else if (auto *owner = qobject_cast<QMenu *>(parent))
        owner->addMenu(menu);
    return menu;
}

// Creates the action for one row, gives it its default key and stores it in the row's member. The
// action is returned too, so that the caller can adjust it, as the canvas snapping item does to
// become checkable.
QAction *QMenuBarManager::addItem(QMenu *menu, const Item &item)
{
    QAction *action = menu->addAction(tr(item.text));
    // The standard key wins over a key text, and a row with neither gets no shortcut. "Ctrl+B" on
    // Split is used because its standard key is kNoKey.
    if (item.standardKey != kNoKey)
        action->setShortcut(QKeySequence(item.standardKey));
    else if (item.keyText)
        action->setShortcut(QKeySequence::fromString(QString::fromLatin1(item.keyText), QKeySequence::NativeText));
    // Without this the default context applies and the key works only while the action's own
    // window is active. Play/Pause is application-wide, Split is not.
    if (item.application)
        action->setShortcutContext(Qt::ApplicationShortcut);
    this->*item.action = action;
    return action;
}

// Finds the row by comparing member pointers, which identify a row uniquely. The result points
// into the static table and stays valid for the whole run.
const QMenuBarManager::Item *QMenuBarManager::itemFor(QAction *QMenuBarManager::*member) const
{
    for (const Item &item : kItems)
        if (item.action == member)
            return &item;
    // The constructor dereferences the result directly, so a member without a row is a programming
    // error. Reaching this line is undefined behaviour, not a null return to be handled.
    Q_UNREACHABLE();
    return nullptr;
}

// Maps a shortcut-table id to its action: 28 gives Archive Project, while 24 is in no row and
// gives null.
QAction *QMenuBarManager::actionForCommand(int id) const
{
    // Several rows have id 0 for "no command"; without this check 0 would return the first of
    // them, Import Media.
    if (id <= 0)
        return nullptr;
    for (const Item &item : kItems)
        if (item.id == id)
            return this->*item.action;
    return nullptr;
}

// Connects the actions to the controller and takes over its current state. It drops no earlier
// connections, so call it once: a second call with the same controller would send each command
// twice. A null controller is ignored.
void QMenuBarManager::setController(QMenuController *controller)
{
    if (!controller)
        return;
    m_controller = controller;
    for (const Item &item : kItems) {
        QAction *action = this->*item.action;
        // The analytics event goes out before the command runs.
        if (action == m_rippleDeleteAction)
            connect(action, &QAction::triggered, this, &QMenuBarManager::triggeredDelPipple);
        // Signal to signal: triggering the action emits the controller's signal directly. Slots
        // run in the order of connection, which is why the ripple-delete slot is connected above
        // this line.
        connect(action, &QAction::triggered, controller, item.signal);
    }
    connect(controller, &QMenuController::emitEidtEnableChange, this, &QMenuBarManager::editMenuEnableChange);
    // The change signal reports later changes only, so the state already present is read once
    // here.
    editMenuEnableChange();
    connect(this, &QMenuBarManager::emitPlayQuality, controller, &QMenuController::emitPlayQualityChange);
    viewMenuEnableSynchro();
}

void QMenuBarManager::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    if (!m_menuBar)
        return;
    // The height is asked for at the very width being set, so that the widget fits the bar
    // exactly; longer titles after a change of language widen it.
    const int width = m_menuBar->sizeHint().width();
    resize(width, m_menuBar->heightForWidth(width));
}

// Sets texts again from the tables in the current language. Shortcuts, check marks and enabled
// states stay as they are, and the recent paths are not translated.
void QMenuBarManager::retranslate()
{
    for (const MenuTitle &entry : kMenuTitles)
        if (QGMMenu *menu = this->*entry.menu)
            menu->setTitle(tr(entry.title));
    for (const Item &item : kItems)
        if (QAction *action = this->*item.action)
            action->setText(tr(item.text));
    const QList<QAction *> quality = m_qualityMenu ? m_qualityMenu->actions() : QList<QAction *>();
    if (!quality.isEmpty()) {
        const QString texts[] = {tr("%1 %2").arg(tr("Full"), tr("Quality")), tr("1/2 %1").arg(tr("Quality")),
                                 tr("1/4 %1").arg(tr("Quality")), tr("1/8 %1").arg(tr("Quality")),
                                 tr("1/16 %1").arg(tr("Quality"))};
        // Matched by position; the limit of 5 is the length of texts.
        for (int i = 0; i < quality.size() && i < 5; ++i)
            quality[i]->setText(texts[i]);
    }
    // Translated titles differ in width, so the bar is measured again.
    updateDrawLayout();
}

// Replaces an item's key from the shortcut table; its context, application-wide or not, stays as
// the item row set it. Ids without an action are ignored. Keys set here do not go through the
// constructor's check for clashes.
void QMenuBarManager::setKeybordShortcut(int id, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QAction *action = actionForCommand(id);
    if (!action)
        return;
    // Key_unknown without modifiers is the table's "no shortcut".
    if (key == Qt::Key_unknown && modifiers == Qt::NoModifier)
        action->setShortcut(QKeySequence());
    else
        action->setShortcut(QKeySequence(int(key) + int(modifiers)));
}

void QMenuBarManager::editMenuEnableChange()
{
    if (!m_controller)
        return;
    // The array below has to follow the controller's flag order from 0 to EditDeselectAll, ten
    // entries in all. A flag inserted in that range needs its action at the same position, or
    // later items take the wrong flags and the loop reads past the array.
    const QMenuController::EditState state = m_controller->editState();
    QAction *const actions[] = {m_undoAction,  m_redoAction,         m_cutAction,   m_copyAction,
                                m_pasteAction, m_deleteAction,       m_rippleDeleteAction,
                                m_splitAction, m_selectAllAction,    m_deselectAllAction};
    for (int i = 0; i <= QMenuController::EditDeselectAll; ++i)
        actions[i]->setEnabled(state[i]);
}

// Copies the controller's snapping flag and quality index into the check marks. setChecked does
// not emit triggered, so this sends no command back to the controller. A quality index out of
// range leaves the current mark alone.
void QMenuBarManager::viewMenuEnableSynchro()
{
    if (!m_controller)
        return;
    const QPair<bool, int> view = m_controller->viewState();
    m_canvasSnapAction->setChecked(view.first);
    const QList<QAction *> quality = m_qualityMenu->actions();
    if (view.second >= 0 && view.second < quality.size())
        quality[view.second]->setChecked(true);
}

void QMenuBarManager::fileMenuAboutToShow()
{
    if (!m_controller)
        return;
    const QMenuController::FileState state = m_controller->fileMenuState();
    // Each action carries its own flag index, so the order here is free and need not follow the
    // menu.
    const QPair<QAction *, int> flags[] = {
        {m_newProjectAction, QMenuController::FileNewProject},
        {m_openProjectAction, QMenuController::FileOpenProject},
        {m_importMediaAction, QMenuController::FileImportMedia},
        {m_recordMediaAction, QMenuController::FileRecordMedia},
        {m_projectSettingsAction, QMenuController::FileProjectSettings},
        {m_preferencesAction, QMenuController::FilePreferences},
        {m_keyboardShortcutsAction, QMenuController::FileKeyboardShortcuts},
        {m_saveProjectAction, QMenuController::FileSaveProject},
        {m_saveProjectAsAction, QMenuController::FileSaveProjectAs},
        {m_archiveProjectAction, QMenuController::FileArchiveProject},
        {m_exitAction, QMenuController::FileExit}};
    for (const auto &flag : flags)
        flag.first->setEnabled(state[flag.second]);

    const QStringList paths = RecentProjectList::instance()->paths();
    // With no paths the submenu's entry is disabled, and whatever it still holds cannot be opened;
    // that is why the early return needs no clearing.
    m_recentMenu->menuAction()->setEnabled(!paths.isEmpty());
    if (paths.isEmpty())
        return;
    // The menu owns these actions, so clearing deletes them along with their connections, and
    // reopening the menu does not pile up entries.
    m_recentMenu->clear();
    // Runs backwards, so the last path in the list stands at the top: A, B, C shows as C, B, A.
    for (int i = paths.size() - 1; i >= 0; --i) {
        // "&" in a path would read as a mnemonic: show it doubled, and send the path itself.
        QString text = paths[i];
        QAction *action = m_recentMenu->addAction(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setData(paths[i]);
        connect(action, &QAction::triggered, this, &QMenuBarManager::openRecentFile);
    }
}

// Works out the chosen entry from sender(), so it acts only when a signal calls it; a direct call
// finds no action and does nothing. The path comes from the action's data because the visible text
// has its "&" doubled.
void QMenuBarManager::openRecentFile()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (action && m_controller)
        emit m_controller->emitOpenRecentFile(action->data().toString());
}

void QMenuBarManager::exportMenuAboutToShow()
{
    if (!m_controller)
        return;
    const QMenuController::ExportState state = m_controller->exportMenuState();
    m_exportVideoAction->setEnabled(state[QMenuController::ExportVideo]);
    m_exportAudioAction->setEnabled(state[QMenuController::ExportAudio]);
}

void QMenuBarManager::actQuality()
{
    auto *action = qobject_cast<QAction *>(sender());
    // The position among the submenu's actions is the quality index: "1/8" gives 3. Without a
    // sending action the result is -1 and nothing is emitted.
    const int index = action && m_qualityMenu ? m_qualityMenu->actions().indexOf(action) : -1;
    if (index >= 0)
        emit emitPlayQuality(index);
}

// Reports a ripple delete before the controller's own signal goes out. The argument is true when
// the KeyboardRipple flag is not set.
void QMenuBarManager::triggeredDelPipple()
{
    if (!m_controller)
        return;
    QMenuController::EditState state = m_controller->editState();
    QGAInfoDelegate::instance()->OnActDelRipple(!state[QMenuController::KeyboardRipple]);
    // The flag counts for one trigger: it is cleared in the local copy and written back, so the
    // next ripple delete reports true unless the flag has been set again.
    state[QMenuController::KeyboardRipple] = false;
    m_controller->setEditState(state);
}
