/*
 * Declares a menu bar widget that keeps its menus and actions as plain members and describes them
 * in two static tables, kItems and kMenuTitles. Its private helpers take pointers to members, so
 * one function can serve whichever menu or action field it is handed. Outside code reaches the
 * menus through the getters and the actions through actionForCommand(). State comes from a
 * QMenuController that this class refers to but does not own, and the about-to-show slots give
 * each menu a place to catch up just before it opens.
 */
#pragma once

// The editor's menu bar in the main window's title band: builds the menus and their actions, keeps their texts,
// keys and enabled states, and turns each action into a signal of the menu controller. GUI thread only.

#include "widgets/QGMWidget.h"

#include <QPointer>

// Only pointers to these types are used here, so a file that calls into a returned menu or action
// must include that type's own header.
class QAction;
class QActionGroup;
class QHBoxLayout;
class QMenu;
class QMenuBar;
class QGMMenu;
class QMenuController;

class QMenuBarManager : public QGMWidget
{
    Q_OBJECT
public:
    explicit QMenuBarManager(QWidget *parent);

    // Connects every action to its controller signal and shows the controller's state; null is ignored.
    void setController(QMenuController *controller);
    // Null before a controller is set, and null again once that controller is destroyed, because
    // QPointer clears itself; test the result on each use instead of keeping it.
    QMenuController *controller() const { return m_controller; }
    void retranslate();
    void updateDrawLayout() override;

    QMenuBar *menuBar() const { return m_menuBar; }
    QGMMenu *fileMenu() const { return m_fileMenu; }
    QGMMenu *editMenu() const { return m_editMenu; }
    QGMMenu *viewMenu() const { return m_viewMenu; }
    QGMMenu *exportMenu() const { return m_exportMenu; }
    QGMMenu *helpMenu() const { return m_helpMenu; }
    QGMMenu *recentMenu() const { return m_recentMenu; }
    QGMMenu *qualityMenu() const { return m_qualityMenu; }
    QGMMenu *zoomMenu() const { return m_zoomMenu; }
    QGMMenu *gotoMenu() const { return m_gotoMenu; }
    // The action of a shortcut-table command id; null for ids without a menu item.
    QAction *actionForCommand(int id) const;
    QAction *canvasSnapAction() const { return m_canvasSnapAction; }

signals:
    void emitPlayQuality(int index);

public slots:
    void setKeybordShortcut(int id, Qt::Key key, Qt::KeyboardModifiers modifiers);
    void fileMenuEnableChange() {}
    void editMenuEnableChange();
    void viewMenuEnableSynchro();
    void fileMenuAboutToShow();
    void editMenuAboutToShow() {}
    // The View state is pulled at opening time: QMenuController::setViewState() emits no signal,
    // unlike setEditState(), so nothing announces a new snap or quality value earlier.
    void viewMenuAboutToShow() { viewMenuEnableSynchro(); }
    void exportMenuAboutToShow();
    void helpMenuAboutToShow() {}
    void openRecentFile();
    void actQuality();
    void triggeredDelPipple();
    // With two overloads of this name, a connect() by function pointer has to pick one with
    // qOverload or a cast.
    void actTest(bool) {}
    void actTest() {}

private:
    // Both types stay incomplete here, which is enough to declare the arrays; their sizes are
    // unknown to files that only include this header.
    struct Item;
    struct MenuTitle;
    static const Item kItems[];
    static const MenuTitle kMenuTitles[];
    // The second argument names the field and not its value, for example
    // &QMenuBarManager::m_fileMenu, so it is valid while that field is still null.
    QGMMenu *addMenu(QWidget *parent, QGMMenu *QMenuBarManager::*member);
    QAction *addItem(QMenu *menu, const Item &item);
    const Item *itemFor(QAction *QMenuBarManager::*member) const;

    QPointer<QMenuController> m_controller; // not owned
    // The raw pointers from here on start as null, so a getter called before its menu is built
    // returns null and not garbage.
    QHBoxLayout *m_layout = nullptr;
    QWidget *m_window = nullptr;
    QMenuBar *m_menuBar = nullptr;

    QGMMenu *m_fileMenu = nullptr;
    QAction *m_newProjectAction = nullptr;
    QAction *m_openProjectAction = nullptr;
    QGMMenu *m_recentMenu = nullptr;
    QAction *m_importMediaAction = nullptr;
    QAction *m_recordMediaAction = nullptr;
    QAction *m_preferencesAction = nullptr;
    QAction *m_projectSettingsAction = nullptr;
    QAction *m_keyboardShortcutsAction = nullptr;
    QAction *m_saveProjectAction = nullptr;
    QAction *m_saveProjectAsAction = nullptr;
    QAction *m_archiveProjectAction = nullptr;
    QAction *m_exitAction = nullptr;

    QGMMenu *m_editMenu = nullptr;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    QAction *m_cutAction = nullptr;
    QAction *m_copyAction = nullptr;
    QAction *m_pasteAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_rippleDeleteAction = nullptr;
    QAction *m_splitAction = nullptr;
    QAction *m_selectAllAction = nullptr;
    QAction *m_deselectAllAction = nullptr;

    QGMMenu *m_viewMenu = nullptr;
    QAction *m_playPauseAction = nullptr;
    QAction *m_stopAction = nullptr;
    QAction *m_fullScreenAction = nullptr;
    QAction *m_previousFrameAction = nullptr;
    QAction *m_nextFrameAction = nullptr;
    QGMMenu *m_qualityMenu = nullptr;
    // The position of the checked quality item, counted from 0, is what viewState() carries as its
    // second value.
    QActionGroup *m_qualityGroup = nullptr;
    QGMMenu *m_zoomMenu = nullptr;
    QAction *m_zoomInAction = nullptr;
    QAction *m_zoomOutAction = nullptr;
    QAction *m_zoomFitAction = nullptr;
    QGMMenu *m_gotoMenu = nullptr;
    QAction *m_projectBeginAction = nullptr;
    QAction *m_projectEndAction = nullptr;
    QAction *m_canvasSnapAction = nullptr;

    QGMMenu *m_exportMenu = nullptr;
    QAction *m_exportVideoAction = nullptr;
    QAction *m_exportAudioAction = nullptr;

    QGMMenu *m_helpMenu = nullptr;
    QAction *m_helpAction = nullptr;
    QAction *m_quickStartAction = nullptr;
    QAction *m_feedbackAction = nullptr;
    QAction *m_homeAction = nullptr;
    QAction *m_updatesAction = nullptr;
    QAction *m_aboutAction = nullptr;
};
