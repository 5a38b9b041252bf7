/*
 * Holds the state behind the menus in plain members; setEditState() announces itself by a signal
 * on each call, even when the flags are unchanged.
 */
#include "editor/QMenuController.h"

QMenuController::QMenuController(QObject *parent) : QObject(parent) {}

QMenuController::FileState QMenuController::fileMenuState() const
{
    FileState state;
    state.fill(true);
    state[FileUnused] = false;
    return state;
}

void QMenuController::setEditState(const EditState &state)
{
    m_editState = state;
    emit emitEidtEnableChange();
}

void QMenuController::setViewState(bool canvasSnap, int playQuality)
{
    // No signal follows, so readers see the new values at their next viewState() call.
    m_canvasSnap = canvasSnap;
    m_playQuality = playQuality;
}

QMenuController::ExportState QMenuController::exportMenuState() const
{
    return {true, true, false, false};
}
