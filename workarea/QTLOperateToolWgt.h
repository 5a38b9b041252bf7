#pragma once

// The edit tool bar between the preview and the timeline: undo and redo, the clip commands, voice-over, marker,
// zoom-to-fit and the zoom bar from the left; the properties toggle and the Export button at the right edge.
// It only builds, labels and lays out its controls: the work area connects the buttons and switches them on
// and off. Also the 1-px separator between its button groups.

#include "widgets/QGMWidget.h"

#include <QList>

class QBottomToolWgt;
class QGMBaseButton;

// The 1 x 25 px dark separator line between button groups.
class QLineWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QLineWgt(QWidget *parent = nullptr);
};

class QTLOperateToolWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QTLOperateToolWgt(QWidget *parent = nullptr);
    ~QTLOperateToolWgt() override;

    // The command's name with " (<shortcut>)" when the user's shortcut set gives it one; empty for commands
    // without a name here.
    QString toolTipText(int id) const;

    QGMBaseButton *undoButton() const { return m_undoButton; }
    QGMBaseButton *redoButton() const { return m_redoButton; }
    QGMBaseButton *cutButton() const { return m_cutButton; }
    QGMBaseButton *copyButton() const { return m_copyButton; }
    QGMBaseButton *pasteButton() const { return m_pasteButton; }
    QGMBaseButton *deleteButton() const { return m_deleteButton; }
    QGMBaseButton *splitButton() const { return m_splitButton; }
    QGMBaseButton *cropButton() const { return m_cropButton; }
    QGMBaseButton *advancedEditButton() const { return m_advancedEditButton; }
    QGMBaseButton *markerButton() const { return m_markerButton; }
    QGMBaseButton *speedButton() const { return m_speedButton; }
    QGMBaseButton *reverseButton() const { return m_reverseButton; }
    QGMBaseButton *keyframeButton() const { return m_keyframeButton; }
    QGMBaseButton *zoomFitButton() const { return m_zoomFitButton; }
    QGMBaseButton *voiceOverButton() const { return m_voiceOverButton; }
    QGMBaseButton *saveTemplateButton() const { return m_saveTemplateButton; }
    QList<QWidget *> layoutList() const { return m_layoutList; }
    QGMBaseButton *settingsButton() const { return m_settingsButton; }
    QGMBaseButton *exportButton() const { return m_exportButton; }
    QBottomToolWgt *zoomBar() const { return m_zoomBar; }

    void updateDrawLayout() override;

signals:
    void emitShowEditor();

public slots:
    virtual void retranslate();
    void OnBtnSetting();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void initUi();
    void placeRightButtons();

    QGMBaseButton *m_undoButton = nullptr;
    QGMBaseButton *m_redoButton = nullptr;
    QGMBaseButton *m_cutButton = nullptr;
    QGMBaseButton *m_copyButton = nullptr;
    QGMBaseButton *m_pasteButton = nullptr;
    QGMBaseButton *m_deleteButton = nullptr;
    QGMBaseButton *m_splitButton = nullptr;
    QGMBaseButton *m_cropButton = nullptr;
    QGMBaseButton *m_advancedEditButton = nullptr;
    QGMBaseButton *m_markerButton = nullptr;
    QGMBaseButton *m_speedButton = nullptr;
    QGMBaseButton *m_reverseButton = nullptr;
    QGMBaseButton *m_keyframeButton = nullptr;
    QGMBaseButton *m_zoomFitButton = nullptr;
    QGMBaseButton *m_voiceOverButton = nullptr;
    QGMBaseButton *m_saveTemplateButton = nullptr;
    QList<QWidget *> m_layoutList;
    QGMBaseButton *m_settingsButton = nullptr;
    QGMBaseButton *m_exportButton = nullptr;
    QBottomToolWgt *m_zoomBar = nullptr;
};
