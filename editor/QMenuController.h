#pragma once

// The menu commands as signals, and the state the menus show: the Edit menu's enable flags and the View menu's
// canvas snapping and playback quality. The menu bar turns its actions into these signals; the main window and the
// work area connect to them and never to the actions, and the work area writes the state it makes possible.
// GUI thread only.

#include <QObject>
#include <QPair>

#include <array>

class QMenuController : public QObject
{
    Q_OBJECT
public:
    // Edit-state indices; KeyboardRipple is no menu item: the window sets it when the Ripple Delete keys are
    // pressed, so that the action knows the keyboard started it.
    enum EditFlag {
        EditUndo = 0,
        EditRedo,
        EditCut,
        EditCopy,
        EditPaste,
        EditDelete,
        EditRippleDelete,
        EditSplit,
        EditSelectAll,
        EditDeselectAll,
        KeyboardRipple,
        EditStateCount
    };
    enum FileFlag {
        FileNewProject = 0,
        FileOpenProject,
        FileUnused,
        FileImportMedia,
        FileRecordMedia,
        FileProjectSettings,
        FilePreferences,
        FileKeyboardShortcuts,
        FileSaveProject,
        FileSaveProjectAs,
        FileArchiveProject,
        FileExit,
        FileStateCount
    };
    enum ExportFlag { ExportVideo = 0, ExportAudio, ExportDevice, ExportWeb, ExportStateCount };

    using EditState = std::array<bool, EditStateCount>;
    using FileState = std::array<bool, FileStateCount>;
    using ExportState = std::array<bool, ExportStateCount>;

    explicit QMenuController(QObject *parent = nullptr);

    virtual FileState fileMenuState() const;
    virtual EditState editState() const { return m_editState; }
    // Stores the flags and tells the Edit menu.
    virtual void setEditState(const EditState &state);
    // (canvas snapping checked, index of the checked quality item)
    virtual QPair<bool, int> viewState() const { return qMakePair(m_canvasSnap, m_playQuality); }
    virtual void setViewState(bool canvasSnap, int playQuality);
    virtual ExportState exportMenuState() const;

signals:
    void emitNewProject();
    void emitOpenProject();
    void emitOpenMediaFile();
    void emitProjectSettings();
    void emitKeyboardSetting();
    void emitProjectSave();
    void emitProjectSaveAs();
    void emitProjectArchive();
    void emitProjectExit();
    void emitOpenRecentFile(const QString &path);
    void emitPreferences();
    void emitRecord();
    void emitUndo();
    void emitRedo();
    void emitShear();
    void emitCopy();
    void emitPaste();
    void emitDelete();
    void emitDelPipple();
    void emitSplit();
    void emitSelAll();
    void emitDeselAll();
    void emitEidtEnableChange();
    void emitPlayPause();
    void emitStop();
    void emitFullSrceen();
    void emitPreviousFrame();
    void emitNextFrame();
    void emitZoomIn();
    void emitZoomOut();
    void emitZoomFit();
    void emitProBegin();
    void emitProEnd();
    void emitCanvasSnapCheck();
    void emitPlayQualityChange(int index);
    void emitExportVideo();
    void emitExportAudio();
    void emitExportDevice();
    void emitExportWeb();
    void emitHelp();
    void emitQuickStart();
    void emitFeedback();
    void emitHome();
    void emitUpdate();
    void emitAbout();
    void emitLogs();

private:
    EditState m_editState{};
    bool m_canvasSnap = true;
    int m_playQuality = 0;
};
