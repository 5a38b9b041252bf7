// The timeline's right-click menus in the work area: made with the timeline, installed as the delegate of
// the timeline's own menu manager, and told the media delegate and the settings subject once those exist.

#include "editor/common/EditorSkins.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLMenuManager.h"
#include "widgets/QGMMenu.h"
#include "workarea/QMainWorkWgt.h"
#include "workarea/QTimelineMenuMgr.h"

void QMainWorkWgt::buildTimelineMenu()
{
    if (!m_timeline || m_timelineMenu)
        return;
    m_timelineMenu = new QTimelineMenuMgr(m_timeline, nullptr);
    m_timelineMenu->setWorkArea(this);
    if (QTLMenuManager *manager = m_timeline->menuManager()) {
        manager->setDelegate(m_timelineMenu);
        for (QGMMenu *menu : manager->shortcutMenus())
            initMenuStyle(menu);
    }
    join(m_timelineMenu, &QTimelineMenuMgr::emitShowAudioAdjust, this, &QMainWorkWgt::showAudioAdjust);
    join(m_timelineMenu, &QTimelineMenuMgr::emitVideoCrop, this, &QMainWorkWgt::OnCropVideo);
    join(m_timelineMenu, &QTimelineMenuMgr::emitAdvancedEdit, this, &QMainWorkWgt::OnAdvancedEdit);
    join(m_timelineMenu, &QTimelineMenuMgr::emitReverse, this, &QMainWorkWgt::OnMediaReverse);
}

void QMainWorkWgt::connectTimelineMenu()
{
    if (!m_timelineMenu)
        return;
    m_timelineMenu->setMediaDelegate(m_mediaDelegate);
    m_timelineMenu->setSettingsSubject(m_settingsSubject);
}
