// The work area's side of the edit tool bar and the zoom bar: which command each control reaches.

#include "online/QGAInfoDelegate.h"
#include "widgets/QGMBaseButton.h"
#include "workarea/QBottomToolWgt.h"
#include "workarea/QMainWorkWgt.h"
#include "workarea/QTLOperateToolWgt.h"

int QMainWorkWgt::connectToolBar()
{
    QTLOperateToolWgt *bar = m_operateToolBar;
    if (!bar)
        return 0;
    QObject *analytics = QGAInfoDelegate::instance();
    int made = 0;
    auto link = [&](QObject *sender, const char *signal, QObject *receiver, const char *slot) {
        if (wire(sender, signal, receiver, slot))
            ++made;
    };
    const char *clicked = SIGNAL(clicked());
    link(bar, SIGNAL(emitShowEditor()), this, SLOT(OnShowMediaEditWgt()));
    link(bar->undoButton(), clicked, this, SLOT(OnUndo()));
    link(bar->redoButton(), clicked, this, SLOT(OnRedo()));
    link(bar->cutButton(), clicked, this, SLOT(OnShear()));
    link(bar->copyButton(), clicked, this, SLOT(OnCopy()));
    link(bar->pasteButton(), clicked, this, SLOT(OnPaste()));
    // The usage event goes out before the command runs.
    link(bar->splitButton(), clicked, analytics, SLOT(OnToolBtnSplit()));
    link(bar->splitButton(), clicked, this, SLOT(OnSplit()));
    link(bar->deleteButton(), clicked, this, SLOT(OnDelete()));
    link(bar->cropButton(), clicked, analytics, SLOT(OnToolBtnCorp()));
    link(bar->cropButton(), clicked, this, SLOT(OnCropVideo()));
    link(bar->speedButton(), clicked, this, SLOT(OnMediaSpeedEdit()));
    link(bar->reverseButton(), clicked, analytics, SLOT(OnToolBtnReverse()));
    link(bar->reverseButton(), clicked, this, SLOT(OnMediaReverse()));
    link(bar->keyframeButton(), clicked, analytics, SLOT(OnToolBtnKeyFraming()));
    link(bar->keyframeButton(), clicked, this, SLOT(OnAddKeyframing()));
    link(bar->advancedEditButton(), clicked, this, SLOT(OnAdvancedEdit()));
    link(bar->markerButton(), clicked, this, SLOT(OnAddMarker()));
    link(bar->zoomFitButton(), clicked, this, SLOT(OnFitTimeline()));
    link(bar->voiceOverButton(), clicked, analytics, SLOT(OnToolBtnRecordAudio()));
    link(bar->voiceOverButton(), clicked, this, SLOT(OnAudioRecord()));
    link(bar->exportButton(), clicked, this, SLOT(OnExportVideo()));
    link(bar->saveTemplateButton(), clicked, this, SLOT(onSaveTemplate()));
    link(bar->zoomBar(), SIGNAL(emitValueChange(int, int, int, int)), this,
         SLOT(setTickScaleRation(int, int, int, int)));
    return made;
}
