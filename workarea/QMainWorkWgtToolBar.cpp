// The work area's side of the edit tool bar and the zoom bar: which command each control reaches.

#include "online/QGAInfoDelegate.h"
#include "widgets/QGMBaseButton.h"
#include "workarea/QBottomToolWgt.h"
#include "workarea/QMainWorkWgt.h"
#include "workarea/QTLOperateToolWgt.h"

// Returns the sum of what the join calls report, or 0 when there is no tool bar to wire. A full
// run makes 24 of these calls: 17 commands, 5 usage events, the show-editor signal and the zoom
// bar.
int QMainWorkWgt::connectToolBar()
{
    QTLOperateToolWgt *bar = m_operateToolBar;
    if (!bar)
        return 0;
    QGAInfoDelegate *analytics = QGAInfoDelegate::instance();
    using Analytics = void (QGAInfoDelegate::*)();
    using Command = void (QMainWorkWgt::*)();
    // The usage event goes out before the command runs.
    const struct {
        // One row per button. A null event means the click is not reported, as with undo; the
        // command is set in every row.
        QGMBaseButton *button;
        Analytics event;
        Command command;
    } buttons[] = {
        {bar->undoButton(), nullptr, &QMainWorkWgt::OnUndo},
        {bar->redoButton(), nullptr, &QMainWorkWgt::OnRedo},
        {bar->cutButton(), nullptr, &QMainWorkWgt::OnShear},
        {bar->copyButton(), nullptr, &QMainWorkWgt::OnCopy},
        {bar->pasteButton(), nullptr, &QMainWorkWgt::OnPaste},
        {bar->splitButton(), &QGAInfoDelegate::OnToolBtnSplit, &QMainWorkWgt::OnSplit},
        {bar->deleteButton(), nullptr, &QMainWorkWgt::OnDelete},
        {bar->cropButton(), &QGAInfoDelegate::OnToolBtnCorp, &QMainWorkWgt::OnCropVideo},
        {bar->speedButton(), nullptr, &QMainWorkWgt::OnMediaSpeedEdit},
        {bar->reverseButton(), &QGAInfoDelegate::OnToolBtnReverse, &QMainWorkWgt::OnMediaReverse},
        {bar->keyframeButton(), &QGAInfoDelegate::OnToolBtnKeyFraming, &QMainWorkWgt::OnAddKeyframing},
        {bar->advancedEditButton(), nullptr, &QMainWorkWgt::OnAdvancedEdit},
        {bar->markerButton(), nullptr, &QMainWorkWgt::OnAddMarker},
        {bar->zoomFitButton(), nullptr, &QMainWorkWgt::OnFitTimeline},
        {bar->voiceOverButton(), &QGAInfoDelegate::OnToolBtnRecordAudio, &QMainWorkWgt::OnAudioRecord},
        {bar->exportButton(), nullptr, &QMainWorkWgt::OnExportVideo},
        {bar->saveTemplateButton(), nullptr, &QMainWorkWgt::onSaveTemplate},
    };
    int made = 0;
    made += join(bar, &QTLOperateToolWgt::emitShowEditor, this, &QMainWorkWgt::OnShowMediaEditWgt);
    for (const auto &entry : buttons) {
        // Qt runs directly connected slots in the order they were connected, so this join has to
        // stay ahead of the command's. The split button gets two joins here, the undo button one.
        if (entry.event)
            made += join(entry.button, &QAbstractButton::clicked, analytics, entry.event);
        made += join(entry.button, &QAbstractButton::clicked, this, entry.command);
    }
    // Joined outside the table because the sender is a QBottomToolWgt, not a QGMBaseButton.
    made += join(bar->zoomBar(), &QBottomToolWgt::emitValueChange, this, &QMainWorkWgt::setTickScaleRation);
    return made;
}
